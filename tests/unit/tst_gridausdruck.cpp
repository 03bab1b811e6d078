/*
 * Tests GridAusdruck, which parses a computed-column expression once and then evaluates it any
 * number of times. Field values are fetched through a callback by the field's index in the
 * program's field list. Arithmetic runs on GridZahl, so decimal sums are exact. An empty or
 * unknown field, a division by zero or a syntax error gives an empty result instead of a number.
 */
#include "platform/GridAusdruck.h"

#include <QtTest>

// Computed columns over the fields Menge 3, Preis 2.5, Rabatt 0 and an empty Leer.
class TestGridAusdruck : public QObject {
    Q_OBJECT
private slots:
    void auswerten_data() {
        QTest::addColumn<QString>("ausdruck");
        QTest::addColumn<QString>("ergebnis"); // empty: nothing
        QTest::newRow("product") << "Preis*Menge"
                                 << "7.5";
        QTest::newRow("precedence") << "1+Preis*Menge-2"
                                    << "6.5";
        // Division groups from the left: (12/3)/2 = 2, not 12/(3/2) = 8.
        QTest::newRow("left to right") << "12/Menge/2"
                                       << "2";
        QTest::newRow("parentheses") << "(1 + Preis) * Menge"
                                     << "10.5";
        // -3 - (-2) = -1; a minus after an operator is read as a sign.
        QTest::newRow("unary minus") << "-Menge - -2"
                                     << "-1";
        QTest::newRow("field twice") << "Menge*Menge+Menge"
                                     << "12";
        // With GridZahl, 0.1+0.2 is exactly 0.3, which it would not be with doubles.
        QTest::newRow("exact decimals") << "0.1+0.2"
                                        << "0.3";
        QTest::newRow("empty field") << "Leer*2"
                                     << "";
        QTest::newRow("unknown field") << "Gewicht*2"
                                       << "";
        QTest::newRow("division by zero") << "Menge/Rabatt"
                                          << "";
        QTest::newRow("open parenthesis") << "(Menge*2"
                                          << "";
        QTest::newRow("dangling operator") << "Menge*"
                                           << "";
        // Two operands without an operator between them are a syntax error, not a product.
        QTest::newRow("trailing text") << "Menge 2"
                                       << "";
        QTest::newRow("blank") << "  "
                               << "";
    }

    void auswerten() {
        QFETCH(QString, ausdruck);
        QFETCH(QString, ergebnis);
        // "Leer" maps to nullopt to model an empty cell; "Gewicht" is absent, and value() then
        // also returns nullopt.
        const QMap<QString, std::optional<GridZahl>> felder{{"Menge", GridZahl::ausText("3")},
                                                            {"Preis", GridZahl::ausText("2.5")},
                                                            {"Rabatt", GridZahl::ausText("0")},
                                                            {"Leer", std::nullopt}};
        const GridAusdruck programm(ausdruck);
        // The callback gets an index into programm.felder(), so the name at that position is
        // looked up in the map.
        const auto feldWert = [&](int feld) {
            return felder.value(programm.felder().at(feld), std::nullopt);
        };
        const auto wert = programm.auswerten(feldWert);
        // When a number is expected but wert is empty, the default GridZahl is compared, so the
        // mismatch is reported instead of dereferencing an empty optional.
        if (ergebnis.isEmpty())
            QVERIFY(!wert);
        else
            QCOMPARE(wert ? *wert : GridZahl(), *GridZahl::ausText(ergebnis));
        // Evaluated again, the same program gives the same result.
        QCOMPARE(programm.auswerten(feldWert), wert);
    }
};

// No QApplication is created; the tests need no event loop or widgets.
QTEST_APPLESS_MAIN(TestGridAusdruck)
#include "tst_gridausdruck.moc"
