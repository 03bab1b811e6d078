// Per-form layout persistence: the keys written for each kind of component,
// the dock arrangement with its name check, and layouts that cannot be read
// or do not fit (garbage arrangement, sizes beyond the screen).

#include "../support/MessageRecorder.h"

#include "core/Global.h"
#include "framework/FormSave.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/IniDatei.h"

#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// A list-window-like form: a splitter with two items, a collapsible group, a
// grid, a tool bar and two dock panels in the form's own docking manager.
struct TestForm {
    QMainWindow form;
    QSplitter *teiler;
    QWidget *links, *rechts;
    QGroupBox *gruppe;
    Grid *grid;
    GridView *view;
    QToolBar *leiste;
    QDockWidget *filter, *zweites;
    FormKomponenten komponenten;

    explicit TestForm(bool mitZweitemPanel = true) {
        form.setObjectName("Form_Test");
        form.resize(600, 400);
        teiler = new QSplitter(&form);
        links = new QWidget(teiler);
        links->setObjectName("li_Links");
        rechts = new QWidget(teiler);
        rechts->setObjectName("li_Rechts");
        gruppe = new QGroupBox("Klappbar", rechts);
        gruppe->setObjectName("lg_Klapp");
        gruppe->setCheckable(true);
        grid = new Grid(teiler);
        grid->setObjectName("Grid_Basis");
        view = grid->addView(new GridView);
        view->setObjectName("View_Basis_");
        view->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        form.setCentralWidget(teiler);
        leiste = form.addToolBar("Leiste");
        leiste->setObjectName("Basis_Bar_Grid");
        filter = new QDockWidget("Filter", &form);
        filter->setObjectName("DockPanel_Basis_Left_1");
        form.addDockWidget(Qt::LeftDockWidgetArea, filter);
        komponenten = {
            {FormKomponentenArt::DockingManager, &form}, {FormKomponentenArt::LayoutItem, links},
            {FormKomponentenArt::LayoutItem, rechts},    {FormKomponentenArt::LayoutGruppe, gruppe},
            {FormKomponentenArt::Gitter, grid},          {FormKomponentenArt::Leiste, leiste},
            {FormKomponentenArt::DockPanel, filter}};
        zweites = nullptr;
        if (mitZweitemPanel) {
            zweites = new QDockWidget("Zwei", &form);
            zweites->setObjectName("DockPanel_Zwei");
            form.addDockWidget(Qt::LeftDockWidgetArea, zweites);
            komponenten << FormKomponente{FormKomponentenArt::DockPanel, zweites};
        }
    }
};

QString dateiText(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TstFormSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstOpenAndSave();
    void dockArrangementRoundTrip();
    void garbageDockLayoutIsDropped_data();
    void garbageDockLayoutIsDropped();
    void changedPanelNamesDropArrangement();
    void zeroSizeLeavesNoKey();
    void windowState_data();
    void windowState();
    void mdiChildInTabbedManagerStoresNoSize();
    void tagMinus1IsLeftOut();

private:
    QString userFile() const { return RLWL.INI + "Form_Test.ini"; }
    QTemporaryDir m_dir;
};

void TstFormSave::initTestCase() {
    Farben_Init();
    RLWL.INI = m_dir.path() + "/";
}

void TstFormSave::init() {
    QFile::remove(userFile());
    RGlobal.HauptMDIManager = nullptr;
}

void TstFormSave::firstOpenAndSave() {
    MessageRecorder boxen;
    TestForm t;
    t.gruppe->setChecked(false);
    Form_LadeEinstellungen(&t.form, t.komponenten);
    Form_LadeGroesse(&t.form, *std::make_unique<IniDatei>(userFile()));
    QCOMPARE(t.form.size(), QSize(600, 400));
    QVERIFY(t.gruppe->isChecked()); // no stored "Expanded": the group comes up expanded
    QCOMPARE(t.form.dockWidgetArea(t.filter), Qt::LeftDockWidgetArea);

    t.links->resize(120, 80);
    Form_SpeichereEinstellungen(&t.form, t.komponenten);
    IniDatei ini(userFile());
    QCOMPARE(ini.readString("Form_Test", "FormTag", "?"), QString("0"));
    QCOMPARE(ini.readString("Form_Test", "Width", "?"), QString("600"));
    QCOMPARE(ini.readString("Form_Test", "WindowState", "?"), QString("0"));
    QCOMPARE(ini.readString("li_Links", "Width", "?"), QString("120"));
    QCOMPARE(ini.readString("lg_Klapp", "Expanded", "?"), QString("1"));
    QCOMPARE(ini.readString("Views", "View_Basis_", "?"), QString("View_Basis_"));
    QVERIFY(ini.valueExists("View_Basis_", "Stream"));
    QVERIFY(ini.valueExists("Basis_Bar_Grid", "DockedLeft"));
    QVERIFY(ini.valueExists("DockPanel_Zwei", "Height"));
    QCOMPARE(ini.readString("Form", "DockPanlesNames", "?"),
             QString("DockPanel_Basis_Left_1DockPanel_Zwei"));
    QVERIFY(QRegularExpression("^[0-9A-F]+$")
                .match(ini.readString("Form", "DockPanlesLayout", ""))
                .hasMatch());
    QVERIFY(boxen.messages.isEmpty());
}

void TstFormSave::dockArrangementRoundTrip() {
    {
        TestForm t;
        t.form.addDockWidget(Qt::RightDockWidgetArea, t.filter);
        t.gruppe->setChecked(false);
        Form_SpeichereEinstellungen(&t.form, t.komponenten);
    }
    TestForm neu;
    Form_LadeEinstellungen(&neu.form, neu.komponenten);
    QCOMPARE(neu.form.dockWidgetArea(neu.filter), Qt::RightDockWidgetArea);
    QVERIFY(!neu.gruppe->isChecked());
    QVERIFY(IniDatei(userFile()).valueExists("Form", "DockPanlesLayout"));
}

void TstFormSave::garbageDockLayoutIsDropped_data() {
    QTest::addColumn<QString>("wert");
    QTest::newRow("not hex") << "XYZ";
    QTest::newRow("odd length") << "ABC";
    QTest::newRow("foreign bytes") << "DEADBEEF0102030405060708";
}

void TstFormSave::garbageDockLayoutIsDropped() {
    QFETCH(QString, wert);
    {
        IniDatei ini(userFile());
        ini.writeString("Form", "DockPanlesNames", "DockPanel_Basis_Left_1DockPanel_Zwei");
        ini.writeString("Form", "DockPanlesLayout", wert);
        ini.writeString("li_Links", "Width", "99");
        ini.updateFile();
    }
    MessageRecorder boxen;
    TestForm t;
    Form_LadeEinstellungen(&t.form, t.komponenten);
    QCOMPARE(t.form.dockWidgetArea(t.filter), Qt::LeftDockWidgetArea);
    QCOMPARE(t.form.dockWidgetArea(t.zweites), Qt::LeftDockWidgetArea);
    QVERIFY(!dateiText(userFile()).contains("DockPanlesLayout"));
    QVERIFY(dateiText(userFile()).contains("li_Links"));
    QVERIFY(boxen.messages.isEmpty());
}

void TstFormSave::changedPanelNamesDropArrangement() {
    {
        TestForm alt(false); // written before the second panel was added
        alt.form.addDockWidget(Qt::RightDockWidgetArea, alt.filter);
        Form_SpeichereEinstellungen(&alt.form, alt.komponenten);
    }
    TestForm neu;
    Form_LadeEinstellungen(&neu.form, neu.komponenten);
    QCOMPARE(neu.form.dockWidgetArea(neu.filter), Qt::LeftDockWidgetArea);
    QVERIFY(!dateiText(userFile()).contains("DockPanlesLayout"));
    Form_SpeichereEinstellungen(&neu.form, neu.komponenten);
    QCOMPARE(IniDatei(userFile()).readString("Form", "DockPanlesNames", "?"),
             QString("DockPanel_Basis_Left_1DockPanel_Zwei"));
}

void TstFormSave::zeroSizeLeavesNoKey() {
    TestForm t;
    auto *frei = new QWidget(t.rechts); // an item no layout manages
    frei->setObjectName("li_Frei");
    t.komponenten << FormKomponente{FormKomponentenArt::LayoutItem, frei};
    IniDatei ini(userFile());
    ini.writeString("li_Frei", "Width", "250");
    ini.writeString("li_Frei", "Alt", "x");
    frei->resize(0, 30);
    Form_SpeichereEinstellungen(&t.form, t.komponenten, &ini);
    QCOMPARE(ini.keyNames("li_Frei"), QStringList{"Height"}); // the section was erased first
    frei->resize(70, 20);
    Form_LadeEinstellungen(&t.form, t.komponenten, &ini);
    QCOMPARE(frei->size(), QSize(70, 30));
}

void TstFormSave::windowState_data() {
    QTest::addColumn<QString>("zustand");
    QTest::addColumn<QString>("breite");
    QTest::addColumn<QString>("hoehe");
    QTest::addColumn<bool>("maximiert");
    QTest::addColumn<QSize>("groesse");
    QTest::newRow("normal") << "0"
                            << "500"
                            << "300" << false << QSize(500, 300);
    QTest::newRow("maximized ignores size") << "2"
                                            << "500"
                                            << "300" << true << QSize(600, 400);
    QTest::newRow("minimized applies size only") << "1"
                                                 << "450"
                                                 << "350" << false << QSize(450, 350);
    QTest::newRow("beyond the screen") << "0"
                                       << "100000"
                                       << "300" << false << QSize(600, 300);
    QTest::newRow("not a number") << "0"
                                  << "breit"
                                  << "-5" << false << QSize(600, 400);
}

void TstFormSave::windowState() {
    QFETCH(QString, zustand);
    QFETCH(QString, breite);
    QFETCH(QString, hoehe);
    QFETCH(bool, maximiert);
    QFETCH(QSize, groesse);
    IniDatei ini(userFile());
    ini.writeString("Form_Test", "WindowState", zustand);
    ini.writeString("Form_Test", "Width", breite);
    ini.writeString("Form_Test", "Height", hoehe);
    TestForm t;
    Form_LadeGroesse(&t.form, ini);
    QCOMPARE(t.form.isMaximized(), maximiert);
    QVERIFY(!t.form.isMinimized());
    if (!maximiert)
        QCOMPARE(t.form.size(), groesse);
}

void TstFormSave::mdiChildInTabbedManagerStoresNoSize() {
    QMdiArea mdi;
    mdi.setViewMode(QMdiArea::TabbedView);
    RGlobal.HauptMDIManager = &mdi;
    auto *t = new TestForm;
    QMdiSubWindow *fenster = mdi.addSubWindow(&t->form);
    IniDatei ini(userFile());
    Form_SpeichereEinstellungen(&t->form, t->komponenten, &ini);
    QCOMPARE(ini.keyNames("Form_Test"), QStringList{"FormTag"});
    mdi.setViewMode(QMdiArea::SubWindowView); // manager not tabbed: the size is stored
    Form_SpeichereEinstellungen(&t->form, t->komponenten, &ini);
    QVERIFY(ini.valueExists("Form_Test", "WindowState"));
    fenster->setWidget(nullptr);
    delete t;
}

void TstFormSave::tagMinus1IsLeftOut() {
    TestForm t;
    t.zweites->setProperty("Tag", -1);
    t.grid->setTag(-1);
    IniDatei ini(userFile());
    Form_SpeichereEinstellungen(&t.form, t.komponenten, &ini);
    QVERIFY(!ini.sectionExists("Views"));
    QVERIFY(!ini.sectionExists("View_Basis_"));
    QVERIFY(!ini.sectionExists("DockPanel_Zwei"));
    QCOMPARE(ini.readString("Form", "DockPanlesNames", "?"), QString("DockPanel_Basis_Left_1"));
    // A tool bar is stored whatever its Tag.
    QVERIFY(ini.valueExists("Basis_Bar_Grid", "DockedLeft"));
}

QTEST_MAIN(TstFormSave)
#include "tst_formsave.moc"
