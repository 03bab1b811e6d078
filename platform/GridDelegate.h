#pragma once
// Draws the grid's cells: data cells with the view's custom-draw colours and
// tick boxes for Boolean columns, group footers in their own style (group rows
// are drawn by the tree); shows the full text as a hint when a cell cuts it off.

#include <QStyledItemDelegate>

class GridView;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The text a cell shows and whether the cell's width cuts it off.
    static bool textAbgeschnitten(const QStyleOptionViewItem &option, const QString &text);

protected:
    GridView *view() const { return m_view; }

private:
    GridView *m_view;
};
