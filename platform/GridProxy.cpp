/*
 * Implements the grid's flat model over a source model. Every change to columns, source, filters,
 * sort or grouping goes through requestRebuild, which rebuilds at once or, inside a
 * beginUpdate/endUpdate bracket, only marks the rebuild as pending. A rebuild runs in a fixed
 * order: it takes the passing records from the filter, sorts them with the group columns first,
 * forms the groups and their sums, then flattens the shown rows into m_zeilen and fills the
 * reverse map m_sichtZeile. Expansion is kept as a set of group keys, so it survives rebuilds.
 * Opening or closing one group inserts or removes only that group's rows, while whole-tree changes
 * reset the model. data, flags and setData choose their answer by row kind and send data rows on
 * to the source.
 */
#include "platform/GridProxy.h"

#include <functional>

GridProxy::GridProxy(QObject *parent) : QAbstractItemModel(parent) {}

int GridProxy::addColumn(const GridColumn &spalte) {
    // The column count changes, so views must see a reset. m_zellen works on m_spalten and is told
    // to zuordnen again once the list has grown.
    beginResetModel();
    m_spalten.push_back(spalte);
    m_zellen.zuordnen();
    endResetModel();
    // This comes after the reset has ended. Inside an open bracket it only marks a rebuild, so the
    // new column shows at once and its rows follow later.
    requestRebuild();
    return int(m_spalten.size()) - 1;
}

int GridProxy::columnByName(const QString &name) const {
    // Name matching ignores case and the first match wins. Duplicate names therefore always
    // resolve to the lower index.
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
    // The old source's connections are cut first, so setting a source twice never doubles the
    // signals and an old source no longer triggers rebuilds.
    for (const auto &v : std::as_const(m_verbindungen))
        disconnect(v);
    m_verbindungen.clear();
    m_zellen.setQuelle(quelle);
    if (quelle) {
        // Every structural change of the source leads to a full rebuild through quelleNeu. Only
        // dataChanged takes the cheaper path of quelleGeaendert.
        const auto neu = [this] { quelleNeu(); };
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
    // This also runs for a null source, so the shown rows follow the missing source.
    requestRebuild();
}

void GridProxy::quelleNeu() {
    // Cells derived from the source's old contents are dropped before the rebuild reads them
    // again.
    m_zellen.verwerfen();
    requestRebuild();
}

int GridProxy::sourceColumn(int spalte) const {
    return m_zellen.quellSpalte(spalte);
}

int GridProxy::sourceFieldColumn(const QString &fieldName) const {
    return m_zellen.feldSpalte(fieldName);
}

QVariant GridProxy::value(int quellZeile, int spalte) const {
    return m_zellen.wert(quellZeile, spalte);
}

QString GridProxy::displayText(int quellZeile, int spalte) const {
    return m_zellen.anzeige(quellZeile, spalte);
}

QString GridProxy::headerFilterKey(int quellZeile, int spalte) const {
    return m_filter.headerFilterKey(quellZeile, spalte);
}

QStringList GridProxy::distinctHeaderKeys(int spalte) const {
    return m_filter.distinctHeaderKeys(spalte);
}

void GridProxy::beginUpdate() {
    // The bracket nests as a counter. For example: begin, begin, setFindText, end leaves 1 with no
    // rebuild, and the second end reaches 0 and rebuilds once.
    ++m_klammer;
}

void GridProxy::endUpdate() {
    // An extra endUpdate at 0 is ignored. Only the outermost end rebuilds, and only when something
    // asked for a rebuild meanwhile.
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
    // A rebuild happens only when the filter reports that the text changed it.
    if (m_filter.setFindText(text))
        requestRebuild();
}

bool GridProxy::setColumnFilter(int spalte, GridFilterOperator op, const QString &text) {
    // The flag starts true, so a call that changes nothing still reports the text as valid.
    // filterChanged is emitted only when the condition changed.
    bool gueltig = true;
    if (m_filter.setColumnFilter(spalte, op, text, &gueltig)) {
        requestRebuild();
        emit filterChanged();
    }
    return gueltig;
}

std::optional<GridSpaltenFilter> GridProxy::columnFilter(int spalte) const {
    return m_filter.columnFilter(spalte);
}

void GridProxy::setHeaderFilter(int spalte, const QSet<QString> &schluessel) {
    // Unlike setColumnFilter, this always rebuilds and emits, even when the keys are the same.
    m_filter.setHeaderFilter(spalte, schluessel);
    requestRebuild();
    emit filterChanged();
}

void GridProxy::clearFilters() {
    m_filter.clear();
    requestRebuild();
    emit filterChanged();
}

void GridProxy::setFilterEnabled(bool ja) {
    // Setting the same state again returns early without any signal. filterChanged fires on every
    // real switch, even when setAktiv reports that the rows need no rebuild.
    if (m_filter.aktiv() == ja)
        return;
    if (m_filter.setAktiv(ja))
        requestRebuild();
    emit filterChanged();
}

void GridProxy::sort(int column, Qt::SortOrder order) {
    // Any column number is stored. Values out of range, such as -1, are simply left out of the
    // sort keys in rebuild.
    m_sortSpalte = column;
    m_sortFolge = order;
    requestRebuild();
}

void GridProxy::setGroupColumns(const QList<int> &spalten) {
    m_gruppenSpalten = spalten;
    requestRebuild();
}

void GridProxy::setDateGrouping(int modus) {
    if (modus == int(m_datumsGruppierung))
        return;
    m_datumsGruppierung = GridDatumsGruppierung(modus);
    // The mode only affects group keys, so without group columns it is just stored.
    if (!m_gruppenSpalten.isEmpty())
        requestRebuild();
}

void GridProxy::rebuild() {
    // The pending mark is cleared first, because a direct call to rebuild makes a pending one
    // unnecessary.
    m_ausstehend = false;
    beginResetModel();
    // Cells are mapped to the current columns before the filter, sort and grouping, all built over
    // m_zellen, read them.
    m_zellen.zuordnen();
    m_sortiert = m_filter.durchlassen();

    QList<GridSortierung::Schluessel> schluessel;
    // Group columns always sort ascending and come before the sort column. For example, groups {2}
    // with column 5 descending give the keys {2, asc} and {5, desc}, so records are ordered inside
    // each group. Group columns out of range are skipped.
    for (int g : std::as_const(m_gruppenSpalten))
        if (g >= 0 && g < m_spalten.size())
            schluessel << GridSortierung::Schluessel{g, false};
    if (m_sortSpalte >= 0 && m_sortSpalte < m_spalten.size())
        schluessel << GridSortierung::Schluessel{m_sortSpalte, m_sortFolge == Qt::DescendingOrder};
    m_sortierung.sortieren(m_sortiert, schluessel);

    // Groups are formed from the already sorted list, so each group's records keep the sort order.
    m_gruppierung.bilden(m_sortiert, m_gruppenSpalten, m_datumsGruppierung);
    m_gruppierung.summenNeu();
    // The rows are flattened with the existing m_offen, so groups whose keys reappear stay
    // expanded.
    sichtbarNeu();
    endResetModel();
    emit rebuilt();
    emit sumsChanged();
}

void GridProxy::quelleGeaendert(const QModelIndex &oben, const QModelIndex &unten) {
    // Edits in place keep the row order; only the sums follow at once.
    m_zellen.verwerfen();
    m_gruppierung.summenNeu();
    // Only source rows in the changed range that are shown now get a signal. Rows filtered out or
    // inside collapsed groups give an invalid index and are skipped. The filter and order are not
    // applied again until the next rebuild.
    for (int r = oben.row(); r <= unten.row() && r < m_sichtZeile.size(); ++r) {
        const QModelIndex links = indexOfSourceRow(r, 0);
        if (links.isValid())
            emit dataChanged(links, links.siblingAtColumn(columnCount() - 1));
    }
    emit sumsChanged();
}

std::optional<GridZahl> GridProxy::footerSum(int spalte) const {
    // Group 0 is the root over all passing records, and its sums are the grid's footer.
    return m_gruppierung.gruppe(0).summen.value(spalte);
}

QString GridProxy::footerText(int spalte) const {
    const auto summe = footerSum(spalte);
    // With no sum for the column the footer text is empty. Otherwise the column's footerSumme
    // setting formats it.
    return summe ? gridSummenText(m_spalten[spalte], *summe, m_spalten[spalte].footerSumme)
                 : QString();
}

// The order is each subgroup's row, then that subgroup's content only when its key is open, then
// this group's own records, then its footer. The root gets no footer row. For example, root over A
// (open, records 3 and 7, with footer) and B (closed) gives A, 3, 7, A-footer, B.
void GridProxy::inhalt(int gruppe, QVector<Eintrag> &aus) const {
    const GridGruppe &g = m_gruppierung.gruppe(gruppe);
    for (int u : g.untergruppen) {
        aus.push_back({GridZeilenArt::Gruppe, u, -1});
        if (m_offen.contains(m_gruppierung.gruppe(u).key))
            inhalt(u, aus);
    }
    for (int r : g.zeilen)
        aus.push_back({GridZeilenArt::Daten, gruppe, r});
    if (gruppe != 0 && g.fuss)
        aus.push_back({GridZeilenArt::GruppenFuss, gruppe, -1});
}

void GridProxy::positionenNeu() {
    // The map spans every source row with -1 by default and is refilled in full on each call,
    // including each single expand or collapse.
    m_sichtZeile.fill(-1, m_zellen.zeilen());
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
    // An unchanged set costs nothing. Otherwise one reset replaces the shown rows in a single
    // step.
    if (offen == m_offen)
        return;
    beginResetModel();
    m_offen = offen;
    sichtbarNeu();
    endResetModel();
    emit rebuilt();
}

const GridProxy::Eintrag *GridProxy::eintrag(const QModelIndex &index) const {
    // This rejects indexes of other models and rows past the current list. The returned pointer
    // points into m_zeilen and goes stale once m_zeilen changes.
    if (!index.isValid() || index.model() != this || index.row() >= m_zeilen.size())
        return nullptr;
    return &m_zeilen[index.row()];
}

bool GridProxy::isExpanded(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe &&
           m_offen.contains(m_gruppierung.gruppe(e->gruppe).key);
}

void GridProxy::setExpanded(const QModelIndex &index, bool offen) {
    const Eintrag *e = eintrag(index);
    // Only group rows whose state really changes go on.
    if (!e || e->art != GridZeilenArt::Gruppe || isExpanded(index) == offen)
        return;
    const QString &key = m_gruppierung.gruppe(e->gruppe).key;
    const int zeile = index.row();
    if (offen)
        m_offen.insert(key);
    // inhalt lists the group's content with each nested group's own open state. When closing, the
    // key is removed only after this, so the count removed equals the rows now shown beneath the
    // group. Open subgroups keep their keys and reappear when it opens again.
    QVector<Eintrag> teil;
    inhalt(e->gruppe, teil);
    if (!teil.isEmpty()) {
        if (offen) {
            // The content goes directly below the group row, from zeile+1 to zeile+size.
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
        m_offen.remove(key);
    // The group row itself is reported as changed as well.
    emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
}

void GridProxy::expandAll() {
    QSet<QString> offen;
    const auto &gruppen = m_gruppierung.gruppen();
    offen.reserve(gruppen.size());
    // The loop starts at 1 because the root (group 0) is always shown open and needs no key.
    for (int g = 1; g < gruppen.size(); ++g)
        offen.insert(gruppen[g].key);
    offenSetzen(offen);
}

void GridProxy::collapseAll() {
    offenSetzen({});
}

void GridProxy::expandOneLevel() {
    QSet<QString> offen = m_offen;
    // Only group rows shown now open. Their own subgroups stay as they were, so each call goes
    // down one more level.
    for (const Eintrag &e : std::as_const(m_zeilen))
        if (e.art == GridZeilenArt::Gruppe)
            offen.insert(m_gruppierung.gruppe(e.gruppe).key);
    offenSetzen(offen);
}

void GridProxy::expandToRecord(int quellZeile) {
    // A record that does not pass the filters belongs to no group and changes nothing.
    if (m_gruppierung.gruppeVon(quellZeile) < 0)
        return;
    QSet<QString> offen = m_offen;
    // The loop walks the parents from the record's group up to, but not including, the root.
    // Without grouping the record sits in the root, the set stays the same and offenSetzen returns
    // early.
    for (int g = m_gruppierung.gruppeVon(quellZeile); g > 0; g = m_gruppierung.gruppe(g).parent)
        offen.insert(m_gruppierung.gruppe(g).key);
    offenSetzen(offen);
}

void GridProxy::expandGroup(const QModelIndex &index) {
    const Eintrag *e = eintrag(index);
    if (!e || e->art != GridZeilenArt::Gruppe)
        return;
    QSet<QString> offen = m_offen;
    // std::function lets the lambda call itself to open every level below the group.
    const std::function<void(int)> oeffnen = [&](int gruppe) {
        offen.insert(m_gruppierung.gruppe(gruppe).key);
        for (int u : m_gruppierung.gruppe(gruppe).untergruppen)
            oeffnen(u);
    };
    oeffnen(e->gruppe);
    offenSetzen(offen);
}

QVector<GridProxy::Zeile> GridProxy::allRows() const {
    QVector<Zeile> aus;
    // The reserve assumes every record plus a row and a footer per group.
    aus.reserve(m_sortiert.size() + 2 * m_gruppierung.gruppen().size());
    const int tiefe = int(m_gruppenSpalten.size());
    // versteckt passes down, so a row is hidden when any group above it is collapsed. Records get
    // the level tiefe, the number of group columns, and footers get one more than their group.
    std::function<void(int, bool)> zweig = [&](int gruppe, bool versteckt) {
        const GridGruppe &g = m_gruppierung.gruppe(gruppe);
        for (int u : g.untergruppen) {
            const bool zu = !m_offen.contains(m_gruppierung.gruppe(u).key);
            aus.push_back({GridZeilenArt::Gruppe,
                           m_gruppierung.gruppe(u).level,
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
            aus.push_back({GridZeilenArt::GruppenFuss,
                           g.level + 1,
                           versteckt,
                           false,
                           -1,
                           {},
                           g.text,
                           g.summen});
    };
    zweig(0, false);
    return aus;
}

std::optional<GridZahl> GridProxy::groupFooterSum(const QModelIndex &fussIndex, int spalte) const {
    const Eintrag *e = eintrag(fussIndex);
    // Only footer rows have group sums here, and any other row gives no value.
    if (!e || e->art != GridZeilenArt::GruppenFuss)
        return std::nullopt;
    return m_gruppierung.gruppe(e->gruppe).summen.value(spalte);
}

QString GridProxy::groupFooterText(const QModelIndex &fussIndex, int spalte) const {
    const auto summe = groupFooterSum(fussIndex, spalte);
    return summe ? gridSummenText(m_spalten[spalte], *summe, m_spalten[spalte].groupSumme)
                 : QString();
}

GridZeilenArt GridProxy::rowKind(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    // Indexes that are invalid or not from this model count as data rows. sourceRow still returns
    // -1 for them because eintrag is null.
    return e ? e->art : GridZeilenArt::Daten;
}

int GridProxy::sourceRow(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Daten ? e->quellZeile : -1;
}

bool GridProxy::passesFilters(int quellZeile) const {
    return m_gruppierung.gruppeVon(quellZeile) >= 0;
}

QModelIndex GridProxy::indexOfSourceRow(int quellZeile, int spalte) const {
    // Rows out of range, filtered out or inside collapsed groups all give an invalid index.
    if (quellZeile < 0 || quellZeile >= m_sichtZeile.size() || m_sichtZeile[quellZeile] < 0)
        return {};
    return createIndex(m_sichtZeile[quellZeile], spalte);
}

QString GridProxy::groupKey(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe ? m_gruppierung.gruppe(e->gruppe).key : QString();
}

int GridProxy::groupLevel(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    if (!e || e->art == GridZeilenArt::Daten)
        return -1;
    // A footer sits one level deeper than its group's row.
    return m_gruppierung.gruppe(e->gruppe).level + (e->art == GridZeilenArt::GruppenFuss ? 1 : 0);
}

int GridProxy::groupRecordCount(const QModelIndex &index) const {
    const Eintrag *e = eintrag(index);
    return e && e->art == GridZeilenArt::Gruppe ? m_gruppierung.gruppe(e->gruppe).anzahl : 0;
}

QVector<int> GridProxy::groupRecords(const QModelIndex &index) const {
    QVector<int> saetze;
    const Eintrag *e = eintrag(index);
    if (!e || e->art != GridZeilenArt::Gruppe)
        return saetze;
    // Subgroups' records come before the group's own, as in inhalt, so the result follows the
    // shown order.
    const std::function<void(int)> sammeln = [&](int gruppe) {
        const GridGruppe &g = m_gruppierung.gruppe(gruppe);
        for (int u : g.untergruppen)
            sammeln(u);
        saetze += g.zeilen;
    };
    sammeln(e->gruppe);
    return saetze;
}

QString GridProxy::gruppenText(int gruppe) const {
    const GridGruppe &g = m_gruppierung.gruppe(gruppe);
    // For example, text "North" with 12 records gives "North (12)".
    return g.text + QStringLiteral(" (") + QString::number(g.anzahl) + u')';
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex &parent) const {
    // The model is flat: any index under a valid parent is invalid.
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
    // Only the invisible root has children.
    return !parent.isValid() && !m_zeilen.isEmpty();
}

int GridProxy::columnCount(const QModelIndex &) const {
    return int(m_spalten.size());
}

QVariant GridProxy::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const GridZeilenArt art = rowKind(index);
    // The row kind is answered before the column is looked up, for every kind of row.
    if (role == GridRolle::Art)
        return int(art);
    const GridColumn &s = m_spalten[index.column()];
    if (role == Qt::TextAlignmentRole)
        return art == GridZeilenArt::Gruppe ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                            : QVariant(int(s.alignment));
    // Group rows show their caption only in column 0 and give their key through a role of their
    // own.
    if (art == GridZeilenArt::Gruppe) {
        if (role == GridRolle::GruppenSchluessel)
            return groupKey(index);
        if (role == Qt::DisplayRole && index.column() == 0)
            return gruppenText(m_zeilen[index.row()].gruppe);
        return {};
    }
    // Footer rows answer only the display role, with the group's formatted sum.
    if (art == GridZeilenArt::GruppenFuss)
        return role == Qt::DisplayRole ? QVariant(groupFooterText(index, index.column()))
                                       : QVariant();
    const int zeile = sourceRow(index);
    const bool haken = s.art == GridSpaltenArt::Bool && !s.isLookup(); // painted as a tick box
    switch (role) {
    case Qt::DisplayRole:
        return haken ? QVariant() : QVariant(displayText(zeile, index.column()));
    case Qt::AccessibleTextRole: // a ticked box reads "Ja", an empty one "Nein"
        return haken ? QVariant(displayText(zeile, index.column())) : QVariant();
    case Qt::EditRole:
    case GridRolle::Wert:
        return value(zeile, index.column());
    case Qt::CheckStateRole:
        // The painted tick, told to a screen reader as the cell's checked state.
        return haken
                   ? QVariant(gridWahr(value(zeile, index.column())) ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    default:
        return {};
    }
}

bool GridProxy::setData(const QModelIndex &index, const QVariant &wert, int role) {
    // flags already demands an editable proxy and column, a source, a bound source column and an
    // editable source cell, so quelle is set past this check.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QAbstractItemModel *quelle = m_zellen.quelle();
    // The write goes to the source. Its dataChanged then comes back through quelleGeaendert.
    return quelle->setData(quelle->index(sourceRow(index), sourceColumn(index.column())), wert,
                           Qt::EditRole);
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers exist, so vertical headers get no data.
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
    case Qt::TextAlignmentRole:
        return int(s.headerAlignment);
    case Qt::FontRole:
        // One style holds for every column. Unset parts give an empty value, so the view's default
        // is used.
        return m_kopfStil.hatSchrift() ? QVariant(m_kopfStil.schrift) : QVariant();
    case Qt::BackgroundRole:
        return m_kopfStil.hintergrund.isValid() ? QVariant(m_kopfStil.hintergrund) : QVariant();
    case Qt::ForegroundRole:
        return m_kopfStil.text.isValid() ? QVariant(m_kopfStil.text) : QVariant();
    default:
        return {};
    }
}

void GridProxy::setHeaderStyle(const GridStil &stil) {
    m_kopfStil = stil;
    // Every column header is told to repaint, since the style covers them all.
    if (!m_spalten.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_spalten.size()) - 1);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const GridZeilenArt art = rowKind(index);
    // Footer rows, and group rows while they may not be selected, can only be enabled.
    if (art == GridZeilenArt::GruppenFuss || (art == GridZeilenArt::Gruppe && !m_gruppenWaehlbar))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QAbstractItemModel *quelle = m_zellen.quelle();
    const int q = sourceColumn(index.column());
    // Editing needs all of these: a data row, an editable proxy, an editable column, a source, a
    // bound source column and a source cell that allows editing.
    if (art == GridZeilenArt::Daten && m_editierbar && m_spalten[index.column()].editable &&
        quelle && q >= 0 &&
        (quelle->flags(quelle->index(sourceRow(index), q)) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}
