// A quick filter over 100,000 customers: from the typed value and Enter to the
// grid showing the result, for a few kinds of value.

#include "../tests/support/TestDatabase.h"

#include "core/Global.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

class KundenListe : public TForm_Basis_MDI_Grid {
public:
    KundenListe() : TForm_Basis_MDI_Grid("Form_Kunden", nullptr) {
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort"});
        FormCreate();
        datenlesen();
    }
    void datenlesen() override {
        SetzteSchnellFilter(FilterText_1, "and k.Name ~likeV~ ", {}, 'T', 0);
        FormRecord.SQL_BasisGrid = "Select k.* from V_Kunden k\r\nwhere 1 = 1";
        FormRecord.SQL_OrderBy = "order by k.Name";
    }
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no test database cluster\n");
        return 1;
    }
    QSqlDatabase db = TestDatabase::create("b_listfilter");
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();
    if (!TestDatabase::runSql(db, "insert into kunden (aktiv, name, ort) "
                                  "select 1, 'Kunde ' || g || case when g % 10 = 0 then ' Müller' "
                                  "else '' end, 'Ort ' || (g % 500) "
                                  "from generate_series(1, 100000) g; analyze kunden;"))
        return 1;

    KundenListe w;
    w.resize(1000, 700);
    w.show();
    for (const char *wert : {"", "müller", "Kunde 9", "&kunde&99", "%123%456", "zzz"}) {
        QElapsedTimer uhr;
        uhr.start();
        w.FilterText_1->setText(QString::fromUtf8(wert));
        QTest::keyClick(w.FilterText_1, Qt::Key_Return);
        QApplication::processEvents(); // the grid paints its first rows
        std::printf("quick filter %-12s %7d rows %6lld ms\n",
                    ('"' + std::string(wert) + '"').c_str(), w.View_Basis_->recordCount(),
                    uhr.elapsed());
    }
    db.close();
    TestDatabase::drop("b_listfilter");
    return 0;
}
