/*
 * Maps the single-letter kind codes and the status numbers stored in the tables to the BelegArt,
 * RechnungsArt and BelegStatus enums and back, and decides which commands a document state allows.
 * Two tables pair each kind with its code and name. A third names each status separately for
 * invoices and for quotes/orders, so one status value can carry two names. BelegZustand::aus
 * builds a state from raw row values, and Beleg_Erlaubt judges invoices by that state while
 * quotes/orders ignore it.
 */
#include "records/BelegStatus.h"

#include <array>

namespace {

// One code of the table with its name as v_Status lists it.
template <class Wert> struct Eintrag {
    Wert wert;
    QChar code;
    const char *name;
};

constexpr std::array<Eintrag<BelegArt>, 3> Arten{{
    {BelegArt::Angebot, u'Q', "Angebot"},
    {BelegArt::Auftrag, u'A', "Auftrag"},
    {BelegArt::Rechnung, u'R', "Rechnung"},
}};

constexpr std::array<Eintrag<RechnungsArt>, 4> RechnungsArten{{
    {RechnungsArt::Rechnung, u'R', "Rechnung"},
    {RechnungsArt::Sonderrechnung, u'S', "Sonderrechnung"},
    {RechnungsArt::Fehlrechnung, u'F', "Fehlrechnung"},
    {RechnungsArt::Korrektur, u'K', "Korrektur"},
}};

// A linear search that returns nullptr for a value missing from the table. Code and Name
// dereference the result, so they need a listed value.
template <class Wert, std::size_t N>
const Eintrag<Wert> *zuWert(const std::array<Eintrag<Wert>, N> &liste, Wert wert) {
    for (const Eintrag<Wert> &e : liste)
        if (e.wert == wert)
            return &e;
    return nullptr;
}

// The code as the table holds it: char(1) may come padded, and letter case does not count.
template <class Wert, std::size_t N>
std::optional<Wert> zuCode(const std::array<Eintrag<Wert>, N> &liste, const QVariant &code) {
    // " r" becomes "R" and matches Rechnung. An empty text or "RE" fails the size check, which
    // runs before front(), so front() is never called on an empty string.
    const QString text = code.toString().trimmed().toUpper();
    for (const Eintrag<Wert> &e : liste)
        if (text.size() == 1 && e.code == text.front())
            return e.wert;
    return std::nullopt;
}

struct StatusName {
    bool rechnung;
    BelegStatus status;
    const char *name;
};
// Invoices have only Angelegt and Erstellt entries. A pair not listed, such as an invoice with
// Abgeschlossen, makes BelegStatus_aus give nullopt and Name give an empty string.
constexpr std::array<StatusName, 9> StatusNamen{{
    {false, BelegStatus::Angelegt, "01 - angelegt"},
    {false, BelegStatus::InArbeit, "02 - in Arbeit"},
    {false, BelegStatus::Abgeschlossen, "08 - abgeschlossen"},
    {false, BelegStatus::Abgerechnet, "20 - abgerechnet"},
    {false, BelegStatus::ErledigtOhneRechnung, "21 - erledigt ohne RE"},
    {false, BelegStatus::Abgelehnt, "22 - abgelehnt"},
    {false, BelegStatus::Abgebrochen, "23 - abgebrochen"},
    {true, BelegStatus::Angelegt, "01 - in Arbeit"},
    {true, BelegStatus::Erstellt, "04 - erstellt"},
}};

// Only ordinary and special invoices can be corrected, reset or marked paid; Fehlrechnung and
// Korrektur cannot.
bool rechnungOderSonder(RechnungsArt art) {
    return art == RechnungsArt::Rechnung || art == RechnungsArt::Sonderrechnung;
}

bool rechnungErlaubt(const BelegZustand &z, BelegBefehl befehl) {
    // Every editing command needs the draft status Angelegt.
    const bool entwurf = z.status == BelegStatus::Angelegt;
    switch (befehl) {
    case BelegBefehl::Bearbeiten:
    case BelegBefehl::Speichern:
    case BelegBefehl::Positionen:
    case BelegBefehl::Erstellen:
        return entwurf;
    case BelegBefehl::Korrigieren:
        return z.istErstellt() && rechnungOderSonder(z.rechnungsArt);
    case BelegBefehl::Zuruecksetzen:
        return z.istErstellt() && rechnungOderSonder(z.rechnungsArt) && !z.fibu;
    case BelegBefehl::BezahltSetzen:
        return z.istErstellt() && rechnungOderSonder(z.rechnungsArt) && !z.bezahlt;
    case BelegBefehl::BezahltLoeschen:
        // Unlike the other payment commands, this one does not need a created invoice.
        return rechnungOderSonder(z.rechnungsArt) && z.bezahlt;
    case BelegBefehl::Loeschen:
        // A number that may stand on a customer's PDF is never given free again.
        return entwurf && !z.nummeriert;
    case BelegBefehl::PdfOeffnen:
        return z.istErstellt();
    }
    // Reached only for a value outside the enum's named cases.
    return false;
}

// Quotes and orders ignore their state: every editing command is allowed and every invoice command
// refused.
bool angebotOderAuftragErlaubt(BelegBefehl befehl) {
    switch (befehl) {
    case BelegBefehl::Bearbeiten:
    case BelegBefehl::Speichern:
    case BelegBefehl::Positionen:
    case BelegBefehl::Erstellen:
    case BelegBefehl::Loeschen:
    case BelegBefehl::PdfOeffnen:
        return true;
    case BelegBefehl::Korrigieren:
    case BelegBefehl::Zuruecksetzen:
    case BelegBefehl::BezahltSetzen:
    case BelegBefehl::BezahltLoeschen:
        return false;
    }
    return false;
}

} // namespace

QChar Code(BelegArt art) {
    return zuWert(Arten, art)->code;
}

QChar Code(RechnungsArt art) {
    return zuWert(RechnungsArten, art)->code;
}

std::optional<BelegArt> BelegArt_aus(const QVariant &code) {
    return zuCode(Arten, code);
}

std::optional<RechnungsArt> RechnungsArt_aus(const QVariant &code) {
    return zuCode(RechnungsArten, code);
}

std::optional<BelegStatus> BelegStatus_aus(BelegArt art, const QVariant &code) {
    bool ok = false;
    // A value that does not convert to an int gives nullopt. Otherwise the number is matched
    // against the enum's integer value on the matching side of the table, so a number found only
    // among the invoice entries gives nullopt for an order.
    const int zahl = code.toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const StatusName &s : StatusNamen)
        if (s.rechnung == (art == BelegArt::Rechnung) && int(s.status) == zahl)
            return s.status;
    return std::nullopt;
}

QString Name(BelegArt art) {
    return QString::fromUtf8(zuWert(Arten, art)->name);
}

QString Name(RechnungsArt art) {
    return QString::fromUtf8(zuWert(RechnungsArten, art)->name);
}

QString Name(BelegArt art, BelegStatus status) {
    for (const StatusName &s : StatusNamen)
        if (s.rechnung == (art == BelegArt::Rechnung) && s.status == status)
            return QString::fromUtf8(s.name);
    return {};
}

std::optional<BelegZustand> BelegZustand::aus(const QVariant &art, const QVariant &rArt,
                                              const QVariant &status, const QVariant &nummer,
                                              const QVariant &bezahlt, const QVariant &fibu) {
    const std::optional<BelegArt> a = BelegArt_aus(art);
    if (!a)
        return std::nullopt;
    const std::optional<BelegStatus> s = BelegStatus_aus(*a, status);
    if (!s)
        return std::nullopt;
    BelegZustand z;
    z.art = *a;
    z.status = *s;
    // The invoice kind is read only for invoices; quotes and orders keep the default rechnungsArt.
    if (*a == BelegArt::Rechnung) {
        const std::optional<RechnungsArt> r = RechnungsArt_aus(rArt);
        if (!r)
            return std::nullopt;
        z.rechnungsArt = *r;
    }
    // A null or zero number gives 0, so a draft counts as unnumbered. Paid and accounting count
    // only when the value is exactly 1.
    z.nummeriert = nummer.toLongLong() > 0;
    z.bezahlt = bezahlt.toInt() == 1;
    z.fibu = fibu.toInt() == 1;
    return z;
}

bool Beleg_Erlaubt(const BelegZustand &zustand, BelegBefehl befehl) {
    return zustand.istRechnung() ? rechnungErlaubt(zustand, befehl)
                                 : angebotOderAuftragErlaubt(befehl);
}

// A state that could not be read allows no command.
bool Beleg_Erlaubt(const std::optional<BelegZustand> &zustand, BelegBefehl befehl) {
    return zustand && Beleg_Erlaubt(*zustand, befehl);
}
