/*
 * Draws each column's footer text under its header section. It repaints when sections resize or
 * move, when the header's geometry changes, when the tree scrolls horizontally or when the proxy's
 * sums change; on a sum change it also rebuilds the accessible description. cellRect is the one
 * mapping from a column to footer coordinates, and painting, hit testing and the context menu all
 * go through it.
 */
#include "platform/GridFooter.h"

#include "platform/GridHeader.h"
#include "platform/GridView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

GridFooter::GridFooter(GridView *view) : QWidget(view), m_view(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *kopf = view->header();
    // Each trigger only schedules a repaint; painting then reads the current sums and positions.
    const auto neu = [this] { update(); };
    connect(kopf, &QHeaderView::sectionResized, this, neu);
    connect(kopf, &QHeaderView::sectionMoved, this, neu);
    connect(kopf, &QHeaderView::geometriesChanged, this, neu);
    // Horizontal scrolling moves the sections' viewport positions without resizing them, so it
    // needs its own repaint.
    connect(view->treeView()->horizontalScrollBar(), &QScrollBar::valueChanged, this, neu);
    connect(view->proxy(), &GridProxy::sumsChanged, this, neu);
    connect(view->proxy(), &GridProxy::sumsChanged, this, &GridFooter::beschreibungNeu);
    setAccessibleName(QStringLiteral("Fußzeile"));
}

void GridFooter::beschreibungNeu() {
    QStringList teile;
    // Visible columns in shown order, so the description reads left to right; columns without
    // footer text are skipped.
    for (int i : m_view->visibleColumnsInOrder())
        if (const QString text = m_view->proxy()->footerText(i); !text.isEmpty())
            teile << m_view->column(i).shownCaption() + QStringLiteral(": ") + text;
    setAccessibleDescription(teile.join(QStringLiteral("; ")));
}

int GridFooter::columnAt(const QPoint &punkt) const {
    // A hidden or out-of-range column has an empty cellRect, which contains no point, so it is
    // never hit.
    for (int i = 0; i < m_view->columnCount(); ++i)
        if (cellRect(i).contains(punkt))
            return i;
    return -1;
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event) {
    const int spalte = columnAt(event->pos());
    // A click outside every section, for example to the right of the last one, opens no menu.
    if (spalte < 0)
        return;
    // Deleted when closed, not at once: a screen reader's command may still be running in it.
    QMenu *menue = m_view->createSummaryMenu(spalte, true, this);
    menue->setAttribute(Qt::WA_DeleteOnClose);
    menue->popup(event->globalPos());
}

QSize GridFooter::sizeHint() const {
    // The width is only a hint; with the fixed vertical policy the height stays at one text line
    // plus 8 pixels.
    return QSize(100, fontMetrics().height() + 8);
}

QRect GridFooter::cellRect(int spalte) const {
    const QHeaderView *kopf = m_view->header();
    if (spalte < 0 || spalte >= kopf->count() || kopf->isSectionHidden(spalte))
        return {};
    const QTreeView *baum = m_view->treeView();
    // Header and viewport share their x offset inside the tree's frame.
    const QPoint ursprung = baum->viewport()->mapTo(m_view, QPoint(0, 0)) - pos();
    return QRect(ursprung.x() + kopf->sectionViewportPosition(spalte), 0, kopf->sectionSize(spalte),
                 height());
}

void GridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < m_view->columnCount(); ++i) {
        const QString text = m_view->proxy()->footerText(i);
        const QRect zelle = cellRect(i);
        // Skipped when the column has no footer text or is hidden.
        if (text.isEmpty() || zelle.isEmpty())
            continue;
        // 3 pixels on each side keep the right-aligned text off the section borders.
        p.drawText(zelle.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}
