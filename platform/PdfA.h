#pragma once
// PDF/A-3b output of a report. Qt writes PDF/A-1b (embedded font subsets, sRGB
// output intent, XMP metadata); a libqpdf pass then raises it to PDF 1.7 and
// part 3, sets the producer, re-encodes the pictures at the chosen quality,
// names each font subset with its tag and compresses the streams or leaves
// them readable.

#include <QByteArray>
#include <QString>
#include <functional>

namespace Report {
class Document;
}

namespace PdfA {

struct Settings {
    QString producer;
    QString title;         // Info /Title and dc:title
    bool compress = true;  // false: every stream but the pictures written plain
    int imageQuality = 45; // JPEG quality of every picture
};

// The finished file in memory; throws MerovinFehler when a step fails.
// `afterPage`, when given, hears the index of each page written.
QByteArray render(const Report::Document &document, const Settings &settings,
                  const std::function<void(int)> &afterPage = {});
// Qt's PDF/A-1b bytes turned into PDF/A-3b; throws MerovinFehler.
QByteArray finish(const QByteArray &pdfA1b, const Settings &settings);
// Writes to a temporary file beside `path` and renames it, so a failure leaves
// no partial file; throws MerovinFehler with a German message.
void save(const QByteArray &pdf, const QString &path);

} // namespace PdfA
