/*
 * Builds a fixed model of five rows in six columns, then a view whose six columns are added one by
 * one, each returned index kept in the matching int field so tests can address columns. The source
 * model is attached only after every column exists, and the view is sized so that columns and
 * footer get laid out. shown() reads back the row order that the view's proxy produces.
 */
#pragma once
// A small invoice-like grid shared by the grid tests: five records with text,
// lookup, amount, date and Boolean columns.

#include "platform/GridRowsModel.h"
#include "platform/GridView.h"

#include <QDate>
#include <QVariant>

struct GridFixture {
    GridRowsModel model;
    GridView view;
    // Column indices as returned by addColumn, in the order the columns were added.
    int lfdnr, kunde, art, netto, datum, bezahlt;

    GridFixture() {
        // A null value: record 3 has no paid flag and record 4 no date.
        const QVariant leer;
        // Model columns carry lower-case names while the view's field names differ in case;
        // records 1 and 5 share a date, and the names mix case and umlauts.
        model.setRows({"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"},
                      {{1, "Müller", "Q", "100.5000", QDate(2026, 1, 15), 1},
                       {2, "meier", "A", "1234.5000", QDate(2026, 2, 1), 0},
                       {3, "Ärger GmbH", "A", "-20.0000", QDate(2025, 12, 24), leer},
                       {4, "Zander", "Q", "9.0000", leer, 1},
                       {5, "adler", "A", "10.0000", QDate(2026, 1, 15), 0}});
        view.setObjectName("View_Basis_");
        lfdnr = view.addColumn({.name = "View_Basis_lfdnr",
                                .fieldName = "lfdnr",
                                .art = GridSpaltenArt::Zahl,
                                .visible = false});
        kunde = view.addColumn({.name = "View_Basis_Kundenname",
                                .fieldName = "Kundenname",
                                .caption = "Kunde",
                                .width = 150});
        art = view.addColumn({.name = "View_Basis_Art",
                              .fieldName = "Art",
                              .lookup = {{"Q", "Angebot"}, {"A", "Auftrag"}}});
        // Negative amounts take the second section of the format; the column is summed both in the
        // footer and per group.
        netto = view.addColumn({.name = "View_Basis_Netto",
                                .fieldName = "Netto",
                                .art = GridSpaltenArt::Zahl,
                                .displayFormat = ",0.00 €;-,0.00 €",
                                .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                .footerSumme = GridSumme::Summe,
                                .groupSumme = GridSumme::Summe});
        datum = view.addColumn({.name = "View_Basis_Datum",
                                .fieldName = "R_Datum",
                                .caption = "Datum",
                                .art = GridSpaltenArt::Datum});
        bezahlt = view.addColumn({.name = "View_Basis_R_Bezahlt",
                                  .fieldName = "R_Bezahlt",
                                  .caption = "B",
                                  .art = GridSpaltenArt::Bool,
                                  .width = 30});
        view.setSourceModel(&model);
        view.resize(900, 400);
    }

    // The keys of the shown records, in the order the view shows them.
    QList<int> shown() const {
        QList<int> keys;
        // records() yields model row numbers in view order; column 0 is lfdnr, so an unfiltered,
        // unsorted view gives 1, 2, 3, 4, 5.
        for (int r : view.proxy()->records())
            keys << model.value(r, 0).toInt();
        return keys;
    }
};
