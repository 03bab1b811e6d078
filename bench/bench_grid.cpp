// Grid figures for lists shaped like the invoice list, at 10,000, 100,000 and
// 1,000,000 rows (or the row counts given as arguments): filling, the find
// panel, sorting by a text column, grouping by it, expanding and the grouped
// XLSX export, each the median of several runs. On the cluster of
// scripts/bench it also fills a list window through its filter run
// (`Filtern`) and compares that with a raw libpq fetch of the same statement;
// `--db-only` runs that comparison alone, with the heap the window holds per
// row. Each figure has its growth per tenfold rows and its goal beside it.

#include "BenchDb.h"

#include "core/Anwendung.h"
#include "core/Global.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/GridXlsxExport.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

const QStringList Felder{"lfdnr",       "Nummer",      "R_Datum",    "R_Bezahlt",   "R_Fibu",
                         "Status",      "JM",          "Kundenname", "Bauvorhaben", "Summe",
                         "Rabatt_Satz", "Rabatt_Wert", "Netto",      "MwSt_Satz",   "MWST_Wert",
                         "Brutto",      "Auftrag",     "R_Art",      "created_at"};

QString betrag(qint64 cent) {
    return QString::number(cent / 100) + u'.' +
           QString::number(cent % 100).rightJustified(2, u'0') + "00";
}

QVector<QVector<QVariant>> rechnungen(int anzahl) {
    const QStringList namen{"Müller", "Meier",  "Schulz", "Ärztehaus Nord", "Zander",
                            "adler",  "Becker", "Öztürk", "Fischer",        "Wagner"};
    QVector<QVector<QVariant>> zeilen;
    zeilen.reserve(anzahl);
    const QDate start(2024, 1, 1);
    for (int i = 0; i < anzahl; ++i) {
        const qint64 netto = (i * 7919LL) % 1000000; // in cents
        const qint64 mwst = netto * 19 / 100;
        zeilen.push_back({i + 1, 230000 + i, start.addDays(i % 900), i % 3 == 0 ? 1 : 0,
                          i % 7 == 0 ? 1 : 0, i % 5 == 0 ? 1 : 4, QVariant(),
                          namen[i % namen.size()] + u' ' + QString::number(i % 997),
                          QStringLiteral("Projekt %1").arg(i % 4711), betrag(netto), "0.00",
                          "0.0000", betrag(netto), "19.0", betrag(mwst), betrag(netto + mwst),
                          QString::number(220000 + i / 3), i % 11 == 0 ? "S" : "R",
                          QDateTime(start.addDays(i % 900), QTime(9, 30))});
    }
    return zeilen;
}

// The same rows as a table of the test database.
const char *TabelleSql = R"(
create table bench_rechnung as
select g + 1 as lfdnr, 230000 + g as nummer, date '2024-01-01' + g % 900 as r_datum,
       case when g % 3 = 0 then 1 else 0 end::smallint as r_bezahlt,
       case when g % 7 = 0 then 1 else 0 end::smallint as r_fibu,
       case when g % 5 = 0 then 1 else 4 end::smallint as status, null::text as jm,
       (array['Müller','Meier','Schulz','Ärztehaus Nord','Zander','adler','Becker','Öztürk',
              'Fischer','Wagner'])[g % 10 + 1] || ' ' || (g % 997) as kundenname,
       'Projekt ' || (g % 4711) as bauvorhaben,
       (n / 100.0)::numeric(19,4) as summe, 0::numeric(19,2) as rabatt_satz,
       0::numeric(19,4) as rabatt_wert, (n / 100.0)::numeric(19,4) as netto,
       19.0::numeric(4,1) as mwst_satz, (n * 19 / 100 / 100.0)::numeric(19,4) as mwst_wert,
       ((n + n * 19 / 100) / 100.0)::numeric(19,4) as brutto, (220000 + g / 3)::text as auftrag,
       case when g % 11 = 0 then 'S' else 'R' end::char(1) as r_art,
       (date '2024-01-01' + g % 900) + time '09:30' as created_at
from (select g, (g::bigint * 7919) % 1000000 as n from generate_series(0, %1 - 1) g) x;
analyze bench_rechnung;)";

void spalten(GridView &view) {
    const QString euro = QStringLiteral(",0.00 €;-,0.00 €");
    const auto zahl = [&](const QString &feld, bool summe) {
        view.addColumn({.name = "View_Basis_" + feld,
                        .fieldName = feld,
                        .art = GridSpaltenArt::Zahl,
                        .displayFormat = euro,
                        .footerSumme = summe ? GridSumme::Summe : GridSumme::Keine,
                        .groupSumme = summe ? GridSumme::Summe : GridSumme::Keine});
    };
    view.addColumn({.name = "View_Basis_Nummer",
                    .fieldName = "Nummer",
                    .caption = "Rechnung",
                    .art = GridSpaltenArt::Zahl});
    view.addColumn({.name = "View_Basis_Datum",
                    .fieldName = "R_Datum",
                    .caption = "Datum",
                    .art = GridSpaltenArt::Datum});
    view.addColumn({.name = "View_Basis_R_Bezahlt",
                    .fieldName = "R_Bezahlt",
                    .caption = "B",
                    .art = GridSpaltenArt::Bool});
    view.addColumn({.name = "View_Basis_R_Fibu",
                    .fieldName = "R_Fibu",
                    .caption = "F",
                    .art = GridSpaltenArt::Bool});
    view.addColumn({.name = "View_Basis_Status",
                    .fieldName = "Status",
                    .lookup = {{"1", "01 - in Arbeit"}, {"4", "04 - erstellt"}}});
    view.addColumn(
        {.name = "View_Basis_AJM", .fieldName = "JM", .caption = "J-M", .visible = false});
    view.addColumn(
        {.name = "View_Basis_Kundenname", .fieldName = "Kundenname", .caption = "Kunde"});
    view.addColumn({.name = "View_Basis_Bauvorhaben",
                    .fieldName = "Bauvorhaben",
                    .caption = "Projekt",
                    .visible = false});
    zahl("Summe", true);
    view.addColumn({.name = "View_Basis_Rabatt_Satz",
                    .fieldName = "Rabatt_Satz",
                    .caption = "Rabatt",
                    .art = GridSpaltenArt::Zahl,
                    .displayFormat = ",0.00 %;-,0.00 %",
                    .visible = false});
    zahl("Rabatt_Wert", true);
    zahl("Netto", true);
    view.addColumn({.name = "View_Basis_MwSt_Satz",
                    .fieldName = "MwSt_Satz",
                    .caption = "MwSt",
                    .art = GridSpaltenArt::Zahl,
                    .displayFormat = ",0.0 %;-,0.0 %",
                    .visible = false});
    zahl("MWST_Wert", true);
    zahl("Brutto", true);
    view.addColumn({.name = "View_Basis_Auftrag", .fieldName = "Auftrag"});
    view.addColumn({.name = "View_Basis_Art",
                    .fieldName = "R_Art",
                    .caption = "Art",
                    .lookup = {{"R", "Rechnung"}, {"S", "Sonderrechnung"}}});
    view.addColumn({.name = "View_Basis_created_at",
                    .fieldName = "created_at",
                    .caption = "Erstellt am",
                    .art = GridSpaltenArt::Datum,
                    .visible = false});
    view.addColumn({.name = "View_Basis_lfdnr",
                    .fieldName = "lfdnr",
                    .art = GridSpaltenArt::Zahl,
                    .visible = false});
}

// The goal of a step, where it has one.
const char *ziel(const char *schritt) {
    return std::strcmp(schritt, "XLSX export (grouped)") == 0 ? "<= 2000 ms at 100000, linear" : "";
}

const char *const Schritte[] = {"fill",
                                "find panel \"müller 12\"",
                                "find panel cleared",
                                "sort by Kunde (German collation)",
                                "group by Kunde",
                                "expand all groups",
                                "XLSX export (grouped)"};

// One run of every step over fresh widgets; the milliseconds of each step.
std::vector<double> lauf(QApplication &app, const QVector<QVector<QVariant>> &daten,
                         QString *notiz) {
    std::vector<double> zeit;
    QElapsedTimer uhr;
    const auto schritt = [&](const std::function<void()> &tun) {
        uhr.start();
        tun();
        app.processEvents(); // the grid paints its first rows
        zeit.push_back(Bench::ms(uhr));
    };
    GridRowsModel model;
    Grid grid;
    auto *view = grid.addView(new GridView);
    spalten(*view);
    view->setFooterVisible(true);
    view->setFindPanelVisible(true);
    grid.resize(1200, 700);
    grid.show();
    app.processEvents();

    schritt([&] {
        model.setRows(Felder, daten);
        view->setSourceModel(&model);
    });
    const QString brutto = view->proxy()->footerText(view->columnByField("Brutto"));
    schritt([&] { view->setFindText(QStringLiteral("müller 12")); });
    const int gefunden = view->recordCount();
    schritt([&] { view->setFindText({}); });
    schritt([&] { view->sortBy(view->columnByField("Kundenname"), Qt::AscendingOrder); });
    schritt([&] { view->setGroupColumns({view->columnByField("Kundenname")}); });
    const int gruppen = view->viewRowCount();
    schritt([&] { view->expandAll(); });
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("GitterExport.xlsx");
    QString fehler;
    bool ok = false;
    schritt([&] { ok = gridXlsxSchreiben(*view, pfad, &fehler); });
    *notiz = QStringLiteral("footer Brutto %1, found %2, %3 groups, %4")
                 .arg(brutto)
                 .arg(gefunden)
                 .arg(gruppen)
                 .arg(ok ? QString::number(QFileInfo(pfad).size() / 1024) + " KiB" : fehler);
    return zeit;
}

class RechnungsListe : public TForm_Basis_MDI_Grid {
public:
    RechnungsListe() : TForm_Basis_MDI_Grid("Form_Rechnung", nullptr) {
        spalten(*View_Basis_);
        FormCreate();
        datenlesen();
    }
    void datenlesen() override {
        FormRecord.SQL_BasisGrid = Basis;
        FormRecord.SQL_OrderBy = Reihenfolge;
    }
    static inline const QString Basis = "select r.* from bench_rechnung r\r\nwhere 1 = 1";
    static inline const QString Reihenfolge = "order by r.lfdnr";
};

void datenbank(const std::vector<int> &groessen, const std::function<int(int)> &laeufe) {
    BenchDb bank(QStringLiteral("b_grid"));
    if (!bank.ok())
        return;
    std::printf("\n%-34s %10s %14s %14s %8s %10s\n", "list fill through the database", "rows",
                "Filtern ms", "raw libpq ms", "ratio", "bytes/row");
    const QString sql = RechnungsListe::Basis + "\r\n" + RechnungsListe::Reihenfolge;
    for (int n : groessen) {
        if (!bank.run("drop table if exists bench_rechnung") ||
            !bank.run(QString::fromLatin1(TabelleSql).arg(n)))
            return;
        const qint64 vorher = Bench::heapBytes();
        RechnungsListe fenster;
        fenster.resize(1200, 700);
        fenster.show();
        std::vector<double> filtern, roh;
        int zeilen = 0;
        for (int i = 0; i < laeufe(n); ++i) {
            roh.push_back(bank.rawFetch(sql, {}, &zeilen));
            QElapsedTimer uhr;
            uhr.start();
            fenster.Filtern();
            QApplication::processEvents();
            filtern.push_back(Bench::ms(uhr));
        }
        const double f = Bench::median(filtern), r = Bench::median(roh);
        const double proZeile = double(Bench::heapBytes() - vorher) / std::max(zeilen, 1);
        std::printf("%-34s %10d %14.0f %14.0f %7.2fx %10.0f  (median of %d; grid shows %d rows)\n",
                    "Filtern / raw", zeilen, f, r, f / r, proZeile, laeufe(n),
                    fenster.View_Basis_->recordCount());
        const QByteArray name =
            "list fill through the database, " + QByteArray::number(zeilen) + " rows";
        Bench::figure(name.constData(), f, "ms", r, "<= 1.5x raw fetch", f / r <= 1.5);
        // Below 100,000 rows the window's own fixed heap outweighs the rows.
        const bool mitZiel = zeilen >= 100000;
        Bench::figure((name + ", memory per row").constData(), proZeile, "bytes", 0,
                      mitZiel ? "<= 400 bytes" : "- (the window's fixed heap outweighs)",
                      !mitZiel || proZeile <= 400);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    TAnwendung::Zeitzone_Festlegen(); // as the program starts
    QApplication app(argc, argv);
    Farben_Init();
    QTemporaryDir iniOrdner;
    RLWL.INI = iniOrdner.path() + "/";

    std::vector<int> groessen;
    bool nurDatenbank = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--db-only"))
            nurDatenbank = true;
        else
            groessen.push_back(argument.toInt());
    }
    if (groessen.empty())
        groessen = {10000, 100000, 1000000};
    // A million rows once (three times through the database): the whole run
    // stays within a few minutes on a loaded machine.
    const auto laeufe = [](int n) { return n > 100000 ? 1 : 5; };

    std::map<int, std::vector<double>> mediane;
    for (int n : nurDatenbank ? std::vector<int>() : groessen) {
        const auto daten = rechnungen(n);
        std::vector<std::vector<double>> zeiten;
        QString notiz;
        for (int i = 0; i < laeufe(n); ++i)
            zeiten.push_back(lauf(app, daten, &notiz));
        for (size_t s = 0; s < std::size(Schritte); ++s) {
            std::vector<double> werte;
            for (const auto &z : zeiten)
                werte.push_back(z[s]);
            mediane[n].push_back(Bench::median(werte));
        }
        std::printf("%d rows, median of %d runs: %s\n", n, laeufe(n), qPrintable(notiz));
        std::fflush(stdout);
    }
    if (!nurDatenbank) {
        std::printf("\n%-34s", "ms");
        for (int n : groessen)
            std::printf(" %12d", n);
        std::printf(" %12s  %s\n", "per 10x rows", "goal");
        for (size_t s = 0; s < std::size(Schritte); ++s) {
            std::printf("%-34s", Schritte[s]);
            for (int n : groessen)
                std::printf(" %12.0f", mediane[n][s]);
            // The growth between the two largest sizes, scaled to tenfold rows.
            std::string wachstum;
            if (groessen.size() > 1) {
                const int a = groessen[groessen.size() - 2], b = groessen.back();
                if (a > 0 && b > a && mediane[a][s] > 0)
                    wachstum = std::to_string(std::pow(mediane[b][s] / mediane[a][s],
                                                       1.0 / std::log10(double(b) / a)))
                                   .substr(0, 5) +
                               "x";
            }
            std::printf(" %12s  %s\n", wachstum.c_str(), ziel(Schritte[s]));
        }
        // The export's goal as a figure of the closing table, at 100,000 rows.
        const size_t exportSchritt = std::size(Schritte) - 1;
        if (mediane.count(100000))
            Bench::figure("XLSX export (grouped), 100000 rows", mediane[100000][exportSchritt],
                          "ms", 0, "<= 2000 ms", mediane[100000][exportSchritt] <= 2000);
        std::fflush(stdout);
    }

    datenbank(groessen, [](int n) { return n > 100000 ? 3 : 5; });
    std::printf("%-34s %10s %14s %14s %8s %10s\n", "goal", "", "", "", "<= 1.50x", "<= 400");
    return 0;
}
