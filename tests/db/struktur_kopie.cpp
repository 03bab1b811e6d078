// One program copy's start-up upgrade of a test database, for the tests that run
// several copies at once: prints every box it would show and exits 0 when none.
// Arguments: database name, program version.

#include "core/Data_Global.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Struktur.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList argumente = QCoreApplication::arguments();
    if (argumente.size() != 3)
        return 2;
    MessageRecorder rec;
    RGlobal.Version = argumente[2];
    RGlobal.SQL_Server =
        TestDatabase::connect(argumente[1], QString::fromLatin1(TDM_Global::VerbindungsName));
    if (!RGlobal.SQL_Server.isOpen())
        return 2;
    QStringList boxen;
    try {
        Struktur_Abgleich(false);
    } catch (const MerovinFehler &fehler) {
        boxen << fehler.meldung();
    }
    boxen << rec.texts();
    QTextStream(stdout) << boxen.join(QStringLiteral("\n---\n"));
    return boxen.isEmpty() ? 0 : 1;
}
