#include "output/Data_Drucken.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/LogIn.h"
#include "core/Utils.h"
#include "output/Report_AT.h"
#include "platform/PdfA.h"
#include "platform/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

const QString DruckProzedur = QStringLiteral("SP_Druck_AT");
// The folder of the user's last export, in the user's own Haupt.ini.
const QString ExportOrdnerSchluessel = QStringLiteral("Export/Ordner");

// TEMP goes with the program: a file saved there would be gone after closing.
bool imTemp(const QString &ordner) {
    const QString temp = QFileInfo(RLWL.TEMP).canonicalFilePath();
    const QString pfad = QFileInfo(ordner).canonicalFilePath();
    return !temp.isEmpty() && (pfad == temp || pfad.startsWith(temp + u'/'));
}

// The folder an export proposes: the last one the user exported to, while it
// exists, else the user's documents folder; never TEMP.
QString exportOrdner() {
    const QString gemerkt = QSettings(TForm_LogIn::Haupt_Ini(), QSettings::IniFormat)
                                .value(ExportOrdnerSchluessel)
                                .toString();
    if (!gemerkt.isEmpty() && QFileInfo(gemerkt).isDir() && !imTemp(gemerkt))
        return gemerkt;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void exportOrdnerMerken(const QString &pfad) {
    const QString ordner = QFileInfo(pfad).absolutePath();
    if (imTemp(ordner))
        return;
    QSettings ini(TForm_LogIn::Haupt_Ini(), QSettings::IniFormat);
    ini.setValue(ExportOrdnerSchluessel, ordner);
}

} // namespace

TDM_Drucken::TDM_Drucken(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM_Drucken"));
}

QString TDM_Drucken::f_Druck_AGABRE(int aID, bool aEntwurf) {
    QString ergebnis;
    // Errors while preparing the call (a lost connection) reach the caller.
    const std::pair<TStoredProc *, QString> aufrufe[] = {
        {&SP_AT_Kopf, QStringLiteral("Druck_Kopf")}, {&SP_AT_Daten, QStringLiteral("Druck_Daten")}};
    for (const auto &[sp, task] : aufrufe) {
        Setze_SP_Name(*sp, DruckProzedur, true);
        Setze_CodeID(*sp);
        sp->ParamByName(QStringLiteral("Task"), task);
        sp->ParamByName(QStringLiteral("LFDNR"), aID);
        sp->ParamByName(QStringLiteral("Entwurf"), aEntwurf ? 1 : 0);
    }

    std::optional<Report::Document> report;
    QString dateiName;
    try {
        SanduhrWaehrend sanduhr;
        SP_AT_Kopf.Open();
        SP_AT_Daten.Open();
        const QSqlRecord kopf = SP_AT_Kopf.Daten().value(0);
        dateiName = kopf.value(QStringLiteral("FileName")).toString();
        report = Report_AT_Vorbereiten(kopf, SP_AT_Daten.Daten());
    } catch (const MerovinFehler &fehler) {
        Meldung_Fehler(fehler.meldung());
        return ergebnis;
    }

    if (aEntwurf) {
        ReportPreview vorschau(*report);
        Setze_Vorschau(vorschau, *report, dateiName);
        vorschau.exec();
    } else {
        ergebnis = f_PDF_Export(*report, dateiName);
    }
    return ergebnis;
}

void TDM_Drucken::Setze_Vorschau(ReportPreview &vorschau, const Report::Document &report,
                                 const QString &dateiName) {
    vorschau.setWindowState(Qt::WindowMaximized);
    vorschau.setThumbnailsVisible(true);
    vorschau.view()->setZoomMode(QPrintPreviewWidget::FitInView);
    vorschau.setExportHandler([this, &report, dateiName] {
        const QString vorschlag =
            (dateiName.isEmpty() ? QStringLiteral("Entwurf") : dateiName) + QStringLiteral(".pdf");
        const QString pfad = Datei_Speichern_Dialog(vorschlag, exportOrdner());
        if (!pfad.isEmpty() && PDF_Schreiben(report, pfad))
            exportOrdnerMerken(pfad);
    });
}

QString TDM_Drucken::f_PDF_Export(const Report::Document &report, const QString &dateiName) {
    if (dateiName.isEmpty())
        return {};
    // An older file of the same name in TEMP is replaced; one held open by a
    // viewer gets a counter instead.
    QString name = Datei_Name_Frei(dateiName + QStringLiteral(".pdf"), RLWL.TEMP, true, false);
    if (name.isEmpty())
        name = dateiName + QStringLiteral(".pdf");
    const QString pfad = RLWL.TEMP + name;
    return PDF_Schreiben(report, pfad) ? pfad : QString();
}

bool TDM_Drucken::PDF_Schreiben(const Report::Document &report, const QString &pfad) {
    PdfA::Settings einstellungen;
    einstellungen.producer = QStringLiteral("Merovin ") + RGlobal.Version;
    einstellungen.compress = !RGlobal.DevelopmentMode;
    einstellungen.imageQuality = 45;
    // Pages first, then one step for finishing and writing the file.
    const int seiten = report.pageCount();
    QProgressDialog fortschritt(QStringLiteral("PDF-Datei wird erstellt ..."), QString(), 0,
                                seiten + 1, QApplication::activeWindow());
    fortschritt.setObjectName(QStringLiteral("PDF_Fortschritt"));
    fortschritt.setWindowTitle(QStringLiteral("PDF-Export"));
    fortschritt.setWindowModality(Qt::ApplicationModal);
    fortschritt.setMinimumDuration(0);
    fortschritt.setValue(0);
    try {
        SanduhrWaehrend sanduhr;
        // A modal progress dialog paints at every step: a few steps a second
        // are enough, the last page always shown.
        QElapsedTimer takt;
        takt.start();
        const QByteArray pdf = PdfA::render(report, einstellungen, [&](int seite) {
            if (seite + 1 < seiten && takt.elapsed() < 100)
                return;
            takt.restart();
            fortschritt.setLabelText(QStringLiteral("PDF-Datei wird erstellt: Seite %1 von %2")
                                         .arg(seite + 1)
                                         .arg(seiten));
            fortschritt.setValue(seite + 1);
        });
        PdfA::save(pdf, pfad);
        fortschritt.setValue(seiten + 1);
        return true;
    } catch (const MerovinFehler &fehler) {
        fortschritt.close();
        Meldung_Fehler(fehler.meldung());
        return false;
    }
}
