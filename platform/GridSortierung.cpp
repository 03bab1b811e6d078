#include "platform/GridSortierung.h"

#include "platform/GridParallel.h"
#include "platform/GridZellen.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Below this many distinct texts collating them is not worth a thread.
constexpr qint64 TexteJeTeil = 2000;

// A collator as gridCollator() sorts, sharing nothing with it.
QCollator eigenerCollator() {
    const QCollator &grid = gridCollator();
    QCollator c(grid.locale());
    c.setCaseSensitivity(grid.caseSensitivity());
    c.setNumericMode(grid.numericMode());
    c.setIgnorePunctuation(grid.ignorePunctuation());
    return c;
}

// The kinds of sort key in their order; a column may mix them (numbers that
// do not parse sort as texts).
enum class SortArt { Leer, Zahl, Zeit, Text };

qint64 zeitWert(const QVariant &wert) {
    if (wert.typeId() == QMetaType::QDate)
        return wert.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch();
    return wert.toDateTime().toMSecsSinceEpoch();
}

// Gives the rows of one kind ranks from `naechster` on, equal keys equal ranks.
template <typename Wert, typename Kleiner>
int einordnen(std::vector<std::pair<Wert, int>> &werte, QVector<int> &rang, int naechster,
              Kleiner kleiner) {
    std::stable_sort(werte.begin(), werte.end(),
                     [&](const auto &a, const auto &b) { return kleiner(a.first, b.first); });
    for (size_t i = 0; i < werte.size(); ++i) {
        if (i > 0 && kleiner(werte[i - 1].first, werte[i].first))
            ++naechster;
        rang[werte[i].second] = naechster;
    }
    return naechster + 1;
}

} // namespace

GridSortierung::GridSortierung(const GridZellen &zellen, const QVector<GridColumn> &spalten)
    : m_zellen(zellen), m_spalten(spalten) {}

const QVector<int> &GridSortierung::raenge(int spalte) const {
    if (m_stand != m_zellen.stand()) {
        m_raenge.clear();
        m_folgen.clear();
        m_stand = m_zellen.stand();
    }
    if (const auto it = m_raenge.find(spalte); it != m_raenge.end())
        return it->second;

    const GridColumn &s = m_spalten[spalte];
    const int n = m_zellen.zeilen();
    const bool zahl =
        !s.isLookup() && (s.art == GridSpaltenArt::Zahl || s.art == GridSpaltenArt::Bool);
    const bool zeit =
        !s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit);
    std::vector<std::pair<GridZahl, int>> zahlen;
    std::vector<std::pair<qint64, int>> zeiten;
    std::vector<int> texte;  // rows
    QVector<int> rang(n, 0); // empty cells keep rank 0
    for (int r = 0; r < n; ++r) {
        const GridZellen::Wert zelle = m_zellen.zelle(r, spalte);
        const QVariant &wert = *zelle;
        if (wert.isNull() || !wert.isValid())
            continue;
        if (zahl) {
            if (s.art == GridSpaltenArt::Bool) {
                zahlen.emplace_back(GridZahl::ausGanzzahl(gridWahr(wert)), r);
                continue;
            }
            if (const auto &z = m_zellen.zahl(r, spalte)) {
                zahlen.emplace_back(*z, r);
                continue;
            }
        }
        if (zeit) {
            zeiten.emplace_back(zeitWert(wert), r);
            continue;
        }
        texte.push_back(r);
    }
    int naechster = einordnen(zahlen, rang, 1, std::less<GridZahl>());
    naechster = einordnen(zeiten, rang, naechster, std::less<qint64>());
    if (!texte.empty()) {
        // Collate each distinct text once and rank the texts; rows take their text's rank.
        const GridZellen::Texte &t = m_zellen.texte(spalte);
        std::vector<std::optional<QCollatorSortKey>> schluessel(size_t(t.text.size()));
        std::vector<int> ids;
        std::vector<char> gesehen(size_t(t.text.size()));
        for (const int r : texte) {
            const int id = t.id[r];
            if (!gesehen[size_t(id)]) {
                gesehen[size_t(id)] = 1;
                ids.push_back(id);
            }
        }
        // Collating is most of a text column's ranking: the texts are split
        // over the cores, each part with its own collator, as one collator is
        // not for two threads at once.
        const int teile = gridTeile(qint64(ids.size()), TexteJeTeil);
        std::vector<QCollator> collatoren;
        for (int i = 1; i < teile; ++i)
            collatoren.push_back(eigenerCollator());
        gridParallel(teile, [&](int teil) {
            const QCollator &collator = teil == 0 ? gridCollator() : collatoren[size_t(teil - 1)];
            const size_t von = ids.size() * size_t(teil) / size_t(teile),
                         bis = ids.size() * size_t(teil + 1) / size_t(teile);
            for (size_t i = von; i < bis; ++i)
                schluessel[size_t(ids[i])] = collator.sortKey(t.text[ids[i]]);
        });
        const auto kleiner = [&](int a, int b) {
            return schluessel[size_t(a)]->compare(*schluessel[size_t(b)]) < 0;
        };
        std::stable_sort(ids.begin(), ids.end(), kleiner);
        std::vector<int> textRang(size_t(t.text.size()));
        bool gleich = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && kleiner(ids[i - 1], ids[i]))
                ++naechster;
            else if (i > 0)
                gleich = true;
            textRang[size_t(ids[i])] = naechster;
        }
        for (const int r : texte)
            rang[r] = textRang[size_t(t.id[r])];
        if (gleich) {
            QVector<int> folge(n, 0);
            for (const int r : texte)
                folge[r] = t.id[r] + 1;
            m_folgen.emplace(spalte, std::move(folge));
        }
    }
    return m_raenge.emplace(spalte, std::move(rang)).first->second;
}

void GridSortierung::sortieren(QVector<int> &zeilen, const QList<Schluessel> &schluessel) const {
    // One stable counting pass per key, the last key first: together they order by
    // every key in turn and keep the order of equal records, in time linear in the
    // records (ranks are small integers), where comparing sorts grow faster.
    if (schluessel.isEmpty())
        return; // no buffers for a list in its filter's order
    QVector<int> puffer(zeilen.size());
    std::vector<int> schluesselVon(size_t(zeilen.size()));
    std::vector<int> zaehler;
    const auto durchgang = [&](const QVector<int> &rang, bool absteigend) {
        int groesster = 0;
        for (qsizetype i = 0; i < zeilen.size(); ++i) {
            schluesselVon[size_t(i)] = rang[zeilen[i]];
            groesster = std::max(groesster, schluesselVon[size_t(i)]);
        }
        if (absteigend)
            for (int &k : schluesselVon)
                k = groesster - k;
        zaehler.assign(size_t(groesster) + 2, 0);
        for (const int k : schluesselVon)
            ++zaehler[size_t(k) + 1];
        std::partial_sum(zaehler.begin(), zaehler.end(), zaehler.begin());
        for (qsizetype i = 0; i < zeilen.size(); ++i)
            puffer[zaehler[size_t(schluesselVon[size_t(i)])]++] = zeilen[i];
        zeilen.swap(puffer);
    };
    for (qsizetype j = schluessel.size() - 1; j >= 0; --j) {
        const int spalte = schluessel[j].spalte;
        // A column already sorted by before this key leaves nothing for it to decide.
        if (std::any_of(schluessel.cbegin(), schluessel.cbegin() + j,
                        [spalte](const Schluessel &k) { return k.spalte == spalte; }))
            continue;
        const QVector<int> &rang = raenge(spalte);
        // Texts that collate alike keep apart, in the order they first appear, whichever
        // way the column sorts: their records never interleave, so a grouping, which goes
        // by the shown text, makes one group of each.
        if (const auto folge = m_folgen.find(spalte); folge != m_folgen.end())
            durchgang(folge->second, false);
        durchgang(rang, schluessel[j].absteigend);
    }
}
