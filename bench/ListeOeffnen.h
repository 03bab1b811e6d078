#pragma once
// A list window opened as a person opens it, shared by the list benchmarks: a
// new window, shown, its `datenlesen`, the first-load timer left to run, up
// to the grid's first rows painted.

#include <QSize>
#include <functional>
#include <memory>

class TForm_Basis_MDI_Grid;

namespace Bench {

struct Geoeffnet {
    std::unique_ptr<TForm_Basis_MDI_Grid> fenster;
    double bisFeuer = 0; // milliseconds from the creation to the timer firing
    double gesamt = 0;   // to the rows painted
    // The window's own work: all of it but the timer's designed interval.
    double ohneIntervall() const;
};

Geoeffnet listeOeffnen(const std::function<TForm_Basis_MDI_Grid *()> &neu,
                       const QSize &groesse = QSize(1200, 800));

} // namespace Bench
