#pragma once
// The built-in document template: a quote, order confirmation or invoice laid
// out from the print procedure's header row ("Druck_Kopf") and position rows
// ("Druck_Daten"), bound by column name.

#include "platform/Report.h"

#include <QList>
#include <QSqlRecord>

// An empty header record stands for a missing header row.
Report::Document Report_AT_Vorbereiten(const QSqlRecord &kopf, const QList<QSqlRecord> &daten);
