#pragma once
// Print data module: turns one document (quote, order or invoice) into a draft
// preview or a PDF/A-3b file in the per-user TEMP folder. Every text comes from
// SP_Druck_AT; the built-in template Report_AT only places it.

#include "core/SQL_Utils.h"

#include <QObject>
#include <QString>

namespace Report {
class Document;
}
class ReportPreview;

class TDM_Drucken : public QObject {
    Q_OBJECT
public:
    explicit TDM_Drucken(QObject *parent = nullptr);

    // Draft: shows the preview and returns an empty text. Otherwise exports
    // the PDF and returns its full path, or an empty text when none was written.
    QString f_Druck_AGABRE(int aID, bool aEntwurf);

private:
    void Setze_Vorschau(ReportPreview &vorschau, const Report::Document &report,
                        const QString &dateiName);
    QString f_PDF_Export(const Report::Document &report, const QString &dateiName);
    // Writes the PDF to `pfad`; a failure is shown and leaves no file.
    bool PDF_Schreiben(const Report::Document &report, const QString &pfad);

    TStoredProc SP_AT_Kopf;
    TStoredProc SP_AT_Daten;
};
