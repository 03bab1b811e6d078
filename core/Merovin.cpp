// The program body.

#include "core/Global.h"
#include "core/Merovin_Start_Modal.h"
#include "core/Start_Close.h"
#include "core/Utils.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    RGlobal.DevelopmentMode = Laeuft_Im_Debugger();
    QApplication::setApplicationName(RGlobal.DevelopmentMode ? QStringLiteral("Merovin_Debug")
                                                             : QStringLiteral("Merovin"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    ApplicationTag = -1;

    bool abgebrochen = false;
    {
        TForm_MerovinStartModal start;
        start.exec();
        abgebrochen = start.Anmeldung_Abgebrochen();
    }
    if (ApplicationTag != 1)
        return abgebrochen ? 0 : 1;
    return 0;
}
