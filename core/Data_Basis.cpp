/*
 * Implements the base module's dataset helpers through TDatenmenge's query and model, the shared
 * SQL helpers and the module's optional save items.
 */
#include "core/Data_Basis.h"

#include "core/Datenmenge.h"
#include "core/SQL_Utils.h"
#include "platform/LayoutItem.h"

#include <QAction>

bool TDM_Basis::Offen(const TDatenmenge &datenmenge) {
    return datenmenge.query().isActive();
}

bool TDM_Basis::ApplyUpdates_Basis(TDatenmenge &aQuery) {
    if (!Offen(aQuery))
        return false;
    F_DataSet_Post_Cancel(aQuery, false);
    return true;
}

void TDM_Basis::DatenClose_Basis() {
    for (TDatenmenge *menge : findChildren<TDatenmenge *>(Qt::FindDirectChildrenOnly)) {
        // Closed datasets and those tagged -99 keep their model and cached changes.
        if (!Offen(*menge) || menge->property("Tag").toInt() == -99)
            continue;
        // Setting the table again empties the model and drops its cached
        // changes, while the next select can open it again with its filter.
        const QString filter = menge->filter();
        menge->setTable(menge->tableName());
        menge->setFilter(filter);
    }
}

void TDM_Basis::Basis_AfterEdit() {
    // The change action is optional; a null pointer is skipped.
    if (MyChangeBarButton)
        MyChangeBarButton->setEnabled(true);
    DataBasis_Speicherbutton_OnOff(QStringLiteral("ON"));
}

void TDM_Basis::Basis_BeforePost(TDatenmenge &datenmenge, int zeile) {
    Setze_Updated_Felder(datenmenge, zeile);
}

void TDM_Basis::DataBasis_Speicherbutton_OnOff(const QString &aTask) {
    const bool an = aTask.toUpper() == QStringLiteral("ON");
    // Items already destroyed (null pointers) and hidden items are skipped, so a hidden button
    // keeps its enabled state.
    for (LayoutItem *item : {MyLiButtonUebernehmen.data(), MyLiButtonSave.data()})
        if (item && !item->isHidden())
            item->setEnabled(an);
}
