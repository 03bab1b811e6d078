// The invoice list over 100,000 invoices: from datenlesen to the grid showing
// its first rows (the first-load delay left out), then a few quick filters.

#include "../tests/support/TestDatabase.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "platform/GridView.h"
#include "records/Rechnung.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no test database cluster\n");
        return 1;
    }
    QSqlDatabase db = TestDatabase::create("b_rechnungsliste");
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();
    DM_Lookup = new TDM_Lookup(&app);
    // Every tenth invoice a draft without number; dates spread over three years.
    if (!TestDatabase::runSql(
            db, "insert into auftrag (art, r_art, status, nummer, r_datum, created_at, name, "
                "bauvorhaben, summe, netto, mwst_wert, brutto, r_bezahlt) "
                "select 'R', 'R', case when g % 10 = 0 then 1 else 4 end, "
                "case when g % 10 = 0 then null else 2630000 + g end, "
                "case when g % 10 = 0 then null else current_date - (g % 1100) end, "
                "current_date - (g % 1100), 'Kunde ' || (g % 3000), 'Projekt ' || g, "
                "100 + g % 1000, 100 + g % 1000, 19, 119 + g % 1000, g % 2 "
                "from generate_series(1, 100000) g; analyze auftrag;"))
        return 1;

    TForm_Rechnung w;
    w.resize(1200, 800);
    w.show();
    QElapsedTimer uhr;
    w.datenlesen();
    w.Timer_FirstStart->stop();
    uhr.start();
    w.MyRefreshForm(false); // what the first-load timer runs
    QApplication::processEvents();
    std::printf("open \"letzten 12 Monate\" %7d rows %6lld ms\n", w.View_Basis_->recordCount(),
                uhr.elapsed());
    uhr.restart();
    w.VorFilter_1->setCurrentIndex(1);
    QApplication::processEvents();
    std::printf("pre-filter \"Alle\"        %7d rows %6lld ms\n", w.View_Basis_->recordCount(),
                uhr.elapsed());
    for (const auto &[edit, wert] :
         {std::pair{w.FilterText_3, "Kunde 12"}, std::pair{w.FilterText_1, "26300"},
          std::pair{w.FilterText_2, "zzz"}}) {
        uhr.restart();
        edit->setText(QString::fromUtf8(wert));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        std::printf("quick filter %-12s %7d rows %6lld ms\n",
                    ('"' + std::string(wert) + '"').c_str(), w.View_Basis_->recordCount(),
                    uhr.elapsed());
        edit->clear();
    }
    db.close();
    TestDatabase::drop("b_rechnungsliste");
    return 0;
}
