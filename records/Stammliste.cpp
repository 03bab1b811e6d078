/*
 * A generic master-data list window whose whole setup comes from a TStammlisteArt copied into
 * m_art. The constructor builds the columns, the filter panel, the buttons and the double-click.
 * datenlesen loads the pre-filters and the statement and then starts the first-start timer.
 * Detail_Oeffnen hands a key to Detail_Bearbeiten with the form's detail type.
 */
#include "records/Stammliste.h"

#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QTimer>

TForm_Stammliste::TForm_Stammliste(const TStammlisteArt &art, QWidget *parent)
    : TForm_Basis_MDI_Grid(art.KomponentenName, parent), m_art(art) {
    setWindowTitle(art.Titel);
    FormRecord.IconIndex = art.IconIndex;
    FormRecord.DetailTyp = art.DetailTyp;
    for (const GridColumn &spalte : art.Spalten)
        View_Basis_->addColumn(spalte);
    Ansicht_Setzen({.Einzelauswahl = true, .Suchfeld = true, .Navigatorknoepfe = false});
    li_VorFilter_1->setVisible(!art.VorFilter.isEmpty());
    if (art.VorFilter.isEmpty())
        DockPanel_Basis_Left_1->setProperty("Tag", -1);
    BarButton_Neu->setVisible(true);
    BarButton_Delete->setVisible(!art.Loeschen_Task.isEmpty());
    // Key 0 asks the editor for a new record.
    connect(BarButton_Neu, &QAction::triggered, this, [this] { Detail_Oeffnen(0); });
    connect(BarButton_Delete, &QAction::triggered, this, [this] {
        // The lambda reads m_art through this, so the values are the ones of this window's own
        // definition.
        Satz_Loeschen(m_art.Loeschen_Name, QStringLiteral("SP_Stammdaten"), m_art.Loeschen_Task,
                      m_art.Loeschen_Schluessel);
    });
    // The second argument is a row of the source model. The key comes from its lfdnr column, and
    // out-of-range rows, a missing column or keys of 0 or less open nothing.
    connect(View_Basis_, &GridView::cellDoubleClicked, this, [this](int, int quellZeile) {
        const int spalte = ds_Form->fieldIndex(QStringLiteral("lfdnr"));
        if (quellZeile < 0 || quellZeile >= ds_Form->rowCount() || spalte < 0)
            return;
        if (const int schluessel = ds_Form->value(quellZeile, spalte).toInt(); schluessel > 0)
            Detail_Oeffnen(schluessel);
    });
    FormCreate();
}

void TForm_Stammliste::datenlesen() {
    if (!m_art.VorFilter.isEmpty()) {
        // The pre-filters are cleared first, so repeated calls do not add duplicate entries.
        SetzteVorFilter_Clear(VorFilter_1);
        for (const auto &[name, bedingung] : std::as_const(m_art.VorFilter))
            SetzteVorFilter(VorFilter_1, name, bedingung);
        SetzteSchnellFilter(VorFilter_1, {}, {}, u'T', 0);
    }
    FormRecord.SQL_BasisGrid = m_art.SQL_BasisGrid;
    FormRecord.SQL_OrderBy = m_art.SQL_OrderBy;
    // The statement and order are set in FormRecord before the timer starts, so they are in place
    // for whatever the timer runs.
    Timer_FirstStart->start();
}

void TForm_Stammliste::Detail_Oeffnen(int schluessel) {
    Detail_Bearbeiten(schluessel, FormRecord.DetailTyp);
}
