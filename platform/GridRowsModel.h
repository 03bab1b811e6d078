#pragma once
// Read-only rows of a query, held in memory for the grid: every row is read
// at once, so filtering, sorting and grouping see the whole result.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class GridPgErgebnis;
class QSqlQuery;

class GridRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridRowsModel(QObject *parent = nullptr);
    ~GridRowsModel() override;

    // Reads all rows of an executed query; the field names come from its record.
    // A scrollable PostgreSQL query is read from its libpq result at once, and
    // each of its cells converted when it is read. The query is cleared then,
    // so that the driver's copy of the rows goes.
    void fill(QSqlQuery &query);
    void setRows(const QStringList &fieldNames, QVector<QVector<QVariant>> rows);
    void clear();

    int fieldIndex(const QString &fieldName) const; // without regard to case; -1 if absent
    QVariant value(int row, int column) const;
    // Asks the memory for a cell ahead of its use: first the cell, some rows
    // later (`characters`) the characters of its text.
    void prefetch(int row, int column, bool characters) const;
    // Whether the column holds the exact machine texts of numeric values read
    // from the database, which numericText() gives without building a value.
    bool hasNumericText(int column) const;
    QLatin1String numericText(int row, int column) const; // null for NULL

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    std::unique_ptr<GridPgErgebnis> m_pg; // instead of m_rows after a libpq fill
};
