// sp_stammdaten and the master-data tables: new records, delete refusals, the user's
// full name, the single company row, and deletes racing against new documents.

#include "ProcCall.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Name of the scratch database. The worker thread in deleteCannotBeOvertaken opens its second
// connection by this same name, so both sessions see the same tables and locks.
const QString kDatenbank = QStringLiteral("t_sp_stammdaten");
// Refusal texts that sp_stammdaten returns in returnstr. deleteTasks compares them verbatim, so
// they must match the server's text character for character.
const QString kKundeVerwendet =
    QStringLiteral("Es gibt schon AG/AT/RE für deisen Kunden. Löschen nicht mehr möglich!");
const QString kArtikelVerwendet =
    QStringLiteral("Artikel wird bereits verwendet. Löschen nicht mehr möglich!");

// One stored-procedure call: the procedure name, the task passed to it and its named arguments,
// handed to procCall exactly as given.
struct Aufruf {
    QString function;
    QString task;
    QVariantMap args;
};

} // namespace

// Registers Aufruf with Qt's meta-type system, so that QTest::addColumn<Aufruf> and QFETCH can
// carry it through data rows.
Q_DECLARE_METATYPE(Aufruf)

class TstStammdaten : public QObject {
    Q_OBJECT

    QSqlDatabase db;

    // Runs a statement only for its success flag. On failure, QVERIFY2 returns from this helper
    // and marks the test failed with the SQL as the message, but the calling slot itself goes on.
    void exec(const QString &sql) {
        bool ok = false;
        sqlValue(db, sql, {}, &ok);
        QVERIFY2(ok, qPrintable(sql));
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDatenbank);
        QVERIFY(db.isOpen());
        // The parameter row is set once for the whole run. init does not truncate mrv_parameter,
        // so every test sees this firma and mwstsatz.
        exec("UPDATE mrv_parameter SET firma = 'Testfirma', mwstsatz = 19.0");
    }

    void init() {
        // Runs before every test function and every data row. RESTART IDENTITY resets the serial
        // counters, so the first row inserted into each table gets key 1. deleteCannotBeOvertaken
        // relies on this when it addresses kunde 1, artikel 1 and auflfdnr 1.
        exec("TRUNCATE kunden, artikel, benutzer, auftrag, auftrag_posi RESTART IDENTITY");
    }

    void cleanupTestCase() {
        // Releases this copy of the connection before the drop. PostgreSQL refuses to drop a
        // database that still has a session open on it.
        db = QSqlDatabase();
        TestDatabase::drop(kDatenbank);
    }

    // Each row gives the task, the table it must insert into and the columns expected in the new
    // row. A null QVariant means the column must be SQL NULL. The task spellings differ in case
    // between rows ('new_Kunden', 'NEW_BENUTZER'), and each must be accepted.
    void newRecords_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("expected");

        const QVariant null;
        QTest::newRow("customer") << "new_Kunden"
                                  << "kunden"
                                  << QVariantMap{{"name", "Neuer Kunde"}, {"land", "DE"},
                                                 {"aktiv", "1"},          {"mwst", null},
                                                 {"zahlbed", null},       {"vorname", null}};
        QTest::newRow("article, defaults") << "new_Artikel"
                                           << "artikel"
                                           << QVariantMap{{"bezeichnung", "Neuer Artikel"},
                                                          {"artnr", "NEU"},
                                                          {"aktiv", "1"},
                                                          {"einheit", "Stück"},
                                                          {"preisvk", "0.0000"}};
        QTest::newRow("user") << "NEW_BENUTZER"
                              << "benutzer"
                              << QVariantMap{{"name", "Neuer Benutzer"},
                                             {"aktiv", "1"},
                                             {"benutzername", null},
                                             {"vollname", "Neuer Benutzer"}};
    }

    void newRecords() {
        QFETCH(QString, task);
        QFETCH(QString, table);
        QFETCH(QVariantMap, expected);

        // codeid 7 is the acting user. The check further down expects it back in updated_by, and
        // returnint must carry the new row's key.
        const ProcResult result = procCall(db, "sp_stammdaten", task, {{"codeid", 7}});
        QVERIFY2(result.ok, qPrintable(result.error));
        const int key = result["returnint"].toInt();
        QVERIFY(key > 0);

        QSqlQuery row(db);
        // HighPrecision keeps numeric columns as their text form instead of converting them to
        // double, so preisvk compares against "0.0000" with its four decimals intact.
        row.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // fresh is true when updated_at lies within one minute before now. A row stamped at
        // 10:00:00 and read at 10:00:05 gives 5 seconds, which is less than the interval, so the
        // value is true.
        QVERIFY(row.exec(QStringLiteral("SELECT *, localtimestamp - updated_at < interval '1 "
                                        "minute' AS fresh FROM %1")
                             .arg(table)));
        QVERIFY(row.next());
        // Column 0 is taken as the table's key; init emptied the table, so the only row must carry
        // the key the procedure returned.
        QCOMPARE(row.record().value(0).toInt(), key);
        QCOMPARE(row.record().value("updated_by").toInt(), 7);
        QVERIFY(row.record().value("fresh").toBool());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QVariant actual = row.record().value(it.key());
            // Null-ness is compared first. Only non-null values are then compared as text, so an
            // expected null never collides with an empty string.
            QVERIFY2(actual.isNull() == it.value().isNull(), qPrintable(it.key()));
            if (!actual.isNull())
                QCOMPARE(actual.toString(), it.value().toString());
        }
        // A second row would mean the task inserted more than one record.
        QVERIFY(!row.next());
    }

    // The fixture statements run in order before the call. remaining is a count query whose result
    // must equal left: 1 means the row survived, 0 means it was deleted.
    void deleteTasks_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<int>("left");

        const QString kunde = QStringLiteral("INSERT INTO kunden (lfdnr, name) VALUES (5, 'K')");
        const QString artikel = QStringLiteral("INSERT INTO artikel (lfdnr) VALUES (3)");
        const QString kundeDa = QStringLiteral("SELECT count(*) FROM kunden WHERE lfdnr = 5");
        const QString artikelDa = QStringLiteral("SELECT count(*) FROM artikel WHERE lfdnr = 3");

        // Any auftrag row naming kunde 5 blocks the delete, whatever its art and status values.
        // This row and the next use two different value sets.
        QTest::newRow("customer with a draft invoice only")
            << "delete_Kunden" << QVariantMap{{"kunde", 5}}
            << QStringList{kunde, "INSERT INTO auftrag (art, r_art, status, kunde) "
                                  "VALUES ('R', 'R', 1, 5)"}
            << kKundeVerwendet << kundeDa << 1;
        QTest::newRow("customer with a declined quote only")
            << "delete_kunden" << QVariantMap{{"kunde", 5}}
            << QStringList{kunde, "INSERT INTO auftrag (art, status, kunde) VALUES ('Q', 22, 5)"}
            << kKundeVerwendet << kundeDa << 1;
        // An auftrag for another customer (6) does not block, so kunde 5 is deleted.
        QTest::newRow("customer without documents")
            << "delete_Kunden" << QVariantMap{{"kunde", 5}}
            << QStringList{kunde, "INSERT INTO auftrag (kunde) VALUES (6)"} << "ok" << kundeDa << 0;
        // A NULL kunde is treated as 0. The auftrag with kunde 0 therefore blocks, and kunde 5 is
        // untouched either way.
        QTest::newRow("customer null counts as 0")
            << "delete_Kunden" << QVariantMap{{"kunde", sqlNull()}}
            << QStringList{kunde, "INSERT INTO auftrag (kunde) VALUES (0)"} << kKundeVerwendet
            << kundeDa << 1;
        // Deleting a key that does not exist still answers "ok", and the existing kunde 5 stays.
        QTest::newRow("customer that does not exist")
            << "delete_Kunden" << QVariantMap{{"kunde", 99}} << QStringList{kunde} << "ok"
            << kundeDa << 1;
        // Tasks 'delete_artikel' and 'delete_Artikel' appear in different rows; both spellings
        // must reach the article delete.
        QTest::newRow("article in a position")
            << "delete_artikel" << QVariantMap{{"arlfdnr", 3}}
            << QStringList{artikel, "INSERT INTO auftrag_posi (auflfdnr, arlfdnr) VALUES (1, 3)"}
            << kArtikelVerwendet << artikelDa << 1;
        QTest::newRow("article used nowhere")
            << "delete_Artikel" << QVariantMap{{"arlfdnr", 3}}
            << QStringList{artikel, "INSERT INTO auftrag_posi (auflfdnr, arlfdnr) VALUES (1, 4)"}
            << "ok" << artikelDa << 0;
        QTest::newRow("user") << "delete_Benutzer" << QVariantMap{{"benutzer", 2}}
                              << QStringList{"INSERT INTO benutzer (lfdnr, name) VALUES (2, 'B')"}
                              << "ok"
                              << "SELECT count(*) FROM benutzer WHERE lfdnr = 2" << 0;
    }

    void deleteTasks() {
        QFETCH(QString, task);
        QFETCH(QVariantMap, args);
        QFETCH(QStringList, fixture);
        QFETCH(QString, expected);
        QFETCH(QString, remaining);
        QFETCH(int, left);

        for (const QString &sql : fixture)
            exec(sql);
        const ProcResult result = procCall(db, "sp_stammdaten", task, args);
        // A refusal is not an error: result.ok stays true and the refusal text comes back in
        // returnstr.
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result["returnstr"].toString(), expected);
        QCOMPARE(sqlValue(db, remaining).toInt(), left);
    }

    void unknownTaskKeepsOutputs() {
        // "delete_Kunde" (singular) matches none of the tasks tested above. The preset outputs 42
        // and "vorher" must come back unchanged and without an error, so an unknown task leaves
        // its output parameters alone.
        const ProcResult result = procCall(db, "sp_stammdaten", "delete_Kunde",
                                           {{"returnint", 42}, {"returnstr", "vorher"}});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result["returnint"].toInt(), 42);
        QCOMPARE(result["returnstr"].toString(), QStringLiteral("vorher"));
    }

    // vollname is filled by the database on insert. Both parts are trimmed and joined with one
    // space; a missing first name gives the name alone, and a missing name gives NULL.
    void vollName_data() {
        QTest::addColumn<QVariant>("vorname");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("both, trimmed")
            << QVariant(" Anna ") << QVariant(" Berg ") << QVariant("Anna Berg");
        QTest::newRow("no first name") << QVariant() << QVariant(" Berg") << QVariant("Berg");
        QTest::newRow("no name") << QVariant("Anna") << QVariant() << QVariant();
    }

    void vollName() {
        QFETCH(QVariant, vorname);
        QFETCH(QVariant, name);
        QFETCH(QVariant, expected);

        const auto text = [](const QVariant &v) {
            // Replaces an invalid QVariant with a null of type QString, so the bound parameter is
            // a typed text NULL rather than an invalid value.
            return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v;
        };
        const QVariant actual =
            sqlValue(db, "INSERT INTO benutzer (vorname, name) VALUES (?, ?) RETURNING vollname",
                     {text(vorname), text(name)});
        // Null-ness is checked on its own line, because toString() gives an empty string both for
        // NULL and for "".
        QCOMPARE(actual.isNull(), expected.isNull());
        QCOMPARE(actual.toString(), expected.toString());
    }

    void parameterHoldsOneRow() {
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM mrv_parameter").toInt(), 1);
        // ok starts as true, so the following check proves that sqlValue reported the failed
        // insert.
        bool ok = true;
        sqlValue(db, "INSERT INTO mrv_parameter (firma) VALUES ('Zweite Firma')", {}, &ok);
        QVERIFY(!ok);
        QCOMPARE(sqlValue(db, "SELECT count(*) FROM mrv_parameter").toInt(), 1);
    }

    // The first call runs in an open transaction; the second, on another connection, must
    // wait for it and then decide on what the first one committed.
    void deleteCannotBeOvertaken_data() {
        // first runs in this thread inside db's open transaction; second runs in a worker thread
        // on connection "zweite". check returns the row counts as
        // "kunden/artikel/auftrag/auftrag_posi".
        QTest::addColumn<Aufruf>("first");
        QTest::addColumn<Aufruf>("second");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        const Aufruf neuerAuftrag{"sp_auftrag", "new_Auftrag", {{"kunde", 1}}};
        const Aufruf kundeLoeschen{"sp_stammdaten", "delete_Kunden", {{"kunde", 1}}};
        const Aufruf neuePosi{"sp_auftrag", "Auftrag_add_Posi", {{"auflfdnr", 1}, {"arlfdnr", 1}}};
        const Aufruf auftragLoeschen{"sp_auftrag", "delete_Auftrag", {{"auflfdnr", 1}}};
        const Aufruf artikelLoeschen{"sp_stammdaten", "delete_Artikel", {{"arlfdnr", 1}}};
        const QString stand = QStringLiteral(
            "SELECT (SELECT count(*) FROM kunden) || '/' || (SELECT count(*) FROM artikel) || '/' "
            "|| (SELECT count(*) FROM auftrag) || '/' || (SELECT count(*) FROM auftrag_posi)");

        // Setup leaves one kunde, one artikel and auftrag 1. The new order for kunde 1 becomes
        // auftrag 2, and the delete that waited for it is refused: "1/1/2/0".
        QTest::newRow("order, then customer delete refused")
            << neuerAuftrag << kundeLoeschen << stand << "1/1/2/0";
        // The delete commits first, so the waiting new_Auftrag finds no kunde 1 and adds nothing:
        // "0/1/1/0".
        QTest::newRow("customer delete, then no order")
            << kundeLoeschen << neuerAuftrag << stand << "0/1/1/0";
        QTest::newRow("position, then article delete refused")
            << neuePosi << artikelLoeschen << stand << "1/1/1/1";
        QTest::newRow("article delete, then no position")
            << artikelLoeschen << neuePosi << stand << "1/0/1/0";
        QTest::newRow("order delete, then no position")
            << auftragLoeschen << neuePosi << stand << "1/1/0/0";
        // The position added to auftrag 1 is removed together with the order, leaving no auftrag
        // and no auftrag_posi rows.
        QTest::newRow("position, then order delete takes it along")
            << neuePosi << auftragLoeschen << stand << "1/1/0/0";
    }

    void deleteCannotBeOvertaken() {
        QFETCH(Aufruf, first);
        QFETCH(Aufruf, second);
        QFETCH(QString, check);
        QFETCH(QString, expected);

        exec("INSERT INTO kunden (name) VALUES ('K')");
        exec("INSERT INTO artikel (bezeichnung) VALUES ('A')");
        // auftrag 1 belongs to kunde 2, so it does not block deleting kunde 1. It gives the
        // position rows an auflfdnr of 1.
        exec("INSERT INTO auftrag (art, kunde) VALUES ('A', 2)");

        // The transaction keeps the first call's locks held until the commit below, which is what
        // the second call must wait for.
        QVERIFY(db.transaction());
        const ProcResult firstResult = procCall(db, first.function, first.task, first.args);
        QVERIFY2(firstResult.ok, qPrintable(firstResult.error));

        // second is captured by value for the worker thread. The inner scope destroys the
        // QSqlDatabase copy before removeDatabase; Qt warns when a connection is removed while a
        // copy of it is still alive.
        QFuture<ProcResult> secondResult = QtConcurrent::run([second] {
            ProcResult result;
            {
                const QSqlDatabase other = TestDatabase::connect(kDatenbank, "zweite");
                result = procCall(other, second.function, second.task, second.args);
            }
            QSqlDatabase::removeDatabase("zweite");
            return result;
        });

        // Wait until the second call is blocked on a lock that the first one holds; commit
        // in any case, so the second call never stays blocked.
        QDeadlineTimer deadline(10000);
        bool waits = false;
        while (!waits && !deadline.hasExpired()) {
            // Counts ungranted locks whose blocking sessions include this backend. A count above
            // zero means the second call is waiting on the first; the loop polls every 20 ms for
            // at most 10 s.
            waits = sqlValue(db, "SELECT count(*) FROM pg_locks l WHERE NOT l.granted "
                                 "AND pg_backend_pid() = ANY (pg_blocking_pids(l.pid))")
                        .toInt() > 0;
            if (!waits)
                QThread::msleep(20);
        }
        // The commit comes before the waits check, so the worker is released even when the check
        // fails.
        QVERIFY(db.commit());
        QVERIFY2(waits, "the second call did not wait for the first");

        // result() blocks until the worker thread returns. The check afterwards reads on db, which
        // now sees both committed calls.
        const ProcResult result = secondResult.result();
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(sqlValue(db, check).toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TstStammdaten)
#include "tst_stammdaten.moc"
