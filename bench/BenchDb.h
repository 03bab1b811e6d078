#pragma once
// What the benchmarks share: a fresh database on the cluster of scripts/bench,
// dropped at the end, with a raw libpq connection beside it for the baseline
// every list figure is compared with; and the median of repeated timings.

#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TForm_Basis_MDI_Grid;
struct pg_conn;
struct pg_result;

class BenchDb {
public:
    // Creates database `name` as the application's connection; ok() says
    // whether that worked, and why not on stdout.
    explicit BenchDb(const QString &name, TestDatabase::Level level = TestDatabase::Level::Full);
    ~BenchDb();
    BenchDb(const BenchDb &) = delete;
    BenchDb &operator=(const BenchDb &) = delete;

    bool ok() const { return m_raw != nullptr; }
    QString name() const { return m_name; }
    QSqlDatabase db() const { return m_db; }
    // Runs several statements; false, and the error on stdout, when one fails.
    bool run(const QString &sql);
    // `anzahl` invoices, every tenth a draft without number, their dates spread
    // over the last twelve months, so that the invoice list shows every one.
    bool rechnungenAnlegen(int anzahl);

    // Executes `sql` with $1, $2, ... bound to `values` and reads every value
    // as text, as any client must; milliseconds, and the row count in `rows`.
    double rawFetch(const QString &sql, const QStringList &values = {}, int *rows = nullptr);
    // The result of `sql`, every value read once; the caller clears it.
    pg_result *rawResult(const QString &sql, const QStringList &values = {});
    // The same for the statement of a list window's last filter run.
    double rawFetch(const TForm_Basis_MDI_Grid &window, int *rows = nullptr);
    // That statement as libpq takes it, its values in `values`.
    static QString statement(const TForm_Basis_MDI_Grid &window, QStringList &values);
    // The execution time the server reports for that statement (EXPLAIN ANALYZE).
    double serverTime(const TForm_Basis_MDI_Grid &window);

private:
    pg_result *exec(const QString &sql, const QStringList &values);
    QString m_name;
    QSqlDatabase m_db;
    pg_conn *m_raw = nullptr;
};

namespace Bench {

double ms(const QElapsedTimer &timer);
double median(std::vector<double> values);
// The platform plugin of a run without a display unless the caller chose one;
// before the QApplication.
void offscreen();

// Milliseconds of `tun` up to the first paint of what it changed.
double bisGemalt(QCoreApplication &app, const std::function<void()> &tun);

// Prints one figure beside its baseline (none when `baseline` <= 0) and its goal,
// as the line that scripts/bench gathers into its closing table:
//   figure: NAME = VALUE UNIT | baseline VALUE UNIT | ratio R x | goal GOAL | met
// The last field is "met" or "MISSED" as `met` says.
void figure(const char *name, double value, const char *unit, double baseline, const char *goal,
            bool met);

// Runs `a` and `b` in turns, A B A B, `pairs` times; each returns what it
// measured (milliseconds, bytes, calls per second).
struct Paare {
    std::vector<double> a, b;
    double ratio() const; // the median of the pairs' ratios a / b
};
Paare paare(int pairs, const std::function<double()> &a, const std::function<double()> &b);
// A figure of interleaved pairs: both medians with their min and max, and the
// median of the pairs' ratios, which holds while the machine's speed drifts.
void figure(const char *name, const Paare &paare, const char *unit, const char *goal, bool met);

// The process's resident memory now, and its peak since the last resetPeak().
qint64 residentBytes();
qint64 peakResidentBytes();
void resetPeak();
// Resident bytes per row of the rows `tun` reads (it returns their count):
// held when it returns, and at its peak; what the allocator has free is
// returned to the system first.
std::pair<double, double> resident(const std::function<int()> &tun);

} // namespace Bench
