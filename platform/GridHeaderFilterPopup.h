#pragma once
// The header filter pop-up of one column: its distinct values to tick, dates
// as a tree of years, months and days after the periods relative to today;
// ticking none removes the filter.

#include <QDate>
#include <QFrame>
#include <QStringList>
#include <utility>

class QTreeWidget;
class GridView;

class GridHeaderFilterPopup : public QFrame {
    Q_OBJECT
public:
    GridHeaderFilterPopup(GridView *view, int spalte);

    // The periods relative to today that a date column offers, in their order.
    static const QStringList &relativePeriods();
    // First and last day of period `i` of relativePeriods(); weeks begin on Monday.
    static std::pair<QDate, QDate> periodRange(int i, const QDate &heute);

    QTreeWidget *list() const { return m_liste; }
    // Applies the ticked values to the view and closes.
    void apply();

private:
    GridView *m_view;
    int m_spalte;
    QTreeWidget *m_liste;
};
