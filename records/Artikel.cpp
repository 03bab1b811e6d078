/*
 * Describes the article list as a TStammlisteArt value: its columns, base query, sort order,
 * prefilters and delete task. The constructor hands it to TForm_Stammliste.
 */
#include "records/Artikel.h"

#include "core/Data_Lookup.h"

namespace {

TStammlisteArt art() {
    // Each column is named "View_Basis_" plus its field, and vertical centring is always added to
    // the horizontal alignment given.
    const auto spalte = [](const QString &feld, int breite, Qt::Alignment ausrichtung) {
        return GridColumn{.name = QStringLiteral("View_Basis_") + feld,
                          .fieldName = feld,
                          .alignment = ausrichtung | Qt::AlignVCenter,
                          .width = breite};
    };
    // Bezeichnung and ArtNr filter with GridFilterOperator::Enthaelt; the other columns keep their
    // default operator.
    GridColumn bezeichnung = spalte(QStringLiteral("Bezeichnung"), 250, Qt::AlignLeft);
    bezeichnung.filterOperator = GridFilterOperator::Enthaelt;
    GridColumn artNr = spalte(QStringLiteral("ArtNr"), 150, Qt::AlignLeft);
    artNr.filterOperator = GridFilterOperator::Enthaelt;
    artNr.headerAlignment = Qt::AlignCenter;
    GridColumn einheit = spalte(QStringLiteral("Einheit"), 80, Qt::AlignHCenter);
    einheit.headerAlignment = Qt::AlignCenter;
    GridColumn preis = spalte(QStringLiteral("PreisVK"), 100, Qt::AlignRight);
    preis.caption = QStringLiteral("Preis-VK");
    preis.art = GridSpaltenArt::Zahl;
    preis.displayFormat = QStringLiteral(",0.00 €;-,0.00 €");
    preis.headerAlignment = Qt::AlignCenter;
    // aktiv and lfdnr start hidden; aktiv shows only "A" as its caption, with "Aktiv" as its
    // header hint.
    GridColumn aktiv = spalte(QStringLiteral("aktiv"), 40, Qt::AlignHCenter);
    aktiv.caption = QStringLiteral("A");
    aktiv.headerHint = QStringLiteral("Aktiv");
    aktiv.art = GridSpaltenArt::Bool;
    aktiv.visible = false;
    GridColumn lfdnr = spalte(QStringLiteral("lfdnr"), 100, Qt::AlignHCenter);
    lfdnr.art = GridSpaltenArt::Zahl;
    lfdnr.visible = false;
    // "where 1 = 1" lets each prefilter fragment, which starts with "and", follow the query as it
    // is; "Alle" adds only a space and so filters nothing.
    return {
        .KomponentenName = QStringLiteral("Form_Artikel"),
        .Titel = QStringLiteral("Artikel"),
        .IconIndex = Bilder::Artikel,
        .DetailTyp = tDetailTyp::tdt_Artikel,
        .Spalten = {bezeichnung, artNr, einheit, preis, aktiv, lfdnr},
        .SQL_BasisGrid = QStringLiteral("Select ar.* from v_Artikel ar\r\nwhere 1 = 1"),
        .SQL_OrderBy = QStringLiteral("order by ar.Bezeichnung nulls first"),
        .VorFilter = {{QStringLiteral("Aktive"), QStringLiteral("and ar.aktiv = 1 ")},
                      {QStringLiteral("Alle"), QStringLiteral(" ")}},
        .Loeschen_Name = QStringLiteral("Artikel"),
        .Loeschen_Task = QStringLiteral("delete_artikel"),
        .Loeschen_Schluessel = QStringLiteral("ARLFDNR"),
    };
}

} // namespace

TForm_Artikel::TForm_Artikel(QWidget *parent) : TForm_Stammliste(art(), parent) {}
