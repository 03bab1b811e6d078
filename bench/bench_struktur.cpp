// Timings of the start-up upgrade: the first start on a database that holds only
// the bootstrap, and a start whose version is already recorded (no DDL). Needs the
// test cluster's environment (scripts/pg_cluster).

#include "core/Global.h"
#include "core/Struktur.h"
#include "core/Utils.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

const QString Datenbank = QStringLiteral("b_struktur");

} // namespace

int main(int argc, char **argv) {
    // Sets the offscreen platform only when the caller has not chosen one, so the QApplication
    // below can start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no test cluster (PGHOST)\n");
        return 1;
    }
    int boxen = 0;
    // Each box the upgrade raises is printed and counted. Any box makes the process end with 1,
    // even if every timing ran.
    Setze_Meldungs_Handler([&boxen](MeldungsArt, const QString &text) {
        std::printf("box: %s\n", qPrintable(text));
        ++boxen;
        return false;
    });
    RGlobal.Version = QStringLiteral(MEROVIN_VERSION);
    RGlobal.Development_Server = false;

    const int runs = 5;
    QList<double> erste, leer;
    for (int i = 0; i < runs; ++i) {
        // Each run creates the database anew at bootstrap level, so every first timing starts from
        // the same state. A database that cannot be opened ends the bench with 1.
        if (!TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen())
            return 1;
        QElapsedTimer timer;
        timer.start();
        Struktur_Abgleich(false);
        erste << timer.nsecsElapsed() / 1e6;
        timer.restart();
        // This second call runs on the database the first one just upgraded, so its version is
        // already recorded and only the no-DDL path is timed.
        Struktur_Abgleich(false);
        leer << timer.nsecsElapsed() / 1e6;
    }
    // The connection is closed first because PostgreSQL will not drop a database that still has
    // open sessions.
    RGlobal.SQL_Server.close();
    TestDatabase::drop(Datenbank);

    // Each pair is bound by value, so the sort works on a copy of the list, since the initializer
    // list's own elements are const.
    for (auto [was, zeiten] : {std::pair{"first upgrade of a bootstrap database", erste},
                               std::pair{"start with the version already recorded", leer}}) {
        std::sort(zeiten.begin(), zeiten.end());
        // With five sorted runs, index 2 is the middle one. For example, 3, 4, 9, 5, 6 sorts to 3,
        // 4, 5, 6, 9, giving a median of 5.
        std::printf("%-42s median %8.1f ms  min %8.1f ms  max %8.1f ms  (%d runs)\n", was,
                    zeiten.at(zeiten.size() / 2), zeiten.first(), zeiten.last(), runs);
    }
    return boxen == 0 ? 0 : 1;
}
