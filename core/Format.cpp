/*
 * Turns dates, times, machine-form decimals and money into German display text. Einstellen makes
 * German (Germany) the process default locale once at start. Each formatter uses a fixed pattern,
 * except for day names, month names and the currency symbol, which come from the system locale.
 * Invalid input gives an empty string.
 */
#include "core/Format.h"

#include <QLocale>

namespace Format {

void Einstellen() {
    QLocale deutsch(QLocale::German, QLocale::Germany);
    deutsch.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(deutsch);
}

QString DatumKurz(const QDate &datum) {
    return datum.isValid() ? datum.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DatumLang(const QDate &datum) {
    if (!datum.isValid())
        return {};
    // Only the weekday and month names follow the system locale, and the day number has no leading
    // zero, so the ninth is written 9.
    const QLocale system = QLocale::system();
    return system.dayName(datum.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           QString::number(datum.day()) + QStringLiteral(". ") +
           system.standaloneMonthName(datum.month(), QLocale::LongFormat) + u' ' +
           QString::number(datum.year());
}

QString ZeitKurz(const QTime &zeit) {
    return zeit.isValid() ? zeit.toString(QStringLiteral("hh:mm")) : QString();
}

QString ZeitLang(const QTime &zeit) {
    return zeit.isValid() ? zeit.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString DatumZeit(const QDateTime &wert) {
    return wert.isValid() ? DatumKurz(wert.date()) + u' ' + ZeitLang(wert.time()) : QString();
}

QString Zahl(const QString &maschinenText, int dezimalen) {
    const auto zahl = Dezimal::ausText(maschinenText);
    // Text that Dezimal::ausText cannot read gives an empty string.
    return zahl ? zahl->deutsch(dezimalen) : QString();
}

QString Waehrung(const Dezimal &betrag) {
    return betrag.deutsch(WaehrungDezimalen) + u' ' + Waehrungssymbol();
}

QString Waehrungssymbol() {
    const QString symbol = QLocale::system().currencySymbol(QLocale::CurrencySymbol);
    return symbol.isEmpty() ? QStringLiteral("€") : symbol;
}

} // namespace Format
