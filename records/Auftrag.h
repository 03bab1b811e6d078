#pragma once
// The list of quotes and orders over v_Auftrag: open documents first, coloured
// kind and status cells, footer sums, and the commands on the current document.

#include "records/BelegListe.h"

class TForm_Auftrag : public TForm_Beleg_Liste {
    Q_OBJECT
public:
    explicit TForm_Auftrag(QWidget *parent = nullptr);

    void datenlesen() override;

    QMenu *PM_Sub_Angebot, *PM_Sub_Auftrag;
    QAction *pm_AG_PDF_open, *pm_AG_Mail, *pm_AG_RE, *pm_AB_PDF_open, *pm_AB_Mail, *pm_AT_RE,
        *pm_AT_RE_Sonder;

    void PopupMenu_BasisGridPopup();

protected:
    bool Beleg_Neu() override;
    void View_Basis_CustomDrawCell(const GridZelle &zelle, GridCanvas &canvas) override;

private:
    void BarButton_Auftrag_Click(QAction *sender);
};
