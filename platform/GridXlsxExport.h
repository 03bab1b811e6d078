#pragma once
// Writes a grid view to an XLSX file as it is shown: the visible columns in
// screen order, values as native numbers, dates and Booleans with their
// formats, group rows as outline levels (rows of collapsed groups hidden),
// group footers and the footer sums.

#include <QString>

class GridView;

// False, with the reason in fehler, when the file cannot be written or the
// writing throws; the path is then left as it was.
bool gridXlsxSchreiben(const GridView &view, const QString &pfad, QString *fehler);
