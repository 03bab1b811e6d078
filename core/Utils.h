#pragma once
// Plain routines for talking to the user and to the file system.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QProcessEnvironment;

enum class MeldungsArt { Fehler, Warnung, Frage, FrageWarnung, Hinweis };

// Every box of the system goes through one handler, so tests can answer and
// record them. The handler returns the answer of a question (true = Yes).
using MeldungsHandler = std::function<bool(MeldungsArt, const QString &)>;
MeldungsHandler Setze_Meldungs_Handler(MeldungsHandler handler);

// The same seam for the file-save dialog: returns the chosen path or empty.
using DateiDialogHandler = std::function<QString(const QString &name, const QString &ordner)>;
DateiDialogHandler Setze_Datei_Dialog_Handler(DateiDialogHandler handler);
// And for the file-open dialog: gets the name filter ("Bilder (*.png *.jpg)"),
// returns the chosen path or empty.
using DateiOeffnenHandler = std::function<QString(const QString &filter)>;
DateiOeffnenHandler Setze_Datei_Oeffnen_Handler(DateiOeffnenHandler handler);

// The same seam for input queries: the text entered, or nothing when cancelled.
// A masked query never hands its text to anything but its caller.
using EingabeHandler = std::function<std::optional<QString>(
    const QString &titel, const QString &aufforderung, bool verdeckt)>;
EingabeHandler Setze_Eingabe_Handler(EingabeHandler handler);
std::optional<QString> Eingabe_Abfrage(const QString &titel, const QString &aufforderung,
                                       bool verdeckt);

void Meldung_Fehler(const QString &text);
void Meldung_Warnung(const QString &text);
// `jaVorgabe` false makes No the default answer, for questions whose Yes throws work away.
bool Frage_JaNein(const QString &frage, bool warnung, bool jaVorgabe = true);
bool Frage_Loeschen(const QString &name);

// 1 hourglass, 2 database wait, anything else the default cursor.
void Setze_Cursor(qint16 code);
bool Cursor_Ist_Standard();

// Switches to the hourglass for its lifetime when the default cursor shows, and
// only then switches back: nested database calls leave a caller's cursor alone.
class SanduhrWaehrend {
public:
    SanduhrWaehrend();
    ~SanduhrWaehrend();
    SanduhrWaehrend(const SanduhrWaehrend &) = delete;
    SanduhrWaehrend &operator=(const SanduhrWaehrend &) = delete;

private:
    bool m_umgeschaltet;
};

QString Datei_Name_Frei(const QString &dateiName, const QString &ordner, bool nurName,
                        bool ersetzen);
// Whether a program holds the file open: LibreOffice's lock file beside it, or
// a lock on the file itself. Linux lets such a file be deleted, yet the program
// goes on showing the old contents and writes them back when saved.
bool Datei_In_Benutzung(const QString &pfad);
void Datei_Oeffnen(const QString &pfad, bool fehlerZeigen);
// The environment for the programs this one starts (viewer, mail client): this
// process's own, without libpq's variables, which may hold the database password.
QProcessEnvironment Kind_Umgebung();
bool Ordner_Loeschen(const QString &pfad);
QString Datei_Version();
QString Pfad_Mit_Trenner(const QString &pfad);
// Replaces the file at `pfad` with `inhalt` only once the whole content is on
// disk; otherwise the old file stays as it was and `fehler` gets the reason.
[[nodiscard]] bool Datei_Ersetzen(const QString &pfad, const QByteArray &inhalt,
                                  QString *fehler = nullptr);
// Lines end in CR LF; "UTF"/"UTF8" (any case) writes UTF-8 without a byte-order
// mark, any other name Windows-1252.
bool Text_Datei_Speichern(const QString &text, const QString &pfad, const QString &kodierung,
                          bool ueberschreiben);
QString Datei_Speichern_Dialog(const QString &name, const QString &ordner);
QString Datei_Oeffnen_Dialog(const QString &filter);
void Text_In_Zwischenablage(const QString &text);

enum class BarSichtbarkeit { ivAlways, ivNever };
BarSichtbarkeit Bool_To_BarVisible(bool sichtbar);

int VarToIntDef(const QVariant &wert, int vorgabe);

// The text without blanks and control characters at both ends.
QString Ohne_Randzeichen(const QString &text);
