// Time to produce the PDF/A-3b file of an invoice: layout, drawing through
// QPdfWriter, the finishing pass and the atomic write, for 3 and 100 pages.

#include "output/Report_AT.h"
#include "platform/PdfA.h"
#include "tests/gui/ReportFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The fewest positions that fill `pages` pages.
int positionsFor(int pages) {
    int count = 1;
    while (
        Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(count)).pageCount() <
        pages)
        count += std::max(1, count / 4);
    while (count > 1 &&
           Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(count - 1))
                   .pageCount() >= pages)
        --count;
    return count;
}

void measure(int pages, const QString &folder) {
    const int count = positionsFor(pages);
    const QSqlRecord kopf = ReportFixture::kopf();
    const QList<QSqlRecord> daten = ReportFixture::positionen(count);
    PdfA::Settings settings;
    settings.producer = QStringLiteral("Merovin bench");

    constexpr int Runs = 3;
    qint64 best = std::numeric_limits<qint64>::max();
    int produced = 0;
    qint64 bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Report::Document document = Report_AT_Vorbereiten(kopf, daten);
        const QByteArray pdf = PdfA::render(document, settings);
        PdfA::save(pdf, folder + QStringLiteral("/bench.pdf"));
        best = std::min(best, timer.elapsed());
        produced = document.pageCount();
        bytes = pdf.size();
    }
    std::printf("%3d pages (%4d positions): %6lld ms, %7lld bytes (best of %d)\n", produced, count,
                static_cast<long long>(best), static_cast<long long>(bytes), Runs);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    measure(3, folder.path());
    measure(100, folder.path());
    return 0;
}
