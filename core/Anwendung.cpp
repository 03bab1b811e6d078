#include "core/Anwendung.h"

#include "core/Fehler.h"
#include "core/Utils.h"

#include <exception>

void TAnwendung::Zeitzone_Festlegen() {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

bool TAnwendung::notify(QObject *empfaenger, QEvent *ereignis) {
    try {
        return QApplication::notify(empfaenger, ereignis);
    } catch (const StillerAbbruch &) {
    } catch (const std::exception &fehler) {
        Setze_Cursor(-1);
        Meldung_Fehler(Fehler_Text(fehler));
    }
    return false;
}
