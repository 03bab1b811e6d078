#include "bench/ListeOeffnen.h"

#include "bench/BenchDb.h"
#include "framework/Form_MDI_Basis_Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Stamps the moment the first-load timer fires, before the window's own slot runs.
class Zeitnehmer : public QObject {
public:
    explicit Zeitnehmer(const QElapsedTimer &uhr) : m_uhr(uhr) {}
    double feuer = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Timer)
            feuer = Bench::ms(m_uhr);
        return false;
    }

private:
    const QElapsedTimer &m_uhr;
};

} // namespace

namespace Bench {

double Geoeffnet::ohneIntervall() const {
    return gesamt - fenster->Timer_FirstStart->interval();
}

Geoeffnet listeOeffnen(const std::function<TForm_Basis_MDI_Grid *()> &neu, const QSize &groesse) {
    Geoeffnet o;
    QElapsedTimer uhr;
    Zeitnehmer zeitnehmer(uhr);
    uhr.start();
    o.fenster.reset(neu());
    o.fenster->Timer_FirstStart->installEventFilter(&zeitnehmer);
    bool geladen = false; // after the window's own slot, which loads the rows
    QObject::connect(o.fenster->Timer_FirstStart, &QTimer::timeout, &zeitnehmer,
                     [&geladen] { geladen = true; });
    o.fenster->resize(groesse);
    o.fenster->show();
    o.fenster->datenlesen();
    while (!geladen)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents(); // the grid paints its first rows
    o.gesamt = ms(uhr);
    o.bisFeuer = zeitnehmer.feuer;
    o.fenster->Timer_FirstStart->removeEventFilter(&zeitnehmer);
    return o;
}

} // namespace Bench
