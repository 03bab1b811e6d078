#pragma once
// The customer editor, cached for tdt_kunden: address, contact, VAT kind,
// payment term and remark of one customer.

#include "framework/Modal_Form_Satz.h"

class QCheckBox;
class MemoEdit;

class TForm_Kunden_Modal : public TForm_Modal_Satz {
    Q_OBJECT
public:
    explicit TForm_Kunden_Modal(QWidget *parent = nullptr);

    LookupCombo *Edit_Anrede, *Edit_Land, *Edit_MWST, *Edit_ZahlBed;
    QCheckBox *Edit_aktiv;
    QLineEdit *Edit_Name, *Edit_Vorname, *Edit_Str, *Edit_PLZ, *Edit_Ort, *Edit_UstNr, *Edit_Tele,
        *Edit_Mail, *Edit_KundeNr, *Edit_R_Mail;
    MemoEdit *Memo_Bemerkung;
};
