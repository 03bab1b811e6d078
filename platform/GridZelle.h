#pragma once
// What a custom-draw hook of a grid view sees of the cell being drawn, and
// the two colours it may set; the grid draws the cell with them.

#include <QColor>
#include <QString>
#include <QVariant>

class GridView;

struct GridZelle {
    const GridView *view = nullptr;
    int column = -1;    // the view's column index
    int sourceRow = -1; // the record's row in the source model
    QVariant value;     // the cell's value, taken from its row for its column
    QString displayText;
};

struct GridCanvas {
    QColor brush; // background; invalid: the grid's own
    QColor font;  // text; invalid: the grid's own
};
