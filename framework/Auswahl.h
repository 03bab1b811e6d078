#pragma once
// The picker: the active customers or the active articles in a grid; a
// double-click on a row, Enter or "Speichern" hands the key of the highlighted
// row back through RReturnValues.lfdnr.

#include "framework/Modal_Form_Basis.h"

class GridRowsModel;
class GridView;

class TForm_Auswahl : public TForm_Modal_Basis {
    Q_OBJECT
public:
    explicit TForm_Auswahl(QWidget *parent = nullptr);

    // Loads the rows; throws MerovinFehler when the query fails.
    void datenlesen(tDetailTyp aTyp);

    tDetailTyp MyDetailTyp = tDetailTyp::tdt_Ohne;
    Grid *Grid_1;
    GridView *View_Artikel_;
    GridView *View_Kunden_;
    GridRowsModel *DS_Auswahl;

protected:
    void FormCloseQuery() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void View_DblClick(int quellZeile);
    // The key of the row, or 0 when it has none.
    int Schluessel(int quellZeile) const;
    // Refuses the pick of a row deleted elsewhere since the list was read.
    void Geloescht_Pruefen();
};
