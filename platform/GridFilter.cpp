/*
 * Decides which source rows pass a grid's filters over the cell store GridZellen. Header filters
 * and column filters are kept per column and, when filtering is active, applied in turn to the
 * full ordered list of rows. The find text is applied after them whether or not filtering is
 * active. Where the store has a dictionary of distinct texts for a column, a predicate is
 * evaluated once per distinct text into a Treffer vector. Rows then test that vector through their
 * text id, one lookup per row.
 */
#include "platform/GridFilter.h"

#include "platform/GridZellen.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace {

// c is the sign of the cell compared with the filter value; the text operators never match here
// because they are handled earlier.
bool vergleichPasst(GridFilterOperator op, int c) {
    switch (op) {
    case GridFilterOperator::Gleich:
        return c == 0;
    case GridFilterOperator::Ungleich:
        return c != 0;
    case GridFilterOperator::Kleiner:
        return c < 0;
    case GridFilterOperator::KleinerGleich:
        return c <= 0;
    case GridFilterOperator::Groesser:
        return c > 0;
    case GridFilterOperator::GroesserGleich:
        return c >= 0;
    default:
        return false;
    }
}

bool leer(const QVariant &wert) {
    return wert.isNull() || !wert.isValid();
}

QDate datumVon(const QVariant &wert) {
    return wert.typeId() == QMetaType::QDate ? wert.toDate() : wert.toDateTime().date();
}

int vorzeichen(bool kleiner, bool groesser) {
    return kleiner ? -1 : (groesser ? 1 : 0);
}

} // namespace

GridFilter::GridFilter(const GridZellen &zellen, const QVector<GridColumn> &spalten)
    : m_zellen(zellen), m_spalten(spalten) {}

// Returns whether the text changed, so an unchanged text triggers no new filtering.
bool GridFilter::setFindText(const QString &text) {
    if (text == m_suchText)
        return false;
    m_suchText = text;
    return true;
}

bool GridFilter::setColumnFilter(int spalte, GridFilterOperator op, const QString &text,
                                 bool *gueltig) {
    // Empty text removes the filter and returns whether one existed; gueltig must point to a bool.
    if (text.trimmed().isEmpty()) {
        *gueltig = true;
        return m_spaltenFilter.remove(spalte);
    }
    // A malformed text is still stored without a value, so columnFilter still returns it but it
    // filters nothing.
    GridSpaltenFilter f{op, text.trimmed(), gridFilterWert(m_spalten[spalte], text)};
    *gueltig = f.wert.has_value();
    m_spaltenFilter.insert(spalte, f);
    return true;
}

std::optional<GridSpaltenFilter> GridFilter::columnFilter(int spalte) const {
    const auto it = m_spaltenFilter.constFind(spalte);
    return it == m_spaltenFilter.cend() ? std::nullopt : std::optional(*it);
}

void GridFilter::setHeaderFilter(int spalte, const QSet<QString> &schluessel) {
    if (schluessel.isEmpty())
        m_kopfFilter.remove(spalte);
    else
        m_kopfFilter.insert(spalte, schluessel);
}

bool GridFilter::setAktiv(bool aktiv) {
    if (aktiv == m_aktiv)
        return false;
    m_aktiv = aktiv;
    // Toggling changes the result only when there are conditions to switch.
    return hatBedingungen();
}

QList<int> GridFilter::spaltenMitFilter() const {
    QList<int> spalten = m_spaltenFilter.keys();
    for (auto it = m_kopfFilter.cbegin(); it != m_kopfFilter.cend(); ++it)
        if (!spalten.contains(it.key()))
            spalten << it.key();
    std::sort(spalten.begin(), spalten.end());
    return spalten;
}

void GridFilter::clear() {
    m_spaltenFilter.clear();
    m_kopfFilter.clear();
    // Clearing also switches filtering back on.
    m_aktiv = true;
}

bool GridFilter::istDatum(int spalte) const {
    const GridColumn &s = m_spalten[spalte];
    return !s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit);
}

QString GridFilter::headerFilterKey(int zeile, int spalte) const {
    if (istDatum(spalte)) {
        const QVariant wert = m_zellen.wert(zeile, spalte);
        // Date keys are ISO dates, so date-time values of the same day share a key; an empty cell
        // gives an empty key.
        return leer(wert) ? QString() : datumVon(wert).toString(Qt::ISODate);
    }
    return m_zellen.anzeige(zeile, spalte);
}

QStringList GridFilter::distinctHeaderKeys(int spalte) const {
    // One representative row per key, in the order the keys first appear.
    QStringList schluessel;
    QVector<int> vertreter;
    const int n = m_zellen.zeilen();
    if (istDatum(spalte)) {
        QSet<QString> gesehen;
        for (int r = 0; r < n; ++r) {
            const QString k = headerFilterKey(r, spalte);
            if (!gesehen.contains(k)) {
                gesehen.insert(k);
                schluessel << k;
                vertreter << r;
            }
        }
    } else {
        // Non-date columns take the store's distinct texts; scanning the rows from the end leaves
        // each text's first row as its representative.
        const GridZellen::Texte &t = m_zellen.texte(spalte);
        schluessel = t.text;
        vertreter.fill(-1, t.text.size());
        for (int r = n - 1; r >= 0; --r)
            vertreter[t.id[r]] = r;
    }
    const GridColumn &s = m_spalten[spalte];
    const bool zahl = s.art == GridSpaltenArt::Zahl && !s.isLookup();
    QVector<int> reihe(schluessel.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    const QCollator &collator = gridCollator();
    // Number columns sort by the representative's value with unreadable numbers first, and other
    // columns by the German collator; the stable sort keeps first-seen order among ties.
    std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) {
        if (zahl) {
            const auto &za = m_zellen.zahl(vertreter[a], spalte);
            const auto &zb = m_zellen.zahl(vertreter[b], spalte);
            if (za && zb)
                return *za < *zb;
            return !za && zb;
        }
        return collator.compare(schluessel[a], schluessel[b]) < 0;
    });
    QStringList ergebnis;
    ergebnis.reserve(reihe.size());
    for (int i : std::as_const(reihe))
        ergebnis << schluessel[i];
    return ergebnis;
}

// The predicate gets the folded and the original form of each distinct text, and the result is
// indexed by text id.
GridFilter::Treffer
GridFilter::textTreffer(int spalte,
                        const std::function<bool(const QString &, const QString &)> &passt) const {
    const GridZellen::Texte &t = m_zellen.texte(spalte);
    const QStringList &gefaltet = m_zellen.gefaltet(spalte);
    Treffer treffer(size_t(t.text.size()));
    for (qsizetype i = 0; i < t.text.size(); ++i)
        treffer[size_t(i)] = passt(gefaltet[i], t.text[i]);
    return treffer;
}

void GridFilter::nachKopfFilter(QVector<int> &zeilen, int spalte,
                                const QSet<QString> &schluessel) const {
    if (istDatum(spalte)) {
        // Date keys are not in the text dictionary, so date columns are checked row by row.
        zeilen.removeIf([&](int r) { return !schluessel.contains(headerFilterKey(r, spalte)); });
        return;
    }
    const Treffer treffer = textTreffer(
        spalte, [&](const QString &, const QString &text) { return schluessel.contains(text); });
    const QVector<int> &id = m_zellen.texte(spalte).id;
    zeilen.removeIf([&](int r) { return !treffer[size_t(id[r])]; });
}

void GridFilter::nachSpaltenFilter(QVector<int> &zeilen, int spalte,
                                   const GridSpaltenFilter &f) const {
    if (!f.wert)
        return; // a malformed filter text filters nothing
    const GridColumn &s = m_spalten[spalte];
    // Contains and begins-with compare folded display text for every kind, numbers and dates
    // included.
    if (f.op == GridFilterOperator::Enthaelt || f.op == GridFilterOperator::BeginntMit) {
        const QString gesucht = gridGefaltet(f.text);
        const bool beginnt = f.op == GridFilterOperator::BeginntMit;
        const Treffer treffer = textTreffer(spalte, [&](const QString &gefaltet, const QString &) {
            return beginnt ? gefaltet.startsWith(gesucht) : gefaltet.contains(gesucht);
        });
        const QVector<int> &id = m_zellen.texte(spalte).id;
        zeilen.removeIf([&](int r) { return !treffer[size_t(id[r])]; });
        return;
    }
    // Empty cells pass only the not-equal operator.
    const auto passt = [&](int r, int c) {
        return leer(*m_zellen.zelle(r, spalte)) ? f.op == GridFilterOperator::Ungleich
                                                : vergleichPasst(f.op, c);
    };
    if (s.isLookup() || s.art == GridSpaltenArt::Text) {
        const QString vergleich = f.wert->toString();
        const QCollator &collator = gridCollator();
        std::vector<int> c;
        // The text comparison runs once per distinct text, not once per row.
        for (const QString &text : m_zellen.texte(spalte).text)
            c.push_back(collator.compare(text, vergleich));
        const QVector<int> &id = m_zellen.texte(spalte).id;
        zeilen.removeIf([&](int r) { return !passt(r, c[size_t(id[r])]); });
    } else if (s.art == GridSpaltenArt::Zahl) {
        const auto b = GridZahl::aus(*f.wert);
        zeilen.removeIf([&](int r) {
            if (leer(*m_zellen.zelle(r, spalte)))
                return f.op != GridFilterOperator::Ungleich;
            const auto &a = m_zellen.zahl(r, spalte);
            // Numbers compare exactly; a cell or filter value that cannot be read as a number
            // drops the row.
            return !a || !b || !vergleichPasst(f.op, vorzeichen(*a < *b, *b < *a));
        });
    } else if (s.art == GridSpaltenArt::Bool) {
        // A Boolean cell gives 0 when it equals the filter value and 1 otherwise.
        const bool b = f.wert->toBool();
        zeilen.removeIf(
            [&](int r) { return !passt(r, gridWahr(*m_zellen.zelle(r, spalte)) == b ? 0 : 1); });
    } else {
        // The remaining kinds are dates, compared by day only.
        const QDate b = f.wert->toDate();
        zeilen.removeIf([&](int r) {
            const QDate a = datumVon(*m_zellen.zelle(r, spalte));
            return !passt(r, vorzeichen(a<b, a> b));
        });
    }
}

void GridFilter::nachSuchText(QVector<int> &zeilen) const {
    const QString gesucht = m_suchText.trimmed();
    if (gesucht.isEmpty())
        return;
    const QString gefaltet = gridGefaltet(gesucht);
    // A column with its dictionary is searched once per distinct text. Text
    // and lookup columns without one need none: one pass over the rows reads
    // each row's cells together (the first search after a fill mostly waits
    // for memory), texts as they are and lookups once per distinct value.
    // Formatted columns build their dictionary.
    struct NachText {
        const QVector<int> &id;
        Treffer treffer;
    };
    struct Zellweise {
        int spalte;
        bool lookup;
        GridZellen::WertNummern nummer; // lookups: value -> index into treffer
        Treffer treffer;
    };
    std::vector<NachText> nachText;
    std::vector<Zellweise> zellweise;
    for (int i = 0; i < m_spalten.size(); ++i) {
        const GridColumn &s = m_spalten[i];
        // Invisible and Boolean columns are never searched, and kannEnthalten can rule out a
        // column for the whole search.
        if (!s.visible || s.art == GridSpaltenArt::Bool || !m_zellen.kannEnthalten(i, gefaltet))
            continue;
        if ((s.isLookup() || s.art == GridSpaltenArt::Text) && !m_zellen.hatTexte(i)) {
            zellweise.push_back({i, s.isLookup(), {}, {}});
            continue;
        }
        nachText.push_back(
            {m_zellen.texte(i).id, textTreffer(i, [&](const QString &g, const QString &) {
                 return g.contains(gefaltet);
             })});
    }
    // Lookup results are cached per distinct value. nummer gives a cached index, or a negative
    // number for an unseen value. merken reports whether the new value took the next index, and
    // only then is its result appended there.
    const auto findet = [&](Zellweise &s, int r) {
        const GridZellen::Wert w = m_zellen.zelle(r, s.spalte);
        // Plain text columns use the stored text when textDirekt offers it, and the display text
        // otherwise.
        if (!s.lookup) {
            if (const QString *text = m_zellen.textDirekt(*w, s.spalte))
                return gridEnthaelt(*text, gefaltet);
            return gridEnthaelt(m_zellen.anzeige(r, s.spalte), gefaltet);
        }
        if (const int n = s.nummer.nummer(*w); n >= 0)
            return bool(s.treffer[size_t(n)]);
        const bool ja = gridEnthaelt(m_zellen.anzeige(r, s.spalte), gefaltet);
        if (s.nummer.merken(*w, int(s.treffer.size())))
            s.treffer.push_back(ja);
        return ja;
    };
    // A row passes when any searched column contains the text.
    const auto passt = [&](int r) {
        for (const NachText &s : nachText)
            if (s.treffer[size_t(s.id[r])])
                return true;
        for (Zellweise &s : zellweise)
            if (findet(s, r))
                return true;
        return false;
    };
    const qsizetype n = zeilen.size();
    qsizetype behalten = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Before each row is tested, the store gets to load ahead for every row-by-row column,
        // given the map from list position to row.
        for (const Zellweise &s : zellweise)
            m_zellen.vorausLaden(i, n, s.spalte, [&](qsizetype k) { return zeilen[k]; });
        // Passing rows are compacted in place, keeping their order.
        if (passt(zeilen[i]))
            zeilen[behalten++] = zeilen[i];
    }
    zeilen.resize(behalten);
}

QVector<int> GridFilter::durchlassen() const {
    // Starts from every row index in order.
    QVector<int> zeilen(m_zellen.zeilen());
    std::iota(zeilen.begin(), zeilen.end(), 0);
    if (m_aktiv) {
        for (auto it = m_kopfFilter.cbegin(); it != m_kopfFilter.cend(); ++it)
            nachKopfFilter(zeilen, it.key(), *it);
        for (auto it = m_spaltenFilter.cbegin(); it != m_spaltenFilter.cend(); ++it)
            nachSpaltenFilter(zeilen, it.key(), *it);
    }
    // The find text applies even when the filters are switched off.
    nachSuchText(zeilen);
    return zeilen;
}
