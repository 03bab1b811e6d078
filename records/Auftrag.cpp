/*
 * Shows quotes and orders from v_Auftrag as a TForm_Beleg_Liste and adds commands that act on the
 * current document. The constructor passes the list's description and its columns, each paired
 * with an image. It then fills two submenus of the grid's popup menu, whose entries all lead to
 * BarButton_Auftrag_Click. PopupMenu_BasisGridPopup enables those entries from the current row
 * each time the menu opens. View_Basis_CustomDrawCell colours the kind and status cells, and
 * datenlesen supplies the prefilters.
 */
#include "records/Auftrag.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/Utils.h"
#include "framework/GitterUtil.h"
#include "output/Dokumente.h"
#include "records/AuftragUtil.h"
#include "records/BelegListe.h"
#include "records/BelegStatus.h"

#include <QAction>
#include <QMenu>

// The first braced list names the view, its alias a (used by the prefilter fragments), the
// document kind and the key field AUFLFDNR; the second lists the grid's columns, with Art and
// Status shown through lookup texts.
TForm_Auftrag::TForm_Auftrag(QWidget *parent)
    : TForm_Beleg_Liste({.Name = QStringLiteral("Form_Auftrag"),
                         .Titel = QStringLiteral("Aufträge"),
                         .Sicht = QStringLiteral("v_Auftrag"),
                         .Alias = QStringLiteral("a"),
                         .Bild = Bilder::Auftrag,
                         .DetailTyp = tDetailTyp::tdt_Auftrag,
                         .Beleg = QStringLiteral("Auftrag"),
                         .Schluessel = QStringLiteral("AUFLFDNR")},
                        {
                            {{.name = QStringLiteral("View_Basis_Art"),
                              .fieldName = QStringLiteral("Art"),
                              .alignment = Qt::AlignCenter,
                              .headerAlignment = Qt::AlignCenter,
                              .width = 80,
                              .lookup = Lookup_Texte(QStringLiteral("Rep_AT_Art"))},
                             Bilder::Auftrag},
                            {{.name = QStringLiteral("View_Basis_Nummer"),
                              .fieldName = QStringLiteral("Nummer"),
                              .art = GridSpaltenArt::Zahl,
                              .alignment = Qt::AlignCenter},
                             Bilder::Auftrag},
                            Beleg_Spalte(QStringLiteral("JM"), false),
                            Beleg_Spalte(QStringLiteral("Bauvorhaben"), true),
                            Beleg_Spalte(QStringLiteral("Kundenname"), true),
                            {{.name = QStringLiteral("View_Basis_Status"),
                              .fieldName = QStringLiteral("Status"),
                              .alignment = Qt::AlignCenter,
                              .width = 150,
                              .lookup = Lookup_Texte(QStringLiteral("Rep_AT_Status"))},
                             Bilder::Status},
                            Beleg_Spalte(QStringLiteral("Summe"), false),
                            Beleg_Spalte(QStringLiteral("Rabatt_Satz"), false),
                            Beleg_Spalte(QStringLiteral("Rabatt_Wert"), false),
                            Beleg_Spalte(QStringLiteral("Netto"), true),
                            Beleg_Spalte(QStringLiteral("MwSt_Satz"), false),
                            Beleg_Spalte(QStringLiteral("MWST_Wert"), false),
                            Beleg_Spalte(QStringLiteral("Brutto"), false),
                            Beleg_Betrag(QStringLiteral("R_Netto"), QStringLiteral("R-Netto"), 100,
                                         Bilder::Rechnung),
                            Beleg_Betrag(QStringLiteral("O_Netto"), QStringLiteral("Offen"), 100,
                                         Bilder::Rechnung),
                            {{.name = QStringLiteral("View_Basis_AG_Erstellt"),
                              .fieldName = QStringLiteral("AG_Erstellt"),
                              .caption = QStringLiteral("AG - Erstellt"),
                              .art = GridSpaltenArt::Datum,
                              .alignment = Qt::AlignCenter,
                              .width = 120},
                             Bilder::Pdf},
                            {{.name = QStringLiteral("View_Basis_AB_Erstellt"),
                              .fieldName = QStringLiteral("AB_Erstellt"),
                              .caption = QStringLiteral("AB - Erstellt"),
                              .art = GridSpaltenArt::Datum,
                              .alignment = Qt::AlignCenter,
                              .width = 120},
                             Bilder::Pdf},
                            Beleg_Spalte(QStringLiteral("created_at"), false),
                            Beleg_Spalte(QStringLiteral("lfdnr"), false),
                        },
                        parent) {

    // The Angebot submenu acts on the row's quote document, the Auftrag submenu on its order
    // document.
    PM_Sub_Angebot = PopupMenu_BasisGrid->addMenu(QStringLiteral("Angebot"));
    PM_Sub_Angebot->setObjectName(QStringLiteral("PM_Sub_Angebot"));
    // Every entry calls BarButton_Auftrag_Click with its own action, which tells the commands
    // apart by comparing that pointer with the stored members.
    const auto eintrag = [this](QMenu *menue, const QString &name, const QString &caption,
                                int bild) {
        return Menue_Eintrag(menue, name, caption, bild,
                             [this](QAction *a) { BarButton_Auftrag_Click(a); });
    };
    pm_AG_PDF_open = eintrag(PM_Sub_Angebot, QStringLiteral("pm_AG_PDF_open"),
                             QStringLiteral("PDF öffnen"), Bilder::Pdf);
    pm_AG_Mail = eintrag(PM_Sub_Angebot, QStringLiteral("pm_AG_Mail"),
                         QStringLiteral("EMail erstellen"), Bilder::Mail);
    pm_AG_RE = eintrag(PM_Sub_Angebot, QStringLiteral("pm_AG_RE"),
                       QStringLiteral("Rechnung erstellen\r\n"), Bilder::Rechnung);
    PM_Sub_Auftrag = PopupMenu_BasisGrid->addMenu(QStringLiteral("Auftrag"));
    PM_Sub_Auftrag->setObjectName(QStringLiteral("PM_Sub_Auftrag"));
    pm_AB_PDF_open = eintrag(PM_Sub_Auftrag, QStringLiteral("pm_AB_PDF_open"),
                             QStringLiteral("PDF öffnen"), Bilder::Pdf);
    pm_AB_Mail = eintrag(PM_Sub_Auftrag, QStringLiteral("pm_AB_Mail"),
                         QStringLiteral("EMail erstellen"), Bilder::Mail);
    pm_AT_RE = eintrag(PM_Sub_Auftrag, QStringLiteral("pm_AT_RE"),
                       QStringLiteral("Rechnung/Schlussrechnung erstellen"), Bilder::Rechnung);
    // Only this entry asks for RechnungsArt::Sonderrechnung; pm_AG_RE and pm_AT_RE create an
    // ordinary invoice.
    pm_AT_RE_Sonder = eintrag(PM_Sub_Auftrag, QStringLiteral("pm_AT_RE_Sonder"),
                              QStringLiteral("Sonderechnung (Abschlag/Teil/Vorkasse) erstellen"),
                              Bilder::Rechnung);
    // The enabled states depend on the current row, so they are set anew each time the menu is
    // about to show.
    connect(PopupMenu_BasisGrid, &QMenu::aboutToShow, this,
            &TForm_Auftrag::PopupMenu_BasisGridPopup);
    Liste_Fertig();
}

void TForm_Auftrag::datenlesen() {
    // Two prefilters: open documents with a status below 20, and documents created within the last
    // 365 days; a is the alias given for v_Auftrag.
    Liste_Lesen({{QStringLiteral("Offen"), QStringLiteral("and a.Status < 20")},
                 {QStringLiteral("letzten 12 Monate"),
                  QStringLiteral("and a.created_at > current_date - 365")}});
}

bool TForm_Auftrag::Beleg_Neu() {
    // True only when a customer was chosen and the order was created, in which case the new order
    // has been opened for editing.
    return f_Auftrag_Neu();
}

void TForm_Auftrag::BarButton_Auftrag_Click(QAction *sender) {
    const int key = Q_Form_Schluessel();
    // A key of zero or less means there is no usable current document, and no command runs.
    if (key <= 0)
        return;
    if (sender == pm_AG_PDF_open || sender == pm_AB_PDF_open) {
        // Quote entries export the Angebot document and order entries the Auftrag document, both
        // for the current key.
        Dokument_Export(Code(sender == pm_AG_PDF_open ? BelegArt::Angebot : BelegArt::Auftrag), key,
                        true);
    } else if (sender == pm_AG_Mail || sender == pm_AB_Mail) {
        Beleg_Mail_Senden(Code(sender == pm_AG_Mail ? BelegArt::Angebot : BelegArt::Auftrag), key);
    } else if (sender == pm_AG_RE || sender == pm_AT_RE || sender == pm_AT_RE_Sonder) {
        // The list is re-read only when f_Rechnung_Neu reports success, so a refused or cancelled
        // invoice leaves it untouched.
        if (f_Rechnung_Neu(key, Code(BelegArt::Rechnung),
                           Code(sender == pm_AT_RE_Sonder ? RechnungsArt::Sonderrechnung
                                                          : RechnungsArt::Rechnung)))
            Liste_Neu_Lesen();
    }
}

void TForm_Auftrag::View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas) {
    const QString gleich = QStringLiteral("=");
    // Each call names a field, the value compared with it by "=", and a colour: by Art, quotes are
    // yellow and orders cornflower blue; by Status, documents in progress are yellow and completed
    // ones pale green.
    Zelle_WertFarbe(zelle, QStringLiteral("Art"), QString(Code(BelegArt::Angebot)), canvas,
                    Farben[Farbe::Gelb], gleich);
    Zelle_WertFarbe(zelle, QStringLiteral("Art"), QString(Code(BelegArt::Auftrag)), canvas,
                    Farben[Farbe::Kornblumenblau], gleich);
    Zelle_WertFarbe(zelle, QStringLiteral("Status"), int(BelegStatus::InArbeit), canvas,
                    Farben[Farbe::Gelb], gleich);
    Zelle_WertFarbe(zelle, QStringLiteral("Status"), int(BelegStatus::Abgeschlossen), canvas,
                    Farben[Farbe::Blassgruen], gleich);
}

void TForm_Auftrag::PopupMenu_BasisGridPopup() {
    // An Art that BelegArt_aus does not recognise gives an empty optional, which equals neither
    // kind, so all three invoice entries stay disabled.
    const std::optional<BelegArt> art = BelegArt_aus(Q_Form_Feld(QStringLiteral("Art")));
    // PDF and mail entries need that document's creation date: an empty AG_Erstellt or AB_Erstellt
    // disables them.
    const bool angebot = !Q_Form_Text(QStringLiteral("AG_Erstellt")).isEmpty();
    const bool auftrag = !Q_Form_Text(QStringLiteral("AB_Erstellt")).isEmpty();
    pm_AG_PDF_open->setEnabled(angebot);
    pm_AG_Mail->setEnabled(angebot);
    // A quote offers one invoice entry, an order two: ordinary or special.
    pm_AG_RE->setEnabled(art == BelegArt::Angebot);
    pm_AB_PDF_open->setEnabled(auftrag);
    pm_AB_Mail->setEnabled(auftrag);
    pm_AT_RE->setEnabled(art == BelegArt::Auftrag);
    pm_AT_RE_Sonder->setEnabled(art == BelegArt::Auftrag);
}
