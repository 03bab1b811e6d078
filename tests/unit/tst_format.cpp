/*
 * Tests the German display formats for dates, times and numbers, and the decimal type's parsing of
 * German input and of machine text. Format::Zahl takes machine text with a dot, rounds it half
 * away from zero and groups the thousands with dots. Waehrung always shows four decimals followed
 * by the currency symbol. Dezimal::ausDeutsch accepts only German grouping, while ausText reads
 * the driver's text and keeps its scale for up to 38 digits.
 */
#include "core/Dezimal.h"
#include "core/Format.h"

#include <QtTest>

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void datumZeit() {
        // 5 March 2026 is a Thursday, which dayName(4) names in Qt's count where Monday is 1.
        const QDate d(2026, 3, 5);
        QCOMPARE(Format::DatumKurz(d), QString("05.03.2026"));
        QCOMPARE(Format::ZeitKurz(QTime(7, 4, 9)), QString("07:04"));
        QCOMPARE(Format::ZeitLang(QTime(17, 4, 9)), QString("17:04:09"));
        QCOMPARE(Format::DatumZeit(QDateTime(d, QTime(23, 59, 1))), QString("05.03.2026 23:59:01"));
        // An invalid date gives empty text rather than a placeholder.
        QCOMPARE(Format::DatumKurz(QDate()), QString());
        // Day and month names come from the system; the form is fixed.
        const QString lang = Format::DatumLang(d);
        // Only the shape "<day>, 5. <month> 2026" is checked, because the names depend on the
        // system locale.
        QVERIFY2(lang.endsWith(". " + QLocale::system().standaloneMonthName(3) + " 2026"),
                 qPrintable(lang));
        QVERIFY(lang.startsWith(QLocale::system().dayName(4) + ", 5"));
    }

    void zahl_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouping") << "1234567.5" << 2 << "1.234.567,50";
        // Rounding half away from zero turns 0.125 into 0,13; rounding half to even would give
        // 0,12.
        QTest::newRow("half away from zero") << "0.125" << 2 << "0,13";
        QTest::newRow("negative half") << "-0.125" << 2 << "-0,13";
        // 999.995 rounds up into a new thousands group: "1.000,00".
        QTest::newRow("carry") << "999.995" << 2 << "1.000,00";
        // -0.004 rounds to zero and the minus sign is dropped.
        QTest::newRow("negative zero") << "-0.004" << 2 << "0,00";
        QTest::newRow("no decimals") << "1000" << 0 << "1.000";
        QTest::newRow("leading dot") << ".5" << 1 << "0,5";
        // Invalid machine text gives an empty string, never a partly read number.
        QTest::newRow("garbage") << "12a" << 2 << "";
    }

    void zahl() {
        QFETCH(QString, machine);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Format::Zahl(machine, decimals), text);
    }

    void waehrung_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("text");
        // Amounts always carry four decimals and a trailing blank, and the symbol from
        // Waehrungssymbol is appended after it.
        QTest::newRow("positive") << "1234.5"
                                  << "1.234,5000 ";
        QTest::newRow("negative") << "-0.01"
                                  << "-0,0100 ";
        QTest::newRow("zero") << "0"
                              << "0,0000 ";
    }

    void waehrung() {
        QFETCH(QString, machine);
        QFETCH(QString, text);
        const auto betrag = Dezimal::ausText(machine);
        QVERIFY(betrag);
        QCOMPARE(Format::Waehrung(*betrag), text + Format::Waehrungssymbol());
    }

    void ausDeutsch_data() {
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("machine");
        QTest::newRow("grouped") << "1.234,5"
                                 << "1234.5";
        QTest::newRow("plain") << "-12,25"
                               << "-12.25";
        QTest::newRow("integer") << "7"
                                 << "7";
        // "12.34,5" has a group of two digits after the dot, so it is rejected.
        QTest::newRow("bad grouping") << "12.34,5"
                                      << "";
        QTest::newRow("comma only decimals") << ",5"
                                             << "0.5";
        // A dot is read only as a thousands separator; "5" is no group of three, so machine text
        // does not pass as German.
        QTest::newRow("machine form is not German") << "1.5"
                                                    << "";
        QTest::newRow("letters") << "zwölf"
                                 << "";
    }

    void ausDeutsch() {
        QFETCH(QString, german);
        QFETCH(QString, machine);
        const auto zahl = Dezimal::ausDeutsch(german);
        QCOMPARE(zahl ? zahl->text() : QString(), machine);
    }

    // The driver's machine text read back with its scale, and as the double
    // that reading the text gives.
    void ausText_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("text"); // empty: not a number
        // The scale is kept, so trailing zeros stay in the text.
        QTest::newRow("amount") << "-1234.5000"
                                << "-1234.5000";
        QTest::newRow("blanks and plus") << " +12.5 "
                                         << "12.5";
        QTest::newRow("leading zeros") << "000123.0450"
                                       << "123.0450";
        // Up to 38 significant digits are kept whole; the 39-digit row is not a number.
        QTest::newRow("18 digits") << "123456789012345678"
                                   << "123456789012345678";
        QTest::newRow("19 digits") << "1234567890123456789"
                                   << "1234567890123456789";
        QTest::newRow("38 digits") << "12345678901234567890123456789.012345678"
                                   << "12345678901234567890123456789.012345678";
        QTest::newRow("39 digits") << "123456789012345678901234567890123456789"
                                   << "";
        // 2^53+1 has no exact double, yet the text form keeps every digit.
        QTest::newRow("beyond 2^53") << "9007199254740993"
                                     << "9007199254740993";
        // Decimals beyond 18 are cut without rounding: "...567891" keeps "...5678", where rounding
        // would give "...5679".
        QTest::newRow("decimals beyond 18 dropped") << "0.12345678901234567891"
                                                    << "0.123456789012345678";
        QTest::newRow("small") << "-0.0001"
                               << "-0.0001";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        QTest::newRow("point only") << "."
                                    << "";
    }

    void ausText() {
        QFETCH(QString, machine);
        QFETCH(QString, text);
        const auto zahl = Dezimal::ausText(machine);
        QCOMPARE(zahl ? zahl->text() : QString(), text);
        if (zahl)
            QVERIFY(zahl->alsDouble() == text.toDouble()); // exactly, not fuzzily
    }
};

QTEST_MAIN(TestFormat)
#include "tst_format.moc"
