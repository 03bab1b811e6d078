/*
 * Builds the customer editor on TForm_Modal_Satz for table kunden: rows of fields bound to its
 * columns (salutation and active flag, name and address, country and VAT ID, contact details,
 * customer number, VAT, payment terms and invoice mail), split into groups by separators.
 * Selection fields take their entries from the lookups named Rep_.... A remark memo is then moved
 * beside the customer group, and Felder_Fertig runs last, after every field exists.
 */
#include "records/Kunden_Modal.h"

#include "core/Data_Lookup.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/MemoEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TForm_Kunden_Modal::TForm_Kunden_Modal(QWidget *parent)
    : TForm_Modal_Satz({.Tabelle = QStringLiteral("kunden"),
                        .TaskNeu = QStringLiteral("new_Kunden"),
                        .TaskLoeschen = QStringLiteral("delete_Kunden"),
                        .SchluesselName = QStringLiteral("Kunde"),
                        .Name = QStringLiteral("Form_Kunden_Modal"),
                        .Titel = QStringLiteral("Kunde"),
                        .TitelFeld = QStringLiteral("Name"),
                        .Groesse = {760, 520},
                        .SeitenBild = Bilder::Kunden,
                        .Bild = Bilder::Kunden,
                        .DetailTyp = tDetailTyp::tdt_kunden},
                       parent) {
    // The base group gets the caption "Kunde".
    lg_Main_Basis->setTitle(QStringLiteral("Kunde"));

    Edit_Anrede = Auswahlfeld(QStringLiteral("Edit_Anrede"), QStringLiteral("Rep_MRV_Anrede"));
    Edit_aktiv = Haekchen(QStringLiteral("Edit_aktiv"));
    Zeile({Feld(QStringLiteral("li_Anrede"), QStringLiteral("Anrede"), Edit_Anrede,
                QStringLiteral("Anrede")),
           Feld(QStringLiteral("li_aktiv"), QStringLiteral("Aktiv"), Edit_aktiv,
                QStringLiteral("aktiv"))});
    // Creates the line edit, stores it through the reference into the given member and returns its
    // labelled item bound to the same column. text(Edit_PLZ, "PLZ", "PLZ") sets Edit_PLZ, named
    // "Edit_PLZ", and returns item "li_PLZ".
    const auto text = [this](QLineEdit *&edit, const QString &feld, const QString &caption) {
        edit = Textfeld(QStringLiteral("Edit_") + feld);
        return Feld(QStringLiteral("li_") + feld, caption, edit, feld);
    };
    Zeile({text(Edit_Name, QStringLiteral("Name"), QStringLiteral("Name"))});
    Zeile({text(Edit_Vorname, QStringLiteral("Vorname"), QStringLiteral("Vorname"))});
    Zeile({text(Edit_Str, QStringLiteral("Str"), QStringLiteral("Str"))});
    // The postcode is narrowed to 80 pixels so it shares a row with the town.
    LayoutItem *plz = text(Edit_PLZ, QStringLiteral("PLZ"), QStringLiteral("PLZ"));
    Edit_PLZ->setMaximumWidth(80);
    Zeile({plz, text(Edit_Ort, QStringLiteral("Ort"), QStringLiteral("Ort"))});
    Edit_Land = Auswahlfeld(QStringLiteral("Edit_Land"), QStringLiteral("Rep_Land"));
    Zeile(
        {Feld(QStringLiteral("li_Land"), QStringLiteral("Land"), Edit_Land, QStringLiteral("Land")),
         text(Edit_UstNr, QStringLiteral("UstNr"), QStringLiteral("Ust.-ID"))});
    Trenner();
    Zeile({text(Edit_Tele, QStringLiteral("Tele"), QStringLiteral("Telefon"))});
    Zeile({text(Edit_Mail, QStringLiteral("Mail"), QStringLiteral("Mail "))});
    Zeile({text(Edit_KundeNr, QStringLiteral("KundeNr"), QStringLiteral("Kunden Nr."))});
    Trenner();
    Edit_MWST = Auswahlfeld(QStringLiteral("Edit_MWST"), QStringLiteral("Rep_MwSt"));
    Zeile({Feld(QStringLiteral("li_MWST"), QStringLiteral("MwSt."), Edit_MWST,
                QStringLiteral("MWST"))});
    Edit_ZahlBed = Auswahlfeld(QStringLiteral("Edit_ZahlBed"), QStringLiteral("Rep_ZB"));
    Zeile({Feld(QStringLiteral("li_ZahlBed"), QStringLiteral("Zahlbed."), Edit_ZahlBed,
                QStringLiteral("ZahlBed"))});
    // Its caption is shortened, so its tooltip names its use: the invoice mail address.
    LayoutItem *rMail = text(Edit_R_Mail, QStringLiteral("R_Mail"), QStringLiteral("Mail (R)"));
    rMail->captionLabel()->setToolTip(QStringLiteral("Mail für Rechnung"));
    Zeile({rMail});
    // The stretch keeps the rows at the top of the customer group.
    static_cast<QBoxLayout *>(lg_Main_Basis->layout())->addStretch(1);

    // The remark fills the page right of the customer group.
    Memo_Bemerkung = new MemoEdit;
    Memo_Bemerkung->Tabs_Annehmen(); // a remark may be laid out in columns
    Memo_Bemerkung->setObjectName(QStringLiteral("Memo_Bemerkung"));
    LayoutItem *bemerkung = Feld(QStringLiteral("li_Bemerkung"), QStringLiteral("Bemerkung"),
                                 Memo_Bemerkung, QStringLiteral("Bemerkung"), Qt::Vertical);
    // The group is taken out of the page's box layout and put, together with the remark, in one
    // horizontal row: the remark has stretch 1 and takes the spare width, and the row takes the
    // spare height of the page.
    auto *seite = static_cast<QBoxLayout *>(lc_Basis_Modal->layout());
    seite->removeWidget(lg_Main_Basis);
    auto *reihe = new QHBoxLayout;
    reihe->addWidget(lg_Main_Basis);
    reihe->addSpacing(8);
    reihe->addWidget(bemerkung, 1);
    seite->addLayout(reihe, 1);

    Felder_Fertig();
}
