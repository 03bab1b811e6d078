/*
 * Tests the filter helpers that turn a template containing ~likeV~ or ~V~ placeholders and a
 * user's value into SQL text plus bound parameters. It also covers the combo-box pre-filter list
 * and the tree filter that collects checked child values into condition lines. The data rows fix
 * how a leading "&" or "%" splits a value into an and-list or an or-list, how doubled markers and
 * quotes behave, and that every value reaches the query only as a :fpN parameter. A
 * TParameterNummern passed through consecutive calls keeps the parameter names unique across one
 * query.
 */
#include "core/Fehler.h"
#include "framework/FilterUtil.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QtTest>

using Params = QList<QPair<QString, QString>>;
// Registers Params as a metatype so it can serve as a QTest data column; QFETCH needs this for the
// params column.
Q_DECLARE_METATYPE(Params)

class TestFilterUtil : public QObject {
    Q_OBJECT
private slots:
    void bedingung_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Params>("params");
        const QString bv = "and a.Bauvorhaben ~likeV~ ";
        const QString like1 = "and a.Bauvorhaben ILIKE (:fp1) ESCAPE '' ";
        const QString like2 = "and a.Bauvorhaben ILIKE (:fp2) ESCAPE '' ";
        // A value of blanks only yields empty text and no parameters, so the condition drops out
        // of the query entirely.
        QTest::newRow("empty") << bv << "  "
                               << "" << Params{};
        // A value made only of list markers has no item left once the markers are taken away, and
        // it also yields nothing.
        for (const char *nur : {"&&", "%%", "&&&", "%%%", "&", "%"})
            QTest::newRow(qPrintable(QString("only ") + nur)) << bv << nur << "" << Params{};
        QTest::newRow("single value") << bv << " Neubau " << like1 << Params{{":fp1", "%Neubau%"}};
        // A leading "&" makes an and-list. Each item gets its own ILIKE inside "(1=1 ...)", the
        // parameters are numbered :fp1, :fp2 in order, and each item is wrapped in "%" on both
        // sides.
        QTest::newRow("and list") << bv << "&Neubau&Halle"
                                  << " and ((1=1 " + like1 + ") and (1=1 " + like2 + "))"
                                  << Params{{":fp1", "%Neubau%"}, {":fp2", "%Halle%"}};
        QTest::newRow("or list") << bv << "%Neubau%Halle"
                                 << " and ((1=1 " + like1 + ") or (1=1 " + like2 + "))"
                                 << Params{{":fp1", "%Neubau%"}, {":fp2", "%Halle%"}};
        // Blank items are skipped without using up a number, so "Halle" still gets :fp1.
        QTest::newRow("blank first item")
            << bv << "& &Halle"
            << " and ((1=1 " + like1 + "))" << Params{{":fp1", "%Halle%"}};
        // Inside a plain value a doubled marker is removed and the two halves are joined, so
        // "Neu&&bau" searches for "Neubau".
        QTest::newRow("doubled markers join")
            << bv << "Neu&&bau" << like1 << Params{{":fp1", "%Neubau%"}};
        QTest::newRow("single & inside stays")
            << bv << "Müller & Sohn" << like1 << Params{{":fp1", "%Müller & Sohn%"}};
        QTest::newRow("wildcard % inside stays")
            << bv << "a%b" << like1 << Params{{":fp1", "%a%b%"}};
        // Quotes protect markers: "x&y" stays one item. In the next row a doubled quote inside
        // quotes gives one quote character, and the text after the closing quote starts a new item
        // ("c").
        QTest::newRow("quoted item keeps the marker")
            << bv << "&\"x&y\"&z"
            << " and ((1=1 " + like1 + ") and (1=1 " + like2 + "))"
            << Params{{":fp1", "%x&y%"}, {":fp2", "%z%"}};
        QTest::newRow("quoted item with doubled quote and tail")
            << bv << "%\"a\"\"b\"c"
            << " and ((1=1 " + like1 + ") or (1=1 " + like2 + "))"
            << Params{{":fp1", "%a\"b%"}, {":fp2", "%c%"}};
        // An unterminated quote runs to the end of the value and still counts as one item.
        QTest::newRow("unterminated quote")
            << bv << "&\"abc"
            << " and ((1=1 " + like1 + "))" << Params{{":fp1", "%abc%"}};
        QTest::newRow("apostrophe kept")
            << bv << "O'Brien" << like1 << Params{{":fp1", "%O'Brien%"}};
        QTest::newRow("SQL words kept") << bv << "xCREATEy Delete From z TrUnCaTe" << like1
                                        << Params{{":fp1", "%xCREATEy Delete From z TrUnCaTe%"}};
        // The value appears only in the parameter list; the condition text is the same ILIKE line
        // as for any other single value.
        QTest::newRow("hostile value is only a parameter")
            << bv << "'; drop table kunden;--" << like1
            << Params{{":fp1", "%'; drop table kunden;--%"}};
        // A plain ~V~ (also written ~v~) becomes a parameter without wildcards, and both places
        // share the single :fp1.
        QTest::newRow("plain placeholder twice shares one value")
            << "and (a.x = ~V~ or a.y = ~v~)"
            << "7"
            << "and (a.x = :fp1 or a.y = :fp1)" << Params{{":fp1", "7"}};
    }

    void bedingung() {
        QFETCH(QString, vorlage);
        QFETCH(QString, wert);
        QFETCH(QString, text);
        QFETCH(Params, params);
        // A fresh counter for each row, so every row's first parameter is :fp1.
        TParameterNummern nummern;
        const TFilterBedingung b = Filter_ErzeugeBedingung(vorlage, wert, nummern);
        QCOMPARE(b.text, text);
        QCOMPARE(b.parameter, params);
    }

    void nummernUeberDenLauf() {
        TParameterNummern nummern;
        // The counter is shared: the first call takes :fp1, so the second call starts at :fp2.
        Filter_ErzeugeBedingung("and x ~likeV~", "a", nummern);
        const auto b = Filter_ErzeugeBedingung("and y ~likeV~", "b", nummern);
        QCOMPARE(b.parameter.first().first, QString(":fp2"));
    }

    void vorFilter() {
        QComboBox combo;
        // The combo keeps label and SQL line together; VorFilter_Zeilen returns the SQL lines in
        // the order they were added, the blank line unchanged.
        VorFilter_Add(&combo, "Alle", " ");
        VorFilter_Add(&combo, "Offen", "and a.Status = 1");
        QCOMPARE(combo.count(), 2);
        QCOMPARE(VorFilter_Zeilen(&combo), QStringList({" ", "and a.Status = 1"}));
    }

    // Column 0 of a top-level item selects its kind and column 3 holds the template. Kind 1 joins
    // the column-2 values of the checked children with commas, kind 2 chooses column 3 or column 4
    // by its own check state, and kind 3 combines the checked values into one number.
    void baum() {
        QTreeWidget tree;
        tree.setColumnCount(5);
        auto node = [](QTreeWidgetItem *parent, const QStringList &cols, bool ticked) {
            auto *item = new QTreeWidgetItem(parent, cols);
            item->setCheckState(FB_Name, ticked ? Qt::Checked : Qt::Unchecked);
            return item;
        };
        // Only the first ~V~ is filled, as the expected "and k in (4,7,9) ~V~" shows; the
        // unchecked child "c" with value 8 is left out.
        auto *ids =
            new QTreeWidgetItem(&tree, QStringList{"1", "Kunden", "", "and k in (~V~) ~V~"});
        node(ids, {"", "a", "4"}, true);
        node(ids, {"", "b", "7"}, true);
        node(ids, {"", "c", "8"}, false);
        node(ids, {"", "d", "9"}, true);
        // When no child is checked, the item produces no line at all.
        auto *leer = new QTreeWidgetItem(&tree, QStringList{"1", "Leer", "", "and z in (~V~)"});
        node(leer, {"", "x", "1"}, false);
        // The unchecked switch takes its column-4 text, "and s = 0".
        auto *sw = node(nullptr, {"2", "Schalter", "", "and s = 1", "and s = 0"}, false);
        tree.addTopLevelItem(sw);
        // The checked values 1, 2 and 8 are combined into 11, which goes into "and b & 11 > 0".
        auto *bits = new QTreeWidgetItem(&tree, QStringList{"3", "Bits", "", "and b & ~V~ > 0"});
        node(bits, {"", "1", "1"}, true);
        node(bits, {"", "2", "2"}, true);
        node(bits, {"", "8", "8"}, true);
        // A bits item with nothing checked also produces no line.
        auto *keineBits = new QTreeWidgetItem(&tree, QStringList{"3", "Nichts", "", "and n = ~V~"});
        node(keineBits, {"", "1", "1"}, false);
        // An empty kind column marks a caption, whose template never reaches the result.
        new QTreeWidgetItem(&tree, QStringList{"", "Beschriftung", "", "and nie"});

        QStringList zeilen;
        QVERIFY(FilterBaum_SQLErzeugen(&tree, zeilen));
        QCOMPARE(zeilen, QStringList({"and k in (4,7,9) ~V~", "and s = 0", "and b & 11 > 0"}));

        // "x" is not a known kind, so building the tree's SQL throws MerovinFehler.
        new QTreeWidgetItem(&tree, QStringList{"x", "kaputt"});
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, FilterBaum_SQLErzeugen(&tree, zeilen));
    }
};

QTEST_MAIN(TestFilterUtil)
#include "tst_filterutil.moc"
