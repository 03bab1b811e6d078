#pragma once
// The row indicator of a grid view: a narrow strip left of the table that
// marks the focused row with a triangle, level with the row.

#include <QWidget>

class QTreeView;

class GridZeilenAnzeiger : public QWidget {
    Q_OBJECT
public:
    explicit GridZeilenAnzeiger(QTreeView *tabelle, QWidget *parent = nullptr);

    // Where the mark stands, in the strip's coordinates; empty without a focused row.
    QRect markRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeView *m_tabelle;
};
