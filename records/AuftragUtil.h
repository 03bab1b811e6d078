#pragma once
// The document flows that lists, the document editor and the creation dialog
// start (new order, invoice from a quote or order, correction, new position),
// the live totals of a document being edited, and one print. Changes to the
// database go through the document procedures only.

#include "core/Dezimal.h"
#include "core/Global.h"
#include "records/BelegStatus.h"

#include <QChar>
#include <QString>

class QSqlTableModel;

// Inside the running transaction: the document's row locked, so that no finalisation
// elsewhere begins before the transaction ends, and its state; `vorhanden` false when
// the row is gone, `zustand` empty for a state that cannot be read.
struct TGesperrterBeleg {
    bool vorhanden = false;
    std::optional<BelegZustand> zustand;
};
TGesperrterBeleg Beleg_Sperren(int lfdnr);

// Customer picker, "new_Auftrag", the order editor; true when an order was created.
bool f_Auftrag_Neu();
// `quelle` 0: an invoice for a picked customer; else an invoice from that quote or
// order after the procedure's check. True when the draft's editor closed with OK.
bool f_Rechnung_Neu(int quelle, QChar art, QChar rArt);
// A correction of a created invoice, handed straight to the creation dialog; true when
// it was finalised there.
bool f_Rechnung_Korrektur(int rechnung);
// Article picker and "Auftrag_add_Posi"; true when an article was chosen.
bool f_Posi_Neu(int beleg);
// The rate of a VAT kind: the company's rate (read anew) for kind 1, else 0.
Dezimal f_MwSt_Satz(int mwstArt);

// Live totals, computed exactly and rounded like the server's recalculation. The
// document is row 0 of `beleg`; `zeile` is the position's row in `posi`. Changes stay
// in the models' caches until the editor saves.
void Posi_Preis_Berechnen(QSqlTableModel &posi, int zeile, QSqlTableModel &beleg);
void Beleg_Summen_Berechnen(QSqlTableModel &beleg);
// A position's stored price, gPreis.
Dezimal Posi_gPreis(const Dezimal &menge, const Dezimal &preis);
struct BelegSummen {
    Dezimal summe, rabattWert, netto, mwstWert, brutto;
};
BelegSummen Beleg_Summen(const Dezimal &summe, const Dezimal &rabattSatz, const Dezimal &abschlag,
                         const Dezimal &mwstSatz);
// The caption of the first amount that would not fit its column with `wert` in `feld`
// (a position's Menge or Preis in row `zeile`, or the document's Rabatt_Satz or
// MwSt_Satz); empty when every amount fits.
QString Beleg_Betrag_Zu_Gross(const QSqlTableModel &posi, int zeile, const QSqlTableModel &beleg,
                              const QString &feld, const Dezimal &wert);
// The server's round(wert / 100 * satz, 2), with numeric division's own scale.
Dezimal Anteil_Gerundet(const Dezimal &wert, const Dezimal &satz);

// The creation dialog for a document; true when it closed with OK.
bool f_Beleg_Erstellung(int beleg, tDetailTyp typ);
// One print: a draft shows the preview and gives an empty text, otherwise the PDF's
// path, empty on failure.
QString f_Druck(int beleg, tDetailTyp typ, bool entwurf);
