#pragma once
// A lookup list: keys with the texts that combo editors and grid columns show.

#include <QList>
#include <QString>
#include <QVariant>

struct LookupEintrag {
    QVariant schluessel;
    QString text;
};

class LookupListe {
public:
    LookupListe() = default;
    // Entries are kept sorted by their text in German order, case-insensitively.
    explicit LookupListe(QList<LookupEintrag> eintraege);
    static LookupListe ausTexten(const QStringList &texte);

    const QList<LookupEintrag> &eintraege() const { return m_eintraege; }
    bool isEmpty() const { return m_eintraege.isEmpty(); }
    // Index of a key (compared as trimmed text), -1 when absent or null.
    int indexVon(const QVariant &schluessel) const;
    // Index of a shown text, compared without regard to case; -1 when absent.
    int indexVonText(const QString &text) const;
    QString text(const QVariant &schluessel) const;

private:
    QList<LookupEintrag> m_eintraege;
};
