// Builds a scratch database from the SQL sources in the order of
// database/objects.list and writes the snapshot and the install script of
// sp_Struktur from it through the program's own export:
//
//   merovin_export OUTDIR   writes OUTDIR/Struktur.json and OUTDIR/sp_Struktur.sql
//
// The cluster comes from the environment (PGHOST, PGPORT, PGUSER, PGPASSFILE).

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Struktur.h"
#include "core/Utils.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: merovin_export OUTDIR\n");
        return 2;
    }
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "merovin_export: PGHOST names no cluster\n");
        return 2;
    }
    bool fehler = false;
    Setze_Meldungs_Handler([&fehler](MeldungsArt, const QString &text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        fehler = true;
        return false;
    });

    const QString name = QStringLiteral("merovin_snapshot");
    const QDir ziel(args.at(1));
    int ergebnis = 1;
    if (TestDatabase::create(name, TestDatabase::Level::Sources).isValid()) {
        try {
            const QString dokument =
                Struktur_JSON_Export_Nach(ziel.filePath(QStringLiteral("Struktur.json")));
            Struktur_Datei_Schreiben(ziel.filePath(QStringLiteral("sp_Struktur.sql")),
                                     Struktur_SP_Skript(dokument));
            ergebnis = fehler ? 1 : 0;
        } catch (const MerovinFehler &f) {
            std::fprintf(stderr, "merovin_export: %s\n", qPrintable(f.meldung()));
        }
    }
    RGlobal.SQL_Server.close();
    TestDatabase::drop(name);
    return ergebnis;
}
