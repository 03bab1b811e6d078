/*
 * Reads and applies the number formats of grid columns, and turns cell values into display,
 * summary and filter values. A format string is parsed into a GridZahlenFormat with a positive and
 * an optional negative section. anwenden applies that format to a GridZahl, and excel rewrites it
 * in spreadsheet form. Display text, summaries and filter reading all branch on the column's kind,
 * and lookup columns go by their map first.
 */
#include "platform/GridColumn.h"

#include "core/Format.h"

#include <QDateTime>

// Without an explicit operator, text and lookup columns filter by contains, and all other kinds
// filter by equality.
GridFilterOperator GridColumn::effectiveFilterOperator() const {
    if (filterOperator)
        return *filterOperator;
    return art == GridSpaltenArt::Text || isLookup() ? GridFilterOperator::Enthaelt
                                                     : GridFilterOperator::Gleich;
}

namespace {

bool istPlatzhalter(QChar c) {
    return c == u'0' || c == u'#';
}

// The number spans from the first to the last placeholder, comma or dot; the text before it
// becomes the prefix and the text after it the suffix. For ",0.00 €" this gives an empty prefix,
// the number ",0.00" with grouping and two decimals, and the suffix " €".
void abschnittLesen(const QString &abschnitt, GridZahlenFormat &f, QString &vor, QString &nach) {
    qsizetype erster = -1, letzter = -1;
    for (qsizetype i = 0; i < abschnitt.size(); ++i) {
        const QChar c = abschnitt[i];
        if (istPlatzhalter(c) || c == u',' || c == u'.') {
            if (erster < 0)
                erster = i;
            letzter = i;
        }
    }
    // A section without placeholders is all prefix and leaves the decimals as they were.
    if (erster < 0) {
        vor = abschnitt;
        return;
    }
    vor = abschnitt.left(erster);
    nach = abschnitt.mid(letzter + 1);
    const QString zahl = abschnitt.mid(erster, letzter - erster + 1);
    f.gruppiert = zahl.contains(u',');
    const qsizetype punkt = zahl.indexOf(u'.');
    f.dezimalen = 0;
    if (punkt >= 0)
        for (qsizetype i = punkt + 1; i < zahl.size(); ++i)
            f.dezimalen += istPlatzhalter(zahl[i]) ? 1 : 0;
}

// Wraps literal text in double quotes with inner quotes backslash-escaped; empty text adds
// nothing.
QString excelLiteral(const QString &text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(u'"', QStringLiteral("\\\""));
    return u'"' + t + u'"';
}

} // namespace

GridZahlenFormat GridZahlenFormat::parse(const QString &format) {
    GridZahlenFormat f;
    if (format.isEmpty())
        return f;
    const QStringList abschnitte = format.split(u';');
    abschnittLesen(abschnitte[0], f, f.prefix, f.suffix);
    if (abschnitte.size() > 1 && !abschnitte[1].isEmpty()) {
        // The negative section's own decimals and grouping are dropped, so the positive section's
        // settings apply to both signs.
        GridZahlenFormat neg;
        abschnittLesen(abschnitte[1], neg, f.negPrefix, f.negSuffix);
        f.negEigen = true;
    }
    return f;
}

QString GridZahlenFormat::anwenden(const GridZahl &zahl) const {
    QString text;
    // Without a fixed decimal count the value keeps its own digits, with its decimal point shown
    // as a comma.
    if (dezimalen < 0) {
        text = zahl.text();
        text.replace(u'.', u',');
    } else {
        text = zahl.deutsch(dezimalen);
        // The dots of the German form are removed when the format does not group.
        if (!gruppiert)
            text.remove(u'.');
    }
    // A negative value loses its minus and takes the negative section's text instead: with ",0.00
    // €;-,0.00 €" it is drawn as "-", then its digits, then " €".
    if (text.startsWith(u'-') && negEigen)
        return negPrefix + text.mid(1) + negSuffix;
    return prefix + text + suffix;
}

// Formats that keep the value's own decimals have no spreadsheet form. The example above becomes
// #,##0.00" €";-#,##0.00" €": the minus stays bare, and the empty negative prefix adds no quotes.
QString GridZahlenFormat::excel() const {
    if (dezimalen < 0)
        return {};
    QString zahl = gruppiert ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (dezimalen > 0)
        zahl += u'.' + QString(dezimalen, u'0');
    QString positiv = excelLiteral(prefix) + zahl + excelLiteral(suffix);
    if (!negEigen)
        return positiv;
    QString negPre = negPrefix;
    QString vorzeichen;
    if (negPre.startsWith(u'-')) { // a leading minus needs no quotes
        vorzeichen = QStringLiteral("-");
        negPre = negPre.mid(1);
    }
    return positiv + u';' + vorzeichen + excelLiteral(negPre) + zahl + excelLiteral(negSuffix);
}

const QCollator &gridCollator() {
    // Built once on first use; numeric mode is off, so runs of digits compare character by
    // character.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

// Strings count as true when they read "true" in any case or read as a non-zero number; other
// types follow QVariant::toBool.
bool gridWahr(const QVariant &wert) {
    if (!wert.isValid() || wert.isNull())
        return false;
    if (wert.typeId() == QMetaType::QString) {
        const QString t = wert.toString().trimmed().toLower();
        if (t == QStringLiteral("true"))
            return true;
        const auto zahl = GridZahl::ausText(t);
        return zahl && !zahl->istNull();
    }
    return wert.toBool();
}

QString gridAnzeigeText(const GridColumn &spalte, const QVariant &wert) {
    if (spalte.isLookup()) {
        if (!wert.isValid() || wert.isNull())
            return {};
        // The stored value is trimmed before the lookup, and a value not in the map shows as empty
        // text.
        return spalte.lookup.value(wert.toString().trimmed());
    }
    if (!wert.isValid() || wert.isNull())
        return {};
    switch (spalte.art) {
    case GridSpaltenArt::Text:
        return wert.toString();
    case GridSpaltenArt::Zahl: {
        const auto zahl = GridZahl::aus(wert);
        if (!zahl)
            return wert.toString();
        return GridZahlenFormat::parse(spalte.displayFormat).anwenden(*zahl);
    }
    case GridSpaltenArt::Datum:
        return Format::DatumKurz(wert.typeId() == QMetaType::QDateTime ? wert.toDateTime().date()
                                                                       : wert.toDate());
    case GridSpaltenArt::DatumZeit:
        return Format::DatumZeit(wert.toDateTime());
    case GridSpaltenArt::Bool:
        return gridWahr(wert) ? QStringLiteral("Ja") : QStringLiteral("Nein");
    }
    return {};
}

QString gridSummenText(const GridColumn &spalte, const GridZahl &summe, GridSumme art) {
    // Counts always show without decimals and ignore the column's formats.
    if (art == GridSumme::Anzahl)
        return summe.deutsch(0);
    const QString format =
        spalte.summenFormat.isEmpty() ? spalte.displayFormat : spalte.summenFormat;
    return GridZahlenFormat::parse(format).anwenden(summe);
}

QString gridSummenName(GridSumme art) {
    switch (art) {
    case GridSumme::Summe:
        return QStringLiteral("Summe");
    case GridSumme::Minimum:
        return QStringLiteral("Minimum");
    case GridSumme::Maximum:
        return QStringLiteral("Maximum");
    case GridSumme::Anzahl:
        return QStringLiteral("Anzahl");
    case GridSumme::Durchschnitt:
        return QStringLiteral("Durchschnitt");
    case GridSumme::Keine:
        return QStringLiteral("Keine");
    }
    return {};
}

std::optional<QVariant> gridFilterWert(const GridColumn &spalte, const QString &text) {
    const QString t = text.trimmed();
    if (spalte.isLookup() || spalte.art == GridSpaltenArt::Text)
        return QVariant(t);
    switch (spalte.art) {
    case GridSpaltenArt::Zahl: {
        QString ohne = t;
        // Currency and percent signs are dropped, and the number is kept in its text form rather
        // than as a numeric value.
        ohne.remove(u'€').remove(u'%');
        const auto zahl = GridZahl::ausDeutsch(ohne);
        if (!zahl)
            return std::nullopt;
        return QVariant(zahl->text());
    }
    case GridSpaltenArt::Datum:
    case GridSpaltenArt::DatumZeit: {
        // The four-digit pattern is tried before the two-digit one.
        for (const QString &muster : {QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy")}) {
            QDate d = QDate::fromString(t, muster);
            if (d.isValid()) {
                // QDate places two-digit years in the 1900s, so the shift turns a year read as
                // 1925 into 2025.
                if (muster.endsWith(QStringLiteral("yy")) &&
                    !muster.endsWith(QStringLiteral("yyyy")))
                    d = d.addYears(100); // two-digit years mean this century
                return QVariant(d);
            }
        }
        return std::nullopt;
    }
    case GridSpaltenArt::Bool: {
        // Only ja/1 and nein/0 are understood, in any case; "true" is malformed here.
        const QString k = t.toLower();
        if (k == QStringLiteral("ja") || k == QStringLiteral("1"))
            return QVariant(true);
        if (k == QStringLiteral("nein") || k == QStringLiteral("0"))
            return QVariant(false);
        return std::nullopt;
    }
    default:
        return QVariant(t);
    }
}
