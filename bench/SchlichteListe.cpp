/*
 * Times a baseline of the grid's steps on a plain QTreeView. Tabelle converts the chosen columns
 * of every row to strings once and keeps folge, the row indexes it shows and their order; finden,
 * alle and sortieren only rebuild folge inside a model reset. Gruppen groups Tabelle's rows in
 * their current order by runs of equal text in one column, referring to Tabelle's texts. lauf
 * performs fill, find, clear, sort and group, each timed by Bench::bisGemalt up to the paint.
 */
#include "bench/SchlichteListe.h"

#include "bench/BenchDb.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QStringMatcher>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

namespace SchlichteListe {

namespace {

using Texte = QVector<QStringList>;

// The shown columns' texts, made once as a plain model keeps them, and the
// rows shown in their order.
class Tabelle : public QAbstractTableModel {
public:
    // zeigen indexes each row's fields: {2,0} makes field 2 the first column and field 0 the
    // second.
    Tabelle(const QVector<QVector<QVariant>> &daten, const QList<int> &zeigen) {
        texte.reserve(daten.size());
        for (const QVector<QVariant> &zeile : daten) {
            QStringList t;
            t.reserve(zeigen.size());
            for (int s : zeigen)
                t << zeile[s].toString();
            texte << t;
        }
        // Starts with every row shown in data order.
        alle();
    }
    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : int(folge.size());
    }
    int columnCount(const QModelIndex &) const override {
        // Every row has zeigen.size() texts, so the first row gives the count.
        return texte.isEmpty() ? 0 : int(texte[0].size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        // The view's row is mapped through folge to the underlying row.
        return role == Qt::DisplayRole ? texte[folge[size_t(index.row())]][index.column()]
                                       : QVariant();
    }
    void alle() {
        beginResetModel();
        folge.resize(size_t(texte.size()));
        std::iota(folge.begin(), folge.end(), 0);
        endResetModel();
    }
    void finden(const QString &suche) {
        beginResetModel();
        folge.clear();
        // A row is kept when any of its columns contains suche, ignoring case. The found rows
        // return to data order, which drops an earlier sort.
        const QStringMatcher muster(suche, Qt::CaseInsensitive);
        for (int z = 0; z < texte.size(); ++z)
            if (std::any_of(texte[z].begin(), texte[z].end(),
                            [&](const QString &t) { return muster.indexIn(t) >= 0; }))
                folge.push_back(z);
        endResetModel();
    }
    // German collation through each row's sort key, computed once.
    void sortieren(int spalte) {
        // Keys are made for every row of texte, indexed by row, but only the rows now in folge are
        // reordered. stable_sort keeps equal keys in their previous order.
        beginResetModel();
        const QCollator deutsch(QLocale(QLocale::German, QLocale::Germany));
        std::vector<QCollatorSortKey> schluessel;
        schluessel.reserve(size_t(texte.size()));
        for (const QStringList &t : std::as_const(texte))
            schluessel.push_back(deutsch.sortKey(t[spalte]));
        std::stable_sort(folge.begin(), folge.end(), [&](int a, int b) {
            return schluessel[size_t(a)] < schluessel[size_t(b)];
        });
        endResetModel();
    }

    Texte texte;
    std::vector<int> folge;
};

// Groups at the top, their rows below; a row's internal id is its group + 1.
class Gruppen : public QAbstractItemModel {
public:
    // `tabelle` is sorted by `spalte`.
    Gruppen(const Tabelle &tabelle, int spalte) : m_texte(tabelle.texte) {
        for (int z : tabelle.folge) {
            const QString &name = m_texte[z][spalte];
            // A group starts whenever the name differs from the previous row's, so unsorted names
            // A, A, B, A would give groups A(2), B(1), A(1).
            if (m_gruppen.empty() || m_gruppen.back().first != name)
                m_gruppen.push_back({name, {}});
            m_gruppen.back().second.push_back(z);
        }
    }
    QModelIndex index(int row, int column, const QModelIndex &parent) const override {
        // Top-level items carry id 0, and children carry their group's row + 1: a child of group 3
        // has id 4, which parent() turns back into row 3.
        return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : 0);
    }
    QModelIndex parent(const QModelIndex &child) const override {
        return child.internalId() ? createIndex(int(child.internalId() - 1), 0, quintptr(0))
                                  : QModelIndex();
    }
    int rowCount(const QModelIndex &parent) const override {
        if (!parent.isValid())
            return int(m_gruppen.size());
        // Rows inside a group have no children of their own.
        return parent.internalId() ? 0 : int(m_gruppen[size_t(parent.row())].second.size());
    }
    int columnCount(const QModelIndex &) const override {
        return m_texte.isEmpty() ? 0 : int(m_texte[0].size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (!index.internalId())
            return index.column() == 0 ? m_gruppen[size_t(index.row())].first : QVariant();
        const int zeile = m_gruppen[size_t(index.internalId() - 1)].second[size_t(index.row())];
        return m_texte[zeile][index.column()];
    }

private:
    // Refers to Tabelle's texts, so the Tabelle must outlive this model.
    const Texte &m_texte;
    std::vector<std::pair<QString, std::vector<int>>> m_gruppen;
};

} // namespace

std::vector<double> lauf(QApplication &app, const QVector<QVector<QVariant>> &daten,
                         const QList<int> &zeigen, const QString &suche, int spalte) {
    std::vector<double> zeit;
    const auto schritt = [&](const std::function<void()> &tun) {
        zeit.push_back(Bench::bisGemalt(app, tun));
    };
    QTreeView view;
    view.setUniformRowHeights(true);
    view.resize(1200, 700);
    view.show();
    app.processEvents();
    std::unique_ptr<Tabelle> tabelle;
    // Declared after tabelle, so it is destroyed first, while the texts it refers to still exist.
    std::unique_ptr<Gruppen> gruppen;
    // Turns spalte, a field index into daten, into the model column that shows it.
    const int x = int(zeigen.indexOf(spalte));
    schritt([&] {
        tabelle = std::make_unique<Tabelle>(daten, zeigen);
        view.setModel(tabelle.get());
    });
    schritt([&] { tabelle->finden(suche); });
    schritt([&] { tabelle->alle(); });
    schritt([&] { tabelle->sortieren(x); });
    // The rows are sorted by the group's column, as in the grid's run.
    schritt([&] {
        // Built after the sort step, so folge is already ordered by column x, as the grouping
        // needs.
        gruppen = std::make_unique<Gruppen>(*tabelle, x);
        view.setModel(gruppen.get());
    });
    return zeit;
}

} // namespace SchlichteListe
