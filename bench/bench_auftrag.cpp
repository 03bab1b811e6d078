// Timings of sp_auftrag: recalculating a document of 1,000 positions, and new orders
// from 8 parallel connections. Needs the test cluster's environment (scripts/pg_cluster).

#include "tests/db/ProcCall.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

const QString kDatenbank = QStringLiteral("b_sp_auftrag");

bool exec(const QSqlDatabase &db, const QString &sql) {
    bool ok = false;
    sqlValue(db, sql, {}, &ok);
    return ok;
}

// Milliseconds of each of `runs` calls of one task.
// `before` runs untimed ahead of each call.
QList<double> timeTask(const QSqlDatabase &db, const QString &task, const QVariantMap &args,
                       int runs, const QString &before = {}) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (!before.isEmpty() && !exec(db, before))
            break;
        QElapsedTimer timer;
        timer.start();
        const ProcResult result = procCall(db, "sp_auftrag", task, args);
        times << timer.nsecsElapsed() / 1e6;
        if (!result.ok) {
            std::printf("%s failed: %s\n", qPrintable(task), qPrintable(result.error));
            break;
        }
    }
    return times;
}

void report(const char *what, QList<double> times) {
    if (times.isEmpty())
        return;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("%-48s runs %4lld  min %8.2f ms  median %8.2f ms  mean %8.2f ms\n", what,
                static_cast<long long>(times.size()), times.first(), times.at(times.size() / 2),
                sum / times.size());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no database cluster in the environment (see scripts/pg_cluster)\n");
        return 0;
    }
    const QSqlDatabase db = TestDatabase::create(kDatenbank);
    if (!db.isOpen() ||
        !exec(db, "INSERT INTO mrv_parameter (firma, mwstsatz) VALUES ('Bench', 19.0)") ||
        !exec(db, "INSERT INTO kunden (name, mwst) VALUES ('Kunde', 1)") ||
        !exec(db, "INSERT INTO artikel (bezeichnung, preisvk) VALUES ('Artikel', 12.3456)") ||
        !exec(db, "INSERT INTO auftrag (art, rabatt_satz, mwst_satz) VALUES ('A', 3.5, 19.0)") ||
        !exec(db, "INSERT INTO auftrag_posi (auflfdnr, posnr, menge, preis, bezeichnung) "
                  "SELECT 1, n, n % 7 + 0.25, 1.005 * n, 'Position ' || n "
                  "FROM generate_series(1, 1000) n")) {
        std::printf("setting up the benchmark database failed\n");
        return 1;
    }

    const QVariantMap beleg{{"auflfdnr", 1}, {"codeid", 1}};
    report("Auftrag_berechnen, 1,000 positions, all changed",
           timeTask(db, "Auftrag_berechnen", beleg, 50,
                    "UPDATE auftrag_posi SET preis = preis + 0.01"));
    report("Auftrag_berechnen, 1,000 positions, unchanged",
           timeTask(db, "Auftrag_berechnen", beleg, 50));
    report("Auftrag_Move_Posi, 1,000 positions",
           timeTask(db, "Auftrag_Move_Posi", {{"auflfdnr", 1}, {"lfdnr", 500}, {"step", -1}}, 50));

    constexpr int connections = 8;
    constexpr int perConnection = 250;
    QElapsedTimer wall;
    wall.start();
    QThreadPool pool;
    pool.setMaxThreadCount(connections);
    QList<QFuture<QList<double>>> runs;
    for (int i = 0; i < connections; ++i) {
        runs << QtConcurrent::run(&pool, [i] {
            const QString name = QStringLiteral("bench_%1").arg(i);
            QList<double> times;
            {
                const QSqlDatabase own = TestDatabase::connect(kDatenbank, name);
                times = timeTask(own, "new_Auftrag", {{"kunde", 1}, {"codeid", 1}}, perConnection);
            }
            QSqlDatabase::removeDatabase(name);
            return times;
        });
    }
    QList<double> all;
    for (auto &run : runs)
        all += run.result();
    const double seconds = wall.nsecsElapsed() / 1e9;
    report("new_Auftrag, 8 parallel connections (per call)", all);
    std::printf("new_Auftrag, 8 parallel connections: %lld orders in %.2f s, %.0f orders/s\n",
                static_cast<long long>(all.size()), seconds, all.size() / seconds);

    TestDatabase::drop(kDatenbank);
    return 0;
}
