/*
 * Builds databases for tests on the cluster named by PGHOST and PGPORT. create() drops the
 * database and then copies it, either from a shared template or from template0. It then runs every
 * SQL source file, or the program's own start-up upgrade. ensureTemplate() builds the template
 * once under an advisory lock that all test processes share, and marks it as a template only after
 * the build succeeds. Short-lived admin connections go to the postgres database and are removed
 * again after each use.
 */
#include "tests/support/TestDatabase.h"

#include "core/Data_Global.h"
#include "core/Global.h"
#include "core/Passwort.h"
#include "core/Struktur.h"
#include "core/Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QtDebug>

namespace TestDatabase {

namespace {

// Doubles embedded double quotes and wraps the name in quotes. Example: a"b becomes "a""b".
QString quoteIdent(const QString &name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Reuses an existing connection of that name without opening it, and closes it first so it can be
// set up again for `database`. A failed open only warns, so callers check isOpen() or the results
// of their queries.
QSqlDatabase open(const QString &database, const QString &connectionName) {
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.close();
    Verbindung_Einrichten(db, qEnvironmentVariable("PGHOST"), database);
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    if (!db.open())
        qWarning() << "cannot open" << database << db.lastError().text();
    return db;
}

// The scope ends the query and the handle before removeDatabase, because Qt expects no handle to
// that connection to be left when it is removed.
bool admin(const QString &sql) {
    bool ok;
    {
        QSqlDatabase db = open(QStringLiteral("postgres"), QStringLiteral("testdb_admin"));
        QSqlQuery query(db);
        ok = query.exec(sql);
        if (!ok)
            qWarning() << sql << query.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testdb_admin"));
    return ok;
}

QString readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "cannot read" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Runs the files listed in objects.list in order, skipping blank lines and lines starting with
// '#'. It stops at the first file that fails.
bool applySources(QSqlDatabase db) {
    const QString dir = QStringLiteral(MEROVIN_SOURCE_DIR "/database/");
    QTextStream list(readFile(dir + QStringLiteral("objects.list")).toUtf8());
    for (QString line = list.readLine(); !line.isNull(); line = list.readLine()) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString error;
        if (!runSql(db, readFile(dir + line), &error)) {
            qWarning() << line << error;
            return false;
        }
    }
    return true;
}

// The program's own start-up upgrade; any box it shows is a failure here.
bool upgrade() {
    // Every box the upgrade shows is collected and answered false. Any box at all makes the
    // upgrade count as failed.
    QStringList boxes;
    auto vorher = Setze_Meldungs_Handler([&boxes](MeldungsArt, const QString &text) {
        boxes << text;
        return false;
    });
    const QString version = RGlobal.Version;
    // The version is set to the build's version during the upgrade and restored afterwards.
    RGlobal.Version = QStringLiteral(MEROVIN_VERSION);
    RGlobal.Development_Server = false;
    Struktur_Abgleich(true);
    RGlobal.Version = version;
    Setze_Meldungs_Handler(std::move(vorher));
    for (const QString &box : boxes)
        qWarning() << "upgrade:" << box;
    return boxes.isEmpty();
}

// The first user as the cluster's installation made it: scripts/pg_cluster
// keeps its login beside the settings file.
bool addFirstUser(QSqlDatabase db) {
    const QString folder = QFileInfo(qEnvironmentVariable("MEROVIN_SETTINGS")).path();
    QHash<QString, QString> fields;
    QTextStream lines(readFile(folder + QStringLiteral("/erster-benutzer.txt")).toUtf8());
    for (QString line = lines.readLine(); !line.isNull(); line = lines.readLine())
        fields.insert(line.section(QStringLiteral(": "), 0, 0),
                      line.section(QStringLiteral(": "), 1));
    if (fields.value(QStringLiteral("Anmeldung")).isEmpty())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO benutzer (aktiv, name, vorname, benutzername, "
                                 "password) VALUES (1, 'Administrator', NULL, :login, :digest)"));
    query.bindValue(QStringLiteral(":login"), fields.value(QStringLiteral("Anmeldung")));
    query.bindValue(QStringLiteral(":digest"),
                    Passwort_Hash(fields.value(QStringLiteral("Passwort"))));
    if (!query.exec())
        qWarning() << "first user:" << query.lastError().text();
    // Success is judged by the query's error state after the insert.
    return query.lastError().type() == QSqlError::NoError;
}

bool fillTemplate() {
    const QString connection = QStringLiteral("testdb_template");
    bool ok;
    {
        QSqlDatabase db = open(QString::fromLatin1(Template), connection);
        QString error;
        // The chain stops at the first failed step. A bootstrap error is still printed below, even
        // though ok is already false.
        ok = db.isOpen() &&
             runSql(db, readFile(QStringLiteral(MEROVIN_SOURCE_DIR "/database/bootstrap.sql")),
                    &error) &&
             addFirstUser(db);
        if (!error.isEmpty())
            qWarning() << "bootstrap:" << error;
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

bool ensureTemplate() {
    const QString connection = QStringLiteral("testdb_template_lock");
    const QString ident = quoteIdent(QString::fromLatin1(Template));
    bool ok = false;
    {
        // Test programs start side by side: one builds, the others wait for it.
        QSqlDatabase db = open(QStringLiteral("postgres"), connection);
        QSqlQuery query(db);
        const auto run = [&query](const QString &sql) {
            if (query.exec(sql))
                return true;
            qWarning() << sql << query.lastError().text();
            return false;
        };
        // The advisory lock is keyed by the hashed template name and held by this session.
        // Concurrent test programs therefore block here until the builder closes its connection.
        if (db.isOpen() &&
            run(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(Template)) &&
            run(QStringLiteral("SELECT datistemplate FROM pg_database WHERE datname = '%1'")
                    .arg(Template))) {
            // Only a finished build is marked as template; a broken one is built again.
            const bool exists = query.next();
            ok = exists && query.value(0).toBool();
            if (!ok)
                ok = (!exists || run(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(ident))) &&
                     run(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                        "ICU_LOCALE 'de-DE' LOCALE 'C.UTF-8' TEMPLATE template0")
                             .arg(ident)) &&
                     run(QStringLiteral("ALTER DATABASE %1 SET timezone = 'Europe/Berlin'")
                             .arg(ident)) &&
                     fillTemplate() &&
                     run(QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE true").arg(ident));
        }
        db.close(); // ends the lock
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// A cluster counts as present whenever PGHOST is non-empty; nothing is checked on the server.
bool available() {
    return !qEnvironmentVariable("PGHOST").isEmpty();
}

bool withoutOnPurpose() {
    return qEnvironmentVariable("MEROVIN_OHNE_DATENBANK") == QStringLiteral("1");
}

// The text is executed as-is, without preparing, so files with several statements can run. The
// error text is stored only when a target is given.
bool runSql(QSqlDatabase db, const QString &sql, QString *error) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

QSqlDatabase create(const QString &name, Level level) {
    const QString ident = quoteIdent(name);
    const QString connection = QString::fromLatin1(TDM_Global::VerbindungsName);
    // Closes the application's connection first, so it is not a session on the database that is
    // about to be dropped.
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::database(connection, false).close();
    drop(name);
    // The Sources level skips the template entirely and builds from template0.
    if (level != Level::Sources && !ensureTemplate())
        return {};
    const QString vorlage = level == Level::Sources ? QStringLiteral("template0")
                                                    : quoteIdent(QString::fromLatin1(Template));
    if (!admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(ident, vorlage)) ||
        !admin(QStringLiteral("ALTER DATABASE %1 SET timezone = 'Europe/Berlin'").arg(ident)))
        return {};
    QSqlDatabase db = open(name, connection);
    // Every failure returns a default-constructed handle, which is invalid.
    if (level == Level::Sources && !applySources(db))
        return {};
    // The new handle becomes the application's connection before the Full upgrade runs.
    RGlobal.SQL_Server = db;
    if (level == Level::Full && !upgrade())
        return {};
    return db;
}

QSqlDatabase connect(const QString &name, const QString &connectionName) {
    return open(name, connectionName);
}

void drop(const QString &name) {
    // An autovacuum worker on the database makes FORCE fail for a non-superuser
    // for a moment; it leaves by itself.
    for (int versuch = 0; versuch < 10; ++versuch) {
        // Up to ten tries 500 ms apart, about five seconds in all. After the last failure it gives
        // up without returning an error.
        if (admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdent(name))))
            return;
        QThread::msleep(500);
    }
}

} // namespace TestDatabase
