#pragma once
// The baseline of bench_grid's steps from memory: the same rows in a plain
// QTreeView with little code for each step: a table model of the rows' texts
// and the order of the rows it shows, found by a plain search of the texts,
// sorted by German collation keys, grouped through a two-level model.

#include <QApplication>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace SchlichteListe {

// One run of fill, find `suche`, clear, sort by `spalte` and group by it over
// the columns `zeigen` of `daten`; the milliseconds of each step, each up to
// the view's first paint. (Expanding every group takes QTreeView seconds at
// 100,000 rows, so that step has no baseline.)
std::vector<double> lauf(QApplication &app, const QVector<QVector<QVariant>> &daten,
                         const QList<int> &zeigen, const QString &suche, int spalte);

} // namespace SchlichteListe
