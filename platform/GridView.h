#pragma once
// One grid view: the table of a grid over a source model, with the find
// panel above it, the optional filter row under the header, header filter
// pop-ups, grouping, the footer summary strip and the custom-draw hook.

#include "platform/GridColumn.h"
#include "platform/GridProxy.h"
#include "platform/GridStil.h"
#include "platform/GridZelle.h"

#include <QItemSelectionModel>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QTimer;
class QTreeView;
class GridHeader;
class GridFooter;
class GridDelegate;
class GridFilterBox;
class GridZeilenAnzeiger;

// The German name of a filter operator, as the filter row's menu and the filter box show it.
QString gridFilterOperatorName(GridFilterOperator op);

class GridView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit GridView(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Design.
    int addColumn(const GridColumn &spalte);
    int columnCount() const { return int(m_proxy->columns().size()); }
    const GridColumn &column(int i) const { return m_proxy->column(i); }
    int columnByName(const QString &name) const { return m_proxy->columnByName(name); }
    int columnByField(const QString &feld) const { return m_proxy->columnByField(feld); }
    void setColumnCaption(int spalte, const QString &caption);
    void setColumnExpression(int spalte, const QString &ausdruck);
    void setColumnFieldName(int spalte, const QString &feld);
    void setColumnCustomizable(int spalte, bool ja);
    void setColumnVisible(int spalte, bool sichtbar);
    bool isColumnVisible(int spalte) const { return column(spalte).visible; }
    void setColumnWidth(int spalte, int breite);
    int columnWidth(int spalte) const;
    int visualIndex(int spalte) const;
    void moveColumn(int spalte, int neueSichtPosition);
    QList<int> columnsInOrder() const; // every column, in screen order
    QList<int> visibleColumnsInOrder() const;
    void setColumnSummaries(int spalte, GridSumme fuss, GridSumme gruppe);

    void setSourceModel(QAbstractItemModel *quelle);
    QAbstractItemModel *sourceModel() const { return m_proxy->sourceModel(); }
    GridProxy *proxy() const { return m_proxy; }
    QTreeView *treeView() const { return m_tree; }
    GridHeader *header() const { return m_header; }
    GridFooter *footer() const { return m_footer; }
    GridFilterBox *filterBox() const { return m_filterBox; }

    // Styles of the column headers, the group rows and the filter box's text.
    void setHeaderStyle(const GridStil &stil);
    void setGroupRowStyle(const GridStil &stil);
    void setFilterBoxStyle(const GridStil &stil);

    // Options.
    void setEditable(bool ja);
    bool isEditable() const { return m_proxy->isEditable(); }
    // Off, also the tick boxes go.
    void setMultiSelect(bool ja);
    // Multi-selection by tick boxes in the row indicator for data and group
    // rows: the ticked data rows are the selection, a group row's tick stands
    // for its records. Ctrl and Shift select as before; Space ticks the focused row.
    // The row indicator comes with the ticks and goes with them.
    void setSelectionTicks(bool ja);
    bool hasSelectionTicks() const;
    // A shown row's tick; none for group footers and without tick boxes.
    std::optional<Qt::CheckState> tickState(int zeile) const;
    // A data row's tick toggles; a group row ticks all its records (opening
    // the group) or, when all are ticked, none.
    void toggleTick(int zeile);
    void setColumnSortingEnabled(bool ja);
    void setFooterVisible(bool ja);
    bool isFooterVisible() const;
    void setFindPanelVisible(bool ja);
    bool isFindPanelVisible() const;
    QLineEdit *findEdit() const { return m_suchFeld; }
    void setFindDelay(int ms);
    void setFilterRowVisible(bool ja);
    bool isFilterRowVisible() const;
    void setHeaderFilterEnabled(bool ja);
    bool isHeaderFilterEnabled() const;
    void setFilterDelay(int ms);
    // Whether the user may group by a column through the header's menu.
    void setGroupingEnabled(bool ja) { m_gruppieren = ja; }
    // Columns fitted to the view's width: those resizable by it share the room
    // the others leave.
    void setColumnAutoWidth(bool ja);
    // The strip left of the table that marks the focused row.
    void setRowIndicatorVisible(bool ja);
    bool isRowIndicatorVisible() const;
    void setCellAutoHeight(bool ja);
    bool cellAutoHeight() const { return m_autoHoehe; }
    void setDateGrouping(int modus) { m_proxy->setDateGrouping(modus); }
    int dateGrouping() const { return m_proxy->dateGrouping(); }

    // Filtering; filter-row texts are applied after the delay or at once by applyPendingFilters.
    void setFindText(const QString &text);
    QString findText() const { return m_proxy->findText(); }
    QLineEdit *filterRowEdit(int spalte) const;
    GridFilterOperator filterRowOperator(int spalte) const { return m_filterOp.value(spalte); }
    void setFilterRowOperator(int spalte, GridFilterOperator op);
    void setColumnFilter(int spalte, GridFilterOperator op, const QString &text);
    void setHeaderFilter(int spalte, const QSet<QString> &schluessel);
    void clearFilters();
    // Off, the filter row's and header filters' conditions are kept but pass every record.
    void setFilterEnabled(bool ja);
    bool isFilterEnabled() const { return m_proxy->isFilterEnabled(); }
    void applyPendingFilters();
    QWidget *showHeaderFilterPopup(int spalte); // the open pop-up, owned by the view
    // The header's context menu: grouping by the column, expand and collapse, the column chooser.
    QMenu *createHeaderMenu(int spalte, QWidget *eltern);
    // The footer's menu (`fusszeile`) or a group row's: the column's summary kind, and
    // for group rows expand and collapse.
    QMenu *createSummaryMenu(int spalte, bool fusszeile, QWidget *eltern);

    // Sorting and grouping.
    void sortBy(int spalte, Qt::SortOrder folge);
    void setGroupColumns(const QList<int> &spalten);
    QList<int> groupColumns() const { return m_proxy->groupColumns(); }
    void expandAll();
    void collapseAll();
    void expandOneLevel();

    // Rows as the view shows them: index counts every shown row from 0, group rows included.
    int viewRowCount() const;
    QModelIndex viewRow(int zeile) const;
    int viewRowOf(const QModelIndex &index) const;
    int focusedRowIndex() const;
    void focusRow(int zeile);
    QList<int> selectedRowIndexes() const;
    void selectRows(int erste, int anzahl);
    int recordCount() const { return int(m_proxy->records().size()); }

    // The current record, like a dataset's cursor: it may sit on a record the view does not show.
    int currentRecord() const { return m_aktuell; }
    // Moves the current record, focuses and highlights its row; false when the record is not shown.
    bool setCurrentRecord(int quellZeile);

    using CustomDraw = std::function<void(const GridZelle &, GridCanvas &)>;
    void setCustomDraw(CustomDraw hook) { m_zeichnen = std::move(hook); }
    const CustomDraw &customDraw() const { return m_zeichnen; }

    // The view's layout as a versioned binary stream (see GridLayoutStream).
    QByteArray saveLayout(bool mitFilter, bool mitSummen) const;
    bool restoreLayout(const QByteArray &stream, bool mitFilter, bool mitSummen);

signals:
    void cellClicked(int spalte, int quellZeile, const QString &text);
    void cellDoubleClicked(int spalte, int quellZeile);
    void selectionChanged();
    void currentRecordChanged(int quellZeile);
    void entered();

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    // The view's parts, in the order the constructor builds them.
    void tabelleBauen();
    void suchLeisteBauen();
    void tabelleVerbinden();
    void kopfVerbinden();
    void operatorMenue(int spalte);

    void neuAufgebaut();
    void filterZeileAnwenden();
    void spaltenBreiteGeaendert();
    void breitenModusSetzen(int spalte);
    void kopfMenue(const QPoint &pos);
    QVector<int> selectedRecords() const;
    void selectRecords(const QVector<int> &saetze, QItemSelectionModel::SelectionFlags art);

    GridProxy *m_proxy;
    QTreeView *m_tree;
    GridHeader *m_header;
    GridFooter *m_footer;
    GridFilterBox *m_filterBox;
    GridDelegate *m_delegate;
    GridZeilenAnzeiger *m_anzeiger = nullptr;
    QWidget *m_suchLeiste;
    QLineEdit *m_suchFeld;
    QTimer *m_suchTimer;
    QTimer *m_filterTimer;
    QVector<GridFilterOperator> m_filterOp;
    CustomDraw m_zeichnen;
    int m_tag = 0;
    int m_aktuell = -1;
    int m_aktuellVorher = -1;
    bool m_autoHoehe = false;
    bool m_gruppieren = true;
    bool m_autoBreite = false;
    bool m_anzeigerOhneTicks = false; // whether the strip was shown before the ticks came
};
