/*
 * Creates a throwaway benchmark database through TestDatabase and opens a second, raw libpq
 * connection to it, which gives the baseline that list timings are compared with. exec binds a
 * QStringList as text parameters, and rawFetch and rawResult read every value of its result
 * through allesLesen. statement rewrites a grid window's named parameters into libpq's $n form so
 * that rawFetch and serverTime can run the window's own statement. The destructor closes the raw
 * connection and then drops the database only if the Qt connection is valid. Bench holds the
 * timing, median, paired-run, printing and /proc memory helpers.
 */
#include "bench/BenchDb.h"

#include "framework/Form_MDI_Basis_Grid.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <malloc.h>

// Each failure prints its reason and returns with m_raw still null, which is what ok() reports.
// m_db can already be open when only the raw connection fails, and the destructor still drops it.
BenchDb::BenchDb(const QString &name, TestDatabase::Level level) : m_name(name) {
    if (!TestDatabase::available()) {
        std::printf("no database cluster in the environment: run through scripts/bench\n");
        return;
    }
    m_db = TestDatabase::create(name, level);
    if (!m_db.isOpen()) {
        std::printf("cannot create the database %s\n", qPrintable(name));
        return;
    }
    const QByteArray dbname = name.toUtf8();
    const char *keys[] = {"dbname", "application_name", nullptr};
    const char *values[] = {dbname.constData(), "bench_raw", nullptr};
    // With expand_dbname 0 the name is taken as a database name, not a connection string; host,
    // port and user come from libpq's environment defaults.
    PGconn *raw = PQconnectdbParams(keys, values, 0);
    if (PQstatus(raw) != CONNECTION_OK) {
        std::printf("libpq: %s\n", PQerrorMessage(raw));
        // A failed PGconn must still be released.
        PQfinish(raw);
        return;
    }
    m_raw = raw;
}

// The raw connection is finished before the drop, so no session of this object is left on the
// database.
BenchDb::~BenchDb() {
    if (m_raw)
        PQfinish(m_raw);
    if (m_db.isValid()) {
        m_db.close();
        TestDatabase::drop(m_name);
    }
}

bool BenchDb::run(const QString &sql) {
    QString error;
    if (TestDatabase::runSql(m_db, sql, &error))
        return true;
    std::printf("setting up the benchmark database failed: %s\n", qPrintable(error));
    return false;
}

// Worked through for g = 7: status 4, nummer 2630007, r_datum seven days back, name 'Kunde 7',
// summe 107, brutto 126, r_bezahlt 1. For g = 10, nummer and r_datum are null and status is 1. The
// closing analyze refreshes the planner statistics for the new rows.
bool BenchDb::rechnungenAnlegen(int anzahl) {
    return run(QStringLiteral(
                   "insert into auftrag (art, r_art, status, nummer, r_datum, created_at, name, "
                   "bauvorhaben, summe, netto, mwst_wert, brutto, r_bezahlt) "
                   "select 'R', 'R', case when g % 10 = 0 then 1 else 4 end, "
                   "case when g % 10 = 0 then null else 2630000 + g end, "
                   "case when g % 10 = 0 then null else current_date - (g % 365) end, "
                   "current_date - (g % 365), 'Kunde ' || (g % 3000), 'Projekt ' || g, "
                   "100 + g % 1000, 100 + g % 1000, 19, 119 + g % 1000, g % 2 "
                   "from generate_series(1, %1) g; analyze auftrag;")
                   .arg(anzahl));
}

// The caller owns the returned result and must PQclear it.
PGresult *BenchDb::exec(const QString &sql, const QStringList &values) {
    std::vector<QByteArray> texts;
    for (const QString &value : values)
        texts.push_back(value.toUtf8());
    // The pointers are taken only after texts is complete, so no later push_back moves the bytes
    // they point at. The temporary from sql.toUtf8() lives to the end of the call.
    std::vector<const char *> params;
    for (const QByteArray &text : texts)
        params.push_back(text.constData());
    return PQexecParams(m_raw, sql.toUtf8().constData(), int(params.size()), nullptr, params.data(),
                        nullptr, nullptr, 0);
}

namespace {

// The length of every value: what a client that shows them reads.
qint64 allesLesen(const PGresult *result) {
    // Calling strlen on each non-null value makes every value be touched, as a client that shows
    // the rows would.
    const int count = PQntuples(result);
    const int fields = PQnfields(result);
    qint64 length = 0;
    for (int r = 0; r < count; ++r)
        for (int f = 0; f < fields; ++f)
            length += PQgetisnull(result, r, f) ? 0 : qint64(std::strlen(PQgetvalue(result, r, f)));
    return length;
}

} // namespace

PGresult *BenchDb::rawResult(const QString &sql, const QStringList &values) {
    PGresult *result = exec(sql, values);
    // The summed length is discarded; only the reading is wanted here.
    allesLesen(result);
    return result;
}

double BenchDb::rawFetch(const QString &sql, const QStringList &values, int *rows) {
    QElapsedTimer timer;
    timer.start();
    // The timer covers execution, transfer and reading every value. The status check and any
    // messages come after it stops.
    PGresult *result = exec(sql, values);
    const int count = PQntuples(result);
    const qint64 length = allesLesen(result);
    const double elapsed = Bench::ms(timer);
    // A failed statement has no tuples, so count stays 0 and rows reports 0 while the elapsed time
    // is still returned.
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        std::printf("raw fetch failed: %s\n", PQresultErrorMessage(result));
    else if (count > 0 && length == 0)
        std::printf("raw fetch read nothing\n");
    PQclear(result);
    if (rows)
        *rows = count;
    return elapsed;
}

// The window binds by name (":fp1"); libpq numbers its parameters.
QString BenchDb::statement(const TForm_Basis_MDI_Grid &window, QStringList &values) {
    QString sql = window.Q_Form_Statement();
    // Each name gets the next number as values grows, so the first becomes $1. The (?!\w)
    // lookahead keeps ":fp1" from matching the start of ":fp10", and every occurrence of a name
    // gets the same number.
    for (const auto &[name, value] : window.Q_Form_Parameter()) {
        values << value;
        sql.replace(
            QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(?!\\w)")),
            QStringLiteral("$%1").arg(values.size()));
    }
    return sql;
}

double BenchDb::rawFetch(const TForm_Basis_MDI_Grid &window, int *rows) {
    QStringList values;
    const QString sql = statement(window, values);
    return rawFetch(sql, values, rows);
}

double BenchDb::serverTime(const TForm_Basis_MDI_Grid &window) {
    QStringList values;
    const QString sql = statement(window, values);
    // EXPLAIN ANALYZE really executes the statement; timing off skips per-node clocks but keeps
    // the total.
    PGresult *result = exec(QStringLiteral("explain (analyze, timing off) ") + sql, values);
    double time = -1;
    for (int r = 0; r < PQntuples(result); ++r) {
        const QString line = QString::fromUtf8(PQgetvalue(result, r, 0));
        if (line.startsWith(QStringLiteral("Execution Time:")))
            time = line.section(' ', 2, 2).toDouble();
    }
    PQclear(result);
    return time;
}

namespace Bench {

// For example, 1,500,000 ns gives 1.5 ms.
double ms(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's vector as it was. For an even count it
// picks the upper middle: {1,2,3,4} gives 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double bisGemalt(QCoreApplication &app, const std::function<void()> &tun) {
    QElapsedTimer uhr;
    uhr.start();
    tun();
    // Pending paint events run before the clock stops.
    app.processEvents();
    return ms(uhr);
}

void offscreen() {
    // Also covers a variable that is set but empty. It must run before the QApplication exists,
    // since the platform is chosen at its construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void figure(const char *name, double value, const char *unit, double baseline, const char *goal,
            bool met) {
    std::printf("figure: %s = %.2f %s | ", name, value, unit);
    if (baseline > 0)
        std::printf("baseline %.2f %s | ratio %.2f x", baseline, unit, value / baseline);
    else
        std::printf("baseline - | ratio -");
    std::printf(" | goal %s | %s\n", goal, met ? "met" : "MISSED");
    // The line leaves stdout's buffer at once even when stdout is a pipe.
    std::fflush(stdout);
}

double Paare::ratio() const {
    std::vector<double> r;
    // Only up to the shorter list, and pairs with b <= 0 are skipped. a={10,12} and b={5,0} give
    // r={2}, so the median is 2.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            r.push_back(a[i] / b[i]);
    return median(r);
}

Paare paare(int pairs, const std::function<double()> &a, const std::function<double()> &b) {
    Paare p;
    // a and b alternate within each iteration, so drift in machine speed affects both sides alike.
    for (int i = 0; i < pairs; ++i) {
        p.a.push_back(a());
        p.b.push_back(b());
    }
    return p;
}

namespace {

void spanne(const std::vector<double> &werte, const char *unit) {
    // figure returns before calling this with an empty vector.
    const auto [low, high] = std::minmax_element(werte.begin(), werte.end());
    std::printf("%.2f %s (min %.2f, max %.2f)", median(werte), unit, *low, *high);
}

// A field of /proc/self/status, in bytes.
qint64 status(const char *feld) {
    FILE *datei = std::fopen("/proc/self/status", "r");
    if (!datei)
        return -1;
    char zeile[256];
    qint64 kb = -1;
    const size_t laenge = std::strlen(feld);
    // For "VmRSS:   12345 kB", atoll skips the blanks and yields 12345, returned as 12640, 280
    // bytes. The ':' check rejects longer field names that share the prefix.
    while (std::fgets(zeile, sizeof zeile, datei))
        if (std::strncmp(zeile, feld, laenge) == 0 && zeile[laenge] == ':')
            kb = std::atoll(zeile + laenge + 1);
    std::fclose(datei);
    return kb * 1024;
}

} // namespace

void figure(const char *name, const Paare &paare, const char *unit, const char *goal, bool met) {
    // A side with no measurements prints nothing at all.
    if (paare.a.empty() || paare.b.empty())
        return;
    std::printf("figure: %s = ", name);
    spanne(paare.a, unit);
    std::printf(" | baseline ");
    spanne(paare.b, unit);
    std::printf(" | ratio %.2f x (%zu pairs) | goal %s | %s\n", paare.ratio(), paare.a.size(), goal,
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

qint64 residentBytes() {
    return status("VmRSS");
}

qint64 peakResidentBytes() {
    return status("VmHWM");
}

void resetPeak() {
    // "5" resets the peak resident size the kernel keeps for the process.
    if (FILE *datei = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", datei);
        std::fclose(datei);
    }
}

std::pair<double, double> resident(const std::function<int()> &tun) {
    // Heap that is already free goes back to the system first, so it is not counted in the
    // starting size.
    malloc_trim(0);
    const qint64 vorher = residentBytes();
    // The peak is reset after the starting size is read, so the peak that follows starts close to
    // vorher.
    resetPeak();
    // Zero rows count as one, which avoids a division by zero. For example, 10 MiB more over 1000
    // rows gives about 10486 bytes per row.
    const int rows = std::max(tun(), 1);
    return {double(residentBytes() - vorher) / rows, double(peakResidentBytes() - vorher) / rows};
}

} // namespace Bench
