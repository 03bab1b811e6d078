// A small customer list over v_Kunden against the real server: quick-filter
// values that try to break the statement, case-insensitive search, a base
// SELECT with casts, row limits of pre-filter lines, a broken base SELECT,
// the refresh that keeps focus and selection, and what triggers a run.

#include "../support/MessageRecorder.h"
#include "../support/TestDatabase.h"

#include "core/Datenmenge.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "framework/GitterUtil.h"
#include "platform/DatumEdit.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Tests a small grid list over V_Kunden against the database "t_listfenster". Each test builds its
// own KundenListe; datenlesen registers pre-filter items and quick filters and starts the
// first-load timer, and namen reads the shown names in view order. laeufe counts finished filter
// runs, so a test can tell whether an action ran the statement. init reseeds kunden with eight
// rows, seven of them active, and a MessageRecorder catches boxes. In the base statement, "@Top@"
// is the place for a row limit and "where 1 = 1" lets every filter append "and …".
const QString BasisSQL =
    "Select @Top@ k.*, k.lfdnr::text as nr_text from V_Kunden k\r\nwhere 1 = 1";

class KundenListe : public TForm_Basis_MDI_Grid {
public:
    // Columns are added before FormCreate; the Ort column's returned index is kept for grouping.
    KundenListe() : TForm_Basis_MDI_Grid("Form_Liste", nullptr) {
        FormRecord.IconIndex = 2;
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        ort = View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort"});
        FormCreate();
    }
    // Items are registered in this order: index 0 "Aktive", 1 "Alle", 2 "Top 2", 3 "Erste 3"; the
    // tests select them by these indexes.
    void datenlesen() override {
        SetzteVorFilter_Clear(VorFilter_1);
        SetzteVorFilter(VorFilter_1, "Aktive", "and k.aktiv = 1 ");
        SetzteVorFilter(VorFilter_1, "Alle", "and 2 = 2");
        SetzteVorFilter(VorFilter_1, "Top 2", "@Top 2");
        SetzteVorFilter(VorFilter_1, "Erste 3", "@SelectTop 3");
        // VorFilter_1 counts as a filter object as well, even with no SQL of its own.
        SetzteSchnellFilter(VorFilter_1, {}, {}, 'T', 0);
        // ~likeV~ and ~V~ mark where each filter's value goes into its condition.
        SetzteSchnellFilter(FilterText_1, "and k.Name ~likeV~ ", {}, 'T', 0);
        SetzteSchnellFilter(FilterText_2, "and k.Ort ~likeV~ ", {}, 'T', 0);
        SetzteSchnellFilter(FilterText_3, "and k.lfdnr::text = ~V~ ", {}, 'T', 0);
        FormRecord.SQL_BasisGrid = BasisSQL;
        FormRecord.SQL_OrderBy = "order by k.Name";
        // Nothing is read until the timer fires, so right after datenlesen no run has happened.
        Timer_FirstStart->start();
    }
    // Called after each run that opened the dataset; the tests read it as a run counter.
    void Filtern_afterOpen() override { ++laeufe; }

    QStringList namen() const {
        QStringList n;
        // The proxy's records in view order, mapped to dataset rows, so the sorting and grouping
        // of the view are reflected.
        for (int r : View_Basis_->proxy()->records())
            n << ds_Form->value(r, ds_Form->fieldIndex("name")).toString();
        return n;
    }

    int laeufe = 0;
    int ort;
};

} // namespace

class TestListFenster : public QObject {
    Q_OBJECT
    QSqlDatabase m_db;
    // Used as the settings folder, so anything written there goes into a throwaway directory.
    QTemporaryDir m_ordner;

    void sql(const QString &text) { QVERIFY(TestDatabase::runSql(m_db, text)); }
    int kunden() {
        QSqlQuery q(m_db);
        // -1 marks a failed query, apart from a real count of 0.
        return q.exec("select count(*) from kunden") && q.next() ? q.value(0).toInt() : -1;
    }

    // A list already through its first load.
    void geladen(KundenListe &w) {
        w.datenlesen();
        // QTRY waits for the timer-driven first run.
        QTRY_COMPARE(w.laeufe, 1);
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_listfenster");
        QVERIFY(m_db.isOpen());
        // Settings paths are built by appending to this value, hence the trailing slash.
        RLWL.INI = m_ordner.path() + "/";
        // Fills Farben, whose second colour marks a typed but not yet applied filter.
        Farben_Init();
    }

    void init() {
        // Names with an apostrophe, %, a backslash, _, quotes and & test the quick filter; "Alt"
        // is the one inactive row.
        sql(R"(delete from kunden;
            insert into kunden (aktiv, name, ort) values
              (1, 'Müller', 'Köln'), (1, 'Meier', 'Bonn'), (1, 'O''Brien', 'Dublin'),
              (1, '100% Bau', 'Ulm'), (1, 'Back\slash', 'Jena'), (1, 'Bau_1', 'Ulm'),
              (1, 'Zett "x&y"&z', 'Hof'), (0, 'Alt', 'Köln');)");
    }

    void schnellFilter_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("erwartet");
        const QStringList aktive{"100% Bau", "Back\\slash", "Bau_1",         "Meier",
                                 "Müller",   "O'Brien",     "Zett \"x&y\"&z"};
        // Finds nothing, and the table still has all eight rows afterwards.
        QTest::newRow("injection") << "'; drop table kunden;--" << QStringList{};
        QTest::newRow("% allein") << "%" << aktive;
        // _ matches any single character, so every non-empty name is found.
        QTest::newRow("_ ist Platzhalter") << "_" << aktive;
        QTest::newRow("backslash") << "\\" << QStringList{"Back\\slash"};
        QTest::newRow("apostroph bleibt") << "O'Brien" << QStringList{"O'Brien"};
        // A leading & requires every part: "a" and "b" both occur only in "100% Bau", "Back\slash"
        // and "Bau_1", ignoring case.
        QTest::newRow("und-liste") << "&a&b" << QStringList{"100% Bau", "Back\\slash", "Bau_1"};
        // A leading % takes any part: "O'Brien" is added for its "b".
        QTest::newRow("oder-liste")
            << "%a%b" << QStringList{"100% Bau", "Back\\slash", "Bau_1", "O'Brien"};
        // Without a leading marker the & inside quotes is searched as a plain character.
        QTest::newRow("zitat ohne marker") << "\"x&y\"&z" << QStringList{"Zett \"x&y\"&z"};
        QTest::newRow("kleinschreibung") << "müller" << QStringList{"Müller"};
        // A % inside the value matches any run, so "100%B" finds "100% Bau".
        QTest::newRow("prozent im wert") << "100%B" << QStringList{"100% Bau"};
    }
    void schnellFilter() {
        QFETCH(QString, wert);
        QFETCH(QStringList, erwartet);
        MessageRecorder boxen;
        KundenListe w;
        geladen(w);
        w.FilterText_1->setText(wert); // keyClicks types ASCII only
        QTest::keyClick(w.FilterText_1, Qt::Key_Return);
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(w.namen(), erwartet);
        // Every value must leave the table's eight rows untouched.
        QCOMPARE(kunden(), 8);
    }

    // Which names a value finds, in the list's German order with NULL last.
    void schnellFilterFund_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("erwartet");
        // The empty name comes first and NULL last, both shown as ""; "Mueller" sorts before
        // "Müller" because ü counts as u, and "Mue" comes before "Mul".
        const QStringList alle{"",       "adler",         "Ärztehaus", "Mueller",
                               "Müller", "MÜLLERS Erben", "Zander",    ""};
        const QStringList mueller{"Müller", "MÜLLERS Erben"};
        QTest::newRow("leer: alle, auch ohne Namen") << "" << alle;
        QTest::newRow("nur %: alle") << "%" << alle;
        QTest::newRow("großes Ü") << "MÜLLER" << mueller;
        // ü matches ü and Ü but not the "ue" of "Mueller".
        QTest::newRow("Umlaut allein") << "ü" << mueller;
        QTest::newRow("ä ist nicht a") << "ä" << QStringList{"Ärztehaus"};
        QTest::newRow("_ ein Zeichen") << "m_ller" << mueller;
        // The six names between the empty one and NULL: _ needs one character, and NULL matches
        // nothing.
        QTest::newRow("_ allein: nicht leer, nicht NULL") << "_" << alle.mid(1, 6);
        // Surrounding blanks are removed before the search.
        QTest::newRow("Ränder entfernt") << "  müller  " << mueller;
    }
    void schnellFilterFund() {
        QFETCH(QString, wert);
        QFETCH(QStringList, erwartet);
        sql(R"(delete from kunden;
            insert into kunden (aktiv, name) values (1, 'Zander'), (1, 'MÜLLERS Erben'),
              (1, null), (1, 'Müller'), (1, 'adler'), (1, ''), (1, 'Mueller'), (1, 'Ärztehaus');)");
        KundenListe w;
        geladen(w);
        w.FilterText_1->setText(wert);
        QTest::keyClick(w.FilterText_1, Qt::Key_Return);
        QCOMPARE(w.namen(), erwartet);
    }

    void castUndGebundenerWert() {
        KundenListe w;
        geladen(w);
        QSqlQuery q(m_db);
        QVERIFY(q.exec("select lfdnr from kunden where name = 'Meier'") && q.next());
        // Matched against the key cast to text, so a number typed into a text field compares as
        // text.
        w.FilterText_3->setText(q.value(0).toString());
        w.Filtern();
        QCOMPARE(w.namen(), QStringList{"Meier"});
        // The cast column of the base statement is read by name like any other field.
        QCOMPARE(w.Q_Form_Feld("nr_text").toString(), q.value(0).toString());
    }

    void vorfilter() {
        KundenListe w;
        w.datenlesen();
        QCOMPARE(w.laeufe, 0); // nothing runs before the first-load timer
        QTRY_COMPARE(w.laeufe, 1);
        QCOMPARE(w.namen().size(), 7); // "Aktive", the registered item
        w.VorFilter_1->setCurrentIndex(1);
        // Choosing "Alle" runs at once and brings in the inactive row: eight names.
        QCOMPARE(w.laeufe, 2);
        QCOMPARE(w.namen().size(), 8);
        // Choosing the index that is already applied runs nothing.
        w.VorFilter_1->setCurrentIndex(1);
        QCOMPARE(w.laeufe, 2);
        // The same index reached again without a change of the applied item runs nothing.
        w.VorFilter_1->blockSignals(true);
        w.VorFilter_1->setCurrentIndex(0);
        w.VorFilter_1->blockSignals(false);
        w.VorFilter_1->setCurrentIndex(1);
        QCOMPARE(w.laeufe, 2);
    }

    void zeilenGrenze_data() {
        QTest::addColumn<int>("eintrag");
        QTest::addColumn<QStringList>("erwartet");
        // "Top 2" replaces the "Aktive" condition, so the inactive "Alt" counts; the first two by
        // name are kept.
        QTest::newRow("@Top") << 2 << QStringList{"100% Bau", "Alt"};
        QTest::newRow("@SelectTop") << 3 << QStringList{"100% Bau", "Alt", "Back\\slash"};
    }
    void zeilenGrenze() {
        QFETCH(int, eintrag);
        QFETCH(QStringList, erwartet);
        MessageRecorder boxen;
        KundenListe w;
        geladen(w);
        // Index 2 is "Top 2", index 3 "Erste 3".
        w.VorFilter_1->setCurrentIndex(eintrag);
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(w.namen(), erwartet);
    }

    void kaputtesSelect() {
        MessageRecorder boxen;
        KundenListe w;
        geladen(w);
        const QString stand = w.StatusPanel[0]->text();
        QVERIFY(stand.startsWith("Datenstand: "));
        // The unknown table fails on the server.
        w.FormRecord.SQL_BasisGrid = "select * from gibtsnicht k where 1 = 1";
        w.Filtern();
        QCOMPARE(boxen.messages.size(), 1);
        // The box names the form and the failing statement.
        QVERIFY(boxen.messages[0].text.startsWith("FormSQL: Form_Liste\r\n"));
        QVERIFY(boxen.messages[0].text.contains("gibtsnicht"));
        // After the failure the dataset is closed and empty, the timestamp stays, and the cursor
        // and the wait overlay are reset.
        QVERIFY(!w.Q_Form_Active());
        QCOMPARE(w.ds_Form->rowCount(), 0);
        QCOMPARE(w.StatusPanel[0]->text(), stand);
        QVERIFY(Cursor_Ist_Standard());
        auto *sperre = w.Grid_Basis->findChild<QLabel *>("Sperre_BitteWarten");
        QVERIFY(sperre && sperre->isHidden());

        w.FormRecord.SQL_BasisGrid = BasisSQL;
        w.FilterText_1->setText("zzz"); // a run with no rows refreshes the timestamp too
        w.StatusPanel[0]->clear();
        w.Filtern();
        // The good run adds no further box.
        QCOMPARE(boxen.messages.size(), 1);
        QVERIFY(w.Q_Form_Active());
        // A fresh timestamp in the form dd.mm.yyyy hh:mm:ss.
        QVERIFY(QRegularExpression("^Datenstand: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")
                    .match(w.StatusPanel[0]->text())
                    .hasMatch());
    }

    void schnellFilterBedienung() {
        KundenListe w;
        geladen(w);
        // The base colour before anything is typed.
        const QColor fenster = w.FilterText_2->palette().color(QPalette::Base);
        QTest::keyClicks(w.FilterText_2, "Bonn");
        // Typed text marks the field as not yet applied.
        QCOMPARE(w.FilterText_2->palette().color(QPalette::Base), Farben[1]);
        w.FilterText_1->setFocus(); // leaving without Enter: no run, the mark stays
        QCOMPARE(w.laeufe, 1);
        QCOMPARE(w.FilterText_2->palette().color(QPalette::Base), Farben[1]);
        QTest::keyClick(w.FilterText_2, Qt::Key_Return);
        QCOMPARE(w.laeufe, 2);
        // Enter runs the filter and removes the mark.
        QCOMPARE(w.FilterText_2->palette().color(QPalette::Base), fenster);
        QCOMPARE(w.namen(), QStringList{"Meier"});

        // The clear button empties the field and runs once: laeufe 3, all seven active rows.
        w.Filter_LeerenKnopf(w.FilterText_2)->trigger();
        QCOMPARE(w.FilterText_2->text(), QString());
        QCOMPARE(w.laeufe, 3);
        QCOMPARE(w.namen().size(), 7);
        // Clearing an already empty field still runs: laeufe 4.
        w.Filter_LeerenKnopf(w.FilterText_2)->trigger();
        QCOMPARE(w.laeufe, 4);
    }

    // A date edit registered as a filter: every run applies its value, empty
    // adds nothing, and the date reaches the server bound, whatever its DateStyle.
    void datumFilter() {
        // 5 March and 3 May swap day and month, so a date read in the wrong order would find
        // "Bau_1" instead.
        sql("set datestyle to 'German, DMY'; "
            "update kunden set updated_at = '2026-03-05 17:30' where name in ('Meier', 'Müller');"
            "update kunden set updated_at = '2026-05-03 08:00' where name = 'Bau_1';");
        MessageRecorder boxen;
        KundenListe w;
        // A child of the window, found by its object name.
        auto *datum = new DatumEdit(&w);
        datum->setObjectName("DateEdit_Filter");
        geladen(w);
        // Registered after the first load, with type 'D' for a date.
        w.SetzteSchnellFilter(datum,
                              "and exists (select 1 from kunden u where u.lfdnr = k.lfdnr "
                              "and u.updated_at::date = ~V~) ",
                              {}, 'D', 0);
        // Five filter objects: VorFilter_1, FilterText_1 to 3 and the date.
        QCOMPARE(w.FilterObjectList.size(), 5);
        w.MyRefreshForm(false);
        QCOMPARE(w.namen().size(), 7); // empty: no condition
        // Only rows with that day in updated_at pass.
        datum->setWert(QDate(2026, 3, 5));
        w.MyRefreshForm(false);
        QCOMPARE(w.namen(), QStringList({"Meier", "Müller"}));
        // The same rows under another DateStyle show that the date does not travel as
        // DateStyle-dependent text.
        sql("set datestyle to 'ISO, MDY'");
        w.MyRefreshForm(false);
        QCOMPARE(w.namen(), QStringList({"Meier", "Müller"}));
        // The bound parameter holds the date in ISO form.
        QCOMPARE(w.Q_Form_Parameter().value(0).second, QString("2026-03-05"));
        // An emptied date adds no condition again.
        datum->setWert(QVariant());
        w.MyRefreshForm(false);
        QCOMPARE(w.namen().size(), 7);
        QCOMPARE(boxen.texts(), QStringList());
    }

    // Each refresh reads the further datasets again, only those that are open;
    // one freed meanwhile is passed over.
    void anhangNeuGelesen() {
        KundenListe w;
        geladen(w);
        // Opened on active customers: seven rows.
        TDatenmenge offen("kunden");
        QVERIFY(offen.Oeffnen("aktiv", 1));
        // Never opened; a refresh must leave it closed.
        TDatenmenge zu("kunden");
        auto *weg = new TDatenmenge("kunden");
        QVERIFY(weg->Oeffnen("aktiv", 1));
        w.DataSet_Anhang << &offen << &zu << weg;
        // Freed after it was added; the refresh must pass over it.
        delete weg;
        QCOMPARE(offen.rowCount(), 7);
        // One active and one inactive row, so the open dataset grows from seven to eight.
        sql("insert into kunden (aktiv, name) values (1, 'Neu'), (0, 'Alt2')");
        w.MyRefreshForm(false);
        QCOMPARE(w.namen().size(), 8);
        QCOMPARE(offen.rowCount(), 8);
        QVERIFY(!zu.query().isActive());
        QCOMPARE(zu.rowCount(), 0);
    }

    void aktualisieren_data() {
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<bool>("mitSelection");
        QTest::addColumn<int>("fokus");
        QTest::addColumn<QList<int>>("auswahl");
        QTest::newRow("7 Zeilen, mit Auswahl") << 7 << true << 5 << QList<int>{3, 4, 5, 6};
        QTest::newRow("6 Zeilen, mit Auswahl") << 6 << true << 5 << QList<int>{3, 4, 5};
        QTest::newRow("7 Zeilen, ohne Auswahl") << 7 << false << 5 << QList<int>{5};
        QTest::newRow("6 Zeilen, ohne Auswahl") << 6 << false << 5 << QList<int>{5};
        QTest::newRow("5 Zeilen: nichts") << 5 << true << -1 << QList<int>{};
    }
    void aktualisieren() {
        QFETCH(int, zeilen);
        QFETCH(bool, mitSelection);
        QFETCH(int, fokus);
        QFETCH(QList<int>, auswahl);
        // Eight rows, R01 to R08.
        sql("delete from kunden; insert into kunden (aktiv, name) select 1, 'R0' || g "
            "from generate_series(1, 8) g;");
        KundenListe w;
        geladen(w);
        // Focus on row 5 (R06); rows 3 to 6 selected, four rows.
        w.View_Basis_->focusRow(5);
        w.View_Basis_->selectRows(3, 4);
        QCOMPARE(w.StatusPanel[1]->text(), QString("Selektiert: 4"));
        // Deletes names above R0 plus zeilen; for 7 only R08 goes, for 5 R06 goes too.
        sql(QString("delete from kunden where name > 'R0%1'").arg(zeilen));
        w.MyRefreshForm(mitSelection);
        QCOMPARE(w.View_Basis_->viewRowCount(), zeilen);
        QCOMPARE(w.StatusPanel[1]->text(),
                 "Selektiert: " + QString::number(w.View_Basis_->selectedRowIndexes().size()));
        // With the focused record gone there is no focus to restore, and the selection keeps at
        // most the remaining rows.
        if (fokus < 0) {
            QVERIFY(w.View_Basis_->selectedRowIndexes().size() < 4);
            return;
        }
        // Without the selection flag only the focused row is selected again; with it, the rows
        // that still exist.
        QCOMPARE(w.View_Basis_->focusedRowIndex(), fokus);
        QCOMPARE(w.View_Basis_->selectedRowIndexes(), auswahl);
        QCOMPARE(w.FormRecord.Active_Grid.data(), w.Grid_Basis);
    }

    // F5 after another workstation added a row above the highlighted one: the same
    // records stay highlighted, not the same positions.
    void neuerSatzDavor_data() {
        QTest::addColumn<bool>("mitSelection");
        QTest::addColumn<QList<int>>("auswahl");
        QTest::newRow("focus only") << false << QList<int>{6};
        QTest::newRow("with the selection") << true << QList<int>{5, 6};
    }
    void neuerSatzDavor() {
        QFETCH(bool, mitSelection);
        QFETCH(QList<int>, auswahl);
        // Seven rows, R11 to R17.
        sql("delete from kunden; insert into kunden (aktiv, name) select 1, 'R1' || g "
            "from generate_series(1, 7) g;");
        KundenListe w;
        geladen(w);
        // Focus on R16 at row 5, with rows 4 and 5 selected.
        w.View_Basis_->focusRow(5);
        w.View_Basis_->selectRows(4, 2);
        QCOMPARE(w.Q_Form_Feld("name").toString(), QString("R16"));
        QCOMPARE(w.Navigator_Info->text(), QString("6 von 7"));
        // R10 sorts first and moves every earlier row down by one.
        sql("insert into kunden (aktiv, name) values (1, 'R10')");
        w.MyRefreshForm(mitSelection);
        QCOMPARE(w.Q_Form_Feld("name").toString(), QString("R16"));
        QCOMPARE(w.Navigator_Info->text(), QString("7 von 8"));
        // The same records, now at rows 5 and 6, or only the focused one at row 6.
        QCOMPARE(w.View_Basis_->selectedRowIndexes(), auswahl);
    }

    void neuLesenBehaeltSatz() {
        KundenListe w;
        geladen(w);
        // The applied filter, Köln.
        w.FilterText_2->setText("Köln");
        w.Filtern();
        w.FilterText_2->setText("Bonn"); // typed, not applied: the re-read keeps the statement
        QSqlQuery q(m_db);
        QVERIFY(q.exec("select lfdnr from kunden where name = 'Müller'") && q.next());
        const int mueller = q.value(0).toInt();
        // Marks Müller by its key.
        QVERIFY(View_SucheUndMarkiere(w.View_Basis_, "lfdnr", mueller));
        // "Aachen" in Köln sorts before "Müller"; "Alt" is in Köln too but stays out as inactive.
        sql("insert into kunden (aktiv, name, ort) values (1, 'Aachen', 'Köln')");
        const int vorher = w.laeufe;
        w.Q_Form_Neu_Lesen();
        QCOMPARE(w.laeufe, vorher); // the filter run itself does not run
        QCOMPARE(w.namen(), (QStringList{"Aachen", "Müller"}));
        QCOMPARE(w.Q_Form_Schluessel(), mueller); // found again by key, not by position
        // Müller moved from row 0 to row 1.
        QCOMPARE(w.View_Basis_->selectedRowIndexes(), QList<int>{1});
    }

    // A NUL pasted into a quick filter cannot travel in the statement: one German
    // box, and the list keeps its rows instead of an English server error.
    void nullzeichenImSchnellfilter() {
        MessageRecorder boxen;
        KundenListe w;
        geladen(w);
        // A NUL between "M" and "ller".
        QApplication::clipboard()->setText(QString("M") + QChar(0) + "ller");
        w.FilterText_1->setFocus();
        QTest::keyClick(w.FilterText_1, Qt::Key_V, Qt::ControlModifier);
        // The field keeps the NUL, so the filter really meets it.
        QVERIFY(w.FilterText_1->text().contains(QChar(0)));
        QTest::keyClick(w.FilterText_1, Qt::Key_Return);
        QCOMPARE(boxen.texts(),
                 QStringList{"Der Filter „Filter1“ enthält ein Nullzeichen, nach dem nicht "
                             "gesucht werden kann. Bitte das Zeichen entfernen."});
        // The previous rows stay and the dataset stays open.
        QCOMPARE(w.namen().size(), 7);
        QVERIFY(w.Q_Form_Active());
    }

    // A refresh while the server is away shows its box; once it is back the
    // next refresh reopens the connection first and shows the rows, no box.
    void aktualisierenNachVerbindungsverlust() {
        KundenListe w;
        geladen(w);
        MessageRecorder boxen;
        // The server process behind the application's own connection.
        const int pid = F_Query_ReturnVar("pg_backend_pid()", "", "", 0).toInt();
        {
            QSqlDatabase zweite = TestDatabase::connect("t_listfenster", "zweite");
            QSqlQuery q(zweite);
            // Ends that process from a second connection, waiting up to 5000 ms.
            QVERIFY(q.exec(QString("select pg_terminate_backend(%1, 5000)").arg(pid)));
        }
        // Called after the block, when no handle to "zweite" is left.
        QSqlDatabase::removeDatabase("zweite");
        const int port = RGlobal.SQL_Server.port();
        RGlobal.SQL_Server.setPort(1); // a socket folder's port names its socket: gone
        // The refresh fails with one box asking to try again later.
        w.MyRefreshForm(false);
        QCOMPARE(boxen.messages.size(), 1);
        QVERIFY2(boxen.texts().first().endsWith("Bitte später noch einmal versuchen."),
                 qPrintable(boxen.texts().first()));

        boxen.clear();
        // With the port restored, the next refresh opens the connection again, shows no box and
        // reads all seven rows.
        RGlobal.SQL_Server.setPort(port);
        w.MyRefreshForm(false);
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(w.namen().size(), 7);
    }

    void gruppenAufgeklapptUndF5() {
        KundenListe w;
        geladen(w);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Grouped by the Ort column, then every group closed.
        w.View_Basis_->setGroupColumns({w.ort});
        w.View_Basis_->collapseAll();
        w.View_Basis_->treeView()->setFocus();
        // F5 in the tree runs the filter once more.
        QTest::keyClick(w.View_Basis_->treeView(), Qt::Key_F5);
        QCOMPARE(w.laeufe, 2);
        // Seven rows plus six group rows (Köln, Bonn, Dublin, Ulm, Jena, Hof), all groups open
        // after the refresh.
        QCOMPARE(w.View_Basis_->viewRowCount(), 7 + 6); // six towns, every group open
    }
};

QTEST_MAIN(TestListFenster)
#include "tst_listfenster.moc"
