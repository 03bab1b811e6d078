// The invoice list over 100,000 invoices, all of the last twelve months, so
// that the list shows every one: its first open, from a new window to the
// grid showing its first rows, with the first-load timer's wait as its own
// part, and the resident memory it then holds per row beside a libpq
// result's own; a refresh, the pre-filter "Alle", then a few quick filters.
// Each step in turns with a raw libpq fetch of the statement the window ran
// over a warm connection, five pairs, and the goal beside each figure.

#include "bench/BenchDb.h"
#include "bench/ListeOeffnen.h"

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
#include <libpq-fe.h>
#include <memory>

namespace {

constexpr int Runs = 5;
constexpr double GoalRatio = 1.5;    // the window beside the raw fetch
constexpr double GoalBytesRow = 400; // resident memory the open list holds per row

// `before` runs untimed ahead of each timed `step`, which is paired with a
// raw fetch of the statement the window then ran.
void measure(BenchDb &bank, TForm_Rechnung &w, const QString &label,
             const std::function<void()> &before, const std::function<void()> &step) {
    int rows = 0;
    const Bench::Paare p = Bench::paare(
        Runs,
        [&] {
            before();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            step();
            QApplication::processEvents(); // the grid paints its first rows
            return Bench::ms(timer);
        },
        [&] { return bank.rawFetch(w, &rows); });
    std::printf("%-30s %7d rows   window %7.1f ms   raw libpq %7.1f ms   ratio %5.2fx\n",
                qPrintable(label), w.View_Basis_->recordCount(), Bench::median(p.a),
                Bench::median(p.b), p.ratio());
    Bench::figure(qPrintable("invoice list " + label), p, "ms", "<= 1.5x raw fetch",
                  p.ratio() <= GoalRatio);
    if (rows != w.View_Basis_->recordCount())
        std::printf("  the raw fetch read %d rows\n", rows);
    std::fflush(stdout);
}

// A new window as the user opens the list, up to its rows painted.
Bench::Geoeffnet oeffnen() {
    return Bench::listeOeffnen([] { return new TForm_Rechnung; });
}

// Every run a new window; the process's first open apart, since it also pays
// for what a process does once.
void firstOpen(BenchDb &bank) {
    int shown = 0;
    std::unique_ptr<TForm_Basis_MDI_Grid> last;
    const auto [held, rawHeld] = [&] {
        const Bench::Geoeffnet first = oeffnen();
        std::printf("%-30s %7.1f ms, the process's first, %.1f ms of it to the timer\n",
                    "first open (new window)", first.gesamt, first.bisFeuer);
        QStringList values;
        const QString sql = BenchDb::statement(*first.fenster, values);
        PGresult *result = nullptr;
        const auto raw = Bench::resident([&] {
            result = bank.rawResult(sql, values);
            return PQntuples(result);
        });
        PQclear(result);
        std::unique_ptr<TForm_Basis_MDI_Grid> w;
        const auto window = Bench::resident([&] {
            w = oeffnen().fenster;
            return w->View_Basis_->recordCount();
        });
        return std::pair{window, raw};
    }();
    std::vector<double> total, toTimer;
    const Bench::Paare fromTimer = Bench::paare(
        Runs,
        [&] {
            last.reset();
            Bench::Geoeffnet o = oeffnen();
            total.push_back(o.gesamt);
            toTimer.push_back(o.bisFeuer);
            shown = o.fenster->View_Basis_->recordCount();
            last = std::move(o.fenster);
            return total.back() - toTimer.back();
        },
        [&] { return bank.rawFetch(*last); });
    // What a person waits: the design's timer is the least the open can cost.
    Bench::Paare opened{total, {}};
    for (size_t i = 0; i < fromTimer.b.size(); ++i)
        opened.b.push_back(toTimer[i] + fromTimer.b[i]);
    std::printf("%-30s %7d rows   open to painted %7.1f ms, of it to the timer firing %7.1f ms,"
                " timer to painted %7.1f ms   raw libpq %7.1f ms\n",
                "first open (new window)", shown, Bench::median(total), Bench::median(toTimer),
                Bench::median(fromTimer.a), Bench::median(fromTimer.b));
    Bench::figure("invoice list first open, timer fired to rows painted", fromTimer, "ms",
                  "<= 1.5x raw fetch", fromTimer.ratio() <= GoalRatio);
    Bench::figure("invoice list first open, open to rows painted (baseline: to the timer + raw)",
                  opened, "ms", "-", true);
    Bench::figure("invoice list resident bytes per row after the first open", held.first, "bytes",
                  rawHeld.first, "<= 400 bytes", held.first <= GoalBytesRow);
    Bench::figure("invoice list peak resident bytes per row during the first open", held.second,
                  "bytes", rawHeld.second, "-", true);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    BenchDb bank(QStringLiteral("b_rechnungsliste"));
    if (!bank.ok() || !bank.rechnungenAnlegen(100000))
        return 1;
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();
    DM_Lookup = new TDM_Lookup(&app);

    std::printf("invoice list over 100,000 invoices, %d pairs with the raw fetch\n", Runs);
    firstOpen(bank);
    TForm_Rechnung w;
    w.resize(1200, 800);
    w.show();
    w.datenlesen();
    w.Timer_FirstStart->stop();
    w.MyRefreshForm(false);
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
