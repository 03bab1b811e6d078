#pragma once
// The settings dialog: the one row of MRV_Parameter with the company's data,
// the logo and the texts of the documents, and the full VAT rate. "Speichern"
// writes the changed columns of the row, nothing else of it.

#include "framework/Modal_Form_Basis.h"

class QTabWidget;
class BildEdit;
class DatensatzBindung;
class TDatenmenge;
class ZahlEdit;

class TForm_Einstellungen : public TForm_Modal_Basis {
    Q_OBJECT
public:
    // Reads the row; throws MerovinFehler when the query fails.
    explicit TForm_Einstellungen(QWidget *parent = nullptr);

    TDatenmenge *Q_Param;
    DatensatzBindung *ds_Param;
    QTabWidget *lg_Tabs;
    QWidget *lg_Firma, *lg_Druck, *lg_Params;
    BildEdit *Image_Logo;
    ZahlEdit *Edit_MwstSatz;

protected:
    void FormCloseQuery() override;
    void showEvent(QShowEvent *event) override;

private:
    void Seite_Firma();
    void Seite_Druck();
    void Seite_Parameter();
    void Logo_Zeigen();
};
