#pragma once
// What a document is and what a person may do with it: its kind, an invoice's kind
// and its status as table Auftrag codes them, their names as v_Status lists them, and
// the one answer to which commands a document in a state allows. Every check of a
// document's state asks here; the server's procedures check again under lock.

#include <QString>
#include <QVariant>

#include <optional>

// Auftrag.Art.
enum class BelegArt { Angebot, Auftrag, Rechnung };
// Auftrag.R_Art of an invoice.
enum class RechnungsArt { Rechnung, Sonderrechnung, Fehlrechnung, Korrektur };
// Auftrag.Status: quotes and orders are set by hand, invoices only by sp_Rechnung.
enum class BelegStatus {
    Angelegt = 1, // an invoice's draft ("in Arbeit")
    InArbeit = 2,
    Erstellt = 4, // a created, numbered invoice
    Abgeschlossen = 8,
    Abgerechnet = 20,
    ErledigtOhneRechnung = 21,
    Abgelehnt = 22,
    Abgebrochen = 23,
};

enum class BelegBefehl {
    Bearbeiten,      // open in the editor and change its fields
    Speichern,       // post the editor's changes
    Positionen,      // add, delete, move or edit its positions
    Erstellen,       // finalise (an invoice gets its number)
    Korrigieren,     // make a correction of a created invoice
    Zuruecksetzen,   // turn a created invoice back into a draft
    BezahltSetzen,   // mark as paid
    BezahltLoeschen, // mark as not paid
    Loeschen,        // delete the document
    PdfOeffnen,      // open the stored PDF
};

// The letters and numbers of the table, and back; an unknown code gives nothing.
QChar Code(BelegArt art);
QChar Code(RechnungsArt art);
std::optional<BelegArt> BelegArt_aus(const QVariant &code);
std::optional<RechnungsArt> RechnungsArt_aus(const QVariant &code);
std::optional<BelegStatus> BelegStatus_aus(BelegArt art, const QVariant &code);

// The names v_Status gives them ("Angebot", "Fehlrechnung", "04 - erstellt", ...).
QString Name(BelegArt art);
QString Name(RechnungsArt art);
QString Name(BelegArt art, BelegStatus status);

// A document as its row in Auftrag (or a list's view) tells it.
struct BelegZustand {
    BelegArt art = BelegArt::Angebot;
    RechnungsArt rechnungsArt = RechnungsArt::Rechnung;
    BelegStatus status = BelegStatus::Angelegt;
    bool nummeriert = false; // has carried a number (a reset invoice keeps it)
    bool bezahlt = false;
    bool fibu = false; // handed to financial accounting

    // The row's fields Art, R_Art, Status, Nummer, R_Bezahlt, R_Fibu; nothing when
    // they name no known state, which allows no command.
    static std::optional<BelegZustand> aus(const QVariant &art, const QVariant &rArt,
                                           const QVariant &status, const QVariant &nummer,
                                           const QVariant &bezahlt, const QVariant &fibu);

    // The same with the other five fields read through `feld(name)`; a list's view
    // may hold no Art, so the caller names it.
    template <class Feld> static std::optional<BelegZustand> aus(const QVariant &art, Feld &&feld) {
        return aus(art, feld(QStringLiteral("R_Art")), feld(QStringLiteral("Status")),
                   feld(QStringLiteral("Nummer")), feld(QStringLiteral("R_Bezahlt")),
                   feld(QStringLiteral("R_Fibu")));
    }

    bool istRechnung() const { return art == BelegArt::Rechnung; }
    // A created invoice: numbered and final, never edited again.
    bool istErstellt() const { return istRechnung() && status == BelegStatus::Erstellt; }
};

bool Beleg_Erlaubt(const BelegZustand &zustand, BelegBefehl befehl);
// The same for a state that could not be read: nothing is allowed.
bool Beleg_Erlaubt(const std::optional<BelegZustand> &zustand, BelegBefehl befehl);
