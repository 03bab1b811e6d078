/*
 * Draws a fixed-width strip beside a QTreeView that marks the current row with a filled triangle
 * and, while a tick function is set, draws a check box for each visible row the function gives a
 * state for. Each row's place comes from the table's visualRect of its first shown column and is
 * mapped through the strip's parent widget into strip coordinates, so that parent must be an
 * ancestor of the table's viewport. The constructor repaints on scrolling, on current-row and
 * selection changes, and on model resets, layout changes, row inserts and removals. A left click
 * on a row with a box emits tickClicked instead of the default handling.
 */
#include "platform/GridZeilenAnzeiger.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTreeView>

namespace {
// Width of the triangle's column; tick boxes start to the right of it.
constexpr int MarkBreite = 14;
// Extra width that the strip gains only while a tick function is set.
constexpr int TickBreite = 18;
} // namespace

GridZeilenAnzeiger::GridZeilenAnzeiger(QTreeView *tabelle, QWidget *parent)
    : QWidget(parent), m_tabelle(tabelle) {
    setObjectName(QStringLiteral("Zeilenanzeiger"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    const auto neu = [this] { update(); };
    connect(tabelle->verticalScrollBar(), &QScrollBar::valueChanged, this, neu);
    connect(tabelle->selectionModel(), &QItemSelectionModel::currentChanged, this, neu);
    connect(tabelle->selectionModel(), &QItemSelectionModel::selectionChanged, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::modelReset, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::layoutChanged, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::rowsInserted, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::rowsRemoved, this, neu);
}

void GridZeilenAnzeiger::setTicks(TickZustand zustand) {
    m_tick = std::move(zustand);
    // The fixed width follows the hint, so setting or clearing the function widens or narrows the
    // strip by TickBreite (14 or 32 pixels).
    setFixedWidth(sizeHint().width());
    update();
}

QSize GridZeilenAnzeiger::sizeHint() const {
    return QSize(MarkBreite + (m_tick ? TickBreite : 0), 100);
}

QRect GridZeilenAnzeiger::zeilenRect(const QModelIndex &zeile) const {
    if (!zeile.isValid())
        return {};
    // The row's place, read off its first shown cell: a hidden column has none.
    QRect platz;
    const QHeaderView *kopf = m_tabelle->header();
    // Walks sections in visual order and stops at the first non-empty rect.
    for (int v = 0; v < kopf->count() && platz.isEmpty(); ++v)
        if (!kopf->isSectionHidden(kopf->logicalIndex(v)))
            platz = m_tabelle->visualRect(zeile.siblingAtColumn(kopf->logicalIndex(v)));
    if (platz.isEmpty())
        return {};
    // The row's top-left goes from viewport to parent coordinates, and subtracting the strip's own
    // position puts it into the strip's coordinates.
    const QPoint oben = m_tabelle->viewport()->mapTo(parentWidget(), platz.topLeft()) - pos();
    const QRect streifen(0, oben.y(), width(), platz.height());
    // Rows scrolled out of the table's viewport have no place in the strip.
    const int anfang = m_tabelle->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - pos().y();
    if (streifen.bottom() < anfang || streifen.top() > anfang + m_tabelle->viewport()->height())
        return {};
    return streifen;
}

QRect GridZeilenAnzeiger::markRect() const {
    const QRect streifen = zeilenRect(m_tabelle->currentIndex());
    // Trims the right edge so the mark covers only the first MarkBreite pixels: a strip 32 wide
    // loses 18.
    return streifen.isEmpty() ? QRect() : streifen.adjusted(0, 0, -(width() - MarkBreite), 0);
}

QRect GridZeilenAnzeiger::tickRect(const QModelIndex &zeile) const {
    return m_tick && m_tick(zeile) ? boxRect(zeile) : QRect();
}

QRect GridZeilenAnzeiger::boxRect(const QModelIndex &zeile) const {
    const QRect streifen = zeilenRect(zeile);
    if (streifen.isEmpty())
        return {};
    // A 20-pixel row gives side min(14, 18) = 14 at x = 14 + 2 = 16; a 10-pixel row gives side 8
    // at x = 14 + 3 = 17.
    const int seite = qMin(TickBreite - 4, streifen.height() - 2);
    return QRect(MarkBreite + (TickBreite - seite) / 2, streifen.center().y() - seite / 2, seite,
                 seite);
}

void GridZeilenAnzeiger::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (m_tick) {
        // Only the rows in sight: a long list is never walked.
        const QPoint links(1, 1);
        // The row at the viewport's top; the walk ends once a row's top lies below the viewport.
        QModelIndex zeile = m_tabelle->indexAt(links);
        for (; zeile.isValid(); zeile = m_tabelle->indexBelow(zeile)) {
            if (m_tabelle->visualRect(zeile).top() > m_tabelle->viewport()->height())
                break;
            // Asked once: a group row's state counts its records.
            const auto zustand = m_tick(zeile);
            if (!zustand)
                continue;
            const QRect box = boxRect(zeile);
            if (box.isEmpty())
                continue;
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.rect = box;
            opt.state |= *zustand == Qt::Checked            ? QStyle::State_On
                         : *zustand == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                            : QStyle::State_Off;
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        }
    }
    const QRect mark = markRect();
    if (mark.isEmpty())
        return;
    const int mitte = mark.center().y();
    QPainterPath dreieck;
    dreieck.moveTo(4, mitte - 4);
    dreieck.lineTo(MarkBreite - 4, mitte);
    dreieck.lineTo(4, mitte + 4);
    dreieck.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(dreieck, palette().color(QPalette::ButtonText));
}

void GridZeilenAnzeiger::mousePressEvent(QMouseEvent *event) {
    if (m_tick && event->button() == Qt::LeftButton) {
        // Maps the click into the viewport via global coordinates; x = 1 picks the row whatever
        // column lies under the cursor.
        const QPoint imBaum =
            m_tabelle->viewport()->mapFromGlobal(mapToGlobal(event->position().toPoint()));
        const QModelIndex zeile = m_tabelle->indexAt(QPoint(1, imBaum.y()));
        // A row without a box falls through to the default handling.
        if (zeile.isValid() && m_tick(zeile)) {
            emit tickClicked(zeile);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
