// The invoice list over 100,000 invoices, all of the last twelve months, so
// that the list shows every one: its first open, from a new window to the
// grid showing its first rows (the first-load delay left out), with the heap
// it then holds per row; a refresh, the pre-filter "Alle", then a few quick
// filters. Each step beside a raw libpq fetch of the statement the window
// ran, medians of 5 runs, and the goal beside each figure.

#include "bench/BenchDb.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "platform/GridView.h"
#include "records/Rechnung.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Every tenth invoice a draft without number; dates spread over the last
// twelve months.
const char *const Rechnungen =
    "insert into auftrag (art, r_art, status, nummer, r_datum, created_at, name, "
    "bauvorhaben, summe, netto, mwst_wert, brutto, r_bezahlt) "
    "select 'R', 'R', case when g % 10 = 0 then 1 else 4 end, "
    "case when g % 10 = 0 then null else 2630000 + g end, "
    "case when g % 10 = 0 then null else current_date - (g % 365) end, "
    "current_date - (g % 365), 'Kunde ' || (g % 3000), 'Projekt ' || g, "
    "100 + g % 1000, 100 + g % 1000, 19, 119 + g % 1000, g % 2 "
    "from generate_series(1, 100000) g; analyze auftrag;";

constexpr int Runs = 5;
constexpr double GoalRatio = 1.5;    // the window beside the raw fetch
constexpr double GoalBytesRow = 400; // heap the open list holds per row

void report(const QString &label, int rows, double window, double raw) {
    std::printf("%-30s %7d rows   window %7.1f ms   raw libpq %7.1f ms   ratio %5.2fx"
                "   goal <= %.2fx\n",
                qPrintable(label), rows, window, raw, raw > 0 ? window / raw : 0.0, GoalRatio);
    Bench::figure(qPrintable("invoice list " + label), window, "ms", raw, "<= 1.5x raw fetch",
                  raw > 0 && window / raw <= GoalRatio);
}

// `before` runs untimed ahead of each timed `step`. Every other run fetches
// raw before the step instead of after it, so that neither side always meets
// the caches the other has just warmed.
void measure(BenchDb &bank, TForm_Rechnung &w, const QString &label,
             const std::function<void()> &before, const std::function<void()> &step) {
    std::vector<double> window, raw;
    int rows = 0;
    QString sql;
    QStringList values;
    for (int run = 0; run < Runs; ++run) {
        const bool rawFirst = run % 2 == 1;
        before();
        QApplication::processEvents();
        if (rawFirst)
            raw.push_back(bank.rawFetch(sql, values, &rows));
        QElapsedTimer timer;
        timer.start();
        step();
        QApplication::processEvents(); // the grid paints its first rows
        window.push_back(Bench::ms(timer));
        if (!rawFirst) {
            values.clear();
            sql = BenchDb::statement(w, values);
            raw.push_back(bank.rawFetch(sql, values, &rows));
        }
    }
    report(label, w.View_Basis_->recordCount(), Bench::median(window), Bench::median(raw));
    if (rows != w.View_Basis_->recordCount())
        std::printf("  the raw fetch read %d rows\n", rows);
    std::fflush(stdout);
}

// A new window each run, as the user opens the list: the process's first
// open apart, since it also pays for what a process does once.
void firstOpen(BenchDb &bank) {
    std::vector<double> window, raw, held;
    int rows = 0, shown = 0;
    double first = 0;
    for (int run = 0; run < Runs; ++run) {
        const qint64 before = Bench::heapBytes();
        QElapsedTimer timer;
        timer.start();
        auto w = std::make_unique<TForm_Rechnung>();
        w->resize(1200, 800);
        w->show();
        w->datenlesen();
        w->Timer_FirstStart->stop();
        w->MyRefreshForm(false);       // what the first-load timer runs
        QApplication::processEvents(); // the grid paints its first rows
        window.push_back(Bench::ms(timer));
        if (run == 0)
            first = window.back();
        shown = w->View_Basis_->recordCount();
        held.push_back(double(Bench::heapBytes() - before) / std::max(shown, 1));
        raw.push_back(bank.rawFetch(*w, &rows));
    }
    report(QStringLiteral("first open (new window)"), shown, Bench::median(window),
           Bench::median(raw));
    std::printf("%-30s %7.1f ms, the process's first\n", "", first);
    std::printf("%-30s %7.0f bytes per row held by the open window   goal <= %.0f\n", "memory",
                Bench::median(held), GoalBytesRow);
    Bench::figure("invoice list memory per row", Bench::median(held), "bytes", 0, "<= 400 bytes",
                  Bench::median(held) <= GoalBytesRow);
    if (rows != shown)
        std::printf("  the raw fetch read %d rows\n", rows);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    BenchDb bank(QStringLiteral("b_rechnungsliste"));
    if (!bank.ok() || !bank.run(QString::fromLatin1(Rechnungen)))
        return 1;
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();
    DM_Lookup = new TDM_Lookup(&app);

    std::printf("invoice list over 100,000 invoices, medians of %d runs\n", Runs);
    firstOpen(bank);
    TForm_Rechnung w;
    w.resize(1200, 800);
    w.show();
    w.datenlesen();
    w.Timer_FirstStart->stop();
    const auto nichts = [] {};
    measure(bank, w, QStringLiteral("refresh \"letzten 12 Monate\""), nichts,
            [&w] { w.MyRefreshForm(false); }); // what the first-load timer runs
    measure(
        bank, w, QStringLiteral("pre-filter \"Alle\""), [&w] { w.VorFilter_1->setCurrentIndex(0); },
        [&w] { w.VorFilter_1->setCurrentIndex(1); });
    for (const auto &[edit, wert] :
         {std::pair{w.FilterText_3, "Kunde 12"}, std::pair{w.FilterText_1, "26300"},
          std::pair{w.FilterText_2, "zzz"}}) {
        measure(
            bank, w, QStringLiteral("quick filter \"%1\"").arg(QString::fromUtf8(wert)),
            [&w] {
                for (QLineEdit *e : {w.FilterText_1, w.FilterText_2, w.FilterText_3})
                    e->clear();
            },
            [edit, wert] {
                edit->setText(QString::fromUtf8(wert));
                QTest::keyClick(edit, Qt::Key_Return);
            });
    }
    return 0;
}
