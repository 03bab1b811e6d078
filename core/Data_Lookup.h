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

// The pictures of ImageList_Basis that the windows show, named by what they
// stand for there.
namespace Bilder {
inline constexpr int Speichern = 0; // the green tick, also "Als Standard setzen"
inline constexpr int Abbrechen = 1;
inline constexpr int Kunden = 2;
inline constexpr int Aktualisieren = 3;
inline constexpr int Filter_Loeschen = 4;
inline constexpr int Excel = 5;
inline constexpr int Bearbeiten = 6;
inline constexpr int Hinzufuegen = 8;
inline constexpr int Entfernen = 9;
inline constexpr int Auftrag = 11; // quotes and orders, and document numbers
inline constexpr int Nach_Oben = 12;
inline constexpr int Nach_Unten = 13;
inline constexpr int Zeilenhoehe = 15;
inline constexpr int Rechnung = 16; // invoices, and amounts invoiced
inline constexpr int Entwurf = 18;
inline constexpr int Zuruecksetzen = 19;
inline constexpr int Pdf = 20;
inline constexpr int Beleg_Erstellen = 23;
inline constexpr int Neu = 24;
inline constexpr int Loeschen = 26;
inline constexpr int Geaendert = 28; // the red circle of unsaved changes
inline constexpr int Zahlungsbedingung = 35;
inline constexpr int Uebernehmen = 40;
inline constexpr int Mail = 41;
inline constexpr int Formular_Reset = 43;
inline constexpr int Einstellungen = 45;
inline constexpr int Suchfenster = 46;
inline constexpr int MRV = 47;
inline constexpr int Kopieren = 53;
inline constexpr int Filter = 54;
inline constexpr int Benutzer = 64; // also the article editor's page
inline constexpr int Passwort = 65;
inline constexpr int Projekt = 67;
inline constexpr int Aufklappen = 71;
inline constexpr int Drucken = 74;
inline constexpr int Datum = 79;
inline constexpr int Zuklappen = 80;
inline constexpr int Summe = 94; // amounts summed in a list
inline constexpr int Status = 95;
inline constexpr int Datenstand = 111; // the clock
inline constexpr int Prozent = 117;
inline constexpr int Artikel = 121;
} // namespace Bilder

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
