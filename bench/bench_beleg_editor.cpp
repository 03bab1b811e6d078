// Timings of the document editor on a document of 1,000 positions: opening it
// (load, grid, totals shown) and one quantity change until every total is
// shown. Needs the test cluster's environment (scripts/pg_cluster).

#include "bench/BenchDb.h"
#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "platform/GridView.h"
#include "records/Auftrag_Modal.h"
#include "tests/db/ProcCall.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

void report(const char *what, int runs, const std::function<void()> &schritt) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        schritt();
        QCoreApplication::processEvents();
        times.push_back(Bench::ms(timer));
    }
    std::printf("%-52s runs %4d  median %8.2f ms\n", what, runs, Bench::median(times));
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    BenchDb bank(QStringLiteral("b_beleg_editor"));
    if (!bank.ok())
        return 1;
    if (!bank.run("INSERT INTO auftrag (art, rabatt_satz, mwst, mwst_satz) VALUES ('A', 3.5, 1, "
                  "19.0); "
                  "INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, bezeichnung) "
                  "SELECT 1, n, 'Stk', n % 7 + 0.25, 1.005 * n, 'Position ' || n "
                  "FROM generate_series(1, 1000) n") ||
        !procCall(bank.db(), "sp_auftrag", "Auftrag_berechnen", {{"auflfdnr", 1}}).ok) {
        std::printf("setting up the benchmark database failed\n");
        return 1;
    }
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    MessageRecorder meldungen;
    DM_Lookup = new TDM_Lookup(nullptr);
    TForm_Auftrag_Modal editor(tDetailTyp::tdt_Auftrag);
    editor.show();

    report("open: datenlesen, 1,000 positions", 20, [&] { editor.datenlesen(1, {}); });
    GridProxy *proxy = editor.View_Posi_->proxy();
    const int menge = editor.View_Posi_->columnByField("Menge");
    int n = 0;
    report("one quantity change until every total is shown", 50, [&] {
        proxy->setData(proxy->indexOfSourceRow(500, menge), QString::number(++n % 9 + 1),
                       Qt::EditRole);
    });
    editor.hide();
    delete DM_Lookup;
    DM_Lookup = nullptr;
    return 0;
}
