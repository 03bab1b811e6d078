/*
 * Builds the article editor's fields row by row on TForm_Modal_Satz, each given the field it
 * edits, and finishes with Felder_Fertig. The unit combo box keeps a list of recently used units.
 * datenlesen loads it before the record, and Einheit_Merken moves the current unit to its top when
 * editing ends and again in Satz_Pruefen. Satz_Geschlossen stores the list under MRU_Einheit.
 */
#include "records/Artikel_Modal.h"

#include "core/Data_Lookup.h"
#include "core/MRU.h"
#include "platform/LayoutItem.h"
#include "platform/MemoEdit.h"
#include "platform/ZahlEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const QString MRU_Einheit = QStringLiteral("Einheit_Artikel");

} // namespace

TForm_Artikel_Modal::TForm_Artikel_Modal(QWidget *parent)
    : TForm_Modal_Satz({.Tabelle = QStringLiteral("artikel"),
                        .TaskNeu = QStringLiteral("new_Artikel"),
                        .TaskLoeschen = QStringLiteral("delete_Artikel"),
                        .SchluesselName = QStringLiteral("ARLFDNR"),
                        .Name = QStringLiteral("Form_Artikel_Modal"),
                        .Titel = QStringLiteral("Artikel"),
                        .TitelFeld = QStringLiteral("ArtNr"),
                        .Groesse = {560, 420},
                        .SeitenBild = Bilder::Benutzer,
                        .Bild = Bilder::Artikel,
                        .DetailTyp = tDetailTyp::tdt_Artikel},
                       parent) {
    lg_Main_Basis->setFlat(true);

    Memo_Bezeichnung = new MemoEdit;
    Memo_Bezeichnung->setObjectName(QStringLiteral("Memo_Bezeichnung"));
    Zeile({Feld(QStringLiteral("li_Bezeichnung"), QStringLiteral("Bezeichnung"), Memo_Bezeichnung,
                QStringLiteral("Bezeichnung"), Qt::Vertical)});
    Edit_ArtNr = Textfeld(QStringLiteral("Edit_ArtNr"));
    Zeile({Feld(QStringLiteral("li_ArtNr"), QStringLiteral("Art.-Nr."), Edit_ArtNr,
                QStringLiteral("ArtNr"))});
    Edit_MRU_Einheit = new QComboBox;
    Edit_MRU_Einheit->setObjectName(QStringLiteral("Edit_MRU_Einheit"));
    Edit_MRU_Einheit->setEditable(true);
    // NoInsert keeps Qt from adding typed text to the list itself, so Einheit_Merken alone decides
    // the order.
    Edit_MRU_Einheit->setInsertPolicy(QComboBox::NoInsert);
    Zeile({Feld(QStringLiteral("LI_MRU_Einheit"), QStringLiteral("Einheit"), Edit_MRU_Einheit,
                QStringLiteral("Einheit"))});
    // editingFinished fires when the field loses focus or Return is pressed, so a unit typed and
    // then left is remembered at once.
    connect(Edit_MRU_Einheit->lineEdit(), &QLineEdit::editingFinished, this,
            &TForm_Artikel_Modal::Einheit_Merken);
    Edit_PreisVK = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, 4);
    Edit_PreisVK->setObjectName(QStringLiteral("Edit_PreisVK"));
    Zeile({Feld(QStringLiteral("li_PreisVK"), QStringLiteral("PreisVK"), Edit_PreisVK,
                QStringLiteral("PreisVK"))});
    Edit_aktiv = Haekchen(QStringLiteral("Edit_aktiv"));
    Zeile({Feld(QStringLiteral("li_aktiv"), QStringLiteral("aktiv"), Edit_aktiv,
                QStringLiteral("aktiv"))});

    Felder_Fertig();
}

void TForm_Artikel_Modal::datenlesen(int aiD) {
    MRU_Laden(*Edit_MRU_Einheit, MRU_Einheit);
    TForm_Modal_Satz::datenlesen(aiD);
}

void TForm_Artikel_Modal::Einheit_Merken() {
    const QString einheit = Edit_MRU_Einheit->currentText().trimmed();
    // Blank text and a unit already at the top leave the list as it is.
    if (einheit.isEmpty() || Edit_MRU_Einheit->itemText(0) == einheit)
        return;
    // The untrimmed text is kept because removing and inserting items can replace the edit's text;
    // it is set back afterwards. Example: with the list Stk, m, kg and "kg" typed, findText
    // returns 2, that item is removed and "kg" is put at index 0, giving kg, Stk, m.
    const QString text = Edit_MRU_Einheit->currentText();
    // Reordering the list is no change of the article's unit.
    const QSignalBlocker still(Edit_MRU_Einheit->lineEdit());
    if (const int alt = Edit_MRU_Einheit->findText(einheit); alt >= 0)
        Edit_MRU_Einheit->removeItem(alt);
    Edit_MRU_Einheit->insertItem(0, einheit);
    Edit_MRU_Einheit->setCurrentText(text);
}

void TForm_Artikel_Modal::Satz_Pruefen() {
    Einheit_Merken(); // a unit typed right before OK, without leaving the field
}

void TForm_Artikel_Modal::Satz_Geschlossen() {
    // Stores the list, with this session's units on top, when the record is closed.
    MRU_Speichern(*Edit_MRU_Einheit, MRU_Einheit);
}
