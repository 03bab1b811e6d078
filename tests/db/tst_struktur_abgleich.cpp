// The start-up upgrade against a real server: a bootstrap database brought to the
// snapshot, small fixtures applied and rendered again to no difference, and
// documents that must not drop anything.

#include "core/Data_Global.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Struktur.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

// Name of the scratch database. Each test recreates it at the level it needs, and cleanupTestCase
// drops it.
const QString Datenbank = QStringLiteral("t_struktur_abgleich");

// Runs one query on the application connection, with an optional single bound value, and returns
// the first column of the first row. A failed query or an empty result gives an invalid QVariant
// and a warning; callers such as unterschiede test for that with isValid.
QVariant wert(const QString &sql, const QVariant &bind = {}) {
    QSqlQuery q(RGlobal.SQL_Server);
    q.prepare(sql);
    if (bind.isValid())
        q.addBindValue(bind);
    if (!q.exec() || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

// Empty SQL counts as success without touching the server, so data rows may leave ziel, live or
// master empty. Any other failure is logged with the server's error text.
bool ausfuehren(const QString &sql) {
    QString fehler;
    const bool ok = sql.isEmpty() || TestDatabase::runSql(RGlobal.SQL_Server, sql, &fehler);
    if (!ok)
        qWarning() << sql << fehler;
    return ok;
}

// The differences between MRV_Struktur and the live database, as "N C fx.b".
QStringList unterschiede() {
    // sp_struktur('makeTemp') returns SQL that is run here to set up the work table.
    // 'set_Unterschied' then fills tstruktur_local with the differences. Each row is rendered and
    // sorted; for example, a column c of table fx with mart D becomes "D C fx.c".
    const QString temp =
        wert(QStringLiteral("SELECT stroutput FROM sp_struktur('makeTemp')")).toString();
    // Any failure yields the single entry "Fehler", which never equals an expected list, so the
    // comparing QCOMPARE fails visibly.
    if (!ausfuehren(temp) ||
        !wert(QStringLiteral("SELECT fehler FROM sp_struktur('set_Unterschied')")).isValid())
        return {QStringLiteral("Fehler")};
    QSqlQuery q(RGlobal.SQL_Server);
    q.exec(
        QStringLiteral("SELECT mart || ' ' || btrim(type) || ' ' || coalesce(tablename || '.', '') "
                       "|| name FROM tstruktur_local ORDER BY 1"));
    QStringList liste;
    while (q.next())
        liste << q.value(0).toString();
    return liste;
}

// Every column of every table, to show that nothing was dropped.
QString spalten() {
    // All public columns as one comma-separated, sorted list. Tests compare this text before and
    // after a step to show that no column was added or dropped.
    return wert(
               QStringLiteral("SELECT string_agg(table_name || '.' || column_name, ',' ORDER BY 1) "
                              "FROM information_schema.columns WHERE table_schema = 'public'"))
        .toString();
}

// Stores the document as the snapshot in the parameter row. It succeeds only when exactly one row
// was updated, so a missing parameter row makes it fail.
bool snapshotSpeichern(const QString &dokument) {
    QSqlQuery q(RGlobal.SQL_Server);
    q.prepare(QStringLiteral("UPDATE mrv_parameter SET struktur_json = ?"));
    q.addBindValue(dokument);
    return q.exec() && q.numRowsAffected() == 1;
}

// The server's notices on the application connection, caught instead of printed.
QStringList hinweise;

// libpq notice-processor callback. trimmed() drops the trailing newline that server notices carry.
void hinweisSammeln(void *, const char *text) {
    hinweise << QString::fromUtf8(text).trimmed();
}

// The driver handle of this Qt PostgreSQL connection holds the PGconn pointer. The processor is
// installed on that one connection, so it must be called after the connection the test uses has
// been opened.
void hinweiseSammeln() {
    hinweise.clear();
    const QVariant handle = RGlobal.SQL_Server.driver()->handle();
    PQsetNoticeProcessor(*static_cast<PGconn *const *>(handle.constData()), &hinweisSammeln,
                         nullptr);
}

} // namespace

// m_dir receives the JSON file that fixtureAnlegen exports; QTemporaryDir removes it when the test
// object is destroyed.
class TestStrukturAbgleich : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A full database whose snapshot is its own structure after `ziel`, changed in
    // MRV_Struktur by `master` and stored in MRV_Parameter.
    bool fixtureAnlegen(const QString &ziel, const QString &master) {
        // The database is created at the Sources level, and a parameter row is inserted before
        // anything else. snapshotSpeichern needs exactly one such row to update.
        if (!TestDatabase::create(Datenbank, TestDatabase::Level::Sources).isOpen() ||
            !ausfuehren(QStringLiteral("INSERT INTO mrv_parameter (firma) VALUES ('F')")) ||
            !ausfuehren(ziel))
            return false;
        // The order matters: ziel is applied before this export, and master runs after it, just
        // before getMasterJSON renders the snapshot that is stored.
        Struktur_JSON_Export_Nach(m_dir.filePath(QStringLiteral("fixture.json")));
        return ausfuehren(master) &&
               snapshotSpeichern(
                   wert(QStringLiteral("SELECT returnjson FROM sp_struktur('getMasterJSON')"))
                       .toString());
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(m_dir.isValid());
    }

    void init() {
        RGlobal.Version = QStringLiteral("1.0.0.1");
        RGlobal.Version_DB.clear();
        RGlobal.Development_Server = false;
    }

    void cleanupTestCase() {
        if (TestDatabase::available()) {
            RGlobal.SQL_Server.close();
            TestDatabase::drop(Datenbank);
        }
    }

    void bootstrapWirdVollstaendig() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        const int benutzer = wert(QStringLiteral("SELECT count(*) FROM benutzer")).toInt();
        MessageRecorder rec;
        hinweiseSammeln();
        // A bootstrap database must be upgraded completely: no message box, no server notice, the
        // version written both globally and in mrv_parameter, no differences left, the users kept
        // and mrv_struktur filled.
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(rec.texts(), QStringList());
        // Nothing on the console either.
        QCOMPARE(hinweise, QStringList());
        QCOMPARE(RGlobal.Version_DB, RGlobal.Version);
        QCOMPARE(wert(QStringLiteral("SELECT mrv_version FROM mrv_parameter")).toString(),
                 RGlobal.Version);
        QCOMPARE(unterschiede(), QStringList());
        QCOMPARE(wert(QStringLiteral("SELECT count(*) FROM benutzer")).toInt(), benutzer);
        QVERIFY(wert(QStringLiteral("SELECT count(*) FROM mrv_struktur")).toInt() > 100);

        // The same version again changes nothing, not even what the snapshot lacks.
        QVERIFY(ausfuehren(QStringLiteral("CREATE TABLE probe (a integer)")));
        // The version now matches, so the structure step is skipped. The extra table probe is
        // neither dropped nor reported.
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(wert(QStringLiteral("SELECT to_regclass('public.probe') IS NOT NULL")).toBool());
    }

    void neuereDatenbankBleibtUnveraendert() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        QVERIFY(ausfuehren(QStringLiteral("UPDATE mrv_parameter SET mrv_version = '1.0.10.0'")));
        RGlobal.Version = QStringLiteral("1.0.9.0");
        const QString vorher = spalten();
        MessageRecorder rec;
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(RGlobal.Version_DB, QStringLiteral("1.0.10.0"));
        QCOMPARE(spalten(), vorher);
        // The mismatch message lists the program's version as Ist and the database's as Soll,
        // separated by \r\n.
        QCOMPARE(
            Versions_Meldung(RGlobal.Version, RGlobal.Version_DB),
            QStringLiteral("Nicht die aktulle Merovin Version!\r\nIst: 1.0.9.0\r\nSoll: 1.0.10.0"));
    }

    void entwicklungsServerLiestNichts() {
        // The connection is closed, yet the start succeeds on a development server and takes the
        // program's version as the database version without reading anything.
        RGlobal.SQL_Server.close();
        RGlobal.Development_Server = true;
        RGlobal.Version_DB = QStringLiteral("0.0.0.1");
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(RGlobal.Version_DB, RGlobal.Version);
    }

    void ohneParameterzeileScheitertDerStart() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        // Without a parameter row, the start throws MerovinFehler and leaves every column as it
        // was.
        QVERIFY(ausfuehren(QStringLiteral("DELETE FROM mrv_parameter")));
        const QString vorher = spalten();
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, Struktur_Abgleich(false));
        QCOMPARE(spalten(), vorher);
    }

    // A version text that is no number fails the structure step with its one
    // message; the version check that the start runs after it adds none.
    void versionOhneZahl() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        QVERIFY(ausfuehren(QStringLiteral("UPDATE mrv_parameter SET mrv_version = 'x.1.2.3'")));
        const QString vorher = spalten();
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, Struktur_Abgleich(false));
        // After the failed step, Versions_Meldung returns an empty string for these values, so no
        // second message follows.
        QCOMPARE(Versions_Meldung(RGlobal.Version, RGlobal.Version_DB), QString());
        QCOMPARE(spalten(), vorher);
    }

    // The start's first query waits no longer than its bound for a parameter table
    // that another session holds locked; neither the bound nor the upgrade lock
    // outlives the failed step.
    void gesperrteParameterzeileBegrenzt() {
        // Another session holds mrv_parameter with ACCESS EXCLUSIVE, which blocks even reading it.
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        {
            QSqlDatabase andere = TestDatabase::connect(Datenbank, QStringLiteral("andere"));
            QSqlQuery q(andere);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("LOCK TABLE mrv_parameter IN ACCESS EXCLUSIVE MODE")));
            QElapsedTimer uhr;
            uhr.start();
            QVERIFY_THROWS_EXCEPTION(MerovinFehler, Struktur_Abgleich(false));
            // Bound is VerbindungsFrist seconds plus 10 s of slack, in milliseconds; with a frist
            // of 30 the start must fail in under 40000 ms.
            QVERIFY2(uhr.elapsed() < (TDM_Global::VerbindungsFrist + 10) * 1000,
                     qPrintable(QString::number(uhr.elapsed())));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            // The other session can take the upgrade advisory lock, which proves that the failed
            // start released it. The lock ends with that connection at removeDatabase.
            QVERIFY(q.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1)")
                               .arg(Struktur_Sperrschluessel)) &&
                    q.next());
            QVERIFY(q.value(0).toBool());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("andere"));
        // statement_timeout is back to 0 on the application connection, so the bound does not
        // limit later statements.
        QCOMPARE(wert(QStringLiteral("SELECT current_setting('statement_timeout')")).toString(),
                 QStringLiteral("0"));
        MessageRecorder rec;
        // With the lock gone, the same start now succeeds without a message.
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(RGlobal.Version_DB, RGlobal.Version);
    }

    // Three copies started together against a database one version behind: one
    // upgrades, the others wait for it and find the version current; no box.
    void dreiKopienZugleich() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        QVERIFY(ausfuehren(QStringLiteral("UPDATE mrv_parameter SET mrv_version = '1.0.0.0'")));
        // Every snapshot load gives MRV_Struktur fresh row numbers.
        const int vorher =
            wert(QStringLiteral("SELECT coalesce(max(lfdnr), 0) FROM mrv_struktur")).toInt();
        const QString sperre = QString::number(Struktur_Sperrschluessel);
        std::vector<std::unique_ptr<QProcess>> kopien;
        {
            // The "tor" session takes the upgrade advisory lock first, so all three copies queue
            // behind it.
            QSqlDatabase tor = TestDatabase::connect(Datenbank, QStringLiteral("tor"));
            QSqlQuery q(tor);
            QVERIFY(q.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(sperre)));
            for (int i = 0; i < 3; ++i) {
                kopien.push_back(std::make_unique<QProcess>());
                // The helper program struktur_kopie runs the start against the database name and
                // version given. It must print nothing and exit with code 0.
                kopien.back()->start(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/struktur_kopie"),
                                     {Datenbank, RGlobal.Version});
                QVERIFY(kopien.back()->waitForStarted());
            }
            // All three at the gate, then let go at once.
            QTRY_COMPARE_WITH_TIMEOUT(
                wert(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                    "AND NOT granted AND database = (SELECT oid FROM "
                                    "pg_database WHERE datname = current_database())"))
                    .toInt(),
                3, 60000);
            // Releasing the lock lets the three waiting copies compete at the same moment.
            QVERIFY(q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(sperre)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tor"));
        for (const auto &kopie : kopien) {
            // Each copy gets up to 5 minutes.
            QVERIFY(kopie->waitForFinished(300000));
            QCOMPARE(QString::fromUtf8(kopie->readAllStandardOutput()), QString());
            QCOMPARE(kopie->exitCode(), 0);
        }
        QCOMPARE(wert(QStringLiteral("SELECT mrv_version FROM mrv_parameter")).toString(),
                 RGlobal.Version);
        // If mrv_struktur held 500 rows before, a single load starts its numbers at 501. Any
        // second load would push min(lfdnr) higher, so this shows the snapshot was loaded exactly
        // once.
        QCOMPARE(wert(QStringLiteral("SELECT min(lfdnr) FROM mrv_struktur")).toInt(), vorher + 1);
        QCOMPARE(unterschiede(), QStringList());
    }

    // A copy killed while it upgrades (its version already written in its
    // transaction) leaves the database as it was; the next start upgrades it.
    void abgebrochenesUpgrade() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        const QVariant version = wert(QStringLiteral("SELECT mrv_version FROM mrv_parameter"));
        const QString vorher = spalten();
        QProcess kopie;
        qint64 pid = 0;
        {
            // The copy stops at the master list held here, its version written.
            QSqlDatabase tor = TestDatabase::connect(Datenbank, QStringLiteral("tor"));
            QSqlQuery q(tor);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            // Held in an open transaction, this lock stops the copy at its first access to
            // mrv_struktur, after it has already written its version.
            QVERIFY(q.exec(QStringLiteral("LOCK TABLE mrv_struktur IN ACCESS EXCLUSIVE MODE")));
            kopie.start(QCoreApplication::applicationDirPath() + QStringLiteral("/struktur_kopie"),
                        {Datenbank, RGlobal.Version});
            QVERIFY(kopie.waitForStarted());
            // Waits until a session of this database is blocked on a lock, and takes its pid as
            // the copy's server process.
            QTRY_VERIFY_WITH_TIMEOUT(
                (pid =
                     wert(QStringLiteral(
                              "SELECT coalesce(max(pid), 0) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND wait_event_type = 'Lock'"))
                         .toLongLong()) > 0,
                120000);
            // The copy is killed while blocked, before it can commit.
            kopie.kill();
            QVERIFY(kopie.waitForFinished());
            // The rollback frees the lock, so the orphaned server process can run on and notice
            // that its client is gone.
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tor"));
        // Its server process ends once it finds the client gone.
        QTRY_COMPARE_WITH_TIMEOUT(
            wert(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), pid)
                .toInt(),
            0, 120000);
        // Version and columns are unchanged, so nothing the killed copy had written in its
        // transaction remained.
        QCOMPARE(wert(QStringLiteral("SELECT mrv_version FROM mrv_parameter")), version);
        QCOMPARE(spalten(), vorher);

        MessageRecorder rec;
        // The next start finds the old version and performs the full upgrade. The view v_kunden
        // afterwards shows that the snapshot objects were made.
        QVERIFY(Struktur_Abgleich(false));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(wert(QStringLiteral("SELECT mrv_version FROM mrv_parameter")).toString(),
                 RGlobal.Version);
        QCOMPARE(unterschiede(), QStringList());
        QVERIFY(wert(QStringLiteral("SELECT to_regclass('public.v_kunden') IS NOT NULL")).toBool());
    }

    // A copy that holds the upgrade lock and does not finish: the start shows that
    // it waits, and ends at its bound with a German box, the database unchanged.
    void sperreAndernorts() {
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        const QString vorher = spalten();
        {
            QSqlDatabase andere = TestDatabase::connect(Datenbank, QStringLiteral("andere"));
            QSqlQuery q(andere);
            // This session holds the upgrade lock throughout, so the start below can never get it.
            QVERIFY(q.exec(
                QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Struktur_Sperrschluessel)));
            // The bound is shortened to 2 s. anzeigen counts how often the start reports that it
            // is waiting; it must do so exactly once.
            StrukturWarten warten;
            warten.frist = std::chrono::seconds(2);
            int angezeigt = 0;
            warten.anzeigen = [&angezeigt] { ++angezeigt; };
            QElapsedTimer uhr;
            uhr.start();
            try {
                Struktur_Abgleich(false, warten);
                QFAIL("the start did not end at the bound");
            } catch (const MerovinFehler &fehler) {
                QVERIFY2(fehler.meldung().startsWith(
                             QStringLiteral("Ein anderer Arbeitsplatz aktualisiert die Datenbank")),
                         qPrintable(fehler.meldung()));
            }
            // The server's lock timer may fire a few milliseconds before ours reads 2 s.
            QVERIFY2(uhr.elapsed() >= 1900 && uhr.elapsed() < 10000,
                     qPrintable(QString::number(uhr.elapsed())));
            QCOMPARE(angezeigt, 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("andere"));
        // The failed start changed no column and read no database version; init had cleared
        // Version_DB.
        QCOMPARE(spalten(), vorher);
        QCOMPARE(RGlobal.Version_DB, QString());
    }

    // ziel builds the fixture, master edits MRV_Struktur before the snapshot is stored, and live
    // changes the database afterwards. vorher lists the differences expected before applying, and
    // probe must return true afterwards.
    void abgleich_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QStringList>("vorher");
        QTest::addColumn<QString>("probe");

        // Column c, its default and its index exist only live, so all three are listed with D.
        // After applying, the row is kept (count 1) and the index is gone.
        QTest::newRow("Spalte nur live")
            << "CREATE TABLE fx (a integer, b integer)"
            << "ALTER TABLE fx ADD COLUMN c integer DEFAULT 5; CREATE INDEX ix_fx_c ON fx (c);"
               "INSERT INTO fx VALUES (1, 2, 3)"
            << "" << QStringList{"D C fx.c", "D D fx.DF_fx_c", "D I fx.ix_fx_c"}
            << "SELECT (SELECT count(*) FROM fx) = 1 AND to_regclass('ix_fx_c') IS NULL";
        QTest::newRow("Tabelle nur live")
            << ""
            << "CREATE TABLE fx (a integer, b text); INSERT INTO fx VALUES (1, 'x')"
            << "" << QStringList{"D C fx.a", "D C fx.b"}
            << "SELECT to_regclass('public.fx') IS NULL";
        // The live default changed from 1 to 2. Applying restores the snapshot's default 1.
        QTest::newRow("Default geändert") << "CREATE TABLE fx (a integer DEFAULT 1)"
                                          << "ALTER TABLE fx ALTER COLUMN a SET DEFAULT 2"
                                          << "" << QStringList{"U D fx.DF_fx_a"}
                                          << "SELECT pg_get_expr(adbin, adrelid) = '1' FROM "
                                             "pg_attrdef WHERE adrelid = 'fx'::regclass";
        QTest::newRow("berechnete Spalte geändert")
            << "CREATE TABLE fx (a integer, b integer GENERATED ALWAYS AS (a * 2) STORED)"
            << "ALTER TABLE fx DROP COLUMN b;"
               "ALTER TABLE fx ADD COLUMN b integer GENERATED ALWAYS AS (a * 3) STORED;"
               "INSERT INTO fx (a) VALUES (3)"
            << "" << QStringList{"U C fx.b"} << "SELECT b = 6 FROM fx";
        QTest::newRow("Sicht geändert")
            << "CREATE TABLE fx (a integer, b integer); CREATE VIEW v_fx AS SELECT a FROM fx"
            << "CREATE OR REPLACE VIEW v_fx AS SELECT a, b FROM fx"
            << "" << QStringList{"U V v_fx"}
            << "SELECT count(*) = 1 FROM pg_attribute WHERE attrelid = 'v_fx'::regclass AND attnum "
               "> 0";
        QTest::newRow("Spaltentyp unter Sichten")
            << "CREATE TABLE fx (a integer, b varchar(10)); CREATE VIEW v_fx AS SELECT a, b FROM "
               "fx;"
               "CREATE VIEW v_fx2 AS SELECT b FROM v_fx"
            << "DROP VIEW v_fx2; DROP VIEW v_fx; ALTER TABLE fx ALTER COLUMN b TYPE varchar(5);"
               "CREATE VIEW v_fx AS SELECT a, b FROM fx; CREATE VIEW v_fx2 AS SELECT b FROM v_fx;"
               "INSERT INTO fx VALUES (1, 'abc')"
            << "" << QStringList{"U C fx.b"}
            << "SELECT b = 'abc' AND pg_typeof(b)::text = 'character varying' FROM v_fx2";
        // %1 takes the function's argument list. The view calls the function, so the view depends
        // on it.
        const QString funktion = QStringLiteral(
            "CREATE TABLE fx (a integer); INSERT INTO fx VALUES (1);"
            "CREATE FUNCTION fx_f(%1) RETURNS integer LANGUAGE sql AS 'SELECT $1 + 1';"
            "CREATE VIEW v_fx AS SELECT fx_f(a) AS b FROM fx");
        // section(';', 2) keeps everything from the third statement on, i.e. the CREATE FUNCTION
        // and CREATE VIEW without the table and its row. The view and function are rebuilt around
        // an existing fx.
        const QString umbauen =
            QStringLiteral("DROP VIEW v_fx; DROP FUNCTION fx_f;") + funktion.section(u';', 2);
        // Exactly one fx_f may remain, with the snapshot's argument 'a integer'. The view must
        // give 2 for the stored 1, so the replaced overload has to be gone.
        const QString eineFunktion = QStringLiteral(
            "SELECT count(*) = 1 AND min(pg_get_function_identity_arguments(oid)) = 'a integer' "
            "AND (SELECT b FROM v_fx) = 2 FROM pg_proc WHERE proname = 'fx_f'");
        QTest::newRow("Argumenttyp geändert")
            << funktion.arg("a integer") << umbauen.arg("a bigint") << ""
            << QStringList{"U FN fx_f", "U V v_fx"} // the view's text names the cast to bigint
            << eineFunktion;
        QTest::newRow("Parametername geändert")
            << funktion.arg("a integer") << umbauen.arg("x integer") << ""
            << QStringList{"U FN fx_f"} << eineFunktion;
        QTest::newRow("Trigger geändert")
            << "CREATE TABLE fx (a integer); CREATE FUNCTION fx_t() RETURNS trigger LANGUAGE "
               "plpgsql"
               " AS 'BEGIN NEW.a := 1; RETURN NEW; END';"
               "CREATE TRIGGER fx_tr BEFORE INSERT ON fx FOR EACH ROW EXECUTE FUNCTION fx_t()"
            << "CREATE OR REPLACE TRIGGER fx_tr BEFORE UPDATE ON fx FOR EACH ROW EXECUTE FUNCTION "
               "fx_t()"
            << "" << QStringList{"U TR fx.fx_tr"}
            << "WITH i AS (INSERT INTO fx VALUES (5) RETURNING a) SELECT a = 1 FROM i";
        // master only adds blanks and upper case to the stored names and definitions. No
        // difference may result, so the comparison ignores both.
        QTest::newRow("nur Blanks und Großschreibung")
            << "CREATE TABLE fx (a integer DEFAULT 1, CONSTRAINT pk_fx PRIMARY KEY (a));"
               "CREATE VIEW v_fx AS SELECT a FROM fx"
            << ""
            << "UPDATE mrv_struktur SET definition = '  ' || upper(definition) || ' ',"
               " name = ' ' || upper(name) || ' ', tablename = upper(tablename) || ' ',"
               " type = btrim(type) WHERE tablename = 'fx' OR name = 'v_fx'"
            << QStringList() << "SELECT true";
        // The snapshot names the table FX while live it is "Fx". Column b is reported new under
        // the snapshot's spelling and is added to the live table, giving 2 columns.
        QTest::newRow("Tabellenname in anderer Schreibung als live")
            << "CREATE TABLE \"Fx\" (a integer, b integer)"
            << "ALTER TABLE \"Fx\" DROP COLUMN b"
            << "UPDATE mrv_struktur SET tablename = 'FX' WHERE tablename = 'Fx'"
            << QStringList{"N C FX.b"}
            << "SELECT count(*) = 2 FROM pg_attribute WHERE attrelid = '\"Fx\"'::regclass "
               "AND attnum > 0 AND NOT attisdropped";
        // The table already holds a row when b comes back as NOT NULL with default 4; the row must
        // receive 4 rather than make the step fail.
        QTest::newRow("NOT NULL mit Default in Tabelle mit Zeilen")
            << "CREATE TABLE fx (a integer, b integer NOT NULL DEFAULT 4)"
            << "ALTER TABLE fx DROP COLUMN b; INSERT INTO fx (a) VALUES (1)"
            << "" << QStringList{"N C fx.b", "N D fx.DF_fx_b"} << "SELECT b = 4 FROM fx";
        QTest::newRow("neue Tabelle mit Schlüssel, Default und Indexen")
            << "CREATE TABLE fx (a integer NOT NULL, b integer DEFAULT 2, c text,"
               " CONSTRAINT pk_fx PRIMARY KEY (a));"
               "CREATE INDEX ix_fx_c ON fx (c); CREATE UNIQUE INDEX ix_fx_bc ON fx (b, c)"
            << "DROP TABLE fx"
            << ""
            << QStringList{"N C fx.a",        "N C fx.b",       "N C fx.c",     "N D fx.DF_fx_b",
                           "N I fx.ix_fx_bc", "N I fx.ix_fx_c", "N PK fx.pk_fx"}
            << "WITH i AS (INSERT INTO fx (a) VALUES (1) RETURNING b) SELECT b = 2 FROM i";
        // The key comes with the new table, so a view that groups by it can be made.
        QTest::newRow("Sicht gruppiert nach dem Schlüssel einer neuen Tabelle")
            << "CREATE TABLE fx (a integer, b text, CONSTRAINT pk_fx PRIMARY KEY (a));"
               "CREATE VIEW v_fx AS SELECT a, b, count(*) AS n FROM fx GROUP BY a"
            << "DROP VIEW v_fx; DROP TABLE fx"
            << "" << QStringList{"N C fx.a", "N C fx.b", "N PK fx.pk_fx", "N V v_fx"}
            << "SELECT to_regclass('public.v_fx') IS NOT NULL";
        // A default that calls a function to be replaced waits for the function.
        QTest::newRow("neue Tabelle mit Default aus einer neu angelegten Funktion")
            << "CREATE FUNCTION fx_f(a integer DEFAULT 1) RETURNS integer LANGUAGE sql AS "
               "'SELECT 7'; CREATE TABLE fx (a integer DEFAULT fx_f(), b integer DEFAULT 3)"
            << "DROP TABLE fx; DROP FUNCTION fx_f; CREATE FUNCTION fx_f(x integer DEFAULT 1) "
               "RETURNS integer LANGUAGE sql AS 'SELECT 7'"
            << ""
            << QStringList{"N C fx.a", "N C fx.b", "N D fx.DF_fx_a", "N D fx.DF_fx_b", "U FN fx_f"}
            << "WITH i AS (INSERT INTO fx DEFAULT VALUES RETURNING a, b) SELECT a = 7 AND b = 3 "
               "FROM i";
        // Three columns return together and only c has NOT NULL with a default. Both existing rows
        // must get c = 4 while b and d stay NULL.
        QTest::newRow("NOT NULL mit Default unter weiteren neuen Spalten")
            << "CREATE TABLE fx (a integer, b text, c integer NOT NULL DEFAULT 4, d date)"
            << "ALTER TABLE fx DROP COLUMN b, DROP COLUMN c, DROP COLUMN d;"
               "INSERT INTO fx (a) VALUES (1), (2)"
            << "" << QStringList{"N C fx.b", "N C fx.c", "N C fx.d", "N D fx.DF_fx_c"}
            << "SELECT bool_and(c = 4 AND b IS NULL AND d IS NULL) FROM fx";
    }

    // Builds the fixture, checks the expected differences, applies the snapshot without any
    // message, and expects no difference and a true probe afterwards.
    void abgleich() {
        QFETCH(QString, ziel);
        QFETCH(QString, live);
        QFETCH(QString, master);
        QFETCH(QStringList, vorher);
        QFETCH(QString, probe);
        QVERIFY(fixtureAnlegen(ziel, master));
        QVERIFY(ausfuehren(live));
        QCOMPARE(unterschiede(), vorher);

        MessageRecorder rec;
        Struktur_Anwenden();
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(unterschiede(), QStringList());
        QVERIFY(wert(probe).toBool());
    }

    // A failing object is reported for its task; the others are still applied.
    void fehlerGehtWeiter() {
        // The snapshot makes fx.b NOT NULL, but the live row holds NULL there, so that change
        // fails. fy's extra column c must still be dropped, leaving only "U C fx.b".
        QVERIFY(fixtureAnlegen(QStringLiteral("CREATE TABLE fx (a integer, b integer);"
                                              "CREATE TABLE fy (a integer, b integer)"),
                               QStringLiteral("UPDATE mrv_struktur SET definition = 'b integer "
                                              "NOT NULL' WHERE tablename = 'fx' AND name = 'b'")));
        QVERIFY(ausfuehren(QStringLiteral(
            "INSERT INTO fx VALUES (1, NULL); ALTER TABLE fy ADD COLUMN c integer")));
        MessageRecorder rec;
        Struktur_Anwenden();
        QCOMPARE(rec.messages.size(), 1);
        // The message starts with the procedure, the task and the failing object, each on its own
        // line, followed by the server's error.
        QVERIFY2(rec.texts().first().startsWith(
                     QStringLiteral("sp_Struktur\r\nAbgleich_local\r\nC fx.b: ")),
                 qPrintable(rec.texts().first()));
        QCOMPARE(unterschiede(), QStringList{"U C fx.b"});
    }

    // One failing object of a table made at once: the table's other objects are made,
    // and the message names the object alone.
    void fehlerInDerTabelle_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("objekt");
        QTest::addColumn<QString>("probe");
        // kein_typ is no valid type, so only column b fails. The table is still made with a and c,
        // and c keeps its default 3.
        QTest::newRow("Spalte mit falschem Typ")
            << "CREATE TABLE fx (a integer, b integer, c integer DEFAULT 3)"
            << "UPDATE mrv_struktur SET definition = 'b kein_typ NULL'"
               " WHERE tablename = 'fx' AND name = 'b'"
            << "C fx.b"
            << "WITH i AS (INSERT INTO fx (a) VALUES (1) RETURNING c) SELECT c = 3 AND"
               " (SELECT string_agg(attname, ',' ORDER BY attnum) = 'a,c' FROM pg_attribute"
               " WHERE attrelid = 'fx'::regclass AND attnum > 0) FROM i";
        // The index now names a column x that does not exist. Only ix_fx_b fails; the default, the
        // other index and the key are still made.
        QTest::newRow("Index auf fehlender Spalte")
            << "CREATE TABLE fx (a integer, b integer DEFAULT 1, CONSTRAINT pk_fx PRIMARY KEY (a));"
               "CREATE INDEX ix_fx_b ON fx (b); CREATE INDEX ix_fx_ab ON fx (a, b)"
            << "UPDATE mrv_struktur SET definition = replace(definition, '(b)', '(x)')"
               " WHERE name = 'ix_fx_b'"
            << "I fx.ix_fx_b"
            << "WITH i AS (INSERT INTO fx (a) VALUES (1) RETURNING b) SELECT b = 1 AND"
               " to_regclass('ix_fx_ab') IS NOT NULL AND to_regclass('pk_fx') IS NOT NULL FROM i";
    }

    void fehlerInDerTabelle() {
        QFETCH(QString, ziel);
        QFETCH(QString, master);
        QFETCH(QString, objekt);
        QFETCH(QString, probe);
        QVERIFY(fixtureAnlegen(ziel, master));
        // Dropping fx makes the whole table new, so all its objects are created in one go.
        QVERIFY(ausfuehren(QStringLiteral("DROP TABLE fx")));
        MessageRecorder rec;
        Struktur_Anwenden();
        const QString kopf =
            QStringLiteral("sp_Struktur\r\nAbgleich_local\r\n") + objekt + QStringLiteral(": ");
        QCOMPARE(rec.messages.size(), 1);
        const QString text = rec.texts().first();
        // After the header, the rest of the message must contain no line break, so it names the
        // one object alone.
        QVERIFY2(text.startsWith(kopf) && !text.mid(kopf.size()).contains(u'\n'), qPrintable(text));
        QCOMPARE(unterschiede(), QStringList{QStringLiteral("N ") + objekt});
        QVERIFY(wert(probe).toBool());
    }

    // Each document must be rejected before anything is dropped, with meldung as part of the first
    // message.
    void ungueltigerSnapshotLoeschtNichts_data() {
        QTest::addColumn<QString>("dokument");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("ohne Objekte") << R"({"Datenbank":"x"})"
                                      << "enthält keine Objekte";
        QTest::newRow("leere Objekte") << R"({"Objekte":[]})"
                                       << "enthält keine Objekte";
        QTest::newRow("kein JSON") << "Struktur"
                                   << "kein gültiges JSON";
        QTest::newRow("Objekte ohne Felder") << R"({"Objekte":[1, "a"]})"
                                             << "fehlen die Tabellen";
        QTest::newRow("ohne Stammtabellen")
            << R"({"Objekte":[{"type":"C ","name":"a","TableName":"x","definition":"a integer NULL"}]})"
            << "fehlen die Tabellen";
    }

    void ungueltigerSnapshotLoeschtNichts() {
        QFETCH(QString, dokument);
        QFETCH(QString, meldung);
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
        QVERIFY(snapshotSpeichern(dokument));
        const QString vorher = spalten();
        MessageRecorder rec;
        // The bootstrap database's columns stay as they were despite the unusable snapshot.
        Struktur_Anwenden();
        QCOMPARE(spalten(), vorher);
        QVERIFY2(!rec.messages.isEmpty() && rec.texts().first().contains(meldung),
                 qPrintable(rec.texts().join(" | ")));
    }

    void namenWerdenNichtAusgefuehrt() {
        // The name contains a quote and further SQL. It is used as a table name in the snapshot
        // and as quoted identifiers live.
        const QString boese = QStringLiteral("x'; drop table aa_testtable; --");
        QVERIFY(fixtureAnlegen(QString(), QString()));
        QJsonObject dokument =
            QJsonDocument::fromJson(
                wert(QStringLiteral("SELECT struktur_json FROM mrv_parameter")).toString().toUtf8())
                .object();
        QJsonArray objekte = dokument.value(QStringLiteral("Objekte")).toArray();
        objekte.append(QJsonObject{{"column_id", 1},
                                   {"type", "C "},
                                   {"name", "a"},
                                   {"TableName", boese},
                                   {"definition", "a integer NULL"}});
        dokument.insert(QStringLiteral("Objekte"), objekte);
        QVERIFY(snapshotSpeichern(
            QString::fromUtf8(QJsonDocument(dokument).toJson(QJsonDocument::Compact))));
        // Live objects that the snapshot lacks are dropped by their names.
        const QString ident = u'"' + QString(boese).replace(u'"', QStringLiteral("\"\"")) + u'"';
        // Creates a view with that name, a column with that name on aa_testtable, and an index
        // whose name has an extra i after the opening quote. None of them is in the snapshot, so
        // all are dropped by name.
        QVERIFY(
            ausfuehren(QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS a;"
                                      "ALTER TABLE aa_testtable ADD COLUMN %1 integer DEFAULT 1;"
                                      "CREATE INDEX %2 ON aa_testtable (%1)")
                           .arg(ident, QString(ident).insert(1, u'i'))));

        MessageRecorder rec;
        Struktur_Anwenden();
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(
            wert(QStringLiteral("SELECT to_regclass('public.aa_testtable') IS NOT NULL")).toBool());
        // relkind 'r' marks an ordinary table. A single "r" means that the view was dropped and
        // that exactly one relation with that name remains: the table the snapshot asks for.
        QCOMPARE(wert(QStringLiteral(
                          "SELECT string_agg(relkind::text, '') FROM pg_class WHERE relname = ?"),
                      boese)
                     .toString(),
                 QStringLiteral("r"));
        // No difference remains, including the column and index that were added to aa_testtable
        // live.
        QCOMPARE(unterschiede(), QStringList());
    }
};

QTEST_MAIN(TestStrukturAbgleich)
#include "tst_struktur_abgleich.moc"
