#pragma once

#include <QString>

// Wildcard match of a file name: "*" any run, "?" one character, letters
// without regard to case; several masks may be separated by ";".
bool Datei_Passt_Maske(const QString &dateiName, const QString &maske);
