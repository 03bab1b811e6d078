#pragma once
// The grid's own model over any source model. It puts together what its
// parts decide: which records pass (GridFilter), their order (GridSortierung),
// the groups with their sums (GridGruppierung), all over the cells derived
// once per fill (GridZellen). The model is a flat list of the rows the view
// shows: group rows, records and group footers, each group's content present
// only while the group is expanded (a tree view's own expansion is quadratic
// in the number of groups).

#include "platform/GridColumn.h"
#include "platform/GridFilter.h"
#include "platform/GridGruppierung.h"
#include "platform/GridSortierung.h"
#include "platform/GridStil.h"
#include "platform/GridZellen.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <optional>

enum class GridZeilenArt { Daten, Gruppe, GruppenFuss };

namespace GridRolle {
constexpr int Art = Qt::UserRole + 100;  // GridZeilenArt, as int for Qt's roles
constexpr int Wert = Qt::UserRole + 101; // the raw value of a data cell
constexpr int GruppenSchluessel = Qt::UserRole + 102;
} // namespace GridRolle

class GridProxy : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GridProxy(QObject *parent = nullptr);

    int addColumn(const GridColumn &spalte);
    const QVector<GridColumn> &columns() const { return m_spalten; }
    GridColumn &column(int i) { return m_spalten[i]; }
    const GridColumn &column(int i) const { return m_spalten[i]; }
    int columnByName(const QString &name) const;
    int columnByField(const QString &fieldName) const;

    void setSourceModel(QAbstractItemModel *quelle);
    QAbstractItemModel *sourceModel() const { return m_zellen.quelle(); }
    int sourceColumn(int spalte) const; // -1 for an unbound column or a field the source lacks
    int sourceFieldColumn(const QString &fieldName) const;

    // Raw value (bound field or computed expression) and shown text of a source row's cell.
    QVariant value(int quellZeile, int spalte) const;
    const GridZellen &cells() const { return m_zellen; }
    QString displayText(int quellZeile, int spalte) const;
    QString headerFilterKey(int quellZeile, int spalte) const;
    QStringList distinctHeaderKeys(int spalte) const;

    // Changes below rebuild the rows unless an update bracket is open.
    void beginUpdate();
    void endUpdate();
    void rebuild();
    void requestRebuild(); // rebuilds now, or at the end of the open update bracket

    void setFindText(const QString &text);
    QString findText() const { return m_filter.findText(); }
    // Empty text removes the condition; false when the text does not fit the column's kind.
    bool setColumnFilter(int spalte, GridFilterOperator op, const QString &text);
    std::optional<GridSpaltenFilter> columnFilter(int spalte) const;
    void setHeaderFilter(int spalte, const QSet<QString> &schluessel);
    QSet<QString> headerFilter(int spalte) const { return m_filter.headerFilter(spalte); }
    void clearFilters();
    // Off, the filter row's and header filters' conditions stay but pass every record.
    void setFilterEnabled(bool ja);
    bool isFilterEnabled() const { return m_filter.aktiv(); }
    QList<int> filteredColumns() const { return m_filter.spaltenMitFilter(); }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortSpalte; }
    Qt::SortOrder sortOrder() const { return m_sortFolge; }
    void setGroupColumns(const QList<int> &spalten);
    QList<int> groupColumns() const { return m_gruppenSpalten; }
    void setDateGrouping(int modus);
    int dateGrouping() const { return int(m_datumsGruppierung); }

    GridZeilenArt rowKind(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const; // -1 unless a data row
    // The record's row, when the record passes the filters and its groups are expanded.
    QModelIndex indexOfSourceRow(int quellZeile, int spalte = 0) const;
    bool passesFilters(int quellZeile) const;
    const QVector<int> &records() const { return m_sortiert; } // records passing, in order
    QString groupKey(const QModelIndex &index) const;
    int groupLevel(const QModelIndex &index) const; // the level of a group row or footer
    int groupRecordCount(const QModelIndex &index) const;
    // The records of a group row's group and its subgroups, in the shown order.
    QVector<int> groupRecords(const QModelIndex &index) const;
    // Off, a group row can take the focus but never the selection.
    void setGroupRowsSelectable(bool ja) { m_gruppenWaehlbar = ja; }

    // Expansion of group rows, kept by group key across rebuilds.
    bool isExpanded(const QModelIndex &index) const;
    void setExpanded(const QModelIndex &index, bool offen);
    void expandAll();
    void collapseAll();
    void expandOneLevel();               // every group row shown now opens one level
    void expandToRecord(int quellZeile); // opens the groups that hold the record
    void expandGroup(const QModelIndex &index); // opens a group row with all its subgroups

    // Every row of the grouped result in order, also those inside collapsed groups.
    struct Zeile {
        GridZeilenArt art;
        int ebene;         // the group level (records: the number of group columns)
        bool versteckt;    // inside a collapsed group
        bool zu;           // a collapsed group row
        int quellZeile;    // records only
        QModelIndex index; // the shown row, when shown
        QString text;      // group rows; group footers: the group's caption without its count
        GridSummen summen; // group footers
    };
    QVector<Zeile> allRows() const;

    std::optional<GridZahl> footerSum(int spalte) const;
    QString footerText(int spalte) const;
    std::optional<GridZahl> groupFooterSum(const QModelIndex &fussIndex, int spalte) const;
    QString groupFooterText(const QModelIndex &fussIndex, int spalte) const;

    // The column headers' colours and font.
    void setHeaderStyle(const GridStil &stil);

    void setEditable(bool ja) { m_editierbar = ja; }
    bool isEditable() const { return m_editierbar; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;

signals:
    void rebuilt();
    void sumsChanged();
    void filterChanged(); // a condition of the filter row or a header filter, or the switch

private:
    struct Eintrag {
        GridZeilenArt art;
        int gruppe;     // the group row's or footer's group; the record's group
        int quellZeile; // records only
    };

    void quelleNeu();                                     // the source's rows or cells changed
    void inhalt(int gruppe, QVector<Eintrag> &aus) const; // a group's shown content
    void sichtbarNeu();
    void positionenNeu();
    void offenSetzen(const QSet<QString> &offen);
    const Eintrag *eintrag(const QModelIndex &index) const;
    QString gruppenText(int gruppe) const;
    void quelleGeaendert(const QModelIndex &oben, const QModelIndex &unten);

    QVector<GridColumn> m_spalten;
    GridZellen m_zellen{m_spalten};
    GridFilter m_filter{m_zellen, m_spalten};
    GridSortierung m_sortierung{m_zellen, m_spalten};
    GridGruppierung m_gruppierung{m_zellen, m_spalten};
    QList<QMetaObject::Connection> m_verbindungen;

    int m_sortSpalte = -1;
    Qt::SortOrder m_sortFolge = Qt::AscendingOrder;
    QList<int> m_gruppenSpalten;
    GridDatumsGruppierung m_datumsGruppierung = GridDatumsGruppierung::Datum;
    bool m_editierbar = false;
    bool m_gruppenWaehlbar = true;
    GridStil m_kopfStil;

    int m_klammer = 0;
    bool m_ausstehend = false;
    QVector<int> m_sortiert;
    QVector<Eintrag> m_zeilen; // the shown rows
    QVector<int> m_sichtZeile; // source row -> shown row, -1 when not shown
    QSet<QString> m_offen;     // keys of expanded groups
};
