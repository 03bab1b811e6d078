#pragma once
// The header filter pop-up of one column: its distinct values to tick, dates
// as a tree of years, months and days; ticking none removes the filter.

#include <QFrame>

class QTreeWidget;
class GridView;

class GridHeaderFilterPopup : public QFrame {
    Q_OBJECT
public:
    GridHeaderFilterPopup(GridView *view, int spalte);

    QTreeWidget *list() const { return m_liste; }
    // Applies the ticked values to the view and closes.
    void apply();

private:
    GridView *m_view;
    int m_spalte;
    QTreeWidget *m_liste;
};
