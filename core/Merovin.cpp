// The program body.

#include "core/Anwendung.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "core/Merovin_Start_Modal.h"
#include "core/Start_Close.h"
#include "core/Utils.h"
#include "records/Module.h"

#include <exception>
#include <memory>

int main(int argc, char *argv[]) {
    TAnwendung::Zeitzone_Festlegen();
    TAnwendung app(argc, argv);
    RGlobal.DevelopmentMode = Laeuft_Im_Debugger();
    QApplication::setApplicationName(RGlobal.DevelopmentMode ? QStringLiteral("Merovin_Debug")
                                                             : QStringLiteral("Merovin"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    ApplicationTag = -1;
    Module_Registrieren();

    bool abgebrochen = false;
    // The main window needs the login only for its status bar: it is built
    // while the start dialog's display-only step stands. A failure there is
    // left to the build after the login, which reports it.
    std::unique_ptr<TForm_Haupt> haupt;
    auto start = std::make_unique<TForm_MerovinStartModal>();
    start->Vorbereitung = [&haupt] {
        try {
            haupt = std::make_unique<TForm_Haupt>();
        } catch (const std::exception &) {
            // built again after the login
        }
    };
    start->exec();
    abgebrochen = start->Anmeldung_Abgebrochen();
    // A cancelled login ends quietly; a start that failed says so in its exit code.
    if (ApplicationTag != 1)
        return abgebrochen ? 0 : 1;

    try {
        if (haupt)
            haupt->Anmeldung_Eintragen();
        else
            haupt = std::make_unique<TForm_Haupt>();
    } catch (const std::exception &fehler) {
        Meldung_Fehler(Fehler_Text(fehler));
        return 1;
    }
    Form_Haupt = haupt.release();
    Form_Haupt->setAttribute(Qt::WA_DeleteOnClose);
    Form_Haupt->showMaximized();
    // The closed start dialog, with the login dialog it holds, is freed at the
    // end: freeing them before the main window's first paint reaches the
    // screen delays it by milliseconds.
    return app.exec();
}
