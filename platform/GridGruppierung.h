#pragma once
// Groups of the sorted records by one or more columns: consecutive records
// that show the same text (dates: the same day, month, ... as the date
// grouping mode says) form a group. Each group knows its record count and the
// sums of its group footer; group 0 is the root and holds the footer sums.

#include "platform/GridColumn.h"

#include <QList>
#include <QVector>
#include <optional>
#include <vector>

class GridZellen;

// The grid's date grouping modes, as numbered in stored layouts.
enum class GridDatumsGruppierung {
    Standard = 0,
    DatumZeit = 1,
    RelativZuHeute = 2,
    Stunde = 3,
    Datum = 4,
    Monat = 5,
    Jahr = 6,
};

// A footer's sums, per column where the column sums. Only the summing
// columns hold a value, and the groups of a grouping share the list of them
// and one list of all their values: a list of many small groups keeps and
// clears little per group.
class GridSummen {
public:
    GridSummen() = default;
    // `werte` holds one value per column in `spalten`, which is ascending,
    // from `von` on.
    GridSummen(QVector<int> spalten, QVector<std::optional<GridZahl>> werte, qsizetype von = 0)
        : m_spalten(std::move(spalten)), m_werte(std::move(werte)), m_von(von) {}
    std::optional<GridZahl> value(int spalte) const;

private:
    QVector<int> m_spalten;
    QVector<std::optional<GridZahl>> m_werte;
    qsizetype m_von = 0;
};

struct GridGruppe {
    int parent = -1;
    int row = 0; // the place among the parent's subgroups
    int level = -1;
    QString key; // the parent's key, a separator and the group's own key
    QString text;
    QVector<int> untergruppen;
    QVector<int> zeilen; // the records of a group of the last level
    int anzahl = 0;      // records in the group and its subgroups
    bool fuss = false;
    GridSummen summen;
};
// Its members move as plain bytes: the list of many groups grows without moving each one.
Q_DECLARE_TYPEINFO(GridGruppe, Q_RELOCATABLE_TYPE);

class GridGruppierung {
public:
    GridGruppierung(const GridZellen &zellen, const QVector<GridColumn> &spalten);

    void bilden(const QVector<int> &sortiert, const QList<int> &spalten,
                GridDatumsGruppierung modus);
    void summenNeu();

    const QVector<GridGruppe> &gruppen() const { return m_gruppen; }
    const GridGruppe &gruppe(int i) const { return m_gruppen[i]; }
    int gruppeVon(int quellZeile) const; // -1 when the record is filtered out
    int tiefe() const { return int(m_gruppenSpalten.size()); }

private:
    void teilen(int gruppe, int von, int bis, int ebene);
    qint64 gleichheit(int zeile, int spalte) const;
    QString gruppenWert(int zeile, int spalte, QString *schluessel) const;
    struct Sammlung; // what one column's summary needs of a set of records
    // Into each shown record's group of the last level, or all into the first.
    void sammeln(std::vector<Sammlung> &je, int spalte, GridSumme art, bool nurWurzel) const;

    const GridZellen &m_zellen;
    const QVector<GridColumn> &m_spalten;
    QList<int> m_gruppenSpalten;
    GridDatumsGruppierung m_modus = GridDatumsGruppierung::Datum;
    const QVector<int> *m_sortiert = nullptr; // while building
    bool m_fuss = false;
    QVector<GridGruppe> m_gruppen;
    QVector<int> m_gruppeVon;
};
