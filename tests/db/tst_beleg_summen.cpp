// The editor's live totals against the server's own recalculation on the same
// inputs: the position's total, the sum kept by difference, discount, the
// deduction of a final invoice, VAT and the gross amount, to the cent.

#include "core/Datenmenge.h"
#include "core/Dezimal.h"
#include "records/AuftragUtil.h"
#include "tests/db/ProcCall.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QSqlRecord>
#include <QTest>

namespace {

const QString kDatenbank = QStringLiteral("t_beleg_summen");
// The first entry, gPreis, belongs to the position. The document comparison uses mid(1), so it
// covers only the totals after it.
const QStringList kSummen{"gPreis", "Summe", "Rabatt_Wert", "Netto", "MwSt_Wert", "Brutto"};

// Formats a field with two decimals, or "null" when it is empty. QSqlRecord::indexOf ignores case,
// so "gPreis" finds gpreis. Adding 0.00 after rounding makes 10 print as 10.00, the form the
// expected strings use.
QString feld(const QSqlTableModel &m, int zeile, const QString &name) {
    const auto d = Dezimal::aus(m.data(m.index(zeile, m.record().indexOf(name))));
    return d ? (d->gerundet(2) + Dezimal::ausText("0.00").value()).text() : QStringLiteral("null");
}

} // namespace

class TestBelegSummen : public QObject {
    Q_OBJECT

    QSqlDatabase db;

    // Runs one statement with bound values and returns its value. A failure only logs the SQL, and
    // the later compares then fail.
    QVariant exec(const QString &sql, const QVariantList &werte = {}) {
        bool ok = false;
        const QVariant v = sqlValue(db, sql, werte, &ok);
        if (!ok)
            qWarning("%s", qPrintable(sql));
        return v;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDatenbank);
        QVERIFY(db.isOpen());
        // Sets the full VAT rate. mwstSatzNeuGelesen changes it and then sets it back to this
        // value.
        exec("UPDATE mrv_parameter SET mwstsatz = 19.0");
    }

    void cleanupTestCase() {
        db = QSqlDatabase();
        TestDatabase::drop(kDatenbank);
    }

    void gleichWieServer_data() {
        QTest::addColumn<QString>("positionen"); // menge*preis;…, the first one edited
        QTest::addColumn<QString>("rabatt");
        QTest::addColumn<QString>("mwst");
        QTest::addColumn<QString>("abschlag"); // net of the special invoices; empty: none
        QTest::addColumn<QString>("gPreis");   // expected total of the edited position
        QTest::addColumn<QString>("rabattWert");

        // 1% of 100.50 is 1.005, which must round up to 1.01.
        QTest::newRow("discount half cent") << "1*100.50"
                                            << "1.0"
                                            << "19.0"
                                            << ""
                                            << "100.50"
                                            << "1.01";
        // 3 × 33.335 = 100.005, which rounds to 100.01.
        QTest::newRow("position half cent") << "3*33.335"
                                            << "0"
                                            << "19.0"
                                            << ""
                                            << "100.01"
                                            << "0.00";
        // 0.5 × 0.25 = 0.125 rounds to 0.13, at 7% VAT.
        QTest::newRow("binary halves") << "0.5*0.25;1*10"
                                       << "0"
                                       << "7.0"
                                       << ""
                                       << "0.13"
                                       << "0.00";
        // -2 × 12.345 = -24.69. The sum is 75.31, and 2.5% of it is 1.88275, which gives 1.88.
        QTest::newRow("negative amounts") << "-2*12.345;1*100"
                                          << "2.5"
                                          << "19.0"
                                          << ""
                                          << "-24.69"
                                          << "1.88";
        // -0.005 rounds away from zero to -0.01.
        QTest::newRow("negative price half") << "1*-0.005"
                                             << "0"
                                             << "19.0"
                                             << ""
                                             << "-0.01"
                                             << "0.00";
        // 7 × 1.4285 = 9.9995, which rounds to 10.00.
        QTest::newRow("discount 0") << "7*1.4285"
                                    << "0"
                                    << "19.0"
                                    << ""
                                    << "10.00"
                                    << "0.00";
        // The product is 9999999989000.000001, which gives 9999999989000.00. 1.5% of the
        // 9999999989000.01 sum is 149999999835.00015, which gives 149999999835.00.
        QTest::newRow("large values") << "99999999.99*99999.9999;1*0.01"
                                      << "1.5"
                                      << "19.0"
                                      << ""
                                      << "9999999989000.00"
                                      << "149999999835.00";
        // 3% of 39.98 is 1.1994, which gives 1.20, with a VAT rate of 0.
        QTest::newRow("vat kind 2") << "2*19.99"
                                    << "3.0"
                                    << "0"
                                    << ""
                                    << "39.98"
                                    << "1.20";
        // 2 × 500.005 = 1000.01. The sum is 1250.01, and 10% of it is 125.001, which gives 125.00.
        // The special invoice's 333.33 net is the deduction.
        QTest::newRow("final invoice with deduction") << "2*500.005;1*250"
                                                      << "10.0"
                                                      << "19.0"
                                                      << "333.33"
                                                      << "1000.01"
                                                      << "125.00";
        // 1.5 × 3.333 = 4.9995, which gives 5.00. "empty" means no deduction and no stored sum.
        QTest::newRow("empty sum") << "1.5*3.333"
                                   << "0"
                                   << "19.0"
                                   << "empty"
                                   << "5.00"
                                   << "0.00";
    }

    // The first position's total is stale (an edit not yet computed); the client
    // computes it and the totals by difference, the server sums every position.
    void gleichWieServer() {
        QFETCH(QString, positionen);
        QFETCH(QString, rabatt);
        QFETCH(QString, mwst);
        QFETCH(QString, abschlag);
        QFETCH(QString, gPreis);
        QFETCH(QString, rabattWert);
        MessageRecorder meldungen;
        // Each row starts from empty tables with the keys restarted.
        exec("TRUNCATE auftrag, auftrag_posi RESTART IDENTITY");

        const int quelle = exec("INSERT INTO auftrag (art) VALUES ('A') RETURNING lfdnr").toInt();
        // Only a real amount makes a final invoice. A special invoice (r_art 'S', status 4) on the
        // same source order carries the net, and the document becomes art 'R'.
        const bool schluss = !abschlag.isEmpty() && abschlag != "empty";
        if (schluss)
            exec("INSERT INTO auftrag (art, r_art, auflfdnr, status, netto) "
                 "VALUES ('R', 'S', ?, 4, ?::numeric)",
                 {quelle, abschlag});
        // Without a final invoice, abschlag is bound as a typed null string, so ?::numeric gets
        // NULL.
        const int beleg =
            exec("INSERT INTO auftrag (art, r_art, auflfdnr, rabatt_satz, mwst, mwst_satz, "
                 "abschlag) "
                 "VALUES (?, 'R', ?, ?::numeric, 1, ?::numeric, ?::numeric) RETURNING lfdnr",
                 {schluss ? "R" : "A", quelle, rabatt, mwst,
                  schluss ? QVariant(abschlag) : QVariant(QMetaType(QMetaType::QString))})
                .toInt();
        // The braced list is evaluated left to right, so the later posNr binds the value already
        // incremented. Position 1 therefore gets gpreis NULL, and every other position gets menge
        // × preis rounded to 2.
        int posNr = 0;
        for (const QString &p : positionen.split(u';')) {
            const QStringList mp = p.split(u'*');
            exec("INSERT INTO auftrag_posi (auflfdnr, posnr, menge, preis, gpreis) "
                 "VALUES (?, ?, ?::numeric, ?::numeric, "
                 "CASE WHEN ? = 1 THEN NULL ELSE round(?::numeric * ?::numeric, 2) END)",
                 {beleg, ++posNr, mp[0], mp[1], posNr, mp[0], mp[1]});
        }
        // The stored summe adds up every gpreis except position 1's NULL. The client then adjusts
        // it by the new total.
        if (abschlag != "empty")
            exec(
                "UPDATE auftrag a SET summe = (SELECT coalesce(sum(gpreis), 0) FROM auftrag_posi p "
                "WHERE p.auflfdnr = a.lfdnr) WHERE a.lfdnr = ?",
                {beleg});

        // The client side opens the document and its positions, sorted by posnr so row 0 is the
        // stale position 1, then computes that position and the totals.
        TDatenmenge dokument("auftrag");
        TDatenmenge posi("auftrag_posi");
        QVERIFY(dokument.Oeffnen(beleg));
        QVERIFY(posi.Oeffnen("auflfdnr", beleg));
        posi.sort(posi.fieldIndex("posnr"), Qt::AscendingOrder);
        Posi_Preis_Berechnen(posi, 0, dokument);

        // The server recalculates the same document. Its results are read into separate data sets
        // so the client's values stay untouched.
        const ProcResult server =
            procCall(db, "sp_auftrag", "Auftrag_berechnen", {{"auflfdnr", beleg}});
        QVERIFY2(server.ok, qPrintable(server.error));
        TDatenmenge nachServer("auftrag");
        TDatenmenge posiServer("auftrag_posi");
        QVERIFY(nachServer.Oeffnen(beleg));
        QVERIFY(posiServer.Oeffnen("auflfdnr", beleg));
        posiServer.sort(posiServer.fieldIndex("posnr"), Qt::AscendingOrder);

        QCOMPARE(feld(posi, 0, "gPreis"), gPreis);
        QCOMPARE(feld(dokument, 0, "Rabatt_Wert"), rabattWert);
        QCOMPARE(feld(posi, 0, "gPreis"), feld(posiServer, 0, "gPreis"));
        // Each name is prefixed, so a failure shows which total differs.
        for (const QString &name : kSummen.mid(1))
            QCOMPARE(name + "=" + feld(dokument, 0, name), name + "=" + feld(nachServer, 0, name));
        QVERIFY(meldungen.messages.isEmpty());
    }

    void mwstSatzJeArt_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("satz");
        QTest::newRow("1 volle MwSt.") << 1 << "19.0";
        QTest::newRow("2 ohne (EU)") << 2 << "0";
        QTest::newRow("3") << 3 << "0";
    }

    // The VAT kind maps to a rate: kind 1 takes the parameter rate, while kinds 2 and 3 give 0.
    void mwstSatzJeArt() {
        QFETCH(int, art);
        QFETCH(QString, satz);
        QCOMPARE(f_MwSt_Satz(art), Dezimal::ausText(satz).value());
    }

    // Read anew on every call: a rate changed meanwhile is the one taken.
    void mwstSatzNeuGelesen() {
        exec("UPDATE mrv_parameter SET mwstsatz = 7.0");
        // The text keeps the stored scale, so the rate prints as 7.0.
        QCOMPARE(f_MwSt_Satz(1).text(), QStringLiteral("7.0"));
        exec("UPDATE mrv_parameter SET mwstsatz = 19.0");
        QCOMPARE(f_MwSt_Satz(1).text(), QStringLiteral("19.0"));
    }
};

QTEST_MAIN(TestBelegSummen)
#include "tst_beleg_summen.moc"
