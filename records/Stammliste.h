#pragma once
// The list window of a kind of master data on the grid list base: its columns,
// pre-filters and statement come from a definition; "Neu" and a double-click
// open the record's editor, "Löschen" runs the kind's delete task.

#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridColumn.h"

#include <QList>
#include <QPair>
#include <QString>

struct TStammlisteArt {
    QString KomponentenName{};
    QString Titel{};
    int IconIndex = 0;
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
    QList<GridColumn> Spalten{};
    QString SQL_BasisGrid{};
    QString SQL_OrderBy{};
    QList<QPair<QString, QString>> VorFilter{}; // name and condition; none: the filter panel hidden
    QString Loeschen_Name{};                    // empty: no delete command
    QString Loeschen_Task{};
    QString Loeschen_Schluessel{};
};

class TForm_Stammliste : public TForm_Basis_MDI_Grid {
    Q_OBJECT
public:
    void datenlesen() override;
    // Opens the editor for the key (0 = new); refreshes the list when it saved.
    virtual void Detail_Oeffnen(int schluessel);

protected:
    TForm_Stammliste(const TStammlisteArt &art, QWidget *parent);

private:
    TStammlisteArt m_art;
};
