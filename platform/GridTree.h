#pragma once
// The table of a grid view: a flat item view over the grid's model that draws
// group rows across the whole width with their expand button, and opens and
// closes them by click, double-click or key.

#include "platform/GridStil.h"

#include <QTreeView>

class GridProxy;

class GridTree : public QTreeView {
    Q_OBJECT
public:
    GridTree(GridProxy *proxy, QWidget *parent);

    // Where a group row's expand button is drawn, in viewport coordinates.
    QRect expandButtonRect(const QModelIndex &index) const;
    // Lays the header and viewport out again after the header's height changed.
    void headerHeightChanged() { updateGeometries(); }
    // Group rows in this style; without one they are bold on the alternate base colour.
    void setGroupStyle(const GridStil &stil);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool istGruppe(const QModelIndex &index) const;
    int linkerRand() const;

    GridProxy *m_proxy;
    GridStil m_gruppenStil;
};
