#pragma once
// The lookup data module: the lists every form shares, loaded at start and read
// again when a dialog of the program has changed their table, the shared image
// list, the grid styles and the house component settings.

#include "core/Data_Basis.h"
#include "platform/GridStil.h"

#include <QIcon>

class LookupCombo;
class QWidget;

using TGridStil = GridStil;

class TDM_Lookup : public TDM_Basis {
    Q_OBJECT
public:
    // Loads every lookup list; a list whose statement fails stays empty, silently.
    explicit TDM_Lookup(QObject *owner);

    // "Rep_MwSt", "Rep_AT_Art", "Rep_AT_Status", "Rep_RE_Status", "Rep_RE_Art",
    // "Rep_ZB", "Rep_Land", "Rep_User_All", "Rep_MRV_Anrede"; empty for other names.
    const LookupListe &Rep(const QString &name) const;
    // Fills the combo with the list, and again whenever the list is read again.
    void Binden(LookupCombo *combo, const QString &name);
    // Reads a list again after its table changed; bound combos follow.
    void Neu_Lesen(const QString &name);

    // The shared images by their number, 0 to ImageList_Anzahl - 1. Any other
    // number is a programming error: it warns and gives a null icon.
    static constexpr int ImageList_Anzahl = 123;
    static QIcon ImageList_Basis(int index);
    static const TGridStil &StyleRepository_Grid(const QString &name);

    // Mandatory-field captions look bold and underlined; the editor base reads it back.
    static void Setze_Pflicht_Look(QWidget *caption, bool pflicht);
    static bool Ist_Pflicht_Look(const QWidget *caption);

    // Applies the house settings to every widget of a form, each time its layout is read.
    static void SetzeKomponentenGrundeinstellung(QWidget *form);
    // The house colours of every edit of a form, and of the cell editors its lists make.
    static void Setze_Hausfarben(QWidget *form);

signals:
    void Neu_Gelesen(const QString &name);

private:
    struct Abfrage {
        QString schluessel;
        QString name;
        QString sql;
    };
    void Mache_Rep_SQL_LookUp(const QString &rep, const QString &schluessel, const QString &name,
                              const QString &sql, const QString &orderBy);
    void Lesen(const QString &rep, const Abfrage &abfrage);

    QMap<QString, Abfrage> m_abfragen;
};

extern TDM_Lookup *DM_Lookup;
