#pragma once

#include <QPixmap>

// The program's own picture for the login and the main window's background.
QPixmap Merovin_Bild(int hoehe);
