#include "core/Format.h"

#include <QLocale>
#include <QRegularExpression>

namespace Format {

namespace {

QString gruppiert(const QString &ziffern) {
    QString ergebnis;
    const qsizetype n = ziffern.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            ergebnis += Tausender;
        ergebnis += ziffern[i];
    }
    return ergebnis;
}

// Adds one to a string of decimal digits.
QString plusEins(QString ziffern) {
    for (qsizetype i = ziffern.size() - 1; i >= 0; --i) {
        if (ziffern[i] != u'9') {
            ziffern[i] = QChar(ziffern[i].unicode() + 1);
            return ziffern;
        }
        ziffern[i] = u'0';
    }
    return QStringLiteral("1") + ziffern;
}

} // namespace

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
    static const QRegularExpression muster(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto treffer = muster.match(maschinenText.trimmed());
    if (!treffer.hasMatch() || (treffer.captured(2).isEmpty() && treffer.captured(3).isEmpty()))
        return {};
    QString ganz = treffer.captured(2).isEmpty() ? QStringLiteral("0") : treffer.captured(2);
    QString bruch = treffer.captured(3);
    const bool aufrunden = bruch.size() > dezimalen && bruch[dezimalen] >= u'5';
    bruch = bruch.left(dezimalen).leftJustified(dezimalen, u'0');
    if (aufrunden) {
        const QString alles = plusEins(ganz + bruch);
        ganz = alles.left(alles.size() - dezimalen);
        bruch = alles.right(dezimalen);
    }
    while (ganz.size() > 1 && ganz.startsWith(u'0'))
        ganz.remove(0, 1);
    const bool null = !ganz.contains(QRegularExpression(QStringLiteral("[1-9]"))) &&
                      !bruch.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString vorzeichen =
        treffer.captured(1) == QStringLiteral("-") && !null ? QStringLiteral("-") : QString();
    return vorzeichen + gruppiert(ganz) + (dezimalen > 0 ? Dezimal + bruch : QString());
}

QString Zahl(qint64 ganzzahl) {
    return Zahl(QString::number(ganzzahl), 0);
}

QString Waehrung(const Geld &betrag) {
    return Zahl(betrag.toText(), WaehrungDezimalen) + u' ' + Waehrungssymbol();
}

QString MaschinenText(const QString &deutscherText) {
    static const QRegularExpression muster(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?$"));
    const auto treffer = muster.match(deutscherText.trimmed());
    if (!treffer.hasMatch() || (treffer.captured(2).isEmpty() && treffer.captured(3).isEmpty()))
        return {};
    QString ganz = treffer.captured(2).remove(Tausender);
    if (ganz.isEmpty())
        ganz = QStringLiteral("0");
    const QString bruch = treffer.captured(3);
    return treffer.captured(1).remove(u'+') + ganz +
           (bruch.isEmpty() ? QString() : QStringLiteral(".") + bruch);
}

QString Waehrungssymbol() {
    const QString symbol = QLocale::system().currencySymbol(QLocale::CurrencySymbol);
    return symbol.isEmpty() ? QStringLiteral("€") : symbol;
}

} // namespace Format
