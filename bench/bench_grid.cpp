// Grid figures for a list of 100,000 rows shaped like the invoice list:
// filling, the find-panel filter, sorting by a text column, grouping by a
// column and the XLSX export. Prints one line per figure.

#include "core/Global.h"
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
#include <cstdio>

namespace {

constexpr int Zeilen = 100000;

QVector<QVector<QVariant>> rechnungen() {
    const QStringList namen{"Müller", "Meier",  "Schulz", "Ärztehaus Nord", "Zander",
                            "adler",  "Becker", "Öztürk", "Fischer",        "Wagner"};
    QVector<QVector<QVariant>> zeilen;
    zeilen.reserve(Zeilen);
    const QDate start(2024, 1, 1);
    for (int i = 0; i < Zeilen; ++i) {
        const qint64 netto = (i * 7919LL) % 1000000; // in cents
        const qint64 mwst = netto * 19 / 100;
        const auto betrag = [](qint64 cent) {
            return QString::number(cent / 100) + u'.' +
                   QString::number(cent % 100).rightJustified(2, u'0') + "00";
        };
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

void zeile(const char *was, qint64 ms, const QString &extra = {}) {
    std::printf("%-34s %8lld ms  %s\n", was, static_cast<long long>(ms), qPrintable(extra));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Farben_Init();
    QElapsedTimer uhr;

    const auto daten = rechnungen();
    GridRowsModel model;
    Grid grid;
    auto *view = grid.addView(new GridView);
    spalten(*view);
    view->setFooterVisible(true);
    view->setFindPanelVisible(true);
    grid.resize(1200, 700);
    grid.show();

    uhr.start();
    model.setRows({"lfdnr", "Nummer", "R_Datum", "R_Bezahlt", "R_Fibu", "Status", "JM",
                   "Kundenname", "Bauvorhaben", "Summe", "Rabatt_Satz", "Rabatt_Wert", "Netto",
                   "MwSt_Satz", "MWST_Wert", "Brutto", "Auftrag", "R_Art", "created_at"},
                  daten);
    view->setSourceModel(&model);
    app.processEvents();
    zeile("fill 100000 rows", uhr.elapsed(),
          "footer Brutto " + view->proxy()->footerText(view->columnByField("Brutto")));

    uhr.restart();
    view->setFindText(QStringLiteral("müller 12"));
    app.processEvents();
    zeile("find panel \"müller 12\"", uhr.elapsed(),
          QString::number(view->recordCount()) + " rows");

    uhr.restart();
    view->setFindText({});
    app.processEvents();
    zeile("find panel cleared", uhr.elapsed(), QString::number(view->recordCount()) + " rows");

    uhr.restart();
    view->sortBy(view->columnByField("Kundenname"), Qt::AscendingOrder);
    app.processEvents();
    zeile("sort by Kunde (German collation)", uhr.elapsed());

    uhr.restart();
    view->setGroupColumns({view->columnByField("Kundenname")});
    app.processEvents();
    zeile("group by Kunde", uhr.elapsed(), QString::number(view->viewRowCount()) + " groups");

    uhr.restart();
    view->expandAll();
    app.processEvents();
    zeile("expand all groups", uhr.elapsed(), QString::number(view->viewRowCount()) + " view rows");

    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("GitterExport.xlsx");
    QString fehler;
    uhr.restart();
    const bool ok = gridXlsxSchreiben(*view, pfad, &fehler);
    zeile("XLSX export (grouped)", uhr.elapsed(),
          ok ? QString::number(QFileInfo(pfad).size() / 1024) + " KiB" : fehler);
    return ok ? 0 : 1;
}
