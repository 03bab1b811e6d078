// The quick filter of a customer list at 10,000, 100,000 and 1,000,000 rows: from
// the typed value and Enter to the grid showing the result, for a few kinds of
// value, in turns with a raw libpq fetch of the same statement (every value
// read as text), five pairs each, and the statement's time on the server alone.

#include "bench/BenchDb.h"

#include "core/Global.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

namespace {

const QString Vorlage = "and k.Name ~likeV~ ";
const QString Basis = "Select k.* from V_Kunden k\r\nwhere 1 = 1";
const QString Reihenfolge = "order by k.Name nulls first"; // as the customer list sorts

class KundenListe : public TForm_Basis_MDI_Grid {
public:
    KundenListe() : TForm_Basis_MDI_Grid("Form_Kunden", nullptr) {
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort"});
        FormCreate();
        datenlesen();
    }
    void datenlesen() override {
        SetzteSchnellFilter(FilterText_1, Vorlage, {}, 'T', 0);
        FormRecord.SQL_BasisGrid = Basis;
        FormRecord.SQL_OrderBy = Reihenfolge;
    }
};

bool fuellen(BenchDb &bank, int anzahl) {
    return bank.run(
        QString("truncate kunden; insert into kunden (aktiv, name, ort) "
                "select 1, 'Kunde ' || g || case when g % 10 = 0 then ' Müller' else '' end, "
                "'Ort ' || (g % 500) from generate_series(1, %1) g; analyze kunden;")
            .arg(anzahl));
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    BenchDb bank("b_listfilter");
    if (!bank.ok())
        return 1;
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();

    std::printf("%-30s %9s %9s %14s %8s %10s\n", "quick filter: typed to shown", "rows",
                "window ms", "raw libpq ms", "ratio", "server ms");
    for (int anzahl : {10000, 100000, 1000000}) {
        if (!fuellen(bank, anzahl))
            return 1;
        KundenListe w;
        w.resize(1000, 700);
        w.show();
        for (const char *text : {"", "müller", "Kunde 9", "&kunde&99", "%123%456", "zzz"}) {
            const QString wert = QString::fromUtf8(text);
            const Bench::Paare p = Bench::paare(
                5,
                [&] {
                    QElapsedTimer uhr;
                    uhr.start();
                    w.FilterText_1->setText(wert);
                    QTest::keyClick(w.FilterText_1, Qt::Key_Return);
                    QApplication::processEvents(); // the grid paints its first rows
                    return Bench::ms(uhr);
                },
                [&] { return bank.rawFetch(w); });
            std::printf("%9d %-20s %9d %9.0f %14.0f %7.2fx %10.0f\n", anzahl,
                        ('"' + std::string(text) + '"').c_str(), w.View_Basis_->recordCount(),
                        Bench::median(p.a), Bench::median(p.b), p.ratio(), bank.serverTime(w));
            const QByteArray name = "quick filter \"" + QByteArray(text) + "\", " +
                                    QByteArray::number(anzahl) + " customers";
            Bench::figure(name.constData(), p, "ms", "-", true);
        }
    }
    return 0;
}
