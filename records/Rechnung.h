#pragma once
// The list of invoices over v_Rechnung: numbered invoices newest first and
// drafts after them, paid/accounting ticks, coloured cells, footer sums, and
// the commands on the current invoice; after a command the list is re-read in
// place with the current row kept.

#include "records/BelegListe.h"

class TForm_Rechnung : public TForm_Beleg_Liste {
    Q_OBJECT
public:
    explicit TForm_Rechnung(QWidget *parent = nullptr);

    void datenlesen() override;

    QAction *pm_RE_PDF_open, *pm_RE_bezahlt, *pm_RE_bezahlt_Reset, *pm_RE_Reset, *pm_RE_Korrektur;

protected:
    bool Beleg_Neu() override;
    void Liste_Neu_Lesen() override;
    void View_Basis_CellDblClick() override;
    void View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas) override;

private:
    void BarButton_Rechnung_Click(QAction *sender);
    void Rechnung_Zuruecksetzen(int key, const QString &nummer);
};
