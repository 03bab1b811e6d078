// sp_auftrag: numbering, the copy from the customer, totals in exact decimals, the
// position tasks, deleting documents, number allocation from parallel connections, and
// the indexes of the allocation brought to an older database by the upgrade.

#include "ProcCall.h"
#include "core/Global.h"
#include "core/Struktur.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QFuture>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>
#include <functional>

namespace {

// Name of the test database: initTestCase creates it, cleanupTestCase drops it, and each parallel
// worker opens its own connection to it by this name.
const QString kDatenbank = QStringLiteral("t_sp_auftrag");
// delete_Auftrag returns this text in returnstr, and deleteAuftrag compares it verbatim, so the
// wording must match the procedure character for character.
const QString kHatRechnungen =
    QStringLiteral("Es gibt schon Rechnungen für diesen Auftrag. Löschen nicht mehr möglich!");
// Expected in returnstr when delete_Auftrag is given a document whose art is neither quote nor
// order, as in the "an invoice" row.
const QString kKeinAuftrag =
    QStringLiteral("Der Beleg ist kein Angebot oder Auftrag. Löschen hier nicht möglich!");

// nullptr gives a null variant typed as QString, not an invalid QVariant, so the binding sends SQL
// NULL; the ?::numeric casts in totals then turn it into a NULL rate.
QVariant text(const char *value) {
    return value ? QVariant(QString::fromUtf8(value)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

// QtTest runs each private slot as one test, and init empties the tables before every one of them.
// All helpers go through the one connection in db, and nummer depends on jahr, so initTestCase
// must run first.
class TstAuftrag : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    // The year of the server's current date, read in initTestCase; it stays 0 until then, and
    // nummer gives wrong values before it is set.
    int jahr = 0;

    // QVERIFY2 inside a helper records the failure but returns only from this helper, so the
    // calling test keeps running its later checks.
    void exec(const QString &sql, const QVariantList &binds = {}) {
        bool ok = false;
        sqlValue(db, sql, binds, &ok);
        QVERIFY2(ok, qPrintable(sql));
    }

    // RETURNING lfdnr hands back the generated key. A failed insert yields an invalid variant, and
    // toInt turns that into 0.
    int insert(const QString &sql, const QVariantList &binds = {}) {
        return sqlValue(db, sql + " RETURNING lfdnr", binds).toInt();
    }

    // Sends the task name and named arguments to the sp_auftrag procedure through procCall; the
    // result carries ok, error and the returned row.
    ProcResult auftrag(const QString &task, const QVariantMap &args) {
        return procCall(db, "sp_auftrag", task, args);
    }

    // A customer with every field that a new document copies.
    int kunde(const QVariant &mwst) {
        // mwst is the only field that varies between customers; the other values are fixed, so
        // newAuftragCopiesCustomer can compare all eleven copied columns at once.
        return insert("INSERT INTO kunden (aktiv, anrede, name, vorname, str, plz, ort, land, "
                      "ustnr, mail, mwst, zahlbed) VALUES (1, 'Frau', 'Berg', 'Anna', 'Weg 1', "
                      "'12345', 'Linz', 'AT', 'ATU1234567', 'a@berg.at', ?, 4)",
                      {mwst});
    }

    // "Menge x Preis" items, "null" for an empty value.
    void positionen(int beleg, const QStringList &items) {
        // Numbering restarts at 1 on each call, so positions get posnr 1..n and names P1..Pn in
        // list order. Calling it twice for one document would repeat those numbers.
        int posNr = 0;
        for (const QString &item : items) {
            // "0.5 x 0.25" splits into quantity "0.5" and price "0.25".
            const QStringList parts = item.split(" x ");
            // The literal "null" becomes a typed null that the server casts to a NULL numeric. Any
            // other text is cast by the server itself, so decimals such as 33.335 stay exact
            // instead of passing through a double.
            const auto value = [](const QString &v) {
                return v == "null" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
            };
            exec("INSERT INTO auftrag_posi (auflfdnr, posnr, menge, preis, bezeichnung) VALUES "
                 "(?, ?, ?::numeric, ?::numeric, ?)",
                 {beleg, ++posNr, value(parts.value(0)), value(parts.value(1)),
                  QStringLiteral("P%1").arg(posNr)});
        }
    }

    // The index entries that `tun` reads from `index`, from the server's statistics.
    qint64 eintraegeGelesen(const QString &index, const std::function<void()> &tun) {
        const auto gelesen = [this, &index] {
            // Pending figures reach the statistics when the connection goes idle.
            exec("SELECT pg_stat_force_next_flush()");
            // Drops the statistics snapshot cached in the current transaction. Without this, the
            // next read of pg_stat_user_indexes could return the same stale figures as before.
            exec("SELECT pg_stat_clear_snapshot()");
            // idx_tup_read is a running total of index entries returned by scans of the named
            // index.
            return sqlValue(db,
                            "SELECT idx_tup_read FROM pg_stat_user_indexes "
                            "WHERE indexrelname = ?",
                            {index})
                .toLongLong();
        };
        // Because the counter only grows, the difference isolates what tun read. For example, 120
        // before and 121 after gives 1.
        const qint64 vorher = gelesen();
        tun();
        return gelesen() - vorher;
    }

    // Produces text such as "1:P1,2:P3,3:P2" for a document with positions. With no positions
    // string_agg yields NULL, which toString turns into an empty string.
    QString reihenfolge(int beleg) {
        return sqlValue(db,
                        "SELECT string_agg(posnr || ':' || bezeichnung, ',' ORDER BY posnr) "
                        "FROM auftrag_posi WHERE auflfdnr = ?",
                        {beleg})
            .toString();
    }

    // The family digit is 1. For 2025: (25*10+1)*10000 = 2510000, and subNr 7 gives 2510007. subNr
    // has four digits of room, up to 9999.
    int nummer(int subNr) const { return 10000 * ((jahr - 2000) * 10 + 1) + subNr; }

private slots:
    // TESTDB_REQUIRE runs before anything else. The default VAT rate of 16.0 set here is what the
    // "full VAT" row of newAuftragCopiesCustomer expects to be copied.
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDatenbank);
        QVERIFY(db.isOpen());
        exec("UPDATE mrv_parameter SET firma = 'Testfirma', mwstsatz = 16.0");
        // The year is taken from the server rather than the client clock, so nummer uses the same
        // year as the server's current_date.
        jahr = sqlValue(db, "SELECT extract(year FROM current_date)::int").toInt();
    }

    // Runs before every test. RESTART IDENTITY resets the lfdnr sequences, so keys start at 1 each
    // time; movePosition relies on positions 1..5 of the first document and 6 of the second.
    void init() {
        exec("TRUNCATE kunden, artikel, auftrag, auftrag_posi, dokumente RESTART IDENTITY");
    }

    // Clears the member handle so this object holds no connection to the database while it is
    // dropped.
    void cleanupTestCase() {
        db = QSqlDatabase();
        TestDatabase::drop(kDatenbank);
    }

    // The number allocator must count only this year's quotes and orders, so the first new order
    // gets subnr 1.
    void numbering() {
        const int k = kunde(1);
        // Last year's orders and this year's invoices do not count.
        exec("INSERT INTO auftrag (art, jahr, subnr, nummer) VALUES ('A', ?, 500, ?)",
             {jahr - 1, nummer(500) - 100000});
        // Adding 20000 moves the family digit from 1 to 3, the range the invoice row of
        // drawingANumberReadsOneIndexEntry uses.
        exec("INSERT INTO auftrag (art, r_art, jahr, subnr, nummer) VALUES ('R', 'R', ?, 7, ?)",
             {jahr, nummer(7) + 20000});

        // returnint holds the lfdnr of the new document.
        const ProcResult first = auftrag("new_Auftrag", {{"kunde", k}, {"codeid", 3}});
        QVERIFY2(first.ok, qPrintable(first.error));
        const int key = first["returnint"].toInt();
        // Expected text looks like "2510001/1/2025": number, subnr, year.
        QCOMPARE(sqlValue(db,
                          "SELECT nummer || '/' || subnr || '/' || jahr FROM auftrag "
                          "WHERE lfdnr = ?",
                          {key})
                     .toString(),
                 QStringLiteral("%1/1/%2").arg(nummer(1)).arg(jahr));

        // Quotes and orders share one sequence.
        exec("UPDATE auftrag SET art = 'Q' WHERE lfdnr = ?", {key});
        // The task name in capitals must reach the same task. The first document, now a quote,
        // still takes subnr 1, so this one gets 2.
        const ProcResult second = auftrag("NEW_AUFTRAG", {{"kunde", k}});
        QCOMPARE(sqlValue(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {second["returnint"]})
                     .toInt(),
                 nummer(2));
    }

    // With subnr 9999 already taken, the next would overflow into the family digit. The call must
    // fail, name 9999 in its error and insert nothing, so the count stays 1.
    void numberingStopsAtTheEndOfItsRange() {
        const int k = kunde(1);
        exec("INSERT INTO auftrag (art, jahr, subnr, nummer) VALUES ('Q', ?, 9999, ?)",
             {jahr, nummer(9999)});
        const ProcResult result = auftrag("new_Auftrag", {{"kunde", k}});
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("9999"), qPrintable(result.error));
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM auftrag").toInt(), 1);
    }

    // The same nummer is rejected even across different art values, so uniqueness does not depend
    // on art.
    void numbersAreUnique() {
        exec("INSERT INTO auftrag (art, nummer) VALUES ('A', ?)", {nummer(1)});
        bool ok = true;
        sqlValue(db, "INSERT INTO auftrag (art, nummer) VALUES ('Q', ?)", {nummer(1)}, &ok);
        QVERIFY(!ok);
    }

    // Kind 1 takes the rate from mrv_parameter (16.0). Kind 2 and a NULL kind both give 0.0. The
    // NULL is typed Int so it binds as SQL NULL.
    void newAuftragCopiesCustomer_data() {
        QTest::addColumn<QVariant>("mwst");
        QTest::addColumn<QString>("satz");

        QTest::newRow("full VAT") << QVariant(1) << "16.0";
        QTest::newRow("EU, no VAT") << QVariant(2) << "0.0";
        QTest::newRow("no VAT kind") << QVariant(QMetaType(QMetaType::Int)) << "0.0";
    }

    void newAuftragCopiesCustomer() {
        QFETCH(QVariant, mwst);
        QFETCH(QString, satz);

        const int k = kunde(mwst);
        const ProcResult result = auftrag("new_Auftrag", {{"kunde", k}, {"codeid", 3}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QSqlQuery row(db);
        // HighPrecision returns numeric values as strings, so mwst_satz compares as exact text
        // such as "16.0" instead of a double.
        row.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // The row-value comparison checks all eleven copied fields in one boolean, and IS NOT
        // DISTINCT FROM counts NULL equal to NULL.
        QVERIFY(row.exec(QStringLiteral(
            "SELECT a.art, a.status, a.kunde, a.mwst_satz, a.updated_by, "
            "a.created_at = current_date AS heute, a.summe IS NULL AS ohne_summe, "
            "(a.mwst, a.zahlbed, a.anrede, a.name, a.vorname, a.str, a.plz, a.ort, a.land, "
            "a.ustnr, a.mail) IS NOT DISTINCT FROM (k.mwst, k.zahlbed, k.anrede, k.name, "
            "k.vorname, k.str, k.plz, k.ort, k.land, k.ustnr, k.mail) AS kopie "
            "FROM auftrag a JOIN kunden k ON k.lfdnr = a.kunde")));
        QVERIFY(row.next());
        QCOMPARE(row.value("art").toString(), QStringLiteral("A"));
        QCOMPARE(row.value("status").toInt(), 1);
        QCOMPARE(row.value("kunde").toInt(), k);
        QCOMPARE(row.value("mwst_satz").toString(), satz);
        QCOMPARE(row.value("updated_by").toInt(), 3);
        QVERIFY(row.value("heute").toBool());
        QVERIFY(row.value("ohne_summe").toBool());
        QVERIFY(row.value("kopie").toBool());
        // Only one document exists after init, so the unfiltered SELECT returns its key.
        QCOMPARE(result["returnint"].toInt(), sqlValue(db, "SELECT lfdnr FROM auftrag").toInt());
    }

    // Customer 77 does not exist, yet the call still answers ok, with a NULL key and no row
    // inserted.
    void missingCustomerArticleOrDocumentInsertsNothing() {
        const ProcResult result = auftrag("new_Auftrag", {{"kunde", 77}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result["returnint"].isNull());
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM auftrag").toInt(), 0);

        const int beleg = insert("INSERT INTO auftrag (art) VALUES ('A')");
        const int artikel = insert("INSERT INTO artikel (bezeichnung) VALUES ('X')");
        // Keys restart at 1, so artikel + 1 and beleg + 1 name rows that do not exist; both calls
        // must answer ok and add nothing.
        QVERIFY(auftrag("Auftrag_add_Posi", {{"auflfdnr", beleg}, {"arlfdnr", artikel + 1}}).ok);
        QVERIFY(auftrag("Auftrag_add_Posi", {{"auflfdnr", beleg + 1}, {"arlfdnr", artikel}}).ok);
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM auftrag_posi").toInt(), 0);
    }

    void totals_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QVariant>("rabattSatz");
        QTest::addColumn<QVariant>("mwstSatz");
        QTest::addColumn<QString>("gPreise");
        // Summe / Rabatt_Wert / Abschlag / Netto / MwSt_Wert / Brutto
        QTest::addColumn<QString>("summen");

        // 0.5 * 0.25 = 0.125, and half up gives 0.13. VAT 19 % of 0.13 is 0.0247, giving 0.02, so
        // the gross total is 0.15.
        QTest::newRow("0.5 x 0.25 rounds up")
            << QStringList{"0.5 x 0.25"} << text(nullptr) << text("19.0") << "0.1300"
            << "0.1300/0.0000/0.0000/0.1300/0.0200/0.1500";
        // 3 * 33.335 = 100.005, rounded to 100.01. VAT is 19.0019, rounded to 19.00, so the gross
        // total is 119.01.
        QTest::newRow("3 x 33.335 rounds up")
            << QStringList{"3 x 33.335"} << text(nullptr) << text("19.0") << "100.0100"
            << "100.0100/0.0000/0.0000/100.0100/19.0000/119.0100";
        // -0.125 rounds away from zero to -0.13, not to -0.12.
        QTest::newRow("negative half away from zero")
            << QStringList{"-0.5 x 0.25"} << text(nullptr) << text("0.0") << "-0.1300"
            << "-0.1300/0.0000/0.0000/-0.1300/0.0000/-0.1300";
        // VAT of 1 % on -12.50 is -0.125, which rounds to -0.13, giving a gross total of -12.63.
        QTest::newRow("negative VAT half away from zero")
            << QStringList{"-1 x 12.5"} << text(nullptr) << text("1.0") << "-12.5000"
            << "-12.5000/0.0000/0.0000/-12.5000/-0.1300/-12.6300";
        // A negative rate is a surcharge: -10 % of 200 gives rabatt_wert -20, so netto = 200 -
        // (-20) = 220, VAT 41.80 and gross 261.80.
        QTest::newRow("surcharge -10 % on 200.00")
            << QStringList{"1 x 150", "2 x 25"} << text("-10.0") << text("19.0")
            << "150.0000,50.0000"
            << "200.0000/-20.0000/0.0000/220.0000/41.8000/261.8000";
        // 10 % of 0.25 is 0.025, rounded to 0.03, so netto is 0.22. A NULL VAT rate gives zero
        // VAT.
        QTest::newRow("discount half rounds up")
            << QStringList{"1 x 0.25"} << text("10.0") << text(nullptr) << "0.2500"
            << "0.2500/0.0300/0.0000/0.2200/0.0000/0.2200";
        // A NULL quantity leaves gpreis NULL and adds nothing, so the total is only 2 * 1.5 =
        // 3.00, with VAT 0.57.
        QTest::newRow("empty quantity gives no position total")
            << QStringList{"null x 5", "2 x 1.5"} << text(nullptr) << text("19.0") << "null,3.0000"
            << "3.0000/0.0000/0.0000/3.0000/0.5700/3.5700";
    }

    void totals() {
        QFETCH(QStringList, items);
        QFETCH(QVariant, rabattSatz);
        QFETCH(QVariant, mwstSatz);
        QFETCH(QString, gPreise);
        QFETCH(QString, summen);

        // Both rates are bound as text and cast on the server, so they stay exact decimals or
        // NULL.
        const int beleg = insert("INSERT INTO auftrag (art, rabatt_satz, mwst_satz) VALUES "
                                 "('A', ?::numeric, ?::numeric)",
                                 {rabattSatz, mwstSatz});
        positionen(beleg, items);
        const ProcResult result =
            auftrag("Auftrag_berechnen", {{"auflfdnr", beleg}, {"codeid", 9}});
        QVERIFY2(result.ok, qPrintable(result.error));

        // Writing 'null' for a NULL gpreis keeps one entry per position, in posnr order.
        QCOMPARE(sqlValue(db,
                          "SELECT string_agg(coalesce(gpreis::text, 'null'), ',' ORDER BY posnr) "
                          "FROM auftrag_posi WHERE auflfdnr = ?",
                          {beleg})
                     .toString(),
                 gPreise);
        // The six totals are set in every row, so concat_ws keeps all six. updated_by must equal
        // codeid 9.
        QCOMPARE(sqlValue(db,
                          "SELECT concat_ws('/', summe, rabatt_wert, abschlag, netto, mwst_wert, "
                          "brutto) || '|' || updated_by FROM auftrag WHERE lfdnr = ?",
                          {beleg})
                     .toString(),
                 summen + "|9");
    }

    // Two positions are added to two different documents, so a delete that ignored the document
    // would be visible in the count.
    void deletingTheLastPosition() {
        const int beleg =
            insert("INSERT INTO auftrag (art, rabatt_satz, mwst_satz) VALUES ('A', 5, 19)");
        // A second document whose position must survive the first delete.
        const int fremd = insert("INSERT INTO auftrag (art) VALUES ('A')");
        const int artikel = insert("INSERT INTO artikel (bezeichnung, preisvk) VALUES ('X', 10)");
        QVERIFY(auftrag("Auftrag_add_Posi", {{"auflfdnr", beleg}, {"arlfdnr", artikel}}).ok);
        QVERIFY(auftrag("Auftrag_add_Posi", {{"auflfdnr", fremd}, {"arlfdnr", artikel}}).ok);
        const int posi =
            sqlValue(db, "SELECT lfdnr FROM auftrag_posi WHERE auflfdnr = ?", {beleg}).toInt();
        const int fremdePosi =
            sqlValue(db, "SELECT lfdnr FROM auftrag_posi WHERE auflfdnr = ?", {fremd}).toInt();

        // A position of another document stays.
        QVERIFY(auftrag("Auftrag_delete_Posi", {{"auflfdnr", beleg}, {"lfdnr", fremdePosi}}).ok);
        // The mismatched pair deletes nothing, so both positions remain.
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM auftrag_posi").toInt(), 2);

        QVERIFY(auftrag("Auftrag_delete_Posi", {{"auflfdnr", beleg}, {"lfdnr", posi}}).ok);
        // After the last position goes, summe, netto and brutto are NULL while rabatt_wert and
        // mwst_wert are 0. The coalesce calls are needed because concat_ws would drop NULLs and
        // shift the fields.
        QCOMPARE(sqlValue(db,
                          "SELECT concat_ws('/', coalesce(summe::text, 'null'), rabatt_wert, "
                          "coalesce(netto::text, 'null'), mwst_wert, coalesce(brutto::text, "
                          "'null')) FROM auftrag WHERE lfdnr = ?",
                          {beleg})
                     .toString(),
                 QStringLiteral("null/0.0000/null/0.0000/null"));
    }

    // The article position follows the two existing ones as posnr 3. Its quantity is 1.00, its
    // price is copied with four decimals, and gpreis is rounded to 12.35, so summe = 1 + 2 + 12.35
    // = 15.35, stamped by codeid 4.
    void addPosition() {
        const int beleg = insert("INSERT INTO auftrag (art) VALUES ('A')");
        positionen(beleg, {"1 x 1", "1 x 2"});
        const int artikel = insert("INSERT INTO artikel (bezeichnung, einheit, preisvk) VALUES "
                                   "('Fliese', 'm²', 12.3456)");
        QVERIFY(
            auftrag("Auftrag_add_Posi", {{"auflfdnr", beleg}, {"arlfdnr", artikel}, {"codeid", 4}})
                .ok);
        QCOMPARE(sqlValue(db,
                          "SELECT concat_ws('/', posnr, arlfdnr, einheit, menge, preis, gpreis, "
                          "bezeichnung) FROM auftrag_posi WHERE arlfdnr = ?",
                          {artikel})
                     .toString(),
                 QStringLiteral("3/%1/m²/1.00/12.3456/12.3500/Fliese").arg(artikel));
        QCOMPARE(sqlValue(db, "SELECT summe || '/' || updated_by FROM auftrag").toString(),
                 QStringLiteral("15.3500/4"));
    }

    // Keys 1..5 are P1..P5 of the first document and key 6 belongs to the second. Step -1 swaps
    // with the previous position and +1 with the next. At either end, or for a foreign key,
    // nothing moves.
    void movePosition_data() {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");

        QTest::newRow("third up") << 3 << -1 << "1:P1,2:P3,3:P2,4:P4,5:P5";
        QTest::newRow("third down") << 3 << 1 << "1:P1,2:P2,3:P4,4:P3,5:P5";
        QTest::newRow("first up stays") << 1 << -1 << "1:P1,2:P2,3:P3,4:P4,5:P5";
        QTest::newRow("last down stays") << 5 << 1 << "1:P1,2:P2,3:P3,4:P4,5:P5";
        QTest::newRow("position of another document") << 6 << -1 << "1:P1,2:P2,3:P3,4:P4,5:P5";
    }

    void movePosition() {
        QFETCH(int, moved);
        QFETCH(int, step);
        QFETCH(QString, expected);

        const int beleg = insert("INSERT INTO auftrag (art) VALUES ('A')");
        positionen(beleg, {"1 x 1", "1 x 2", "1 x 3", "1 x 4", "1 x 5"});
        // The second document's one position gets lfdnr 6, used by the "position of another
        // document" row.
        positionen(insert("INSERT INTO auftrag (art) VALUES ('A')"), {"1 x 6"});

        const ProcResult result =
            auftrag("Auftrag_Move_Posi", {{"auflfdnr", beleg}, {"lfdnr", moved}, {"step", step}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(reihenfolge(beleg), expected);
        // Moving recalculates nothing and stamps nothing.
        QVERIFY(sqlValue(db,
                         "SELECT summe IS NULL AND updated_at IS NULL FROM auftrag "
                         "WHERE lfdnr = ?",
                         {beleg})
                    .toBool());
    }

    // Each entry of andere is "R_Art Status Netto". In the first row the special invoices add up
    // to 1000 + 500 = 1500, the R row is left out, and 2000 - 1500 leaves 500. In the second row
    // the F and K entries leave the deduction at 1000.
    void abschlag_data() {
        QTest::addColumn<QString>("rArt");
        QTest::addColumn<bool>("mitQuelle");
        // "R_Art Status Netto" of further invoices of the same source
        QTest::addColumn<QStringList>("andere");
        QTest::addColumn<QString>("abschlag");
        QTest::addColumn<QString>("netto");

        QTest::newRow("special invoices of any status")
            << "R" << true << QStringList{"S 4 1000", "S 1 500", "R 4 100"} << "1500.0000"
            << "500.0000";
        QTest::newRow("cancelled special invoice and its correction")
            << "R" << true << QStringList{"S 4 1000", "F 4 300", "K 4 -300"} << "1000.0000"
            << "1000.0000";
        QTest::newRow("final invoice without a source")
            << "R" << false << QStringList{"S 4 1000"} << "0.0000"
            << "2000.0000";
        QTest::newRow("special invoice itself")
            << "S" << true << QStringList{"S 4 1000"} << "0.0000"
            << "2000.0000";
    }

    // Without a source, 0 is bound as auflfdnr, which matches no document because keys start at 1.
    void abschlag() {
        QFETCH(QString, rArt);
        QFETCH(bool, mitQuelle);
        QFETCH(QStringList, andere);
        QFETCH(QString, abschlag);
        QFETCH(QString, netto);

        const int quelle = insert("INSERT INTO auftrag (art) VALUES ('A')");
        const int source = mitQuelle ? quelle : 0;
        for (const QString &other : andere) {
            // "S 4 1000" becomes r_art S, status 4 and netto 1000.
            const QStringList f = other.split(' ');
            exec("INSERT INTO auftrag (art, r_art, status, netto, auflfdnr) VALUES "
                 "('R', ?, ?::int, ?::numeric, ?)",
                 {f[0], f[1], f[2], source});
        }
        // The invoice being calculated is created last, with status 1 and one position of 2000.
        const int rechnung = insert("INSERT INTO auftrag (art, r_art, status, auflfdnr) VALUES "
                                    "('R', ?, 1, ?)",
                                    {rArt, source});
        positionen(rechnung, {"1 x 2000"});
        QVERIFY(auftrag("Auftrag_berechnen", {{"auflfdnr", rechnung}}).ok);
        QCOMPARE(
            sqlValue(db, "SELECT abschlag || '/' || netto FROM auftrag WHERE lfdnr = ?", {rechnung})
                .toString(),
            abschlag + "/" + netto);
    }

    // rechnung is "R_Art Status" of an invoice pointing at the document, or empty when there is
    // none.
    void deleteAuftrag_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rechnung");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("order with a draft invoice only") << "A"
                                                         << "R 1" << kHatRechnungen << false;
        QTest::newRow("quote with a created invoice") << "Q"
                                                      << "S 4" << kHatRechnungen << false;
        QTest::newRow("order without invoices") << "A"
                                                << ""
                                                << "ok" << true;
        QTest::newRow("quote without invoices") << "Q"
                                                << ""
                                                << "ok" << true;
        QTest::newRow("an invoice") << "R"
                                    << "" << kKeinAuftrag << false;
    }

    void deleteAuftrag() {
        QFETCH(QString, art);
        QFETCH(QString, rechnung);
        QFETCH(QString, expected);
        QFETCH(bool, deleted);

        // The document gets two positions and one stored file of each kind A and Q, so an intact
        // document reads "1/2/2".
        const int beleg = insert("INSERT INTO auftrag (art) VALUES (?)", {art});
        // A neighbouring document that must stay "1/1/1" whatever happens to the first one.
        const int anderer = insert("INSERT INTO auftrag (art) VALUES ('A')");
        positionen(beleg, {"1 x 1", "2 x 2"});
        positionen(anderer, {"1 x 1"});
        for (const char *kind : {"A", "Q"})
            exec("INSERT INTO dokumente (objektart, objektid, name) VALUES (?, ?, 'x.pdf')",
                 {kind, beleg});
        exec("INSERT INTO dokumente (objektart, objektid, name) VALUES ('A', ?, 'y.pdf')",
             {anderer});
        // section splits "S 4" into r_art S and status 4. The invoice row refers to the document
        // through auflfdnr.
        if (!rechnung.isEmpty())
            exec("INSERT INTO auftrag (art, r_art, status, auflfdnr) VALUES ('R', ?, ?::int, ?)",
                 {rechnung.section(' ', 0, 0), rechnung.section(' ', 1, 1), beleg});

        const ProcResult result = auftrag("delete_Auftrag", {{"auflfdnr", beleg}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result["returnstr"].toString(), expected);
        const QString stand =
            QStringLiteral("SELECT (SELECT count(*) FROM auftrag WHERE lfdnr = ?) || '/' || "
                           "(SELECT count(*) FROM auftrag_posi WHERE auflfdnr = ?) || '/' || "
                           "(SELECT count(*) FROM dokumente WHERE objektid = ?)");
        // Counting files by objektid alone catches both the A and Q entries.
        QCOMPARE(sqlValue(db, stand, {beleg, beleg, beleg}).toString(),
                 QString(deleted ? "0/0/0" : "1/2/2"));
        QCOMPARE(sqlValue(db, stand, {anderer, anderer, anderer}).toString(),
                 QStringLiteral("1/1/1"));
    }

    // A key that does not exist still answers ok instead of an error.
    void deleteMissingAuftragAnswersOk() {
        const ProcResult result = auftrag("delete_Auftrag", {{"auflfdnr", 404}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result["returnstr"].toString(), QStringLiteral("ok"));
    }

    // A quote must stamp ag_erstellt with today and an order ab_erstellt; the other date keeps
    // 2020-01-01.
    void afterDruck_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("expected");

        QTest::newRow("quote") << "Q"
                               << "heute/alt";
        QTest::newRow("order") << "A"
                               << "alt/heute";
    }

    void afterDruck() {
        QFETCH(QString, art);
        QFETCH(QString, expected);

        const int beleg = insert("INSERT INTO auftrag (art, ag_erstellt, ab_erstellt) VALUES "
                                 "(?, '2020-01-01', '2020-01-01')",
                                 {art});
        QVERIFY(auftrag("Auftrag_after_Druck", {{"auflfdnr", beleg}, {"codeid", 6}}).ok);
        QCOMPARE(sqlValue(db, "SELECT concat_ws('/', CASE WHEN ag_erstellt = current_date THEN "
                              "'heute' ELSE 'alt' END, CASE WHEN ab_erstellt = current_date THEN "
                              "'heute' ELSE 'alt' END) || '|' || updated_by FROM auftrag")
                     .toString(),
                 expected + "|6");
    }

    // The same id with another kind, or another id with the same kind, is accepted. Only a
    // repeated pair such as ('A', 1) fails.
    void oneStoredFilePerDocumentAndKind() {
        exec("INSERT INTO dokumente (objektart, objektid) VALUES ('A', 1), ('Q', 1), ('A', 2)");
        bool ok = true;
        sqlValue(db, "INSERT INTO dokumente (objektart, objektid) VALUES ('A', 1)", {}, &ok);
        QVERIFY(!ok);
    }

    // A year's numbers grow between two ANALYZE runs: here the statistics know last
    // year's numbers and none of this year's. The next number is read from the one
    // highest entry all the same, not from every number of the year while every other
    // workstation waits for the lock.
    void drawingANumberReadsOneIndexEntry_data() {
        QTest::addColumn<QString>("prozedur");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("familie");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("parameter"); // takes the customer or the draft
        // Orders use family 1 and pass the customer. Invoices use family 3 and pass the draft
        // created in the test.
        QTest::newRow("order") << "sp_auftrag"
                               << "new_Auftrag"
                               << "A" << 1 << "ix_auftrag_subnr_angebot"
                               << "kunde";
        QTest::newRow("invoice") << "sp_rechnung"
                                 << "Rechnung_erstellen"
                                 << "R" << 3 << "ix_auftrag_subnr_rechnung"
                                 << "relfdnr";
    }

    void drawingANumberReadsOneIndexEntry() {
        QFETCH(QString, prozedur);
        QFETCH(QString, task);
        QFETCH(QString, art);
        QFETCH(int, familie);
        QFETCH(QString, index);
        QFETCH(QString, parameter);
        const int k = kunde(1);
        // Created invoices carry R_Art 'R', orders none.
        const QString nummern =
            QStringLiteral("INSERT INTO auftrag (art, r_art, status, jahr, subnr, nummer, kunde) "
                           "SELECT ?, nullif(?, 'A'), 4, ?, n, ? + n, ? "
                           "FROM generate_series(1, 3000) n");
        // For family 3 in 2025: 10000 * (25*10 + 3) = 2530000, and n is added to that.
        const auto basis = [familie](int j) { return 10000 * ((j - 2000) * 10 + familie); };
        // Last year's 3000 numbers go in before ANALYZE, so the statistics see only them. This
        // year's 3000 are added after it.
        exec(nummern, {art, art, jahr - 1, basis(jahr - 1), k});
        // The draft has no number yet. Rechnung_erstellen receives it through relfdnr.
        const int entwurf =
            insert("INSERT INTO auftrag (art, r_art, status, jahr, kunde) VALUES ('R', 'R', 1, "
                   "?, ?)",
                   {jahr, k});
        exec("ANALYZE auftrag");
        exec(nummern, {art, art, jahr, basis(jahr), k});

        ProcResult result;
        // Only reads of the named index during the one call are counted, and exactly one entry
        // must be read.
        const qint64 gelesen = eintraegeGelesen(index, [&] {
            result =
                procCall(db, prozedur, task, {{parameter, parameter == "kunde" ? k : entwurf}});
        });
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(gelesen, 1);
        // Last year's rows also stop at subnr 3000, so a maximum of 3001 can only come from the
        // new number following this year's 3000.
        QCOMPARE(sqlValue(db, "SELECT max(subnr) FROM auftrag WHERE art = ?", {art}).toInt(), 3001);
    }

    // Eight connections each draw 25 numbers, 200 in all. The keys must be distinct and non-zero,
    // and the numbers must run 1..200 with no gap.
    void parallelNumbersAreDistinctAndGapFree() {
        const int k = kunde(1);
        constexpr int verbindungen = 8;
        constexpr int jeVerbindung = 25;

        QThreadPool pool;
        pool.setMaxThreadCount(verbindungen);
        QList<QFuture<QList<int>>> laeufe;
        for (int i = 0; i < verbindungen; ++i) {
            // Each task opens its own named connection, because a Qt SQL connection may only be
            // used in the thread that created it.
            laeufe << QtConcurrent::run(&pool, [k, i] {
                const QString name = QStringLiteral("parallel_%1").arg(i);
                QList<int> keys;
                {
                    // The inner block destroys this handle before removeDatabase, so the
                    // connection is no longer in use when it is removed.
                    const QSqlDatabase own = TestDatabase::connect(kDatenbank, name);
                    for (int n = 0; n < jeVerbindung; ++n)
                        keys << procCall(own, "sp_auftrag", "new_Auftrag", {{"kunde", k}})
                                    .row.value("returnint")
                                    .toInt();
                }
                QSqlDatabase::removeDatabase(name);
                return keys;
            });
        }
        // The set drops duplicates, so a size of 200 proves all keys are distinct. A failed call
        // would yield 0, which is checked next.
        QSet<int> keys;
        for (auto &lauf : laeufe)
            for (int key : lauf.result())
                keys << key;
        QCOMPARE(keys.size(), verbindungen * jeVerbindung);
        QVERIFY(!keys.contains(0));

        // Numbers are read in ascending order and must equal nummer(1) through nummer(200)
        // exactly, with no further row after them.
        QSqlQuery numbers(db);
        QVERIFY(numbers.exec("SELECT nummer FROM auftrag ORDER BY nummer"));
        for (int subNr = 1; subNr <= verbindungen * jeVerbindung; ++subNr) {
            QVERIFY(numbers.next());
            QCOMPARE(numbers.value(0).toInt(), nummer(subNr));
        }
        QVERIFY(!numbers.next());
    }
    // A database of the previous version lacks the indexes of the allocation; its next
    // start adds them, the highest number is read from them, and numbering goes on.
    void upgradeAddsTheNumberIndexes() {
        const int k = kunde(1);
        // Removing both indexes and lowering the stored version makes the database look like one
        // from before the upgrade.
        exec("DROP INDEX ix_auftrag_subnr_angebot, ix_auftrag_subnr_rechnung");
        exec("UPDATE mrv_parameter SET mrv_version = '0.9.0.0'");
        // nummer(0) - 10000 is the year's base with family 0, for example 2500000 in 2025. Adding
        // familie * 10000 + n gives 2510001.. for orders and 2530001.. for invoices.
        exec("INSERT INTO auftrag (art, r_art, jahr, subnr, nummer) "
             "SELECT f.art, f.r_art, ?, n, ? + f.familie * 10000 + n "
             "FROM generate_series(1, 3000) n, (VALUES ('A', NULL, 1), ('R', 'R', 3)) "
             "f(art, r_art, familie)",
             {jahr, nummer(0) - 10000});

        RGlobal.Version = QStringLiteral(MEROVIN_VERSION);
        RGlobal.Development_Server = false;
        // The recorder collects messages issued during the structure run; an empty list means none
        // appeared.
        MessageRecorder rec;
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM pg_indexes WHERE indexname IN "
                              "('ix_auftrag_subnr_angebot', 'ix_auftrag_subnr_rechnung')")
                     .toInt(),
                 2);
        // This year's 3000 orders are followed by subnr 3001. The invoices in family 3 do not
        // affect the order sequence.
        const ProcResult neu = auftrag("new_Auftrag", {{"kunde", k}});
        QVERIFY2(neu.ok, qPrintable(neu.error));
        QCOMPARE(
            sqlValue(db, "SELECT nummer FROM auftrag WHERE lfdnr = ?", {neu["returnint"]}).toInt(),
            nummer(3001));
    }
};

// Runs every private slot in declaration order under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstAuftrag)
#include "tst_auftrag.moc"
