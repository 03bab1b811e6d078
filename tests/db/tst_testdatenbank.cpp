// The suite's own databases: made from the tests' template whatever uses the
// cluster's "Merovin" beside them, and holding what a new installation holds.

#include "core/Passwort.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

class TestTestdatenbank : public QObject {
    Q_OBJECT

    // As a running program holds it.
    QSqlDatabase m_merovin;

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_merovin = TestDatabase::connect("Merovin", "programm");
        QVERIFY(m_merovin.isOpen());
    }

    void neueDatenbankNebenBenutztemMerovin_data() {
        QTest::addColumn<TestDatabase::Level>("level");
        QTest::newRow("bootstrap") << TestDatabase::Level::Bootstrap;
        QTest::newRow("full") << TestDatabase::Level::Full;
    }

    void neueDatenbankNebenBenutztemMerovin() {
        QFETCH(TestDatabase::Level, level);
        QSqlQuery offen(m_merovin);
        QVERIFY(offen.exec("BEGIN"));
        QVERIFY(offen.exec("SELECT count(*) FROM benutzer"));
        const QSqlDatabase db = TestDatabase::create("t_testdatenbank", level);
        QVERIFY(db.isOpen());
        QVERIFY(offen.exec("ROLLBACK"));

        // The first user logs in with the password the cluster's installation gave it.
        QFile datei(QFileInfo(qEnvironmentVariable("MEROVIN_SETTINGS")).path() +
                    "/erster-benutzer.txt");
        QVERIFY(datei.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString passwort =
            QString::fromUtf8(datei.readAll()).section("Passwort: ", 1).section('\n', 0, 0);
        QSqlQuery benutzer(db);
        QVERIFY(benutzer.exec("SELECT benutzername, password, aktiv FROM benutzer"));
        QVERIFY(benutzer.next());
        QCOMPARE(benutzer.value(0).toString(), QString("admin"));
        QCOMPARE(benutzer.value(1).toString(), Passwort_Hash(passwort));
        QCOMPARE(benutzer.value(2).toInt(), 1);
        QVERIFY(!benutzer.next());
        TestDatabase::drop("t_testdatenbank");
    }
};

QTEST_MAIN(TestTestdatenbank)
#include "tst_testdatenbank.moc"
