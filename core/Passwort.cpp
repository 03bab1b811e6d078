/*
 * Computes the password digest, taking the salt from the installation's settings unless the caller
 * passes one.
 */
#include "core/Passwort.h"

#include "core/Einstellungen.h"

#include <QCryptographicHash>

QString Passwort_Hash(const QString &passwort) {
    return Passwort_Hash(passwort, Einstellungen::Passwort_Salz());
}

QString Passwort_Hash(const QString &passwort, const QString &salz) {
    const QString eingabe = passwort + salz;
    QByteArray bytes;
    bytes.reserve(eingabe.size());
    // Each UTF-16 unit becomes one byte, so the hashed input has exactly eingabe.size() bytes.
    for (QChar c : eingabe)
        bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        .toUpper();
}
