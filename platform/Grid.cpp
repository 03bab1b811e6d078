/*
 * Stacks a grid's views so only the active one shows, and passes each view's entered signal on as
 * the grid's own.
 */
#include "platform/Grid.h"

#include "platform/GridView.h"

#include <QStackedLayout>

Grid::Grid(QWidget *parent) : QWidget(parent), m_stapel(new QStackedLayout(this)) {
    m_stapel->setContentsMargins(0, 0, 0, 0);
}

GridView *Grid::addView(GridView *view) {
    m_views << view;
    m_stapel->addWidget(view);
    connect(view, &GridView::entered, this, &Grid::entered);
    return view;
}

GridView *Grid::activeView() const {
    return qobject_cast<GridView *>(m_stapel->currentWidget());
}

// A view not added here is ignored.
void Grid::setActiveView(GridView *view) {
    if (m_views.contains(view))
        m_stapel->setCurrentWidget(view);
}
