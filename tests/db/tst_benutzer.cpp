// The user module through the main window's button: the new user, the
// password set through two masked queries and checked by the real login, a
// missing salt, and login names that another active user already has.

#include "../support/MessageRecorder.h"
#include "StammFixture.h"

#include "core/LogIn.h"
#include "core/Passwort.h"
#include "records/Benutzer.h"
#include "records/Benutzer_Modal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSqlQuery>

namespace {

// Exact text of the question that cancelling a changed editor raises; `neu`, `anmeldename` and
// `deaktivieren` compare recorded box texts against it, so any change in wording must be made here
// too.
const QString Frage = "Schließen ohne Speichern?";

} // namespace

// The module is started once in initTestCase. Before each test function, init reseeds the benutzer
// table and opens the list through the main window's button, and cleanup closes the windows again,
// so no test sees rows or editors left by another.
class TestBenutzer : public QObject {
    Q_OBJECT
    stamm::Modul m_modul;
    // Bound to the module's connection. It is declared after m_modul, so it is initialised after
    // the module exists.
    QSqlDatabase &m_db = m_modul.db;
    // Set in init and cleared in cleanup, so it only points at a list while a test function runs.
    TForm_Benutzer *m_liste = nullptr;

    // QVERIFY inside a helper only returns from the helper: the test is marked failed, but the
    // caller's next statement still runs.
    void sql(const QString &text) { QVERIFY(m_modul.sql(text)); }
    // Counts inactive users as well, so it measures rows inserted or removed rather than who can
    // log in.
    int benutzer() { return stamm::zahl(m_db, "select count(*) from benutzer"); }
    // Writes the salt into the same ini file that initTestCase exported through MEROVIN_SETTINGS.
    // The sync puts the value on disk before the code under test next reads the settings.
    void salz(const QString &wert) {
        QSettings ini(m_modul.ordner.path() + "/Merovin.conf", QSettings::IniFormat);
        ini.setValue("Passwort/Salz", wert);
        ini.sync();
    }

    // Opens the user of the login name, runs `tun` and closes with OK.
    template <class Tun> bool bearbeiten(const QString &login, Tun tun) {
        // Looks up the row's key by login name. The name is pasted into the SQL text, which works
        // only because callers pass fixed literals without quotes.
        const QString nr = QString::number(
            stamm::zahl(m_db, "select lfdnr from benutzer where benutzername = '" + login + "'"));
        // Returns false when that key cannot be selected in the list, so no editor opens.
        if (!stamm::waehlen(*m_liste, "lfdnr", nr))
            return false;
        // The double click on the selected row is the action that opens the editor, and `tun`
        // receives that editor.
        return stamm::imEditor<TForm_Benutzer_Modal>([this] { stamm::doppelklick(*m_liste); }, tun);
    }

    // Logs in through the real login dialog with the given name and password.
    bool anmelden(const QString &login, const QString &passwort) {
        // Live for the whole attempt, so boxes the dialog raises go to this recorder.
        MessageRecorder rec;
        TForm_LogIn dlg;
        dlg.show();
        dlg.Edit_User->setText(login);
        dlg.Edit_Password->setText(passwort);
        dlg.But_OK->click();
        // True only when the dialog ended accepted, which is what a successful login means here.
        return dlg.result() == QDialog::Accepted;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        // Set before starten, so the module started next uses the test's own settings file in its
        // folder.
        qputenv("MEROVIN_SETTINGS", (m_modul.ordner.path() + "/Merovin.conf").toLocal8Bit());
        QVERIFY(m_modul.starten("t_benutzer"));
    }

    void init() {
        // Reset before every test because ohneSalz empties it.
        salz("Pfeffer_42");
        // Three active users and one inactive one, all with empty passwords. 'alt' is a login held
        // only by an inactive user, which anmeldename relies on, and 'Ärger' checks how the list
        // sorts an umlaut.
        sql(R"(delete from benutzer;
            insert into benutzer (aktiv, name, benutzername, password) values
              (1, 'Meier', 'meier', ''), (1, 'Ärger', 'aerger', ''),
              (0, 'Alt', 'alt', ''), (1, 'Zorn', 'zorn', '');)");
        m_liste = m_modul.liste<TForm_Benutzer>("Button_Benutzer");
        QVERIFY(m_liste);
    }

    void liste() {
        // The inactive user is listed too, and Ä is expected to sort between A and M.
        QCOMPARE(stamm::werte(*m_liste, "name"), (QStringList{"Alt", "Ärger", "Meier", "Zorn"}));
        QVERIFY(m_liste->BarButton_Neu->isVisible());
        QVERIFY(!m_liste->BarButton_Delete->isVisible());
    }

    void neu_data() {
        QTest::addColumn<QList<bool>>("antworten");
        QTest::addColumn<bool>("speichern");
        QTest::addColumn<int>("neueZeilen");
        // Cancel asks Frage once. Ja discards the new user; Nein keeps the editor open so OK can
        // save it.
        QTest::newRow("Abbrechen, Ja") << QList<bool>{true} << false << 0;
        QTest::newRow("Abbrechen, Nein, Speichern") << QList<bool>{false} << true << 1;
    }
    void neu() {
        QFETCH(QList<bool>, antworten);
        QFETCH(bool, speichern);
        QFETCH(int, neueZeilen);
        const int vorher = benutzer();
        MessageRecorder boxen;
        boxen.answers = antworten;
        QVERIFY(stamm::imEditor<TForm_Benutzer_Modal>(
            [this] { m_liste->BarButton_Neu->trigger(); },
            [&](TForm_Benutzer_Modal *e) {
                // The row already exists while the new editor is open, so cancelling with Ja must
                // remove it again (0 new rows).
                QCOMPARE(benutzer(), vorher + 1);
                QCOMPARE(e->windowTitle(), QString("Benutzer: Neuer Benutzer"));
                QVERIFY(e->cb_Aktiv->isChecked());
                QVERIFY(e->BarButton_Change->isEnabled());
                e->Button_Cancel->click();
                if (speichern) {
                    // With Nein the editor has to stay open, otherwise the OK click would reach
                    // nothing.
                    QVERIFY(e->isVisible());
                    e->Button_OK->click();
                }
            }));
        // Both rows expect exactly one question; saving after Nein asks nothing more.
        QCOMPARE(boxen.texts(), QStringList{Frage});
        QCOMPARE(benutzer(), vorher + neueZeilen);
        QCOMPARE(stamm::werte(*m_liste, "name").contains("Neuer Benutzer"), speichern);
        QCOMPARE(m_liste->Editor()->parent(), m_liste); // kept by the list, not the cache
    }

    void passwort_data() {
        QTest::addColumn<QList<std::optional<QString>>>("eingaben");
        QTest::addColumn<QStringList>("boxen");
        QTest::addColumn<QString>("anmeldung"); // the password that logs in afterwards
        using E = QList<std::optional<QString>>;
        // Equal entries change the password; two empty entries also change it, and the empty
        // password then logs in. Entries that differ only in case give a mismatch box, and a run
        // with only one entry has its second query cancelled; neither changes anything.
        QTest::newRow("neu") << E{"Geh eim!", "Geh eim!"} << QStringList{} << "Geh eim!";
        QTest::newRow("leer") << E{"", ""} << QStringList{} << "";
        QTest::newRow("Groß und klein")
            << E{"Geheim", "geheim"} << QStringList{"Benutzerpasswort stimmt nicht überein!"} << "";
        QTest::newRow("zweite abgebrochen") << E{"x"} << QStringList{} << "";
    }
    void passwort() {
        QFETCH(QList<std::optional<QString>>, eingaben);
        QFETCH(QStringList, boxen);
        QFETCH(QString, anmeldung);
        // Meier starts with the hash of "alt", so the unchanged rows must still log in with "alt".
        sql("update benutzer set password = '" + Passwort_Hash("alt") + "' where name = 'Meier'");
        // A change is expected only with no box and both queries answered. "Groß und klein" has a
        // box and "zweite abgebrochen" has one input, so both give false.
        const bool geaendert = boxen.isEmpty() && eingaben.size() == 2;
        MessageRecorder rec;
        // Answers the masked queries in order; a run that supplies fewer entries than queries ends
        // the second query unanswered.
        rec.inputs = eingaben;
        QVERIFY(bearbeiten("meier", [&](TForm_Benutzer_Modal *e) {
            QCOMPARE(e->ButtonEdit_Pass->echoMode(), QLineEdit::Password);
            e->ButtonEdit_Pass_Knopf->trigger();
            QCOMPARE(e->BarButton_Change->isEnabled(), geaendert);
            // Whatever was entered, the tooltip must not show the hash of the new password.
            QVERIFY(!e->ButtonEdit_Pass->toolTip().contains(Passwort_Hash(anmeldung)));
            QCOMPARE(e->Button_OK->isEnabled(), geaendert); // nothing else to save
            (geaendert ? e->Button_OK : e->Button_Cancel)->click();
        }));
        QCOMPARE(rec.texts(), boxen);
        // The first query is always asked; the repeat query appears only when there was a second
        // entry to give it.
        QCOMPARE(rec.queries.first(), QString("Benutzerpasswort: Neues Passwort (masked)"));
        if (eingaben.size() == 2)
            QCOMPARE(rec.queries.last(), QString("Benutzerpasswort: Wiederholung (masked)"));
        // "Meier " differs in case and has a trailing blank, yet the login must still succeed;
        // after a refused change the old password still works.
        QCOMPARE(anmelden("Meier ", geaendert ? anmeldung : "alt"), true);
        // After a successful change the old password must be refused.
        if (geaendert)
            QCOMPARE(anmelden("meier", "alt"), false);
    }

    void ohneSalz() {
        // With an empty salt, the error must come before any query: the two prepared inputs stay
        // unused and no change is marked.
        salz("");
        MessageRecorder rec;
        rec.inputs = {"a", "a"};
        QVERIFY(bearbeiten("meier", [&](TForm_Benutzer_Modal *e) {
            e->ButtonEdit_Pass_Knopf->trigger();
            QVERIFY(!e->BarButton_Change->isEnabled());
            e->Button_Cancel->click();
        }));
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.messages[0].art, MeldungsArt::Fehler);
        QVERIFY(rec.messages[0].text.contains("Passwort-Salz"));
        QVERIFY(rec.queries.isEmpty());
    }

    void anmeldename_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("abgelehnt");
        QTest::addColumn<QString>("gespeichert");
        // Duplicate checks ignore case and surrounding blanks but count only active users. The
        // login of the inactive Alt is therefore free, and blanks are trimmed before saving.
        QTest::newRow("gleich") << "meier" << true << "";
        QTest::newRow("Großbuchstaben") << "MEIER" << true << "";
        QTest::newRow("Blanks") << "  meier " << true << "";
        QTest::newRow("nur inaktiv vergeben") << "alt" << false << "alt";
        QTest::newRow("frei, Blanks entfernt") << " neu " << false << "neu";
    }
    void anmeldename() {
        QFETCH(QString, login);
        QFETCH(bool, abgelehnt);
        QFETCH(QString, gespeichert);
        MessageRecorder rec;
        QVERIFY(bearbeiten("zorn", [&](TForm_Benutzer_Modal *e) {
            // Selecting all first makes the typed keys replace Zorn's login instead of appending
            // to it.
            e->Edit_Anmeldung->selectAll();
            QTest::keyClicks(e->Edit_Anmeldung, login);
            e->Button_OK->click();
            QCOMPARE(e->isVisible(), abgelehnt); // a refusal keeps the editor with its input
            if (!abgelehnt)
                return;
            // The refused input stays in the field exactly as typed, blanks included.
            QCOMPARE(e->Edit_Anmeldung->text(), login);
            // Set only now, so the refusal warning is not given an answer. The Ja goes to the
            // Frage raised by Cancel, which makes two texts in all.
            rec.answers = {true};
            e->Button_Cancel->click();
        }));
        QCOMPARE(rec.texts().size(), abgelehnt ? 2 : 0);
        if (abgelehnt)
            QCOMPARE(rec.messages[0].art, MeldungsArt::Warnung);
        // Zorn's stored login is still "zorn" after a refusal, otherwise it is the trimmed value.
        QCOMPARE(stamm::zahl(m_db, "select count(*) from benutzer where name = 'Zorn' and "
                                   "benutzername = '" +
                                       (abgelehnt ? QString("zorn") : gespeichert) + "'"),
                 1);
    }

    // Nobody could log in once the last active user is inactive: that save is
    // refused, also when the others were deactivated elsewhere after the editor
    // opened; deactivating oneself is asked first.
    void deaktivieren_data() {
        QTest::addColumn<QString>("vorher");     // run before the editor opens
        QTest::addColumn<QString>("inzwischen"); // run at another workstation before OK
        QTest::addColumn<bool>("selbst");
        QTest::addColumn<QList<bool>>("antworten");
        QTest::addColumn<QStringList>("boxen");
        QTest::addColumn<int>("aktiv"); // Zorn's flag afterwards
        const QString letzter = "Der letzte aktive Benutzer kann nicht deaktiviert werden: "
                                "danach könnte sich niemand mehr anmelden.";
        const QString selbst = "Sie deaktivieren Ihren eigenen Benutzer und können sich "
                               "danach nicht mehr anmelden. Trotzdem speichern?";
        const QString andereAus = "update benutzer set aktiv = 0 where name <> 'Zorn'";
        // Other active users remain, so deactivating Zorn is saved without any box.
        QTest::newRow("ein anderer") << ""
                                     << "" << false << QList<bool>{} << QStringList{} << 0;
        // The refusal is shown, the editor stays open, and the following Cancel asks Frage; Zorn
        // stays active.
        QTest::newRow("der letzte")
            << andereAus << "" << false << QList<bool>{true} << QStringList{letzter, Frage} << 1;
        // The others are switched off on a second connection between the click and OK, so the
        // check must read the database at save time, not when the editor opened.
        QTest::newRow("die anderen inzwischen aus")
            << "" << andereAus << false << QList<bool>{true} << QStringList{letzter, Frage} << 1;
        // Deactivating oneself asks once; Ja saves it.
        QTest::newRow("sich selbst, Ja")
            << ""
            << "" << true << QList<bool>{true} << QStringList{selbst} << 0;
        // Nein keeps the editor open. Cancel then asks Frage, which takes the second answer.
        QTest::newRow("sich selbst, Nein")
            << ""
            << "" << true << QList<bool>{false, true} << QStringList{selbst, Frage} << 1;
        // The last-user refusal comes instead of the self question: only the refusal and Frage are
        // shown.
        QTest::newRow("sich selbst als letzter")
            << andereAus << "" << true << QList<bool>{true} << QStringList{letzter, Frage} << 1;
    }
    void deaktivieren() {
        QFETCH(QString, vorher);
        QFETCH(QString, inzwischen);
        QFETCH(bool, selbst);
        QFETCH(QList<bool>, antworten);
        QFETCH(QStringList, boxen);
        QFETCH(int, aktiv);
        if (!vorher.isEmpty())
            sql(vorher);
        const int zorn = stamm::zahl(m_db, "select lfdnr from benutzer where name = 'Zorn'");
        const int angemeldet = RCode.User_ID;
        // Pretends the logged-in user is Zorn for the self cases. Restored below before any
        // QVERIFY that could return early, so later tests keep the real user.
        RCode.User_ID = selbst ? zorn : angemeldet;
        // A second connection stands in for another workstation writing while the editor is open.
        QSqlDatabase anderer = TestDatabase::connect(m_db.databaseName(), "anderer");
        MessageRecorder rec;
        rec.answers = antworten;
        // Kept in a variable and checked only after the user ID and the connection are reset.
        const bool ok = bearbeiten("zorn", [&](TForm_Benutzer_Modal *e) {
            // Every seeded user starts active, so this click switches Zorn off.
            e->cb_Aktiv->click();
            if (!inzwischen.isEmpty())
                QVERIFY(QSqlQuery(anderer).exec(inzwischen));
            e->Button_OK->click();
            // An editor still open after OK means the save was refused; Cancel then raises Frage.
            if (e->isVisible())
                e->Button_Cancel->click();
        });
        RCode.User_ID = angemeldet;
        anderer.close();
        // Dropping the last handle first lets removeDatabase release the connection without it
        // still being in use.
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        QVERIFY(ok);
        QCOMPARE(rec.texts(), boxen);
        QCOMPARE(stamm::zahl(m_db, "select aktiv from benutzer where name = 'Zorn'"), aktiv);
    }

    void cleanup() {
        // Fails the test if the module's windows cannot be closed, for example because a dialog is
        // still open.
        QVERIFY(m_modul.fensterSchliessen());
        m_liste = nullptr;
    }

    void cleanupTestCase() { m_modul.beenden("t_benutzer", tDetailTyp::tdt_Benutzer); }
};

QTEST_MAIN(TestBenutzer)
#include "tst_benutzer.moc"
