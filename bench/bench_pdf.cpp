// Time to produce the PDF/A-3b file of an invoice, at 3 and 100 pages: the
// layout, then drawing, the finishing pass and the atomic write, per document
// and per page. The baseline is Qt's own pass: the same laid-out pages drawn
// through a plain QPdfWriter into memory, without the finishing pass.

#include "bench/BenchDb.h"
#include "output/Report_AT.h"
#include "platform/PdfA.h"
#include "platform/Report.h"
#include "tests/gui/ReportFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int pagesOf(int positions) {
    return Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(positions))
        .pageCount();
}

// The fewest positions that fill `pages` pages. The page count grows with the
// positions, so doubling and then halving the gap needs few layouts.
int positionsFor(int pages) {
    int high = 1;
    while (pagesOf(high) < pages)
        high *= 2;
    int low = high / 2; // fills fewer pages, or is 0
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (pagesOf(middle) < pages ? low : high) = middle;
    }
    return high;
}

QByteArray plainPdf(const Report::Document &document) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(document.paperSize(), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    document.print(writer);
    return bytes;
}

void measure(int pages, const QString &folder) {
    const int count = positionsFor(pages);
    const QSqlRecord kopf = ReportFixture::kopf();
    const QList<QSqlRecord> daten = ReportFixture::positionen(count);
    PdfA::Settings settings;
    settings.producer = QStringLiteral("Merovin bench");

    constexpr int Runs = 5;
    std::vector<double> layout, file, plain;
    int produced = 0;
    qint64 bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Report::Document document = Report_AT_Vorbereiten(kopf, daten);
        layout.push_back(Bench::ms(timer));
        timer.restart();
        const QByteArray pdf = PdfA::render(document, settings);
        PdfA::save(pdf, folder + QStringLiteral("/bench.pdf"));
        file.push_back(Bench::ms(timer));
        timer.restart();
        plainPdf(document);
        plain.push_back(Bench::ms(timer));
        produced = document.pageCount();
        bytes = pdf.size();
    }
    const double l = Bench::median(layout), f = Bench::median(file), p = Bench::median(plain);
    std::printf("%3d pages, %4d positions, %8lld bytes   layout %7.1f ms   PDF/A-3b file %7.1f ms"
                "   plain QPdfWriter %7.1f ms   ratio %5.2fx\n",
                produced, count, static_cast<long long>(bytes), l, f, p, f / p);
    std::printf("%3d pages, per page                           layout %7.1f ms   PDF/A-3b file "
                "%7.1f ms   plain QPdfWriter %7.1f ms\n",
                produced, l / produced, f / produced, p / produced);
    std::printf("%3d pages, whole document (layout + file)  %7.1f ms, %6.1f ms per page\n",
                produced, l + f, (l + f) / produced);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::printf("invoice PDF, medians of 5 runs\n");
    for (int pages : {3, 100})
        measure(pages, folder.path());
    return 0;
}
