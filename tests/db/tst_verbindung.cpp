/*
 * Checks how the global data module reads the server entry from Merovin.ini in the folder held in
 * RLWL.EXE and connects with it. init points RLWL.EXE at a temporary folder and deletes any
 * earlier ini, so every test starts as a first start. writeServer puts an entry there, and
 * connectWith builds and deletes TDM_Global as the start does, reporting whether
 * RGlobal.SQL_Server opened. The globals ApplicationTag and RGlobal carry the outcome from the
 * module to the tests. Tests that call TESTDB_REQUIRE use the test cluster named by PGHOST and
 * PGPORT.
 */
#include "core/Data_Global.h"
#include "core/Global.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestVerbindung : public QObject {
    Q_OBJECT

    QTemporaryDir m_exe;

    // RLWL.EXE ends in a slash (see init), so this is the file inside that folder.
    QString ini() const { return RLWL.EXE + "Merovin.ini"; }

    void writeServer(const QString &server) {
        QSettings s(ini(), QSettings::IniFormat);
        s.setValue("Dantenbank/Server", server);
        s.sync();
    }

    // Creates the module as the start does; true when it connected.
    bool connectWith(MessageRecorder &rec) {
        // Set to 1 before every start because a failed start leaves -1, and one test must not see
        // the previous test's value. Open only counts when the module also left it at 1.
        ApplicationTag = 1;
        TDM_Global *dm = new TDM_Global(nullptr);
        const bool open = RGlobal.SQL_Server.isOpen() && ApplicationTag == 1;
        if (open) {
            QSqlQuery q(RGlobal.SQL_Server);
            // The session's database and application_name show where the entry led;
            // socketVerbindung expects Merovin and Test_Application.
            q.exec("select current_database(), current_setting('application_name')");
            q.next();
            m_database = q.value(0).toString();
            m_application = q.value(1).toString();
        }
        delete dm;
        // rec is not used here, but the tests read from it the messages shown while the module
        // started.
        Q_UNUSED(rec);
        return open;
    }
    QString m_database, m_application;

private slots:
    void init() {
        // The trailing slash is needed because ini() appends the file name directly.
        RLWL.EXE = m_exe.path() + u'/';
        // Removes the file an earlier test left, so each test starts without one.
        QFile::remove(ini());
    }

    void serverEintrag_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Without a port the entry gets 5432. Brackets around an IPv6 address are dropped, and a
        // path before the colon is kept as the socket folder.
        QTest::newRow("name") << "db.firma.de" << true << "db.firma.de" << 5432;
        QTest::newRow("name and port") << "server1:5433" << true << "server1" << 5433;
        QTest::newRow("v4") << "127.0.0.1:6000" << true << "127.0.0.1" << 6000;
        QTest::newRow("v6") << "[::1]:6000" << true << "::1" << 6000;
        QTest::newRow("socket") << "/run/pg:5444" << true << "/run/pg" << 5444;
        // An entry that could carry extra connection options, through a blank, a quote or a
        // semicolon, is refused whole rather than cut short. A port above 65535, such as 70000, is
        // refused too.
        QTest::newRow("option after blank") << "localhost dbname=postgres" << false << "" << 0;
        QTest::newRow("quote") << "host' dbname='x" << false << "" << 0;
        QTest::newRow("option in port") << "localhost:5432 sslmode=disable" << false << "" << 0;
        QTest::newRow("semicolon") << "localhost;sslmode=disable" << false << "" << 0;
        QTest::newRow("port out of range") << "localhost:70000" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("socket with blank") << "/tmp/a b" << false << "" << 0;
    }

    void serverEintrag() {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto a = Server_Zerlegen(entry);
        QCOMPARE(a.has_value(), valid);
        if (valid) {
            QCOMPARE(a->host, host);
            QCOMPARE(a->port, port);
        }
    }

    void ersterStartOhneIni() {
        MessageRecorder rec;
        QVERIFY(!connectWith(rec));
        QCOMPARE(rec.texts(), QStringList{"Keine Verbindung zum Server!"});
        // A start without an ini writes the placeholder XXX as the server and ends with
        // ApplicationTag at -1.
        QCOMPARE(ApplicationTag, -1);
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("Dantenbank/Server").toString(),
                 QString("XXX"));
        QVERIFY(!RGlobal.Development_Server);
    }

    void beschaedigteIni_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("ordner"); // a folder in the file's place cannot be read
        QTest::addColumn<QString>("meldung");
        QByteArray zufall(4096, Qt::Uninitialized);
        // The fixed seed 43 gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator zahlen(43);
        for (char &c : zufall)
            c = char(zahlen.bounded(256));
        const QString beschaedigt = "Merovin.ini ist beschädigt; die Datei bleibt unverändert.";
        QTest::newRow("random bytes") << zufall << false << beschaedigt;
        // The explicit length 28 keeps the four zero bytes. The text before them is 12+1+10+1 = 24
        // bytes, and without a length the array would end at the first zero.
        QTest::newRow("zero bytes after the entry")
            << QByteArray("[Dantenbank]\nServer=db1\n\0\0\0\0", 28) << false << beschaedigt;
        QTest::newRow("unreadable")
            << QByteArray() << true << "Merovin.ini kann nicht gelesen werden.";
    }

    // The start ends as without a server, and the file stays as it was.
    void beschaedigteIni() {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, ordner);
        QFETCH(QString, meldung);
        if (ordner) {
            // mkpath makes a folder named Merovin.ini, which cannot be read as a file.
            QVERIFY(QDir().mkpath(ini()));
        } else {
            QFile datei(ini());
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(inhalt);
        }
        MessageRecorder rec;
        QVERIFY(!connectWith(rec));
        // The expected message starts with the full folder path from RLWL.EXE.
        QCOMPARE(rec.texts(), QStringList{RLWL.EXE + meldung});
        QCOMPARE(ApplicationTag, -1);
        if (ordner) {
            QVERIFY(QFileInfo(ini()).isDir());
            // Removed here because QFile::remove in init does not delete a folder.
            QVERIFY(QDir(ini()).removeRecursively());
        } else {
            QFile datei(ini());
            QVERIFY(datei.open(QIODevice::ReadOnly));
            // The bytes match exactly, so the start neither repaired nor rewrote the damaged file.
            QCOMPARE(datei.readAll(), inhalt);
        }
    }

    void socketVerbindung() {
        TESTDB_REQUIRE();
        writeServer(qEnvironmentVariable("PGHOST") + ":" + qEnvironmentVariable("PGPORT"));
        MessageRecorder rec;
        QVERIFY(connectWith(rec));
        QVERIFY(rec.messages.isEmpty());
        QCOMPARE(m_database, QString("Merovin"));
        QCOMPARE(m_application, QString("Test_Application"));
        // Written back unchanged.
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("Dantenbank/Server").toString(),
                 qEnvironmentVariable("PGHOST") + ":" + qEnvironmentVariable("PGPORT"));
    }

    // An entry that is there already is read as it stands and the file is not
    // rewritten, so what else it holds stays too.
    void vorhandenerEintragBleibt() {
        TESTDB_REQUIRE();
        // The comment line, the CRLF endings and the blanks around = would show any rewrite of the
        // file.
        const QByteArray inhalt =
            "; Server des Büros\r\n[Dantenbank]\r\nServer = " + qgetenv("PGHOST") + ":" +
            qgetenv("PGPORT") + "\r\n";
        {
            QFile datei(ini());
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(inhalt);
        }
        MessageRecorder rec;
        QVERIFY(connectWith(rec));
        QVERIFY(rec.messages.isEmpty());
        QFile datei(ini());
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), inhalt);
    }

    void eingeschleusteOptionen() {
        TESTDB_REQUIRE();
        // Valid options behind a valid socket folder never reach the driver.
        writeServer(qEnvironmentVariable("PGHOST") + ":" + qEnvironmentVariable("PGPORT") +
                    " dbname=postgres");
        MessageRecorder rec;
        // The whole entry is refused, so the start ends as with no server.
        QVERIFY(!connectWith(rec));
        QCOMPARE(rec.texts(), QStringList{"Keine Verbindung zum Server!"});
    }

    void zertifikat_data() {
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<bool>("connects");
        QTest::newRow("own authority") << qEnvironmentVariable("PGSSLROOTCERT") << true;
        QTest::newRow("foreign authorities") << "/etc/ssl/certs/ca-certificates.crt" << false;
    }

    void zertifikat() {
        TESTDB_REQUIRE();
        QFETCH(QString, rootCert);
        QFETCH(bool, connects);
        // Saved so it can be put back before the comparisons. A failing QCOMPARE returns at once
        // and would otherwise leave the variable set for later tests.
        const QByteArray before = qgetenv("PGSSLROOTCERT");
        qputenv("PGSSLROOTCERT", rootCert.toLocal8Bit());
        writeServer("127.0.0.1:" + qEnvironmentVariable("PGPORT"));
        MessageRecorder rec;
        const bool ok = connectWith(rec);
        qputenv("PGSSLROOTCERT", before);
        QCOMPARE(ok, connects);
        // A refused certificate gives exactly one message.
        QCOMPARE(rec.messages.size(), connects ? 0 : 1);
    }

    void entwicklungsserver_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("development");
        // The comparison with the configured name is case sensitive, so DevBox does not count.
        QTest::newRow("same name") << "devbox" << true;
        QTest::newRow("other case") << "DevBox" << false;
        QTest::newRow("other server") << "prod" << false;
    }

    void entwicklungsserver() {
        QFETCH(QString, server);
        QFETCH(bool, development);
        QTemporaryDir conf;
        const QString path = conf.path() + "/Merovin.conf";
        {
            // The braces end s here, so the file is written before the module reads it.
            QSettings s(path, QSettings::IniFormat);
            s.setValue("Datenbank/Entwicklungsserver", "devbox");
        }
        const QByteArray before = qgetenv("MEROVIN_SETTINGS");
        qputenv("MEROVIN_SETTINGS", path.toLocal8Bit());
        writeServer(server);
        MessageRecorder rec;
        // Only the development flag is compared, so whether the start connects does not matter
        // here.
        connectWith(rec);
        // Put back before the comparison for the same reason as in zertifikat.
        qputenv("MEROVIN_SETTINGS", before);
        QCOMPARE(RGlobal.Development_Server, development);
    }
};

QTEST_MAIN(TestVerbindung)
#include "tst_verbindung.moc"
