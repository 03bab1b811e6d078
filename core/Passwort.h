#pragma once

#include <QString>

// The digest kept in Benutzer.Password: MD5 of the password followed by the
// installation's salt, one byte per UTF-16 unit (above 127 as "?"), written as
// 32 upper-case hexadecimal digits.
QString Passwort_Hash(const QString &passwort);
QString Passwort_Hash(const QString &passwort, const QString &salz);
