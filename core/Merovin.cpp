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
    {
        TForm_MerovinStartModal start;
        start.exec();
        abgebrochen = start.Anmeldung_Abgebrochen();
    }
    // A cancelled login ends quietly; a start that failed says so in its exit code.
    if (ApplicationTag != 1)
        return abgebrochen ? 0 : 1;

    try {
        Form_Haupt = new TForm_Haupt;
    } catch (const std::exception &fehler) {
        Meldung_Fehler(Fehler_Text(fehler));
        return 1;
    }
    Form_Haupt->setAttribute(Qt::WA_DeleteOnClose);
    Form_Haupt->showMaximized();
    return app.exec();
}
