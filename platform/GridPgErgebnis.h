#pragma once
// All rows of an executed, scrollable QPSQL query read straight from the
// driver's libpq result: the same values Qt's driver delivers cell by cell
// (numeric as exact text, dates and timestamps as QDate/QDateTime, NULL as a
// null value of the column's type), without the per-cell cost of QSqlQuery.

#include <QVariant>
#include <QVector>
#include <optional>

class QSqlQuery;

// Empty when the query is no such query or holds a column type read only by Qt.
std::optional<QVector<QVector<QVariant>>> gridPgZeilen(const QSqlQuery &query);
