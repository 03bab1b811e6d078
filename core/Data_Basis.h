#pragma once
// The base data module: it owns the in-memory lookup tables its descendant
// creates and frees them with itself, and offers its descendants the dataset
// handlers of an editing module: the change indicator with the state of the
// save buttons, the change stamps before a post, applying cached updates and
// closing the module's datasets.

#include "platform/LookupListe.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class LayoutItem;
class TDatenmenge;

class TDM_Basis : public QObject {
    Q_OBJECT
public:
    explicit TDM_Basis(QObject *owner) : QObject(owner) {}

    // Each may be empty; the module does not own them.
    QPointer<QAction> MyChangeBarButton;
    QPointer<LayoutItem> MyLiButtonUebernehmen;
    QPointer<LayoutItem> MyLiButtonSave;

    // False when the dataset is not open; otherwise writes its cached changes
    // and returns true. A refused write reaches the caller as MerovinFehler
    // (SatzGeaendert when another workstation changed the row), the changes kept.
    bool ApplyUpdates_Basis(TDatenmenge &aQuery);
    // Closes every open dataset of the module (its children) whose Tag is not
    // -99, dropping changes not yet written.
    void DatenClose_Basis();
    // For a dataset's after-edit: the change indicator on, then the save items.
    void Basis_AfterEdit();
    // For a dataset's before-post: updated_at and updated_by of the row.
    void Basis_BeforePost(TDatenmenge &datenmenge, int zeile);
    // Enables the visible save items for "ON" (any case), disables them otherwise.
    void DataBasis_Speicherbutton_OnOff(const QString &aTask);

    // Whether a dataset is open: read and not closed since.
    static bool Offen(const TDatenmenge &datenmenge);

protected:
    // Owned in-memory tables, by the name of the repository item that shows them.
    QMap<QString, LookupListe> mTabListe;
};
