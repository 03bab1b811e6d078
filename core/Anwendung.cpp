/*
 * Builds the application object, which loads Qt's German texts when it is constructed and runs
 * every event delivery through one exception handler.
 */
#include "core/Anwendung.h"

#include "core/Fehler.h"
#include "core/Utils.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

TAnwendung::TAnwendung(int &argc, char **argv) : QApplication(argc, argv) {
    Qt_Deutsch_Laden();
}

bool TAnwendung::Qt_Deutsch_Laden() {
    // The translator's parent is the application, so once installed it lives as long as the
    // application does; a failed load or install deletes it right away.
    auto *uebersetzung = new QTranslator(QCoreApplication::instance());
    if (uebersetzung->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                           QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(uebersetzung))
        return true;
    delete uebersetzung;
    return false;
}

void TAnwendung::Zeitzone_Festlegen() {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

bool TAnwendung::notify(QObject *empfaenger, QEvent *ereignis) {
    // StillerAbbruch ends the event with no message. Any other std::exception calls
    // Setze_Cursor(-1) and shows its text. Both report the event as unhandled.
    try {
        return QApplication::notify(empfaenger, ereignis);
    } catch (const StillerAbbruch &) {
    } catch (const std::exception &fehler) {
        Setze_Cursor(-1);
        Meldung_Fehler(Fehler_Text(fehler));
    }
    return false;
}
