#pragma once
// What the quote/order list and the invoice list share: the window over their
// view with its new and delete commands, the columns both views show over
// v_Auftrag and v_Rechnung, and the procedure check whose refusal text reaches
// the user as a warning.

#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridZelle.h"

#include <QPair>
#include <QString>
#include <QVariantList>

// The format of every document amount, in the lists and in the editor.
inline const QString Euro_Format = QStringLiteral(",0.00 €;-,0.00 €");

// A column both document lists have, by its field: JM, Bauvorhaben, Kundenname, Summe,
// Rabatt_Satz, Rabatt_Wert, Netto, MwSt_Satz, MWST_Wert, Brutto, created_at, lfdnr.
TListenSpalte Beleg_Spalte(const QString &feld, bool sichtbar);
// An amount column in the euro format, without sums.
TListenSpalte Beleg_Betrag(const QString &feld, const QString &caption, int breite, int bild);

// The filter panel both lists show, and its quick filters on number, project and
// customer of the list query's `alias`.
void Beleg_Filter_Beschriften(TForm_Basis_MDI_Grid &liste);
void Beleg_Schnellfilter_Setzen(TForm_Basis_MDI_Grid &liste, const QString &alias);

// Calls a checking or deleting task (default "SP-Fehler", output "ReturnStr"); true on
// "ok". Any other answer is shown as a warning; a failed call has shown its own error
// box and shows nothing more.
bool Beleg_SP_Ok(const QString &prozedur, const QString &task, const QString &namen,
                 const QVariantList &werte);

// A document list: `Beleg` names the document in the delete question and gives its
// procedure (sp_<Beleg>) and delete task (delete_<Beleg>) with the key `Schluessel`.
struct TBelegListenArt {
    QString Name;
    QString Titel;
    QString Sicht; // the list's view, queried under `Alias`
    QString Alias;
    int Bild = 0;
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
    QString Beleg;
    QString Schluessel;
};

class TForm_Beleg_Liste : public TForm_Basis_MDI_Grid {
    Q_OBJECT
protected:
    TForm_Beleg_Liste(const TBelegListenArt &art, const QList<TListenSpalte> &spalten,
                      QWidget *parent);
    // After the descendant's menu: the grid's handlers, the bar's new and delete.
    void Liste_Fertig();
    // The list query, newest number first, with the pre-filters and "Alle" after them.
    void Liste_Lesen(const QList<QPair<QString, QString>> &vorFilter);

    // Creates a document; true when one was stored.
    virtual bool Beleg_Neu() = 0;
    // Reads the list again after a command changed it: by default the filter run
    // again, the highlighted records kept.
    virtual void Liste_Neu_Lesen();
    // Opens the current document's editor.
    virtual void View_Basis_CellDblClick();
    virtual void View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas) = 0;

private:
    void Beleg_Loeschen();

    TBelegListenArt m_art;
};
