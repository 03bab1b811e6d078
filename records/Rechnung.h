#pragma once
// The list of invoices over v_Rechnung: numbered invoices newest first and
// drafts after them, paid/accounting ticks, coloured cells, footer sums, and
// the commands on the current invoice; after a command the list is re-read in
// place with the current row kept.

#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridZelle.h"

class TForm_Rechnung : public TForm_Basis_MDI_Grid {
    Q_OBJECT
public:
    explicit TForm_Rechnung(QWidget *parent = nullptr);

    void datenlesen() override;

    QAction *pm_RE_PDF_open, *pm_RE_bezahlt, *pm_RE_bezahlt_Reset, *pm_RE_Reset, *pm_RE_Korrektur;

private:
    void FormCreate();
    void View_Basis_CellDblClick();
    void View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas);
    void BarButton_Rechnung_Click(QAction *sender);
    void Rechnung_Zuruecksetzen(int key, const QString &nummer);
};
