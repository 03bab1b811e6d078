#pragma once
// Helpers for the procedure tests on top of ProcCall.h: a failing statement fails the
// running test with the server's text.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include "ProcCall.h"

namespace dbtest {

using Werte = QList<QPair<QString, QVariant>>;

inline QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {}) {
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql); // unprepared: the server cannot prepare TRUNCATE and the like
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok)
        QTest::qFail(qPrintable(sql + ": " + q.lastError().text()), __FILE__, __LINE__);
    return q;
}

// The first column of the first row, or an invalid value when there is none.
inline QVariant value(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {}) {
    QSqlQuery q = run(db, sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

struct Antwort {
    bool ok = false;
    QString fehler; // the server's message when the call failed
    QString returnStr;
    QVariant returnInt;
};

// The call layer's form, SELECT * FROM proc(task => …, name => …), reduced to its outputs.
inline Antwort call(const QSqlDatabase &db, const QString &proc, const QString &task,
                    const Werte &werte = {}) {
    QVariantMap args;
    for (const auto &w : werte)
        args.insert(w.first, w.second);
    const ProcResult r = procCall(db, proc, task, args);
    return {r.ok, r.error, r[QStringLiteral("returnstr")].toString(),
            r[QStringLiteral("returnint")]};
}

} // namespace dbtest
