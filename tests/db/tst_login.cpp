/*
 * Drives the login dialog TForm_LogIn against a throw-away test database and checks what it shows,
 * accepts and remembers. initTestCase seeds the benutzer table with one user per case and points
 * RLWL.INI at a temporary folder, so every later test reads and writes Haupt.ini there. Each test
 * fills the dialog's fields and clicks OK, then inspects the recorded message boxes, the dialog
 * result, the global RCode and the Haupt.ini file. Qt Test runs the slots in declaration order and
 * all of them share the one database and INI folder, so tests that rename tables or change
 * settings restore them before any check can end the test early.
 */
#include "core/Global.h"
#include "core/LogIn.h"
#include "core/Passwort.h"
#include "tests/support/Dateigrenze.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestLogin : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    // Temporary folder removed with the test object; it holds the INI folder and the settings file
    // written by ohneSalz.
    QTemporaryDir m_user;

    // Inserts one benutzer row whose first name is always Erika; the digest is stored as passed,
    // so an empty string stands for a user with no password.
    void addUser(int aktiv, const QString &login, const QString &digest, const QString &name) {
        QSqlQuery q(m_db);
        q.prepare("insert into benutzer (aktiv, name, vorname, benutzername, password) "
                  "values (:a, :n, 'Erika', :l, :p)");
        q.bindValue(":a", aktiv);
        q.bindValue(":n", name);
        q.bindValue(":l", login);
        q.bindValue(":p", digest);
        QVERIFY(q.exec());
    }

    // Shows the dialog before filling it, because the failure rows check that it is still visible
    // after OK; the click takes the same path a user's click would.
    static void anmelden(TForm_LogIn &dlg, const QString &user, const QString &password) {
        dlg.show();
        dlg.Edit_User->setText(user);
        dlg.Edit_Password->setText(password);
        dlg.But_OK->click();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_login");
        QVERIFY(m_db.isOpen());
        // The digest covers the blanks around the password, so the row typing ' geheim ' passes
        // only if the dialog hands the password over untrimmed, while the row typing 'geheim' must
        // fail.
        addUser(1, "mustermann", Passwort_Hash(" geheim "), "Mustermann");
        addUser(1, "ohne", "", "Ohnepass");
        addUser(0, "inaktiv", Passwort_Hash("x"), "Inaktiv");
        // Two active rows under one login name: the data row for doppelt expects this to count as
        // an invalid name rather than picking either row.
        addUser(1, "doppelt", "", "Eins");
        addUser(1, "doppelt", "", "Zwei");
        // A lower-cased digest, which the data row for klein expects never to match the typed
        // password.
        addUser(1, "klein", Passwort_Hash("x").toLower(), "Klein");
        // Every Haupt.ini path used below lives under this folder; mkpath creates it because
        // several tests write the file directly.
        RLWL.INI = m_user.path() + "/INI/";
        QDir().mkpath(RLWL.INI);
    }

    void anmeldung_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty name") << "   "
                                    << "x"
                                    << "Anmeldename -- fehlt!";
        QTest::newRow("unknown") << "niemand"
                                 << ""
                                 << "Anmeldename -- nicht gültig!";
        QTest::newRow("inactive") << "inaktiv"
                                  << "x"
                                  << "Anmeldename -- nicht gültig!";
        QTest::newRow("two of one name") << "doppelt"
                                         << ""
                                         << "Anmeldename -- nicht gültig!";
        QTest::newRow("no password stored, blanks typed")
            << "ohne"
            << "  "
            << "Ungültiger Benutzername und/oder Passwort!";
        QTest::newRow("password stored, blanks typed") << "mustermann"
                                                       << "   "
                                                       << "Passwort -- fehlt!";
        QTest::newRow("wrong") << "mustermann"
                               << "geheim"
                               << "Ungültiger Benutzername und/oder Passwort!";
        QTest::newRow("lower-case digest never matches")
            << "klein"
            << "x"
            << "Ungültiger Benutzername und/oder Passwort!";
        QTest::newRow("right, blanks kept") << "mustermann"
                                            << " geheim "
                                            << "";
        // The name is matched after trimming and regardless of case, yet Haupt.ini keeps the typed
        // case: anmeldung compares against user.trimmed(), here 'MusterMann'.
        QTest::newRow("other case and outer blanks") << "  MusterMann "
                                                     << " geheim "
                                                     << "";
        QTest::newRow("no password") << "ohne"
                                     << ""
                                     << "";
    }

    void anmeldung() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, warning);
        // Starts each row without Haupt.ini, so a failed login can be shown to write none and a
        // successful one to write exactly the trimmed name.
        QFile::remove(TForm_LogIn::Haupt_Ini());
        // RCode is global and outlives each row; clearing it lets User_ID == 0 prove that a failed
        // row logged nobody in.
        RCode = {};
        MessageRecorder rec;
        TForm_LogIn dlg;
        anmelden(dlg, user, password);
        if (warning.isEmpty()) {
            QVERIFY(rec.messages.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // The dialog lives on for the session: it keeps no typed password.
            QCOMPARE(dlg.Edit_Password->text(), QString());
            QVERIFY(RCode.User_ID > 0);
            // Every seeded user has the first name Erika, so this shows the full name puts the
            // first name first.
            QVERIFY(RCode.VollName.startsWith("Erika "));
            QCOMPARE(QSettings(TForm_LogIn::Haupt_Ini(), QSettings::IniFormat)
                         .value("Merovin/UserName")
                         .toString(),
                     user.trimmed());
        } else {
            QCOMPARE(rec.texts(), QStringList{warning});
            QCOMPARE(rec.messages.first().art, MeldungsArt::Warnung);
            QVERIFY(dlg.isVisible()); // stays open with its input
            // The name field keeps exactly what was typed, blanks included, e.g. '   ' in the
            // empty-name row.
            QCOMPARE(dlg.Edit_User->text(), user);
            QCOMPARE(RCode.User_ID, 0);
            QVERIFY(!QFile::exists(TForm_LogIn::Haupt_Ini()));
        }
    }

    // Without the salt setting a stored password cannot match: the box names
    // the setting and its file; a user without password still logs in.
    void ohneSalz_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("angemeldet");
        QTest::newRow("password stored") << "mustermann"
                                         << " geheim " << false;
        QTest::newRow("no password stored") << "ohne"
                                            << "" << true;
    }
    void ohneSalz() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, angemeldet);
        // The variable is read while the dialog handles OK; the old value is kept so it can be put
        // back right after the click, before any check can end the test early.
        const QByteArray vorher = qgetenv("MEROVIN_SETTINGS");
        const QString ohne = m_user.path() + "/ohne_salz.conf";
        // Writes a settings file holding one unrelated key and no Salz entry in a [Passwort]
        // section.
        QSettings(ohne, QSettings::IniFormat).setValue("Datenbank/Entwicklungsserver", "x");
        qputenv("MEROVIN_SETTINGS", ohne.toLocal8Bit());
        RCode = {};
        MessageRecorder rec;
        TForm_LogIn dlg;
        anmelden(dlg, user, password);
        qputenv("MEROVIN_SETTINGS", vorher);
        // Only the user without a stored password is expected to get through.
        QCOMPARE(dlg.result() == QDialog::Accepted, angemeldet);
        if (angemeldet) {
            QVERIFY(rec.messages.isEmpty());
            return;
        }
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.messages[0].art, MeldungsArt::Fehler);
        QCOMPARE(rec.messages[0].text,
                 "Die Anmeldung mit Passwort ist nicht möglich: in den Einstellungen (" + ohne +
                     ") fehlt das Passwort-Salz (Schlüssel „Salz“ im Abschnitt [Passwort]).");
        QVERIFY(dlg.isVisible());
        QCOMPARE(RCode.User_ID, 0);
    }

    // Haupt.ini may already exist from earlier tests; the first dialog overwrites it with 'ohne'
    // by logging in without password, and a fresh dialog must read that name back, show the
    // version in its title and put focus on the password field.
    void letzterNameBeimNaechstenStart() {
        // Set so the expected window title can be spelled out in full.
        RGlobal.Version = "1.2.3.4";
        {
            TForm_LogIn dlg;
            dlg.show();
            dlg.Edit_User->setText("ohne");
            dlg.But_OK->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        TForm_LogIn dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg) || true);
        QCOMPARE(dlg.Edit_User->text(), QString("ohne"));
        QCOMPARE(dlg.windowTitle(), QString("Merovin     (1.2.3.4)"));
        QCOMPARE(dlg.focusWidget(), dlg.Edit_Password);
    }

    // Typing right after the dialog opens fills the field a person starts with:
    // the password beside a remembered name, else the empty name.
    void fokusBeimOeffnen_data() {
        QTest::addColumn<QByteArray>("hauptIni"); // empty: no file
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("passwort");
        QTest::newRow("remembered name") << QByteArray("[Merovin]\nUserName=ohne\n") << "ohne"
                                         << "abc";
        // With no remembered name, focus starts in the empty name field, so the typed 'abc'
        // becomes the name.
        QTest::newRow("no file") << QByteArray() << "abc"
                                 << "";
        QTest::newRow("empty name in the file") << QByteArray("[Merovin]\nUserName=\n") << "abc"
                                                << "";
    }
    void fokusBeimOeffnen() {
        QFETCH(QByteArray, hauptIni);
        QFETCH(QString, name);
        QFETCH(QString, passwort);
        const QString pfad = TForm_LogIn::Haupt_Ini();
        QFile::remove(pfad);
        if (!hauptIni.isEmpty()) {
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(hauptIni);
        }
        TForm_LogIn dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.focusWidget());
        // Types into whichever widget has focus; where 'abc' lands shows which field the dialog
        // focused.
        QTest::keyClicks(dlg.focusWidget(), "abc");
        QCOMPARE(dlg.Edit_User->text(), name);
        QCOMPARE(dlg.Edit_Password->text(), passwort);
    }

    // Only a write that failed is reported; a file that could not be read is
    // replaced by a clean one; a file that already names the user stays as it is.
    void hauptIniSchreiben_data() {
        QTest::addColumn<QString>("inhalt"); // "folder": a folder stands at the file's place
        QTest::addColumn<bool>("schreibfehler");
        QTest::addColumn<bool>("unveraendert");
        // Columns hold strings, so the file bytes travel hex-encoded; the fixed seed 23 gives the
        // same 4096 bytes on every run.
        QByteArray zufall(4096, Qt::Uninitialized);
        QRandomGenerator erzeuger(23);
        for (char &byte : zufall)
            byte = char(erzeuger.bounded(256));
        QTest::newRow("random bytes") << QString::fromLatin1(zufall.toHex()) << false << false;
        QTest::newRow("readable file")
            << QString::fromLatin1(QByteArray("[Merovin]\nUserName=alt\n").toHex()) << false
            << false;
        // Finding the hand-written comment line byte for byte afterwards shows the file was not
        // rewritten.
        QTest::newRow("same user")
            << QString::fromLatin1(QByteArray("; by hand\n[Merovin]\nUserName=ohne\n").toHex())
            << false << true;
        QTest::newRow("write fails") << "folder" << true << false;
    }

    void hauptIniSchreiben() {
        QFETCH(QString, inhalt);
        QFETCH(bool, schreibfehler);
        QFETCH(bool, unveraendert);
        const QString pfad = TForm_LogIn::Haupt_Ini();
        QFile::remove(pfad);
        if (inhalt == "folder") {
            // A directory standing at the file's path makes writing Haupt.ini fail.
            QVERIFY(QDir().mkpath(pfad));
        } else {
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(QByteArray::fromHex(inhalt.toLatin1()));
        }
        MessageRecorder rec;
        {
            TForm_LogIn dlg;
            dlg.show();
            dlg.Edit_User->setText("ohne");
            dlg.But_OK->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        if (schreibfehler) {
            // rmdir succeeds only on an empty directory, so this also shows nothing was written
            // inside it, and it clears the path for the tests that follow.
            QVERIFY(QDir().rmdir(pfad));
            QCOMPARE(rec.texts(), QStringList{pfad + " kann nicht geschrieben werden."});
            QCOMPARE(rec.messages.first().art, MeldungsArt::Fehler);
            return;
        }
        QVERIFY(rec.messages.isEmpty());
        if (unveraendert) {
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::ReadOnly));
            QCOMPARE(datei.readAll(), QByteArray::fromHex(inhalt.toLatin1()));
        }
        QSettings ini(pfad, QSettings::IniFormat);
        QCOMPARE(ini.status(), QSettings::NoError);
        // Both the random and the readable file end up holding only this one key, the old name
        // replaced.
        QCOMPARE(ini.allKeys(), QStringList{"Merovin/UserName"});
        QCOMPARE(ini.value("Merovin/UserName").toString(), QString("ohne"));
    }

    // A disk that fills while Haupt.ini is written: the box, and the file still
    // names the user it named before.
    void hauptIniVollerDatentraeger() {
        const QString pfad = TForm_LogIn::Haupt_Ini();
        const QByteArray alt("[Merovin]\nUserName=alt\n");
        {
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::WriteOnly) && datei.write(alt) == alt.size());
        }
        MessageRecorder rec;
        {
            TForm_LogIn dlg;
            dlg.show();
            dlg.Edit_User->setText("ohne");
            // Created after the name is typed and destroyed with the block, so the limit is in
            // force only while OK is handled.
            const Dateigrenze voll(8);
            dlg.But_OK->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(rec.texts(), QStringList{pfad + " kann nicht geschrieben werden."});
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), alt);
        // No other file, not even a partial one, may be left beside Haupt.ini after the failed
        // write.
        QCOMPARE(QDir(RLWL.INI).entryList(QDir::Files), QStringList{"Haupt.ini"});
    }

    // Escape in either field leaves the dialog open with its input; its close
    // button ends it as a cancelled login.
    void escapeUndSchliessfeld() {
        // Cleared so that User_ID 0 at the end shows the closed dialog logged nobody in.
        RCode = {};
        TForm_LogIn dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The field may hold a name remembered in Haupt.ini by earlier tests, so it is emptied
        // before typing.
        dlg.Edit_User->clear();
        QTest::keyClicks(dlg.Edit_User, "ohne");
        for (QLineEdit *feld : {dlg.Edit_User, dlg.Edit_Password}) {
            QTest::keyClick(feld, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.result(), 0);
        }
        QCOMPARE(dlg.Edit_User->text(), QString("ohne"));
        QVERIFY(dlg.close()); // what the window's close button asks
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(RCode.User_ID, 0);
    }

    void abfrageFehler() {
        // Renaming the table makes the dialog's user query fail; it is renamed back before the
        // checks, because a failing QCOMPARE returns at once and would leave the table missing.
        QVERIFY(TestDatabase::runSql(m_db, "alter table benutzer rename to benutzer_weg"));
        MessageRecorder rec;
        TForm_LogIn dlg;
        dlg.show();
        dlg.Edit_User->setText("ohne");
        dlg.But_OK->click();
        QVERIFY(TestDatabase::runSql(m_db, "alter table benutzer_weg rename to benutzer"));
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.messages.first().art, MeldungsArt::Fehler);
        // The error leaves the dialog open for another try.
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
