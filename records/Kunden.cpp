/*
 * Defines the customer list: its columns over V_Kunden, a country column shown through the names
 * of the Rep_Land lookup, the presets "Aktive" and "Alle", and the name, task and key used to
 * delete a customer. TForm_Kunden only hands this definition to TForm_Stammliste.
 */
#include "records/Kunden.h"

#include "core/Data_Lookup.h"

namespace {

// Maps each Rep_Land key, as text, to its display text; the map is read each time art() runs, that
// is at each list's construction.
QHash<QString, QString> laender() {
    QHash<QString, QString> namen;
    // Without DM_Lookup the map stays empty.
    if (DM_Lookup)
        for (const LookupEintrag &e : DM_Lookup->Rep(QStringLiteral("Rep_Land")).eintraege())
            namen.insert(e.schluessel.toString(), e.text);
    return namen;
}

TStammlisteArt art() {
    // A text column filtered by "contains": the caption defaults to empty, it is visible by
    // default, and its alignment is always combined with AlignVCenter.
    const auto text = [](const QString &feld, int breite, const QString &caption = {},
                         bool sichtbar = true, Qt::Alignment ausrichtung = Qt::AlignLeft) {
        return GridColumn{.name = QStringLiteral("View_Basis_") + feld,
                          .fieldName = feld,
                          .caption = caption,
                          .alignment = ausrichtung | Qt::AlignVCenter,
                          .width = breite,
                          .visible = sichtbar,
                          .filterOperator = GridFilterOperator::Enthaelt};
    };
    // The base SQL ends in "where 1 = 1", so every preset can begin with "and": "Aktive" gives
    // "where 1 = 1 and k.aktiv = 1", while "Alle" adds "and 2 = 2", which is always true and keeps
    // every customer. Vorname, customer number, country and active flag start hidden.
    return {
        .KomponentenName = QStringLiteral("Form_Kunden"),
        .Titel = QStringLiteral("Kunden"),
        .IconIndex = Bilder::Kunden,
        .DetailTyp = tDetailTyp::tdt_kunden,
        .Spalten = {text(QStringLiteral("Name"), 200),
                    text(QStringLiteral("Vorname"), 150, {}, false),
                    text(QStringLiteral("KundeNr"), 85, QStringLiteral("Kunden Nr"), false,
                         Qt::AlignHCenter),
                    text(QStringLiteral("Str"), 200, QStringLiteral("Str.")),
                    text(QStringLiteral("PLZ"), 100, {}, true, Qt::AlignHCenter),
                    text(QStringLiteral("Ort"), 200),
                    {.name = QStringLiteral("View_Basis_Land"),
                     .fieldName = QStringLiteral("Land"),
                     .width = 150,
                     .visible = false,
                     .lookup = laender()},
                    text(QStringLiteral("Tele"), 200),
                    text(QStringLiteral("Mail"), 200),
                    {.name = QStringLiteral("View_Basis_aktiv"),
                     .fieldName = QStringLiteral("aktiv"),
                     .caption = QStringLiteral("A"),
                     .art = GridSpaltenArt::Bool,
                     .alignment = Qt::AlignCenter,
                     .width = 40,
                     .visible = false,
                     .headerHint = QStringLiteral("Aktiv")},
                    {.name = QStringLiteral("View_Basis_lfdnr"),
                     .fieldName = QStringLiteral("lfdnr"),
                     .art = GridSpaltenArt::Zahl,
                     .visible = false}},
        .SQL_BasisGrid = QStringLiteral("Select k.* from V_Kunden k\r\nwhere 1 = 1"),
        // By name, customers without one first: a customer stored without a name
        // stands at the top, where it is seen and completed, not after "Z"; the
        // server alone would put it last.
        .SQL_OrderBy = QStringLiteral("order by k.Name nulls first"),
        .VorFilter = {{QStringLiteral("Aktive"), QStringLiteral("and k.aktiv = 1 ")},
                      {QStringLiteral("Alle"), QStringLiteral("and 2 = 2")}},
        .Loeschen_Name = QStringLiteral("Kunden"),
        .Loeschen_Task = QStringLiteral("delete_Kunden"),
        .Loeschen_Schluessel = QStringLiteral("Kunde"),
    };
}

} // namespace

// Passes the definition to the base list; the base list alone handles showing, filtering and
// deleting.
TForm_Kunden::TForm_Kunden(QWidget *parent) : TForm_Stammliste(art(), parent) {}
