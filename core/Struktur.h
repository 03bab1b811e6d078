#pragma once
// The structure snapshot: the start-up upgrade that brings a database to the
// structure the program carries, and the export that writes that snapshot.

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>

// The database-wide advisory lock held over the start's version check and upgrade.
constexpr qint64 Struktur_Sperrschluessel = 0x4D52565354525543; // "MRVSTRUC"

// Four point-separated numbers, each increased by 100 ("1.0.10.0" gives
// "101.100.110.100"); any other number of parts gives "000.000.000.000".
// Throws MerovinFehler for a part that is not a number.
QString Version_Normieren(const QString &version);

// The start's version check: the message when the database's structure version is
// newer than the program's, else an empty text.
QString Versions_Meldung(const QString &programm, const QString &datenbank);

// How long the start waits for another copy that holds the upgrade lock, and what
// it shows once it has to wait.
struct StrukturWarten {
    std::chrono::milliseconds frist = std::chrono::minutes(2);
    std::function<void()> anzeigen;
};

// Upgrades the database on RGlobal.SQL_Server when the program is newer than the
// structure version recorded there (or when forced) and sets RGlobal.Version_DB.
// The upgrade and its version commit as one transaction. Failed scripts and tasks
// show their boxes and the upgrade goes on; reading or posting the parameter row,
// reading the resources and a lock wait beyond its bound throw MerovinFehler.
bool Struktur_Abgleich(bool force, const StrukturWarten &warten = {});

// The schema work of an upgrade, in one transaction: installs sp_Struktur from its
// resource and brings the live database to the snapshot stored in MRV_Parameter.
void Struktur_Anwenden();

// The development command: asks for the file and exports the live structure.
bool Struktur_JSON_Export();

// Exports the live structure of RGlobal.SQL_Server as snapshot document to `pfad`
// (UTF-8 without byte-order mark, one line and CR LF, replaced atomically) and
// returns the document. Throws MerovinFehler on any failure.
QString Struktur_JSON_Export_Nach(const QString &pfad);

// The install script of sp_Struktur taken from a snapshot document: it replaces
// every older form of the function in one statement.
QString Struktur_SP_Skript(const QString &snapshot);

// Writes `text` as UTF-8 to `pfad` through a temporary file renamed into place.
void Struktur_Datei_Schreiben(const QString &pfad, const QString &text);
