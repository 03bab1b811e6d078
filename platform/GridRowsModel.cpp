#include "platform/GridRowsModel.h"

#include "platform/GridPgErgebnis.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <malloc.h>

GridRowsModel::GridRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

GridRowsModel::~GridRowsModel() = default;

void GridRowsModel::fill(QSqlQuery &query) {
    const QSqlRecord record = query.record();
    beginResetModel();
    // The reset ends however the reading ends. The rows before are gone by
    // then: a read that throws leaves none rather than a part of the new ones.
    bool gelesen = false;
    const auto ende = qScopeGuard([&] {
        if (!gelesen) {
            m_fields.clear();
            m_rows.clear();
            m_pg.reset();
        }
        endResetModel();
    });
    // The rows before go first, so that the new ones may take their memory.
    m_fields.clear();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    m_rows.clear();
    m_pg.reset();
    m_pg = GridPgErgebnis::lesen(query);
    if (!m_pg) {
        if (query.size() > 0)
            m_rows.reserve(query.size());
        while (query.next()) {
            QVector<QVariant> row(m_fields.size());
            for (int i = 0; i < m_fields.size(); ++i)
                row[i] = query.value(i);
            m_rows.push_back(std::move(row));
        }
    }
    // The driver keeps its copy of every row until the query is reset, which
    // finish() does not do: more than the rows held here.
    query.clear();
    // The driver's result lay in many small blocks among those the rows now
    // hold: glibc keeps such freed pages resident until asked to return them.
    malloc_trim(0);
    gelesen = true;
}

void GridRowsModel::setRows(const QStringList &fieldNames, QVector<QVector<QVariant>> rows) {
    beginResetModel();
    m_fields = fieldNames;
    m_rows = std::move(rows);
    m_pg.reset();
    endResetModel();
}

void GridRowsModel::clear() {
    setRows({}, {});
}

int GridRowsModel::fieldIndex(const QString &fieldName) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GridRowsModel::value(int row, int column) const {
    return m_pg ? m_pg->wert(row, column) : m_rows[row][column];
}

void GridRowsModel::prefetch(int row, int column, bool characters) const {
    if (m_pg) {
        m_pg->vorladen(row, column, characters);
        return;
    }
    const QVariant &cell = m_rows[row][column];
    if (!characters)
        __builtin_prefetch(&cell);
    else if (cell.typeId() == QMetaType::QString)
        __builtin_prefetch(static_cast<const QString *>(cell.constData())->constData());
}

bool GridRowsModel::hasNumericText(int column) const {
    return m_pg && m_pg->zahlTexte(column);
}

QLatin1String GridRowsModel::numericText(int row, int column) const {
    return m_pg->zahlText(row, column);
}

int GridRowsModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return m_pg ? m_pg->zeilen() : int(m_rows.size());
}

int GridRowsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant GridRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant GridRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
