// The exact decimal against PostgreSQL's own numeric arithmetic on the same inputs.

#include "core/Dezimal.h"
#include "core/Fehler.h"
#include "tests/db/DbTest.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Each case computes a result with Dezimal and the same result on the server from the same text,
// so both use identical decimal inputs.
class TestDezimal : public QObject {
    Q_OBJECT
    QSqlDatabase m_db;

    // Aborts the whole run with qFatal on a literal that does not parse, since only fixed literals
    // are passed.
    static Dezimal zahl(const char *text) {
        const auto z = Dezimal::ausText(QString::fromLatin1(text));
        if (!z)
            qFatal("not a number: %s", text);
        return *z;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_dezimal", TestDatabase::Level::Bootstrap);
        QVERIFY(m_db.isOpen());
    }

    // round(a × b × faktor, 2) on the exact product, rounded once.
    void produktGerundet_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("faktor");
        // The single rounding matters here: 200.33 × 1.5 = 300.495, and × 0.01 = 3.00495, which
        // rounds to 3.00. Rounding 300.495 first would give 300.50, then 3.005 and 3.01.
        QTest::newRow("rate of 200.33 at 1.5 %") << "200.33"
                                                 << "1.5"
                                                 << "0.01";
        QTest::newRow("rate of 100.50 at 1.0 %") << "100.50"
                                                 << "1.0"
                                                 << "0.01";
        // The product is exactly 100.005, a tie at the third place, so the client must round
        // halves the way numeric's round does.
        QTest::newRow("3 × 33.335") << "3"
                                    << "33.335"
                                    << "1";
        // 0.125 is a tie as well; the negative row checks the tie on −0.125.
        QTest::newRow("half of 0.25") << "0.5"
                                      << "0.25"
                                      << "1";
        QTest::newRow("negative half") << "-0.5"
                                       << "0.25"
                                       << "1";
        // −2.00 × 10.0049 = −20.0098, which rounds to −20.01.
        QTest::newRow("negative quantity") << "-2.00"
                                           << "10.0049"
                                           << "1";
        QTest::newRow("VAT 19 %") << "1234.5678"
                                  << "19.0"
                                  << "0.01";
        QTest::newRow("VAT on a correction") << "-84.03"
                                             << "19.0"
                                             << "0.01";
        QTest::newRow("discount 0") << "555.55"
                                    << "0"
                                    << "0.01";
        // Rounding to two places gives 1000000000000000.00, which has more integer digits than
        // numeric(19,4) allows. The result itself is not range-checked here.
        QTest::newRow("largest amount") << "999999999999999.9999"
                                        << "1"
                                        << "1";
        QTest::newRow("largest amount, negative") << "-999999999999999.9999"
                                                  << "99999.99"
                                                  << "0.01";
        // 0.0050 × 1.00 = 0.005000 is a tie at the third place.
        QTest::newRow("four decimals") << "0.0050"
                                       << "1.00"
                                       << "1";
    }
    void produktGerundet() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, faktor);
        // Dereferenced without a check, because every data row holds valid numbers.
        const Dezimal client =
            (*Dezimal::ausText(a) * *Dezimal::ausText(b) * *Dezimal::ausText(faktor)).gerundet(2);
        // Cast to text, so the server's own rendering is compared, trailing zeros and scale
        // included; the "discount 0" row yields "0.00".
        const QString server =
            dbtest::value(m_db, "select round(?::numeric * ?::numeric * ?::numeric, 2)::text",
                          {a, b, faktor})
                .toString();
        QCOMPARE(client.text(), server);
    }

    // Sums and differences keep every place, as numeric does.
    void summe_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("amounts") << "100.01"
                                 << "-0.0100";
        QTest::newRow("large") << "999999999999999.9999"
                               << "-999999999999999.9999";
        QTest::newRow("mixed scale") << "1.5"
                                     << "0.0001";
    }
    void summe() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QString server =
            dbtest::value(m_db, "select (?::numeric + ?::numeric)::text", {a, b}).toString();
        // The sum is compared as parsed Dezimal values, the difference as text. Only the
        // difference must therefore reproduce the server's scale, e.g. 1.5 − 0.0001 = "1.4999".
        QCOMPARE(*Dezimal::ausText(server), *Dezimal::ausText(a) + *Dezimal::ausText(b));
        QCOMPARE((*Dezimal::ausText(a) - *Dezimal::ausText(b)).text(),
                 dbtest::value(m_db, "select (?::numeric - ?::numeric)::text", {a, b}).toString());
    }

    // Every numeric(19,4) value is held exactly; beyond it is refused, never wrapped.
    void wertebereich() {
        const Dezimal groesste = zahl("999999999999999.9999");
        QCOMPARE(groesste.text(), QString("999999999999999.9999"));
        QVERIFY(!groesste.istNegativ());
        QVERIFY(groesste.passtIn(19, 4));
        // Sixteen integer digits are one more than numeric(19,4) leaves, and five decimal places
        // are one too many.
        QVERIFY(!zahl("1000000000000000").passtIn(19, 4));
        QVERIFY(!zahl("1.00005").passtIn(19, 4));
        // pruefen throws on the same out-of-range values that passtIn rejects.
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, zahl("1000000000000000").pruefen(19, 4));
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, zahl("0.12345").pruefen(19, 4));
        // The negative bound is in range and must not throw.
        zahl("-999999999999999.9999").pruefen(19, 4);
        // Forty nines are refused at parsing, so ausText returns no value.
        QVERIFY(!Dezimal::ausText(QString(40, u'9')));
        // A product that leaves the range must throw, not return a wrapped value.
        QVERIFY_THROWS_EXCEPTION(MerovinFehler,
                                 zahl("99999999999999999999") * zahl("99999999999999999999"));
        // The server accepts the same upper bound in numeric(19,4).
        QVERIFY(!dbtest::value(m_db, "select 999999999999999.9999::numeric(19,4)").isNull());
    }
};

QTEST_MAIN(TestDezimal)
#include "tst_dezimal.moc"
