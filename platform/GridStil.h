#pragma once
// A style of grid parts (column headers, group rows, the filter box): what a
// style leaves invalid, or a font with nothing set, keeps the part's own look.

#include <QColor>
#include <QFont>

struct GridStil {
    QColor hintergrund;
    QColor text;
    QFont schrift;

    bool hatSchrift() const { return schrift.resolveMask() != 0; }
    // The style's font over `basis`: only what the style sets is taken.
    QFont schriftUeber(const QFont &basis) const { return schrift.resolve(basis); }
};
