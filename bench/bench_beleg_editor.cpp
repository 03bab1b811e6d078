// Timings of the document editor on a document of 1,000 positions: opening it
// (load, grid, totals shown) and one quantity change until every total is
// shown. Needs the test cluster's environment (scripts/pg_cluster).

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "platform/GridView.h"
#include "records/Auftrag_Modal.h"
#include "tests/db/ProcCall.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kDatenbank = QStringLiteral("b_beleg_editor");

bool exec(const QSqlDatabase &db, const QString &sql) {
    bool ok = false;
    sqlValue(db, sql, {}, &ok);
    return ok;
}

void report(const char *what, int runs, const std::function<void()> &schritt) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        schritt();
        QCoreApplication::processEvents();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-52s runs %4d  min %8.2f ms  median %8.2f ms\n", what, runs, times.first(),
                times.at(times.size() / 2));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no database cluster in the environment (see scripts/pg_cluster)\n");
        return 0;
    }
    const QSqlDatabase db = TestDatabase::create(kDatenbank);
    if (!db.isOpen() ||
        !exec(db, "INSERT INTO auftrag (art, rabatt_satz, mwst, mwst_satz) VALUES ('A', 3.5, 1, "
                  "19.0)") ||
        !exec(db, "INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, bezeichnung) "
                  "SELECT 1, n, 'Stk', n % 7 + 0.25, 1.005 * n, 'Position ' || n "
                  "FROM generate_series(1, 1000) n") ||
        !procCall(db, "sp_auftrag", "Auftrag_berechnen", {{"auflfdnr", 1}}).ok) {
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
