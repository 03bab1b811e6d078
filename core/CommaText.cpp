/*
 * Turns a string list into comma text and back. Entries holding a code 1–32, a comma or a quote
 * are quoted, with their inner quotes doubled. Reading undoes this and skips separators around
 * entries.
 */
#include "core/CommaText.h"

namespace {

bool istTrenner(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool braucheAnfuehrung(const QString &eintrag) {
    for (QChar c : eintrag) {
        if (istTrenner(c) || c == u',' || c == u'"')
            return true;
    }
    return false;
}

} // namespace

QString CommaText_Schreiben(const QStringList &liste) {
    // A lone empty entry is written as "" because an empty text reads back as an empty list.
    if (liste.size() == 1 && liste.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList teile;
    for (const QString &eintrag : liste) {
        if (braucheAnfuehrung(eintrag)) {
            QString q = eintrag;
            q.replace(u'"', QStringLiteral("\"\""));
            teile << u'"' + q + u'"';
        } else {
            teile << eintrag;
        }
    }
    return teile.join(u',');
}

QStringList CommaText_Lesen(const QString &text) {
    QStringList liste;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto leerzeichenWeg = [&] {
        while (i < n && istTrenner(text[i]))
            ++i;
    };
    leerzeichenWeg();
    while (i < n) {
        QString eintrag;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // Inside quotes, a doubled quote yields one quote and a single quote closes
                    // the entry. With no closing quote, the entry takes the rest of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        eintrag += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                eintrag += text[i++];
            }
        } else {
            // An unquoted entry stops at a comma or a separator, so "a b" reads as the two entries
            // a and b.
            while (i < n && text[i] != u',' && !istTrenner(text[i]))
                eintrag += text[i++];
        }
        liste << eintrag;
        leerzeichenWeg();
        if (i < n && text[i] == u',') {
            ++i;
            leerzeichenWeg();
            // A trailing comma adds one last empty entry, so "a," reads as a and an empty entry.
            if (i >= n)
                liste << QString();
        }
    }
    return liste;
}
