// The windows as a person perceives them through the accessibility tree: every
// button, menu item, tab and field that is shown has a name (its caption, or
// the hint of an icon-only control), and a grid is a table whose cells read as
// the grid shows them.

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
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolBar>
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

} // namespace

class TestZugang : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        RGlobal.DevelopmentMode = true; // no pauses in the start dialog
        Programm_Start();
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
        std::unique_ptr<QWidget> w = fenster(art);
        if (art != "Startdialog") // its show starts the start sequence
            w->show();
        QStringList gefunden;
        ohneNamen(QAccessible::queryAccessibleInterface(w.get()), gefunden);
        QVERIFY2(gefunden.isEmpty(), qPrintable("without a name: " + gefunden.join("; ")));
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
        std::unique_ptr<QWidget> w = stammFenster(art);
        w->show();
        QStringList gefunden;
        ohneNamen(QAccessible::queryAccessibleInterface(w.get()), gefunden);
        QVERIFY2(gefunden.isEmpty(), qPrintable("without a name: " + gefunden.join("; ")));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join("; ")));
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
