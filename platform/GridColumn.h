#pragma once
// A grid column as designed: binding, caption, kind and display format, and
// the conversions from a cell value to its display text.

#include "platform/GridZahl.h"

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>

enum class GridSpaltenArt { Text, Zahl, Datum, DatumZeit, Bool };

enum class GridFilterOperator {
    Enthaelt,
    BeginntMit,
    Gleich,
    Ungleich,
    Kleiner,
    KleinerGleich,
    Groesser,
    GroesserGleich
};

// Stored in layouts by number: new kinds go at the end.
enum class GridSumme { Keine, Summe, Anzahl, Minimum, Maximum, Durchschnitt };

struct GridColumn {
    QString name{};       // component name; key of the stored layout
    QString fieldName{};  // bound field as designed; empty for an unbound column
    QString caption{};    // empty: the field name is shown
    QString expression{}; // unbound columns: arithmetic over field names ("Preis*Menge")
    GridSpaltenArt art = GridSpaltenArt::Text;
    QString displayFormat{}; // number format such as ",0.00 €;-,0.00 €"
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 100;
    bool visible = true;
    bool editable = true;     // the column's own editing option
    bool customizable = true; // offered in the column chooser
    QString headerHint{};
    std::optional<GridFilterOperator> filterOperator{}; // default by kind
    QHash<QString, QString>
        lookup{}; // value text -> shown text; a non-empty map makes a lookup column
    GridSumme footerSumme = GridSumme::Keine;
    GridSumme groupSumme = GridSumme::Keine;
    QString summenFormat{}; // format of both summaries; the display format when empty
    QIcon headerIcon{};
    QString alternateCaption{};     // the column chooser's name; the shown caption when empty
    bool autoWidthResizable = true; // shares the room when the view fits its columns to its width

    QString shownCaption() const { return caption.isEmpty() ? fieldName : caption; }
    QString chooserCaption() const {
        return alternateCaption.isEmpty() ? shownCaption() : alternateCaption;
    }
    bool isLookup() const { return !lookup.isEmpty(); }
    GridFilterOperator effectiveFilterOperator() const;
    // The key the painters match: the caption for a computed column, else the field.
    QString paintKey() const { return expression.isEmpty() ? fieldName : caption; }
};

// A parsed number format: positive and negative sections of literal text
// around one number with grouping and a fixed count of decimals.
struct GridZahlenFormat {
    int dezimalen = -1; // -1: the value's own decimals, no grouping
    bool gruppiert = false;
    QString prefix, suffix, negPrefix, negSuffix;
    bool negEigen = false; // the negative section brings its own sign

    static GridZahlenFormat parse(const QString &format);
    QString anwenden(const GridZahl &zahl) const;
    // Excel's form of the same format.
    QString excel() const;
};

bool gridWahr(const QVariant &wert);
// German, case-insensitive: the order of sorting, filter comparisons and header filter lists.
const QCollator &gridCollator();
QString gridAnzeigeText(const GridColumn &spalte, const QVariant &wert);
QString gridSummenText(const GridColumn &spalte, const GridZahl &summe, GridSumme art);
// The kind's German name, as the summary menu shows it ("Summe", "Anzahl", ...).
QString gridSummenName(GridSumme art);
// Text typed into a filter, read as a value of the column's kind; nothing when malformed.
std::optional<QVariant> gridFilterWert(const GridColumn &spalte, const QString &text);
