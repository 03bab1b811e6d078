// Time to produce the PDF/A-3b file of an invoice, at 3 and 100 pages: the
// layout, then drawing, the finishing pass and the atomic write, per document
// and per page; and the whole creation as the creation dialog runs it: the
// print procedure's two calls, the PDF and its store into Dokumente. The
// baseline is Qt's own pass: the same laid-out pages drawn through a plain
// QPdfWriter into memory, without the finishing pass.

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

// Milliseconds of Qt's own pass over the laid-out pages.
double plainMs(const Report::Document &document) {
    QElapsedTimer timer;
    timer.start();
    plainPdf(document);
    return Bench::ms(timer);
}

// The print procedure's calls, the PDF/A-3b file and its store, as a creation
// runs them, in turns with Qt's own pass over the same pages; no pairs when
// the creation fails.
Bench::Paare creation(BenchDb &bank, int positions, const Report::Document &document) {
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
        [&] { return plainMs(document); });
    return ok ? p : Bench::Paare{};
}

// Prints the file's figures at `pages` pages, the file in turns with Qt's own
// pass; gives the laid-out document.
Report::Document measure(int pages, const QString &folder) {
    const int count = positionsFor(pages);
    const QSqlRecord kopf = ReportFixture::kopf();
    const QList<QSqlRecord> daten = ReportFixture::positionen(count);
    PdfA::Settings settings;
    settings.producer = QStringLiteral("Merovin bench");

    std::vector<double> layout;
    Report::Document document = Report_AT_Vorbereiten(kopf, daten);
    qint64 bytes = 0;
    const Bench::Paare file = Bench::paare(
        Runs,
        [&] {
            QElapsedTimer timer;
            timer.start();
            document = Report_AT_Vorbereiten(kopf, daten);
            layout.push_back(Bench::ms(timer));
            timer.restart();
            const QByteArray pdf = PdfA::render(document, settings);
            PdfA::save(pdf, folder + QStringLiteral("/bench.pdf"));
            bytes = pdf.size();
            return Bench::ms(timer);
        },
        [&] { return plainMs(document); });
    const int produced = document.pageCount();
    const double l = Bench::median(layout), f = Bench::median(file.a), p = Bench::median(file.b);
    std::printf("%3d pages, %4d positions, %8lld bytes\n", produced, count,
                static_cast<long long>(bytes));
    const QByteArray name = QStringLiteral("PDF/A-3b file, %1 pages").arg(produced).toUtf8();
    Bench::figure(name.constData(), file, "ms", "none of its own", true);
    std::printf("%3d pages, per page                           layout %7.1f ms   PDF/A-3b file "
                "%7.1f ms   plain QPdfWriter %7.1f ms\n",
                produced, l / produced, f / produced, p / produced);
    std::printf("%3d pages, whole document (layout + file)  %7.1f ms, %6.1f ms per page\n",
                produced, l + f, (l + f) / produced);
    std::fflush(stdout);
    return document;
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
    std::printf("invoice PDF, %d pairs in turns with a plain QPdfWriter\n", Runs);
    bool ok = true;
    for (int pages : {3, 100}) {
        const Report::Document document = measure(pages, folder.path());
        const Bench::Paare whole = creation(bank, positionsFor(pages), document);
        ok = ok && !whole.a.empty();
        const QByteArray name =
            QStringLiteral("invoice creation, print procedure to stored, %1 pages")
                .arg(pages)
                .toUtf8();
        Bench::figure(name.constData(), whole, "ms", "none of its own", true);
    }
    return ok ? 0 : 1;
}
