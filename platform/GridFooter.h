#pragma once
// The footer summary strip under a grid view: each column's footer sum drawn
// exactly under its header section, following resizing, moving and scrolling.

#include <QWidget>

class GridView;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(GridView *view);

    // Where the footer draws the column's sum, in the footer's coordinates.
    QRect cellRect(int spalte) const;
    // The column whose cell holds the point; -1 for none.
    int columnAt(const QPoint &punkt) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A screen reader reads the shown summaries as the footer's description.
    void beschreibungNeu();

    GridView *m_view;
};
