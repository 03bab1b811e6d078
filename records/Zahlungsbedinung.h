#pragma once
// The payment-terms dialog: the terms in a grid, one term edited at a time
// below it. "Übernehmen" writes the term at once (the dialog's own save button
// is hidden, closing never saves); exactly one term is the default.

#include "framework/Modal_Form_Basis.h"

class QCheckBox;
class QSpinBox;
class DatensatzBindung;
class GridNavigator;
class GridRowsModel;
class GridView;
class TDatenmenge;
class ZahlEdit;

class TForm_Zahlunsbedingung : public TForm_Modal_Basis {
    Q_OBJECT
public:
    // The navigator's buttons, numbered after its standard buttons.
    enum Knopf { Nav_Bearbeiten = 16, Nav_Neu = 18, Nav_Standard = 20 };

    explicit TForm_Zahlunsbedingung(QWidget *parent = nullptr);

    void Speicherbutton_OnOff(const QString &aTask) override;
    void View_ZB_Nav_ButtonClick(int index);
    void Button_ZB_Click(QObject *sender);

    Grid *Grid_ZB;
    GridView *View_ZB_;
    GridNavigator *Navigator_ZB;
    LayoutItem *li_Grid_ZB;
    QWidget *lg_Edit;
    QLineEdit *Edit_Anzeigename;
    QCheckBox *CheckBox_Aktiv;
    QSpinBox *Edit_TageNetto;
    QSpinBox *Edit_TageSkonto;
    ZahlEdit *Edit_Skonto;
    QPushButton *Button_Edit_Save;
    QPushButton *Button_Edit_Canel;
    LayoutItem *li_Edit_ButSave;
    GridRowsModel *DS_ZB;        // the grid's rows
    TDatenmenge *Q_BasisModal;   // the term being edited
    DatensatzBindung *DSZahlbed; // the edit items over it

protected:
    void FormCloseQuery() override;
    void showEvent(QShowEvent *event) override;

private:
    // Checks and writes the term; true when the edit is over (written, or refused
    // because the term changed elsewhere, which drops the input). Then `lfdnr` is
    // the term's key, also of a new one.
    bool ZB_Speichern(int &lfdnr);
    // Writes the term and, for the default, clears every other default, in one
    // transaction; answers the term's key.
    int Speichern_Transaktion(bool standard, int lfdnr);
    void Leerknopf(int nummer);
    void Bearbeitungsmodus(bool an);
    void Neue_Zeile(bool mitVorgaben);
    // Reads the grid's rows again and puts the cursor on the term `lfdnr` when it is there.
    void datenlesen(int lfdnr);
    // Loads the grid's current term into the edit items.
    void Zeile_Laden();
    QVariant Aktuell(const QString &feld) const;
};
