#include "platform/GridZeilenAnzeiger.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTreeView>

namespace {
constexpr int Breite = 14;
}

GridZeilenAnzeiger::GridZeilenAnzeiger(QTreeView *tabelle, QWidget *parent)
    : QWidget(parent), m_tabelle(tabelle) {
    setObjectName(QStringLiteral("Zeilenanzeiger"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    const auto neu = [this] { update(); };
    connect(tabelle->verticalScrollBar(), &QScrollBar::valueChanged, this, neu);
    connect(tabelle->selectionModel(), &QItemSelectionModel::currentChanged, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::modelReset, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::layoutChanged, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::rowsInserted, this, neu);
    connect(tabelle->model(), &QAbstractItemModel::rowsRemoved, this, neu);
}

QSize GridZeilenAnzeiger::sizeHint() const {
    return QSize(Breite, 100);
}

QRect GridZeilenAnzeiger::markRect() const {
    const QModelIndex aktuell = m_tabelle->currentIndex();
    if (!aktuell.isValid())
        return {};
    // The row's place, read off its first shown cell: a hidden column has none.
    QRect zeile;
    const QHeaderView *kopf = m_tabelle->header();
    for (int v = 0; v < kopf->count() && zeile.isEmpty(); ++v)
        if (!kopf->isSectionHidden(kopf->logicalIndex(v)))
            zeile = m_tabelle->visualRect(aktuell.siblingAtColumn(kopf->logicalIndex(v)));
    if (zeile.isEmpty())
        return {};
    const QPoint oben = m_tabelle->viewport()->mapTo(parentWidget(), zeile.topLeft()) - pos();
    const QRect mark(0, oben.y(), width(), zeile.height());
    // Rows scrolled out of the table's viewport are not marked.
    const int anfang = m_tabelle->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - pos().y();
    if (mark.bottom() < anfang || mark.top() > anfang + m_tabelle->viewport()->height())
        return {};
    return mark;
}

void GridZeilenAnzeiger::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QRect mark = markRect();
    if (mark.isEmpty())
        return;
    const int mitte = mark.center().y();
    QPainterPath dreieck;
    dreieck.moveTo(4, mitte - 4);
    dreieck.lineTo(width() - 4, mitte);
    dreieck.lineTo(4, mitte + 4);
    dreieck.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(dreieck, palette().color(QPalette::ButtonText));
}
