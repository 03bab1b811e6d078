#include "platform/GridProxy.h"

#include "platform/GridAusdruck.h"

#include "core/Format.h"

#include <QCollatorSortKey>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace {

// One sort key per row and key column; nulls sort first in ascending order.
struct SortSchluessel {
    int art = 0; // 0 null, 1 number, 2 time, 3 text
    GridZahl zahl;
    qint64 zeit = 0;
    std::optional<QCollatorSortKey> text;
};

int vergleiche(const SortSchluessel &a, const SortSchluessel &b) {
    if (a.art != b.art)
        return a.art < b.art ? -1 : 1;
    switch (a.art) {
    case 1:
        return a.zahl < b.zahl ? -1 : (b.zahl < a.zahl ? 1 : 0);
    case 2:
        return a.zeit < b.zeit ? -1 : (a.zeit > b.zeit ? 1 : 0);
    case 3:
        return a.text->compare(*b.text);
    default:
        return 0;
    }
}

qint64 zeitWert(const QVariant &wert) {
    if (wert.typeId() == QMetaType::QDate)
        return wert.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch();
    return wert.toDateTime().toMSecsSinceEpoch();
}

} // namespace

GridProxy::GridProxy(QObject *parent) : QAbstractItemModel(parent) {
    m_collator = QCollator(QLocale(QLocale::German, QLocale::Germany));
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_gruppen.resize(1);
}

int GridProxy::addColumn(const GridColumn &spalte) {
    beginResetModel();
    m_spalten.push_back(spalte);
    quelleZuordnen();
    endResetModel();
    requestRebuild();
    return int(m_spalten.size()) - 1;
}

int GridProxy::columnByName(const QString &name) const {
    for (int i = 0; i < m_spalten.size(); ++i)
        if (m_spalten[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridProxy::columnByField(const QString &fieldName) const {
    for (int i = 0; i < m_spalten.size(); ++i)
        if (!m_spalten[i].fieldName.isEmpty() &&
            m_spalten[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridProxy::setSourceModel(QAbstractItemModel *quelle) {
    for (const auto &v : std::as_const(m_verbindungen))
        disconnect(v);
    m_verbindungen.clear();
    m_quelle = quelle;
    if (quelle) {
        const auto neu = [this] { requestRebuild(); };
        m_verbindungen << connect(quelle, &QAbstractItemModel::modelReset, this, neu)
                       << connect(quelle, &QAbstractItemModel::rowsInserted, this, neu)
                       << connect(quelle, &QAbstractItemModel::rowsRemoved, this, neu)
                       << connect(quelle, &QAbstractItemModel::rowsMoved, this, neu)
                       << connect(quelle, &QAbstractItemModel::layoutChanged, this, neu)
                       << connect(quelle, &QAbstractItemModel::columnsInserted, this, neu)
                       << connect(quelle, &QAbstractItemModel::columnsRemoved, this, neu)
                       << connect(quelle, &QAbstractItemModel::dataChanged, this,
                                  &GridProxy::quelleGeaendert);
    }
    requestRebuild();
}

void GridProxy::quelleZuordnen() {
    m_feldSpalte.clear();
    if (m_quelle)
        for (int i = 0; i < m_quelle->columnCount(); ++i)
            m_feldSpalte.insert(
                m_quelle->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toLower(), i);
    m_quellSpalte.resize(m_spalten.size());
    for (int i = 0; i < m_spalten.size(); ++i)
        m_quellSpalte[i] = m_spalten[i].fieldName.isEmpty()
                               ? -1
                               : m_feldSpalte.value(m_spalten[i].fieldName.toLower(), -1);
}

int GridProxy::sourceColumn(int spalte) const {
    return spalte >= 0 && spalte < m_quellSpalte.size() ? m_quellSpalte[spalte] : -1;
}

int GridProxy::sourceFieldColumn(const QString &fieldName) const {
    return m_feldSpalte.value(fieldName.toLower(), -1);
}

QVariant GridProxy::value(int quellZeile, int spalte) const {
    if (!m_quelle)
        return {};
    const int q = m_quellSpalte[spalte];
    if (q >= 0)
        return m_quelle->data(m_quelle->index(quellZeile, q), Qt::EditRole);
    const GridColumn &s = m_spalten[spalte];
    if (s.expression.isEmpty())
        return {};
    const auto ergebnis = gridAusdruckAuswerten(s.expression, [&](const QString &feld) {
        const int fq = m_feldSpalte.value(feld.toLower(), -1);
        return fq < 0
                   ? std::nullopt
                   : GridZahl::aus(m_quelle->data(m_quelle->index(quellZeile, fq), Qt::EditRole));
    });
    return ergebnis ? QVariant(ergebnis->text()) : QVariant();
}

QString GridProxy::displayText(int quellZeile, int spalte) const {
    return gridAnzeigeText(m_spalten[spalte], value(quellZeile, spalte));
}

QString GridProxy::headerFilterKey(int quellZeile, int spalte) const {
    const GridColumn &s = m_spalten[spalte];
    const QVariant wert = value(quellZeile, spalte);
    if (!s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit)) {
        if (wert.isNull() || !wert.isValid())
            return {};
        const QDate d =
            wert.typeId() == QMetaType::QDate ? wert.toDate() : wert.toDateTime().date();
        return d.toString(Qt::ISODate);
    }
    return gridAnzeigeText(s, wert);
}

QStringList GridProxy::distinctHeaderKeys(int spalte) const {
    QSet<QString> gesehen;
    QVector<int> vertreter;
    const int n = m_quelle ? m_quelle->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        const QString k = headerFilterKey(r, spalte);
        if (!gesehen.contains(k)) {
            gesehen.insert(k);
            vertreter.push_back(r);
        }
    }
    const GridColumn &s = m_spalten[spalte];
    const bool zahl = s.art == GridSpaltenArt::Zahl && !s.isLookup();
    std::stable_sort(vertreter.begin(), vertreter.end(), [&](int a, int b) {
        if (zahl) {
            const auto za = GridZahl::aus(value(a, spalte));
            const auto zb = GridZahl::aus(value(b, spalte));
            if (za && zb)
                return *za < *zb;
            return !za && zb;
        }
        return m_collator.compare(headerFilterKey(a, spalte), headerFilterKey(b, spalte)) < 0;
    });
    QStringList ergebnis;
    for (int r : vertreter)
        ergebnis << headerFilterKey(r, spalte);
    return ergebnis;
}

void GridProxy::beginUpdate() {
    ++m_klammer;
}

void GridProxy::endUpdate() {
    if (m_klammer > 0 && --m_klammer == 0 && m_ausstehend)
        rebuild();
}

void GridProxy::requestRebuild() {
    if (m_klammer > 0) {
        m_ausstehend = true;
        return;
    }
    rebuild();
}

void GridProxy::setFindText(const QString &text) {
    if (text == m_suchText)
        return;
    m_suchText = text;
    requestRebuild();
}

bool GridProxy::setColumnFilter(int spalte, GridFilterOperator op, const QString &text) {
    if (text.trimmed().isEmpty()) {
        if (m_spaltenFilter.remove(spalte))
            requestRebuild();
        return true;
    }
    GridSpaltenFilter f{op, text.trimmed(), gridFilterWert(m_spalten[spalte], text)};
    const bool gueltig = f.wert.has_value();
    m_spaltenFilter.insert(spalte, f);
    requestRebuild();
    return gueltig;
}

std::optional<GridSpaltenFilter> GridProxy::columnFilter(int spalte) const {
    const auto it = m_spaltenFilter.constFind(spalte);
    return it == m_spaltenFilter.cend() ? std::nullopt : std::optional(*it);
}

void GridProxy::setHeaderFilter(int spalte, const QSet<QString> &schluessel) {
    if (schluessel.isEmpty())
        m_kopfFilter.remove(spalte);
    else
        m_kopfFilter.insert(spalte, schluessel);
    requestRebuild();
}

void GridProxy::clearFilters() {
    m_spaltenFilter.clear();
    m_kopfFilter.clear();
    requestRebuild();
}

void GridProxy::sort(int column, Qt::SortOrder order) {
    m_sortSpalte = column;
    m_sortFolge = order;
    requestRebuild();
}

void GridProxy::setGroupColumns(const QList<int> &spalten) {
    m_gruppenSpalten = spalten;
    requestRebuild();
}

void GridProxy::setDateGrouping(int modus) {
    if (modus == m_datumsGruppierung)
        return;
    m_datumsGruppierung = modus;
    if (!m_gruppenSpalten.isEmpty())
        requestRebuild();
}

namespace {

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

} // namespace

bool GridProxy::passt(int zeile) const {
    for (auto it = m_kopfFilter.cbegin(); it != m_kopfFilter.cend(); ++it)
        if (!it->contains(headerFilterKey(zeile, it.key())))
            return false;
    for (auto it = m_spaltenFilter.cbegin(); it != m_spaltenFilter.cend(); ++it) {
        const GridSpaltenFilter &f = *it;
        if (!f.wert)
            continue; // a malformed filter text filters nothing
        const GridColumn &s = m_spalten[it.key()];
        const QVariant wert = value(zeile, it.key());
        const QString text = gridAnzeigeText(s, wert);
        if (f.op == GridFilterOperator::Enthaelt) {
            if (!text.contains(f.text, Qt::CaseInsensitive))
                return false;
            continue;
        }
        if (f.op == GridFilterOperator::BeginntMit) {
            if (!text.startsWith(f.text, Qt::CaseInsensitive))
                return false;
            continue;
        }
        if (wert.isNull() || !wert.isValid()) {
            if (f.op != GridFilterOperator::Ungleich)
                return false;
            continue;
        }
        int c = 0;
        if (s.isLookup() || s.art == GridSpaltenArt::Text) {
            c = m_collator.compare(text, f.wert->toString());
        } else if (s.art == GridSpaltenArt::Zahl) {
            const auto a = GridZahl::aus(wert);
            const auto b = GridZahl::aus(*f.wert);
            if (!a || !b)
                return false;
            c = *a < *b ? -1 : (*b < *a ? 1 : 0);
        } else if (s.art == GridSpaltenArt::Bool) {
            c = gridWahr(wert) == f.wert->toBool() ? 0 : 1;
        } else {
            const QDate a =
                wert.typeId() == QMetaType::QDate ? wert.toDate() : wert.toDateTime().date();
            const QDate b = f.wert->toDate();
            c = a < b ? -1 : (a > b ? 1 : 0);
        }
        if (!vergleichPasst(f.op, c))
            return false;
    }
    if (!m_suchText.trimmed().isEmpty()) {
        const QString gesucht = m_suchText.trimmed();
        for (int i = 0; i < m_spalten.size(); ++i)
            if (m_spalten[i].visible && m_spalten[i].art != GridSpaltenArt::Bool &&
                displayText(zeile, i).contains(gesucht, Qt::CaseInsensitive))
                return true;
        return false;
    }
    return true;
}

QString GridProxy::gruppenWert(int zeile, int spalte, QString *schluessel) const {
    const GridColumn &s = m_spalten[spalte];
    const QVariant wert = value(zeile, spalte);
    const bool datum =
        !s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit);
    if (!datum || wert.isNull() || !wert.isValid()) {
        const QString t = gridAnzeigeText(s, wert);
        *schluessel = t;
        return t;
    }
    const QDateTime zeit =
        wert.typeId() == QMetaType::QDate ? wert.toDate().startOfDay() : wert.toDateTime();
    QString text;
    switch (m_datumsGruppierung) {
    case 1: // date and time
        *schluessel = zeit.toString(Qt::ISODate);
        text = Format::DatumZeit(zeit);
        break;
    case 3: // hour
        *schluessel = zeit.toString(QStringLiteral("yyyy-MM-dd hh"));
        text = zeit.toString(QStringLiteral("dd.MM.yyyy hh:00"));
        break;
    case 5: // month
        *schluessel = zeit.toString(QStringLiteral("yyyy-MM"));
        text = QLocale(QLocale::German).standaloneMonthName(zeit.date().month()) + u' ' +
               QString::number(zeit.date().year());
        break;
    case 6: // year
        *schluessel = QString::number(zeit.date().year());
        text = *schluessel;
        break;
    default: // by date
        *schluessel = zeit.date().toString(Qt::ISODate);
        text = zeit.toString(QStringLiteral("dd.MM.yyyy"));
        break;
    }
    return text;
}

void GridProxy::rebuild() {
    m_ausstehend = false;
    beginResetModel();
    quelleZuordnen();
    const int n = m_quelle ? m_quelle->rowCount() : 0;

    m_sortiert.clear();
    m_sortiert.reserve(n);
    for (int r = 0; r < n; ++r)
        if (passt(r))
            m_sortiert.push_back(r);

    QList<QPair<int, bool>> schluesselSpalten; // column, descending
    for (int g : std::as_const(m_gruppenSpalten))
        if (g >= 0 && g < m_spalten.size())
            schluesselSpalten << qMakePair(g, false);
    if (m_sortSpalte >= 0 && m_sortSpalte < m_spalten.size())
        schluesselSpalten << qMakePair(m_sortSpalte, m_sortFolge == Qt::DescendingOrder);

    if (!schluesselSpalten.isEmpty()) {
        const int k = int(schluesselSpalten.size());
        std::vector<SortSchluessel> schluessel(size_t(m_sortiert.size()) * size_t(k));
        for (int i = 0; i < m_sortiert.size(); ++i) {
            for (int j = 0; j < k; ++j) {
                const int spalte = schluesselSpalten[j].first;
                const GridColumn &s = m_spalten[spalte];
                SortSchluessel &sk = schluessel[size_t(i) * size_t(k) + size_t(j)];
                const QVariant wert = value(m_sortiert[i], spalte);
                if (wert.isNull() || !wert.isValid())
                    continue;
                if (!s.isLookup() &&
                    (s.art == GridSpaltenArt::Zahl || s.art == GridSpaltenArt::Bool)) {
                    if (auto z = s.art == GridSpaltenArt::Bool
                                     ? std::optional(GridZahl::ausGanzzahl(gridWahr(wert)))
                                     : GridZahl::aus(wert)) {
                        sk.art = 1;
                        sk.zahl = *z;
                        continue;
                    }
                }
                if (!s.isLookup() &&
                    (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit)) {
                    sk.art = 2;
                    sk.zeit = zeitWert(wert);
                    continue;
                }
                sk.art = 3;
                sk.text = m_collator.sortKey(gridAnzeigeText(s, wert));
            }
        }
        QVector<int> reihe(m_sortiert.size());
        std::iota(reihe.begin(), reihe.end(), 0);
        std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) {
            for (int j = 0; j < k; ++j) {
                const int c = vergleiche(schluessel[size_t(a) * size_t(k) + size_t(j)],
                                         schluessel[size_t(b) * size_t(k) + size_t(j)]);
                if (c != 0)
                    return schluesselSpalten[j].second ? c > 0 : c < 0;
            }
            return false;
        });
        QVector<int> sortiert(m_sortiert.size());
        for (int i = 0; i < reihe.size(); ++i)
            sortiert[i] = m_sortiert[reihe[i]];
        m_sortiert = std::move(sortiert);
    }

    m_gruppen.clear();
    m_gruppen.resize(1);
    m_gruppeVon.fill(-1, n);
    gruppieren(0, 0, int(m_sortiert.size()), 0);
    summenNeu();
    sichtbarNeu();
    endResetModel();
    emit rebuilt();
    emit sumsChanged();
}

void GridProxy::gruppieren(int gruppe, int von, int bis, int ebene) {
    bool gruppenFuss = false;
    for (const GridColumn &s : std::as_const(m_spalten))
        gruppenFuss = gruppenFuss || s.groupSumme != GridSumme::Keine;
    if (ebene >= m_gruppenSpalten.size()) {
        for (int i = von; i < bis; ++i) {
            m_gruppeVon[m_sortiert[i]] = gruppe;
            m_gruppen[gruppe].zeilen.push_back(m_sortiert[i]);
        }
        return;
    }
    const int spalte = m_gruppenSpalten[ebene];
    int start = von;
    while (start < bis) {
        QString schluessel;
        const QString text = gruppenWert(m_sortiert[start], spalte, &schluessel);
        int ende = start + 1;
        QString weiter;
        while (ende < bis) {
            gruppenWert(m_sortiert[ende], spalte, &weiter);
            if (weiter != schluessel)
                break;
            ++ende;
        }
        Gruppe g;
        g.parent = gruppe;
        g.row = int(m_gruppen[gruppe].untergruppen.size());
        g.level = ebene;
        g.key = (gruppe == 0 ? QString() : m_gruppen[gruppe].key + QChar(0x1f)) + schluessel;
        g.text = m_spalten[spalte].shownCaption() + QStringLiteral(": ") + text;
        g.fuss = gruppenFuss;
        const int id = int(m_gruppen.size());
        m_gruppen.push_back(g);
        m_gruppen[gruppe].untergruppen.push_back(id);
        gruppieren(id, start, ende, ebene + 1);
        start = ende;
    }
}

std::optional<GridZahl> GridProxy::summand(int zeile, int spalte, GridSumme art) const {
    if (art == GridSumme::Anzahl)
        return GridZahl::ausGanzzahl(1);
    return GridZahl::aus(value(zeile, spalte));
}

void GridProxy::summieren(int gruppe) {
    Gruppe &g = m_gruppen[gruppe];
    g.summen = QVector<std::optional<GridZahl>>(m_spalten.size());
    for (int i = 0; i < m_spalten.size(); ++i) {
        const GridSumme art = gruppe == 0 ? m_spalten[i].footerSumme : m_spalten[i].groupSumme;
        if (art == GridSumme::Keine)
            continue;
        GridZahl summe;
        if (gruppe == 0) { // the footer covers every shown record
            for (int r : std::as_const(m_sortiert))
                if (auto z = summand(r, i, art))
                    summe += *z;
        } else {
            for (int r : std::as_const(g.zeilen))
                if (auto z = summand(r, i, art))
                    summe += *z;
        }
        m_gruppen[gruppe].summen[i] = summe;
    }
    for (int u : std::as_const(m_gruppen[gruppe].untergruppen)) {
        summieren(u);
        if (gruppe == 0)
            continue;
        for (int i = 0; i < m_spalten.size(); ++i)
            if (m_gruppen[u].summen[i] && m_gruppen[gruppe].summen[i])
                *m_gruppen[gruppe].summen[i] += *m_gruppen[u].summen[i];
    }
}

void GridProxy::summenNeu() {
    summieren(0);
}

void GridProxy::quelleGeaendert(const QModelIndex &oben, const QModelIndex &unten) {
    // Edits in place keep the row order; only the sums follow at once.
    summenNeu();
    for (int r = oben.row(); r <= unten.row() && r < m_sichtZeile.size(); ++r) {
        const QModelIndex links = indexOfSourceRow(r, 0);
        if (links.isValid())
            emit dataChanged(links, links.siblingAtColumn(columnCount() - 1));
    }
    emit sumsChanged();
}

std::optional<GridZahl> GridProxy::footerSum(int spalte) const {
    return m_gruppen[0].summen.value(spalte);
}

QString GridProxy::footerText(int spalte) const {
    const auto summe = footerSum(spalte);
    return summe ? gridSummenText(m_spalten[spalte], *summe, m_spalten[spalte].footerSumme)
                 : QString();
}

void GridProxy::inhalt(int gruppe, QVector<Eintrag> &aus) const {
    const Gruppe &g = m_gruppen[gruppe];
    for (int u : g.untergruppen) {
        aus.push_back({GridZeilenArt::Gruppe, u, -1});
        if (m_offen.contains(m_gruppen[u].key))
            inhalt(u, aus);
    }
    for (int r : g.zeilen)
        aus.push_back({GridZeilenArt::Daten, gruppe, r});
    if (gruppe != 0 && g.fuss)
        aus.push_back({GridZeilenArt::GruppenFuss, gruppe, -1});
}

void GridProxy::positionenNeu() {
    m_sichtZeile.fill(-1, m_gruppeVon.size());
    for (int i = 0; i < m_zeilen.size(); ++i)
        if (m_zeilen[i].art == GridZeilenArt::Daten)
            m_sichtZeile[m_zeilen[i].quellZeile] = i;
}

void GridProxy::sichtbarNeu() {
    m_zeilen.clear();
    inhalt(0, m_zeilen);
    positionenNeu();
}

void GridProxy::offenSetzen(const QSet<QString> &offen) {
    if (offen == m_offen)
        return;
    beginResetModel();
    m_offen = offen;
    sichtbarNeu();
    endResetModel();
    emit rebuilt();
}

const GridProxy::Eintrag *GridProxy::eintrag(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this || index.row() >= m_zeilen.size())
        return nullptr;
    return &m_zeilen[index.row()];
}

bool GridProxy::isExpanded(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe && m_offen.contains(m_gruppen[e->gruppe].key);
}

void GridProxy::setExpanded(const QModelIndex &index, bool offen) {
    const Eintrag *e = eintrag(index);
    if (!e || e->art != GridZeilenArt::Gruppe || isExpanded(index) == offen)
        return;
    const int g = e->gruppe;
    const int zeile = index.row();
    if (offen)
        m_offen.insert(m_gruppen[g].key);
    QVector<Eintrag> teil;
    inhalt(g, teil);
    if (!teil.isEmpty()) {
        if (offen) {
            beginInsertRows({}, zeile + 1, zeile + int(teil.size()));
            m_zeilen.insert(zeile + 1, teil.size(), Eintrag{});
            std::copy(teil.cbegin(), teil.cend(), m_zeilen.begin() + zeile + 1);
            positionenNeu();
            endInsertRows();
        } else {
            beginRemoveRows({}, zeile + 1, zeile + int(teil.size()));
            m_zeilen.remove(zeile + 1, teil.size());
            positionenNeu();
            endRemoveRows();
        }
    }
    if (!offen)
        m_offen.remove(m_gruppen[g].key);
    emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
}

void GridProxy::expandAll() {
    QSet<QString> offen;
    for (int g = 1; g < m_gruppen.size(); ++g)
        offen.insert(m_gruppen[g].key);
    offenSetzen(offen);
}

void GridProxy::collapseAll() {
    offenSetzen({});
}

void GridProxy::expandOneLevel() {
    QSet<QString> offen = m_offen;
    for (const Eintrag &e : std::as_const(m_zeilen))
        if (e.art == GridZeilenArt::Gruppe)
            offen.insert(m_gruppen[e.gruppe].key);
    offenSetzen(offen);
}

void GridProxy::expandToRecord(int quellZeile) {
    if (quellZeile < 0 || quellZeile >= m_gruppeVon.size() || m_gruppeVon[quellZeile] < 0)
        return;
    QSet<QString> offen = m_offen;
    for (int g = m_gruppeVon[quellZeile]; g > 0; g = m_gruppen[g].parent)
        offen.insert(m_gruppen[g].key);
    offenSetzen(offen);
}

QVector<GridProxy::Zeile> GridProxy::allRows() const {
    QVector<Zeile> aus;
    const int tiefe = int(m_gruppenSpalten.size());
    std::function<void(int, bool)> zweig = [&](int gruppe, bool versteckt) {
        const Gruppe &g = m_gruppen[gruppe];
        for (int u : g.untergruppen) {
            const bool zu = !m_offen.contains(m_gruppen[u].key);
            aus.push_back({GridZeilenArt::Gruppe,
                           m_gruppen[u].level,
                           versteckt,
                           zu,
                           -1,
                           {},
                           gruppenText(u),
                           {}});
            zweig(u, versteckt || zu);
        }
        for (int r : g.zeilen)
            aus.push_back(
                {GridZeilenArt::Daten, tiefe, versteckt, false, r, indexOfSourceRow(r), {}, {}});
        if (gruppe != 0 && g.fuss)
            aus.push_back(
                {GridZeilenArt::GruppenFuss, g.level + 1, versteckt, false, -1, {}, {}, g.summen});
    };
    zweig(0, false);
    return aus;
}

std::optional<GridZahl> GridProxy::groupFooterSum(const QModelIndex &fussIndex, int spalte) const {
    const Eintrag *e = eintrag(fussIndex);
    if (!e || e->art != GridZeilenArt::GruppenFuss)
        return std::nullopt;
    return m_gruppen[e->gruppe].summen.value(spalte);
}

QString GridProxy::groupFooterText(const QModelIndex &fussIndex, int spalte) const {
    const auto summe = groupFooterSum(fussIndex, spalte);
    return summe ? gridSummenText(m_spalten[spalte], *summe, m_spalten[spalte].groupSumme)
                 : QString();
}

GridZeilenArt GridProxy::rowKind(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e ? e->art : GridZeilenArt::Daten;
}

int GridProxy::sourceRow(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Daten ? e->quellZeile : -1;
}

bool GridProxy::passesFilters(int quellZeile) const {
    return quellZeile >= 0 && quellZeile < m_gruppeVon.size() && m_gruppeVon[quellZeile] >= 0;
}

QModelIndex GridProxy::indexOfSourceRow(int quellZeile, int spalte) const {
    if (quellZeile < 0 || quellZeile >= m_sichtZeile.size() || m_sichtZeile[quellZeile] < 0)
        return {};
    return createIndex(m_sichtZeile[quellZeile], spalte);
}

QString GridProxy::groupKey(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe ? m_gruppen[e->gruppe].key : QString();
}

int GridProxy::groupLevel(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    if (!e || e->art == GridZeilenArt::Daten)
        return -1;
    return m_gruppen[e->gruppe].level + (e->art == GridZeilenArt::GruppenFuss ? 1 : 0);
}

int GridProxy::groupRecordCount(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe ? datensaetze(e->gruppe) : 0;
}

QString GridProxy::gruppenText(int gruppe) const {
    return m_gruppen[gruppe].text + QStringLiteral(" (") + QString::number(datensaetze(gruppe)) +
           u')';
}

int GridProxy::datensaetze(int gruppe) const {
    int anzahl = 0;
    QVector<int> offen{gruppe};
    while (!offen.isEmpty()) {
        const Gruppe &x = m_gruppen[offen.takeLast()];
        anzahl += int(x.zeilen.size());
        offen += x.untergruppen;
    }
    return anzahl;
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= m_zeilen.size() || column < 0 ||
        column >= m_spalten.size())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxy::parent(const QModelIndex &) const {
    return {};
}

int GridProxy::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_zeilen.size());
}

bool GridProxy::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && !m_zeilen.isEmpty();
}

int GridProxy::columnCount(const QModelIndex &) const {
    return int(m_spalten.size());
}

QVariant GridProxy::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const GridZeilenArt art = rowKind(index);
    if (role == GridRolle::Art)
        return int(art);
    const GridColumn &s = m_spalten[index.column()];
    if (role == Qt::TextAlignmentRole)
        return art == GridZeilenArt::Gruppe ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                            : QVariant(int(s.alignment));
    if (art == GridZeilenArt::Gruppe) {
        if (role == GridRolle::GruppenSchluessel)
            return groupKey(index);
        if (role == Qt::DisplayRole && index.column() == 0)
            return gruppenText(m_zeilen[index.row()].gruppe);
        return {};
    }
    if (art == GridZeilenArt::GruppenFuss)
        return role == Qt::DisplayRole ? QVariant(groupFooterText(index, index.column()))
                                       : QVariant();
    const int zeile = sourceRow(index);
    switch (role) {
    case Qt::DisplayRole:
        return s.art == GridSpaltenArt::Bool && !s.isLookup()
                   ? QVariant()
                   : QVariant(displayText(zeile, index.column()));
    case Qt::EditRole:
    case GridRolle::Wert:
        return value(zeile, index.column());
    default:
        return {};
    }
}

bool GridProxy::setData(const QModelIndex &index, const QVariant &wert, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int q = m_quellSpalte[index.column()];
    return m_quelle->setData(m_quelle->index(sourceRow(index), q), wert, Qt::EditRole);
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_spalten.size())
        return {};
    const GridColumn &s = m_spalten[section];
    switch (role) {
    case Qt::DisplayRole:
        return s.shownCaption();
    case Qt::ToolTipRole:
        return s.headerHint.isEmpty() ? QVariant() : QVariant(s.headerHint);
    case Qt::DecorationRole:
        return s.headerIcon.isNull() ? QVariant() : QVariant(s.headerIcon);
    default:
        return {};
    }
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const GridZeilenArt art = rowKind(index);
    if (art == GridZeilenArt::GruppenFuss)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (art == GridZeilenArt::Daten && m_editierbar && m_spalten[index.column()].editable &&
        m_quelle && m_quellSpalte[index.column()] >= 0 &&
        (m_quelle->flags(m_quelle->index(sourceRow(index), m_quellSpalte[index.column()])) &
         Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}
