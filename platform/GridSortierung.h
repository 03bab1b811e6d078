#pragma once
// The order of the records. Each key column gets one rank per cell, computed
// once per fill: empty cells first, then numbers by value, then dates by
// value, then texts in German collation of what the grid shows (each distinct
// text collated once). Sorting then compares integers, and stays stable.

#include <QList>
#include <QPair>
#include <QVector>
#include <unordered_map>

class GridZellen;
struct GridColumn;

class GridSortierung {
public:
    explicit GridSortierung(const GridZellen &zellen, const QVector<GridColumn> &spalten);

    struct Schluessel {
        int spalte;
        bool absteigend;
    };
    void sortieren(QVector<int> &zeilen, const QList<Schluessel> &schluessel) const;

private:
    const QVector<int> &raenge(int spalte) const;

    const GridZellen &m_zellen;
    const QVector<GridColumn> &m_spalten;
    mutable std::unordered_map<int, QVector<int>> m_raenge;
    // Of a text column whose distinct texts collate alike (differ in case alone):
    // per row, the place of its text in order of first appearance, 0 for others.
    mutable std::unordered_map<int, QVector<int>> m_folgen;
    mutable quint64 m_stand = 0;
};
