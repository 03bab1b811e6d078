// Per-form layout persistence: the keys written for each kind of component,
// the dock arrangement with its name check, and layouts that cannot be read
// or do not fit (garbage or damaged arrangement, sizes beyond the screen).

#include "../support/Dateigrenze.h"
#include "../support/MessageRecorder.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "framework/FormSave.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/IniDatei.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolBar>

namespace {

// A list-window-like form: a splitter with two items, a collapsible group, a
// grid, a tool bar and two dock panels in the form's own docking manager.
struct TestForm {
    // The main window is the form itself and, listed as DockingManager below, also its own docking
    // manager.
    QMainWindow form;
    QSplitter *teiler;
    QWidget *links, *rechts;
    QGroupBox *gruppe;
    Grid *grid;
    GridView *view;
    QToolBar *leiste;
    QDockWidget *filter, *zweites;
    // This is the list handed to every load and save call. Tests append to it to bring extra
    // widgets under the same calls.
    FormKomponenten komponenten;

    // With false, the form has only the filter panel, so its stored panel names differ from those
    // of the full form; tests use this to stand for a layout written by an older build.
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
        // The view's name serves both as a key and as its value in the "Views" section and as its
        // own section, as firstOpenAndSave checks.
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
        // It stays null without a second panel; entworfeneAnordnung reads it, so that check is
        // only used with the full form.
        zweites = nullptr;
        if (mitZweitemPanel) {
            zweites = new QDockWidget("Zwei", &form);
            zweites->setObjectName("DockPanel_Zwei");
            form.addDockWidget(Qt::LeftDockWidgetArea, zweites);
            komponenten << FormKomponente{FormKomponentenArt::DockPanel, zweites};
        }
    }
};

// An unreadable or missing file gives an empty string, so a contains() check on it reads as "key
// absent".
QString dateiText(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A dock arrangement as builds before the envelope stored it (QMainWindow::saveState
// of TestForm's panels and tool bar), and byte changes of it that crashed Qt's
// restoreState or kept it looping for a minute and more.
const QByteArray RoheAnordnung = QByteArray::fromHex(
    "000000FF00000000FD00000001000000000000003A0000017FFC0200000002FB0000002C0044006F0063006B00"
    "500061006E0065006C005F00420061007300690073005F004C006500660074005F00310100000011000000BD00"
    "00001300FFFFFFFB0000001C0044006F0063006B00500061006E0065006C005F005A00770065006901000000D4"
    "000000BC0000001300FFFFFF000002180000017F00000004000000040000000800000008FC0000000100000002"
    "000000010000001C00420061007300690073005F004200610072005F00470072006900640100000000FFFFFFFF"
    "0000000000000000");
using Aenderungen = QList<QPair<int, quint8>>;

// The array is taken by value and each listed offset is overwritten with its byte: {{15, 0x0D}}
// replaces byte 15 only. Offsets must lie inside the array.
QByteArray geaendert(QByteArray daten, const Aenderungen &aenderungen) {
    for (const auto &[stelle, wert] : aenderungen)
        daten[stelle] = char(wert);
    return daten;
}

// Loading runs in a child process of this program, so that a crash or a hang
// is reported with its case. The child loads each case's file in a fresh form
// and writes one line per case, "ok" for the designed layout.
const char *const KindVariable = "TST_FORMSAVE_LADEN";
// The limit counts from the last output the child wrote, not from its start, so it applies to each
// case rather than to the whole run.
constexpr int FallGrenzeMs = 20000;

// The check is true only when both panels sit docked, visible and untabbed in the left area and
// the tool bar sits visible at the top.
bool entworfeneAnordnung(const TestForm &t) {
    for (QDockWidget *panel : {t.filter, t.zweites})
        if (t.form.dockWidgetArea(panel) != Qt::LeftDockWidgetArea || panel->isFloating() ||
            panel->isHidden() || !t.form.tabifiedDockWidgets(panel).isEmpty())
            return false;
    return t.form.toolBarArea(t.leiste) == Qt::TopToolBarArea && !t.leiste->isHidden();
}

// Cases are the subdirectories 0, 1, 2 …; the loop stops at the first missing number. Each case
// points RLWL.INI at its own directory, so that case's Form_Test.ini is the one read.
int kindLaden(const QString &ordner) {
    Farben_Init();
    QTextStream aus(stdout);
    for (int fall = 0; QDir(ordner).exists(QString::number(fall)); ++fall) {
        RLWL.INI = QString("%1/%2/").arg(ordner).arg(fall);
        TestForm t;
        t.form.show();
        // The form is shown first and pending events are processed after loading, so the layout
        // has been applied before it is checked.
        Form_LadeEinstellungen(&t.form, t.komponenten);
        QCoreApplication::processEvents();
        // Qt::endl flushes after every line, so the parent sees each finished case at once and
        // restarts its timer.
        aus << (entworfeneAnordnung(t) ? "ok" : "other layout") << Qt::endl;
    }
    return 0;
}

// Per case empty when the stored arrangement gave the designed layout and was
// dropped, else what happened.
QStringList ladenImKind(const QList<QByteArray> &anordnungen) {
    // The directory is removed when this function returns, which is only after the child has ended
    // or been killed.
    QTemporaryDir ordner;
    for (int fall = 0; fall < anordnungen.size(); ++fall) {
        QDir(ordner.path()).mkdir(QString::number(fall));
        IniDatei ini(QString("%1/%2/Form_Test.ini").arg(ordner.path()).arg(fall));
        // These names match the two panels TestForm builds, so the name check passes and only the
        // arrangement bytes themselves are under test.
        ini.writeString("Form", "DockPanlesNames", "DockPanel_Basis_Left_1DockPanel_Zwei");
        ini.writeBinary("Form", "DockPanlesLayout", anordnungen[fall]);
        ini.updateFile();
    }
    QProcess kind;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(KindVariable, ordner.path());
    kind.setProcessEnvironment(umgebung);
    // The child's warnings and crash messages go straight into this test's log.
    kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // This starts the same executable; main sees the variable and runs kindLaden instead of the
    // tests.
    kind.start(QCoreApplication::applicationFilePath(), {});
    // A case that takes this long counts as a hang: Qt's loops on damaged counts
    // run for minutes at full load; a sound case takes a fraction of a second.
    QByteArray ausgabe;
    QElapsedTimer seitLetztemFall;
    seitLetztemFall.start();
    bool fertig = true;
    // Polls every 50 ms. Any new output restarts the timer, so a slow run of many sound cases is
    // never taken for a hang.
    while (!kind.waitForFinished(50) && kind.state() != QProcess::NotRunning) {
        const QByteArray neu = kind.readAllStandardOutput();
        if (!neu.isEmpty())
            seitLetztemFall.restart();
        ausgabe += neu;
        // For example, if case 3 of 10 hangs, no line comes for 20 s and the child is killed.
        // Cases 0–2 have results, case 3 gets "hang" and cases 4–9 get "not run".
        if (seitLetztemFall.elapsed() > FallGrenzeMs) {
            fertig = false;
            kind.kill();
            kind.waitForFinished();
            break;
        }
    }
    ausgabe += kind.readAllStandardOutput();
    QStringList ergebnisse = QString::fromUtf8(ausgabe).split(u'\n');
    // "ok\nok\n" splits into "ok", "ok" and an empty string, and the empty tail is dropped. With
    // no output at all, the single empty string is dropped and the list is empty.
    ergebnisse.removeLast(); // after the last line's end
    for (QString &ergebnis : ergebnisse) {
        // The case number is the element's offset in the list's own storage, because the loop runs
        // by reference over that storage.
        const int fall = int(&ergebnis - ergebnisse.data());
        const QString datei = QString("%1/%2/Form_Test.ini").arg(ordner.path()).arg(fall);
        // A designed layout alone isn't enough: the loader must also have removed the stored key
        // from that case's file, else the case reads "arrangement kept". Only the empty string
        // means both held.
        if (ergebnis == "ok")
            ergebnis = dateiText(datei).contains("DockPanlesLayout") ? "arrangement kept" : "";
    }
    // Only the first case without a result gets the reason: a kill means "hang", a crashed exit
    // "crash". The cases after it never ran.
    if (ergebnisse.size() < anordnungen.size())
        ergebnisse << (!fertig                                    ? "hang"
                       : kind.exitStatus() == QProcess::CrashExit ? "crash"
                                                                  : "not run");
    while (ergebnisse.size() < anordnungen.size())
        ergebnisse << "not run";
    return ergebnisse;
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
    void damagedArrangementGivesDesign_data();
    void damagedArrangementGivesDesign();
    void mutatedArrangementsGiveDesign();
    void zeroSizeLeavesNoKey();
    void windowState_data();
    void windowState();
    void mdiChildInTabbedManagerStoresNoSize();
    void tagMinus1IsLeftOut();
    void removalsKeepTheRest();
    void fullDiskKeepsStoredLayout();
    void movedToolBarComesBackWithoutArrangement_data();
    void movedToolBarComesBackWithoutArrangement();
    void tabContainersCannotBeClosed();

private:
    // RLWL.INI is set to the temporary directory in initTestCase, so every test reads and writes
    // there.
    QString userFile() const { return RLWL.INI + "Form_Test.ini"; }
    QTemporaryDir m_dir;
};

void TstFormSave::initTestCase() {
    Farben_Init();
    RLWL.INI = m_dir.path() + "/";
}

void TstFormSave::init() {
    // Each test starts without a stored file and without a main MDI area, because one test points
    // that global at a local area.
    QFile::remove(userFile());
    RGlobal.HauptMDIManager = nullptr;
}

void TstFormSave::firstOpenAndSave() {
    MessageRecorder boxen;
    TestForm t;
    // The group is collapsed before loading; with nothing stored, loading must expand it.
    t.gruppe->setChecked(false);
    Form_LadeEinstellungen(&t.form, t.komponenten);
    // The temporary IniDatei lives until the end of this statement, long enough for the call.
    Form_LadeGroesse(&t.form, *std::make_unique<IniDatei>(userFile()));
    QCOMPARE(t.form.size(), QSize(600, 400));
    QVERIFY(t.gruppe->isChecked()); // no stored "Expanded": the group comes up expanded
    QCOMPARE(t.form.dockWidgetArea(t.filter), Qt::LeftDockWidgetArea);

    // A size unlike any default, so the stored Width shows that this item was written.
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
    // The arrangement is stored as uppercase hexadecimal text.
    QVERIFY(QRegularExpression("^[0-9A-F]+$")
                .match(ini.readString("Form", "DockPanlesLayout", ""))
                .hasMatch());
    // A first open and save must show no message box.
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
    // The collapsed state was stored, so loading keeps the group collapsed.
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
        // An unrelated section, so the test can show that dropping the bad arrangement leaves the
        // rest of the file alone.
        ini.writeString("li_Links", "Width", "99");
        ini.updateFile();
    }
    MessageRecorder boxen;
    TestForm t;
    Form_LadeEinstellungen(&t.form, t.komponenten);
    QCOMPARE(t.form.dockWidgetArea(t.filter), Qt::LeftDockWidgetArea);
    QCOMPARE(t.form.dockWidgetArea(t.zweites), Qt::LeftDockWidgetArea);
    // The unreadable arrangement is removed from the file during loading, and no message box is
    // shown.
    QVERIFY(!dateiText(userFile()).contains("DockPanlesLayout"));
    QVERIFY(dateiText(userFile()).contains("li_Links"));
    QVERIFY(boxen.messages.isEmpty());
}

void TstFormSave::changedPanelNamesDropArrangement() {
    {
        // With only one panel, the stored names are just the filter's and no longer match the full
        // form.
        TestForm alt(false); // written before the second panel was added
        alt.form.addDockWidget(Qt::RightDockWidgetArea, alt.filter);
        Form_SpeichereEinstellungen(&alt.form, alt.komponenten);
    }
    TestForm neu;
    Form_LadeEinstellungen(&neu.form, neu.komponenten);
    // Because the names differ, the stored right-hand position is ignored and the filter stays
    // where the design puts it.
    QCOMPARE(neu.form.dockWidgetArea(neu.filter), Qt::LeftDockWidgetArea);
    QVERIFY(!dateiText(userFile()).contains("DockPanlesLayout"));
    // The next save stores the current names, so the arrangement becomes usable again.
    Form_SpeichereEinstellungen(&neu.form, neu.komponenten);
    QCOMPARE(IniDatei(userFile()).readString("Form", "DockPanlesNames", "?"),
             QString("DockPanel_Basis_Left_1DockPanel_Zwei"));
}

void TstFormSave::damagedArrangementGivesDesign_data() {
    QTest::addColumn<QByteArray>("anordnung");
    // Even the undamaged bytes without their envelope must be rejected and removed, leaving the
    // design.
    QTest::newRow("intact, without envelope") << RoheAnordnung;
    const QList<QPair<const char *, Aenderungen>> faelle = {
        {"crash 1", {{15, 0x0D}, {140, 0x8E}}},
        {"crash 2", {{13, 0x91}, {49, 0xDE}, {108, 0x38}, {119, 0x3E}}},
        {"crash 3", {{15, 0x89}}},
        {"crash 4", {{14, 0xA0}, {107, 0x55}, {122, 0x7D}, {146, 0xCA}}},
        {"crash 5", {{16, 0x9C}}},
        {"crash 6", {{13, 0x99}, {42, 0x8D}}},
        {"crash 7", {{16, 0xA9}, {112, 0xD9}, {143, 0x9B}, {227, 0x03}}},
        {"crash 8", {{15, 0xFE}, {61, 0x3B}, {146, 0xA0}, {191, 0x2A}}},
        {"hang 1", {{45, 0x48}, {172, 0x3C}}},
        {"hang 2", {{116, 0xBE}, {122, 0xE9}, {172, 0x51}}},
        {"hang 3", {{49, 0xF8}, {89, 0x45}, {143, 0x8C}, {172, 0x47}}},
        {"hang 4", {{125, 0x30}, {180, 0x26}, {219, 0x07}}},
        {"hang 5", {{152, 0xDF}, {172, 0x4F}}},
    };
    for (const auto &[name, aenderungen] : faelle)
        QTest::newRow(name) << geaendert(RoheAnordnung, aenderungen);
}

void TstFormSave::damagedArrangementGivesDesign() {
    QFETCH(QByteArray, anordnung);
    // Each row loads in its own child process and expects one empty result: design applied and key
    // removed.
    QCOMPARE(ladenImKind({anordnung}), QStringList{QString()});
}

// Random byte changes of an arrangement as this build stores it.
void TstFormSave::mutatedArrangementsGiveDesign() {
    {
        TestForm t;
        t.form.show();
        // A right-hand, tabbed arrangement, so the stored bytes differ from the design.
        t.form.addDockWidget(Qt::RightDockWidgetArea, t.filter);
        t.form.tabifyDockWidget(t.filter, t.zweites);
        Form_SpeichereEinstellungen(&t.form, t.komponenten);
    }
    const auto gespeichert = IniDatei(userFile()).readBinary("Form", "DockPanlesLayout");
    QVERIFY(gespeichert && !gespeichert->isEmpty());
    // The fixed seed makes the 300 cases the same on every run, so a failing case can be repeated.
    QRandomGenerator zufall(23);
    QList<QByteArray> faelle;
    while (faelle.size() < 300) {
        QByteArray anordnung = *gespeichert;
        // Cases with index 9, 19, 29 … are cut to a random shorter length from 0 to size − 1.
        // Every other case flips 1 to 4 bytes with a non-zero XOR.
        if (faelle.size() % 10 == 9) {
            anordnung.truncate(zufall.bounded(anordnung.size()));
        } else {
            const int anzahl = 1 + zufall.bounded(4);
            for (int i = 0; i < anzahl; ++i)
                anordnung[zufall.bounded(anordnung.size())] ^= char(1 + zufall.bounded(255));
        }
        // Two flips of the same byte with the same value cancel out; such an unchanged copy is
        // skipped and another one is drawn.
        if (anordnung != *gespeichert)
            faelle << anordnung;
    }
    const QStringList ergebnisse = ladenImKind(faelle);
    // A failure names the case's bytes in hex, so it can be added to the fixed rows above.
    for (int fall = 0; fall < faelle.size(); ++fall)
        QVERIFY2(ergebnisse[fall].isEmpty(),
                 qPrintable(QString("case %1 (%2): %3")
                                .arg(fall)
                                .arg(QString::fromLatin1(faelle[fall].toHex()), ergebnisse[fall])));
}

void TstFormSave::zeroSizeLeavesNoKey() {
    TestForm t;
    // No layout manages this item, so its size stays exactly as set here.
    auto *frei = new QWidget(t.rechts); // an item no layout manages
    frei->setObjectName("li_Frei");
    t.komponenten << FormKomponente{FormKomponentenArt::LayoutItem, frei};
    IniDatei ini(userFile());
    // Stale keys are written first, to show that saving clears the section rather than adding to
    // it.
    ini.writeString("li_Frei", "Width", "250");
    ini.writeString("li_Frei", "Alt", "x");
    frei->resize(0, 30);
    Form_SpeichereEinstellungen(&t.form, t.komponenten, &ini);
    // Width 0 is not stored, and the earlier Width 250 and Alt are gone, so Height is the only key
    // left.
    QCOMPARE(ini.keyNames("li_Frei"), QStringList{"Height"}); // the section was erased first
    frei->resize(70, 20);
    Form_LadeEinstellungen(&t.form, t.komponenten, &ini);
    // Loading sets the stored height 30 and, with no Width key, keeps the current width 70.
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
    // With state 2 the stored 500 × 300 is ignored and the window is maximized.
    QTest::newRow("maximized ignores size") << "2"
                                            << "500"
                                            << "300" << true << QSize(600, 400);
    // State 1 applies the stored size, but the window must not come up minimized (checked below).
    QTest::newRow("minimized applies size only") << "1"
                                                 << "450"
                                                 << "350" << false << QSize(450, 350);
    // A width of 100000 is dropped in favour of the designed 600, while the valid height 300 is
    // used.
    QTest::newRow("beyond the screen") << "0"
                                       << "100000"
                                       << "300" << false << QSize(600, 300);
    // Neither a non-number nor a negative height is applied, so the designed 600 × 400 stays.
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
    // init resets this global before the next test, since it points at a local area.
    RGlobal.HauptMDIManager = &mdi;
    auto *t = new TestForm;
    QMdiSubWindow *fenster = mdi.addSubWindow(&t->form);
    IniDatei ini(userFile());
    Form_SpeichereEinstellungen(&t->form, t->komponenten, &ini);
    // Inside a tabbed area only FormTag is stored, with no size or window state.
    QCOMPARE(ini.keyNames("Form_Test"), QStringList{"FormTag"});
    mdi.setViewMode(QMdiArea::SubWindowView); // manager not tabbed: the size is stored
    Form_SpeichereEinstellungen(&t->form, t->komponenten, &ini);
    QVERIFY(ini.valueExists("Form_Test", "WindowState"));
    // The form is a member of the heap TestForm, so it is taken out of the sub-window before `t`
    // is deleted; otherwise the area would destroy it again as a child when `mdi` goes out of
    // scope.
    fenster->setWidget(nullptr);
    delete t;
}

void TstFormSave::tagMinus1IsLeftOut() {
    TestForm t;
    // With Tag -1, the grid's views and this panel are left out of both their own sections and the
    // stored panel names.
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

// Removing a key or a section shifts what follows it; every other key and
// section must still be found, written in place and kept in order.
void TstFormSave::removalsKeepTheRest() {
    QFile::remove(userFile());
    {
        IniDatei ini(userFile());
        for (const char *abschnitt : {"A", "B", "C"})
            for (const char *key : {"k1", "k2", "k3"})
                ini.writeString(abschnitt, key, QString(abschnitt) + key);
        // Section and key names match without regard to case: this removes A's k1, and the writes
        // below update existing keys in place.
        ini.deleteKey("a", "K1");
        ini.eraseSection("b");
        ini.writeString("A", "K3", "neu");
        ini.writeString("c", "k2", "neu");
        ini.writeString("C", "k4", "C4");
        ini.updateFile();
    }
    const IniDatei ini(userFile());
    // Names keep the spelling they were first written with, and the order in which they were
    // written.
    QCOMPARE(ini.sectionNames(), QStringList({"A", "C"}));
    QCOMPARE(ini.keyNames("A"), QStringList({"k2", "k3"}));
    QCOMPARE(ini.keyNames("C"), QStringList({"k1", "k2", "k3", "k4"}));
    QCOMPARE(ini.readString("A", "k2", "?"), QString("Ak2"));
    QCOMPARE(ini.readString("a", "k3", "?"), QString("neu"));
    QCOMPARE(ini.readString("C", "K2", "?"), QString("neu"));
    QCOMPARE(ini.readString("C", "k4", "?"), QString("C4"));
    QVERIFY(!ini.valueExists("A", "k1"));
    QVERIFY(!ini.sectionExists("B"));
}

// A disk that fills while a layout is written: the write fails and the
// stored layout stays whole, with no half-written file left beside it.
void TstFormSave::fullDiskKeepsStoredLayout() {
    TestForm t;
    t.links->resize(120, 80);
    Form_SpeichereEinstellungen(&t.form, t.komponenten);
    QFile gespeichert(userFile());
    QVERIFY(gespeichert.open(QIODevice::ReadOnly));
    const QByteArray vorher = gespeichert.readAll();
    gespeichert.close();
    // The first file is larger than 64 bytes, so the limit below is sure to cut the next write
    // short.
    QVERIFY(vorher.size() > 64);

    t.links->resize(140, 80);
    bool gescheitert = false;
    {
        // The limit lives only in this block, so the file is read back afterwards without it.
        const Dateigrenze voll(64);
        try {
            Form_SpeichereEinstellungen(&t.form, t.komponenten);
        } catch (const MerovinFehler &) {
            gescheitert = true;
        }
    }
    QVERIFY(gescheitert);
    QVERIFY(gespeichert.open(QIODevice::ReadOnly));
    QCOMPARE(gespeichert.readAll(), vorher);
    // Only the layout file remains; no temporary or partial file is left beside it.
    QCOMPARE(QDir(RLWL.INI).entryList(QDir::Files), QStringList{"Form_Test.ini"});
}

// A person moves a tool bar in front of another one of its row; the dock
// arrangement is dropped (a panel was added since), and the stored positions
// still bring the bar back to where it was put, with any Tag.
void TstFormSave::movedToolBarComesBackWithoutArrangement_data() {
    QTest::addColumn<int>("tag");
    QTest::newRow("Tag 0") << 0;
    QTest::newRow("Tag -1") << -1;
    QTest::newRow("Tag -2") << -2;
}

void TstFormSave::movedToolBarComesBackWithoutArrangement() {
    QFETCH(int, tag);
    // Adds a second bar after the first in the top row, gives both bars the row's Tag and shows
    // the form.
    const auto zweiteLeiste = [tag](TestForm &t) {
        auto *zwei = new QToolBar("Zwei", &t.form);
        zwei->setObjectName("Bar_Zwei");
        zwei->addAction("Zweite Leiste");
        t.leiste->addAction("Erste Leiste");
        t.form.addToolBar(Qt::TopToolBarArea, zwei);
        t.komponenten << FormKomponente{FormKomponentenArt::Leiste, zwei};
        t.leiste->setProperty("Tag", tag);
        zwei->setProperty("Tag", tag);
        t.form.show();
        return zwei;
    };
    {
        // The form without the second panel stores other panel names, so loading drops the
        // arrangement and only the stored tool bar positions can restore the order.
        TestForm alt(false);
        QToolBar *zwei = zweiteLeiste(alt);
        QVERIFY(QTest::qWaitForWindowExposed(&alt.form));
        QTRY_VERIFY(zwei->x() > alt.leiste->x());
        // Puts the second bar before the first in the same row.
        alt.form.insertToolBar(alt.leiste, zwei); // dragged to the row's start
        QTRY_VERIFY(zwei->x() < alt.leiste->x());
        Form_SpeichereEinstellungen(&alt.form, alt.komponenten);
    }
    TestForm neu;
    QToolBar *zwei = zweiteLeiste(neu);
    QVERIFY(QTest::qWaitForWindowExposed(&neu.form));
    QTRY_VERIFY(zwei->x() > neu.leiste->x()); // the design
    // Before this load the bars stand in design order; afterwards the stored order must return in
    // the same row.
    Form_LadeEinstellungen(&neu.form, neu.komponenten);
    QVERIFY(!dateiText(userFile()).contains("DockPanlesLayout"));
    QTRY_VERIFY(zwei->x() < neu.leiste->x());
    QCOMPARE(zwei->y(), neu.leiste->y());
    QVERIFY(zwei->isVisible() && neu.leiste->isVisible());
}

// Loading leaves every panel of a tab container unclosable, tabs on top,
// whatever the stored arrangement held.
void TstFormSave::tabContainersCannotBeClosed() {
    TestForm t;
    for (QDockWidget *panel : {t.filter, t.zweites})
        panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    t.form.tabifyDockWidget(t.filter, t.zweites);
    t.form.setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::South);
    Form_SpeichereEinstellungen(&t.form, t.komponenten);
    // The same form is saved and then loaded, so only the rules applied during loading change it.
    Form_LadeEinstellungen(&t.form, t.komponenten);
    QCOMPARE(t.form.tabifiedDockWidgets(t.filter), QList<QDockWidget *>{t.zweites});
    QCOMPARE(t.form.tabPosition(Qt::LeftDockWidgetArea), QTabWidget::North);
    for (QDockWidget *panel : {t.filter, t.zweites})
        QCOMPARE(panel->features(), QDockWidget::DockWidgetMovable);
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // Set only when ladenImKind starts this program as its child.
    if (qEnvironmentVariableIsSet(KindVariable))
        return kindLaden(qEnvironmentVariable(KindVariable));
    TstFormSave test;

    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_formsave.moc"
