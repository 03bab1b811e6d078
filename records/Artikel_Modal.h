#pragma once
// The article editor, cached for tdt_Artikel; its unit field offers the
// recently used units that the document editor shares.

#include "framework/Modal_Form_Satz.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class ZahlEdit;

class TForm_Artikel_Modal : public TForm_Modal_Satz {
    Q_OBJECT
public:
    explicit TForm_Artikel_Modal(QWidget *parent = nullptr);

    // Loads the recently used units, then the article.
    void datenlesen(int aiD) override;

    QPlainTextEdit *Memo_Bezeichnung;
    QLineEdit *Edit_ArtNr;
    QComboBox *Edit_MRU_Einheit;
    ZahlEdit *Edit_PreisVK;
    QCheckBox *Edit_aktiv;

protected:
    void Satz_Pruefen() override;
    void Satz_Geschlossen() override;

private:
    // The unit in the field joins the top of the drop-down list.
    void Einheit_Merken();
};
