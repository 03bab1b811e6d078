// The windows as a person perceives them through the accessibility tree: every
// button, menu item, tab and field that is shown has a name (its caption, or
// the hint of an icon-only control), and a grid is a table whose cells read as
// the grid shows them. Every shown button carries a picture or a text, every
// picture a window asks for exists, Qt's own texts are German and hints show.

#include "core/Anwendung.h"
#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "core/LogIn.h"
#include "core/Merovin_Start_Modal.h"
#include "core/Start_Close.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"
#include "records/Artikel.h"
#include "records/Artikel_Modal.h"
#include "records/Auftrag.h"
#include "records/Auftrag_Modal.h"
#include "records/Benutzer.h"
#include "records/Benutzer_Modal.h"
#include "records/Einstellung_Modal.h"
#include "records/Kunden.h"
#include "records/Kunden_Modal.h"
#include "records/Rechnung.h"
#include "records/Zahlungsbedinung.h"
#include "tests/db/StammFixture.h"
#include "tests/gui/GridFixture.h"
#include "tests/gui/ModalFixture.h"

#include <QAccessible>
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// A list window as its descendants build one: the filter items it uses shown
// with their captions, the grid bar's commands shown.
class ProbeListe : public TForm_Basis_MDI_Grid {
public:
    ProbeListe() : TForm_Basis_MDI_Grid("Form_Probe", nullptr) {
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name", .caption = "Name"});
        View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort", .caption = "Ort"});
        ds_Form->setRows({"name", "ort"}, {{"Müller", "Bonn"}, {"Meier", "Köln"}});
        li_VorFilter_1->setCaption("Auswahl");
        for (LayoutItem *item : {li_VorFilter_1, li_FilterText_1_Basis, li_Filtertext_2})
            item->show();
        li_VorFilter_1->captionLabel()->show();
        BarButton_Neu->setVisible(true);
        BarButton_Delete->setVisible(true);
        FormCreate();
    }
    void datenlesen() override {}
};

std::unique_ptr<QWidget> fenster(const QString &art) {
    if (art == "Startdialog")
        return std::make_unique<TForm_MerovinStartModal>();
    if (art == "Anmeldung")
        return std::make_unique<TForm_LogIn>();
    if (art == "Hauptfenster")
        return std::make_unique<TForm_Haupt>();
    if (art == "Editor")
        return std::make_unique<TestEditor>(TestEditorArt{.mitGitter = true, .statusBar = true});
    if (art == "Auftragseditor")
        return std::make_unique<TForm_Auftrag_Modal>(tDetailTyp::tdt_Auftrag);
    if (art == "Rechnungseditor")
        return std::make_unique<TForm_Auftrag_Modal>(tDetailTyp::tdt_Rechnung);
    if (art == "Belegerstellung")
        return std::make_unique<TForm_Beleg_Erstellung_Modal>();
    if (art == "Auftragsliste")
        return std::make_unique<TForm_Auftrag>();
    if (art == "Rechnungsliste")
        return std::make_unique<TForm_Rechnung>();
    return std::make_unique<ProbeListe>();
}

// The master-data windows on a database; an editor loaded with a new record.
std::unique_ptr<QWidget> stammFenster(const QString &art) {
    const auto editor = [](auto *e) {
        e->datenlesen(0);
        return std::unique_ptr<QWidget>(e);
    };
    const auto liste = [](TForm_Stammliste *l) {
        l->datenlesen(); // fills the pre-filter as the main window has it done
        return std::unique_ptr<QWidget>(l);
    };
    if (art == "Kunden")
        return liste(new TForm_Kunden);
    if (art == "Artikel")
        return liste(new TForm_Artikel);
    if (art == "Benutzer")
        return liste(new TForm_Benutzer);
    if (art == "Kunde")
        return editor(new TForm_Kunden_Modal);
    if (art == "Artikeleditor")
        return editor(new TForm_Artikel_Modal);
    if (art == "Benutzereditor")
        return editor(new TForm_Benutzer_Modal);
    if (art == "Zahlungsbedingung")
        return std::make_unique<TForm_Zahlunsbedingung>();
    return std::make_unique<TForm_Einstellungen>();
}

bool zuBenennen(QAccessibleInterface *a) {
    switch (a->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
        return true;
    case QAccessible::EditableText: // a combo box's own field goes with the combo box
        return !(a->parent() && a->parent()->role() == QAccessible::ComboBox);
    default:
        return false;
    }
}

QString beschreibung(QAccessibleInterface *a) {
    QObject *o = a->object();
    return QString("%1 %2 (%3)")
        .arg(o ? o->metaObject()->className() : "?", o ? o->objectName() : QString(),
             a->text(QAccessible::Description));
}

// Controls without a name: shown ones, and every menu item, shown or not.
void ohneNamen(QAccessibleInterface *a, QStringList &gefunden) {
    const bool qtEigen = a->object() && a->object()->objectName().startsWith("qt_");
    const bool gezeigt = !a->state().invisible;
    const bool pruefen = (a->role() == QAccessible::MenuItem) || (gezeigt && zuBenennen(a));
    // On Linux Qt names a combo box by its current text; its caption is the
    // label whose buddy it is, which a screen reader follows.
    const auto beschriftet = [o = a->object()] {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            return false;
        const QList<QLabel *> labels = w->window()->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [w](QLabel *l) {
            return l->buddy() == w && !l->text().trimmed().isEmpty();
        });
    };
    const bool benannt = !a->text(QAccessible::Name).trimmed().isEmpty() || beschriftet();
    if (!qtEigen && pruefen && !benannt)
        gefunden << beschreibung(a);
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface *kind = a->child(i))
            ohneNamen(kind, gefunden);
}

// Shown push and tool buttons that carry neither a picture nor a text: blank click areas.
QStringList ohneBildUndText(QWidget *fenster) {
    QStringList gefunden;
    for (QAbstractButton *knopf : fenster->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(knopf) && !qobject_cast<QToolButton *>(knopf))
            continue;
        if (knopf->isVisibleTo(fenster) && knopf->icon().isNull() &&
            knopf->text().trimmed().isEmpty())
            gefunden << QString("%1 %2 (%3)")
                            .arg(knopf->metaObject()->className(), knopf->objectName(),
                                 knopf->toolTip());
    }
    return gefunden;
}

// Every picture a window asks for while it is built must exist.
void fehlendeBilderScheitern() {
    QTest::failOnWarning(QRegularExpression("^ImageList_Basis"));
}

} // namespace

class TestZugang : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        RGlobal.DevelopmentMode = true; // no pauses in the start dialog
        Programm_Start();
        QVERIFY(TAnwendung::Qt_Deutsch_Laden());
    }
    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop("t_zugang");
    }

    void allesBenannt_data() {
        QTest::addColumn<QString>("art");
        for (const char *art :
             {"Startdialog", "Anmeldung", "Hauptfenster", "Editor", "Liste", "Auftragseditor",
              "Rechnungseditor", "Belegerstellung", "Auftragsliste", "Rechnungsliste"})
            QTest::newRow(art) << QString(art);
    }
    void allesBenannt() {
        QFETCH(QString, art);
        fehlendeBilderScheitern();
        std::unique_ptr<QWidget> w = fenster(art);
        if (art != "Startdialog") // its show starts the start sequence
            w->show();
        QStringList gefunden;
        ohneNamen(QAccessible::queryAccessibleInterface(w.get()), gefunden);
        QVERIFY2(gefunden.isEmpty(), qPrintable("without a name: " + gefunden.join("; ")));
        gefunden = ohneBildUndText(w.get());
        QVERIFY2(gefunden.isEmpty(), qPrintable("blank: " + gefunden.join("; ")));
    }

    void stammdatenBenannt_data() {
        QTest::addColumn<QString>("art");
        for (const char *art : {"Kunden", "Artikel", "Benutzer", "Kunde", "Artikeleditor",
                                "Benutzereditor", "Zahlungsbedingung", "Einstellung"})
            QTest::newRow(art) << QString(art);
    }
    void stammdatenBenannt() {
        QFETCH(QString, art);
        TESTDB_REQUIRE();
        static const QSqlDatabase db = stamm::einrichten("t_zugang", m_home);
        QVERIFY(db.isOpen());
        MessageRecorder rec;
        fehlendeBilderScheitern();
        std::unique_ptr<QWidget> w = stammFenster(art);
        w->show();
        QStringList gefunden;
        ohneNamen(QAccessible::queryAccessibleInterface(w.get()), gefunden);
        QVERIFY2(gefunden.isEmpty(), qPrintable("without a name: " + gefunden.join("; ")));
        gefunden = ohneBildUndText(w.get());
        QVERIFY2(gefunden.isEmpty(), qPrintable("blank: " + gefunden.join("; ")));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join("; ")));
    }

    // The image list has a picture of 16 by 16 at every index; any other
    // index is a programming error that says so.
    void bilderliste() {
        for (int i = 0; i < TDM_Lookup::ImageList_Anzahl; ++i) {
            const QIcon bild = TDM_Lookup::ImageList_Basis(i);
            QVERIFY2(!bild.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(bild.availableSizes(), QList<QSize>({QSize(16, 16)}));
        }
        for (int i : {-1, TDM_Lookup::ImageList_Anzahl}) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QString("ImageList_Basis: no picture %1").arg(i)));
            QVERIFY(TDM_Lookup::ImageList_Basis(i).isNull());
        }
    }

    // The list bar's buttons without a caption show only their picture and
    // are known by their hint; at the main window's size the cell-text field
    // still fits on the bar, outside the overflow.
    void leisteNurBilder_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<bool>("beschriftet");
        QTest::newRow("Aktualisieren") << "BarButton_Refresh"
                                       << "Daten aktualisieren (F5)" << true;
        QTest::newRow("Neu") << "BarButton_Neu"
                             << "Neu" << true;
        QTest::newRow("Excel") << "BarButton_Excel"
                               << "Tabelle nach EXCEL exportieren" << false;
        QTest::newRow("Zeilenhöhe") << "BarButton_Grid_AutoHigh"
                                    << "Zeilenhöhe in der Tabelle automatisch anpassen" << false;
        QTest::newRow("aufklappen") << "BarButton_Grid_Expand"
                                    << "Tablle aufklappen" << false;
        QTest::newRow("zuklappen") << "BarButton_Grid_Collapse"
                                   << "Tablle zuklappen" << false;
        QTest::newRow("Suchen") << "BarButton_Grid_FindPanel"
                                << "Suchfenster für Hauptgitter" << false;
    }
    void leisteNurBilder() {
        QFETCH(QString, knopf);
        QFETCH(QString, hinweis);
        QFETCH(bool, beschriftet);
        ProbeListe w;
        w.resize(922, 579);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *aktion = w.findChild<QAction *>(knopf);
        QVERIFY(aktion);
        auto *schalter = qobject_cast<QToolButton *>(w.Basis_Bar_Grid->widgetForAction(aktion));
        QVERIFY(schalter);
        QVERIFY(!schalter->icon().isNull());
        QCOMPARE(schalter->toolButtonStyle(),
                 beschriftet ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        QCOMPARE(schalter->toolTip(), hinweis);
        if (!beschriftet)
            QCOMPARE(QAccessible::queryAccessibleInterface(schalter)->text(QAccessible::Name),
                     hinweis);
        QVERIFY(w.BarEditItem_CellAuswahl->isVisible());
        QVERIFY(w.Basis_Bar_Grid->rect().contains(w.BarEditItem_CellAuswahl->geometry()));
    }

    // Qt's own texts are German: a text field's context menu, standard buttons.
    void qtSprichtDeutsch() {
        QLineEdit feld;
        std::unique_ptr<QMenu> menue(feld.createStandardContextMenu());
        QStringList texte;
        for (QAction *a : menue->actions())
            texte << a->text().remove('&').section('\t', 0, 0);
        QVERIFY2(texte.contains("Rückgängig") && texte.contains("Einfügen"),
                 qPrintable(texte.join(", ")));
        QDialogButtonBox knoepfe(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        QCOMPARE(knoepfe.button(QDialogButtonBox::Yes)->text().remove('&'), QString("Ja"));
        QCOMPARE(knoepfe.button(QDialogButtonBox::Cancel)->text().remove('&'),
                 QString("Abbrechen"));
    }

    // A menu entry shows its hint as tooltip, and the main window's last
    // status panel shows it while the entry is the current one.
    void hinweiseZeigen() {
        TForm_Haupt haupt;
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));
        auto *menue = haupt.findChild<QMenu *>("BarSub_Setup");
        QVERIFY(menue);
        QVERIFY(menue->toolTipsVisible());
        QAction *reset = haupt.Button("Button_FormularReset");
        QCOMPARE(reset->toolTip(), QString("Aktuelles Formular/Reiterseite zurücksetzen"));
        menue->popup(haupt.mapToGlobal(QPoint(10, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(menue));
        QTest::keyClick(menue, Qt::Key_Down); // the first entry, as the pointer would
        QCOMPARE(menue->activeAction(), reset);
        QTRY_COMPARE(haupt.StatusPanel[3]->text(), reset->toolTip());
        QVERIFY(haupt.StatusPanel[0]->isVisible()); // the panels stay
        menue->close();
    }

    void namenFolgenDemHinweis() {
        ProbeListe w;
        QAction *leeren = w.FilterText_1->actions().constFirst();
        auto *knopf = w.FilterText_1->findChild<QWidget *>();
        QVERIFY(knopf);
        QCOMPARE(knopf->accessibleName(), QString("Filter löschen"));
        leeren->setToolTip("Leeren");
        QCOMPARE(knopf->accessibleName(), QString("Leeren"));
    }

    void startdialogNenntDenSchritt() {
        TForm_MerovinStartModal start;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&start);
        QCOMPARE(a->text(QAccessible::Name), QString("Merovin"));
        QAccessibleInterface *balken = QAccessible::queryAccessibleInterface(start.PBar_Label);
        QCOMPARE(balken->text(QAccessible::Name), QString("Starten"));
    }

    // The grid is a table: the headers of its shown columns are the captions
    // and its cells read as the grid shows them, a ticked box as "Ja". A hidden
    // column stays in the table with no width, as Qt's item views expose every
    // model column.
    void gitterIstTabelle() {
        GridFixture f;
        Grid grid;
        GridView *view = grid.addView(new GridView);
        view->setObjectName("View_Probe_");
        for (int spalte : f.view.columnsInOrder())
            view->addColumn(f.view.column(spalte));
        view->setSourceModel(&f.model);
        view->moveColumn(view->columnByName("View_Basis_Datum"), 0);
        grid.resize(900, 400);
        grid.show();
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(view->treeView());
        QVERIFY(a->role() == QAccessible::Table || a->role() == QAccessible::Tree);
        QAccessibleTableInterface *tabelle = a->tableInterface();
        QVERIFY(tabelle);
        QCOMPARE(tabelle->rowCount(), 5);

        QMap<int, int> gezeigt; // screen position -> column of the table
        for (int c = 0; c < tabelle->columnCount(); ++c)
            if (const QRect r = tabelle->cellAt(0, c)->rect(); r.width() > 0)
                gezeigt.insert(r.x(), c);
        QStringList koepfe, ersteZeile;
        for (int c : std::as_const(gezeigt)) {
            koepfe << tabelle->columnDescription(c);
            ersteZeile << tabelle->cellAt(0, c)->text(QAccessible::Name);
        }
        QCOMPARE(koepfe, QStringList({"Datum", "Kunde", "Art", "Netto", "B"}));
        QCOMPARE(ersteZeile, QStringList({"15.01.2026", "Müller", "Angebot", "100,50 €", "Ja"}));
    }
};

QTEST_MAIN(TestZugang)
#include "tst_zugang.moc"
