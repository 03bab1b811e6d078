/*
 * Holds key and text pairs for combo editors and grid columns, sorted once at construction by text
 * in German collation without regard to case; every lookup scans linearly and returns the first
 * matching index.
 */
#include "platform/LookupListe.h"

#include <QCollator>
#include <algorithm>

LookupListe::LookupListe(QList<LookupEintrag> eintraege) : m_eintraege(std::move(eintraege)) {
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so texts the collator counts as equal, such as "abc" and "ABC", keep the
    // order they were given in.
    std::stable_sort(m_eintraege.begin(), m_eintraege.end(),
                     [&](const LookupEintrag &a, const LookupEintrag &b) {
                         return collator.compare(a.text, b.text) < 0;
                     });
}

// Each text serves as its own key, and the entries keep the given order because the sorting
// constructor is not used.
LookupListe LookupListe::ausTexten(const QStringList &texte) {
    LookupListe liste;
    for (const QString &t : texte)
        liste.m_eintraege << LookupEintrag{t, t};
    return liste;
}

int LookupListe::indexVon(const QVariant &schluessel) const {
    if (schluessel.isNull() || !schluessel.isValid())
        return -1;
    // Keys match as trimmed strings, so a search for 5 also finds an entry keyed " 5".
    const QString gesucht = schluessel.toString().trimmed();
    for (int i = 0; i < m_eintraege.size(); ++i) {
        if (m_eintraege[i].schluessel.toString().trimmed() == gesucht)
            return i;
    }
    return -1;
}

int LookupListe::indexVonText(const QString &text) const {
    for (int i = 0; i < m_eintraege.size(); ++i) {
        if (m_eintraege[i].text.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString LookupListe::text(const QVariant &schluessel) const {
    const int i = indexVon(schluessel);
    return i < 0 ? QString() : m_eintraege[i].text;
}
