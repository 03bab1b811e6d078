#pragma once
// The routines the system applies to its grids: a view's layout in a form's
// layout file, expanding and collapsing, the automatic row height, the XLSX
// export, finding and selecting a row by key, and the cell painters.

#include "platform/GridZelle.h"

#include <QColor>
#include <QString>
#include <QVariant>

class QObject;
class Grid;
class GridView;
class IniDatei;

// A column whose component name holds this word (in upper case) is hidden for good on restore.
inline constexpr char16_t SpaltenMarker[] = u"QUIRN";

void View_SpeichereEinstellungen(GridView *view, IniDatei &ini, bool mitFilter, bool mitSummary);
void View_LadeEinstellungen(GridView *view, IniDatei &ini);

// Exports the object, when it is a grid, to "GitterExport.xlsx" in the per-user TEMP folder
// and opens the file. Returns the path written, or empty.
QString Gitter_ExportXLSX(QObject *objekt);
void View_ZellenhoeheUmschalten(GridView *view);
void Gitter_Aufklappen(Grid *grid, bool alleEbenen);
void View_Aufklappen(GridView *view, bool alleEbenen);
void Gitter_AllesZuklappen(Grid *grid);
void View_AllesZuklappen(GridView *view);
void Spalte_Verstecken(GridView *view, int spalte);

bool View_SucheUndMarkiere(GridView *view, const QString &feldName, int wert);

void Zelle_EditierFarbe(const GridZelle &zelle, GridCanvas &canvas, bool nichtEditierbar,
                        const QString &feldName);
void Zelle_BoolFarbe(const GridZelle &zelle, GridCanvas &canvas, const QString &feldName);
void Zelle_BoolFarbeExt(const GridZelle &zelle, const QString &feldName, GridCanvas &canvas,
                        const QColor &farbe, const QColor &alternativFarbe);
void Zelle_WertFarbe(const GridZelle &zelle, const QString &feldName,
                     const QVariant &vergleichsWert, GridCanvas &canvas, const QColor &farbe,
                     const QString &op);
QColor Kontrastfarbe(const QColor &farbe);

class QLineEdit;
// The tool-bar field that shows the last clicked cell's text, with a button that
// copies it to the clipboard.
QLineEdit *Zellen_Textfeld(QWidget *eltern, int breite);
