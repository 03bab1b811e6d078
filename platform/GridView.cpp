/*
 * Builds the grid widget: a find bar, the GridTree table with its GridHeader, an optional row
 * indicator, a footer and a filter box, stacked in one vertical layout over a GridProxy that
 * filters, sorts, groups and sums. User actions and the public setters mostly become proxy calls.
 * The view then mirrors their outcome in the header: operator symbols, active-filter marks and the
 * tint on rejected input. Typed search and filter-row text wait for single-shot timers, and
 * applyPendingFilters() runs them at once. The record that is current before a proxy reset is kept
 * in m_aktuellVorher and sought again in neuAufgebaut(). Selection ticks are read from and written
 * to the tree's selection model.
 */
#include "platform/GridView.h"

#include "platform/GridDelegate.h"
#include "platform/GridFilterBox.h"
#include "platform/GridFooter.h"
#include "platform/GridHeader.h"
#include "platform/GridHeaderFilterPopup.h"
#include "platform/GridLayoutStream.h"
#include "platform/GridTree.h"
#include "platform/GridZeilenAnzeiger.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// One filter operator, with the short symbol for the filter row's operator button and the name for
// menus. Operatoren also fixes the order of operatorMenue's entries.
struct OperatorText {
    GridFilterOperator op;
    const char16_t *symbol;
    const char16_t *name;
};

constexpr OperatorText Operatoren[] = {
    {GridFilterOperator::Enthaelt, u"*", u"enthält"},
    {GridFilterOperator::BeginntMit, u"A*", u"beginnt mit"},
    {GridFilterOperator::Gleich, u"=", u"gleich"},
    {GridFilterOperator::Ungleich, u"≠", u"ungleich"},
    {GridFilterOperator::Kleiner, u"<", u"kleiner"},
    {GridFilterOperator::KleinerGleich, u"≤", u"kleiner oder gleich"},
    {GridFilterOperator::Groesser, u">", u"größer"},
    {GridFilterOperator::GroesserGleich, u"≥", u"größer oder gleich"},
};

// Linear lookup in Operatoren; an operator not in the table gives an empty string.
QString operatorSymbol(GridFilterOperator op) {
    for (const auto &o : Operatoren)
        if (o.op == op)
            return QString::fromUtf16(o.symbol);
    return {};
}

// Tooltip for a filter-row entry the proxy rejected, chosen by column kind. Every kind other than
// number or date gets the yes/no message.
QString ungueltigText(const GridColumn &s) {
    switch (s.art) {
    case GridSpaltenArt::Zahl:
        return QStringLiteral("Keine gültige Zahl: der Filter wird nicht angewendet.");
    case GridSpaltenArt::Datum:
    case GridSpaltenArt::DatumZeit:
        return QStringLiteral(
            "Kein gültiges Datum (TT.MM.JJJJ): der Filter wird nicht angewendet.");
    default:
        return QStringLiteral("Bitte Ja oder Nein eingeben: der Filter wird nicht angewendet.");
    }
}

} // namespace

// Same lookup as operatorSymbol, for the menu name.
QString gridFilterOperatorName(GridFilterOperator op) {
    for (const auto &o : Operatoren)
        if (o.op == op)
            return QString::fromUtf16(o.name);
    return {};
}

GridView::GridView(QWidget *parent)
    : QWidget(parent), m_proxy(new GridProxy(this)), m_tree(new GridTree(m_proxy, this)),
      m_header(new GridHeader(m_tree)), m_suchLeiste(new QWidget(this)),
      m_suchFeld(new QLineEdit(m_suchLeiste)), m_suchTimer(new QTimer(this)),
      m_filterTimer(new QTimer(this)) {
    // The connections come last: setModel in tabelleBauen() is what gives the tree the selection
    // model that tabelleVerbinden() connects to.
    tabelleBauen();
    suchLeisteBauen();
    m_footer = new GridFooter(this);
    m_footer->hide();
    m_filterBox = new GridFilterBox(this);

    // Top to bottom: find bar, table (taking all spare height), footer, filter box.
    // setRowIndicatorVisible() later relies on the table sitting directly in this layout.
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_suchLeiste);
    lay->addWidget(m_tree, 1);
    lay->addWidget(m_footer);
    lay->addWidget(m_filterBox);

    tabelleVerbinden();
    kopfVerbinden();
}

// ---- the view's parts

void GridView::tabelleBauen() {
    m_tree->setHeader(m_header);
    m_tree->setModel(m_proxy);
    m_delegate = new GridDelegate(this);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setTextElideMode(Qt::ElideRight);
    // setSortingEnabled(true) sorts by the indicator's section at once, so with the indicator at
    // -1 no column starts out sorted.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_tree->setSortingEnabled(true);
    m_header->setStretchLastSection(false);
    // The tree itself is filtered too: with ticks on Space toggles a tick, and focusing the table
    // emits entered().
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this); // group rows get their own menu
}

void GridView::suchLeisteBauen() {
    auto *suchLayout = new QHBoxLayout(m_suchLeiste);
    suchLayout->setContentsMargins(2, 2, 2, 2);
    m_suchFeld->setPlaceholderText(QStringLiteral("Suchen..."));
    m_suchFeld->setClearButtonEnabled(true);
    m_suchFeld->installEventFilter(this);
    auto *suchen = new QPushButton(QStringLiteral("Suchen"), m_suchLeiste);
    auto *leeren = new QPushButton(QStringLiteral("Leeren"), m_suchLeiste);
    suchLayout->addWidget(m_suchFeld, 1);
    suchLayout->addWidget(suchen);
    suchLayout->addWidget(leeren);
    m_suchLeiste->hide();
    m_suchTimer->setSingleShot(true);
    // Each keystroke restarts this single-shot timer, so the proxy searches one second after
    // typing stops. setFindDelay() changes the interval.
    m_suchTimer->setInterval(1000);

    // Every path into the search stops the timer first, so Return or the button does not lead to a
    // second search when the timer would have fired.
    const auto sucheAnwenden = [this] {
        m_suchTimer->stop();
        m_proxy->setFindText(m_suchFeld->text());
    };
    connect(m_suchFeld, &QLineEdit::textChanged, m_suchTimer, qOverload<>(&QTimer::start));
    connect(m_suchFeld, &QLineEdit::returnPressed, this, sucheAnwenden);
    connect(m_suchTimer, &QTimer::timeout, this, sucheAnwenden);
    connect(suchen, &QPushButton::clicked, this, sucheAnwenden);
    // Clearing goes through setFindText(), which empties the field with its signals blocked, so
    // clearing does not restart the timer.
    connect(leeren, &QPushButton::clicked, this, [this] { setFindText({}); });
}

void GridView::tabelleVerbinden() {
    // A reset moves or drops view rows, but the source row stays valid, so it is saved here for
    // neuAufgebaut() to find again.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_aktuellVorher = m_aktuell; });
    connect(m_proxy, &GridProxy::rebuilt, this, &GridView::neuAufgebaut);
    connect(m_tree, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        // A sourceRow below 0 means the row has no record behind it; clicks on such rows emit
        // nothing.
        const int zeile = m_proxy->sourceRow(i);
        if (zeile >= 0)
            emit cellClicked(i.column(), zeile, i.data(Qt::DisplayRole).toString());
    });
    connect(m_tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const int zeile = m_proxy->sourceRow(i);
        if (zeile >= 0)
            emit cellDoubleClicked(i.column(), zeile);
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::selectionChanged);
    // A reset or a removal drops selected rows without telling the selection's listeners.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &GridView::selectionChanged);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &GridView::selectionChanged);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) {
                const int zeile = m_proxy->sourceRow(i);
                // The signal goes out only for a record different from m_aktuell, so a rebuild
                // that puts the same record back does not announce it again.
                if (zeile >= 0 && zeile != m_aktuell) {
                    m_aktuell = zeile;
                    emit currentRecordChanged(zeile);
                }
            });
}

void GridView::kopfVerbinden() {
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(700);
    connect(m_filterTimer, &QTimer::timeout, this, &GridView::filterZeileAnwenden);
    connect(m_header, &QWidget::customContextMenuRequested, this, &GridView::kopfMenue);
    connect(m_header, &GridHeader::filterButtonClicked, this,
            [this](int spalte) { showHeaderFilterPopup(spalte); });
    // Each filter-row edit restarts the 700 ms timer. Return in an edit applies the filters at
    // once through the connection made in addColumn().
    connect(m_header, &GridHeader::filterEdited, m_filterTimer, qOverload<>(&QTimer::start));
    connect(m_header, &GridHeader::operatorRequested, this, &GridView::operatorMenue);
    // The filter editors live in the header and must follow horizontal scrolling.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, m_header,
            &GridHeader::layoutEditors);
}

void GridView::operatorMenue(int spalte) {
    // Built fresh on each request and deleted on close, with the column's current operator
    // checked. Choosing an entry applies the whole filter row at once.
    auto *menue = new QMenu(this);
    menue->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &o : Operatoren) {
        QAction *a = menue->addAction(QString::fromUtf16(o.name));
        a->setCheckable(true);
        a->setChecked(m_filterOp.value(spalte) == o.op);
        connect(a, &QAction::triggered, this,
                [this, spalte, op = o.op] { setFilterRowOperator(spalte, op); });
    }
    menue->popup(QCursor::pos());
}

int GridView::addColumn(const GridColumn &spalte) {
    const int i = m_proxy->addColumn(spalte);
    // m_filterOp is indexed by column and grows by one here, one entry per added column, with the
    // column's own operator as its start.
    m_filterOp.push_back(spalte.effectiveFilterOperator());
    m_header->resizeSection(i, spalte.width);
    m_header->setSectionHidden(i, !spalte.visible);
    breitenModusSetzen(i);
    if (QToolButton *b = m_header->operatorButton(i))
        b->setText(operatorSymbol(m_filterOp[i]));
    // UniqueConnection, because setFilterRowVisible() makes the same connection again; a second
    // one would apply the filters twice per Return.
    if (QLineEdit *e = m_header->filterEdit(i))
        connect(e, &QLineEdit::returnPressed, this, &GridView::filterZeileAnwenden,
                Qt::UniqueConnection);
    return i;
}

void GridView::setColumnCaption(int spalte, const QString &caption) {
    m_proxy->column(spalte).caption = caption;
    // Only the caption changed, so just this header section is told to repaint; the proxy is not
    // rebuilt.
    emit m_proxy->headerDataChanged(Qt::Horizontal, spalte, spalte);
}

void GridView::setColumnExpression(int spalte, const QString &ausdruck) {
    // An unchanged expression returns before the rebuild, which recomputes the whole proxy.
    if (m_proxy->column(spalte).expression == ausdruck)
        return;
    m_proxy->column(spalte).expression = ausdruck;
    m_proxy->requestRebuild();
}

void GridView::setColumnFieldName(int spalte, const QString &feld) {
    m_proxy->column(spalte).fieldName = feld;
    m_proxy->requestRebuild();
}

void GridView::setColumnCustomizable(int spalte, bool ja) {
    // Read only by the column chooser in createHeaderMenu(); nothing needs redrawing.
    m_proxy->column(spalte).customizable = ja;
}

void GridView::setColumnVisible(int spalte, bool sichtbar) {
    if (m_proxy->column(spalte).visible == sichtbar)
        return;
    m_proxy->column(spalte).visible = sichtbar;
    m_header->setSectionHidden(spalte, !sichtbar);
    // The filter editors sit over the sections, so they are laid out again when a section hides or
    // shows.
    m_header->layoutEditors();
    if (!m_proxy->findText().trimmed().isEmpty())
        m_proxy->requestRebuild(); // the find panel searches the visible columns
}

void GridView::setColumnWidth(int spalte, int breite) {
    m_header->resizeSection(spalte, breite);
}
int GridView::columnWidth(int spalte) const {
    return m_header->sectionSize(spalte);
}
int GridView::visualIndex(int spalte) const {
    return m_header->visualIndex(spalte);
}

void GridView::moveColumn(int spalte, int neueSichtPosition) {
    // moveSection takes visual positions, so the logical column is first turned into the place
    // where it is shown now.
    m_header->moveSection(m_header->visualIndex(spalte), neueSichtPosition);
}

QList<int> GridView::columnsInOrder() const {
    // Logical indices in the order shown, hidden ones included: after column 2 is moved to the
    // front the list starts 2, 0, 1.
    QList<int> ergebnis;
    for (int v = 0; v < m_header->count(); ++v)
        ergebnis << m_header->logicalIndex(v);
    return ergebnis;
}

QList<int> GridView::visibleColumnsInOrder() const {
    QList<int> ergebnis = columnsInOrder();
    ergebnis.removeIf([this](int l) { return m_header->isSectionHidden(l); });
    return ergebnis;
}

void GridView::setColumnSummaries(int spalte, GridSumme fuss, GridSumme gruppe) {
    // Both summaries are set before the one rebuild that computes them.
    m_proxy->column(spalte).footerSumme = fuss;
    m_proxy->column(spalte).groupSumme = gruppe;
    m_proxy->requestRebuild();
}

void GridView::setSourceModel(QAbstractItemModel *quelle) {
    m_proxy->setSourceModel(quelle);
}

void GridView::setEditable(bool ja) {
    m_proxy->setEditable(ja);
    m_tree->setEditTriggers(ja ? QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

void GridView::setMultiSelect(bool ja) {
    // Ticks need extended selection, so leaving multi-select drops the ticks first.
    if (!ja)
        setSelectionTicks(false);
    m_tree->setSelectionMode(ja ? QAbstractItemView::ExtendedSelection
                                : QAbstractItemView::SingleSelection);
}

void GridView::setSelectionTicks(bool ja) {
    if (ja == hasSelectionTicks())
        return;
    if (ja) {
        m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The indicator's visibility before ticks is kept so that switching ticks off restores it
        // rather than always hiding it.
        m_anzeigerOhneTicks = isRowIndicatorVisible();
        setRowIndicatorVisible(true);
        connect(m_anzeiger, &GridZeilenAnzeiger::tickClicked, this,
                [this](const QModelIndex &i) { toggleTick(i.row()); });
        m_anzeiger->setTicks([this](const QModelIndex &i) { return tickState(i.row()); });
    } else {
        disconnect(m_anzeiger, &GridZeilenAnzeiger::tickClicked, this, nullptr);
        m_anzeiger->setTicks({});
        setRowIndicatorVisible(m_anzeigerOhneTicks);
    }
    // A group row stands for its records: selected itself, it would count as one more row.
    m_proxy->setGroupRowsSelectable(!ja);
    // Switching ticks on or off always starts with an empty selection.
    m_tree->selectionModel()->clearSelection();
}

bool GridView::hasSelectionTicks() const {
    return m_anzeiger && m_anzeiger->hasTicks();
}

std::optional<Qt::CheckState> GridView::tickState(int zeile) const {
    const QModelIndex i = viewRow(zeile);
    // A data row is ticked when its view row is selected; group footer rows and rows outside the
    // model have no tick.
    if (!hasSelectionTicks() || !i.isValid())
        return std::nullopt;
    const QItemSelectionModel *auswahl = m_tree->selectionModel();
    switch (m_proxy->rowKind(i)) {
    case GridZeilenArt::Daten:
        return auswahl->isRowSelected(zeile) ? Qt::Checked : Qt::Unchecked;
    case GridZeilenArt::GruppenFuss:
        return std::nullopt;
    case GridZeilenArt::Gruppe:
        break;
    }
    // A group derives its state from its records. Example: 2 of 5 selected gives PartiallyChecked,
    // 5 Checked, 0 Unchecked. A record with no view row counts as not selected, and a group
    // without records reads as Unchecked.
    const QVector<int> saetze = m_proxy->groupRecords(i);
    const auto gewaehlt = std::count_if(saetze.cbegin(), saetze.cend(), [&](int r) {
        const QModelIndex s = m_proxy->indexOfSourceRow(r);
        return s.isValid() && auswahl->isRowSelected(s.row());
    });
    if (gewaehlt == 0)
        return Qt::Unchecked;
    return gewaehlt == saetze.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void GridView::toggleTick(int zeile) {
    const auto zustand = tickState(zeile);
    if (!zustand)
        return;
    const QModelIndex i = viewRow(zeile);
    QItemSelectionModel *auswahl = m_tree->selectionModel();
    // A data row becomes current without the current change touching the selection; then its row
    // alone flips between selected and not.
    if (m_proxy->rowKind(i) == GridZeilenArt::Daten) {
        auswahl->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        auswahl->select(i, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        return;
    }
    const QVector<int> saetze = m_proxy->groupRecords(i);
    // A fully ticked group loses the selection of its records that have view rows. Otherwise every
    // record of the group ends up selected, whatever part of it was before.
    if (*zustand == Qt::Checked) {
        selectRecords(saetze, QItemSelectionModel::Deselect);
    } else {
        // Opening the group rebuilds the rows, which drops every tick: they come back after it.
        QVector<int> behalten = selectedRecords();
        m_proxy->expandGroup(i);
        auswahl->clearSelection();
        behalten += saetze;
        selectRecords(behalten, QItemSelectionModel::Select);
    }
    // Opening adds rows below the group row only: it keeps its place.
    auswahl->setCurrentIndex(viewRow(zeile), QItemSelectionModel::NoUpdate);
}

QVector<int> GridView::selectedRecords() const {
    QVector<int> saetze;
    // Selected rows with no record behind them, such as group rows, add nothing.
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows())
        if (const int r = m_proxy->sourceRow(i); r >= 0)
            saetze << r;
    return saetze;
}

void GridView::selectRecords(const QVector<int> &saetze, QItemSelectionModel::SelectionFlags art) {
    QItemSelection auswahl;
    // Each record becomes a range over all columns of its view row. Records without a view row are
    // skipped, and the whole set goes to the selection model in one call.
    for (int r : saetze) {
        const QModelIndex i = m_proxy->indexOfSourceRow(r);
        if (i.isValid())
            auswahl.select(i, i.siblingAtColumn(columnCount() - 1));
    }
    m_tree->selectionModel()->select(auswahl, art | QItemSelectionModel::Rows);
}

void GridView::setColumnSortingEnabled(bool ja) {
    m_tree->setSortingEnabled(ja);
}
void GridView::setFooterVisible(bool ja) {
    m_footer->setVisible(ja);
}
bool GridView::isFooterVisible() const {
    return !m_footer->isHidden();
}
void GridView::setFindPanelVisible(bool ja) {
    m_suchLeiste->setVisible(ja);
}
bool GridView::isFindPanelVisible() const {
    return !m_suchLeiste->isHidden();
}
void GridView::setFindDelay(int ms) {
    m_suchTimer->setInterval(ms);
}
void GridView::setFilterDelay(int ms) {
    m_filterTimer->setInterval(ms);
}
bool GridView::isFilterRowVisible() const {
    return m_header->isFilterRowVisible();
}
bool GridView::isHeaderFilterEnabled() const {
    return m_header->filterButtonsVisible();
}

void GridView::setFilterRowVisible(bool ja) {
    m_header->setFilterRowVisible(ja);
    // Every column's edit and operator button that the header has is given its symbol and Return
    // connection again; UniqueConnection keeps the ones from addColumn() single.
    for (int i = 0; i < columnCount(); ++i) {
        if (QToolButton *b = m_header->operatorButton(i))
            b->setText(operatorSymbol(m_filterOp[i]));
        if (QLineEdit *e = m_header->filterEdit(i))
            connect(e, &QLineEdit::returnPressed, this, &GridView::filterZeileAnwenden,
                    Qt::UniqueConnection);
    }
    // The filter row changes the header's height, so the tree lays out its viewport again.
    static_cast<GridTree *>(m_tree)->headerHeightChanged();
}

void GridView::setHeaderFilterEnabled(bool ja) {
    m_header->setFilterButtonsVisible(ja);
}

void GridView::setColumnAutoWidth(bool ja) {
    m_autoBreite = ja;
    for (int i = 0; i < columnCount(); ++i)
        breitenModusSetzen(i);
}

void GridView::breitenModusSetzen(int spalte) {
    // Stretch only when auto width is on and the column allows it: stretched sections share the
    // spare width, and the others keep widths the user can drag.
    m_header->setSectionResizeMode(spalte, m_autoBreite && column(spalte).autoWidthResizable
                                               ? QHeaderView::Stretch
                                               : QHeaderView::Interactive);
}

void GridView::setHeaderStyle(const GridStil &stil) {
    m_proxy->setHeaderStyle(stil);
    static_cast<GridTree *>(m_tree)->headerHeightChanged();
}

void GridView::setGroupRowStyle(const GridStil &stil) {
    static_cast<GridTree *>(m_tree)->setGroupStyle(stil);
}

void GridView::setFilterBoxStyle(const GridStil &stil) {
    m_filterBox->setStil(stil);
}

void GridView::setRowIndicatorVisible(bool ja) {
    // The indicator is created on first demand. The tree is taken out of the vertical layout and
    // put back at the same place and stretch inside a row beside the indicator. Asking to hide it
    // before it exists creates nothing.
    if (!m_anzeiger && ja) {
        auto *spalte = static_cast<QVBoxLayout *>(layout());
        const int stelle = spalte->indexOf(m_tree);
        spalte->removeWidget(m_tree);
        auto *zeile = new QHBoxLayout;
        zeile->setSpacing(0);
        m_anzeiger = new GridZeilenAnzeiger(m_tree, this);
        zeile->addWidget(m_anzeiger);
        zeile->addWidget(m_tree, 1);
        spalte->insertLayout(stelle, zeile, 1);
    }
    if (m_anzeiger)
        m_anzeiger->setVisible(ja);
}

bool GridView::isRowIndicatorVisible() const {
    return m_anzeiger && !m_anzeiger->isHidden();
}

void GridView::setCellAutoHeight(bool ja) {
    m_autoHoehe = ja;
    m_tree->setWordWrap(ja);
    // Wrapped text needs heights per row, so uniform row heights are off while auto height is on,
    // and the items are laid out again at once.
    m_tree->setUniformRowHeights(!ja);
    m_tree->doItemsLayout();
}

void GridView::setFindText(const QString &text) {
    // The blocked signals keep setting the field's text from starting the debounce timer; the
    // proxy gets the text directly, once.
    const QSignalBlocker sperre(m_suchFeld);
    m_suchFeld->setText(text);
    m_suchTimer->stop();
    m_proxy->setFindText(text);
}

QLineEdit *GridView::filterRowEdit(int spalte) const {
    return m_header->filterEdit(spalte);
}

void GridView::setFilterRowOperator(int spalte, GridFilterOperator op) {
    // Stores the operator, shows its symbol and applies the whole filter row at once, without
    // waiting for the timer.
    m_filterOp[spalte] = op;
    if (QToolButton *b = m_header->operatorButton(spalte))
        b->setText(operatorSymbol(op));
    filterZeileAnwenden();
}

void GridView::setColumnFilter(int spalte, GridFilterOperator op, const QString &text) {
    m_filterOp[spalte] = op;
    if (QLineEdit *e = m_header->filterEdit(spalte)) {
        e->setText(text);
        if (QToolButton *b = m_header->operatorButton(spalte))
            b->setText(operatorSymbol(op));
    }
    // Goes straight to the proxy, without the timer and without changing the tint or tooltip of a
    // rejected entry. The column counts as filtered if it has text or a header filter.
    m_proxy->setColumnFilter(spalte, op, text);
    m_header->setFilterActive(spalte, !text.trimmed().isEmpty() ||
                                          !m_proxy->headerFilter(spalte).isEmpty());
}

void GridView::filterZeileAnwenden() {
    m_filterTimer->stop();
    // All columns' texts are handed over between beginUpdate and endUpdate, so the proxy rebuilds
    // once for the whole row.
    m_proxy->beginUpdate();
    for (int i = 0; i < columnCount(); ++i) {
        QLineEdit *e = m_header->filterEdit(i);
        if (!e)
            continue;
        const bool gueltig = m_proxy->setColumnFilter(i, m_filterOp[i], e->text());
        // An entry the proxy rejects is tinted and explained in its tooltip, and its column is not
        // marked as filtered.
        e->setStyleSheet(gueltig ? QString() : QStringLiteral("background-color: #ffd6d6;"));
        e->setToolTip(gueltig ? QString() : ungueltigText(column(i)));
        m_header->setFilterActive(i, gueltig && !e->text().trimmed().isEmpty());
    }
    m_proxy->setFilterEnabled(true); // a condition set while the filter is off switches it on
    m_proxy->endUpdate();
}

void GridView::applyPendingFilters() {
    // Applies find and filter text that is typed but still waiting for its timer, so a caller sees
    // the filtered rows at once.
    if (m_suchTimer->isActive()) {
        m_suchTimer->stop();
        m_proxy->setFindText(m_suchFeld->text());
    }
    if (m_filterTimer->isActive())
        filterZeileAnwenden();
}

void GridView::setHeaderFilter(int spalte, const QSet<QString> &schluessel) {
    // Setting the keys and switching filtering on happen in one update, so the proxy rebuilds
    // once.
    m_proxy->beginUpdate();
    m_proxy->setHeaderFilter(spalte, schluessel);
    m_proxy->setFilterEnabled(true);
    m_proxy->endUpdate();
    m_header->setFilterActive(spalte, !schluessel.isEmpty());
}

void GridView::setFilterEnabled(bool ja) {
    m_proxy->setFilterEnabled(ja);
}

void GridView::clearFilters() {
    // Edits are emptied and lose any tint and tooltip from rejected input, and every column's
    // filter mark goes off before the proxy drops its filters.
    for (int i = 0; i < columnCount(); ++i) {
        if (QLineEdit *e = m_header->filterEdit(i)) {
            e->clear();
            e->setStyleSheet({});
            e->setToolTip({});
        }
        m_header->setFilterActive(i, false);
    }
    m_proxy->clearFilters();
}

QWidget *GridView::showHeaderFilterPopup(int spalte) {
    auto *popup = new GridHeaderFilterPopup(this, spalte);
    const QRect knopf = m_header->filterButtonRect(spalte);
    // Placed below the column's filter button, or at the header's bottom-left when the header
    // gives no rect for it. The view is the popup's parent.
    popup->move(m_header->viewport()->mapToGlobal(knopf.isValid() ? knopf.bottomLeft()
                                                                  : QPoint(0, m_header->height())));
    popup->show();
    return popup;
}

void GridView::sortBy(int spalte, Qt::SortOrder folge) {
    if (m_tree->isSortingEnabled())
        m_header->setSortIndicator(spalte, folge); // the tree sorts through the indicator
    else
        m_proxy->sort(spalte, folge);
}

void GridView::setGroupColumns(const QList<int> &spalten) {
    m_proxy->setGroupColumns(spalten);
}

void GridView::neuAufgebaut() {
    // After a rebuild the record current before the reset is sought again. If it has a view row it
    // becomes current and selected and is scrolled to. If it passes the filters but has no view
    // row it stays current with nothing selected. Otherwise the first view row becomes current,
    // and when there are no rows the current record becomes -1, announced once.
    const QModelIndex wieder = m_proxy->indexOfSourceRow(m_aktuellVorher);
    if (wieder.isValid()) {
        m_aktuell = m_aktuellVorher;
        m_tree->selectionModel()->setCurrentIndex(wieder, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_tree->scrollTo(wieder);
    } else if (m_proxy->passesFilters(m_aktuellVorher)) {
        m_aktuell = m_aktuellVorher; // inside a collapsed group: the record stays current
    } else if (viewRowCount() > 0) {
        // Setting -1 first shows whether the currentChanged handler found a record for the first
        // view row. If not, as for a row without a record, the proxy's first record is announced
        // instead.
        m_aktuell = -1;
        m_tree->selectionModel()->setCurrentIndex(viewRow(0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        if (m_aktuell < 0 && !m_proxy->records().isEmpty()) {
            m_aktuell = m_proxy->records().first();
            emit currentRecordChanged(m_aktuell);
        }
    } else if (m_aktuell != -1) {
        m_aktuell = -1;
        emit currentRecordChanged(-1);
    }
}

void GridView::expandAll() {
    m_proxy->expandAll();
}
void GridView::collapseAll() {
    m_proxy->collapseAll();
}
void GridView::expandOneLevel() {
    m_proxy->expandOneLevel();
}

int GridView::viewRowCount() const {
    return m_proxy->rowCount();
}
QModelIndex GridView::viewRow(int zeile) const {
    return m_proxy->index(zeile, 0);
}
int GridView::viewRowOf(const QModelIndex &index) const {
    return index.isValid() ? index.row() : -1;
}
int GridView::focusedRowIndex() const {
    return viewRowOf(m_tree->currentIndex());
}

void GridView::focusRow(int zeile) {
    const QModelIndex i = viewRow(zeile);
    if (i.isValid())
        m_tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

QList<int> GridView::selectedRowIndexes() const {
    QList<int> ergebnis;
    // View rows of every selected row, group rows included, in ascending order.
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows())
        ergebnis << viewRowOf(i);
    std::sort(ergebnis.begin(), ergebnis.end());
    return ergebnis;
}

void GridView::selectRows(int erste, int anzahl) {
    QItemSelection auswahl;
    // Rows outside the view are skipped. Example: erste 3, anzahl 2 selects view rows 3 and 4 and
    // clears every other selection.
    for (int r = erste; r < erste + anzahl; ++r) {
        const QModelIndex i = viewRow(r);
        if (i.isValid())
            auswahl.select(i, i.siblingAtColumn(columnCount() - 1));
    }
    m_tree->selectionModel()->select(auswahl, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
}

bool GridView::setCurrentRecord(int quellZeile) {
    // m_aktuell and the signal change even for a filtered-out record. The method then returns
    // false and leaves the selection as it was.
    if (quellZeile != m_aktuell) {
        m_aktuell = quellZeile;
        emit currentRecordChanged(quellZeile);
    }
    if (!m_proxy->passesFilters(quellZeile))
        return false;
    // Groups are opened first, so the record has a view row when it is looked up.
    m_proxy->expandToRecord(quellZeile);
    const QModelIndex i = m_proxy->indexOfSourceRow(quellZeile);
    // Highlighted as well: what a person sees is what the next command acts on.
    m_tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    m_tree->scrollTo(i);
    return true;
}

QByteArray GridView::saveLayout(bool mitFilter, bool mitSummen) const {
    return GridLayoutStream::speichern(*this, mitFilter, mitSummen);
}

bool GridView::restoreLayout(const QByteArray &stream, bool mitFilter, bool mitSummen) {
    return GridLayoutStream::laden(*this, stream, mitFilter, mitSummen);
}

void GridView::kopfMenue(const QPoint &pos) {
    // Deleted when closed, not at once: a screen reader's command may still be running in it.
    QMenu *menue = createHeaderMenu(m_header->logicalIndexAt(pos), this);
    menue->setAttribute(Qt::WA_DeleteOnClose);
    menue->popup(m_header->mapToGlobal(pos));
}

QMenu *GridView::createHeaderMenu(int spalte, QWidget *eltern) {
    auto *m = new QMenu(eltern);
    QMenu &menue = *m;
    // Grouping entries appear only over a column and while m_gruppieren allows it. Each action
    // holds a copy of the group list as it was when the menu opened, and adds the column to that
    // copy or removes it.
    if (spalte >= 0 && m_gruppieren) {
        QList<int> gruppen = groupColumns();
        if (!gruppen.contains(spalte))
            connect(menue.addAction(QStringLiteral("Nach dieser Spalte gruppieren")),
                    &QAction::triggered, this, [this, gruppen, spalte]() mutable {
                        gruppen << spalte;
                        setGroupColumns(gruppen);
                    });
        else
            connect(menue.addAction(QStringLiteral("Gruppierung nach dieser Spalte aufheben")),
                    &QAction::triggered, this, [this, gruppen, spalte]() mutable {
                        gruppen.removeAll(spalte);
                        setGroupColumns(gruppen);
                    });
    }
    if (!groupColumns().isEmpty()) {
        connect(menue.addAction(QStringLiteral("Gruppierung aufheben")), &QAction::triggered, this,
                [this] { setGroupColumns({}); });
        connect(menue.addAction(QStringLiteral("Alles aufklappen")), &QAction::triggered, this,
                &GridView::expandAll);
        connect(menue.addAction(QStringLiteral("Alles zuklappen")), &QAction::triggered, this,
                &GridView::collapseAll);
    }
    QMenu *spalten = menue.addMenu(QStringLiteral("Spalten auswählen"));
    // The chooser lists only customizable columns, in the order shown, each checked by visibility
    // and toggling it.
    for (int l : columnsInOrder()) {
        if (!column(l).customizable)
            continue;
        QAction *a = spalten->addAction(column(l).chooserCaption());
        a->setCheckable(true);
        a->setChecked(column(l).visible);
        connect(a, &QAction::toggled, this, [this, l](bool an) { setColumnVisible(l, an); });
    }
    return m;
}

QMenu *GridView::createSummaryMenu(int spalte, bool fusszeile, QWidget *eltern) {
    static constexpr struct {
        GridSumme art;
        bool nurZahl;
    } Arten[] = {
        {GridSumme::Summe, true},   {GridSumme::Minimum, true},      {GridSumme::Maximum, true},
        {GridSumme::Anzahl, false}, {GridSumme::Durchschnitt, true}, {GridSumme::Keine, false},
    };
    auto *menue = new QMenu(eltern);
    if (spalte >= 0 && spalte < columnCount()) {
        const GridColumn &s = column(spalte);
        const GridSumme jetzt = fusszeile ? s.footerSumme : s.groupSumme;
        // Entries marked nurZahl are offered only for a plain number column that is not a lookup.
        const bool zahl = s.art == GridSpaltenArt::Zahl && !s.isLookup();
        for (const auto &a : Arten) {
            QAction *eintrag = menue->addAction(gridSummenName(a.art));
            eintrag->setCheckable(true);
            eintrag->setChecked(a.art == jetzt);
            eintrag->setEnabled(zahl || !a.nurZahl);
            // Only the footer or only the group summary changes. The other is read from the column
            // when the entry is triggered, not when the menu was built.
            connect(eintrag, &QAction::triggered, this, [this, spalte, fusszeile, art = a.art] {
                const GridColumn &c = column(spalte);
                setColumnSummaries(spalte, fusszeile ? art : c.footerSumme,
                                   fusszeile ? c.groupSumme : art);
            });
        }
    }
    // The group-row menu also carries expand and collapse all.
    if (!fusszeile) {
        menue->addSeparator();
        connect(menue->addAction(QStringLiteral("Alles aufklappen")), &QAction::triggered, this,
                &GridView::expandAll);
        connect(menue->addAction(QStringLiteral("Alles zuklappen")), &QAction::triggered, this,
                &GridView::collapseAll);
    }
    return menue;
}

bool GridView::eventFilter(QObject *obj, QEvent *event) {
    if (obj == m_tree->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *e = static_cast<QContextMenuEvent *>(event);
        const QModelIndex i = m_tree->indexAt(e->pos());
        // Data rows and empty space keep the tree's usual context handling. Other rows (group and
        // group footer) get the summary menu for the clicked column.
        if (!i.isValid() || m_proxy->rowKind(i) == GridZeilenArt::Daten)
            return QWidget::eventFilter(obj, event);
        QMenu *menue = createSummaryMenu(i.column(), false, this);
        menue->setAttribute(Qt::WA_DeleteOnClose); // see GridFooter::contextMenuEvent
        menue->popup(e->globalPos());
        return true;
    }
    // Escape in the find field empties it and searches for nothing at once, with no wait on the
    // timer.
    if (obj == m_suchFeld && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        setFindText({});
        return true;
    }
    if (obj == m_tree && event->type() == QEvent::KeyPress && hasSelectionTicks()) {
        const auto *taste = static_cast<QKeyEvent *>(event);
        // With ticks on, a plain Space toggles the current row's tick and is consumed, so the tree
        // does not act on it as well.
        if (taste->key() == Qt::Key_Space && taste->modifiers() == Qt::NoModifier &&
            m_tree->currentIndex().isValid()) {
            toggleTick(m_tree->currentIndex().row());
            return true;
        }
    }
    // entered() is emitted when the table takes focus; the event still goes on to the base filter.
    if (obj == m_tree && event->type() == QEvent::FocusIn)
        emit entered();
    return QWidget::eventFilter(obj, event);
}
