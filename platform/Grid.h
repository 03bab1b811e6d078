#pragma once
// A grid: the container of one or more views over the same place in a form,
// of which one is shown (the active view). Its Tag steers persistence.

#include <QList>
#include <QWidget>

class QStackedLayout;
class GridView;

class Grid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit Grid(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Takes ownership; the first view added becomes the active one.
    GridView *addView(GridView *view);
    QList<GridView *> views() const { return m_views; }
    GridView *activeView() const;
    void setActiveView(GridView *view);

signals:
    // The grid received the input focus (through any of its views).
    void entered();

private:
    QStackedLayout *m_stapel;
    QList<GridView *> m_views;
    int m_tag = 0;
};
