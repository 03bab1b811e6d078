/*
 * Caches derived data for each column of a grid over a source model: parsed numbers kept as
 * mantissa and scale arrays with wide values aside, shown texts deduplicated into ids, and
 * case-folded copies of those texts for search. Columns find their source column by lower-cased
 * header name; a column without one is evaluated as a GridAusdruck over field lookups. setQuelle
 * and zuordnen rebuild the mapping and drop cached columns, incrementing m_stand on each drop;
 * caches are created lazily through spalte(), and zahlenVorbereiten fills numeric-text columns in
 * parallel. gridGefaltet and gridEnthaelt fold and search case-insensitively, and kannEnthalten
 * rules out columns whose characters cannot hold a needle.
 */
#include "platform/GridZellen.h"

#include "platform/GridAusdruck.h"
#include "platform/GridParallel.h"
#include "platform/GridRowsModel.h"

#include <QAbstractItemModel>
#include <QVarLengthArray>
#include <algorithm>

namespace {

// Below this many cells a column's numbers are not worth a thread.
constexpr qint64 ZahlenJeTeil = 50000;

// Compares every definition field that shapes cached values; a column that matches keeps its cache
// in zuordnen.
bool gleicheDefinition(const GridColumn &a, const GridColumn &b) {
    return a.fieldName == b.fieldName && a.expression == b.expression && a.art == b.art &&
           a.displayFormat == b.displayFormat && a.lookup == b.lookup;
}

void anhaengen(QString &aus, char32_t c) {
    // A code point above U+FFFF is appended as a surrogate pair, any other as one unit.
    if (QChar::requiresSurrogates(c)) {
        aus += QChar(QChar::highSurrogate(c));
        aus += QChar(QChar::lowSurrogate(c));
    } else {
        aus += QChar(char16_t(c));
    }
}

// Two cells holding one shared string (same characters in memory): the same
// text without comparing it.
bool gleicherText(const QVariant &a, const QVariant &b) {
    if (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)
        return false;
    const auto *x = static_cast<const QString *>(a.constData());
    const auto *y = static_cast<const QString *>(b.constData());
    // Separately allocated equal strings give false, which only costs a fresh parse.
    return x->constData() == y->constData() && x->size() == y->size();
}

// A numeric machine text of the fill, parsed without building a string on the heap.
std::optional<GridZahl> zahlAus(QLatin1String text) {
    // Widens each Latin-1 byte into a stack buffer (heap beyond 64); fromRawData wraps it without
    // copying for the length of the call.
    QVarLengthArray<QChar, 64> zeichen(text.size());
    std::transform(text.begin(), text.end(), zeichen.begin(),
                   [](char c) { return QChar(uchar(c)); });
    return GridZahl::ausText(QString::fromRawData(zeichen.constData(), zeichen.size()));
}

// The usual numeric machine text, "-1234.5678" with at most 18 digits, read
// straight into mantissa and scale, as GridZahl::ausText reads it; false for
// any other text.
bool skaliertAus(QLatin1String text, qint64 *mantisse, int *skala) {
    // Example: "-12.50" yields mantissa -1250 and scale 2; "5." gives scale 0; ".", "-", empty
    // text or a second point give false.
    const char *p = text.data(), *ende = p + text.size();
    const bool negativ = p < ende && *p == '-';
    p += negativ;
    qint64 m = 0;
    int ziffern = 0, bruch = -1;
    for (; p < ende; ++p) {
        if (*p == '.' && bruch < 0) {
            bruch = 0;
            continue;
        }
        // Eighteen digits stay below 10^18, so m cannot overflow qint64.
        if (*p < '0' || *p > '9' || ++ziffern > 18)
            return false;
        m = m * 10 + (*p - '0');
        // Counts only digits after the point, since bruch stays -1 until one is seen.
        bruch += bruch >= 0;
    }
    if (ziffern == 0)
        return false;
    *mantisse = negativ ? -m : m;
    *skala = std::max(bruch, 0);
    return true;
}

// A numeric machine text of the fill, none for a null text: the usual form read
// straight into mantissa and scale, any other as GridZahl::ausText reads it.
std::optional<GridZahl> zahlDesTextes(QLatin1String text) {
    // An empty but non-null text still goes on to parsing.
    if (text.isNull())
        return std::nullopt;
    qint64 mantisse = 0;
    int skala = 0;
    return skaliertAus(text, &mantisse, &skala) ? GridZahl::ausSkaliert(mantisse, skala)
                                                : zahlAus(text);
}

// What a lookup's value is told apart by: a whole number or a string, read
// in place (a QVariant's own conversion costs more than the lookup).
struct Schluessel {
    std::optional<qint64> zahl;
    // Points into the QVariant's data, so it is valid only while that value lives.
    const QString *text = nullptr;
};

Schluessel schluessel(const QVariant &wert) {
    // Null values and unsupported types give an empty key: nummer answers -1 and merken stores
    // nothing.
    if (wert.isNull())
        return {};
    switch (wert.typeId()) {
    case QMetaType::Int:
        // Int and LongLong share one key space, so 5 as int and as qlonglong find the same number.
        return {*static_cast<const int *>(wert.constData()), nullptr};
    case QMetaType::LongLong:
        return {*static_cast<const qlonglong *>(wert.constData()), nullptr};
    case QMetaType::QString:
        return {std::nullopt, static_cast<const QString *>(wert.constData())};
    default:
        return {};
    }
}

// ASCII is lowered directly; other BMP units go through QChar case folding.
char16_t faltenBmp(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

} // namespace

QString gridGefaltet(const QString &text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Most texts fold to themselves: share them instead of copying.
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isSurrogate(c) || QChar::toCaseFolded(char32_t(c)) != c)
            break;
    }
    if (i == n)
        return text;
    // Keeps the unchanged prefix, then folds the rest, joining each valid surrogate pair into one
    // code point first.
    QString aus = text.left(i);
    aus.reserve(n);
    while (i < n) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        anhaengen(aus, QChar::toCaseFolded(c));
        ++i;
    }
    return aus;
}

bool gridEnthaelt(QStringView text, QStringView gefaltet) {
    const qsizetype n = text.size(), m = gefaltet.size();
    // Case folding keeps every character in its plane, so a needle without
    // surrogates matches only where the text has none either: unit by unit.
    // A needle outside the basic plane is left to the full form.
    if (std::any_of(gefaltet.begin(), gefaltet.end(), [](QChar c) { return c.isSurrogate(); }))
        return gridGefaltet(text.toString()).contains(gefaltet);
    // An empty needle is found in every text.
    if (m == 0)
        return true;
    const char16_t erstes = gefaltet[0].unicode();
    // The needle must already be folded; each start position compares the first unit, then extends
    // unit by unit.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (faltenBmp(text[i].unicode()) != erstes)
            continue;
        qsizetype k = 1;
        while (k < m && faltenBmp(text[i + k].unicode()) == gefaltet[k].unicode())
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

int GridZellen::WertNummern::nummer(const QVariant &wert) const {
    const Schluessel k = schluessel(wert);
    return k.zahl ? m_zahl.value(*k.zahl, -1) : k.text ? m_text.value(*k.text, -1) : -1;
}

bool GridZellen::WertNummern::merken(const QVariant &wert, int nummer) {
    const Schluessel k = schluessel(wert);
    if (k.zahl)
        m_zahl.insert(*k.zahl, nummer);
    else if (k.text)
        m_text.insert(*k.text, nummer);
    // True only if the value had a key and was stored.
    return k.zahl || k.text;
}

GridZellen::Zahlen::Zahlen(int zeilen) {
    // Each row written once: lists are long.
    m_mantisse.reserve(size_t(std::max(zeilen, 0)));
    m_skala.reserve(size_t(std::max(zeilen, 0)));
}

void GridZellen::Zahlen::anhaengen(qint64 mantisse, int skala) {
    m_mantisse.push_back(mantisse);
    m_skala.push_back(qint8(skala));
}

void GridZellen::Zahlen::anhaengen(const std::optional<GridZahl> &zahl) {
    if (!zahl) {
        // Keine and Breit are marker scales for an empty cell and for a value kept in m_breit.
        anhaengen(0, Keine);
        return;
    }
    if (const auto m = zahl->mantisse64()) {
        anhaengen(*m, zahl->skala());
        return;
    }
    // A value whose mantissa does not fit 64 bits goes to m_breit under its row index, taken
    // before the push.
    m_breit.insert(int(m_mantisse.size()), *zahl);
    anhaengen(0, Breit);
}

void GridZellen::Zahlen::wiederholen() {
    // Needs at least one earlier row; a wide value is copied to the new row's index.
    if (m_skala.back() == Breit)
        m_breit.insert(int(m_mantisse.size()), m_breit.value(int(m_mantisse.size()) - 1));
    anhaengen(m_mantisse.back(), m_skala.back());
}

GridZellen::GridZellen(const QVector<GridColumn> &spalten) : m_spalten(spalten) {}

void GridZellen::setQuelle(QAbstractItemModel *quelle) {
    m_quelle = quelle;
    // Null for any other model, which turns off the direct-read paths.
    m_zeilenModell = qobject_cast<const GridRowsModel *>(quelle);
    zuordnen();
    // The caches are dropped even when zuordnen found nothing changed.
    verwerfen();
}

void GridZellen::zuordnen() {
    QHash<QString, int> felder;
    // With duplicate header names the later column wins.
    if (m_quelle)
        for (int i = 0; i < m_quelle->columnCount(); ++i)
            felder.insert(
                m_quelle->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toLower(), i);
    QVector<int> quellSpalte(m_spalten.size());
    // An empty or unknown field name gives -1, which the rest of the class treats as an expression
    // column.
    for (int i = 0; i < m_spalten.size(); ++i)
        quellSpalte[i] = m_spalten[i].fieldName.isEmpty()
                             ? -1
                             : felder.value(m_spalten[i].fieldName.toLower(), -1);
    // Any mapping change drops every cache; otherwise only columns whose definition changed are
    // reset.
    if (felder != m_feldSpalte || quellSpalte != m_quellSpalte) {
        m_feldSpalte = std::move(felder);
        m_quellSpalte = std::move(quellSpalte);
        verwerfen();
        return;
    }
    // Entries beyond the column count are reset too, and m_stand rises once per reset entry.
    for (size_t i = 0; i < m_cache.size(); ++i)
        if (m_cache[i] && (int(i) >= m_spalten.size() ||
                           !gleicheDefinition(m_cache[i]->definition, m_spalten[int(i)]))) {
            m_cache[i].reset();
            ++m_stand;
        }
}

void GridZellen::verwerfen() {
    m_cache.clear();
    ++m_stand;
}

int GridZellen::zeilen() const {
    return m_quelle ? m_quelle->rowCount() : 0;
}

int GridZellen::quellSpalte(int spalte) const {
    return spalte >= 0 && spalte < m_quellSpalte.size() ? m_quellSpalte[spalte] : -1;
}

int GridZellen::feldSpalte(const QString &feld) const {
    return m_feldSpalte.value(feld.toLower(), -1);
}

GridZellen::Spalte &GridZellen::spalte(int spalte) const {
    // The cache grows to the column count on demand; the index itself is not checked.
    if (m_cache.size() < size_t(m_spalten.size()))
        m_cache.resize(size_t(m_spalten.size()));
    auto &s = m_cache[size_t(spalte)];
    if (!s) {
        s = std::make_unique<Spalte>();
        s->definition = m_spalten[spalte];
        // The display format is parsed once per cache entry.
        s->format = GridZahlenFormat::parse(m_spalten[spalte].displayFormat);
    }
    return *s;
}

std::optional<GridZahl> GridZellen::berechnet(int zeile, const GridAusdruck &ausdruck,
                                              const QVector<int> &quellen) const {
    // Resolves each field to its source column: -1 gives no value, and a numeric text is preferred
    // over the model's value.
    return ausdruck.auswerten([&](int feld) {
        const int q = quellen[feld];
        if (q < 0)
            return std::optional<GridZahl>();
        if (m_zeilenModell && m_zeilenModell->hasNumericText(q))
            return zahlDesTextes(m_zeilenModell->numericText(zeile, q));
        return GridZahl::aus(m_zeilenModell ? m_zeilenModell->value(zeile, q)
                                            : m_quelle->data(m_quelle->index(zeile, q)));
    });
}

GridZellen::Wert GridZellen::zelle(int zeile, int spalte) const {
    Wert w;
    if (!m_quelle)
        return w;
    // spalte must be in range; m_quellSpalte is indexed unchecked.
    const int q = m_quellSpalte[spalte];
    if (q >= 0) {
        if (m_zeilenModell)
            w.m_wert = m_zeilenModell->value(zeile, q);
        else
            w.m_wert = m_quelle->data(m_quelle->index(zeile, q), Qt::EditRole);
    } else if (!m_spalten[spalte].expression.isEmpty()) {
        // An expression cell's value is the text of its computed number, taken from the column's
        // number cache.
        if (const auto z = zahl(zeile, spalte))
            w.m_wert = z->text();
    }
    return w;
}

void GridZellen::vorladen(int zeile, int spalteNr, bool zeichen) const {
    // Without zeichen, also prefetches the cached arrays for this row.
    if (!zeichen && size_t(spalteNr) < m_cache.size() && m_cache[size_t(spalteNr)]) {
        const Spalte &s = *m_cache[size_t(spalteNr)];
        if (s.zahlen)
            s.zahlen->vorladen(zeile);
        if (s.texte)
            __builtin_prefetch(&s.texte->id[zeile]);
    }
    const int q = m_quellSpalte[spalteNr];
    if (m_quelle && m_zeilenModell && q >= 0)
        m_zeilenModell->prefetch(zeile, q, zeichen);
}

GridZellen::Zahlen GridZellen::zahlenNeu(int spalteNr, int n, bool *alleZahlen) const {
    Zahlen zahlen(n);
    const int q = m_quellSpalte[spalteNr];
    const bool ausdruck = q < 0;
    const QString &text = m_spalten[spalteNr].expression;
    // Numeric texts of the fill are parsed as they are, without their values.
    const bool roh = !ausdruck && m_zeilenModell && m_zeilenModell->hasNumericText(q);
    QLatin1String vorher;
    QVariant wertVorher;
    bool alle = true;
    // The expression is read once for the column, its fields found once.
    const GridAusdruck programm(ausdruck ? text : QString());
    QVector<int> quellen;
    for (const QString &feld : programm.felder())
        quellen << m_feldSpalte.value(feld.toLower(), -1);
    for (int r = 0; r < n; ++r) {
        if (ausdruck) {
            zahlen.anhaengen(berechnet(r, programm, quellen));
            continue;
        }
        if (roh) {
            const QLatin1String t = m_zeilenModell->numericText(r, q);
            qint64 mantisse = 0;
            int skala = 0;
            if (t.isNull()) {
                zahlen.anhaengen(std::nullopt);
            } else if (r > 0 && t == vorher) {
                zahlen.wiederholen();
            } else if (skaliertAus(t, &mantisse, &skala)) {
                zahlen.anhaengen(mantisse, skala);
            } else {
                const auto z = zahlAus(t);
                // Only a text that fails to parse clears alle; null texts do not.
                alle = alle && z;
                zahlen.anhaengen(z);
            }
            vorher = t;
            continue;
        }
        Wert w = zelle(r, spalteNr);
        if (r > 0 && gleicherText(*w, wertVorher)) {
            zahlen.wiederholen(); // the source shares repeated texts
            continue;
        }
        const auto z = GridZahl::aus(*w);
        // Null or invalid cells do not count against the column being all numbers.
        alle = alle && (z || w->isNull() || !w->isValid());
        zahlen.anhaengen(z);
        wertVorher = std::move(w.m_wert);
    }
    *alleZahlen = alle;
    return zahlen;
}

std::optional<GridZahl> GridZellen::zahl(int zeile, int spalteNr) const {
    return zahlen(spalteNr).zahl(zeile);
}

const GridZellen::Zahlen &GridZellen::zahlen(int spalteNr) const {
    Spalte &s = spalte(spalteNr);
    if (!s.zahlen)
        s.zahlen = zahlenNeu(spalteNr, zeilen(), &s.alleZahlen);
    return *s.zahlen;
}

void GridZellen::zahlenVorbereiten(const QList<int> &spalten) const {
    // Only columns of numeric texts: reading them changes nothing the
    // threads share, where other cells may fill a cache as they convert.
    std::vector<std::pair<int, Spalte *>> offen;
    // A column named twice is queued once.
    for (int c : spalten) {
        Spalte &s = spalte(c);
        const int q = m_quellSpalte[c];
        if (!s.zahlen && q >= 0 && m_zeilenModell && m_zeilenModell->hasNumericText(q) &&
            std::none_of(offen.begin(), offen.end(), [&](const auto &o) { return o.second == &s; }))
            offen.emplace_back(c, &s);
    }
    const int n = zeilen();
    // There is never more than one part per column.
    const int teile =
        std::min(int(offen.size()), gridTeile(qint64(n) * qint64(offen.size()), ZahlenJeTeil));
    gridParallel(teile, [&](int teil) {
        // Columns are dealt out in stride: part t takes columns t, t + teile, and so on.
        for (size_t i = size_t(teil); i < offen.size(); i += size_t(teile))
            offen[i].second->zahlen = zahlenNeu(offen[i].first, n, &offen[i].second->alleZahlen);
    });
}

const GridZahlenFormat &GridZellen::format(int spalteNr) const {
    return spalte(spalteNr).format;
}

std::optional<GridZahl> GridZellen::zahlDerZelle(int zeile, int spalteNr) const {
    const int q = m_quellSpalte[spalteNr];
    // An expression is read once for its column.
    if (spalte(spalteNr).zahlen || q < 0)
        return zahl(zeile, spalteNr);
    if (m_zeilenModell && m_zeilenModell->hasNumericText(q))
        return zahlDesTextes(m_zeilenModell->numericText(zeile, q));
    return GridZahl::aus(*zelle(zeile, spalteNr));
}

QString GridZellen::anzeigeNeu(int zeile, int spalteNr) const {
    const GridColumn &s = m_spalten[spalteNr];
    // A number that does not parse falls back to the column's display text.
    if (s.art == GridSpaltenArt::Zahl && !s.isLookup()) {
        const auto z = zahlDerZelle(zeile, spalteNr);
        if (z)
            return format(spalteNr).anwenden(*z);
    }
    return gridAnzeigeText(s, *zelle(zeile, spalteNr));
}

const QString *GridZellen::textDirekt(const QVariant &wert, int spalteNr) const {
    const GridColumn &s = m_spalten[spalteNr];
    // A plain text column hands out a pointer into the value, avoiding a copy.
    return s.art == GridSpaltenArt::Text && wert.typeId() == QMetaType::QString && !s.isLookup()
               ? static_cast<const QString *>(wert.constData())
               : nullptr;
}

QString GridZellen::anzeige(int zeile, int spalteNr) const {
    const Spalte &s = spalte(spalteNr);
    // Once the texts exist, each row is a lookup; before that every call recomputes.
    if (s.texte)
        return s.texte->text[s.texte->id[zeile]];
    return anzeigeNeu(zeile, spalteNr);
}

const GridZellen::Texte &GridZellen::texte(int spalteNr) const {
    Spalte &s = spalte(spalteNr);
    if (!s.texte) {
        auto t = std::make_unique<Texte>();
        const int n = zeilen();
        t->id.resize(n);
        QHash<QString, int> index;
        const bool lookup = m_spalten[spalteNr].isLookup();
        WertNummern nachWert; // a lookup's shown text once per distinct value
        for (int r = 0; r < n; ++r) {
            vorausLaden(r, n, spalteNr, [](qsizetype k) { return int(k); });
            const Wert w = zelle(r, spalteNr);
            if (lookup) {
                // A lookup value already seen reuses its id without recomputing the shown text.
                if (const int bekannt = nachWert.nummer(*w); bekannt >= 0) {
                    t->id[r] = bekannt;
                    continue;
                }
            }
            const QString *direkt = textDirekt(*w, spalteNr);
            const QString text = direkt ? QString() : anzeigeNeu(r, spalteNr);
            // Deduplicates by hash, with ids in order of first appearance: "a", "b", "a" give
            // texts ["a", "b"] and ids [0, 1, 0].
            auto it = index.constFind(direkt ? *direkt : text);
            if (it == index.cend()) {
                const QString &neu = direkt ? *direkt : text;
                it = index.insert(neu, int(t->text.size()));
                t->text << neu;
            }
            t->id[r] = *it;
            if (lookup)
                nachWert.merken(*w, *it);
        }
        s.texte = std::move(t);
    }
    return *s.texte;
}

const QStringList &GridZellen::gefaltet(int spalteNr) const {
    // Builds the texts first; the folded list runs parallel to t.text.
    const Texte &t = texte(spalteNr);
    Spalte &s = spalte(spalteNr);
    if (!s.gefaltet) {
        QStringList g;
        g.reserve(t.text.size());
        for (const QString &text : t.text)
            g << gridGefaltet(text);
        s.gefaltet = std::move(g);
    }
    return *s.gefaltet;
}

bool GridZellen::hatTexte(int spalteNr) const {
    // Tells whether the texts exist without building them.
    return size_t(spalteNr) < m_cache.size() && m_cache[size_t(spalteNr)] &&
           m_cache[size_t(spalteNr)]->texte;
}

bool GridZellen::kannEnthalten(int spalteNr, const QString &gefaltet) const {
    const GridColumn &s = m_spalten[spalteNr];
    // A lookup may show any text, so it is never ruled out.
    if (s.isLookup())
        return true;
    QString zeichen;
    switch (s.art) {
    case GridSpaltenArt::Datum:
        zeichen = QStringLiteral("0123456789.-");
        break;
    case GridSpaltenArt::DatumZeit:
        zeichen = QStringLiteral("0123456789.-: ");
        break;
    case GridSpaltenArt::Zahl: {
        if (zeilen() > 0)
            zahl(0, spalteNr); // builds the numbers and learns whether all cells are numbers
        if (!spalte(spalteNr).alleZahlen)
            return true; // a cell that is no number shows its own text
        const GridZahlenFormat &f = format(spalteNr);
        zeichen = gridGefaltet(QStringLiteral("0123456789.,-") + f.prefix + f.suffix + f.negPrefix +
                               f.negSuffix);
        break;
    }
    default:
        return true;
    }
    // Any needle character outside the allowed set means no cell of the column can contain it; an
    // empty needle passes.
    for (const QChar c : gefaltet)
        if (!zeichen.contains(c))
            return false;
    return true;
}
