// Timings of sp_auftrag: recalculating a document of 1,000 positions, and numbers drawn
// from 8 parallel connections (new orders, finalised invoices) at several fill levels of
// the year, each in turns with what any gap-free numbering reaches at best: an INSERT of
// the highest number plus one under one lock held over its commit, from as many
// connections; a plain INSERT without number or lock is shown beside it. The server's
// statistics are those of the year's start. Needs
// the test cluster's environment (scripts/pg_cluster); scripts/bench's cluster commits
// durably (fsync on), as a workstation's server does.

#include "bench/BenchDb.h"
#include "core/SQL_Utils.h"
#include "tests/db/ProcCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

const QString kDatenbank = QStringLiteral("b_sp_auftrag");

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {}) {
    bool ok = false;
    sqlValue(db, sql, binds, &ok);
    return ok;
}

// What F_SP_Return sends ahead of a session's first call of a procedure: its parameters
// from the catalogue.
bool parameterLesen(const QSqlDatabase &db, const QString &prozedur) {
    QSqlQuery q(db);
    if (!q.prepare(TStoredProc::ParameterAbfrage()))
        return false;
    q.bindValue(QStringLiteral(":name"), prozedur);
    if (!q.exec())
        return false;
    while (q.next()) {
    }
    return true;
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

constexpr int kVerbindungen = 8;
// The year's last range of 1,000 numbers holds only 999 of them.
constexpr int kJeVerbindung = 120;
constexpr int kLaeufe = 5;

struct Lauf {
    double proSekunde = 0;
    int fehler = 0;
    int doppelt = 0;
    int luecken = 0;
};

// The numbers of both families for the year `jahr`: `belegt` of each.
bool nummernEinfuegen(const QSqlDatabase &db, int jahr, int belegt) {
    return exec(db,
                "INSERT INTO auftrag (art, r_art, status, jahr, subnr, nummer, kunde) "
                "SELECT f.art, f.r_art, f.status, ?, n, ? * 10 + f.familie * 10000 + n, 1 "
                "FROM generate_series(1, ?) n, "
                "(VALUES ('A', NULL, 1, 1), ('R', 'R', 4, 3)) f(art, r_art, status, familie)",
                {jahr, (jahr - 2000) * 10000, belegt});
}

// Empties the year of `jahr` and fills both families with `belegt` numbers, and
// `entwuerfe` invoice drafts without one. The statistics are those of the year's start,
// as on a server whose last ANALYZE came before this year's numbers: autovacuum
// analyses again only after a tenth of the table has changed.
bool jahrFuellen(const QSqlDatabase &db, int jahr, int belegt, int entwuerfe) {
    return exec(db, "DELETE FROM auftrag WHERE jahr = ?", {jahr}) && exec(db, "ANALYZE auftrag") &&
           nummernEinfuegen(db, jahr, belegt) &&
           exec(db,
                "INSERT INTO auftrag (art, r_art, status, jahr, kunde) "
                "SELECT 'R', 'R', 1, ?, 1 FROM generate_series(1, ?)",
                {jahr, entwuerfe});
}

// `aufrufe(i)` gives the calls of connection i; each returns true on success. With
// `prozedur`, each connection first reads its parameters, as a workstation's session does.
template <typename Aufrufe> Lauf parallel(const Aufrufe &aufrufe, const char *prozedur = nullptr) {
    QElapsedTimer wall;
    wall.start();
    QThreadPool pool;
    pool.setMaxThreadCount(kVerbindungen);
    QList<QFuture<QPair<int, int>>> runs;
    for (int i = 0; i < kVerbindungen; ++i) {
        runs << QtConcurrent::run(&pool, [i, &aufrufe, prozedur] {
            const QString name = QStringLiteral("bench_%1").arg(i);
            QPair<int, int> zahl{0, 0};
            {
                const QSqlDatabase own = TestDatabase::connect(kDatenbank, name);
                if (prozedur && !parameterLesen(own, QString::fromLatin1(prozedur)))
                    ++zahl.second;
                for (const auto &aufruf : aufrufe(i)) {
                    const ProcResult result = aufruf(own);
                    ++(result.ok ? zahl.first : zahl.second);
                }
            }
            QSqlDatabase::removeDatabase(name);
            return zahl;
        });
    }
    Lauf lauf;
    int gut = 0;
    for (auto &run : runs) {
        gut += run.result().first;
        lauf.fehler += run.result().second;
    }
    lauf.proSekunde = gut / (wall.nsecsElapsed() / 1e9);
    return lauf;
}

// The duplicate numbers and the gaps of the family of `arten` in the year `jahr`.
void pruefen(const QSqlDatabase &db, int jahr, const QString &arten, Lauf &lauf) {
    QSqlQuery q(db);
    q.prepare("SELECT count(nummer) - count(DISTINCT nummer), "
              "coalesce(max(subnr), 0) - count(DISTINCT subnr) FROM auftrag "
              "WHERE jahr = ? AND strpos(?, art) > 0");
    q.addBindValue(jahr);
    q.addBindValue(arten);
    if (q.exec() && q.next()) {
        lauf.doppelt = q.value(0).toInt();
        lauf.luecken = q.value(1).toInt();
    }
}

// One fill level: new orders, then the invoice drafts finalised.
QPair<Lauf, Lauf> fuellstand(const QSqlDatabase &db, int jahr, int belegt) {
    constexpr int anzahl = kVerbindungen * kJeVerbindung;
    if (!jahrFuellen(db, jahr, belegt, anzahl))
        return {};
    using Aufruf = std::function<ProcResult(const QSqlDatabase &)>;
    Lauf auftraege = parallel(
        [](int) {
            // As a new order sends it: the call in autocommit.
            const Aufruf neu = [](const QSqlDatabase &own) {
                return procCall(own, "sp_auftrag", "new_Auftrag", {{"kunde", 1}, {"codeid", 1}});
            };
            return QList<Aufruf>(kJeVerbindung, neu);
        },
        "SP_Auftrag");
    pruefen(db, jahr, "QA", auftraege);

    QList<int> entwuerfe;
    QSqlQuery q(db);
    q.prepare("SELECT lfdnr FROM auftrag WHERE jahr = ? AND art = 'R' AND status = 1 "
              "ORDER BY lfdnr");
    q.addBindValue(jahr);
    q.exec();
    while (q.next())
        entwuerfe << q.value(0).toInt();
    Lauf rechnungen = parallel(
        [&entwuerfe](int i) {
            QList<Aufruf> liste;
            for (int n = i; n < entwuerfe.size(); n += kVerbindungen) {
                const int beleg = entwuerfe.at(n);
                // As the creation dialog sends it: the row locked, the call, the commit.
                liste << [beleg](QSqlDatabase own) {
                    ProcResult result;
                    result.ok = own.transaction() &&
                                exec(own,
                                     "SELECT Art, R_Art, Status, Nummer, R_Bezahlt, R_Fibu FROM "
                                     "Auftrag WHERE lfdnr = ? FOR UPDATE",
                                     {beleg});
                    if (result.ok)
                        result = procCall(own, "sp_rechnung", "Rechnung_erstellen",
                                          {{"relfdnr", beleg}, {"codeid", 1}});
                    result.ok = result.ok && own.commit();
                    if (!result.ok)
                        own.rollback();
                    return result;
                };
            }
            return liste;
        },
        "sp_Rechnung");
    pruefen(db, jahr, "R", rechnungen);
    return {auftraege, rechnungen};
}

// The baselines, the same number of calls from as many connections. Plain: INSERTs of
// an order's row without number or lock. `gesperrt`: what any gap-free numbering can
// reach at best, and the figure the numbers are measured against: an INSERT of the
// highest number plus one into a table of numbers alone, under one transaction lock
// held over its commit, in one round trip.
Lauf einfuegen(int jahr, bool gesperrt = false) {
    return parallel([jahr, gesperrt](int) {
        const std::function<ProcResult(const QSqlDatabase &)> zeile =
            [jahr, gesperrt](const QSqlDatabase &own) {
                QSqlQuery q(own);
                ProcResult r;
                if (gesperrt) {
                    // Two statements of one implicit transaction: the second reads with a
                    // snapshot taken once the lock is held.
                    r.ok = q.exec("SELECT pg_advisory_xact_lock(1); "
                                  "INSERT INTO nummern (nummer) "
                                  "SELECT coalesce(max(nummer), 0) + 1 FROM nummern");
                } else {
                    r.ok = q.prepare("INSERT INTO auftrag (art, status, jahr, kunde) "
                                     "VALUES ('A', 1, ?, 1)");
                    q.addBindValue(jahr);
                    r.ok = r.ok && q.exec();
                }
                if (!r.ok)
                    r.error = q.lastError().text();
                return r;
            };
        return QList<std::function<ProcResult(const QSqlDatabase &)>>(kJeVerbindung, zeile);
    });
}

Lauf median(QList<Lauf> laeufe) {
    std::sort(laeufe.begin(), laeufe.end(),
              [](const Lauf &a, const Lauf &b) { return a.proSekunde < b.proSekunde; });
    Lauf m = laeufe.at(laeufe.size() / 2);
    for (const Lauf &l : laeufe) {
        m.fehler = std::max(m.fehler, l.fehler);
        m.doppelt = std::max(m.doppelt, l.doppelt);
        m.luecken = std::max(m.luecken, l.luecken);
    }
    return m;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    BenchDb bank(kDatenbank);
    if (!bank.ok() ||
        !bank.run("UPDATE mrv_parameter SET mwstsatz = 19.0; "
                  "INSERT INTO kunden (name, mwst) VALUES ('Kunde', 1); "
                  "INSERT INTO artikel (bezeichnung, preisvk) VALUES ('Artikel', 12.3456); "
                  "INSERT INTO auftrag (art, rabatt_satz, mwst_satz) VALUES ('A', 3.5, 19.0); "
                  "CREATE TABLE nummern (nummer integer PRIMARY KEY); "
                  "INSERT INTO auftrag_posi (auflfdnr, posnr, menge, preis, bezeichnung) "
                  "SELECT 1, n, n % 7 + 0.25, 1.005 * n, 'Position ' || n "
                  "FROM generate_series(1, 1000) n"))
        return 1;
    const QSqlDatabase db = bank.db();

    const QVariantMap beleg{{"auflfdnr", 1}, {"codeid", 1}};
    report("Auftrag_berechnen, 1,000 positions, all changed",
           timeTask(db, "Auftrag_berechnen", beleg, 50,
                    "UPDATE auftrag_posi SET preis = preis + 0.01"));
    report("Auftrag_berechnen, 1,000 positions, unchanged",
           timeTask(db, "Auftrag_berechnen", beleg, 50));
    report("Auftrag_Move_Posi, 1,000 positions",
           timeTask(db, "Auftrag_Move_Posi", {{"auflfdnr", 1}, {"lfdnr", 500}, {"step", -1}}, 50));

    // The numbers of the current year, as the procedures draw them, beside a full last year.
    const int jahr = sqlValue(db, "SELECT extract(year FROM current_date)::int").toInt();
    if (!nummernEinfuegen(db, jahr - 1, 9000))
        return 1;
    const QString fsync = sqlValue(db, "SHOW fsync").toString();
    std::printf("\nnumbers from %d connections, %d calls each, %d runs in turns with a locked "
                "INSERT of the highest number plus one and a plain INSERT of the row; fsync %s "
                "(goal: at least 0.8 x the locked INSERT, 0 duplicates, no gaps)\n",
                kVerbindungen, kJeVerbindung, kLaeufe, qPrintable(fsync));
    constexpr double ziel = 0.8;
    int schlecht = 0;
    for (int belegt : {0, 5000, 9000}) {
        QList<Lauf> auftraege, rechnungen;
        Bench::Paare a, r, sperre;
        for (int i = 0; i < kLaeufe; ++i) {
            const auto [auftrag, rechnung] = fuellstand(db, jahr, belegt);
            const Lauf gesperrt = einfuegen(jahr, true);
            schlecht += gesperrt.fehler;
            auftraege << auftrag;
            rechnungen << rechnung;
            a.a.push_back(auftrag.proSekunde);
            r.a.push_back(rechnung.proSekunde);
            a.b.push_back(gesperrt.proSekunde);
            r.b.push_back(gesperrt.proSekunde);
            sperre.a.push_back(gesperrt.proSekunde);
            sperre.b.push_back(einfuegen(jahr).proSekunde);
        }
        const QByteArray unter =
            "locked INSERT of a unique number (max + 1 under one lock held over its commit), "
            "per s from " +
            QByteArray::number(kVerbindungen) + " connections at " + QByteArray::number(belegt) +
            " used, beside a plain INSERT";
        Bench::figure(unter.constData(), sperre, "per s", "- (what gap-free numbers can reach)",
                      true);
        for (const auto &[was, lauf, paare] :
             {std::tuple{"new_Auftrag", median(auftraege), a},
              std::tuple{"Rechnung_erstellen", median(rechnungen), r}}) {
            std::printf("%-19s at %5d used: %7.0f per s  locked INSERT %7.0f per s  plain INSERT "
                        "%7.0f per s  duplicates %d  gaps %d  failed calls %d\n",
                        was, belegt, lauf.proSekunde, Bench::median(paare.b),
                        Bench::median(sperre.b), lauf.doppelt, lauf.luecken, lauf.fehler);
            schlecht += lauf.doppelt + lauf.luecken + lauf.fehler;
            const QByteArray name = QByteArray(was) + ", numbers per s from " +
                                    QByteArray::number(kVerbindungen) + " connections at " +
                                    QByteArray::number(belegt) + " used, " +
                                    QByteArray::number(lauf.doppelt) + " duplicates, " +
                                    QByteArray::number(lauf.luecken) + " gaps";
            Bench::figure(name.constData(), paare, "per s",
                          fsync == "on" ? ">= 0.8 x the locked INSERT, fsync on, 0 duplicates, "
                                          "no gaps"
                                        : ">= 0.8 x the locked INSERT, fsync on (it is off)",
                          fsync == "on" && paare.ratio() >= ziel && lauf.doppelt == 0 &&
                              lauf.luecken == 0);
        }
    }

    return schlecht == 0 ? 0 : 1;
}
