/*
 * Writes a grid view's layout to a binary stream and applies such a stream back. The stream has a
 * header, a column count and one record per column, with filter and summary fields only when the
 * header's flag byte says so. Loading first parses and range-checks the whole stream and returns
 * false before anything on the view is touched. Only after that does it match records to the
 * view's columns by name and apply positions, visibility, widths, sort, grouping, summaries and
 * filters inside one proxy update.
 */
#include "platform/GridLayoutStream.h"

#include "platform/GridView.h"

#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <algorithm>
#include <map>

namespace {

constexpr quint32 Kennung = 0x4D52474C; // "MRGL"
constexpr quint16 Version = 1;
// Bits of the flag byte after the version, telling which optional parts each column record holds.
constexpr quint8 MitFilter = 1;
constexpr quint8 MitSummen = 2;
constexpr quint32 MaxSpalten = 10000;
constexpr quint32 MaxSchluessel = 100000;
constexpr qint32 MaxBreite = 10000;

// One column as read from a stream. The defaults of filterOp, footer and gruppe pass the range
// checks when the stream holds no filter or summaries.
struct GespeicherteSpalte {
    QString name;
    bool visible = true;
    qint32 width = 0;
    qint32 visualIndex = 0;
    qint8 sort = -1;
    qint32 groupIndex = -1;
    qint8 filterOp = -1;
    QString filterText;
    QSet<QString> kopfSchluessel;
    qint8 footer = 0;
    qint8 gruppe = 0;
};

// Both bounds are inclusive.
bool imBereich(qint8 wert, int von, int bis) {
    return wert >= von && wert <= bis;
}

} // namespace

namespace GridLayoutStream {

QByteArray speichern(const GridView &view, bool mitFilter, bool mitSummen) {
    QByteArray daten;
    QDataStream aus(&daten, QIODevice::WriteOnly);
    // The stream format is pinned, so the same bytes are written and read whatever Qt version
    // runs.
    aus.setVersion(QDataStream::Qt_6_4);
    aus << Kennung << Version << quint8((mitFilter ? MitFilter : 0) | (mitSummen ? MitSummen : 0));
    const GridProxy *proxy = view.proxy();
    const QList<int> gruppen = view.groupColumns();
    aus << quint32(view.columnCount());
    for (int i = 0; i < view.columnCount(); ++i) {
        const GridColumn &s = view.column(i);
        // The sort byte is -1 for an unsorted column, 0 for ascending and 1 for descending.
        const qint8 sort = proxy->sortColumn() == i
                               ? qint8(proxy->sortOrder() == Qt::DescendingOrder ? 1 : 0)
                               : qint8(-1);
        aus << s.name << s.visible << qint32(view.columnWidth(i)) << qint32(view.visualIndex(i))
            << sort << qint32(gruppen.indexOf(i));
        if (mitFilter) {
            const auto f = proxy->columnFilter(i);
            // An operator byte of -1 means there is no column filter; the header-filter keys
            // follow as a count and then the strings.
            aus << qint8(f ? int(f->op) : -1) << (f ? f->text : QString());
            const QSet<QString> schluessel = proxy->headerFilter(i);
            aus << quint32(schluessel.size());
            for (const QString &k : schluessel)
                aus << k;
        }
        if (mitSummen)
            aus << qint8(s.footerSumme) << qint8(s.groupSumme);
    }
    return daten;
}

bool laden(GridView &view, const QByteArray &stream, bool mitFilter, bool mitSummen) {
    QDataStream ein(stream);
    ein.setVersion(QDataStream::Qt_6_4);
    quint32 kennung = 0;
    quint16 version = 0;
    quint8 inhalt = 0;
    quint32 anzahl = 0;
    // A stream that is short or unreadable leaves the status not Ok, and the check below rejects
    // it.
    ein >> kennung >> version >> inhalt >> anzahl;
    if (ein.status() != QDataStream::Ok || kennung != Kennung || version != Version ||
        anzahl > MaxSpalten)
        return false;
    // Parsing follows the stream's own flags, whatever the caller asks for. Applying filter or
    // summaries needs both the flag and the request.
    const bool hatFilter = inhalt & MitFilter;
    const bool hatSummen = inhalt & MitSummen;
    QVector<GespeicherteSpalte> spalten(anzahl);
    for (GespeicherteSpalte &g : spalten) {
        ein >> g.name >> g.visible >> g.width >> g.visualIndex >> g.sort >> g.groupIndex;
        if (hatFilter) {
            quint32 n = 0;
            ein >> g.filterOp >> g.filterText >> n;
            if (n > MaxSchluessel)
                return false;
            // The loop stops early on a read error; the status check after the record then rejects
            // the stream.
            for (quint32 k = 0; k < n && ein.status() == QDataStream::Ok; ++k) {
                QString schluessel;
                ein >> schluessel;
                g.kopfSchluessel.insert(schluessel);
            }
        }
        if (hatSummen)
            ein >> g.footer >> g.gruppe;
        if (ein.status() != QDataStream::Ok || !imBereich(g.sort, -1, 1) ||
            !imBereich(g.filterOp, -1, int(GridFilterOperator::GroesserGleich)) ||
            !imBereich(g.footer, 0, int(GridSumme::Durchschnitt)) ||
            !imBereich(g.gruppe, 0, int(GridSumme::Durchschnitt)))
            return false;
    }
    // Trailing bytes after the last record make the stream invalid too.
    if (!ein.atEnd())
        return false;

    GridProxy *proxy = view.proxy();
    proxy->beginUpdate();
    // Stored columns whose name the view does not know are dropped here.
    QVector<QPair<int, const GespeicherteSpalte *>> bekannt;
    for (const GespeicherteSpalte &g : std::as_const(spalten)) {
        const int i = view.columnByName(g.name);
        if (i >= 0)
            bekannt << qMakePair(i, &g);
    }

    // The stored columns take the screen positions the view's stored columns hold now, in
    // their stored order; columns the stream does not know stay where the design put them.
    QVector<int> plaetze;
    // Example: known columns A, B and C sit now at screen positions 5, 1 and 3, and were stored at
    // 2, 7 and 0. The free places are sorted to [1, 3, 5], and C, A, B in stored order take them.
    for (const auto &[i, g] : std::as_const(bekannt))
        plaetze << view.visualIndex(i);
    std::sort(plaetze.begin(), plaetze.end());
    auto reihe = bekannt;
    std::stable_sort(reihe.begin(), reihe.end(), [](const auto &a, const auto &b) {
        return a.second->visualIndex < b.second->visualIndex;
    });
    for (int k = 0; k < reihe.size(); ++k)
        view.moveColumn(reihe[k].first, plaetze[k]);

    int sortSpalte = -1;
    Qt::SortOrder folge = Qt::AscendingOrder;
    std::map<qint32, int> gruppen;
    for (const auto &[i, g] : std::as_const(bekannt)) {
        view.setColumnVisible(i, g->visible);
        // A width is applied only when it is between 1 and MaxBreite; otherwise the current width
        // stays.
        if (g->width > 0 && g->width <= MaxBreite)
            view.setColumnWidth(i, g->width);
        // The first stored column with a sort direction wins; any later ones are ignored.
        if (g->sort >= 0 && sortSpalte < 0) {
            sortSpalte = i;
            folge = g->sort == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
        if (g->groupIndex >= 0)
            gruppen.emplace(g->groupIndex, i);
        if (mitSummen && hatSummen) {
            proxy->column(i).footerSumme = GridSumme(g->footer);
            proxy->column(i).groupSumme = GridSumme(g->gruppe);
        }
    }
    QList<int> gruppenSpalten;
    for (const auto &[_, i] : gruppen)
        gruppenSpalten << i;
    view.setGroupColumns(gruppenSpalten);
    // sortSpalte stays -1 when no known column was stored as sorted.
    view.sortBy(sortSpalte, folge);

    if (mitFilter && hatFilter) {
        // Existing filters are cleared only when the stream's filters are applied, so columns
        // without stored filters end up unfiltered.
        view.clearFilters();
        for (const auto &[i, g] : std::as_const(bekannt)) {
            if (g->filterOp >= 0)
                view.setColumnFilter(i, GridFilterOperator(g->filterOp), g->filterText);
            if (!g->kopfSchluessel.isEmpty())
                view.setHeaderFilter(i, g->kopfSchluessel);
        }
    }
    proxy->endUpdate();
    return true;
}

} // namespace GridLayoutStream
