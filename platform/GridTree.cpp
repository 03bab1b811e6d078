/*
 * Draws and operates the grid's group rows inside a tree view whose own expanding is switched off.
 * Every question about a row (is it a group, its level, is it open) goes to the GridProxy, and
 * opening or closing is done only through the proxy's setExpanded, which rebuilds the flat rows.
 * expandButtonRect() is the geometry that the other members share: drawRow() paints the arrow into
 * it and mousePressEvent() tests clicks against it.
 */
#include "platform/GridTree.h"

#include "platform/GridProxy.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Width of the expand button and indent per group level, in pixels: a level-2 group's button
// starts 32 px right of the first shown column.
constexpr int Einzug = 16;
}

// Grouping lives in the proxy's flat rows, so the tree's own decoration and expanding are off, and
// a double-click never reaches QTreeView's expand handling.
GridTree::GridTree(GridProxy *proxy, QWidget *parent) : QTreeView(parent), m_proxy(proxy) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
}

void GridTree::setGroupStyle(const GridStil &stil) {
    m_gruppenStil = stil;
    viewport()->update();
}

bool GridTree::istGruppe(const QModelIndex &index) const {
    return index.isValid() && m_proxy->rowKind(index) == GridZeilenArt::Gruppe;
}

// Walks the header in visual order, so a moved column counts where it is shown. Hidden sections
// are skipped, and with no shown column the rows begin at 0.
int GridTree::linkerRand() const {
    // Group rows begin where the first shown column begins.
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l))
            return header()->sectionViewportPosition(l);
    }
    return 0;
}

QRect GridTree::expandButtonRect(const QModelIndex &index) const {
    if (!istGruppe(index))
        return {};
    const QRect zeile = visualRect(index);
    // Example: at group level 1 with the first shown column at x 40, the button spans x 56 to 71
    // over the full row height.
    const int x = linkerRand() + m_proxy->groupLevel(index) * Einzug;
    return QRect(x, zeile.top(), Einzug, zeile.height());
}

void GridTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const {
    if (!istGruppe(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // Length minus scroll offset is the header's right edge in viewport coordinates, so the band
    // runs from the first shown column to the last column's end.
    const QRect zeile(linkerRand(), option.rect.top(),
                      header()->length() - header()->offset() - linkerRand(), option.rect.height());
    const bool gewaehlt = selectionModel() && selectionModel()->isSelected(index);
    painter->save();
    painter->fillRect(option.rect, palette().brush(QPalette::Base));
    const QColor grund = m_gruppenStil.hintergrund.isValid()
                             ? m_gruppenStil.hintergrund
                             : palette().color(QPalette::AlternateBase);
    const QColor schrift =
        m_gruppenStil.text.isValid() ? m_gruppenStil.text : palette().color(QPalette::Text);
    painter->fillRect(zeile, gewaehlt ? palette().color(QPalette::Highlight) : grund);
    painter->setPen(gewaehlt ? palette().color(QPalette::HighlightedText) : schrift);
    const QRect knopf = expandButtonRect(index);
    painter->drawText(knopf, Qt::AlignCenter,
                      m_proxy->isExpanded(index) ? QStringLiteral("▾") : QStringLiteral("▸"));
    QFont fett = option.font;
    fett.setBold(true);
    painter->setFont(m_gruppenStil.schriftUeber(fett));
    // The caption starts 4 px right of the button; measuring from the band's left keeps this true
    // at every group level.
    painter->drawText(zeile.adjusted(knopf.right() - zeile.left() + 4, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void GridTree::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on a group row's button toggles it, and the press is swallowed so the row
    // is not also selected. For data rows the rect is empty and contains no point.
    if (event->button() == Qt::LeftButton &&
        expandButtonRect(index).contains(event->position().toPoint())) {
        m_proxy->setExpanded(index, !m_proxy->isExpanded(index));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void GridTree::mouseDoubleClickEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (istGruppe(index)) {
        m_proxy->setExpanded(index, !m_proxy->isExpanded(index));
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void GridTree::keyPressEvent(QKeyEvent *event) {
    const QModelIndex index = currentIndex();
    // On a group row Right or Plus opens it and Left or Minus closes it. Every other key, and
    // every key on other rows, keeps QTreeView's handling.
    if (istGruppe(index)) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Plus:
            m_proxy->setExpanded(index, true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            m_proxy->setExpanded(index, false);
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}
