// Time and bytes of the PDF/A-3b file of an invoice, at 3 and 100 pages: the
// program's whole export (layout, painting, the finishing pass and the atomic
// write), and the whole creation as the creation dialog runs it (the print
// procedure's two calls, the PDF and its store into Dokumente). The baseline
// is a writer of its own: the same glyph runs, lines and pictures, taken from
// the laid-out pages beforehand, drawn straight onto a plain QPdfWriter of
// the same settings, then the same finishing pass and write. Pairs run in
// turns (A B A B), so a loaded machine slows both alike.

#include "bench/BenchDb.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "output/Data_Drucken.h"
#include "output/Dokumente.h"
#include "output/Report_AT.h"
#include "platform/PdfA.h"
#include "platform/Report.h"
#include "tests/gui/ReportFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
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

PdfA::Settings settings(bool compress) {
    PdfA::Settings s;
    s.producer = QStringLiteral("Merovin bench");
    s.compress = compress;
    return s;
}

// What the baseline draws: each page as glyph runs, lines and pictures.
struct Plain {
    QSizeF paper;
    std::vector<Report::Document::Drawing> pages;
};

Plain plainOf(const Report::Document &document) {
    Plain plain{document.paperSize(), {}};
    for (int i = 0; i < document.pageCount(); ++i)
        plain.pages.push_back(document.drawing(i));
    return plain;
}

// The baseline's PDF/A-3b file: one pen, one transform, nothing else.
QByteArray plainFile(const Plain &plain, bool compress) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setResolution(int(Report::LayoutDpi));
        writer.setPageSize(QPageSize(plain.paper, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal dots = Report::LayoutDpi / 25.4;
        QPen pen(Qt::black, Report::ThinLine * dots);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (size_t i = 0; i < plain.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const Report::Document::Drawing &page = plain.pages[i];
            for (const QGlyphRun &run : page.glyphs)
                painter.drawGlyphRun(QPointF(), run);
            for (const Report::Line &line : page.lines)
                painter.drawLine(QLineF(line.line.p1() * dots, line.line.p2() * dots));
            for (const Report::Picture &picture : page.pictures)
                painter.drawImage(QRectF(picture.rect.topLeft() * dots, picture.rect.size() * dots),
                                  picture.image);
        }
    }
    return PdfA::finish(bytes, settings(compress));
}

constexpr int Runs = 5;

// An invoice of `positions` positions with its totals computed by the server; its lfdnr.
int invoice(BenchDb &bank, int number, int positions) {
    QSqlQuery q(bank.db());
    q.prepare("INSERT INTO auftrag (art, r_art, nummer, name, str, plz, ort, land, mwst, "
              "mwst_satz) VALUES ('R', 'R', ?, 'Erika Mustermann', 'Lindenweg 7', '54321', "
              "'Beispielhausen', 'DE', 1, 19) RETURNING lfdnr");
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        return 0;
    const int id = q.value(0).toInt();
    q.prepare("INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, bezeichnung) "
              "SELECT ?, n, 'Stk', 2, 300, 'Leistung ' || n FROM generate_series(1, ?) n");
    q.addBindValue(id);
    q.addBindValue(positions);
    if (!q.exec() ||
        !q.exec(QStringLiteral("SELECT returnint FROM sp_auftrag(task => 'Auftrag_berechnen', "
                               "auflfdnr => %1)")
                    .arg(id)))
        return 0;
    return id;
}

// Milliseconds of the baseline's file, written like the program's.
double plainMs(const Plain &plain, const QString &path, qint64 *bytes = nullptr) {
    QElapsedTimer timer;
    timer.start();
    const QByteArray pdf = plainFile(plain, true);
    PdfA::save(pdf, path);
    if (bytes)
        *bytes = pdf.size();
    return Bench::ms(timer);
}

// The print procedure's calls, the PDF/A-3b file and its store, as a creation
// runs them, in turns with the baseline's file of the same pages; no pairs
// when the creation fails.
Bench::Paare creation(BenchDb &bank, int positions, const Plain &plain, const QString &folder) {
    const int id = invoice(bank, 2630000 + positions, positions);
    if (id == 0) {
        std::printf("the invoice of %d positions cannot be made\n", positions);
        return {};
    }
    bool ok = true;
    Bench::Paare p = Bench::paare(
        Runs,
        [&] {
            QElapsedTimer timer;
            timer.start();
            try {
                const QString path = TDM_Drucken().f_Druck_AGABRE(id, false);
                ok = ok && !path.isEmpty() &&
                     Dokument_Import(u'R', id, QStringLiteral("RE_bench.pdf"), path);
            } catch (const MerovinFehler &e) {
                std::printf("%s\n", qPrintable(e.meldung()));
                ok = false;
            }
            return Bench::ms(timer);
        },
        [&] { return plainMs(plain, folder + QStringLiteral("/plain.pdf")); });
    return ok ? p : Bench::Paare{};
}

// Prints the file's figures at `pages` pages, the program's export in turns
// with the baseline; gives what the baseline draws.
Plain measure(int pages, const QString &folder) {
    const int count = positionsFor(pages);
    const QSqlRecord kopf = ReportFixture::kopf();
    const QList<QSqlRecord> daten = ReportFixture::positionen(count);
    Report::Document document = Report_AT_Vorbereiten(kopf, daten);
    const Plain plain = plainOf(document);

    std::vector<double> layout;
    qint64 bytes = 0;
    qint64 plainBytes = 0;
    const Bench::Paare file = Bench::paare(
        Runs,
        [&] {
            QElapsedTimer timer;
            timer.start();
            document = Report_AT_Vorbereiten(kopf, daten);
            layout.push_back(Bench::ms(timer));
            const QByteArray pdf = PdfA::render(document, settings(true));
            PdfA::save(pdf, folder + QStringLiteral("/bench.pdf"));
            bytes = pdf.size();
            return Bench::ms(timer);
        },
        [&] { return plainMs(plain, folder + QStringLiteral("/plain.pdf"), &plainBytes); });
    const int produced = document.pageCount();
    std::printf("%3d pages, %4d positions, layout %.1f ms of the export (median)\n", produced,
                count, Bench::median(layout));
    std::printf("%3d pages, uncompressed: %lld bytes, baseline %lld bytes\n", produced,
                static_cast<long long>(PdfA::render(document, settings(false)).size()),
                static_cast<long long>(plainFile(plain, false).size()));
    const QByteArray time =
        QStringLiteral("PDF/A-3b export (layout, painting, qpdf, write), %1 pages")
            .arg(produced)
            .toUtf8();
    Bench::figure(time.constData(), file, "ms", "<= 1.3 x", file.ratio() <= 1.3);
    const QByteArray size = QStringLiteral("PDF/A-3b file size, %1 pages").arg(produced).toUtf8();
    Bench::figure(size.constData(), double(bytes), "bytes", double(plainBytes), "<= 1.2 x",
                  double(bytes) <= 1.2 * double(plainBytes));
    std::fflush(stdout);
    return plain;
}

} // namespace

int main(int argc, char **argv) {
    Bench::offscreen();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    BenchDb bank(QStringLiteral("b_pdf"));
    if (!bank.ok())
        return 1;
    QSqlQuery q(bank.db());
    q.prepare("UPDATE mrv_parameter SET absender = 'Muster Bau GmbH, Musterstadt', "
              "vortext_re = 'Wir berechnen:', logo = ?");
    q.addBindValue(ReportFixture::logo());
    if (!q.exec()) {
        std::printf("mrv_parameter: %s\n", qPrintable(q.lastError().text()));
        return 1;
    }
    RLWL.TEMP = folder.path() + QStringLiteral("/");
    std::printf("invoice PDF, %d pairs in turns with a plain QPdfWriter of the same glyph runs "
                "and the same qpdf pass\n",
                Runs);
    bool ok = true;
    for (int pages : {3, 100}) {
        const Plain plain = measure(pages, folder.path());
        const Bench::Paare whole = creation(bank, positionsFor(pages), plain, folder.path());
        ok = ok && !whole.a.empty();
        const QByteArray name =
            QStringLiteral("invoice creation, print procedure to stored, %1 pages")
                .arg(pages)
                .toUtf8();
        Bench::figure(name.constData(), whole, "ms", "none of its own", true);
    }
    return ok ? 0 : 1;
}
