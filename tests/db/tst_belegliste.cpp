// The quote/order list and the invoice list over the real views: pre-filters
// around the 365-day boundary, drafts after numbered invoices, quick filters,
// colours, the context menu's rules and the commands with their questions and
// refusals; the main window's module buttons.

#include "DbTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "framework/GitterUtil.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/GridXlsxExport.h"
#include "records/Auftrag.h"
#include "records/Module.h"
#include "records/Rechnung.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

using namespace dbtest;

namespace {

// Name of the scratch database that initTestCase creates and cleanupTestCase drops; init empties
// its tables again before every test function.
const QString kDb = QStringLiteral("t_belegliste");

// The labels (Bauvorhaben) of the rows in the order the view shows them.
QStringList zeilen(const TForm_Basis_MDI_Grid &w) {
    QStringList n;
    const int feld = w.ds_Form->fieldIndex("bauvorhaben");
    // The proxy's records are row indices into ds_Form in the order the view shows them, so rows
    // held back by a pre-filter or a quick filter are absent from the result.
    for (int r : w.View_Basis_->proxy()->records())
        n << w.ds_Form->value(r, feld).toString();
    return n;
}

// The fields whose cells of row `zeile` the view's painter colours.
QStringList gefaerbt(const TForm_Basis_MDI_Grid &w, int zeile) {
    QStringList ist;
    for (int s = 0; s < w.View_Basis_->columnCount(); ++s) {
        const QString feld = w.View_Basis_->column(s).fieldName;
        const int f = w.ds_Form->fieldIndex(feld);
        // The cell carries the column index `s`, the data-set row `zeile` and that field's value;
        // a column with no field in the data set (f < 0) gets an empty value. `zeile` is a ds_Form
        // row, not a proxy position.
        GridZelle zelle{
            w.View_Basis_, s, zeile, f < 0 ? QVariant() : w.ds_Form->value(zeile, f), {}};
        GridCanvas canvas;
        // Runs the view's custom draw callback on a fresh canvas; a valid brush afterwards means
        // the painter filled this cell.
        w.View_Basis_->customDraw()(zelle, canvas);
        if (canvas.brush.isValid())
            ist << feld;
    }
    return ist;
}

// Reading can finish later than datenlesen returns, so QTRY_VERIFY polls until the form reports
// itself active; every test calls this before it looks at rows or selects one.
void laden(TForm_Basis_MDI_Grid &w) {
    w.datenlesen();
    QTRY_VERIFY(w.Q_Form_Active());
}

// The cells of a sheet row of an exported file: column letter -> "zahl VALUE" or "text".
QHash<QString, QString> exportZeile(const QString &datei, int zeile) {
    QProcess unzip;
    // An xlsx file is a zip archive; `unzip -p` writes the first sheet's XML to standard output,
    // so the `unzip` program must be on the PATH.
    unzip.start("unzip", {"-p", datei, "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QHash<QString, QString> zellen;
    QString spalte;
    bool zahl = false;
    const QString nr = QString::number(zeile);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            const QString ref = xml.attributes().value("r").toString();
            // Keeps the column letters only when the reference ends in exactly this row number:
            // for row 2, "B2" gives "B", while "B12" also ends in "2" but has the digit '1' before
            // it and is skipped.
            spalte = ref.endsWith(nr) && !ref.at(ref.size() - nr.size() - 1).isDigit()
                         ? ref.chopped(nr.size())
                         : QString();
            // A cell without a `t` attribute holds a number; shared or inline strings carry `t`.
            zahl = xml.attributes().value("t").isEmpty();
            // Every cell of the row is first recorded as "text"; a numeric cell's value element
            // then overwrites that entry.
            if (!spalte.isEmpty())
                zellen.insert(spalte, "text");
        } else if (xml.isStartElement() && xml.name() == u"v" && !spalte.isEmpty() && zahl) {
            zellen.insert(spalte, "zahl " + xml.readElementText());
        }
    }
    return zellen;
}

// The letter of a shown column of the view in the exported sheet.
QString exportSpalte(const GridView &view, const QString &feld) {
    // The letter is 'A' plus the column's position among the shown columns, so this only covers
    // the first 26 of them.
    return QString(
        QChar(char16_t(u'A' + view.visibleColumnsInOrder().indexOf(view.columnByField(feld)))));
}

// Selects the row whose lfdnr is `id` and returns whether it was found; tests check it before a
// command that acts on the current row.
bool waehlen(TForm_Basis_MDI_Grid &w, int id) {
    return View_SucheUndMarkiere(w.View_Basis_, "lfdnr", id);
}

} // namespace

// Each test function writes its rows through the `db` connection, opens a list form on them and
// checks the rows, colours, menus and message boxes it shows.
class tst_belegliste : public QObject {
    Q_OBJECT
    QSqlDatabase db;
    // Temporary folder for the INI and TEMP paths set in initTestCase and for the exported
    // spreadsheet.
    QTemporaryDir m_ordner;

    // A document row; `alter` days before today for created_at and R_Datum (-1: none).
    int beleg(const QString &art, const QVariant &nummer, int status, const QString &label,
              int alter, int rAlter = -1, const QString &rArt = {}) {
        // Inserts straight into the table, past the stored procedures; a negative age binds NULL,
        // so `current_date - NULL` leaves the date empty. Example: alter 365 sets created_at to
        // the date 365 days before today.
        QSqlQuery q = run(db,
                          "INSERT INTO auftrag (art, nummer, status, bauvorhaben, name, netto, "
                          "created_at, r_datum, r_art) VALUES (?, ?, ?, ?, 'Müller', 100, "
                          "current_date - ?::int, current_date - ?::int, ?) RETURNING lfdnr",
                          {art, nummer, status, label, alter < 0 ? QVariant() : alter,
                           rAlter < 0 ? QVariant() : rAlter, rArt.isEmpty() ? QVariant() : rArt});
        // Returns the new lfdnr, or 0 if the insert gave no row.
        return q.next() ? q.value(0).toInt() : 0;
    }
    Antwort sp(const QString &proc, const QString &task, const Werte &werte) {
        return call(db, proc, task, werte);
    }
    int auftrag() {
        // Creates an order for customer 1 with one position of article 1; both ids are 1 because
        // init truncates with RESTART IDENTITY and inserts exactly one customer and one article.
        const int id =
            sp("sp_auftrag", "new_Auftrag", {{"kunde", 1}, {"codeid", 1}}).returnInt.toInt();
        sp("sp_auftrag", "Auftrag_add_Posi", {{"auflfdnr", id}, {"arlfdnr", 1}, {"codeid", 1}});
        return id;
    }
    int rechnung(int quelle, bool erstellen, const QString &rArt = "R") {
        // With a source order the customer is passed as 0 and the invoice is drawn from that
        // order; with quelle 0 it is made for customer 1 directly.
        const int id = sp("sp_rechnung", "new_Rechnung",
                          {{"kunde", quelle > 0 ? 0 : 1},
                           {"auflfdnr", quelle},
                           {"art", "R"},
                           {"rart", rArt},
                           {"codeid", 1}})
                           .returnInt.toInt();
        // Only a created invoice gets a number and leaves the draft state (status 1); the other
        // tests expect status 4 after this call.
        if (erstellen)
            sp("sp_rechnung", "Rechnung_erstellen", {{"relfdnr", id}});
        return id;
    }
    QString stand() {
        // Every order row rendered as text, one per line in lfdnr order, so that comparing two
        // snapshots shows whether a command changed anything at all.
        return value(db, "SELECT string_agg(a::text, E'\\n' ORDER BY a.lfdnr) FROM auftrag a")
            .toString();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        // The forms write their settings and temporary files under the temporary folder rather
        // than the user's own paths.
        RLWL.INI = m_ordner.path() + "/";
        RLWL.TEMP = m_ordner.path() + "/TEMP/";
        RCode.User_ID = 1;
        Farben_Init();
        // Parented to the application object, so the lookup module lives until the test program
        // ends.
        DM_Lookup = new TDM_Lookup(qApp);
    }
    void cleanupTestCase() { TestDatabase::drop(kDb); }

    void init() {
        // RESTART IDENTITY makes each test's customer and article get id 1, which auftrag() and
        // rechnung() rely on.
        run(db, "TRUNCATE auftrag, auftrag_posi, dokumente, kunden, artikel RESTART IDENTITY");
        run(db, "DELETE FROM mrv_parameter");
        // Exactly one parameter row, with a VAT rate of 19.
        run(db, "INSERT INTO mrv_parameter (Firma, MwstSatz) VALUES ('Muster GmbH', 19)");
        run(db, "INSERT INTO kunden (Name, Vorname, Ort, Land, MWST, ZahlBed, aktiv) VALUES "
                "('Meier', 'Hans', 'Berlin', 'DE', 1, 1, 1)");
        run(db, "INSERT INTO artikel (Bezeichnung, Einheit, PreisVK) VALUES "
                "('Schraube', 'Stück', 1000)");
    }

    void auftragVorfilter_data() {
        QTest::addColumn<int>("eintrag");
        QTest::addColumn<QStringList>("erwartet");
        // "Offen" drops the order in status 20 and the quote in status 22 whatever their age, and
        // keeps older open rows such as the one from 366 days ago.
        QTest::newRow("Offen") << 0 << QStringList{"364", "366"};
        // The 12-month filter keeps a row 364 days old and drops one exactly 365 days old; rows
        // are listed newest first.
        QTest::newRow("letzten 12 Monate") << 1 << QStringList{"heute", "364"};
        QTest::newRow("Alle") << 2 << QStringList{"heute", "364", "365", "366"};
    }
    void auftragVorfilter() {
        QFETCH(int, eintrag);
        QFETCH(QStringList, erwartet);
        beleg("A", 2610001, 8, "366", 366);
        beleg("A", 2610002, 20, "365", 365);
        beleg("Q", 2610003, 1, "364", 364);
        beleg("Q", 2610004, 22, "heute", 0);
        MessageRecorder boxen;
        TForm_Auftrag w;
        laden(w);
        // The order list opens on the "Offen" pre-filter before any entry is chosen.
        QCOMPARE(w.VorFilter_1->currentText(), QString("Offen"));
        w.VorFilter_1->setCurrentIndex(eintrag);
        QCOMPARE(zeilen(w), erwartet);
        // Neither reading nor switching the pre-filter may raise a message box.
        QCOMPARE(boxen.texts(), QStringList());
    }

    void rechnungVorfilter_data() {
        QTest::addColumn<int>("eintrag");
        QTest::addColumn<QStringList>("erwartet");
        // Undated invoices count as dated today; drafts follow every numbered one.
        QTest::newRow("letzten 12 Monate")
            << 0 << QStringList{"364", "undatiert", "entwurf 2", "entwurf 1"};
        // With "Alle" the invoice dated 365 days back comes in among the numbered ones, which are
        // listed by number from highest to lowest.
        QTest::newRow("Alle") << 1
                              << QStringList{"364", "undatiert", "365", "entwurf 2", "entwurf 1"};
    }
    void rechnungVorfilter() {
        QFETCH(int, eintrag);
        QFETCH(QStringList, erwartet);
        // Both drafts have no number; this one is dated today, the other one undated, and the
        // later insert is listed first.
        beleg("R", {}, 1, "entwurf 1", 0, 0, "R");
        // Numbered invoices have created_at 400 days back, so only r_datum decides the 12-month
        // filter: 364 days is in, 365 is out.
        beleg("R", 2630001, 4, "365", 400, 365, "R");
        beleg("R", 2630003, 4, "364", 400, 364, "R");
        beleg("R", {}, 1, "entwurf 2", 0, -1, "R");
        beleg("R", 2630002, 4, "undatiert", 400, -1, "S");
        TForm_Rechnung w;
        laden(w);
        w.VorFilter_1->setCurrentIndex(eintrag);
        QCOMPARE(zeilen(w), erwartet);
    }

    void schnellFilter_data() {
        QTest::addColumn<int>("feld");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("erwartet");
        // The Nummer field compares as text, so "0003" matches 2610003 as a substring.
        QTest::newRow("Nummer als Text") << 1 << "0003" << QStringList{"Dach"};
        QTest::newRow("Projekt") << 2 << "kell" << QStringList{"Keller"};
        // Matching ignores case, umlauts included, and finds only the two rows still named
        // 'Müller'.
        QTest::newRow("Kunde, andere Schreibung") << 3 << "MÜLLER" << QStringList{"Dach", "Keller"};
        // Kept as typed, since they are bound values.
        QTest::newRow("Apostroph") << 3 << "O'Brien" << QStringList{"Umbau"};
        QTest::newRow("Wort delete") << 3 << "Delete-Service GmbH" << QStringList{"Halle"};
        QTest::newRow("Wort create mit &") << 3 << "create&co" << QStringList{"Lager"};
    }
    void schnellFilter() {
        QFETCH(int, feld);
        QFETCH(QString, wert);
        QFETCH(QStringList, erwartet);
        beleg("A", 2610001, 1, "Keller", 0);
        beleg("A", 2610003, 1, "Dach", 0);
        // Numbers for the three extra rows start after the two fixed ones, at 2610005.
        int nummer = 2610005;
        for (const auto &[projekt, kunde] :
             {std::pair{"Umbau", "O'Brien"}, std::pair{"Halle", "Delete-Service GmbH"},
              std::pair{"Lager", "create&co"}})
            run(db, "UPDATE auftrag SET name = ? WHERE lfdnr = ?",
                {kunde, beleg("A", nummer++, 1, projekt, 0)});
        run(db, "UPDATE auftrag SET name = 'Schmidt' WHERE nummer IS NULL");
        // The same rows are run through both lists; unique_ptr deletes each form at the end of its
        // pass.
        for (TForm_Basis_MDI_Grid *w :
             std::initializer_list<TForm_Basis_MDI_Grid *>{new TForm_Auftrag, new TForm_Rechnung}) {
            std::unique_ptr<TForm_Basis_MDI_Grid> fenster(w);
            // Before each pass every row becomes an order or an invoice of kind R dated today, so
            // all of them pass that list's default pre-filter.
            run(db, "UPDATE auftrag SET art = ?, r_art = ?, r_datum = current_date",
                {qobject_cast<TForm_Auftrag *>(w) ? "A" : "R", "R"});
            laden(*w);
            QLineEdit *edit =
                QList<QLineEdit *>{w->FilterText_1, w->FilterText_2, w->FilterText_3}[feld - 1];
            edit->setText(wert);
            // Return applies the typed filter; the expected rows are the same for both lists.
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(zeilen(*w), erwartet);
        }
    }

    // Needs no data: checks the filter fields' accessible names, the window title, and that the
    // find panel is shown while the filter row is not.
    void filterBeschriftung() {
        TForm_Rechnung w;
        QCOMPARE(w.FilterText_1->accessibleName(), QString("Nummer"));
        QCOMPARE(w.FilterText_2->accessibleName(), QString("Projekt"));
        QCOMPARE(w.FilterText_3->accessibleName(), QString("Kunde"));
        QCOMPARE(w.windowTitle(), QString("Rechnung"));
        QVERIFY(!w.View_Basis_->isFilterRowVisible());
        QVERIFY(w.View_Basis_->isFindPanelVisible());
    }

    void auftragLoeschen() {
        const int ohne = auftrag();
        const int mit = auftrag();
        // An invoice created from `mit` makes that order undeletable even after the question is
        // answered yes.
        rechnung(mit, true);
        MessageRecorder boxen;
        TForm_Auftrag w;
        laden(w);
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {mit}).toString();
        QVERIFY(waehlen(w, mit));
        boxen.answers = {true};
        w.BarButton_Delete->trigger();
        QCOMPARE(boxen.texts(),
                 (QStringList{"Auftrag - " + nummer + " löschen?",
                              "Es gibt schon Rechnungen für diesen Auftrag. Löschen nicht mehr "
                              "möglich!"}));
        // The refusal comes as a warning and the row stays in the table.
        QCOMPARE(boxen.messages[1].art, MeldungsArt::Warnung);
        QCOMPARE(value(db, "SELECT count(*) FROM auftrag WHERE lfdnr = ?", {mit}).toInt(), 1);

        // A failing call shows its own error box and nothing after it.
        run(db, "CREATE FUNCTION t_kaputt() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE EXCEPTION 'kaputt'; END$$");
        // A trigger that raises on every delete makes the delete call itself fail.
        run(db, "CREATE TRIGGER t_kaputt BEFORE DELETE ON auftrag FOR EACH ROW "
                "EXECUTE FUNCTION t_kaputt()");
        boxen.clear();
        boxen.answers = {true};
        QVERIFY(waehlen(w, ohne));
        w.BarButton_Delete->trigger();
        // The trigger is dropped at once so the last attempt below can delete.
        run(db, "DROP TRIGGER t_kaputt ON auftrag; DROP FUNCTION t_kaputt()");
        // Only the question and the error box appear: the failed call raises no further message.
        QCOMPARE(boxen.messages.size(), 2);
        QCOMPARE(boxen.messages[1].art, MeldungsArt::Fehler);
        QVERIFY(boxen.messages[1].text.contains("kaputt"));

        boxen.clear();
        boxen.answers = {true};
        // No new selection: the failed attempt left `ohne` as the current row.
        w.BarButton_Delete->trigger();
        QCOMPARE(boxen.messages.size(), 1);
        QCOMPARE(value(db, "SELECT count(*) FROM auftrag WHERE lfdnr = ?", {ohne}).toInt(), 0);
        QVERIFY(!zeilen(w).isEmpty());
        // After the delete the list is read again and shows only the remaining order.
        QCOMPARE(w.View_Basis_->recordCount(), 1);
    }

    // A document deleted at another workstation since the list was read: the
    // double-click says so and the list reads its rows again.
    void geloeschtVorDemOeffnen_data() {
        QTest::addColumn<bool>("rechnungsliste");
        QTest::newRow("Aufträge") << false;
        QTest::newRow("Rechnungen") << true;
    }
    void geloeschtVorDemOeffnen() {
        QFETCH(bool, rechnungsliste);
        Module_Registrieren();
        const int bleibt = rechnungsliste ? rechnung(0, false) : auftrag();
        const int weg = rechnungsliste ? rechnung(0, false) : auftrag();
        std::unique_ptr<TForm_Basis_MDI_Grid> w;
        if (rechnungsliste)
            w = std::make_unique<TForm_Rechnung>();
        else
            w = std::make_unique<TForm_Auftrag>();
        laden(*w);
        QCOMPARE(w->View_Basis_->recordCount(), 2);
        QVERIFY(waehlen(*w, weg));
        // Deletes through the test's own connection, behind the form's back.
        run(db, "DELETE FROM auftrag WHERE lfdnr = ?", {weg});
        MessageRecorder boxen;
        QTreeView *tabelle = w->View_Basis_->treeView();
        // Double-clicks the row selected above, which no longer exists in the table.
        emit tabelle->doubleClicked(tabelle->currentIndex());
        QCOMPARE(boxen.texts(), QStringList{"Der Beleg ist nicht mehr vorhanden."});
        // The list reads its rows again and drops the deleted document.
        QCOMPARE(w->View_Basis_->recordCount(), 1);
        QVERIFY(waehlen(*w, bleibt));
    }

    void kontextmenue_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("ag");
        QTest::addColumn<bool>("ab");
        QTest::addColumn<QStringList>("frei");
        // Columns: kind, whether a quote was produced (ag_erstellt), whether an order confirmation
        // was produced (ab_erstellt), and the object names of the enabled actions in both
        // submenus, in menu order.
        QTest::newRow("neuer Auftrag")
            << "A" << false << false << QStringList{"pm_AT_RE", "pm_AT_RE_Sonder"};
        QTest::newRow("neues Angebot") << "Q" << false << false << QStringList{"pm_AG_RE"};
        QTest::newRow("Angebot zum Auftrag geworden")
            << "A" << true << false
            << QStringList{"pm_AG_PDF_open", "pm_AG_Mail", "pm_AT_RE", "pm_AT_RE_Sonder"};
        QTest::newRow("Auftrag bestätigt")
            << "A" << false << true
            << QStringList{"pm_AB_PDF_open", "pm_AB_Mail", "pm_AT_RE", "pm_AT_RE_Sonder"};
        // With no row the submenus stay enabled but none of their actions is.
        QTest::newRow("keine Zeile") << "" << false << false << QStringList{};
    }
    void kontextmenue() {
        QFETCH(QString, art);
        QFETCH(bool, ag);
        QFETCH(bool, ab);
        QFETCH(QStringList, frei);
        if (!art.isEmpty()) {
            const int id = auftrag();
            // CASE without ELSE yields NULL, so a false flag leaves the date empty.
            run(db,
                "UPDATE auftrag SET art = ?, ag_erstellt = CASE WHEN ? THEN current_date END,"
                " ab_erstellt = CASE WHEN ? THEN current_date END WHERE lfdnr = ?",
                {art, ag, ab, id});
        }
        TForm_Auftrag w;
        laden(w);
        // Computes the enabled states as a right-click on the current row does.
        w.PopupMenu_BasisGridPopup();
        QStringList ist;
        for (QMenu *menue : {w.PM_Sub_Angebot, w.PM_Sub_Auftrag}) {
            QVERIFY(menue->menuAction()->isEnabled());
            for (QAction *a : menue->actions())
                if (a->isEnabled())
                    ist << a->objectName();
        }
        QCOMPARE(ist, frei);
    }

    void farben_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("faerbung");
        // The Art column is coloured in every case; Status only for status 2 and 8, not for 1 or
        // 20.
        QTest::newRow("Angebot in Arbeit") << "Q" << 2 << QStringList{"Art", "Status"};
        QTest::newRow("Auftrag abgeschlossen") << "A" << 8 << QStringList{"Art", "Status"};
        QTest::newRow("Angebot angelegt") << "Q" << 1 << QStringList{"Art"};
        QTest::newRow("Auftrag abgerechnet") << "A" << 20 << QStringList{"Art"};
    }
    void farben() {
        QFETCH(QString, art);
        QFETCH(int, status);
        QFETCH(QStringList, faerbung);
        beleg(art, 2610001, status, "x", 0);
        TForm_Auftrag w;
        laden(w);
        // "Alle" is needed because "Offen" hides status 20.
        w.VorFilter_1->setCurrentIndex(2);
        QCOMPARE(w.View_Basis_->recordCount(), 1);
        // Row 0 of the data set is the single row inserted.
        QCOMPARE(gefaerbt(w, 0), faerbung);
    }

    void rechnungBefehle() {
        const int quelle = auftrag();
        // A special invoice (kind S) is created from the order, and a second invoice of the same
        // order stays a draft.
        const int erstellt = rechnung(quelle, true, "S");
        const int entwurf = rechnung(quelle, false);
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {erstellt}).toString();
        MessageRecorder boxen;
        TForm_Rechnung w;
        laden(w);
        QCOMPARE(w.View_Basis_->recordCount(), 2);

        // Deleting: refused for a created invoice; a draft's question has an empty number.
        QVERIFY(waehlen(w, erstellt));
        boxen.answers = {true};
        // The question is answered yes, yet a created invoice (status 4) is refused afterwards.
        w.BarButton_Delete->trigger();
        QCOMPARE(boxen.texts(),
                 (QStringList{"Rechnung - " + nummer + " löschen?",
                              "Nur Rechnungen im Status 1 können gelöscht werden!"}));

        // Reset refused while another draft of the order exists; nothing asked.
        boxen.clear();
        // The refusal comes before any question is asked, because the order still has a draft.
        w.pm_RE_Reset->trigger();
        QCOMPARE(boxen.texts(),
                 QStringList{"Es gibt noch eine Rechnung im Entwurfsmodus für diesen Auftrag!"});

        // Paid: a draft changes nothing and says why; a created invoice turns green.
        boxen.clear();
        QVERIFY(waehlen(w, entwurf));
        const QString vorher = stand();
        w.pm_RE_bezahlt->trigger();
        // The snapshot proves the paid command changed no row for the draft.
        QCOMPARE(stand(), vorher);
        QCOMPARE(boxen.texts(), QStringList{"Nur für Rechnungen im Status 4 möglich!"});
        QCOMPARE(boxen.messages[0].art, MeldungsArt::Warnung);
        boxen.clear();
        // The command re-read the list and kept the draft as the current row.
        QCOMPARE(w.Q_Form_Schluessel(), entwurf); // re-read, row kept
        QVERIFY(waehlen(w, erstellt));
        w.pm_RE_bezahlt->trigger();
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(w.Q_Form_Schluessel(), erstellt);
        QCOMPARE(w.Q_Form_Feld("R_Bezahlt").toInt(), 1);
        // Clearing the paid flag acts on the same created invoice without a box.
        w.pm_RE_bezahlt_Reset->trigger();
        QCOMPARE(w.Q_Form_Feld("R_Bezahlt").toInt(), 0);

        QVERIFY(waehlen(w, entwurf));
        boxen.answers = {true};
        w.BarButton_Delete->trigger();
        // The draft has no number, so its question reads "Rechnung -" followed by two spaces.
        QCOMPARE(boxen.texts(), QStringList{"Rechnung -  löschen?"});
        QCOMPARE(w.View_Basis_->recordCount(), 1);

        // With the draft gone the reset asks and resets.
        boxen.clear();
        QVERIFY(waehlen(w, erstellt));
        boxen.answers = {true};
        // Now the reset asks a question, and after the yes the invoice is back in status 1.
        w.pm_RE_Reset->trigger();
        QCOMPARE(boxen.texts(), QStringList{"Rechnung - " + nummer + " zurücksetzen?"});
        QCOMPARE(boxen.messages[0].art, MeldungsArt::Frage);
        QCOMPARE(w.Q_Form_Feld("Status").toInt(), 1);
    }

    // The list shows a created invoice that another workstation has reset since.
    void bezahltNachZuruecksetzenAnderswo() {
        const int erstellt = rechnung(0, true);
        MessageRecorder boxen;
        TForm_Rechnung w;
        laden(w);
        QVERIFY(waehlen(w, erstellt));
        // The reset runs through the test connection while the list still shows status 4.
        sp("sp_rechnung", "Rechnung_Reset", {{"relfdnr", erstellt}});
        w.pm_RE_bezahlt->trigger();
        QCOMPARE(boxen.texts(), QStringList{"Nur für Rechnungen im Status 4 möglich!"});
        QCOMPARE(boxen.messages[0].art, MeldungsArt::Warnung);
        // The refusal follows the table's current state, not the list's stale row, and the paid
        // flag stays 0.
        QCOMPARE(value(db, "SELECT r_bezahlt FROM auftrag WHERE lfdnr = ?", {erstellt}).toInt(), 0);
        QCOMPARE(w.Q_Form_Feld("Status").toInt(), 1); // read again
    }

    // Another workstation hands the invoice to accounting while the reset question is
    // open: the refusal under lock is shown, and the list shows the invoice as it is now.
    void zuruecksetzenAbgelehntAnderswo() {
        const int erstellt = rechnung(0, true);
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {erstellt}).toString();
        {
            // A second named connection to the same database acts as the other workstation; the
            // block ends its use before removeDatabase below.
            const QSqlDatabase anderer = TestDatabase::connect(kDb, "anderer_platz");
            MessageRecorder boxen;
            TForm_Rechnung w;
            laden(w);
            QVERIFY(waehlen(w, erstellt));
            QCOMPARE(w.Q_Form_Feld("R_Fibu").toInt(), 0);
            // Setting an empty handler hands back the recorder's handler, which the wrapper below
            // calls on.
            const MeldungsHandler aufzeichnen = Setze_Meldungs_Handler({});
            // While the question is open, the other connection passes the invoice to accounting;
            // the answer still comes from the recorder's queued answers.
            Setze_Meldungs_Handler([&](MeldungsArt art, const QString &text) {
                if (art == MeldungsArt::Frage)
                    sqlValue(anderer, "UPDATE auftrag SET r_fibu = 1 WHERE lfdnr = ?", {erstellt});
                return aufzeichnen(art, text);
            });
            boxen.answers = {true};
            w.pm_RE_Reset->trigger();
            // Puts the recorder's handler back before the recorder leaves scope.
            Setze_Meldungs_Handler(aufzeichnen);
            QCOMPARE(boxen.texts().value(0), "Rechnung - " + nummer + " zurücksetzen?");
            // The refusal text may carry more around it, so only containment is checked.
            QVERIFY2(boxen.texts().value(1).contains("Rechnung wurde bereits an FiBu übertragen!"),
                     qPrintable(boxen.texts().join('\n')));
            QCOMPARE(boxen.messages.size(), 2);
            // The invoice stays current and is re-read with r_fibu 1 and status 4 unchanged.
            QCOMPARE(w.Q_Form_Schluessel(), erstellt);
            QCOMPARE(w.Q_Form_Feld("R_Fibu").toInt(), 1);
            QCOMPARE(w.Q_Form_Feld("Status").toInt(), 4);
        }
        QSqlDatabase::removeDatabase("anderer_platz");
    }

    void rechnungFarben() {
        const int quelle = auftrag();
        const int erstellt = rechnung(quelle, true);
        sp("sp_rechnung", "Rechnung_bezahlt", {{"relfdnr", erstellt}});
        const int frei = rechnung(0, false);
        run(db, "UPDATE auftrag SET name = 'x' WHERE lfdnr = ?", {frei});
        TForm_Rechnung w;
        laden(w);
        // Finds the row by lfdnr, since the list's order is not fixed here; "<fehlt>" makes a
        // missing row fail the comparison visibly.
        const auto farbe = [&w](int id) {
            for (int r = 0; r < w.ds_Form->rowCount(); ++r)
                if (w.ds_Form->value(r, w.ds_Form->fieldIndex("lfdnr")).toInt() == id)
                    return gefaerbt(w, r);
            return QStringList{"<fehlt>"};
        };
        // A paid created invoice colours R_Bezahlt and Status; the draft below colours nothing.
        QCOMPARE(farbe(erstellt), (QStringList{"R_Bezahlt", "Status"}));
        QCOMPARE(farbe(frei), QStringList());
        run(db, "UPDATE auftrag SET r_fibu = 1 WHERE lfdnr = ?", {erstellt});
        // Only after the re-read does the painter see r_fibu and add R_Fibu.
        w.Q_Form_Neu_Lesen();
        QCOMPARE(farbe(erstellt), (QStringList{"R_Bezahlt", "R_Fibu", "Status"}));
    }

    void korrektur() {
        const int erstellt = rechnung(auftrag(), true);
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {erstellt}).toString();
        MessageRecorder boxen;
        TForm_Rechnung w;
        laden(w);
        QVERIFY(waehlen(w, erstellt));
        // The creation dialog is closed unfinished as soon as it shows; meanwhile the
        // invoice changes, which only a re-read shows.
        QTimer schliessen;
        // Every 50 ms the timer looks for a modal dialog; once the creation dialog shows, it sets
        // r_fibu through the test connection and closes the dialog with Rejected.
        connect(&schliessen, &QTimer::timeout, [this, erstellt] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                run(db, "UPDATE auftrag SET r_fibu = 1 WHERE lfdnr = ?", {erstellt});
                d->done(QDialog::Rejected);
            }
        });
        schliessen.start(50);
        boxen.answers = {true};
        w.pm_RE_Korrektur->trigger();
        schliessen.stop();
        QCOMPARE(boxen.texts().value(0),
                 "Rechnungskorrektur für Rechnung - " + nummer + " erstellen?");
        // The invoice is still current and shows r_fibu 1, so the list was read again after the
        // closed dialog.
        QCOMPARE(w.Q_Form_Schluessel(), erstellt);
        QCOMPARE(w.Q_Form_Feld("R_Fibu").toInt(), 1);

        // Answering No creates nothing.
        run(db, "UPDATE auftrag SET r_fibu = 0 WHERE lfdnr = ?", {erstellt});
        // After clear no answer is queued: only the question appears and no correction row is
        // made.
        boxen.clear();
        w.pm_RE_Korrektur->trigger();
        QCOMPARE(boxen.texts().size(), 1);
        QCOMPARE(value(db, "SELECT count(*) FROM auftrag WHERE r_art = 'K'").toInt(), 0);

        // A finalised correction is listed with negated amounts beside the corrected invoice.
        const int k =
            sp("sp_rechnung", "Rechnung_Korrektur", {{"relfdnr", erstellt}, {"codeid", 1}})
                .returnInt.toInt();
        sp("sp_rechnung", "Rechnung_erstellen", {{"relfdnr", k}});
        w.Q_Form_Neu_Lesen();
        QVERIFY(waehlen(w, k));
        QCOMPARE(w.Q_Form_Feld("R_Art").toString(), QString("K"));
        // The correction's net is the corrected invoice's net with a minus sign, compared as text.
        QCOMPARE(w.Q_Form_Feld("Netto").toString(),
                 "-" +
                     value(db, "SELECT netto FROM auftrag WHERE lfdnr = ?", {erstellt}).toString());
        QVERIFY(waehlen(w, erstellt));
        // After a finalised correction the corrected invoice has kind F and the paid flag set.
        QCOMPARE(w.Q_Form_Feld("R_Art").toString(), QString("F"));
        QCOMPARE(w.Q_Form_Feld("R_Bezahlt").toInt(), 1);
    }

    // A correction of the invoice is open at another workstation: a second correction
    // and a reset are refused, and the list stays as it was.
    void korrekturOffenAnderswo() {
        const int erstellt = rechnung(0, true);
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {erstellt}).toString();
        // Opens a correction draft, as another workstation would.
        sp("sp_rechnung", "Rechnung_Korrektur", {{"relfdnr", erstellt}, {"codeid", 1}});
        MessageRecorder boxen;
        TForm_Rechnung w;
        laden(w);
        QVERIFY(waehlen(w, erstellt));
        // Should the check let it through, the creation dialog is closed unfinished.
        QTimer schliessen;
        connect(&schliessen, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        });
        schliessen.start(50);
        const QString offen = QStringLiteral("Es gibt schon eine Rechnungskorrektur für diese "
                                             "Rechnung!");
        // One yes is queued: the correction's question is asked and answered, then refused; the
        // reset is refused without asking.
        boxen.answers = {true};
        w.pm_RE_Korrektur->trigger();
        w.pm_RE_Reset->trigger();
        schliessen.stop();
        QCOMPARE(boxen.texts(),
                 (QStringList{"Rechnungskorrektur für Rechnung - " + nummer + " erstellen?", offen,
                              offen}));
        // Exactly one correction row exists and the invoice is still in status 4, giving "1/4".
        QCOMPARE(value(db,
                       "SELECT count(*) || '/' || (SELECT status FROM auftrag WHERE lfdnr "
                       "= ?) FROM auftrag WHERE r_art = 'K'",
                       {erstellt})
                     .toString(),
                 QString("1/4"));
    }

    void exportSchreibtZahlenAlsZahlen() {
        const int quelle = auftrag();
        rechnung(quelle, true);
        // The number of the source order, which the list shows in its Auftrag column.
        const QString nummer =
            value(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {quelle}).toString();
        TForm_Rechnung w;
        laden(w);
        QCOMPARE(w.View_Basis_->recordCount(), 1);
        const QString pfad = m_ordner.filePath("rechnungen.xlsx");
        QString fehler;
        QVERIFY2(gridXlsxSchreiben(*w.View_Basis_, pfad, &fehler), qPrintable(fehler));
        // Row 2 is the first data row after the header row.
        const QHash<QString, QString> zeile = exportZeile(pfad, 2);
        const GridView &v = *w.View_Basis_;
        // "Auftrag" is the source order's number, shown as text in the list.
        QCOMPARE(zeile.value(exportSpalte(v, "Auftrag")), "zahl " + nummer);
        QVERIFY(zeile.value(exportSpalte(v, "Nummer")).startsWith("zahl "));
        QVERIFY(zeile.value(exportSpalte(v, "Netto")).startsWith("zahl "));
        QCOMPARE(zeile.value(exportSpalte(v, "Kundenname")), QString("text"));

        // Numeric and text columns of the server in text columns of a grid.
        QSqlQuery abfrage(db);
        // HighPrecision makes the driver deliver numeric values as strings rather than doubles.
        abfrage.setNumericalPrecisionPolicy(QSql::HighPrecision);
        abfrage.setForwardOnly(false);
        QVERIFY(abfrage.exec("select 12.50::numeric as betrag, '007'::varchar as code"));
        GridRowsModel zeilen;
        zeilen.fill(abfrage);
        GridView view;
        view.addColumn({.name = "View_Betrag", .fieldName = "betrag"});
        view.addColumn({.name = "View_Code", .fieldName = "code"});
        view.setSourceModel(&zeilen);
        QVERIFY2(gridXlsxSchreiben(view, pfad, &fehler), qPrintable(fehler));
        // numeric 12.50 is written as the number 12.5, while the varchar '007' stays a text cell.
        QCOMPARE(exportZeile(pfad, 2),
                 (QHash<QString, QString>{{"A", "zahl 12.5"}, {"B", "text"}}));
    }

    void moduleKnoepfe() {
        Module_Registrieren();
        TForm_Haupt h;
        h.show();
        // Only modules with a list get a button that opens a window.
        for (const TModul &modul : Module()) {
            if (!modul.Liste)
                continue;
            QAction *knopf = h.Button(modul.Button);
            QVERIFY2(knopf && knopf->isEnabled(), qPrintable(modul.Button));
            // Two clicks must leave one window of the module, and it must be the active one.
            knopf->trigger();
            knopf->trigger();
            int offen = 0;
            for (QMdiSubWindow *s : h.MDIManager_Haupt->subWindowList())
                offen += s->widget()->objectName() == modul.KomponentenName;
            QCOMPARE(offen, 1);
            QCOMPARE(h.MDIManager_Haupt->activeSubWindow()->widget()->objectName(),
                     modul.KomponentenName);
        }
        // A second click on the first module selects its tab again.
        const QList<QMdiSubWindow *> fenster = h.MDIManager_Haupt->subWindowList();
        QVERIFY(fenster.size() >= 2);
        const QString erster = fenster.first()->widget()->objectName();
        // Clicking the first module's button again activates its window without adding another.
        for (const TModul &modul : Module())
            if (modul.KomponentenName == erster)
                h.Button(modul.Button)->trigger();
        QCOMPARE(h.MDIManager_Haupt->activeSubWindow(), fenster.first());
        QCOMPARE(h.MDIManager_Haupt->subWindowList().size(), fenster.size());
        // Closes the module windows before the main window is destroyed.
        h.MDIManager_Haupt->closeAllSubWindows();
    }
};

QTEST_MAIN(tst_belegliste)
#include "tst_belegliste.moc"
