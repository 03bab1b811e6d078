/*
 * Defines the shared records declared in the header, with ApplicationTag at -1 until the start
 * succeeds, and the colour table that Farben_Init fills.
 */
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
    // The palette is copied at the call, so Hinweisgrund and Menuegrund keep the desktop colours
    // of that moment.
    const QPalette palette = QApplication::palette();
    Farben[Farbe::Pink] = QColor(255, 105, 180);
    Farben[Farbe::Gelb] = QColor(255, 255, 0);
    Farben[Farbe::Kornblumenblau] = QColor(100, 149, 237);
    Farben[Farbe::Schiefergrau] = QColor(47, 79, 79);
    Farben[Farbe::Blassgruen] = QColor(152, 251, 152);
    Farben[Farbe::Waldgruen] = QColor(34, 139, 34);
    Farben[Farbe::Weiss] = QColor(255, 255, 255);
    Farben[Farbe::Aqua] = QColor(0, 255, 255);
    Farben[Farbe::Pflaume] = QColor(221, 160, 221);
    Farben[Farbe::Koralle] = QColor(255, 127, 80);
    Farben[Farbe::Grau] = QColor(128, 128, 128);
    Farben[Farbe::Hinweisgrund] = palette.color(QPalette::ToolTipBase);
    Farben[Farbe::Menuegrund] = palette.color(QPalette::Window);
    Farben[Farbe::Orange] = QColor(255, 128, 0);
}
