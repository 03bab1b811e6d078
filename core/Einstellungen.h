#pragma once
// Settings of the installation that must not stand in the code: the password
// salt and the development server's name. They live in one INI file outside the
// program folder: $MEROVIN_SETTINGS, else Merovin/Merovin.conf in the user's
// configuration folder.

#include <QString>

namespace Einstellungen {

QString Datei();
QString Passwort_Salz();
QString Entwicklungsserver();
// "<was> nicht möglich: ..." naming the missing salt's key and the file.
QString Salz_Fehlt(const QString &was);

} // namespace Einstellungen
