// What the grid shows for a fixture with umlauts, empty values, negative and
// rounding amounts, a computed column and dates: the rows of a find, a filter
// and a sort, the grouped rows with their group footers, and the footer sums,
// each written down as one line. The models are checked by
// QAbstractItemModelTester after every change.

#include "core/Global.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTest>

// Checks what the grid shows for a twelve-record list with umlauts, empty and invalid values,
// negative and rounding amounts, a computed column, dates and date-times. Liste builds the model
// and the view and attaches a QAbstractItemModelTester to both. Its helpers flatten the view into
// strings: datensaetze for the shown keys, zeilen for every grouped row and fusszeile for the
// footer. Each slot builds a fresh Liste, applies one find, filter, sort, grouping or header
// filter, and compares those strings with its data rows. The meta-type declaration lets
// GridFilterOperator serve as a QTest data column in filtern_data.
Q_DECLARE_METATYPE(GridFilterOperator)

namespace {

// The model is declared before the view, so the view is destroyed first while the model it points
// at still exists.
struct Liste {
    GridRowsModel model;
    GridView view;
    // Column indices in the order addColumn returned them; spalte maps the test names to them.
    int lfdnr, kunde, art, netto, doppelt, datum, erstellt, bezahlt;

    Liste() {
        const QVariant leer;
        const auto zeit = [](int j, int m, int t, int h, int min) {
            return QDateTime(QDate(j, m, t), QTime(h, min));
        };
        // Column 0 holds keys 1 to 12, which schluessel reads. Amounts are decimal text with four
        // places. Record 7's name is an empty string and record 8's an invalid value.
        model.setRows(
            {"lfdnr", "kundenname", "art", "netto", "r_datum", "created_at", "r_bezahlt"},
            {{1, "Müller", "Q", "100.5000", QDate(2026, 1, 15), zeit(2026, 1, 15, 9, 30), 1},
             {2, "meier", "A", "1234.5000", QDate(2026, 2, 1), zeit(2026, 2, 1, 9, 10), 0},
             {3, "Ärger GmbH", "A", "-20.0000", QDate(2025, 12, 24), leer, leer},
             {4, "Zander", "Q", "9.0000", leer, zeit(2026, 1, 15, 9, 59), 1},
             {5, "adler", "A", "10.0000", QDate(2026, 1, 15), zeit(2026, 1, 15, 10, 0), 0},
             {6, "Mueller", "R", "-0.0050", QDate(2026, 1, 31), zeit(2026, 1, 31, 23, 59), 1},
             {7, "", "A", leer, QDate(2025, 12, 1), zeit(2025, 12, 1, 0, 0), 0},
             {8, leer, leer, "0.0000", QDate(2026, 1, 15), leer, leer},
             {9, "müller", "Q", "-1234.5678", QDate(2024, 2, 29), zeit(2024, 2, 29, 12, 0), 1},
             {10, "Öztürk Ölhandel", "X", "99999999.9999", QDate(2026, 2, 1), leer, 0},
             {11, "Meier", "A", "12.3450", QDate(2026, 1, 15), zeit(2026, 1, 15, 9, 30), 1},
             {12, "Ötzi", "R", "0.0050", leer, zeit(2026, 2, 1, 9, 10), 0}});
        // The hidden lfdnr column counts records in the footer and in every group footer, giving
        // the first number of fusszeile and of each group footer text.
        lfdnr = view.addColumn({.name = "View_Basis_lfdnr",
                                .fieldName = "lfdnr",
                                .art = GridSpaltenArt::Zahl,
                                .visible = false,
                                .footerSumme = GridSumme::Anzahl,
                                .groupSumme = GridSumme::Anzahl});
        // Field names such as Kundenname, Netto and R_Datum differ in case from the model's
        // headers, and the results below show them matched.
        kunde = view.addColumn(
            {.name = "View_Basis_Kundenname", .fieldName = "Kundenname", .caption = "Kunde"});
        art = view.addColumn({.name = "View_Basis_Art",
                              .fieldName = "Art",
                              .lookup = {{"Q", "Angebot"}, {"A", "Auftrag"}, {"R", "Rechnung"}}});
        netto = view.addColumn({.name = "View_Basis_Netto",
                                .fieldName = "Netto",
                                .art = GridSpaltenArt::Zahl,
                                .displayFormat = ",0.00 €;-,0.00 €",
                                .footerSumme = GridSumme::Summe,
                                .groupSumme = GridSumme::Summe});
        // doppelt has no field and computes Netto*2. Its format 0.000 shows three decimals without
        // thousands grouping, so record 10 shows 200000000,000. It has a footer sum but no group
        // sum.
        doppelt = view.addColumn({.name = "View_Basis_Doppelt",
                                  .caption = "Doppelt",
                                  .expression = "Netto*2",
                                  .art = GridSpaltenArt::Zahl,
                                  .displayFormat = "0.000",
                                  .footerSumme = GridSumme::Summe});
        datum = view.addColumn({.name = "View_Basis_Datum",
                                .fieldName = "R_Datum",
                                .caption = "Datum",
                                .art = GridSpaltenArt::Datum});
        erstellt = view.addColumn({.name = "View_Basis_created_at",
                                   .fieldName = "created_at",
                                   .caption = "Erstellt",
                                   .art = GridSpaltenArt::DatumZeit});
        bezahlt = view.addColumn({.name = "View_Basis_R_Bezahlt",
                                  .fieldName = "R_Bezahlt",
                                  .caption = "B",
                                  .art = GridSpaltenArt::Bool});
        view.setSourceModel(&model);
        // Both the source model and the proxy get a tester, parented to the view so they are
        // deleted with it; in QtTest mode a broken model rule fails the running test.
        for (QAbstractItemModel *m : {static_cast<QAbstractItemModel *>(&model),
                                      static_cast<QAbstractItemModel *>(view.proxy())})
            new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                         &view);
    }

    // Unknown names give -1.
    int spalte(const QString &name) const {
        const QHash<QString, int> s{{"lfdnr", lfdnr},       {"kunde", kunde},     {"art", art},
                                    {"netto", netto},       {"doppelt", doppelt}, {"datum", datum},
                                    {"erstellt", erstellt}, {"bezahlt", bezahlt}};
        return s.value(name, -1);
    }

    // The key of a source row, read from model column 0.
    QString schluessel(int quellZeile) const {
        return QString::number(model.value(quellZeile, 0).toInt());
    }

    // The keys of the shown records in their order.
    QString datensaetze() const {
        QStringList k;
        for (int r : view.proxy()->records())
            k << schluessel(r);
        return k.join(u' ');
    }

    // Every row of the grouped result: [group] record {group footer sums}.
    QString zeilen() const {
        QStringList aus;
        const GridProxy &p = *view.proxy();
        for (const GridProxy::Zeile &z : p.allRows()) {
            switch (z.art) {
            case GridZeilenArt::Gruppe:
                aus << u'[' + z.text + u']';
                break;
            case GridZeilenArt::Daten:
                aus << schluessel(z.quellZeile);
                break;
            case GridZeilenArt::GruppenFuss: {
                QStringList summen;
                // Only columns with a group sum appear, in column order: lfdnr's count and netto's
                // sum, as in {2|0,00 €}. doppelt has no group sum and is skipped.
                for (int i = 0; i < p.columns().size(); ++i)
                    if (const auto s = z.summen.value(i))
                        summen << gridSummenText(p.column(i), *s, p.column(i).groupSumme);
                aus << u'{' + summen.join(u'|') + u'}';
                break;
            }
            }
        }
        return aus.join(u' ');
    }

    // Count of lfdnr, sum of netto and sum of doppelt, joined by |; the whole list gives
    // 12|100.000.111,78 €|200000223,554.
    QString fusszeile() const {
        return view.proxy()->footerText(lfdnr) + u'|' + view.proxy()->footerText(netto) + u'|' +
               view.proxy()->footerText(doppelt);
    }
};

} // namespace

class TstGridErgebnis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Farben_Init(); }

    void finden_data();
    void finden();
    void filtern_data();
    void filtern();
    void sortieren_data();
    void sortieren();
    void gruppieren_data();
    void gruppieren();
    void fussGruppiert_data();
    void fussGruppiert();
    void summenGenau_data();
    void summenGenau();
    void kopfFilterWerte_data();
    void kopfFilterWerte();
    void anzeigeTexte();
};

void TstGridErgebnis::finden_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zeilen");
    QTest::addColumn<QString>("summen");
    // MÜL finds Müller (1) and müller (9) but not Mueller (6): 100,5 − 1234,5678 = −1134,0678,
    // shown as −1.134,07 €, and doubled −2268,136.
    QTest::newRow("umlaut, any case") << "MÜL"
                                      << "1 9"
                                      << "2|-1.134,07 €|-2268,136";
    // Öztürk Ölhandel and Ötzi: 99999999,9999 + 0,005 = 100000000,0049 rounds to 100.000.000,00 €,
    // while doppelt shows 200000000,010.
    QTest::newRow("umlaut alone") << "ö"
                                  << "10 12"
                                  << "2|100.000.000,00 €|200000000,010";
    QTest::newRow("lookup text") << "angebot"
                                 << "1 4 9"
                                 << "3|-1.125,07 €|-2250,136";
    // The text is matched against shown amounts: record 9's −1.234,57 € contains 1.234,5, as
    // record 2's 1.234,50 € does, for a sum of −0,0678.
    QTest::newRow("grouped amount") << "1.234,5"
                                    << "2 9"
                                    << "2|-0,07 €|-0,136";
    QTest::newRow("negative amount") << "-20,00"
                                     << "3"
                                     << "1|-20,00 €|-40,000";
    // Record 6's −0,005 shows as −0,01 €; record 12's 0,005 shows as 0,01 € and lacks the minus.
    QTest::newRow("rounded half away from zero") << "-0,01"
                                                 << "6"
                                                 << "1|-0,01 €|-0,010";
    // Only record 2 doubles to 2469,000; record 9 shows −2469,136, which doesn't contain 2469,0.
    QTest::newRow("computed column") << "2469,0"
                                     << "2"
                                     << "1|1.234,50 €|2469,000";
    // Record 4 has no R_Datum but was created on that day, so the Erstellt column finds it.
    QTest::newRow("date") << "15.01.2026"
                          << "1 4 5 8 11"
                          << "5|131,85 €|263,690";
    // 09:30 matches the created times of records 1 and 11.
    QTest::newRow("date and time") << "09:30"
                                   << "1 11"
                                   << "2|112,85 €|225,690";
    // Nothing matches, and a footer over no records reads 0|0,00 €|0,000.
    QTest::newRow("Boolean columns are not searched") << "nein"
                                                      << ""
                                                      << "0|0,00 €|0,000";
    QTest::newRow("blank finds all") << "   "
                                     << "1 2 3 4 5 6 7 8 9 10 11 12"
                                     << "12|100.000.111,78 €|200000223,554";
    QTest::newRow("nothing") << "zzz"
                             << ""
                             << "0|0,00 €|0,000";
}

// Clearing the find afterwards brings all twelve records back.
void TstGridErgebnis::finden() {
    QFETCH(QString, text);
    QFETCH(QString, zeilen);
    QFETCH(QString, summen);
    Liste l;
    l.view.setFindText(text);
    QCOMPARE(l.datensaetze(), zeilen);
    QCOMPARE(l.fusszeile(), summen);
    l.view.setFindText({});
    QCOMPARE(l.view.recordCount(), 12);
}

void TstGridErgebnis::filtern_data() {
    QTest::addColumn<QString>("spalte");
    QTest::addColumn<GridFilterOperator>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zeilen");
    // Ü matches ü in any case (Müller, müller, Öztürk) but not the ue of Mueller.
    QTest::newRow("text contains") << "kunde" << GridFilterOperator::Enthaelt << "Ü"
                                   << "1 9 10";
    QTest::newRow("text begins with") << "kunde" << GridFilterOperator::BeginntMit << "m"
                                      << "1 2 6 9 11";
    QTest::newRow("text equal, German collation")
        << "kunde" << GridFilterOperator::Gleich << "MÜLLER"
        << "1 9";
    // Less than B keeps adler, Ärger GmbH and record 7's empty string, but not record 8, whose
    // name is invalid.
    QTest::newRow("text less") << "kunde" << GridFilterOperator::Kleiner << "B"
                               << "3 5 7";
    QTest::newRow("lookup equal") << "art" << GridFilterOperator::Gleich << "rechnung"
                                  << "6 12";
    QTest::newRow("number less than zero") << "netto" << GridFilterOperator::Kleiner << "0"
                                           << "3 6 9";
    QTest::newRow("number equal German text") << "netto" << GridFilterOperator::Gleich << "1.234,50"
                                              << "2";
    // Not equal to 0 drops record 8 (0,0000) and keeps record 7, which has no amount.
    QTest::newRow("number not equal keeps empty") << "netto" << GridFilterOperator::Ungleich << "0"
                                                  << "1 2 3 4 5 6 7 9 10 11 12";
    // Netto*2 greater than 200 keeps record 1 (201), record 2 (2469) and record 10.
    QTest::newRow("computed greater") << "doppelt" << GridFilterOperator::Groesser << "200"
                                      << "1 2 10";
    // 1.1.26 reads as 01.01.2026; records 4 and 12, which have no date, stay out.
    QTest::newRow("date from") << "datum" << GridFilterOperator::GroesserGleich << "1.1.26"
                               << "1 2 5 6 8 10 11";
    // Equal to a day on a date-and-time column keeps every time on that day: 09:30, 09:59, 10:00
    // and 09:30.
    QTest::newRow("date and time on a day")
        << "erstellt" << GridFilterOperator::Gleich << "15.01.2026"
        << "1 4 5 11";
    // nein matches the 0 values; records 3 and 8, which have no value, stay out.
    QTest::newRow("Boolean") << "bezahlt" << GridFilterOperator::Gleich << "nein"
                             << "2 5 7 10 12";
}

void TstGridErgebnis::filtern() {
    QFETCH(QString, spalte);
    QFETCH(GridFilterOperator, op);
    QFETCH(QString, text);
    QFETCH(QString, zeilen);
    Liste l;
    l.view.setColumnFilter(l.spalte(spalte), op, text);
    QCOMPARE(l.datensaetze(), zeilen);
}

void TstGridErgebnis::sortieren_data() {
    QTest::addColumn<QString>("spalte");
    QTest::addColumn<bool>("absteigend");
    QTest::addColumn<QString>("zeilen");
    // Empty values lead: record 8 (invalid), then 7 (empty string). Descending reverses the order,
    // but names equal under the comparison keep their relative order: 1 before 9 (Müller, müller)
    // and 2 before 11 (meier, Meier) both ways.
    QTest::newRow("text, German") << "kunde" << false << "8 7 5 3 2 11 6 1 9 12 10 4";
    QTest::newRow("text descending") << "kunde" << true << "4 10 12 1 9 6 2 11 3 5 7 8";
    // Record 10's X has no lookup text and sorts with the empty record 8 before Angebot.
    QTest::newRow("lookup by shown text") << "art" << false << "8 10 1 4 9 2 3 5 7 11 6 12";
    QTest::newRow("amount by value") << "netto" << false << "7 9 3 6 8 12 4 5 11 1 2 10";
    // Descending amounts are the exact reverse, with the empty record 7 last.
    QTest::newRow("amount descending") << "netto" << true << "10 2 1 11 5 4 12 8 6 3 9 7";
    QTest::newRow("computed by value") << "doppelt" << false << "7 9 3 6 8 12 4 5 11 1 2 10";
    // Records 4 and 12 have no date; 1, 5, 8 and 11, all on 15.01.2026, keep key order.
    QTest::newRow("date, empty first, stable") << "datum" << false << "4 12 9 7 3 1 5 8 11 6 2 10";
    // Ties at 09:30 (1, 11) and 09:10 (2, 12) keep key order; records 3, 8 and 10 have no time.
    QTest::newRow("date and time") << "erstellt" << false << "3 8 10 9 7 1 11 4 5 6 2 12";
    // Empty values (3, 8) first, then 0, then 1.
    QTest::newRow("Boolean") << "bezahlt" << false << "3 8 2 5 7 10 12 1 4 6 9 11";
}

void TstGridErgebnis::sortieren() {
    QFETCH(QString, spalte);
    QFETCH(bool, absteigend);
    QFETCH(QString, zeilen);
    Liste l;
    l.view.sortBy(l.spalte(spalte), absteigend ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(l.datensaetze(), zeilen);
    // A find on the sorted list keeps the order.
    l.view.setFindText("a");
    // The expected order is the sorted order narrowed to the keys the find shows, so only the
    // order is checked, not which records match "a".
    QStringList erwartet;
    for (const QString &k : zeilen.split(u' '))
        if (l.datensaetze().split(u' ').contains(k))
            erwartet << k;
    QCOMPARE(l.datensaetze(), erwartet.join(u' '));
}

// datumsModus goes to setDateGrouping. By the row names, 5 groups dates by month, 6 by year, 3 by
// hour and 1 by full date and time; 4 serves the date-by-date row and the other columns. An empty
// and an invalid value share one group with a blank label, as [Kunde:  (2)] for records 8 and 7,
// while texts differing in case keep their own groups.
void TstGridErgebnis::gruppieren_data() {
    QTest::addColumn<QStringList>("spalten");
    QTest::addColumn<int>("datumsModus");
    QTest::addColumn<QString>("sortierung"); // a column sorted within the groups, or empty
    QTest::addColumn<QString>("zeilen");
    QTest::newRow("text")
        << QStringList{"kunde"} << 4 << ""
        << "[Kunde:  (2)] 8 7 {2|0,00 €} [Kunde: adler (1)] 5 {1|10,00 €} [Kunde: Ärger GmbH (1)] "
           "3 {1|-20,00 €} [Kunde: meier (1)] 2 {1|1.234,50 €} [Kunde: Meier (1)] 11 {1|12,35 €} "
           "[Kunde: Mueller (1)] 6 {1|-0,01 €} [Kunde: Müller (1)] 1 {1|100,50 €} [Kunde: müller "
           "(1)] 9 {1|-1.234,57 €} [Kunde: Ötzi (1)] 12 {1|0,01 €} [Kunde: Öztürk Ölhandel (1)] 10 "
           "{1|100.000.000,00 €} [Kunde: Zander (1)] 4 {1|9,00 €}";
    QTest::newRow("lookup, sorted by amount within")
        << QStringList{"art"} << 4 << "netto"
        << "[Art:  (2)] 8 10 {2|100.000.000,00 €} [Art: Angebot (3)] 9 4 1 {3|-1.125,07 €} [Art: "
           "Auftrag (5)] 7 3 5 11 2 {5|1.236,85 €} [Art: Rechnung (2)] 6 12 {2|0,00 €}";
    QTest::newRow("date by date")
        << QStringList{"datum"} << 4 << ""
        << "[Datum:  (2)] 4 12 {2|9,01 €} [Datum: 29.02.2024 (1)] 9 {1|-1.234,57 €} [Datum: "
           "01.12.2025 (1)] 7 {1|0,00 €} [Datum: 24.12.2025 (1)] 3 {1|-20,00 €} [Datum: 15.01.2026 "
           "(4)] 1 5 8 11 {4|122,85 €} [Datum: 31.01.2026 (1)] 6 {1|-0,01 €} [Datum: 01.02.2026 "
           "(2)] 2 10 {2|100.001.234,50 €}";
    // Januar 2026 gathers the 15th and the 31st: 100,5 + 10 + 0 + 12,345 − 0,005 = 122,84 €.
    QTest::newRow("date by month")
        << QStringList{"datum"} << 5 << ""
        << "[Datum:  (2)] 4 12 {2|9,01 €} [Datum: Februar 2024 (1)] 9 {1|-1.234,57 €} [Datum: "
           "Dezember 2025 (2)] 7 3 {2|-20,00 €} [Datum: Januar 2026 (5)] 1 5 8 11 6 {5|122,84 €} "
           "[Datum: Februar 2026 (2)] 2 10 {2|100.001.234,50 €}";
    QTest::newRow("date by year")
        << QStringList{"datum"} << 6 << ""
        << "[Datum:  (2)] 4 12 {2|9,01 €} [Datum: 2024 (1)] 9 {1|-1.234,57 €} [Datum: 2025 (2)] 7 "
           "3 {2|-20,00 €} [Datum: 2026 (7)] 1 5 8 11 6 2 10 {7|100.001.357,34 €}";
    // Within 09:00 on the 15th, the records run 1, 11, 4, the order of their times 09:30, 09:30
    // and 09:59.
    QTest::newRow("date and time by hour")
        << QStringList{"erstellt"} << 3 << ""
        << "[Erstellt:  (3)] 3 8 10 {3|99.999.980,00 €} [Erstellt: 29.02.2024 12:00 (1)] 9 "
           "{1|-1.234,57 €} [Erstellt: 01.12.2025 00:00 (1)] 7 {1|0,00 €} [Erstellt: 15.01.2026 "
           "09:00 (3)] 1 11 4 {3|121,85 €} [Erstellt: 15.01.2026 10:00 (1)] 5 {1|10,00 €} "
           "[Erstellt: 31.01.2026 23:00 (1)] 6 {1|-0,01 €} [Erstellt: 01.02.2026 09:00 (2)] 2 12 "
           "{2|1.234,51 €}";
    QTest::newRow("date and time by date and time")
        << QStringList{"erstellt"} << 1 << ""
        << "[Erstellt:  (3)] 3 8 10 {3|99.999.980,00 €} [Erstellt: 29.02.2024 12:00:00 (1)] 9 "
           "{1|-1.234,57 €} [Erstellt: 01.12.2025 00:00:00 (1)] 7 {1|0,00 €} [Erstellt: 15.01.2026 "
           "09:30:00 (2)] 1 11 {2|112,85 €} [Erstellt: 15.01.2026 09:59:00 (1)] 4 {1|9,00 €} "
           "[Erstellt: 15.01.2026 10:00:00 (1)] 5 {1|10,00 €} [Erstellt: 31.01.2026 23:59:00 (1)] "
           "6 {1|-0,01 €} [Erstellt: 01.02.2026 09:10:00 (2)] 2 12 {2|1.234,51 €}";
    QTest::newRow("amount")
        << QStringList{"netto"} << 4 << ""
        << "[Netto:  (1)] 7 {1|0,00 €} [Netto: -1.234,57 € (1)] 9 {1|-1.234,57 €} [Netto: -20,00 € "
           "(1)] 3 {1|-20,00 €} [Netto: -0,01 € (1)] 6 {1|-0,01 €} [Netto: 0,00 € (1)] 8 {1|0,00 "
           "€} [Netto: 0,01 € (1)] 12 {1|0,01 €} [Netto: 9,00 € (1)] 4 {1|9,00 €} [Netto: 10,00 € "
           "(1)] 5 {1|10,00 €} [Netto: 12,35 € (1)] 11 {1|12,35 €} [Netto: 100,50 € (1)] 1 "
           "{1|100,50 €} [Netto: 1.234,50 € (1)] 2 {1|1.234,50 €} [Netto: 100.000.000,00 € (1)] 10 "
           "{1|100.000.000,00 €}";
    // Each subgroup closes with its own footer before its parent's footer follows: under the empty
    // Art, {1|0,00 €} and {1|100.000.000,00 €} come before {2|100.000.000,00 €}.
    QTest::newRow("two levels")
        << QStringList{"art", "bezahlt"} << 4 << "kunde"
        << "[Art:  (2)] [B:  (1)] 8 {1|0,00 €} [B: Nein (1)] 10 {1|100.000.000,00 €} "
           "{2|100.000.000,00 €} [Art: Angebot (3)] [B: Ja (3)] 1 9 4 {3|-1.125,07 €} {3|-1.125,07 "
           "€} [Art: Auftrag (5)] [B:  (1)] 3 {1|-20,00 €} [B: Nein (3)] 7 5 2 {3|1.244,50 €} [B: "
           "Ja (1)] 11 {1|12,35 €} {5|1.236,85 €} [Art: Rechnung (2)] [B: Nein (1)] 12 {1|0,01 €} "
           "[B: Ja (1)] 6 {1|-0,01 €} {2|0,00 €}";
}

// Where a sort column is given, the view is sorted before grouping. The footer line must equal the
// ungrouped one, expanded or collapsed.
void TstGridErgebnis::gruppieren() {
    QFETCH(QStringList, spalten);
    QFETCH(int, datumsModus);
    QFETCH(QString, sortierung);
    QFETCH(QString, zeilen);
    Liste l;
    l.view.setDateGrouping(datumsModus);
    if (!sortierung.isEmpty())
        l.view.sortBy(l.spalte(sortierung), Qt::AscendingOrder);
    QList<int> gruppen;
    for (const QString &s : spalten)
        gruppen << l.spalte(s);
    l.view.setGroupColumns(gruppen);
    l.view.expandAll();
    QCOMPARE(l.zeilen(), zeilen);
    QCOMPARE(l.fusszeile(), QString("12|100.000.111,78 €|200000223,554"));
    // Collapsing shows the first level only; the sums stay.
    l.view.collapseAll();
    // Counts the level-0 group rows; collapsed, the view must show exactly these rows and no
    // records or group footers.
    int gruppenZeilen = 0;
    for (const GridProxy::Zeile &z : l.view.proxy()->allRows())
        gruppenZeilen += z.art == GridZeilenArt::Gruppe && z.ebene == 0 ? 1 : 0;
    QCOMPARE(l.view.viewRowCount(), gruppenZeilen);
    QCOMPARE(l.fusszeile(), QString("12|100.000.111,78 €|200000223,554"));
    // Opening and closing one group inserts and removes its rows only.
    GridProxy *p = l.view.proxy();
    // Opening and closing the first group must return the view to exactly that count.
    const QModelIndex erste = p->index(0, 0);
    p->setExpanded(erste, true);
    QVERIFY(l.view.viewRowCount() > gruppenZeilen);
    QVERIFY(p->isExpanded(p->index(0, 0)));
    p->setExpanded(p->index(0, 0), false);
    QCOMPARE(l.view.viewRowCount(), gruppenZeilen);
}

// The footer of a grouped list, where it may add up the groups' sums, shows
// what it shows ungrouped, whatever the groups sum.
void TstGridErgebnis::fussGruppiert_data() {
    QTest::addColumn<int>("fuss");
    QTest::addColumn<int>("gruppe");
    const QList<GridSumme> arten{GridSumme::Keine,   GridSumme::Summe,   GridSumme::Anzahl,
                                 GridSumme::Minimum, GridSumme::Maximum, GridSumme::Durchschnitt};
    for (const GridSumme fuss : arten.sliced(1))
        for (const GridSumme gruppe : arten)
            QTest::addRow("footer %s, groups %s", qPrintable(gridSummenName(fuss)),
                          qPrintable(gruppe == GridSumme::Keine ? QStringLiteral("none")
                                                                : gridSummenName(gruppe)))
                << int(fuss) << int(gruppe);
}

// The sum kinds are set on the proxy's column and rebuild runs before the ungrouped footer is
// read. The same text must come back when grouped by two levels and when grouped by kunde.
void TstGridErgebnis::fussGruppiert() {
    QFETCH(int, fuss);
    QFETCH(int, gruppe);
    Liste l;
    GridProxy *p = l.view.proxy();
    p->column(l.netto).footerSumme = GridSumme(fuss);
    p->column(l.netto).groupSumme = GridSumme(gruppe);
    p->rebuild();
    const QString ungruppiert = p->footerText(l.netto);
    QVERIFY(!ungruppiert.isEmpty());
    l.view.setGroupColumns({l.spalte("art"), l.spalte("bezahlt")});
    QCOMPARE(p->footerText(l.netto), ungruppiert);
    l.view.setGroupColumns({l.spalte("kunde")});
    QCOMPARE(p->footerText(l.netto), ungruppiert);
}

// Footer and group sums are exact whatever the scales of the numbers and
// however large the sum grows, and carry the scale of the finest number.
void TstGridErgebnis::summenGenau_data() {
    QTest::addColumn<QVariantList>("werte");
    QTest::addColumn<QString>("summe");
    const QVariant leer;
    QTest::newRow("mixed scales") << QVariantList{"1.5", "2.25", "3", "-0.125"} << "6.625";
    QTest::newRow("scales back and forth")
        << QVariantList{"1.1", "1.11", "1.1", "1.111", "0.9"} << "5.321";
    QTest::newRow("sum beyond 64 bits")
        << QVariantList{"9223372036854775807", "9223372036854775807", "1"}
        << "18446744073709551615";
    QTest::newRow("negative sum beyond 64 bits")
        << QVariantList{"-9223372036854775807", "-9223372036854775807", "-3"}
        << "-18446744073709551617";
    QTest::newRow("a number beyond 64 bits")
        << QVariantList{"0.25", "123456789012345678901234.5", "1"} << "123456789012345678901235.75";
    QTest::newRow("empty cells") << QVariantList{leer, "2.50", leer, "0.5"} << "3.00";
}

// All rows share group a, so grouping yields one group; its footer, the last row, must carry the
// same sum as the list footer.
void TstGridErgebnis::summenGenau() {
    QFETCH(QVariantList, werte);
    QFETCH(QString, summe);
    GridRowsModel model;
    QVector<QVector<QVariant>> zeilen;
    for (const QVariant &wert : std::as_const(werte))
        zeilen.push_back({"a", wert});
    model.setRows({"gruppe", "betrag"}, zeilen);
    GridView view;
    const int gruppe = view.addColumn({.name = "G", .fieldName = "gruppe", .caption = "Gruppe"});
    const int betrag = view.addColumn({.name = "B",
                                       .fieldName = "betrag",
                                       .art = GridSpaltenArt::Zahl,
                                       .footerSumme = GridSumme::Summe,
                                       .groupSumme = GridSumme::Summe});
    view.setSourceModel(&model);
    GridProxy *p = view.proxy();
    // footerSum's text is the plain decimal with a point, as written in the data rows.
    QCOMPARE(p->footerSum(betrag)->text(), summe);
    // One group of every record: its footer and the list's footer sum alike.
    view.setGroupColumns({gruppe});
    QCOMPARE(p->footerSum(betrag)->text(), summe);
    const QVector<GridProxy::Zeile> alle = p->allRows();
    QCOMPARE(alle.last().art, GridZeilenArt::GruppenFuss);
    QCOMPARE(alle.last().summen.value(betrag)->text(), summe);
}

// Keys start with "" for empty values, which record 7's empty string and record 8's invalid name
// share. Texts differing in case stay apart. Amount keys are the shown texts and date keys ISO
// dates, while date-and-time keys are days, so the four times on 15.01.2026 give one key.
void TstGridErgebnis::kopfFilterWerte_data() {
    QTest::addColumn<QString>("spalte");
    QTest::addColumn<QStringList>("werte");
    QTest::newRow("text") << "kunde"
                          << QStringList{"",      "adler",           "Ärger GmbH", "meier",
                                         "Meier", "Mueller",         "Müller",     "müller",
                                         "Ötzi",  "Öztürk Ölhandel", "Zander"};
    QTest::newRow("lookup") << "art" << QStringList{"", "Angebot", "Auftrag", "Rechnung"};
    QTest::newRow("amount") << "netto"
                            << QStringList{"",         "-1.234,57 €", "-20,00 €",
                                           "-0,01 €",  "0,00 €",      "0,01 €",
                                           "9,00 €",   "10,00 €",     "12,35 €",
                                           "100,50 €", "1.234,50 €",  "100.000.000,00 €"};
    QTest::newRow("date") << "datum"
                          << QStringList{"",           "2024-02-29", "2025-12-01", "2025-12-24",
                                         "2026-01-15", "2026-01-31", "2026-02-01"};
    QTest::newRow("date and time")
        << "erstellt"
        << QStringList{"", "2024-02-29", "2025-12-01", "2026-01-15", "2026-01-31", "2026-02-01"};
}

void TstGridErgebnis::kopfFilterWerte() {
    QFETCH(QString, spalte);
    QFETCH(QStringList, werte);
    Liste l;
    QCOMPARE(l.view.proxy()->distinctHeaderKeys(l.spalte(spalte)), werte);
    // Ticking the first two values shows exactly the records that hold them.
    const QSet<QString> gewaehlt{werte.value(0), werte.value(1)};
    l.view.setHeaderFilter(l.spalte(spalte), gewaehlt);
    for (int r : l.view.proxy()->records())
        QVERIFY(gewaehlt.contains(l.view.proxy()->headerFilterKey(r, l.spalte(spalte))));
    QVERIFY(l.view.recordCount() > 0);
}

void TstGridErgebnis::anzeigeTexte() {
    // The texts the grid shows for every column of a few records.
    Liste l;
    // Sorted by lfdnr, view row z holds record z + 1, so rows 0, 2 and 5 to 9 are records 1, 3, 6,
    // 7, 8, 9 and 10.
    l.view.sortBy(l.lfdnr, Qt::AscendingOrder);
    QStringList zeilen;
    for (int z : {0, 2, 5, 6, 7, 8, 9}) {
        QStringList t;
        for (int s = 0; s < l.view.columnCount(); ++s)
            t << l.view.proxy()->index(z, s).data().toString();
        zeilen << t.join(u'|');
    }
    // The Boolean column shows no text. Record 7's empty amount leaves doppelt empty too, record
    // 10's X shows no lookup text, and −1234,5678 × 2 = −2469,1356 shows as −2469,136.
    QCOMPARE(zeilen,
             (QStringList{"1|Müller|Angebot|100,50 €|201,000|15.01.2026|15.01.2026 09:30:00|",
                          "3|Ärger GmbH|Auftrag|-20,00 €|-40,000|24.12.2025||",
                          "6|Mueller|Rechnung|-0,01 €|-0,010|31.01.2026|31.01.2026 23:59:00|",
                          "7||Auftrag|||01.12.2025|01.12.2025 00:00:00|",
                          "8|||0,00 €|0,000|15.01.2026||",
                          "9|müller|Angebot|-1.234,57 €|-2469,136|29.02.2024|29.02.2024 12:00:00|",
                          "10|Öztürk Ölhandel||100.000.000,00 €|200000000,000|01.02.2026||"}));
}

// Creates the application and runs every private slot.
QTEST_MAIN(TstGridErgebnis)
#include "tst_gridergebnis.moc"
