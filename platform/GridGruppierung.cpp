#include "platform/GridGruppierung.h"

#include "platform/GridZellen.h"

#include "core/Format.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 Leer = std::numeric_limits<qint64>::min();

bool istDatum(const GridColumn &s) {
    return !s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit);
}

QDateTime zeitVon(const QVariant &wert) {
    return wert.typeId() == QMetaType::QDate ? wert.toDate().startOfDay() : wert.toDateTime();
}

} // namespace

GridGruppierung::GridGruppierung(const GridZellen &zellen, const QVector<GridColumn> &spalten)
    : m_zellen(zellen), m_spalten(spalten) {}

int GridGruppierung::gruppeVon(int quellZeile) const {
    return quellZeile >= 0 && quellZeile < m_gruppeVon.size() ? m_gruppeVon[quellZeile] : -1;
}

// Equal for two records of a date column exactly when gruppenWert gives them
// the same key, and cheaper: a number for the date's part.
qint64 GridGruppierung::gleichheit(int zeile, int spalte) const {
    const GridZellen::Wert zelle = m_zellen.zelle(zeile, spalte);
    const QVariant &wert = *zelle;
    if (wert.isNull() || !wert.isValid())
        return Leer;
    const bool nurTag = wert.typeId() == QMetaType::QDate;
    switch (m_modus) {
    case GridDatumsGruppierung::DatumZeit:
    case GridDatumsGruppierung::Stunde: {
        const QDateTime zeit = zeitVon(wert);
        if (!zeit.isValid())
            return Leer;
        const qint64 tag = zeit.date().toJulianDay();
        return m_modus == GridDatumsGruppierung::Stunde
                   ? tag * 24 + zeit.time().hour()
                   : tag * 86400 + zeit.time().msecsSinceStartOfDay() / 1000;
    }
    default: {
        const QDate d = nurTag ? wert.toDate() : wert.toDateTime().date();
        if (!d.isValid())
            return Leer;
        if (m_modus == GridDatumsGruppierung::Monat)
            return qint64(d.year()) * 12 + d.month();
        if (m_modus == GridDatumsGruppierung::Jahr)
            return d.year();
        return d.toJulianDay();
    }
    }
}

QString GridGruppierung::gruppenWert(int zeile, int spalte, QString *schluessel) const {
    const QVariant wert = istDatum(m_spalten[spalte]) ? m_zellen.wert(zeile, spalte) : QVariant();
    if (wert.isNull() || !wert.isValid()) {
        const QString t = m_zellen.anzeige(zeile, spalte);
        *schluessel = t;
        return t;
    }
    const QDateTime zeit = zeitVon(wert);
    switch (m_modus) {
    case GridDatumsGruppierung::DatumZeit:
        *schluessel = zeit.toString(Qt::ISODate);
        return Format::DatumZeit(zeit);
    case GridDatumsGruppierung::Stunde:
        *schluessel = zeit.toString(QStringLiteral("yyyy-MM-dd hh"));
        return zeit.toString(QStringLiteral("dd.MM.yyyy hh:00"));
    case GridDatumsGruppierung::Monat:
        *schluessel = zeit.toString(QStringLiteral("yyyy-MM"));
        return QLocale(QLocale::German).standaloneMonthName(zeit.date().month()) + u' ' +
               QString::number(zeit.date().year());
    case GridDatumsGruppierung::Jahr:
        *schluessel = QString::number(zeit.date().year());
        return *schluessel;
    default:
        *schluessel = zeit.date().toString(Qt::ISODate);
        return zeit.toString(QStringLiteral("dd.MM.yyyy"));
    }
}

void GridGruppierung::bilden(const QVector<int> &sortiert, const QList<int> &spalten,
                             GridDatumsGruppierung modus) {
    m_gruppenSpalten = spalten;
    m_modus = modus;
    m_fuss = false;
    for (const GridColumn &s : m_spalten)
        m_fuss = m_fuss || s.groupSumme != GridSumme::Keine;
    m_gruppen.clear();
    m_gruppen.resize(1);
    m_gruppen[0].anzahl = int(sortiert.size());
    m_gruppeVon.fill(-1, m_zellen.zeilen());
    m_sortiert = &sortiert;
    teilen(0, 0, int(sortiert.size()), 0);
    m_sortiert = nullptr;
}

void GridGruppierung::teilen(int gruppe, int von, int bis, int ebene) {
    const QVector<int> &sortiert = *m_sortiert;
    if (ebene >= m_gruppenSpalten.size()) {
        m_gruppen[gruppe].zeilen = QVector<int>(sortiert.cbegin() + von, sortiert.cbegin() + bis);
        for (int i = von; i < bis; ++i)
            m_gruppeVon[sortiert[i]] = gruppe;
        return;
    }
    const int spalte = m_gruppenSpalten[ebene];
    const QString titel = m_spalten[spalte].shownCaption() + QStringLiteral(": ");
    // Other columns are equal where they show the same text: an index into the column's texts.
    const QVector<int> *textNr = istDatum(m_spalten[spalte]) ? nullptr : &m_zellen.texte(spalte).id;
    const auto wert = [&](int zeile) {
        return textNr ? qint64((*textNr)[zeile]) : gleichheit(zeile, spalte);
    };
    int start = von;
    while (start < bis) {
        const qint64 gleich = wert(sortiert[start]);
        int ende = start + 1;
        while (ende < bis && wert(sortiert[ende]) == gleich)
            ++ende;
        QString schluessel;
        const QString text = gruppenWert(sortiert[start], spalte, &schluessel);
        GridGruppe g;
        g.parent = gruppe;
        g.row = int(m_gruppen[gruppe].untergruppen.size());
        g.level = ebene;
        // A first-level key is the group's own: shared, not copied.
        g.key = gruppe == 0 ? schluessel : m_gruppen[gruppe].key + QChar(0x1f) + schluessel;
        g.text = titel + text;
        g.fuss = m_fuss;
        g.anzahl = ende - start;
        const int id = int(m_gruppen.size());
        m_gruppen.push_back(std::move(g));
        m_gruppen[gruppe].untergruppen.push_back(id);
        teilen(id, start, ende, ebene + 1);
        start = ende;
    }
}

struct GridGruppierung::Sammlung {
    // Zero of scale 0, the start of every sum, adds nothing and rescales
    // nothing: the exact sum is the other number as it stands, and taken as
    // it is without the exact decimal's rescaling.
    static GridZahl plus(const GridZahl &a, const GridZahl &b) {
        if (a.istNull() && a.skala() == 0)
            return b;
        if (b.istNull() && b.skala() == 0)
            return a;
        return a + b;
    }

    GridZahl summe;
    // The numbers since the last change of scale, summed as plain integers:
    // a column's numbers mostly share one scale, and adding them one by one
    // as exact decimals takes several times as long. Exact either way, and
    // of the same scale: the largest of the numbers'.
    qint64 teil = 0;
    int teilSkala = -1; // nothing gathered
    qint64 zeilen = 0;  // records
    qint64 werte = 0;   // records with a number
    std::optional<GridZahl> kleinste, groesste;

    // Only what `art` asks for: a sum of many rows compares no extremes.
    void nehmen(const std::optional<GridZahl> &zahl, GridSumme art) {
        ++zeilen;
        if (!zahl)
            return;
        ++werte;
        if (art == GridSumme::Summe || art == GridSumme::Durchschnitt)
            summe = plus(summe, *zahl);
        else if (art == GridSumme::Minimum && (!kleinste || *zahl < *kleinste))
            kleinste = zahl;
        else if (art == GridSumme::Maximum && (!groesste || *zahl > *groesste))
            groesste = zahl;
    }
    // A record's number of a summing column, read straight from the store.
    void summieren(const GridZellen::Zahlen &zahlen, int zeile, GridSumme art) {
        qint64 mantisse = 0, neu = 0;
        int skala = 0;
        if (!zahlen.skaliert(zeile, &mantisse, &skala)) {
            nehmen(zahlen.zahl(zeile), art); // empty, or beyond 64 bits
            return;
        }
        ++zeilen;
        ++werte;
        if (skala == teilSkala && !__builtin_add_overflow(teil, mantisse, &neu)) {
            teil = neu;
            return;
        }
        summe = gesamt();
        teil = mantisse;
        teilSkala = skala;
    }
    GridZahl gesamt() const {
        return teilSkala < 0 ? summe : plus(summe, GridZahl::ausSkaliert(teil, teilSkala));
    }
    void dazu(const Sammlung &o) {
        summe = plus(gesamt(), o.gesamt());
        teilSkala = -1;
        zeilen += o.zeilen;
        werte += o.werte;
        if (o.kleinste && (!kleinste || *o.kleinste < *kleinste))
            kleinste = o.kleinste;
        if (o.groesste && (!groesste || *o.groesste > *groesste))
            groesste = o.groesste;
    }
    std::optional<GridZahl> ergebnis(GridSumme art) const {
        switch (art) {
        case GridSumme::Summe:
            return gesamt();
        case GridSumme::Anzahl:
            return GridZahl::ausGanzzahl(zeilen);
        case GridSumme::Minimum:
            return kleinste;
        case GridSumme::Maximum:
            return groesste;
        case GridSumme::Durchschnitt:
            // Empty cells do not count towards the average.
            return werte > 0 ? gesamt().geteilt(GridZahl::ausGanzzahl(werte)) : std::nullopt;
        case GridSumme::Keine:
            break;
        }
        return std::nullopt;
    }
};

void GridGruppierung::summenNeu() {
    QList<int> zahlen;
    const bool gruppen = m_gruppen.size() > 1;
    for (int i = 0; i < m_spalten.size(); ++i)
        for (const GridSumme art :
             {m_spalten[i].footerSumme, gruppen ? m_spalten[i].groupSumme : GridSumme::Keine})
            if (art != GridSumme::Keine && art != GridSumme::Anzahl) {
                zahlen << i;
                break;
            }
    m_zellen.zahlenVorbereiten(zahlen);

    const int spalten = int(m_spalten.size());
    // What the footer takes from the groups' collections, by column.
    std::vector<std::optional<Sammlung>> ausGruppen(static_cast<size_t>(spalten));
    if (m_fuss && gruppen) {
        QVector<int> summiert; // the columns with a group sum
        for (int i = 0; i < spalten; ++i)
            if (m_spalten[i].groupSumme != GridSumme::Keine)
                summiert << i;
        // Every group's values in one list, group after group.
        const qsizetype breite = summiert.size();
        QVector<std::optional<GridZahl>> werte(m_gruppen.size() * breite);
        std::vector<Sammlung> je(size_t(m_gruppen.size()));
        for (qsizetype k = 0; k < breite; ++k) {
            const int i = summiert[k];
            const GridSumme art = m_spalten[i].groupSumme;
            std::fill(je.begin(), je.end(), Sammlung{});
            sammeln(je, i, art, false);
            // A subgroup comes after its parent: from the last group back, each
            // has all of its subgroups' records when it is added to its parent.
            for (qsizetype g = m_gruppen.size() - 1; g > 0; --g) {
                werte[g * breite + k] = je[size_t(g)].ergebnis(art);
                je[size_t(m_gruppen[g].parent)].dazu(je[size_t(g)]);
            }
            ausGruppen[size_t(i)] = je[0];
        }
        for (qsizetype g = 1; g < m_gruppen.size(); ++g)
            m_gruppen[g].summen = GridSummen(summiert, werte, g * breite);
    }
    // The footer covers every shown record. Where it sums as the groups do,
    // it takes what they collected instead of reading every record again.
    QVector<int> fussSpalten;
    QVector<std::optional<GridZahl>> fuss;
    for (int i = 0; i < spalten; ++i) {
        const GridSumme art = m_spalten[i].footerSumme;
        if (art == GridSumme::Keine)
            continue;
        std::vector<Sammlung> wurzel(1);
        if (ausGruppen[size_t(i)] && art == m_spalten[i].groupSumme)
            wurzel[0] = *ausGruppen[size_t(i)];
        else
            sammeln(wurzel, i, art, true);
        fussSpalten << i;
        fuss << wurzel[0].ergebnis(art);
    }
    m_gruppen[0].summen = GridSummen(fussSpalten, fuss);
}

// Reads the records in their order in the source, not the shown one: the
// numbers lie in that order, and a group's records may lie far apart.
void GridGruppierung::sammeln(std::vector<Sammlung> &je, int spalte, GridSumme art,
                              bool nurWurzel) const {
    // A count needs no numbers: the cells' values do not matter.
    const GridZellen::Zahlen *zahlen =
        art == GridSumme::Anzahl ? nullptr : &m_zellen.zahlen(spalte);
    const bool addieren = art == GridSumme::Summe || art == GridSumme::Durchschnitt;
    for (qsizetype r = 0; r < m_gruppeVon.size(); ++r) {
        const int g = m_gruppeVon[r];
        if (g < 0)
            continue; // filtered out
        Sammlung &sammlung = je[nurWurzel ? 0 : size_t(g)];
        if (!zahlen)
            ++sammlung.zeilen;
        else if (addieren)
            sammlung.summieren(*zahlen, int(r), art);
        else
            sammlung.nehmen(zahlen->zahl(int(r)), art);
    }
}

std::optional<GridZahl> GridSummen::value(int spalte) const {
    const auto it = std::lower_bound(m_spalten.cbegin(), m_spalten.cend(), spalte);
    if (it == m_spalten.cend() || *it != spalte)
        return std::nullopt;
    return m_werte[m_von + (it - m_spalten.cbegin())];
}
