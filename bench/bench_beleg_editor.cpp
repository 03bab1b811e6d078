// Timings of the document editor on a document of 1,000 positions: the open as
// a double-click runs it, from the call until the window is painted, the first
// time (the editor is built) and from the cache; the paints of the window per
// open; and one quantity change until every total is shown. Each open is in
// turns with its baseline: the document and its positions read raw over libpq
// into a model shown by two QTableViews in a dialog of the editor's size, from
// the call until painted; the quantity change in turns with the same change in
// a plain QTableView beside five line edits. Needs the test cluster's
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
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <libpq-fe.h>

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

// The baseline of one open: the document's row and its positions read raw,
// every position's values as texts into one model, shown by two QTableViews
// (the positions and a second view of the same rows) in a dialog of the
// editor's size, from the call until painted.
double zweiTabellen(Bemaler &bemaler, BenchDb &bank) {
    bemaler.neu();
    PQclear(bank.rawResult(QStringLiteral("SELECT * FROM auftrag WHERE lfdnr = 1")));
    PGresult *posi = bank.rawResult(
        QStringLiteral("SELECT * FROM auftrag_posi WHERE auflfdnr = 1 ORDER BY posnr"));
    const int zeilen = PQntuples(posi), spalten = PQnfields(posi);
    QStandardItemModel modell(zeilen, spalten);
    for (int s = 0; s < spalten; ++s)
        modell.setHeaderData(s, Qt::Horizontal, QString::fromUtf8(PQfname(posi, s)));
    for (int z = 0; z < zeilen; ++z)
        for (int s = 0; s < spalten; ++s)
            modell.setItem(z, s, new QStandardItem(QString::fromUtf8(PQgetvalue(posi, z, s))));
    PQclear(posi);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    for (int i = 0; i < 2; ++i) {
        auto *tabelle = new QTableView;
        tabelle->setModel(&modell);
        layout->addWidget(tabelle);
    }
    dialog.resize(bemaler.groesse);
    dialog.exec(); // the painter closes it
    return bemaler.gemalt;
}

// The baseline of a quantity change: the same 1,000 positions in a plain
// QTableView, the position's amount and the document's totals worked out in
// doubles (the total less the old amount plus the new, as the editor does),
// shown in five line edits, and the column summed again into a label as a
// grid's footer does.
class SchlichterBeleg : public QWidget {
public:
    explicit SchlichterBeleg(const QSize &groesse) {
        m_modell.setColumnCount(3);
        for (int n = 1; n <= 1000; ++n) {
            const double menge = n % 7 + 0.25, preis = 1.005 * n;
            m_modell.appendRow({new QStandardItem(QString::number(menge)),
                                new QStandardItem(QString::number(preis)),
                                new QStandardItem(QString::number(menge * preis))});
            m_summe += menge * preis;
        }
        auto *layout = new QVBoxLayout(this);
        auto *tabelle = new QTableView;
        tabelle->setModel(&m_modell);
        layout->addWidget(tabelle);
        layout->addWidget(&m_fuss);
        for (QLineEdit &feld : m_felder)
            layout->addWidget(&feld);
        connect(&m_modell, &QStandardItemModel::itemChanged, this, &SchlichterBeleg::rechnen);
        resize(groesse);
    }
    // Milliseconds of one change up to its paint.
    double aendern(int zeile, const QString &menge) {
        QElapsedTimer uhr;
        uhr.start();
        m_modell.item(zeile, 0)->setText(menge);
        QCoreApplication::processEvents();
        return Bench::ms(uhr);
    }

private:
    void rechnen(QStandardItem *item) {
        if (item->column() != 0)
            return;
        QStandardItem *betrag = m_modell.item(item->row(), 2);
        const double neu =
            item->text().toDouble() * m_modell.item(item->row(), 1)->text().toDouble();
        m_summe += neu - betrag->text().toDouble();
        betrag->setText(QString::number(neu));
        double fuss = 0;
        for (int z = 0; z < m_modell.rowCount(); ++z)
            fuss += m_modell.item(z, 2)->text().toDouble();
        m_fuss.setText(QString::number(fuss, 'f', 2));
        const double rabatt = m_summe * 0.035, netto = m_summe - rabatt, mwst = netto * 0.19;
        for (int i = 0; const double wert : {m_summe, rabatt, netto, mwst, netto + mwst})
            m_felder[i++].setText(QString::number(wert, 'f', 2));
    }
    QStandardItemModel m_modell;
    QLabel m_fuss;
    QLineEdit m_felder[5];
    double m_summe = 0;
};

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
        paare.b.push_back(zweiTabellen(bemaler, bank));
    }
    app.removeEventFilter(&bemaler);
    Bench::figure("open to painted, first, 1,000 positions", erste, "ms", "<= 2.5x",
                  erste.ratio() <= 2.5);
    Bench::figure("open to painted, cached, 1,000 positions", gecacht, "ms", "<= 1.3x",
                  gecacht.ratio() <= 1.3);
    Bench::figure("whole-window paints per open, most", std::max(malenErste, malenGecacht),
                  "paints", 0, "1", std::max(malenErste, malenGecacht) == 1);

    auto *editor = static_cast<TForm_Auftrag_Modal *>(ShowModal_Editor(tDetailTyp::tdt_Auftrag));
    editor->datenlesen(1, {});
    editor->show();
    GridProxy *proxy = editor->View_Posi_->proxy();
    const int menge = editor->View_Posi_->columnByField("Menge");
    SchlichterBeleg schlicht(editor->size());
    schlicht.show();
    int n = 0;
    const Bench::Paare aenderung = Bench::paare(
        25,
        [&] {
            QElapsedTimer uhr;
            uhr.start();
            proxy->setData(proxy->indexOfSourceRow(500, menge), QString::number(n % 9 + 1),
                           Qt::EditRole);
            QCoreApplication::processEvents();
            return Bench::ms(uhr);
        },
        [&] { return schlicht.aendern(500, QString::number(n++ % 9 + 1)); });
    Bench::figure("one quantity change until every total is shown", aenderung, "ms",
                  "none of its own", true);
    editor->hide();
    ShowModal_Freigeben(tDetailTyp::tdt_Auftrag);
    delete DM_Lookup;
    DM_Lookup = nullptr;
    return 0;
}
