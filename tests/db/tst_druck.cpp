// The print procedure and its amount and date texts, against a real server.

#include "DbTest.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QtTest>

using namespace dbtest;

namespace {

// Exercises the server's print procedure sp_druck_at and its helper functions my_curtostr and
// my_datetostr against a freshly created test database, comparing printed texts cell by cell. Each
// test first inserts document rows through beleg(), then calls the procedure through druck() or
// kopf(), which read the returned cursor inside one transaction. init() empties the tables and
// resets their identities before every test, then writes one parameter row and three payment
// terms, so ids and texts are predictable. Expected multi-line texts are built with NL; dates that
// depend on the day of the run come from heute, read once from the server.
const QString kDb = QStringLiteral("t_sp_druck_at");
// Line separator the procedure puts between lines of its multi-line texts; expected values are
// joined with it.
const QString NL = QStringLiteral("\r\n");

// Result of one procedure call: mitErgebnis tells a null cursor (no result at all) apart from a
// cursor that returned zero rows.
struct Druck {
    bool mitErgebnis = false;
    QList<QSqlRecord> zeilen;
};

} // namespace

class tst_druck : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    // Read from the server rather than the client clock, so expectations match the date the
    // procedure itself uses.
    QString heute; // the server's date as German text

    // A document row with the given columns; the print procedure only reads.
    int beleg(const Werte &spalten) {
        // Column names are spliced into the SQL text while values go through positional
        // placeholders, so names must be fixed identifiers from the tests.
        QStringList namen, platz;
        QVariantList werte;
        for (const auto &s : spalten) {
            namen << s.first;
            platz << QStringLiteral("?");
            werte << s.second;
        }
        // Returns the new key via RETURNING; an omitted column takes the table default.
        return value(db,
                     QStringLiteral("INSERT INTO auftrag (%1) VALUES (%2) RETURNING lfdnr")
                         .arg(namen.join(", "), platz.join(", ")),
                     werte)
            .toInt();
    }

    // Calls a task and fetches its cursor in the same transaction, as the client does.
    Druck druck(const QString &task, int lfdnr, int entwurf = 0) {
        Druck d;
        // The procedure hands back a cursor name, and the cursor only lives until the transaction
        // ends, so call and FETCH must share this transaction.
        db.transaction();
        const QVariant cursor = value(
            db,
            QStringLiteral("SELECT ergebnis FROM sp_druck_at(task => ?, lfdnr => ?, entwurf => ?)"),
            {task, lfdnr, entwurf});
        // A null cursor means the procedure produced no result for this task.
        d.mitErgebnis = !cursor.isNull();
        if (d.mitErgebnis) {
            QSqlQuery q(db);
            // HighPrecision keeps numeric columns as exact text instead of converting them to
            // double.
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            // FETCH cannot be prepared.
            if (!q.exec(QStringLiteral("FETCH ALL FROM ") +
                        db.driver()->escapeIdentifier(cursor.toString(), QSqlDriver::FieldName)))
                QTest::qFail(qPrintable(q.lastError().text()), __FILE__, __LINE__);
            // Rows are kept in cursor order; positions() relies on that order.
            while (q.next())
                d.zeilen << q.record();
        }
        // Committing closes the cursor; by then all rows are copied into d.zeilen.
        db.commit();
        return d;
    }

    // The header task should yield exactly one row; zero or several rows give an empty record,
    // which callers catch with isEmpty() or by reading empty values.
    QSqlRecord kopf(int lfdnr, int entwurf = 0) {
        const Druck d = druck(QStringLiteral("Druck_Kopf"), lfdnr, entwurf);
        return d.zeilen.size() == 1 ? d.zeilen.first() : QSqlRecord();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        // Formatted as DD.MM.YYYY to match the procedure's date text, e.g. 05.03.2026.
        heute = value(db, QStringLiteral("SELECT to_char(current_date, 'DD.MM.YYYY')")).toString();
    }
    void cleanupTestCase() { TestDatabase::drop(kDb); }

    // Runs before every test function and every data row, so each row starts from the same tables.
    void init() {
        // RESTART IDENTITY resets the keys, so the payment terms below get ids 1, 2 and 3 in
        // insert order, which closingText_data refers to as ZahlBed.
        run(db, QStringLiteral(
                    "TRUNCATE auftrag, auftrag_posi, kunden, zahlungsbedingung RESTART IDENTITY"));
        // The parameter table is treated as a single row: cleared, then filled again.
        run(db, QStringLiteral("DELETE FROM mrv_parameter"));
        // The padded ' NAB ' checks that closing texts are trimmed before printing.
        run(db,
            QStringLiteral(
                "INSERT INTO mrv_parameter (Firma, Absender, Vortext_AG, Vortext_AB, Vortext_RE,"
                " Nachtext_AG, Nachtext_AB, Nachtext_RE) VALUES ('Muster GmbH', 'Muster GmbH, "
                "Berlin',"
                " 'VAG', 'VAB', 'VRE', 'NAG', ' NAB ', 'Vielen Dank.')"));
        // Term 1: 30 days net, 2 % within 10 days; term 2: 14 days net, no discount; term 3: 7
        // days net, 2.5 % within 3 days.
        run(db,
            QStringLiteral(
                "INSERT INTO zahlungsbedingung (Anzeigename, TageNetto, Skonto, TageSkonto) VALUES"
                " ('30 Tage netto, 10 Tage 2 %', 30, 2, 10), ('14 Tage netto', 14, 0, 0),"
                " ('Sofort', 7, 2.5, 3)"));
    }

    // Values are passed as text and cast to numeric on the server, so no binary floating point
    // rounding enters the test.
    void amountText_data() {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("text");
        // Half up on the third decimal: .895 becomes ,90, with dots grouping thousands.
        QTest::newRow("groups, half up") << QVariant("1234567.895") << "1.234.567,90";
        QTest::newRow("negative half away from zero") << QVariant("-0.005") << "-0,01";
        QTest::newRow("zero") << QVariant("0") << "0,00";
        // A null typed as string; the server still formats it as zero.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << "0,00";
        QTest::newRow("one decimal") << QVariant("1234.5") << "1.234,50";
        QTest::newRow("integer") << QVariant("19") << "19,00";
        QTest::newRow("negative") << QVariant("-7.5") << "-7,50";
        // -0.004 rounds to zero, and the result shows no minus sign.
        QTest::newRow("rounds to zero, no minus") << QVariant("-0.004") << "0,00";
        // Rounding 999.995 carries into the thousands, adding a group separator.
        QTest::newRow("carry into a new group") << QVariant("999.995") << "1.000,00";
        QTest::newRow("three digits") << QVariant("100") << "100,00";
        QTest::newRow("large negative")
            << QVariant("-123456789012345.67") << "-123.456.789.012.345,67";
    }
    void amountText() {
        QFETCH(QVariant, wert);
        QFETCH(QString, text);
        QCOMPARE(
            value(db, QStringLiteral("SELECT my_curtostr(CAST(? AS numeric))"), {wert}).toString(),
            text);
    }

    void dateText_data() {
        QTest::addColumn<QVariant>("datum");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("two digits") << QVariant("2026-03-05") << QVariant("05.03.2026");
        QTest::newRow("time is dropped")
            << QVariant("2026-12-31 23:59:59") << QVariant("31.12.2026");
        // A null date yields a null text, not an empty string; dateText checks both.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QVariant();
    }
    void dateText() {
        QFETCH(QVariant, datum);
        QFETCH(QVariant, text);
        const QVariant ist =
            value(db, QStringLiteral("SELECT my_datetostr(CAST(? AS timestamp))"), {datum});
        // Checks nullness separately because null and empty string both become an empty QString.
        QCOMPARE(ist.isNull(), text.isNull());
        QCOMPARE(ist.toString(), text.toString());
    }

    // Each row sets the document kind (Art), the invoice kind (R_Art), the draft flag and
    // BelegName, and states the expected title, file name and lead text.
    void title_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QVariant>("rArt");
        QTest::addColumn<int>("entwurf");
        QTest::addColumn<QVariant>("belegName");
        QTest::addColumn<QVariant>("nummer");
        QTest::addColumn<QVariant>("titel");
        QTest::addColumn<QVariant>("fileName");
        QTest::addColumn<QVariant>("vortext");
        const QVariant null;
        const QVariant nr1(2610007), nr3(2630003);
        // Quote and order take their lead texts VAG and VAB from the parameter row; a draft
        // changes only the title, not the file name.
        QTest::newRow("quote") << "Q" << null << 0 << null << nr1 << QVariant("Angebot")
                               << QVariant("Angebot_2610007") << QVariant("VAG");
        QTest::newRow("quote draft") << "Q" << null << 1 << null << nr1 << QVariant("AG-Entwurf")
                                     << QVariant("Angebot_2610007") << QVariant("VAG");
        QTest::newRow("order") << "A" << null << 0 << null << nr1 << QVariant("Auftragsbestätigung")
                               << QVariant("AB_2610007") << QVariant("VAB");
        QTest::newRow("order draft") << "A" << null << 1 << null << nr1 << QVariant("AB-Entwurf")
                                     << QVariant("AB_2610007") << QVariant("VAB");
        // An empty BelegName counts as absent: the standard invoice title is printed.
        QTest::newRow("invoice") << "R" << QVariant("R") << 0 << QVariant("") << nr3
                                 << QVariant("Rechnung") << QVariant("Rechnung_2630003")
                                 << QVariant("VRE");
        // Without a number the file name ends in _0, as does the Nummer column checked below.
        QTest::newRow("invoice draft without number")
            << "R" << QVariant("R") << 1 << null << null << QVariant("RE-Entwurf")
            << QVariant("Rechnung_0") << QVariant("VRE");
        // For a draft, a set BelegName replaces the draft title.
        QTest::newRow("special draft titled by BelegName")
            << "R" << QVariant("S") << 1 << QVariant("Abschlagsrechnung") << null
            << QVariant("Abschlagsrechnung") << QVariant("Rechnung_0") << QVariant("VRE");
        // A BelegName of blanks is treated like none.
        QTest::newRow("blank BelegName")
            << "R" << QVariant("S") << 0 << QVariant("  ") << nr3 << QVariant("Rechnung")
            << QVariant("Rechnung_2630003") << QVariant("VRE");
        // Corrections print no lead text: Vortext stays null.
        QTest::newRow("correction draft")
            << "R" << QVariant("K") << 1 << null << null << QVariant("REK-Entwurf")
            << QVariant("Rechnung_0") << null;
        QTest::newRow("correction")
            << "R" << QVariant("K") << 0 << null << nr3 << QVariant("Rechnungskorrektur")
            << QVariant("Rechnung_2630003") << null;
        QTest::newRow("correction with BelegName")
            << "R" << QVariant("K") << 1 << QVariant("Gutschrift") << nr3 << QVariant("Gutschrift")
            << QVariant("Rechnung_2630003") << null;
        // A corrected invoice that is not a draft prints an empty title, not a null one.
        QTest::newRow("corrected invoice") << "R" << QVariant("F") << 0 << null << nr3
                                           << QVariant("") << QVariant("Rechnung_2630003") << null;
        QTest::newRow("corrected invoice draft")
            << "R" << QVariant("F") << 1 << null << nr3 << QVariant("RE-Entwurf")
            << QVariant("Rechnung_2630003") << null;
        // An unknown kind still gives a header row, but title, file name and lead text are all
        // null.
        QTest::newRow("unknown kind") << "X" << null << 0 << null << nr1 << null << null << null;
    }
    void title() {
        QFETCH(QString, art);
        QFETCH(QVariant, rArt);
        QFETCH(int, entwurf);
        QFETCH(QVariant, belegName);
        QFETCH(QVariant, nummer);
        QFETCH(QVariant, titel);
        QFETCH(QVariant, fileName);
        QFETCH(QVariant, vortext);
        const int id =
            beleg({{"Art", art}, {"R_Art", rArt}, {"BelegName", belegName}, {"Nummer", nummer}});
        // The header row must exist even for an unknown kind, so the check below holds in every
        // row.
        const QSqlRecord k = kopf(id, entwurf);
        QVERIFY(!k.isEmpty());
        for (const auto &[spalte, soll] :
             {std::pair{"ObjektArt", titel}, std::pair{"FileName", fileName},
              std::pair{"Vortext", vortext}}) {
            QCOMPARE(k.value(spalte).isNull(), soll.isNull());
            QCOMPARE(k.value(spalte).toString(), soll.toString());
        }
        // A null document number prints as 0.
        QCOMPARE(k.value("Nummer").toString(), nummer.isNull() ? "0" : nummer.toString());
    }

    void address_data() {
        QTest::addColumn<QVariant>("vorname");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("str");
        QTest::addColumn<QVariant>("land");
        QTest::addColumn<QString>("adresse");
        const QVariant null;
        // Name line, street line, then postcode and town, joined with CRLF.
        const QString drei = "Hans Meier" + NL + "Weg 2" + NL + "10115 Berlin";
        QTest::newRow("DE") << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2")
                            << QVariant("DE") << drei;
        // A domestic code, null or blank country adds no country line; the code is compared
        // without regard to case.
        QTest::newRow("de in lower case")
            << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2") << QVariant("de") << drei;
        QTest::newRow("no country")
            << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2") << null << drei;
        QTest::newRow("blank country")
            << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2") << QVariant(" ") << drei;
        // A foreign code is looked up without regard to case and its country name becomes a fourth
        // line.
        QTest::newRow("foreign code in lower case")
            << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2") << QVariant("at")
            << drei + NL + "Österreich";
        // A code with no matching country still adds the separator, leaving an empty last line.
        QTest::newRow("code without country row")
            << QVariant("Hans") << QVariant("Meier") << QVariant("Weg 2") << QVariant("XX")
            << drei + NL;
        // Parts are trimmed; a blank first name leaves only the name, without a leading space.
        QTest::newRow("blank first name, names trimmed")
            << QVariant("  ") << QVariant(" Muster GmbH ") << QVariant(" Weg 2 ") << QVariant("DE")
            << "Muster GmbH" + NL + "Weg 2" + NL + "10115 Berlin";
        // A missing name leaves an empty first line rather than dropping it, so later lines keep
        // their places.
        QTest::newRow("no name at all") << null << null << QVariant("Weg 2") << QVariant("DE")
                                        << NL + "Weg 2" + NL + "10115 Berlin";
        QTest::newRow("no street keeps the other lines")
            << QVariant("Hans") << QVariant("Meier") << null << QVariant("DE")
            << "Hans Meier" + NL + NL + "10115 Berlin";
    }
    void address() {
        QFETCH(QVariant, vorname);
        QFETCH(QVariant, name);
        QFETCH(QVariant, str);
        QFETCH(QVariant, land);
        QFETCH(QString, adresse);
        const int id = beleg({{"Art", "A"},
                              {"Vorname", vorname},
                              {"Name", name},
                              {"Str", str},
                              {"PLZ", "10115"},
                              {"Ort", "Berlin"},
                              {"Land", land},
                              {"Anrede", "Herr"}});
        QCOMPARE(kopf(id).value("Adresse").toString(), adresse);
    }

    // Labels and values are two parallel columns; each label line matches the value line at the
    // same position.
    void infoBlock_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QVariant>("nummer");
        QTest::addColumn<QVariant>("rDatum");
        QTest::addColumn<QVariant>("leistung");
        QTest::addColumn<QVariant>("kundeNr");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");
        const QVariant null;
        // Quotes and orders show the day of printing, not R_Datum or created_at; their number gets
        // the prefix AG- or AB-, and the customer number is trimmed.
        QTest::newRow("quote shows the day of printing")
            << "Q" << QVariant(2610007) << QVariant("2020-01-02") << null << QVariant(" K-7 ")
            << "Nummer:" + NL + "Datum:" + NL + "Kunden-Nr.:"
            << "AG-2610007" + NL + heute + NL + "K-7";
        // A blank customer number drops both the label and the value line.
        QTest::newRow("order without customer number")
            << "A" << QVariant(2610008) << null << null << QVariant("  ")
            << "Nummer:" + NL + "Datum:"
            << "AB-2610008" + NL + heute;
        // Invoices show their stored invoice and service dates and the bare number.
        QTest::newRow("invoice with its dates")
            << "R" << QVariant(2630003) << QVariant("2026-03-01") << QVariant("2026-02-20") << null
            << "Nummer:" + NL + "Datum:" + NL + "Leistungsdatum:"
            << "2630003" + NL + "01.03.2026" + NL + "20.02.2026";
        // Without a number and dates, an invoice draft prints 0 and today's date for both dates.
        QTest::newRow("invoice draft without number and dates")
            << "R" << null << null << null << QVariant("K-7")
            << "Nummer:" + NL + "Datum:" + NL + "Leistungsdatum:" + NL + "Kunden-Nr.:"
            << "0" + NL + heute + NL + heute + NL + "K-7";
    }
    void infoBlock() {
        QFETCH(QString, art);
        QFETCH(QVariant, nummer);
        QFETCH(QVariant, rDatum);
        QFETCH(QVariant, leistung);
        QFETCH(QVariant, kundeNr);
        QFETCH(QString, text);
        QFETCH(QString, wert);
        // A fresh customer per row carries the customer number under test; the document links to
        // it through Kunde.
        const int kunde =
            value(db,
                  QStringLiteral(
                      "INSERT INTO kunden (Name, KundeNr) VALUES ('K', ?) RETURNING lfdnr"),
                  {kundeNr})
                .toInt();
        const int id = beleg({{"Art", art},
                              {"R_Art", art == "R" ? QVariant("R") : QVariant()},
                              {"Nummer", nummer},
                              {"Kunde", kunde},
                              {"R_Datum", rDatum},
                              {"R_Leistungsdatum", leistung},
                              {"created_at", "2020-01-01"}});
        const QSqlRecord k = kopf(id);
        QCOMPARE(k.value("InfoBlock_Text").toString(), text);
        QCOMPARE(k.value("InfoBlock_Wert").toString(), wert);
    }

    // Stored totals as printed. A final invoice shows what earlier special
    // invoices took off its net, so its lines add up to the total; its
    // correction carries the negated totals but no deduction of its own and
    // shows the same line negated. `rArt` empty: an order.
    void sumBlock_data() {
        // An empty rArt stands for an order; R and K give an invoice with that invoice kind.
        QTest::addColumn<QString>("rArt");
        QTest::addColumn<QVariant>("summe");
        QTest::addColumn<QVariant>("rabattSatz");
        QTest::addColumn<QVariant>("rabattWert");
        QTest::addColumn<QVariant>("abschlag");
        QTest::addColumn<QVariant>("netto");
        QTest::addColumn<QVariant>("mwstSatz");
        QTest::addColumn<QVariant>("mwstWert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wert");
        const QVariant null;
        // Each row's totals are consistent, e.g. 500 minus 50 discount is 450 net and 19 % of 450
        // is 85.50.
        const QVariant satz("19");
        QTest::newRow("discount") << "" << QVariant("500") << QVariant("10") << QVariant("50")
                                  << null << QVariant("450") << satz << QVariant("85.5")
                                  << "Summe" + NL + "Rabatt 10,00 %" + NL + "Netto" + NL +
                                         "zzgl. MwSt. 19,00 %"
                                  << "500,00 €" + NL + "-50,00 €" + NL + "450,00 €" + NL +
                                         "85,50 €";
        // The printed discount value is the stored value negated: -10 prints as 10,00 € and the
        // label becomes Zuschlag with the rate shown without sign.
        QTest::newRow("surcharge")
            << "" << QVariant("200") << QVariant("-5") << QVariant("-10") << null << QVariant("210")
            << satz << QVariant("39.9")
            << "Summe" + NL + "Zuschlag 5,00 %" + NL + "Netto" + NL + "zzgl. MwSt. 19,00 %"
            << "200,00 €" + NL + "10,00 €" + NL + "210,00 €" + NL + "39,90 €";
        // The label follows the sign of Rabatt_Wert, not of the rate: rate 10 with value -50
        // prints Zuschlag 10,00 % and 50,00 €.
        QTest::newRow("correction of a discount reads as surcharge")
            << "" << QVariant("-500") << QVariant("10") << QVariant("-50") << null
            << QVariant("-450") << satz << QVariant("-85.5")
            << "Summe" + NL + "Zuschlag 10,00 %" + NL + "Netto" + NL + "zzgl. MwSt. 19,00 %"
            << "-500,00 €" + NL + "50,00 €" + NL + "-450,00 €" + NL + "-85,50 €";
        // A zero discount value drops the discount line; null totals print as 0,00 €.
        QTest::newRow("rate without total")
            << "" << null << QVariant("10") << QVariant("0") << null << null << QVariant("7")
            << QVariant("0") << "Summe" + NL + "Netto" + NL + "zzgl. MwSt. 7,00 %"
            << "0,00 €" + NL + "0,00 €" + NL + "0,00 €";
        // With a zero VAT rate both the Netto and VAT lines are dropped, leaving only the total.
        QTest::newRow("no discount, no VAT")
            << "" << QVariant("100") << null << QVariant("0") << null << QVariant("100")
            << QVariant("0") << QVariant("0") << "Summe"
            << "100,00 €";

        const QString abzug =
            "Summe" + NL + "abzgl. Abschlagszahlungen" + NL + "Netto" + NL + "zzgl. MwSt. 19,00 %";
        // 6,278.87 minus 5,000 deducted gives 1,278.87 net, and 19 % of that rounds to 242.99.
        QTest::newRow("final invoice")
            << "R" << QVariant("6278.87") << null << QVariant("0") << QVariant("5000")
            << QVariant("1278.87") << satz << QVariant("242.99") << abzug
            << "6.278,87 €" + NL + "-5.000,00 €" + NL + "1.278,87 €" + NL + "242,99 €";
        // The discount line comes before the deduction: 6,278.87 − 627.89 − 5,000 = 650.98 net.
        QTest::newRow("final invoice with discount")
            << "R" << QVariant("6278.87") << QVariant("10") << QVariant("627.89")
            << QVariant("5000") << QVariant("650.98") << satz << QVariant("123.69")
            << "Summe" + NL + "Rabatt 10,00 %" + NL + "abzgl. Abschlagszahlungen" + NL + "Netto" +
                   NL + "zzgl. MwSt. 19,00 %"
            << "6.278,87 €" + NL + "-627,89 €" + NL + "-5.000,00 €" + NL + "650,98 €" + NL +
                   "123,69 €";
        // Abschlag is null here, yet the deduction line appears; its 5.000,00 € agrees with Summe
        // minus Netto, −6,278.87 + 1,278.87 = −5,000, with the sign flipped like the discount
        // line.
        QTest::newRow("correction of a final invoice")
            << "K" << QVariant("-6278.87") << null << QVariant("0") << null << QVariant("-1278.87")
            << satz << QVariant("-242.99") << abzug
            << "-6.278,87 €" + NL + "5.000,00 €" + NL + "-1.278,87 €" + NL + "-242,99 €";
        QTest::newRow("correction of a final invoice with discount")
            << "K" << QVariant("-6278.87") << QVariant("10") << QVariant("-627.89") << null
            << QVariant("-650.98") << satz << QVariant("-123.69")
            << "Summe" + NL + "Zuschlag 10,00 %" + NL + "abzgl. Abschlagszahlungen" + NL + "Netto" +
                   NL + "zzgl. MwSt. 19,00 %"
            << "-6.278,87 €" + NL + "627,89 €" + NL + "5.000,00 €" + NL + "-650,98 €" + NL +
                   "-123,69 €";
        // A zero deduction drops both the deduction and Netto lines.
        QTest::newRow("final invoice without deduction")
            << "R" << QVariant("100") << null << QVariant("0") << QVariant("0") << QVariant("100")
            << satz << QVariant("19") << "Summe" + NL + "zzgl. MwSt. 19,00 %"
            << "100,00 €" + NL + "19,00 €";
        QTest::newRow("correction without deduction")
            << "K" << QVariant("-100") << null << QVariant("0") << null << QVariant("-100") << satz
            << QVariant("-19") << "Summe" + NL + "zzgl. MwSt. 19,00 %"
            << "-100,00 €" + NL + "-19,00 €";
    }
    void sumBlock() {
        QFETCH(QString, rArt);
        QFETCH(QVariant, summe);
        QFETCH(QVariant, rabattSatz);
        QFETCH(QVariant, rabattWert);
        QFETCH(QVariant, abschlag);
        QFETCH(QVariant, netto);
        QFETCH(QVariant, mwstSatz);
        QFETCH(QVariant, mwstWert);
        QFETCH(QString, text);
        QFETCH(QString, wert);
        // Brutto is the same in every row, so the grand total block can be checked with fixed
        // values.
        const int id = beleg({{"Art", rArt.isEmpty() ? "A" : "R"},
                              {"R_Art", rArt.isEmpty() ? QVariant() : QVariant(rArt)},
                              {"Summe", summe},
                              {"Rabatt_Satz", rabattSatz},
                              {"Rabatt_Wert", rabattWert},
                              {"Abschlag", abschlag},
                              {"Netto", netto},
                              {"MwSt_Satz", mwstSatz},
                              {"MwSt_Wert", mwstWert},
                              {"Brutto", "1234.5"}});
        const QSqlRecord k = kopf(id);
        QCOMPARE(k.value("BlockSummeText_0").toString(), text);
        QCOMPARE(k.value("BlockSummeWert_0").toString(), wert);
        QCOMPARE(k.value("BlockSummeText_1").toString(), QStringLiteral("Gesamtbetrag"));
        QCOMPARE(k.value("BlockSummeWert_1").toString(), QStringLiteral("1.234,50 €"));
    }

    void closingText_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QVariant>("rArt");
        QTest::addColumn<int>("zahlBed");
        QTest::addColumn<QVariant>("brutto");
        QTest::addColumn<QVariant>("nachtext");
        QTest::addColumn<int>("mwst");
        QTest::addColumn<QVariant>("ustNr");
        QTest::addColumn<QVariant>("nummer");
        QTest::addColumn<QString>("text");
        const QVariant null;
        // Payment request for invoices; %1 takes the invoice number, or 0 when it is missing.
        const QString bitte =
            "Bitte überweisen Sie den Rechnungsbetrag unter Angabe der ReNr. %1 auf das unten "
            "genannte Konto." +
            NL + NL + "Zahlungsziel" + NL;
        const QString reverse = NL + NL +
                                "Steuerschuldnerschaft des Leistungsempfängers/Reverse Charge" +
                                NL + "VAT-ID: ";
        const QString dank = NL + NL + "Vielen Dank.";
        // Due dates count from R_Datum 2026-03-01: 30 days give 31.03.2026, the 10-day discount
        // date is 11.03.2026, and 2 % off 1,000 is 980.
        QTest::newRow("30 days, 2 % in 10 days")
            << "R" << QVariant("R") << 1 << QVariant("1000") << null << 1 << null
            << QVariant(2630003)
            << bitte.arg("2630003") + "Gesamtbetrag in Höhe von 1.000,00 € bis zum 31.03.2026" +
                   NL +
                   "Gesamtbetrag, abzgl. 2,00 % Skonto, in Höhe von 980,00 € bis zum 11.03.2026" +
                   dank;
        // ZahlBed 0 matches no term: the amount is due on the invoice date and no discount line
        // follows.
        QTest::newRow("no term: due on the invoice date, draft number 0")
            << "R" << QVariant("R") << 0 << QVariant("1000") << null << 1 << null << null
            << bitte.arg("0") + "Gesamtbetrag in Höhe von 1.000,00 € bis zum 01.03.2026" + dank;
        // Term 3: 7 days give 08.03.2026, 3 days give 04.03.2026; 2.5 % of 100.20 is 2.505,
        // rounded away from zero to 2.51, leaving 97.69.
        QTest::newRow("discount amount rounds half away from zero")
            << "R" << QVariant("R") << 3 << QVariant("100.2") << null << 1 << null
            << QVariant(2630003)
            << bitte.arg("2630003") + "Gesamtbetrag in Höhe von 100,20 € bis zum 08.03.2026" + NL +
                   "Gesamtbetrag, abzgl. 2,50 % Skonto, in Höhe von 97,69 € bis zum 04.03.2026" +
                   dank;
        // Term 2 has no discount, so only one due line; the document's own Nachtext is trimmed and
        // set off by an empty line before the thanks.
        QTest::newRow("special invoice with own text")
            << "R" << QVariant("S") << 2 << QVariant("500") << QVariant(" Teil 1 ") << 1 << null
            << QVariant(2630004)
            << bitte.arg("2630004") + "Gesamtbetrag in Höhe von 500,00 € bis zum 15.03.2026" + NL +
                   NL + "Teil 1" + dank;
        // MwSt 2 on an invoice adds the reverse-charge note; the VAT-ID label is printed even when
        // the id is null.
        QTest::newRow("reverse charge without VAT id")
            << "R" << QVariant("R") << 0 << QVariant("1000") << null << 2 << null
            << QVariant(2630003)
            << bitte.arg("2630003") + "Gesamtbetrag in Höhe von 1.000,00 € bis zum 01.03.2026" +
                   reverse + dank;
        // For a correction with MwSt 2 the text is only the reverse-charge block with the id; the
        // own Nachtext and the thanks are left out.
        QTest::newRow("correction: only reverse charge")
            << "R" << QVariant("K") << 1 << QVariant("-1000") << QVariant("eigener Text") << 2
            << QVariant("ATU12345678") << QVariant(2630005) << reverse + "ATU12345678";
        QTest::newRow("corrected invoice keeps its own text")
            << "R" << QVariant("F") << 1 << QVariant("1000") << QVariant("eigener Text") << 1
            << null << QVariant(2630003) << NL + NL + "eigener Text";
        // Quotes print the term's name and their closing text NAG; MwSt 2 with an id adds no
        // reverse-charge note here.
        QTest::newRow("quote with payment term")
            << "Q" << null << 2 << QVariant("1000") << null << 2 << QVariant("ATU12345678")
            << QVariant(2610001) << "Zahlungsbedingung: 14 Tage netto" + NL + NL + "NAG";
        // Without a term the text starts with the empty line that would follow the term line; the
        // padded NAB from init() comes out trimmed.
        QTest::newRow("order without term begins with the empty line")
            << "A" << null << 0 << QVariant("1000") << QVariant("Lieferung KW 12") << 1 << null
            << QVariant(2610001) << NL + NL + "Lieferung KW 12" + NL + NL + "NAB";
    }
    void closingText() {
        QFETCH(QString, art);
        QFETCH(QVariant, rArt);
        QFETCH(int, zahlBed);
        QFETCH(QVariant, brutto);
        QFETCH(QVariant, nachtext);
        QFETCH(int, mwst);
        QFETCH(QVariant, ustNr);
        QFETCH(QVariant, nummer);
        QFETCH(QString, text);
        const int id = beleg({{"Art", art},
                              {"R_Art", rArt},
                              {"ZahlBed", zahlBed},
                              {"Brutto", brutto},
                              {"Nachtext", nachtext},
                              {"MwSt", mwst},
                              {"UstNr", ustNr},
                              {"Nummer", nummer},
                              {"R_Datum", "2026-03-01"}});
        QCOMPARE(kopf(id).value("Nachtext").toString(), text);
    }

    // First with the empty parameters from init(): labels are still printed with empty values, and
    // postcode and town leave just their separating blank.
    void footer() {
        const int id = beleg({{"Art", "A"}});
        QSqlRecord k = kopf(id);
        QCOMPARE(k.value("Footer_Links").toString(),
                 "Muster GmbH" + NL + NL + " " + NL + "Tele: " + NL + "Mail: ");
        QCOMPARE(k.value("Foter_Mitte").toString(),
                 "Bankverbindung" + NL + "Bank: " + NL + "IBAN: " + NL + "BIC: ");
        QCOMPARE(k.value("Footer_Rechts").toString(),
                 "Geschäftsführung: " + NL + "Gericht: " + NL + "HRB: " + NL + "Ust.ID: ");

        // Fills every footer field, then reads the header again for the same document.
        run(db,
            QStringLiteral(
                "UPDATE mrv_parameter SET Str = 'Hauptstr. 1', PLZ = '12345', Ort = 'Berlin',"
                " Tele = '030 1', Mail = 'info@muster.de', Bank = 'Sparkasse',"
                " IBAN = 'DE02120300000000202051', BIC = 'BYLADEM1001', Inhaber = 'Erika Muster',"
                " Gericht = 'AG Berlin', HRB = '12345 B', UstID = 'DE123456789',"
                " Logo = '\\x89504e47'::bytea"));
        k = kopf(id);
        QCOMPARE(k.value("Footer_Links").toString(), "Muster GmbH" + NL + "Hauptstr. 1" + NL +
                                                         "12345 Berlin" + NL + "Tele: 030 1" + NL +
                                                         "Mail: info@muster.de");
        // IBAN and postcode are fixed-width columns: their padding must not reach the print.
        QCOMPARE(k.value("Foter_Mitte").toString(), "Bankverbindung" + NL + "Bank: Sparkasse" + NL +
                                                        "IBAN: DE02120300000000202051" + NL +
                                                        "BIC: BYLADEM1001");
        QCOMPARE(k.value("Footer_Rechts").toString(),
                 "Geschäftsführung: Erika Muster" + NL + "Gericht: AG Berlin" + NL +
                     "HRB: 12345 B" + NL + "Ust.ID: DE123456789");
        QCOMPARE(k.value("Absender").toString(), QStringLiteral("Muster GmbH, Berlin"));
        // The bytea column must come back byte for byte.
        QCOMPARE(k.value("Logo").toByteArray(), QByteArray("\x89PNG"));
    }

    // Positions are inserted out of order to show that rows come back sorted by PosNr.
    void positions() {
        const int id = beleg({{"Art", "A"}});
        run(db,
            QStringLiteral("INSERT INTO auftrag_posi (AUFLFDNR, PosNr, Einheit, Menge, Preis, "
                           "gPreis, Bezeichnung)"
                           " VALUES (?, 2, 'Std', 2.5, 1234.5, 3086.25, 'Arbeit'),"
                           " (?, 1, 'Stück', 1, 0.1, 0.1, E'Schraube\\nverzinkt')"),
            {id, id});
        // The data task returns one row per position.
        const Druck d = druck(QStringLiteral("Druck_Daten"), id);
        QCOMPARE(d.zeilen.size(), 2);
        const QSqlRecord &erste = d.zeilen.at(0);
        QCOMPARE(erste.value("PosNr").toString(), QStringLiteral("1"));
        // The newline inside the description is kept as written.
        QCOMPARE(erste.value("Bezeichnung").toString(), QStringLiteral("Schraube\nverzinkt"));
        QCOMPARE(erste.value("EPreis").toString(), QStringLiteral("0,10 €"));
        const QSqlRecord &zweite = d.zeilen.at(1);
        QCOMPARE(zweite.value("PosNr").toString(), QStringLiteral("2"));
        // Quantities get two decimals without a currency sign; prices get the euro sign and
        // thousands grouping.
        QCOMPARE(zweite.value("Menge").toString(), QStringLiteral("2,50"));
        QCOMPARE(zweite.value("Einheit").toString(), QStringLiteral("Std"));
        QCOMPARE(zweite.value("EPreis").toString(), QStringLiteral("1.234,50 €"));
        QCOMPARE(zweite.value("GPreis").toString(), QStringLiteral("3.086,25 €"));
    }

    // A document with no positions still yields one row, with null position columns and zero
    // amounts.
    void documentWithoutPositions() {
        const int id = beleg({{"Art", "R"}, {"R_Art", "R"}});
        const Druck d = druck(QStringLiteral("Druck_Daten"), id);
        QCOMPARE(d.zeilen.size(), 1);
        const QSqlRecord &z = d.zeilen.first();
        for (const char *spalte : {"lfdnr", "PosNr", "Einheit", "Bezeichnung"})
            QVERIFY2(z.value(spalte).isNull(), spalte);
        QCOMPARE(z.value("Menge").toString(), QStringLiteral("0,00"));
        QCOMPARE(z.value("EPreis").toString(), QStringLiteral("0,00 €"));
        QCOMPARE(z.value("GPreis").toString(), QStringLiteral("0,00 €"));
    }

    // A key with no document still gives a cursor with no rows; the lower-case task name is
    // accepted like the others.
    void unknownKeyOrTask() {
        for (const QString task : {"Druck_Kopf", "druck_daten"}) {
            const Druck d = druck(task, 4711);
            QVERIFY(d.mitErgebnis);
            QVERIFY(d.zeilen.isEmpty());
        }
        // A task the procedure does not know returns no cursor at all, even for an existing
        // document.
        QVERIFY(!druck(QStringLiteral("Druck_Fuss"), beleg({{"Art", "A"}})).mitErgebnis);
    }
};

QTEST_GUILESS_MAIN(tst_druck)
#include "tst_druck.moc"
