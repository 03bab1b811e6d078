#pragma once
// Which records pass: the find panel's text over the shown columns, the
// filter row's conditions and the header filters' ticked values. Text
// conditions are decided once per distinct text of a column, not per cell.

#include "platform/GridColumn.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

class GridZellen;

struct GridSpaltenFilter {
    GridFilterOperator op = GridFilterOperator::Enthaelt;
    QString text;
    std::optional<QVariant> wert; // the text read for the column's kind; empty when malformed
};

class GridFilter {
public:
    GridFilter(const GridZellen &zellen, const QVector<GridColumn> &spalten);

    // Each setter returns whether the conditions changed.
    bool setFindText(const QString &text);
    QString findText() const { return m_suchText; }
    // Empty text removes the condition; *gueltig tells whether the text fits the column's kind.
    bool setColumnFilter(int spalte, GridFilterOperator op, const QString &text, bool *gueltig);
    std::optional<GridSpaltenFilter> columnFilter(int spalte) const;
    void setHeaderFilter(int spalte, const QSet<QString> &schluessel);
    QSet<QString> headerFilter(int spalte) const { return m_kopfFilter.value(spalte); }
    void clear();
    // Off, the filter row's and the header filters' conditions are kept but
    // let every row pass; the find text still applies.
    bool setAktiv(bool aktiv);
    bool aktiv() const { return m_aktiv; }
    bool hatBedingungen() const { return !m_spaltenFilter.isEmpty() || !m_kopfFilter.isEmpty(); }
    QList<int> spaltenMitFilter() const; // columns with a condition, in column order

    // The source rows that pass, in source order.
    QVector<int> durchlassen() const;

    QString headerFilterKey(int zeile, int spalte) const;
    QStringList distinctHeaderKeys(int spalte) const;

private:
    using Treffer = std::vector<char>; // per distinct text of a column: whether it passes
    Treffer textTreffer(
        int spalte,
        const std::function<bool(const QString &gefaltet, const QString &text)> &passt) const;
    void nachKopfFilter(QVector<int> &zeilen, int spalte, const QSet<QString> &schluessel) const;
    void nachSpaltenFilter(QVector<int> &zeilen, int spalte, const GridSpaltenFilter &f) const;
    void nachSuchText(QVector<int> &zeilen) const;
    bool istDatum(int spalte) const;

    const GridZellen &m_zellen;
    const QVector<GridColumn> &m_spalten;
    QString m_suchText;
    QHash<int, GridSpaltenFilter> m_spaltenFilter;
    QHash<int, QSet<QString>> m_kopfFilter;
    bool m_aktiv = true;
};
