#include "tests/support/TestDatabase.h"

#include "core/Data_Global.h"
#include "core/Global.h"
#include "core/Struktur.h"
#include "core/Utils.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QtDebug>

namespace TestDatabase {

namespace {

QString quoteIdent(const QString &name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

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
    QStringList boxes;
    auto vorher = Setze_Meldungs_Handler([&boxes](MeldungsArt, const QString &text) {
        boxes << text;
        return false;
    });
    const QString version = RGlobal.Version;
    RGlobal.Version = QStringLiteral(MEROVIN_VERSION);
    RGlobal.Development_Server = false;
    Struktur_Abgleich(true);
    RGlobal.Version = version;
    Setze_Meldungs_Handler(std::move(vorher));
    for (const QString &box : boxes)
        qWarning() << "upgrade:" << box;
    return boxes.isEmpty();
}

} // namespace

bool available() {
    return !qEnvironmentVariable("PGHOST").isEmpty();
}

bool withoutOnPurpose() {
    return qEnvironmentVariable("MEROVIN_OHNE_DATENBANK") == QStringLiteral("1");
}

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
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::database(connection, false).close();
    drop(name);
    const QString vorlage =
        level == Level::Sources ? QStringLiteral("template0") : QStringLiteral("\"Merovin\"");
    if (!admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(ident, vorlage)) ||
        !admin(QStringLiteral("ALTER DATABASE %1 SET timezone = 'Europe/Berlin'").arg(ident)))
        return {};
    QSqlDatabase db = open(name, connection);
    if (level == Level::Sources && !applySources(db))
        return {};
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
        if (admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdent(name))))
            return;
        QThread::msleep(500);
    }
}

} // namespace TestDatabase
