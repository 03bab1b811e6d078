#pragma once
// The process format settings: one German formatter that every conversion of
// numbers, dates and amounts to display text uses. Separators and forms are
// fixed; the currency symbol and the day and month names come from the system.

#include "core/Dezimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace Format {

inline constexpr int WaehrungDezimalen = 4;

// Installs the settings process-wide (QLocale default for widgets) once at start.
void Einstellen();

QString DatumKurz(const QDate &datum);    // dd.MM.yyyy
QString DatumLang(const QDate &datum);    // dddd, d. MMMM yyyy
QString ZeitKurz(const QTime &zeit);      // hh:mm
QString ZeitLang(const QTime &zeit);      // hh:mm:ss
QString DatumZeit(const QDateTime &wert); // short date, blank, long time

// A decimal number given as machine text ("-1234.5") with thousands grouping
// and the given number of decimals, halves rounded away from zero.
QString Zahl(const QString &maschinenText, int dezimalen);

// Currency format 3 ("1.234,5000 €") and negative format 8 ("-1.234,5000 €").
QString Waehrung(const Dezimal &betrag);

QString Waehrungssymbol();

} // namespace Format
