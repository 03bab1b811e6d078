#pragma once

// Helpers of the database tests: calling a stored function by named parameters and
// reading single values, always with exact numerics.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

struct ProcResult {
    bool ok = false;
    QString error;
    QSqlRecord row;

    QVariant operator[](const QString &column) const { return row.value(column); }
};

// SELECT * FROM function(task => …, name => …): names come from the test code, values
// are bound.
inline ProcResult procCall(const QSqlDatabase &db, const QString &function, const QString &task,
                           const QVariantMap &args = {}) {
    QStringList params{QStringLiteral("task => :task")};
    for (const QString &name : args.keys())
        params << name + QStringLiteral(" => :") + name;
    QSqlQuery query(db);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ProcResult result;
    if (!query.prepare(QStringLiteral("SELECT * FROM %1(%2)").arg(function, params.join(", ")))) {
        result.error = query.lastError().text();
        return result;
    }
    query.bindValue(QStringLiteral(":task"), task);
    for (auto arg = args.begin(); arg != args.end(); ++arg)
        query.bindValue(QLatin1Char(':') + arg.key(), arg.value());
    result.ok = query.exec() && query.next();
    if (result.ok)
        result.row = query.record();
    else
        result.error = query.lastError().databaseText();
    return result;
}

// Runs a statement with positional bound values; returns the first column of the first
// row (invalid when there is none) and fails through *ok.
inline QVariant sqlValue(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
                         bool *ok = nullptr) {
    QSqlQuery query(db);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool done;
    if (binds.isEmpty()) {
        done = query.exec(sql); // unprepared, so TRUNCATE and the like work too
    } else {
        done = query.prepare(sql);
        for (const QVariant &value : binds)
            query.addBindValue(value);
        done = done && query.exec();
    }
    if (ok)
        *ok = done;
    if (!done)
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return done && query.next() ? query.value(0) : QVariant();
}

inline QVariant sqlNull() {
    return QVariant(QMetaType(QMetaType::Int));
}
