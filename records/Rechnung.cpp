/*
 * Builds the invoice list window on TForm_Beleg_Liste. The constructor passes the view, alias, key
 * field and the column set, then adds the invoice commands to the grid's context menu. Every menu
 * entry goes to BarButton_Rechnung_Click, which acts on the current row's key. It calls tasks of
 * the sp_Rechnung procedure, the PDF export or the correction dialog, and then re-reads the list
 * in place. datenlesen sets the time filter. The double-click opens the editor only when the
 * invoice's state allows editing, and the cell drawing colours paid, accounted and newly created
 * invoices.
 */
#include "records/Rechnung.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/GitterUtil.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "output/Dokumente.h"
#include "records/AuftragUtil.h"
#include "records/BelegListe.h"
#include "records/BelegStatus.h"

#include <QAction>
#include <QMenu>

namespace {

// The procedure and key field that every invoice command below passes to the stored procedure.
const QString SP_Rechnung = QStringLiteral("sp_Rechnung");
const QString RELFDNR = QStringLiteral("RELFDNR");

// Builds a narrow, centred tick column. For example, "R_Bezahlt" becomes the column
// "View_Basis_R_Bezahlt" with the caption "B", the alternate caption "Bezahlt" and a header hint.
GridColumn haekchen(const QString &feld, const QString &caption, const QString &alternativ,
                    const QString &hinweis) {
    return {.name = QStringLiteral("View_Basis_") + feld,
            .fieldName = feld,
            .caption = caption,
            .art = GridSpaltenArt::Bool,
            .alignment = Qt::AlignCenter,
            .width = 30,
            .headerHint = hinweis,
            .alternateCaption = alternativ};
}

} // namespace

// The first brace is the list definition and the second is the column set. Each column entry pairs
// a GridColumn with an optional picture, and Beleg_Spalte adds shared document columns whose flag
// differs per field.
TForm_Rechnung::TForm_Rechnung(QWidget *parent)
    : TForm_Beleg_Liste(
          {.Name = QStringLiteral("Form_Rechnung"),
           .Titel = QStringLiteral("Rechnung"),
           .Sicht = QStringLiteral("v_Rechnung"),
           .Alias = QStringLiteral("r"),
           .Bild = Bilder::Rechnung,
           .DetailTyp = tDetailTyp::tdt_Rechnung,
           .Beleg = QStringLiteral("Rechnung"),
           .Schluessel = RELFDNR},
          {
              {{.name = QStringLiteral("View_Basis_Nummer"),
                .fieldName = QStringLiteral("Nummer"),
                .caption = QStringLiteral("Rechnung"),
                .art = GridSpaltenArt::Zahl,
                .alignment = Qt::AlignCenter},
               Bilder::Rechnung},
              {{.name = QStringLiteral("View_Basis_Datum"),
                .fieldName = QStringLiteral("R_Datum"),
                .caption = QStringLiteral("Datum"),
                .art = GridSpaltenArt::Datum,
                .alignment = Qt::AlignCenter,
                .width = 120},
               Bilder::Datum},
              {haekchen(QStringLiteral("R_Bezahlt"), QStringLiteral("B"), QStringLiteral("Bezahlt"),
                        QStringLiteral("Bezahlt"))},
              {haekchen(QStringLiteral("R_Fibu"), QStringLiteral("F"), QStringLiteral("FiBu"),
                        QStringLiteral("an FiBu übertragen"))},
              {{.name = QStringLiteral("View_Basis_Status"),
                .fieldName = QStringLiteral("Status"),
                .alignment = Qt::AlignCenter,
                .width = 150,
                .lookup = Lookup_Texte(QStringLiteral("Rep_RE_Status"))},
               Bilder::Status},
              Beleg_Spalte(QStringLiteral("JM"), false),
              Beleg_Spalte(QStringLiteral("Kundenname"), true),
              Beleg_Spalte(QStringLiteral("Bauvorhaben"), false),
              Beleg_Spalte(QStringLiteral("Summe"), false),
              Beleg_Spalte(QStringLiteral("Rabatt_Satz"), false),
              Beleg_Spalte(QStringLiteral("Rabatt_Wert"), false),
              Beleg_Spalte(QStringLiteral("Netto"), true),
              Beleg_Spalte(QStringLiteral("MwSt_Satz"), false),
              Beleg_Spalte(QStringLiteral("MWST_Wert"), true),
              Beleg_Spalte(QStringLiteral("Brutto"), true),
              {{.name = QStringLiteral("View_Basis_Auftrag"),
                .fieldName = QStringLiteral("Auftrag"),
                .alignment = Qt::AlignCenter},
               Bilder::Auftrag},
              {{.name = QStringLiteral("View_Basis_Art"),
                .fieldName = QStringLiteral("R_Art"),
                .caption = QStringLiteral("Art"),
                .width = 150,
                .lookup = Lookup_Texte(QStringLiteral("Rep_RE_Art"))}},
              Beleg_Spalte(QStringLiteral("created_at"), false),
              Beleg_Spalte(QStringLiteral("lfdnr"), false),
          },
          parent) {

    // Every entry gets the same handler and passes its own QAction, so BarButton_Rechnung_Click
    // tells entries apart by comparing that pointer with the stored members.
    const auto eintrag = [this](const QString &name, const QString &caption, int bild) {
        return Menue_Eintrag(PopupMenu_BasisGrid, name, caption, bild,
                             [this](QAction *a) { BarButton_Rechnung_Click(a); });
    };
    // Entries appear in the order of these calls, and the separators group the PDF command, the
    // two payment commands, and then reset and correction.
    pm_RE_PDF_open = eintrag(QStringLiteral("pm_RE_PDF_open"),
                             QStringLiteral("Rechnung PDF öffnen"), Bilder::Pdf);
    PopupMenu_BasisGrid->addSeparator();
    pm_RE_bezahlt =
        eintrag(QStringLiteral("pm_RE_bezahlt"), QStringLiteral("Rechnung auf bezahlt setzen"), -1);
    pm_RE_bezahlt_Reset = eintrag(QStringLiteral("pm_RE_bezahlt_Reset"),
                                  QStringLiteral("Rechnung auf nicht bezahlt setzen"), -1);
    PopupMenu_BasisGrid->addSeparator();
    pm_RE_Reset =
        eintrag(QStringLiteral("pm_RE_Reset"), QStringLiteral("Rechnung zurücksetzen"), -1);
    pm_RE_Korrektur = eintrag(QStringLiteral("pm_RE_Korrektur"),
                              QStringLiteral("Rechnung Korrektur erstellen"), -1);
    Liste_Fertig();
}

void TForm_Rechnung::datenlesen() {
    // coalesce keeps invoices without a date, such as drafts: a null R_Datum counts as today, and
    // today > today - 365 is true. A dated invoice shows only if its date is less than 365 days
    // back.
    Liste_Lesen({{QStringLiteral("letzten 12 Monate"),
                  QStringLiteral("and coalesce(r.R_Datum, current_date) > current_date - 365")}});
}

bool TForm_Rechnung::Beleg_Neu() {
    return f_Rechnung_Neu(0, Code(BelegArt::Rechnung), Code(RechnungsArt::Rechnung));
}

// In place: after a command on one invoice the list keeps its filter run and current row.
void TForm_Rechnung::Liste_Neu_Lesen() {
    Q_Form_Neu_Lesen();
}

void TForm_Rechnung::BarButton_Rechnung_Click(QAction *sender) {
    // A key of 0 or less means there is no current invoice, and then every command does nothing.
    const int key = Q_Form_Schluessel();
    if (key <= 0)
        return;
    // The number is read once and used only in the question texts.
    const QString nummer = Q_Form_Text(QStringLiteral("Nummer"));
    if (sender == pm_RE_PDF_open) {
        // If the export returns an empty result, no document came back, and the key is then handed
        // to Rechnung_PDF_Nachholen.
        if (Dokument_Export(Code(BelegArt::Rechnung), key, true).isEmpty())
            Rechnung_PDF_Nachholen(key);
    } else if (sender == pm_RE_bezahlt || sender == pm_RE_bezahlt_Reset) {
        // The procedure changes only invoices that qualify and says why not; the list
        // is read again either way, since the refusal means the row shown is stale.
        static_cast<void>(Beleg_SP_Ok(SP_Rechnung,
                                      sender == pm_RE_bezahlt
                                          ? QStringLiteral("Rechnung_bezahlt")
                                          : QStringLiteral("Rechnung_bezahlt_Reset"),
                                      RELFDNR, {key}));
        Liste_Neu_Lesen();
    } else if (sender == pm_RE_Reset) {
        // Rechnung_Zuruecksetzen does its own check, asks its own question and re-reads the list
        // itself.
        Rechnung_Zuruecksetzen(key, nummer);
    } else if (sender == pm_RE_Korrektur) {
        // When the answer is no, the method returns before anything is changed or re-read.
        if (!Frage_JaNein(QStringLiteral("Rechnungskorrektur für Rechnung - ") + nummer +
                              QStringLiteral(" erstellen?"),
                          false))
            return;
        // Re-read whatever the dialog answered: a correction may be stored unfinished.
        f_Rechnung_Korrektur(key);
        Liste_Neu_Lesen();
    }
}

void TForm_Rechnung::Rechnung_Zuruecksetzen(int key, const QString &nummer) {
    // The procedure's Rechnung_kann task is asked first, with the key and the Art "Z" matched to
    // the field list "RELFDNR,Art". A refusal ends the method before the question, so the user is
    // only asked about invoices the procedure accepts.
    if (!Beleg_SP_Ok(SP_Rechnung, QStringLiteral("Rechnung_kann"), RELFDNR + QStringLiteral(",Art"),
                     {key, QStringLiteral("Z")}))
        return;
    if (!Frage_JaNein(QStringLiteral("Rechnung - ") + nummer + QStringLiteral(" zurücksetzen?"),
                      false))
        return;
    // A refusal under lock (handed to accounting meanwhile) has shown its box and means
    // the row shown is stale: the list is read again either way.
    static_cast<void>(F_SP_Exec(SP_Rechnung, QStringLiteral("Rechnung_Reset"), RELFDNR, {key}));
    Liste_Neu_Lesen();
}

void TForm_Rechnung::View_Basis_CellDblClick() {
    // The invoice state is built from the current row's fields through Q_Form_Feld. Only when that
    // state allows Bearbeiten does the base double-click open the editor; otherwise the
    // double-click does nothing.
    const auto zustand = BelegZustand::aus(Code(BelegArt::Rechnung),
                                           [this](const QString &f) { return Q_Form_Feld(f); });
    if (Beleg_Erlaubt(zustand, BelegBefehl::Bearbeiten))
        TForm_Beleg_Liste::View_Basis_CellDblClick();
}

void TForm_Rechnung::View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas) {
    const QString gleich = QStringLiteral("=");
    // Each call paints the cell pale green when its field equals the given value: R_Bezahlt = 1,
    // R_Fibu = 1, and Status = Erstellt.
    Zelle_WertFarbe(zelle, QStringLiteral("R_Bezahlt"), 1, canvas, Farben[Farbe::Blassgruen],
                    gleich);
    Zelle_WertFarbe(zelle, QStringLiteral("R_Fibu"), 1, canvas, Farben[Farbe::Blassgruen], gleich);
    Zelle_WertFarbe(zelle, QStringLiteral("Status"), int(BelegStatus::Erstellt), canvas,
                    Farben[Farbe::Blassgruen], gleich);
}
