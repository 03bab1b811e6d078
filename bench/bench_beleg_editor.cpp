// Timings of the document editor on a document of 1,000 positions: the open as
// a double-click runs it, from the call until the window is painted, the first
// time (the editor is built) and from the cache; the paints of the window per
// open; and one quantity change until every total is shown. Each open is in
// turns with its baseline: the positions read raw over libpq and a bare dialog
// of the editor's size shown until painted. Needs the test cluster's
// environment (scripts/pg_cluster).

#include "bench/BenchDb.h"
#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "framework/ShowModal_Util.h"
#include "platform/GridView.h"
#include "records/Auftrag_Modal.h"
#include "records/Module.h"
#include "tests/db/ProcCall.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ends the open once the window has been painted: the first paint of the
// top-level widget starts the repaint of the whole window, which is done when
// control is back in the event loop. Counts the paints of the whole window
// until it closes; a caret or a hover repaints only a part.
class Bemaler : public QObject {
public:
    QElapsedTimer uhr;
    double gemalt = -1;
    int malen = 0;
    QSize groesse; // of the last window opened

    bool eventFilter(QObject *objekt, QEvent *ereignis) override {
        if (ereignis->type() == QEvent::Show && objekt->isWidgetType() &&
            static_cast<QWidget *>(objekt)->isWindow() && !m_editor) {
            m_editor = static_cast<QWidget *>(objekt);
            groesse = m_editor->size();
        }
        if (ereignis->type() == QEvent::Paint && objekt == m_editor &&
            static_cast<QPaintEvent *>(ereignis)->rect() == m_editor->rect() && ++malen == 1)
            QTimer::singleShot(0, this, [this] {
                gemalt = Bench::ms(uhr);
                // A short settling time shows any second paint of the open.
                QTimer::singleShot(200, m_editor, [e = m_editor] { e->close(); });
            });
        return false;
    }
    void neu() {
        m_editor = nullptr;
        gemalt = -1;
        malen = 0;
        uhr.start();
    }

private:
    QWidget *m_editor = nullptr;
};

// The baseline of one open: the positions read raw, then a bare dialog of
// the editor's size from show to painted.
double leererDialog(Bemaler &bemaler, BenchDb &bank) {
    bemaler.neu();
    bank.rawFetch(QStringLiteral("SELECT * FROM auftrag_posi WHERE auflfdnr = 1 ORDER BY posnr"));
    QDialog dialog;
    dialog.resize(bemaler.groesse);
    dialog.exec(); // the painter closes it
    return bemaler.gemalt;
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    BenchDb bank(QStringLiteral("b_beleg_editor"));
    if (!bank.ok())
        return 1;
    if (!bank.run("INSERT INTO auftrag (art, rabatt_satz, mwst, mwst_satz) VALUES ('A', 3.5, 1, "
                  "19.0); "
                  "INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, bezeichnung) "
                  "SELECT 1, n, 'Stk', n % 7 + 0.25, 1.005 * n, 'Position ' || n "
                  "FROM generate_series(1, 1000) n") ||
        !procCall(bank.db(), "sp_auftrag", "Auftrag_berechnen", {{"auflfdnr", 1}}).ok) {
        std::printf("setting up the benchmark database failed\n");
        return 1;
    }
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    MessageRecorder meldungen;
    DM_Lookup = new TDM_Lookup(nullptr);
    Module_Registrieren();

    Bemaler bemaler;
    app.installEventFilter(&bemaler);
    Bench::Paare erste, gecacht;
    int malenErste = 0, malenGecacht = 0;
    for (int lauf = 0; lauf < 15; ++lauf) {
        const bool erstes = lauf % 3 == 0;
        if (erstes)
            ShowModal_Freigeben(tDetailTyp::tdt_Auftrag);
        bemaler.neu();
        ShowModal_Detail(1, tDetailTyp::tdt_Auftrag, QString());
        Bench::Paare &paare = erstes ? erste : gecacht;
        paare.a.push_back(bemaler.gemalt);
        (erstes ? malenErste : malenGecacht) =
            std::max(erstes ? malenErste : malenGecacht, bemaler.malen);
        paare.b.push_back(leererDialog(bemaler, bank));
    }
    app.removeEventFilter(&bemaler);
    const double e = Bench::median(erste.a), g = Bench::median(gecacht.a);
    Bench::figure("open to painted, first, 1,000 positions", erste, "ms", "<= 200 ms", e <= 200);
    Bench::figure("open to painted, cached, 1,000 positions", gecacht, "ms", "<= 100 ms", g <= 100);
    Bench::figure("whole-window paints per open, most", std::max(malenErste, malenGecacht),
                  "paints", 0, "1", std::max(malenErste, malenGecacht) == 1);

    auto *editor = static_cast<TForm_Auftrag_Modal *>(ShowModal_Editor(tDetailTyp::tdt_Auftrag));
    editor->datenlesen(1, {});
    editor->show();
    GridProxy *proxy = editor->View_Posi_->proxy();
    const int menge = editor->View_Posi_->columnByField("Menge");
    std::vector<double> aenderung;
    for (int n = 0; n < 50; ++n) {
        QElapsedTimer uhr;
        uhr.start();
        proxy->setData(proxy->indexOfSourceRow(500, menge), QString::number(n % 9 + 1),
                       Qt::EditRole);
        QCoreApplication::processEvents();
        aenderung.push_back(Bench::ms(uhr));
    }
    Bench::figure("one quantity change until every total is shown", Bench::median(aenderung), "ms",
                  0, "none of its own", true);
    editor->hide();
    ShowModal_Freigeben(tDetailTyp::tdt_Auftrag);
    delete DM_Lookup;
    DM_Lookup = nullptr;
    return 0;
}
