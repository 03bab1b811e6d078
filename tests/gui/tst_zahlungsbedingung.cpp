// The payment-terms dialog on a real database: the checks of a term, one
// default term whatever the workstations do, edits by key, and failures that
// roll back and keep the input.

#include "../db/DbTest.h"
#include "../support/MessageRecorder.h"
#include "../support/Tastatur.h"
#include "../support/TestDatabase.h"
#include "ModalFixture.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Dezimal.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "platform/DatensatzBindung.h"
#include "platform/Grid.h"
#include "platform/GridHeader.h"
#include "platform/GridNavigator.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/ZahlEdit.h"
#include "records/Kunden_Modal.h"
#include "records/Module.h"
#include "records/Zahlungsbedinung.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// Database name: created in initTestCase, dropped in cleanupTestCase, and opened again by the
// second connections of anderswoGeaendert and zweiArbeitsplaetze.
const QString kDb = QStringLiteral("t_zahlbed");

// Selects the old number first, so the typed digits replace it instead of being added to it, then
// checks that the spin box took the value.
void tippen(QSpinBox *feld, int wert) {
    feld->selectAll();
    QTest::keyClicks(feld, QString::number(wert));
    QCOMPARE(feld->value(), wert);
}

// In edit mode the edit group is enabled and the grid is not; browsing is the reverse, and both
// halves must hold.
bool imEdit(const TForm_Zahlunsbedingung &d) {
    return d.lg_Edit->isEnabled() && !d.li_Grid_ZB->isEnabled();
}

} // namespace

class TestZahlungsbedingung : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    // initTestCase points RLWL.INI at this folder, so anything written under RLWL.INI during the
    // tests stays in a folder removed together with the test object.
    QTemporaryDir m_ordner;

    // "lfdnr:standard" of every term, null standard as "-".
    QStringList standards() {
        // On a failed query the error text is returned as the only entry, so the failing
        // comparison shows why. After init the result is "1:1", "2:-", "3:0", "4:-".
        QSqlQuery q(m_db);
        if (!q.exec("select lfdnr, coalesce(standard::text, '-') from zahlungsbedingung "
                    "order by lfdnr"))
            return {q.lastError().text()};
        QStringList ergebnis;
        while (q.next())
            ergebnis << q.value(0).toString() + ":" + q.value(1).toString();
        return ergebnis;
    }
    int anzahl() {
        QSqlQuery q(m_db);
        // Returns -1 on a failed query, which no row count can equal.
        return q.exec("select count(*) from zahlungsbedingung") && q.next() ? q.value(0).toInt()
                                                                            : -1;
    }
    // Clicks the navigator button of the command, as a person would.
    static void knopf(TForm_Zahlunsbedingung &d, TForm_Zahlunsbedingung::ZB_Befehl befehl) {
        d.Nav_Knopf(befehl)->click();
    }
    // "Neu", "C 30 Tage" with 30 net days, "Übernehmen".
    static void neuerTermin(TForm_Zahlunsbedingung &d) {
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Neu);
        tippen(d.Edit_Anzeigename, "C 30 Tage");
        tippen(d.Edit_TageNetto, 30);
        d.Button_Edit_Save->click();
    }
    // A term's values and the refusal they meet, empty for none.
    static void terminSpalten() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("netto");
        QTest::addColumn<int>("skontoTage");
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("meldung");
    }
    // Rows count from zero in grid order, so row 1 after init is term 2; a row that cannot be made
    // current records a failure.
    static void waehlen(TForm_Zahlunsbedingung &d, int zeile) {
        QVERIFY(d.View_ZB_->setCurrentRecord(zeile));
    }

private slots:
    void initTestCase() {
        // Creates kDb; every test below works on its zahlungsbedingung table.
        TESTDB_REQUIRE();
        m_db = TestDatabase::create(kDb);
        QVERIFY(m_db.isOpen());
        // Ends in a slash, since file names are appended to RLWL.INI.
        RLWL.INI = m_ordner.path() + "/";
    }
    void cleanupTestCase() {
        // Dropped only when the database can be reached at all.
        if (TestDatabase::available())
            TestDatabase::drop(kDb);
    }
    // What single tests break in the table is mended before the next.
    void cleanup() {
        // Restores the table that leseFehlerImGitter renamed and removes the constraint a
        // fehlerRolltZurueck row adds. Both statements use IF EXISTS, so after any other test they
        // do nothing.
        dbtest::run(m_db, "ALTER TABLE IF EXISTS zb_weg RENAME TO zahlungsbedingung");
        dbtest::run(m_db, "ALTER TABLE zahlungsbedingung DROP CONSTRAINT IF EXISTS zb_stoerung");
    }
    // 1 the default, 2 without a default flag, 3 not default, 4 inactive.
    void init() {
        // RESTART IDENTITY makes the four rows lfdnr 1 to 4 again, which standards(), the expected
        // new lfdnr 5 and the row numbers in the tests rely on.
        dbtest::run(m_db, "TRUNCATE zahlungsbedingung RESTART IDENTITY");
        dbtest::run(
            m_db,
            "INSERT INTO zahlungsbedingung (Anzeigename, TageNetto, Skonto, TageSkonto, aktiv, "
            "Standard) VALUES ('14 Tage netto', 14, 0, 0, 1, 1), "
            "('30 Tage, 10 Tage 2 %', 30, 2, 10, 1, NULL), ('Sofort', 1, 0, 0, 1, 0), "
            "('Alt', 60, 0, 0, 0, NULL)");
    }

    // The main window's "Admin" buttons open both dialogs modally.
    void ausDemHauptfenster_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("titel");
        QTest::newRow("Zahlungsbedingung") << "Button_Zahlbed"
                                           << "Zahlungsbedingung";
        QTest::newRow("Einstellungen") << "Button_Einstellungen"
                                       << "Einstellung";
    }
    void ausDemHauptfenster() {
        QFETCH(QString, knopf);
        QFETCH(QString, titel);
        Module_Registrieren();
        TForm_Haupt haupt;
        QAction *aktion = haupt.Button(knopf);
        QVERIFY(aktion);
        QVERIFY(aktion->isEnabled());
        QString gezeigt;
        // Set before trigger(), which returns only once the modal dialog closes; the handler takes
        // the title and closes the dialog again.
        imDialog([&gezeigt](TForm_Modal_Basis *dialog) {
            gezeigt = dialog->windowTitle();
            dialog->reject();
        });
        aktion->trigger();
        QCOMPARE(gezeigt, titel);
    }

    void grid() {
        TForm_Zahlunsbedingung d;
        d.show();
        QVERIFY(!d.Button_OK->isVisible());
        // The cursor is on the first of all four terms; the inactive term is listed too.
        QCOMPARE(d.Navigator_ZB->info()->text(), QString("1 von 4"));
        QStringList sichtbar;
        for (int s : d.View_ZB_->visibleColumnsInOrder())
            sichtbar << d.View_ZB_->column(s).shownCaption();
        QCOMPARE(sichtbar, QStringList({"Anzeigename im MRV", "aktiv", "Std.", "Tage (Netto)",
                                        "Skonto", "Tage (Skonto)"}));
        // The short header "Std." carries the full name as its hint.
        QCOMPARE(d.View_ZB_->column(d.View_ZB_->columnByField("Standard")).headerHint,
                 QString("Standard Zahlungsbedinung"));
        // The row indicator and the grid's own menus, the header's first.
        QVERIFY(d.View_ZB_->isRowIndicatorVisible());
        // The header menu is built and owned here and must have entries; the header itself asks
        // for custom menus.
        std::unique_ptr<QMenu> kopf(d.View_ZB_->createHeaderMenu(0, &d));
        QVERIFY(!kopf->isEmpty());
        QCOMPARE(d.View_ZB_->header()->contextMenuPolicy(), Qt::CustomContextMenu);
        // Each hint must sit on one of the buttons 16, 18 and 20, in any order among them.
        for (const char *hinweis : {"Bearbeiten", "Neu", "Als Standard setzen"}) {
            bool da = false;
            for (int n : {16, 18, 20})
                da = da || d.Navigator_ZB->knopf(n)->accessibleName() == QString(hinweis);
            QVERIFY2(da, hinweis);
        }
        QCOMPARE(d.Edit_Anzeigename->accessibleName(), QString("Anzeigename"));
        QCOMPARE(d.Edit_TageNetto->accessibleName(), QString("Netto - Tage"));
        QCOMPARE(d.Edit_TageSkonto->accessibleName(), QString("Skonto - Tage"));
        QCOMPARE(d.Edit_Skonto->accessibleName(), QString("Skonto - Satz"));
        QCOMPARE(d.CheckBox_Aktiv->accessibleName(), QString("Aktiv"));
        // Browsing: the edit items follow the grid and cannot be changed.
        QVERIFY(!imEdit(d));
        // Browsing shows term 2; Skonto keeps two places, so its 2 comes back as "2.00".
        waehlen(d, 1);
        QCOMPARE(d.Edit_Anzeigename->text(), QString("30 Tage, 10 Tage 2 %"));
        QCOMPARE(d.Edit_Skonto->wert().toString(), QString("2.00"));
        // Saving is unavailable while browsing: either the button or its layout item is disabled.
        QVERIFY(!d.Button_Edit_Save->isEnabled() || !d.li_Edit_ButSave->isEnabled());
        // The rate takes 0 to 100 with two places.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        // Each key that would break the range is refused: 150 stops at 15 since 150 is over 100,
        // the minus of -2 is dropped, 100,5 stops at 100, and the third decimal of 2,555 is
        // dropped, leaving 2.55.
        for (const auto &[getippt, wert] :
             {std::pair{"150", "15"}, std::pair{"-2", "2"}, std::pair{"100,5", "100"},
              std::pair{"2,555", "2.55"}}) {
            tippen(d.Edit_Skonto, getippt);
            QCOMPARE(d.Edit_Skonto->wert().toString(), QString(wert));
        }
    }

    // The check alone, on the edges the dialog cannot reach by typing too.
    void pruefung_data() {
        terminSpalten();
        QTest::newRow("ohne Skonto") << "14 netto" << 14 << 0 << "0"
                                     << "";
        // 29 discount days against 30 net days is the nearest accepted pair.
        QTest::newRow("ein Tag unter Netto") << "30/29" << 30 << 29 << "2"
                                             << "";
        // 0.01 is the smallest rate with two places.
        QTest::newRow("kleinster Satz") << "30/10" << 30 << 10 << "0.01"
                                        << "";
        QTest::newRow("voller Satz") << "30/10" << 30 << 10 << "100"
                                     << "";
        QTest::newRow("Name leer") << "" << 30 << 0 << "0"
                                   << "Anzeigename fehlt!";
        QTest::newRow("Name nur Leerraum") << " \t\n " << 30 << 0 << "0"
                                           << "Anzeigename fehlt!";
        // The first refusal wins: a person fixes the name first.
        QTest::newRow("Name vor Tagen") << "" << 0 << 40 << "-1"
                                        << "Anzeigename fehlt!";
        // Zero net days count as missing, just like negative ones.
        QTest::newRow("Netto null") << "x" << 0 << 0 << "0"
                                    << "Tage (Netto) fehlt!";
        QTest::newRow("Netto negativ") << "x" << -5 << 0 << "0"
                                       << "Tage (Netto) fehlt!";
        // A rate needs discount days and discount days need a rate; either one alone is refused.
        QTest::newRow("Satz ohne Tage") << "x" << 30 << 0 << "0.01"
                                        << "Tage (Skonto) fehlt!";
        QTest::newRow("Satz mit negativen Tagen") << "x" << 30 << -1 << "2"
                                                  << "Tage (Skonto) fehlt!";
        QTest::newRow("Tage ohne Satz") << "x" << 30 << 10 << "0"
                                        << "Skonto (Satz) fehlt!";
        QTest::newRow("Tage mit negativem Satz") << "x" << 30 << 10 << "-2"
                                                 << "Skonto (Satz) fehlt!";
        // Discount days must stay below net days, so equal is refused as well as more.
        QTest::newRow("Skontotage gleich Netto") << "x" << 30 << 30 << "2"
                                                 << "Skonto (Tage) >= Tage (Netto)!";
        QTest::newRow("Skontotage über Netto") << "x" << 1 << 30 << "2"
                                               << "Skonto (Tage) >= Tage (Netto)!";
    }
    void pruefung() {
        QFETCH(QString, name);
        QFETCH(int, netto);
        QFETCH(int, skontoTage);
        QFETCH(QString, satz);
        QFETCH(QString, meldung);
        // ausText reads the rate with a decimal point; the row stops if its text does not parse.
        const std::optional<Dezimal> skonto = Dezimal::ausText(satz);
        QVERIFY(skonto);
        // ZB_Pruefung is called without the dialog, so values typing cannot produce, negative ones
        // among them, reach it; an empty text means accepted.
        QCOMPARE(ZB_Pruefung({.anzeigename = name,
                              .tageNetto = netto,
                              .tageSkonto = skontoTage,
                              .skonto = *skonto}),
                 meldung);
    }

    void pruefungen_data() {
        terminSpalten();
        QTest::newRow("Skontotage gleich Nettotage") << "30/30" << 30 << 30 << "2"
                                                     << "Skonto (Tage) >= Tage (Netto)!";
        QTest::newRow("Skontotage unter Nettotage") << "30/10" << 30 << 10 << "2"
                                                    << "";
        QTest::newRow("Tage ohne Satz") << "30/10/0" << 30 << 10 << "0"
                                        << "Skonto (Satz) fehlt!";
        QTest::newRow("Satz ohne Tage") << "30/0/2" << 30 << 0 << "2"
                                        << "Tage (Skonto) fehlt!";
        QTest::newRow("ohne Skonto") << "14 netto" << 14 << 0 << "0"
                                     << "";
        // The default name passes, but the net days as Neu fills them are refused.
        QTest::newRow("Neu unverändert") << "Neue ZB" << 0 << 0 << "0"
                                         << "Tage (Netto) fehlt!";
        QTest::newRow("Name nur Blanks") << "   " << 30 << 0 << "0"
                                         << "Anzeigename fehlt!";
    }
    void pruefungen() {
        QFETCH(QString, name);
        QFETCH(int, netto);
        QFETCH(int, skontoTage);
        QFETCH(QString, satz);
        QFETCH(QString, meldung);
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // Neu enters edit mode with the name "Neue ZB", the Aktiv box locked and saving enabled.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Neu);
        QVERIFY(imEdit(d));
        QVERIFY(!d.CheckBox_Aktiv->isEnabled());
        QVERIFY(d.Button_Edit_Save->isEnabled() && d.li_Edit_ButSave->isEnabled());
        QCOMPARE(d.Edit_Anzeigename->text(), QString("Neue ZB"));
        // A field is typed only where the row differs from what Neu filled in, so "Neu
        // unverändert" saves Neu's own values.
        if (name != "Neue ZB")
            tippen(d.Edit_Anzeigename, name);
        if (netto)
            tippen(d.Edit_TageNetto, netto);
        if (skontoTage)
            tippen(d.Edit_TageSkonto, skontoTage);
        // The rate is always typed, zero included.
        tippen(d.Edit_Skonto, satz);
        d.Button_Edit_Save->click();
        if (meldung.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList());
            QVERIFY(!imEdit(d));
            // Accepted: no message, back to browsing, and a fifth term with lfdnr 5.
            QCOMPARE(anzahl(), 5);
            QSqlQuery q(m_db);
            QVERIFY(q.exec("select TageNetto, TageSkonto, Skonto::text, aktiv, standard from "
                           "zahlungsbedingung where lfdnr = 5") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), netto);
            QCOMPARE(q.value(1).toInt(), skontoTage);
            // The database returns the rate with two places: "2" is stored as "2.00", "0" as
            // "0.00".
            QCOMPARE(q.value(2).toString(), satz + ".00");
            // A new term is active and explicitly not the default (0, not null).
            QCOMPARE(q.value(3).toInt(), 1);
            QCOMPARE(q.value(4).toInt(), 0);
            // The third word of "x von y" is the total, now 5.
            QCOMPARE(d.Navigator_ZB->info()->text().section(' ', 2), QString("5"));
        } else {
            QCOMPARE(rec.texts(), QStringList{meldung});
            // Refused: exactly one warning, the dialog stays in edit mode, and nothing is written.
            QCOMPARE(rec.messages[0].art, MeldungsArt::Warnung);
            QVERIFY(imEdit(d));
            QCOMPARE(anzahl(), 4);
        }
    }

    void neuerStandard() {
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // Row 1 is term 2, whose default flag is null.
        waehlen(d, 1);
        // Making a term the default goes through edit mode with Aktiv locked, and it is applied
        // with the save button.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        QVERIFY(imEdit(d));
        QVERIFY(!d.CheckBox_Aktiv->isEnabled());
        d.Button_Edit_Save->click();
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(!imEdit(d));
        // Applying sets term 2 to 1 and every other term to 0, the null flag of term 4 included.
        QCOMPARE(standards(), QStringList({"1:0", "2:1", "3:0", "4:0"}));
        // The rows loaded in the dataset must agree: their 0/1 flags add up to exactly one.
        int angehakt = 0;
        const int spalte = d.DS_ZB->fieldIndex("standard");
        for (int i = 0; i < d.DS_ZB->rowCount(); ++i)
            angehakt += d.DS_ZB->value(i, spalte).toInt();
        QCOMPARE(angehakt, 1);
        // The cursor stays on the new default.
        QCOMPARE(d.View_ZB_->currentRecord(), 1);

        // The default term is edited with its "Aktiv" locked.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        QVERIFY(imEdit(d));
        QVERIFY(!d.CheckBox_Aktiv->isEnabled());
        // Cancelled; term 3, which is not the default, is then edited with Aktiv free.
        d.Button_Edit_Canel->click();
        waehlen(d, 2);
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        QVERIFY(d.CheckBox_Aktiv->isEnabled());
    }

    // After "Übernehmen" the cursor stands on the saved term, so the next
    // command acts on the term shown: a new term is made the default.
    void neuerTerminWirdStandard() {
        // Own data: two terms with B as the default, so the new term gets lfdnr 3.
        dbtest::run(m_db, "TRUNCATE zahlungsbedingung RESTART IDENTITY");
        dbtest::run(m_db, "INSERT INTO zahlungsbedingung (Anzeigename, TageNetto, Skonto, "
                          "TageSkonto, aktiv, Standard) VALUES ('A Sofort', 1, 0, 0, 1, 0), "
                          "('B 14 Tage', 14, 0, 0, 1, 1)");
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        neuerTermin(d);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(d.Edit_Anzeigename->text(), QString("C 30 Tage"));
        // After saving, the cursor is on the new term, the third of three.
        QCOMPARE(d.Navigator_ZB->info()->text(), QString("3 von 3"));
        QCOMPARE(d.View_ZB_->selectedRowIndexes(), QList<int>{2}); // highlighted too
        // AlsStandard therefore acts on the new term, not on the row that was current before Neu.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        QVERIFY(imEdit(d));
        QCOMPARE(d.Edit_Anzeigename->text(), QString("C 30 Tage"));
        d.Button_Edit_Save->click();
        QCOMPARE(rec.texts(), QStringList());
        // Only term 3 is the default now.
        QCOMPARE(standards(), QStringList({"1:0", "2:0", "3:1"}));
        QCOMPARE(d.Edit_Anzeigename->text(), QString("C 30 Tage"));
        // Discarding an edit keeps the cursor where it was.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        d.Button_Edit_Canel->click();
        // Cancelling returns to the same row, still the third.
        QCOMPARE(d.Navigator_ZB->info()->text(), QString("3 von 3"));
    }

    // A term saved here can be picked at once in an editor that was built
    // before, as the cached customer editor is.
    void neuerTerminImKundenEditor() {
        std::unique_ptr<TDM_Lookup> lookup;
        // When no global DM_Lookup exists, the test makes one that it owns.
        if (!DM_Lookup) {
            lookup = std::make_unique<TDM_Lookup>(nullptr);
            DM_Lookup = lookup.get();
        }
        // Built before the term exists, so its list lacks it.
        TForm_Kunden_Modal kunde;
        QCOMPARE(kunde.Edit_ZahlBed->findText("C 30 Tage"), -1);
        {
            MessageRecorder rec;
            TForm_Zahlunsbedingung d;
            d.show();
            neuerTermin(d);
            QCOMPARE(rec.texts(), QStringList());
        }
        // Searched again only after the block has destroyed the dialog.
        const int index = kunde.Edit_ZahlBed->findText("C 30 Tage");
        // The global is cleared before any check can return from the test, so it never points past
        // the lifetime of the object lookup owns.
        if (lookup)
            DM_Lookup = nullptr;
        QVERIFY(index >= 0);
        // lfdnr 5 is the term just saved after the four from init.
        kunde.Edit_ZahlBed->setWert(5);
        QCOMPARE(kunde.Edit_ZahlBed->wert().toInt(), 5);
        QCOMPARE(kunde.Edit_ZahlBed->currentText(), QString("C 30 Tage"));
    }

    // On the inactive term and on the current default nothing happens.
    void standardOhneWirkung_data() {
        QTest::addColumn<int>("zeile");
        // Row 3 is term 4, which is inactive; row 0 is term 1, already the default.
        QTest::newRow("inaktiv") << 3;
        QTest::newRow("schon Standard") << 0;
    }
    void standardOhneWirkung() {
        QFETCH(int, zeile);
        TForm_Zahlunsbedingung d;
        d.show();
        waehlen(d, zeile);
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        // No edit mode and the change button stays off; all flags, nulls included, are as init
        // left them.
        QVERIFY(!imEdit(d));
        QVERIFY(!d.BarButton_Change->isEnabled());
        QCOMPARE(standards(), QStringList({"1:1", "2:-", "3:0", "4:-"}));
    }

    void leereListe() {
        dbtest::run(m_db, "TRUNCATE zahlungsbedingung RESTART IDENTITY");
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // An empty table reads 0 of 0.
        QCOMPARE(d.Navigator_ZB->info()->text(), QString("0 von 0"));
        // Without a row there is nothing to make the default.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        QVERIFY(!imEdit(d));
        // Editing still opens, with empty fields rather than Neu's defaults, and saving them is
        // refused for the missing name.
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        QVERIFY(imEdit(d));
        QCOMPARE(d.Edit_Anzeigename->text(), QString()); // none of the defaults of "Neu"
        QVERIFY(d.Button_Edit_Save->isEnabled());
        d.Button_Edit_Save->click();
        QCOMPARE(rec.texts(), QStringList{"Anzeigename fehlt!"});
        // With a name and net days the save goes through, and no second message is added.
        tippen(d.Edit_Anzeigename, "Sofort");
        tippen(d.Edit_TageNetto, 7);
        d.Button_Edit_Save->click();
        QCOMPARE(rec.texts(), QStringList{"Anzeigename fehlt!"});
        // The term saved this way keeps a null default flag, unlike one made by Neu, which gets 0.
        QCOMPARE(standards(), QStringList{"1:-"});
        QCOMPARE(d.Navigator_ZB->info()->text(), QString("1 von 1"));
    }

    // Closing asks while a change is pending and never saves.
    void schliessen() {
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        tippen(d.Edit_Anzeigename, "Anders");
        // Answers are given in order: the first question is declined, the second accepted.
        rec.answers = {false, true};
        // Declined: the dialog stays open in edit mode with the typed name.
        d.reject();
        QVERIFY(d.isVisible());
        QVERIFY(imEdit(d));
        QCOMPARE(d.Edit_Anzeigename->text(), QString("Anders"));
        // Accepted: the dialog closes, and the stored name is still the one from init.
        d.reject();
        QVERIFY(!d.isVisible());
        QCOMPARE(rec.texts(),
                 QStringList({"Schließen ohne Speichern?", "Schließen ohne Speichern?"}));
        QSqlQuery q(m_db);
        QVERIFY(q.exec("select Anzeigename from zahlungsbedingung where lfdnr = 1") && q.next());
        QCOMPARE(q.value(0).toString(), QString("14 Tage netto"));
    }

    // A refused write rolls the cleared defaults back and keeps the input; once
    // the cause is gone, the same input is applied.
    void fehlerRolltZurueck_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stoerung");
        QTest::addColumn<QString>("behoben"); // empty: the term is gone, no retry
        QTest::addColumn<QString>("meldung");
        // 101 characters exceed the name column, and the database's error contains "value too
        // long". The retry only needs the shorter name typed later, so its repair statement does
        // nothing.
        QTest::newRow("Name zu lang") << QString(101, u'x') << ""
                                      << "SELECT 1"
                                      << "value too long";
        // Term 2 disappears before saving, so there is no term left to retry.
        QTest::newRow("inzwischen gelöscht") << "Neu"
                                             << "DELETE FROM zahlungsbedingung WHERE lfdnr = 2"
                                             << "" << TDatenmenge::FehlerKeinSatz();
        // Term 3 can no longer lose its flag: clearing the other defaults fails.
        QTest::newRow("andere Standards gesperrt")
            << "30 Tage"
            << "ALTER TABLE zahlungsbedingung ADD CONSTRAINT zb_stoerung "
               "CHECK (lfdnr <> 3 OR standard IS DISTINCT FROM 0) NOT VALID"
            << "ALTER TABLE zahlungsbedingung DROP CONSTRAINT zb_stoerung"
            << "F_Query_Update";
    }
    void fehlerRolltZurueck() {
        QFETCH(QString, name);
        QFETCH(QString, stoerung);
        QFETCH(QString, behoben);
        QFETCH(QString, meldung);
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // Term 2 is made the default, which also clears the flag of every other term; that second
        // write is what the last row breaks.
        waehlen(d, 1);
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        tippen(d.Edit_Anzeigename, name);
        // Runs on the test's own connection after the input is typed and before the save. In the
        // last row, NOT VALID lets the constraint be added although term 3 already holds 0, yet it
        // still stops the update that sets term 3 to 0.
        if (!stoerung.isEmpty())
            dbtest::run(m_db, stoerung);
        d.Button_Edit_Save->click();
        // One error message, the dialog still editing with the typed name, and term 1 still the
        // default: the cleared flags were rolled back.
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.messages[0].art, MeldungsArt::Fehler);
        QVERIFY2(rec.messages[0].text.contains(meldung), qPrintable(rec.messages[0].text));
        QVERIFY(imEdit(d));
        QCOMPARE(d.Edit_Anzeigename->text(), name);
        QCOMPARE(standards().first(), QString("1:1"));
        if (behoben.isEmpty())
            return;
        // Once repaired, the same term saves under a valid name without a further message, leaving
        // the flags as in neuerStandard.
        dbtest::run(m_db, behoben);
        tippen(d.Edit_Anzeigename, "30 Tage");
        d.Button_Edit_Save->click();
        QCOMPARE(rec.messages.size(), 1);
        QVERIFY(!imEdit(d));
        QCOMPARE(standards(), QStringList({"1:0", "2:1", "3:0", "4:0"}));
    }

    // A table that cannot be read while a person moves through the grid or
    // starts a new term: the error is shown in its box, the dialog stays browsing.
    void leseFehlerImGitter_data() {
        QTest::addColumn<bool>("neu");
        QTest::newRow("Zeile gewechselt") << false;
        QTest::newRow("Neu") << true;
    }
    void leseFehlerImGitter() {
        QFETCH(bool, neu);
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Renaming the table makes every later read fail; cleanup renames it back.
        dbtest::run(m_db, "ALTER TABLE zahlungsbedingung RENAME TO zb_weg");
        if (neu) {
            knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Neu);
        } else {
            // Arrow down moves the current row to 1, although the read for it fails.
            d.View_ZB_->treeView()->setFocus();
            QTest::keyClick(d.View_ZB_->treeView(), Qt::Key_Down);
            QCOMPARE(d.View_ZB_->currentRecord(), 1);
        }
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.messages[0].art, MeldungsArt::Fehler);
        // The error names the missing table, and the dialog keeps browsing with the change button
        // off.
        QVERIFY2(rec.messages[0].text.contains("zahlungsbedingung"),
                 qPrintable(rec.messages[0].text));
        QVERIFY(d.isVisible());
        QVERIFY(!imEdit(d));
        QVERIFY(!d.BarButton_Change->isEnabled());
    }

    // Another workstation saves the term while this one edits it: where both
    // changed a column the save is refused and the stored term shown, else merged.
    void anderswoGeaendert_data() {
        QTest::addColumn<QString>("anderswo");
        QTest::addColumn<bool>("abgelehnt");
        QTest::addColumn<QString>("gespeichert"); // name and days afterwards
        // Both stations changed the name, so the save is refused with FehlerGeaendert and the
        // other station's name and days stay.
        QTest::newRow("derselbe Name") << "anzeigename = 'Woanders'" << true << "Woanders/14";
        // The other station changed only the net days, so this station's name and the other's 21
        // days are merged.
        QTest::newRow("andere Tage") << "tagenetto = 21" << false << "Anders/21";
    }
    void anderswoGeaendert() {
        QFETCH(QString, anderswo);
        QFETCH(bool, abgelehnt);
        QFETCH(QString, gespeichert);
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // lfdnr of the term current on opening, the first in the grid.
        const int lfdnr = d.DSZahlbed->wert("lfdnr").toInt();
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::Bearbeiten);
        tippen(d.Edit_Anzeigename, "Anders");
        // A second connection stands for the other workstation; its update is committed before
        // this station saves.
        QSqlDatabase anderer = TestDatabase::connect(kDb, "anderer");
        dbtest::run(anderer, "UPDATE zahlungsbedingung SET " + anderswo + " WHERE lfdnr = ?",
                    {lfdnr});
        d.Button_Edit_Save->click();
        // The handle is released before removeDatabase, which expects no copy of the connection
        // still in use.
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        QCOMPARE(rec.texts(),
                 abgelehnt ? QStringList{TDatenmenge::FehlerGeaendert()} : QStringList{});
        // In both cases the dialog returns to browsing on the same term and shows the name that
        // was stored.
        QVERIFY(!imEdit(d));
        QCOMPARE(d.DSZahlbed->wert("lfdnr").toInt(), lfdnr);
        QCOMPARE(d.Edit_Anzeigename->text(), gespeichert.section('/', 0, 0));
        QCOMPARE(dbtest::value(m_db,
                               "SELECT anzeigename || '/' || tagenetto FROM zahlungsbedingung "
                               "WHERE lfdnr = ?",
                               {lfdnr})
                     .toString(),
                 gespeichert);
    }

    // Another workstation sets its default while this one applies its own:
    // the second waits for the first, and one default remains.
    void zweiArbeitsplaetze() {
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        // Row 2 is term 3, which this station makes the default.
        waehlen(d, 2);
        knopf(d, TForm_Zahlunsbedingung::ZB_Befehl::AlsStandard);
        QSemaphore gesperrt;
        QString fehler;
        // The other workstation uses its own connection and thread. Inside one transaction it sets
        // term 2 first and clears the others only after 400 ms, holding its row locks meanwhile.
        QThread *anderer = QThread::create([&] {
            {
                QSqlDatabase db = TestDatabase::connect(kDb, "anderer_arbeitsplatz");
                QSqlQuery q(db);
                // Its own default first, the others after a pause: a writer that
                // locks rows one by one meets this one's locks in the other order.
                for (const char *schritt :
                     {"BEGIN", "UPDATE zahlungsbedingung SET standard = 1 WHERE lfdnr = 2"})
                    if (!q.exec(schritt))
                        fehler += q.lastError().text();
                // Signals that the other transaction holds its lock on term 2.
                gesperrt.release();
                QThread::msleep(400);
                for (const char *schritt :
                     {"UPDATE zahlungsbedingung SET standard = 0 WHERE lfdnr <> 2", "COMMIT"})
                    if (!q.exec(schritt))
                        fehler += q.lastError().text();
            }
            // Placed after the block has closed the connection and its query, so the name can be
            // removed.
            QSqlDatabase::removeDatabase("anderer_arbeitsplatz");
        });
        anderer->start();
        // The save starts only once the other transaction is under way, so it has to wait for that
        // commit.
        gesperrt.acquire();
        d.Button_Edit_Save->click();
        // Up to 10 s for the other thread to commit.
        QVERIFY(anderer->wait(10000));
        delete anderer;
        // Errors of the other connection are gathered in fehler and checked here, on the test
        // thread, after wait().
        QCOMPARE(fehler, QString());
        QCOMPARE(rec.texts(), QStringList());
        // This station applied last, so term 3 is the one default and all others are 0.
        QCOMPARE(standards(), QStringList({"1:0", "2:0", "3:1", "4:0"}));
    }
    // The tool bar's export writes the dialog's one grid, whether a row was
    // clicked or the grid only took the focus when the dialog opened.
    void exportiertDasGitter_data() {
        QTest::addColumn<bool>("zeileGeklickt");
        QTest::newRow("opened") << false;
        QTest::newRow("row clicked") << true;
    }
    void exportiertDasGitter() {
        QFETCH(bool, zeileGeklickt);
        QTemporaryDir temp;
        // The export writes under RLWL.TEMP, here a temporary folder; the trailing slash lets the
        // file name be appended.
        RLWL.TEMP = temp.path() + "/";
        MessageRecorder rec;
        TForm_Zahlunsbedingung d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (zeileGeklickt) {
            QTreeView *tabelle = d.View_ZB_->treeView();
            // Model row 2 is "Sofort"; clicking it moves the edit fields to that term.
            const QModelIndex zelle = tabelle->model()->index(2, 0);
            QTest::mouseClick(tabelle->viewport(), Qt::LeftButton, {},
                              tabelle->visualRect(zelle).center());
            QCOMPARE(d.Edit_Anzeigename->text(), QString("Sofort"));
        }
        auto *excel =
            qobject_cast<QToolButton *>(d.Bar_Basis_Modal->widgetForAction(d.BarButton_Excel));
        QVERIFY(excel && excel->isVisible());
        QTest::mouseClick(excel, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        // The export file is expected under this name in RLWL.TEMP.
        QFile datei(RLWL.TEMP + "GitterExport.xlsx");
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QVERIFY(datei.readAll().startsWith("PK")); // a workbook, zipped
    }

    // The grid is read-only: a key typed on a highlighted number or text cell, F2 or a
    // double-click opens no cell and changes nothing; the term is edited below it.
    void gitterNimmtKeineEingabe_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("oeffnen");
        // Every text and number column is combined with every way of trying to open a cell, giving
        // 12 rows.
        for (const char *spalte : {"Anzeigename", "TageNetto", "Skonto", "TageSkonto"})
            for (const char *oeffnen : {"tippen", "F2", "Doppelklick"})
                QTest::addRow("%s, %s", spalte, oeffnen) << QString(spalte) << QString(oeffnen);
    }
    void gitterNimmtKeineEingabe() {
        QFETCH(QString, spalte);
        QFETCH(QString, oeffnen);
        MessageRecorder meldungen;
        TForm_Zahlunsbedingung d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTreeView *baum = d.View_ZB_->treeView();
        // The grid cell of term 2 in the column, found through the proxy so that sorting cannot
        // move it.
        const QModelIndex i =
            d.View_ZB_->proxy()->indexOfSourceRow(1, d.View_ZB_->columnByField(spalte));
        const QString vorher = i.data().toString();
        const QPoint zelle = baum->visualRect(i).center();
        // The click selects the cell and gives the tree focus before the opening attempt.
        QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, zelle);
        QTRY_VERIFY(baum->hasFocus());
        if (oeffnen == "F2")
            QTest::keyClick(baum, Qt::Key_F2);
        else if (oeffnen == "Doppelklick")
            QTest::mouseDClick(baum->viewport(), Qt::LeftButton, {}, zelle);
        // The digits are typed after the opening attempt; the checks below show that no cell took
        // them.
        imFokusTippen("70");
        // No editor widget is on the cell and its text is unchanged; there is no edit mode, the
        // flags are as init left them, and no message appeared.
        QVERIFY(!baum->indexWidget(i));
        QCOMPARE(i.data().toString(), vorher);
        QVERIFY(!imEdit(d));
        QCOMPARE(standards(), QStringList({"1:1", "2:-", "3:0", "4:-"}));
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // "Aktiv" is the caption of its item; the navigator keeps its buttons apart
    // with disabled ones that show a bar and no picture.
    void aktivUndNavigator() {
        TForm_Zahlunsbedingung d;
        d.show();
        // The check box sits in a LayoutItem whose caption carries the word; the box itself has no
        // text.
        auto *aktiv = qobject_cast<LayoutItem *>(d.CheckBox_Aktiv->parentWidget());
        QVERIFY(aktiv);
        QCOMPARE(aktiv->caption(), QString("Aktiv"));
        QVERIFY(d.CheckBox_Aktiv->text().isEmpty());
        // Buttons 17 and 19 lie between 16, 18 and 20 and only separate them: each is disabled,
        // has no icon, shows a bar as its text and has the tooltip "empty".
        for (int n : {17, 19}) {
            QToolButton *leer = d.Navigator_ZB->knopf(n);
            QVERIFY(leer);
            QVERIFY(!leer->isEnabled());
            QVERIFY(leer->icon().isNull());
            QCOMPARE(leer->text(), QString("|"));
            QCOMPARE(leer->toolTip(), QString("empty"));
        }
    }
};

QTEST_MAIN(TestZahlungsbedingung)
#include "tst_zahlungsbedingung.moc"
