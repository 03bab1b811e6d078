/*
 * Finds the installation's INI settings file, taken from $MEROVIN_SETTINGS when that is set and
 * non-empty and otherwise from the user's configuration folder, and reads single keys from it.
 * Each read opens the file afresh, so edits made while the program runs are seen.
 */
#include "core/Einstellungen.h"

#include <QSettings>
#include <QStandardPaths>

namespace Einstellungen {

namespace {

QString lesen(const QString &schluessel) {
    // A missing key or missing file yields an empty string.
    return QSettings(Datei(), QSettings::IniFormat).value(schluessel).toString();
}

} // namespace

QString Datei() {
    const QString ausUmgebung = qEnvironmentVariable("MEROVIN_SETTINGS");
    if (!ausUmgebung.isEmpty())
        return ausUmgebung;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Merovin/Merovin.conf");
}

QString Passwort_Salz() {
    return lesen(QStringLiteral("Passwort/Salz"));
}

QString Salz_Fehlt(const QString &was) {
    return QStringLiteral("%1 nicht möglich: in den Einstellungen (%2) fehlt das Passwort-Salz "
                          "(Schlüssel „Salz“ im Abschnitt [Passwort]).")
        .arg(was, Datei());
}

QString Entwicklungsserver() {
    return lesen(QStringLiteral("Datenbank/Entwicklungsserver"));
}

} // namespace Einstellungen
