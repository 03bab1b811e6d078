#pragma once
// The payment-terms dialog: the terms in a grid, one term edited at a time
// below it. "Übernehmen" writes the term at once (the dialog's own save button
// is hidden, closing never saves); exactly one term is the default.

#include "core/Dezimal.h"
#include "framework/Modal_Form_Basis.h"

class QBoxLayout;
class QCheckBox;
class QSpinBox;
class QToolButton;
class DatensatzBindung;
class GridNavigator;
class GridRowsModel;
class GridView;
class TDatenmenge;
class ZahlEdit;

// What the check of a term reads.
struct ZB_Werte {
    QString anzeigename;
    int tageNetto = 0;
    int tageSkonto = 0;
    Dezimal skonto;
};
// The first refusal of a term, in the order a person is told; empty when it may be saved.
QString ZB_Pruefung(const ZB_Werte &werte);

class TForm_Zahlunsbedingung : public TForm_Modal_Basis {
    Q_OBJECT
public:
    // The navigator's commands, numbered after its standard buttons as the grid counts
    // them; a disabled spacer stands before "Neu" and before "Als Standard setzen".
    enum class ZB_Befehl { Bearbeiten = 16, Neu = 18, AlsStandard = 20 };

    explicit TForm_Zahlunsbedingung(QWidget *parent = nullptr);

    void Speicherbutton_OnOff(const QString &aTask) override;
    QToolButton *Nav_Knopf(ZB_Befehl befehl) const;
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
    // The grid's current row as the commands need it; lfdnr 0 without one.
    struct Zeile {
        int lfdnr = 0;
        bool standard = false;
        bool aktiv = false;
    };

    void Gitter_Bauen(QBoxLayout *haupt);
    GridNavigator *Navigator_Bauen();
    void Edit_Bauen(QBoxLayout *haupt);
    // Checks and writes the term, for the default clearing every other default,
    // in one transaction under the table's lock; true when the edit is over
    // (written, or refused because the term changed elsewhere, which drops the
    // input). Then `lfdnr` is the term's key, also of a new one.
    bool ZB_Speichern(int &lfdnr);
    void Bearbeitungsmodus(bool an);
    void Neue_Zeile(bool mitVorgaben);
    // Reads the grid's rows again and puts the cursor on the term `lfdnr` when it is there.
    void datenlesen(int lfdnr);
    // Loads the grid's current term into the edit items.
    void Zeile_Laden();
    Zeile Aktuelle_Zeile() const;
    // The navigator's commands.
    void Nav_Bearbeiten();
    void Nav_Neu();
    void Nav_AlsStandard();

    bool m_bearbeiten = false;
};
