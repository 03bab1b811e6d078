// The list views of documents and the fixed code lists.

#include "ProcCall.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {
const QString kDatenbank = QStringLiteral("t_beleg_views");
}

class TstBelegViews : public QObject {
    Q_OBJECT

    QSqlDatabase db;

    // Appends RETURNING lfdnr so each fixture insert hands back its key. A failure only logs a
    // warning, and the key comes back as 0.
    int insert(const QString &sql, const QVariantList &binds = {}) {
        bool ok = false;
        const int key = sqlValue(db, sql + " RETURNING lfdnr", binds, &ok).toInt();
        if (!ok)
            qWarning("fixture failed: %s", qPrintable(sql));
        return key;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDatenbank);
        QVERIFY(db.isOpen());
    }

    // Each test starts from an empty auftrag with keys restarted, so the views see only that
    // test's rows.
    void init() {
        bool ok = false;
        sqlValue(db, "TRUNCATE auftrag RESTART IDENTITY", {}, &ok);
        QVERIFY(ok);
    }

    void cleanupTestCase() {
        db = QSqlDatabase();
        TestDatabase::drop(kDatenbank);
    }

    void openNet_data() {
        QTest::addColumn<QVariant>("netto");
        // "R_Art Status Netto" of the document's invoices
        QTest::addColumn<QStringList>("rechnungen");
        QTest::addColumn<QString>("expected"); // R_Netto / O_Netto

        // A typed null string, bound as a NULL net.
        const QVariant leer(QMetaType(QMetaType::QString));
        // Without invoices, R_Netto is null and the open net is the full net at four decimals.
        QTest::newRow("no invoice") << QVariant("1000") << QStringList{} << "null/1000.0000";
        // Without a net, the open net is 0, not null.
        QTest::newRow("no invoice, no net") << leer << QStringList{} << "null/0";
        // The invoice and its correction cancel out to 0. The draft with status 1 is not counted,
        // so all 1000 stays open.
        QTest::newRow("invoice and its correction, a draft")
            << QVariant("1000") << QStringList{"F 4 1000", "K 4 -1000", "R 1 300"}
            << "0.0000/1000.0000";
        // A created special invoice of 500 against a net of 800 leaves 300 open.
        QTest::newRow("special invoice created")
            << QVariant("800") << QStringList{"S 4 500"} << "500.0000/300.0000";
    }

    void openNet() {
        QFETCH(QVariant, netto);
        QFETCH(QStringList, rechnungen);
        QFETCH(QString, expected);

        const int beleg = insert("INSERT INTO auftrag (art, netto, created_at) VALUES "
                                 "('Q', ?::numeric, '2025-12-31')",
                                 {netto});
        for (const QString &r : rechnungen) {
            const QStringList f = r.split(' ');
            insert("INSERT INTO auftrag (art, r_art, status, netto, auflfdnr) VALUES "
                   "('R', ?, ?::int, ?::numeric, ?)",
                   {f[0], f[1], f[2], beleg});
        }
        // The invoices are art 'R' rows, yet v_auftrag must list only the one order.
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM v_auftrag").toInt(), 1);
        // jahr is expected to be the year of created_at.
        QCOMPARE(sqlValue(db,
                          "SELECT coalesce(r_netto::text, 'null') || '/' || o_netto || '/' || "
                          "jahr FROM v_auftrag WHERE lfdnr = ?",
                          {beleg})
                     .toString(),
                 expected + "/2025");
    }

    // An invoice with a source order takes its customer and order number from that order.
    // concat_ws skips nulls, so the sourceless invoice shows only r_art, nummer and the two flags.
    void invoiceList() {
        const int auftrag =
            insert("INSERT INTO auftrag (art, nummer, name) VALUES ('A', 2610004, 'Berg')");
        const int mitQuelle =
            insert("INSERT INTO auftrag (art, r_art, auflfdnr, r_datum, r_bezahlt, name) VALUES "
                   "('R', 'R', ?, '2025-12-30', 1, 'Berg')",
                   {auftrag});
        const int ohneQuelle = insert(
            "INSERT INTO auftrag (art, r_art, auflfdnr, nummer) VALUES ('R', 'S', 0, 2630001)");

        QSqlQuery rows(db);
        QVERIFY(rows.exec("SELECT lfdnr, concat_ws('/', r_art, jahr, nummer, kundenname, "
                          "auftrag, at_nummer, r_bezahlt, r_fibu) FROM v_rechnung ORDER BY lfdnr"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), mitQuelle);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("R/2025/Berg/2610004/2610004/1/0"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), ohneQuelle);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("S/2630001/0/0"));
        QVERIFY(!rows.next());
    }

    // The whole view is compared as one string, so the order, the codes and the labels are all
    // checked together.
    void codeLists() {
        QCOMPARE(sqlValue(db, "SELECT string_agg(concat_ws('|', task, coalesce(status::text, "
                              "'-'), cstatus, name), ';') FROM v_status")
                     .toString(),
                 QStringLiteral("MWST|1||1 - volle MwSt.;MWST|2||2 - ohne (EU);MWST|3||3 - ohne;"
                                "AT_Art|-|Q|Angebot;AT_Art|-|A|Auftrag;"
                                "AT_Status|1||01 - angelegt;AT_Status|2||02 - in Arbeit;"
                                "AT_Status|8||08 - abgeschlossen;AT_Status|20||20 - abgerechnet;"
                                "AT_Status|21||21 - erledigt ohne RE;AT_Status|22||22 - abgelehnt;"
                                "AT_Status|23||23 - abgebrochen;"
                                "RE_Status|1||01 - in Arbeit;RE_Status|4||04 - erstellt;"
                                "RE_Art|-|R|Rechnung;RE_Art|-|S|Sonderrechnung;"
                                "RE_Art|-|F|Fehlrechnung;RE_Art|-|K|Korrektur"));
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstBelegViews)
#include "tst_beleg_views.moc"
