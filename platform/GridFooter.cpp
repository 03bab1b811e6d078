#include "platform/GridFooter.h"

#include "platform/GridHeader.h"
#include "platform/GridView.h"

#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

GridFooter::GridFooter(GridView *view) : QWidget(view), m_view(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *kopf = view->header();
    const auto neu = [this] { update(); };
    connect(kopf, &QHeaderView::sectionResized, this, neu);
    connect(kopf, &QHeaderView::sectionMoved, this, neu);
    connect(kopf, &QHeaderView::geometriesChanged, this, neu);
    connect(view->treeView()->horizontalScrollBar(), &QScrollBar::valueChanged, this, neu);
    connect(view->proxy(), &GridProxy::sumsChanged, this, neu);
}

QSize GridFooter::sizeHint() const {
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
        if (text.isEmpty() || zelle.isEmpty())
            continue;
        p.drawText(zelle.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}
