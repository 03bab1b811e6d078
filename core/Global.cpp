#include "core/Global.h"

#include <QApplication>
#include <QPalette>

int ApplicationTag = -1;
TRGlobal RGlobal;
TRLWL RLWL;
TRCode RCode;
TRReturnValues RReturnValues;
QColor Farben[FarbenAnzahl];

void Farben_Init() {
    const QPalette palette = QApplication::palette();
    Farben[0] = QColor(255, 105, 180);  // pink
    Farben[1] = QColor(255, 255, 0);    // yellow
    Farben[2] = QColor(100, 149, 237);  // cornflower blue
    Farben[3] = QColor(47, 79, 79);     // dark slate grey
    Farben[4] = QColor(152, 251, 152);  // pale green
    Farben[5] = QColor(34, 139, 34);    // forest green
    Farben[6] = QColor(255, 255, 255);  // white
    Farben[7] = QColor(0, 255, 255);    // aqua
    Farben[8] = QColor(221, 160, 221);  // plum
    Farben[9] = QColor(255, 127, 80);   // coral
    Farben[10] = QColor(128, 128, 128); // grey
    Farben[11] = palette.color(QPalette::ToolTipBase);
    Farben[12] = palette.color(QPalette::Window); // menu background
    Farben[13] = QColor(255, 128, 0);             // orange
}
