// Grid figures for lists shaped like the invoice list, at 10,000, 100,000 and
// 1,000,000 rows (or the row counts given as arguments): filling from memory,
// the find panel, sorting by a text column, grouping by it (and its growth per
// tenfold rows beside the baseline's) and expanding, each the median of
// several runs in one process in turns with a plain QTreeView. On the cluster
// of scripts/bench: the invoice list opened as a person opens it, over as many
// invoices of its view, in turns with a raw libpq fetch of the statement it
// ran, and the resident memory per row of the open window beside that of the
// libpq result alone (`--db-only` runs that part alone); the XLSX export of a
// list filled from the database, the first in a fresh process, beside
// libxlsxwriter writing the same cells alone (xlsx_allein), in turns.
// `--grid-only` runs the grid's figures alone, `--runs N` takes N runs of
// each side instead of 5.

#include "BenchDb.h"
#include "ListeOeffnen.h"
#include "SchlichteListe.h"

#include "core/Anwendung.h"
#include "core/Data_Global.h"
#include "core/Data_Lookup.h"
#include "core/Format.h"
#include "core/Global.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/GridXlsxExport.h"
#include "records/Rechnung.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <memory>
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

const char *const Schritte[] = {"fill",
                                "find panel \"müller 12\"",
                                "find panel cleared",
                                "sort by Kunde (German collation)",
                                "group by Kunde",
                                "expand all groups"};

// One run of every step over fresh widgets; the milliseconds of each step.
std::vector<double> lauf(QApplication &app, const QVector<QVector<QVariant>> &daten,
                         QString *notiz) {
    std::vector<double> zeit;
    const auto schritt = [&](const std::function<void()> &tun) {
        zeit.push_back(Bench::bisGemalt(app, tun));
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
    *notiz = QStringLiteral("footer Brutto %1, found %2, %3 groups")
                 .arg(brutto)
                 .arg(gefunden)
                 .arg(gruppen);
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

// A tmpfs folder for libxlsxwriter's parts, as the export takes one.
QString speicherOrdner() {
    for (const QString &ort : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")})
        if (!ort.isEmpty() && QFileInfo(ort).isWritable() &&
            QStorageInfo(ort).fileSystemType() == "tmpfs")
            return ort;
    return {};
}

// In a fresh process: the list over the table of bench_grid's rows in
// database `bank`, filled by its filter run and shown, then the export, timed
// alone; prints its milliseconds.
int exportKind(QApplication &app, const QString &bank, const QString &pfad) {
    RGlobal.SQL_Server =
        TestDatabase::connect(bank, QString::fromLatin1(TDM_Global::VerbindungsName));
    if (!RGlobal.SQL_Server.isOpen()) {
        std::fprintf(stderr, "cannot open the database %s\n", qPrintable(bank));
        return 1;
    }
    RechnungsListe liste;
    liste.resize(1200, 700);
    liste.show();
    liste.Filtern();
    app.processEvents();
    QElapsedTimer uhr;
    uhr.start();
    QString fehler;
    if (!gridXlsxSchreiben(*liste.View_Basis_, pfad, &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return 1;
    }
    std::printf("%.2f\n", Bench::ms(uhr));
    return 0;
}

// Runs `programm`, which writes `datei`, and reads the milliseconds it
// prints; the file's size in `groesse`.
double kind(const QString &programm, const QStringList &argumente, const QString &datei,
            qint64 *groesse) {
    QProcess p;
    p.start(programm, argumente);
    p.waitForFinished(-1);
    const double ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
    if (p.exitCode() != 0 || ms <= 0)
        std::printf("%s failed: %s\n", qPrintable(programm),
                    qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    *groesse = QFileInfo(datei).size();
    QFile::remove(datei);
    return ms;
}

// The export of the list filled from the database, `n` rows of the table
// that holds the values xlsx_allein writes.
void exportieren(BenchDb &bank, const std::vector<int> &groessen) {
    QTemporaryDir ordner;
    const QString selbst = QCoreApplication::applicationFilePath();
    const QString allein = QFileInfo(selbst).dir().filePath("xlsx_allein");
    const QString tmp = speicherOrdner();
    std::map<int, Bench::Paare> gemessen;
    for (int n : groessen) {
        if (n < 100000)
            continue;
        if (!bank.run("drop table if exists bench_rechnung") ||
            !bank.run(QString::fromLatin1(TabelleSql).arg(n)))
            return;
        qint64 exportGroesse = 0, alleinGroesse = 0;
        const QString zahl = QString::number(n);
        const Bench::Paare p = Bench::paare(
            5,
            [&] {
                const QString datei = ordner.filePath("export.xlsx");
                return kind(selbst, {"--export", bank.name(), datei}, datei, &exportGroesse);
            },
            [&] {
                const QString datei = ordner.filePath("allein.xlsx");
                QStringList argumente{zahl, datei};
                if (!tmp.isEmpty())
                    argumente << tmp;
                return kind(allein, argumente, datei, &alleinGroesse);
            });
        std::printf("XLSX export, %d rows: file %lld bytes, libxlsxwriter alone %lld bytes\n", n,
                    qlonglong(exportGroesse), qlonglong(alleinGroesse));
        const QByteArray name =
            "XLSX export, first in a fresh process, " + zahl.toLatin1() + " rows";
        // A failed run prints no time: it fails the goal.
        const auto gelungen = [](const std::vector<double> &v) {
            return std::all_of(v.begin(), v.end(), [](double ms) { return ms > 0; });
        };
        Bench::figure(name.constData(), p, "ms", "<= 1.2x libxlsxwriter alone",
                      gelungen(p.a) && gelungen(p.b) && p.ratio() <= 1.2);
        gemessen[n] = p;
    }
    // Linear: the export grows per tenfold rows no more than the library does.
    if (gemessen.count(100000) && gemessen.count(1000000)) {
        const double e = Bench::median(gemessen[1000000].a) / Bench::median(gemessen[100000].a);
        const double b = Bench::median(gemessen[1000000].b) / Bench::median(gemessen[100000].b);
        Bench::figure("XLSX export, growth from 100000 to 1000000 rows", e, "x", b,
                      "<= 1.2x the baseline's growth", e <= 1.2 * b);
    }
}

// The invoice list as a person opens it, over `n` invoices of its view: a new
// window each time, its first-load timer left to run, up to its rows painted,
// less the timer's designed interval; in turns with a raw libpq fetch of the
// statement it ran. The resident memory per row of the filled window beside
// that of the libpq result alone.
void listenFuellung(BenchDb &bank, const std::vector<int> &groessen) {
    for (int n : groessen) {
        if (!bank.run("truncate auftrag") || !bank.rechnungenAnlegen(n))
            return;
        const auto neu = [] { return new TForm_Rechnung; };
        std::unique_ptr<TForm_Basis_MDI_Grid> fenster = Bench::listeOeffnen(neu).fenster;
        QStringList werte;
        const QString sql = BenchDb::statement(*fenster, werte);
        fenster.reset();
        bank.rawFetch(sql, werte); // warms the server's caches for both sides
        PGresult *roh = nullptr;
        const auto [rohHalten, rohSpitze] = Bench::resident([&] {
            roh = bank.rawResult(sql, werte);
            return PQntuples(roh);
        });
        PQclear(roh);
        const auto [halten, spitze] = Bench::resident([&] {
            fenster = Bench::listeOeffnen(neu).fenster;
            return fenster->View_Basis_->recordCount();
        });
        const int zeilen = fenster->View_Basis_->recordCount();
        const Bench::Paare p = Bench::paare(
            5,
            [&] {
                fenster.reset();
                Bench::Geoeffnet o = Bench::listeOeffnen(neu);
                const double ms = o.ohneIntervall();
                fenster = std::move(o.fenster);
                return ms;
            },
            [&] { return bank.rawFetch(sql, werte); });
        const QByteArray name = "invoice list opened, new window to rows painted less the "
                                "first-load interval, " +
                                QByteArray::number(zeilen) + " rows";
        Bench::figure(name.constData(), p, "ms", "<= 1.5x raw fetch", p.ratio() <= 1.5);
        // Below 100,000 rows the window's own fixed memory outweighs the rows.
        const bool mitZiel = zeilen >= 100000;
        Bench::figure((name + ", resident bytes per row after the open").constData(), halten,
                      "bytes", rohHalten,
                      mitZiel ? "<= 400 bytes" : "- (the window's own outweighs)",
                      !mitZiel || halten <= 400);
        Bench::figure((name + ", peak resident bytes per row").constData(), spitze, "bytes",
                      rohSpitze, "-", true);
        fenster.reset();
    }
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    TAnwendung::Zeitzone_Festlegen(); // as the program starts
    Format::Einstellen();
    QApplication app(argc, argv);
    Farben_Init();
    QTemporaryDir iniOrdner;
    RLWL.INI = iniOrdner.path() + "/";

    std::vector<int> groessen;
    bool nurDatenbank = false, nurGitter = false;
    int laeufe = 5;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--export") && i + 2 < argc)
            return exportKind(app, QString::fromLocal8Bit(argv[i + 1]),
                              QString::fromLocal8Bit(argv[i + 2]));
        if (argument == QLatin1String("--db-only"))
            nurDatenbank = true;
        else if (argument == QLatin1String("--grid-only"))
            nurGitter = true;
        else if (argument == QLatin1String("--runs") && i + 1 < argc)
            laeufe = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            groessen.push_back(argument.toInt());
    }
    if (groessen.empty())
        groessen = {10000, 100000, 1000000};
    QList<int> zeigen; // the grid's visible columns, for the plain view
    for (const char *feld :
         {"Nummer", "R_Datum", "R_Bezahlt", "R_Fibu", "Status", "Kundenname", "Summe",
          "Rabatt_Wert", "Netto", "MWST_Wert", "Brutto", "Auftrag", "R_Art"})
        zeigen << int(Felder.indexOf(QString::fromLatin1(feld)));
    const int kunde = int(Felder.indexOf(QStringLiteral("Kundenname")));

    std::map<int, Bench::Paare> gruppieren;
    for (int n : nurDatenbank ? std::vector<int>() : groessen) {
        const auto daten = rechnungen(n);
        std::vector<std::vector<double>> zeiten, basis;
        QString notiz;
        for (int i = 0; i < laeufe; ++i) {
            zeiten.push_back(lauf(app, daten, &notiz));
            basis.push_back(
                SchlichteListe::lauf(app, daten, zeigen, QStringLiteral("müller 12"), kunde));
        }
        std::printf("%d rows, %d runs in turns with a plain QTreeView: %s\n", n, laeufe,
                    qPrintable(notiz));
        for (size_t s = 0; s < std::size(Schritte); ++s) {
            Bench::Paare p;
            for (size_t i = 0; i < zeiten.size(); ++i) {
                p.a.push_back(zeiten[i][s]);
                if (s < basis[i].size())
                    p.b.push_back(basis[i][s]);
            }
            if (p.b.empty()) {
                Bench::figure(
                    (Schritte[s] + QByteArray(", ") + QByteArray::number(n) + " rows").constData(),
                    Bench::median(p.a), "ms", 0, "-", true);
                continue;
            }
            if (s == 4)
                gruppieren[n] = p;
            // Find, sort and group have a goal; the other steps are shown beside the same baseline.
            const bool ziel = s == 1 || s == 3 || s == 4;
            const QByteArray name = QByteArray(Schritte[s]) + ", " + QByteArray::number(n) +
                                    " rows, beside a plain QTreeView";
            Bench::figure(name.constData(), p, "ms", ziel ? "<= 1.5x" : "-",
                          !ziel || p.ratio() <= 1.5);
        }
        std::fflush(stdout);
    }
    // Grouping grows per tenfold rows no more than the plain view's grouping does.
    for (auto it = gruppieren.begin(); it != gruppieren.end() && std::next(it) != gruppieren.end();
         ++it) {
        const Bench::Paare &klein = it->second, &gross = std::next(it)->second;
        const double e = Bench::median(gross.a) / Bench::median(klein.a);
        const double b = Bench::median(gross.b) / Bench::median(klein.b);
        const QByteArray name = "group by Kunde, growth from " + QByteArray::number(it->first) +
                                " to " + QByteArray::number(std::next(it)->first) + " rows";
        Bench::figure(name.constData(), e, "x", b, "<= the baseline's growth", e <= b);
    }

    if (nurGitter)
        return 0;
    BenchDb bank(QStringLiteral("b_grid"));
    if (!bank.ok())
        return 1;
    DM_Lookup = new TDM_Lookup(&app);
    listenFuellung(bank, groessen);
    if (!nurDatenbank)
        exportieren(bank, groessen);
    return 0;
}
