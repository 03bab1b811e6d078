// PDF/A-3b output of the invoice template, checked with pdfinfo, pdffonts,
// qpdf --json, pdftotext and pdftoppm on a three-page fixture.

#include "core/Fehler.h"
#include "output/Report_AT.h"
#include "platform/PdfA.h"
#include "tests/gui/PdfCheck.h"
#include "tests/gui/ReportFixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Renders one three-page invoice as PDF/A-3b and checks the file from outside with the PdfCheck
// helpers: syntax, version, producer, embedded subset fonts, output intent, XMP metadata,
// compression, the image, text per page and a rendered pixel. initTestCase builds the invoice from
// 45 fixture positions once and saves a compressed copy, and fontNamesCarrySubsetTag, text and
// pagesRender all read that copy. The other tests render again from the shared Report::Document.
// The last three tests cover saving: a write that fails partway, replacing a longer existing file,
// and input that is not a PDF. This producer string must come back unchanged in both the document
// info and the XMP.
const QString Producer = QStringLiteral("Merovin 9.8.7.6");

// Every render in this file goes through here, so the producer is the same for all of them and
// only compression varies.
PdfA::Settings settings(bool compress) {
    PdfA::Settings s;
    s.producer = Producer;
    s.compress = compress;
    return s;
}

// Lowers the size limit for files this process writes while it lives.
class FileSizeLimit {
public:
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it back
    // again.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // a failing write instead of a killed process
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit lower = m_before;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores the limit saved by the constructor when the object leaves scope.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

} // namespace

class TestPdf : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Report::Document m_invoice;
    QString m_compressed;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_invoice = Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(45));
        // The layout checks below rely on exactly three pages.
        QCOMPARE(m_invoice.pageCount(), 3);
        m_compressed = m_dir.filePath("Rechnung_260001.pdf");
        PdfA::save(PdfA::render(m_invoice, settings(true)), m_compressed);
    }

    void structure_data() {
        QTest::addColumn<bool>("compress");
        QTest::newRow("compressed") << true;
        QTest::newRow("development mode, uncompressed") << false;
    }

    void structure() {
        QFETCH(bool, compress);
        const QString path = m_dir.filePath(compress ? "c.pdf" : "u.pdf");
        // Renders again with the row's compression instead of reusing the shared file.
        PdfA::save(PdfA::render(m_invoice, settings(compress)), path);

        const QString fault = PdfCheck::syntaxFault(path);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(PdfCheck::info(path, "PDF version"), QString("1.7"));
        QCOMPARE(PdfCheck::info(path, "Producer"), Producer);
        QCOMPARE(PdfCheck::info(path, "Pages"), QString("3"));
        const QStringList embedded = PdfCheck::fontFlags(path, "emb");
        QVERIFY(!embedded.isEmpty());
        // Every font must be embedded: the count of "yes" equals the number of fonts listed.
        QCOMPARE(embedded.count("yes"), embedded.size());
        const QStringList subset = PdfCheck::fontFlags(path, "sub");
        // Each embedded font must also be a subset.
        QCOMPARE(subset.count("yes"), embedded.size());

        const QJsonObject all = PdfCheck::objects(path);
        QVERIFY(!all.isEmpty());
        QJsonObject catalog;
        // The catalog is the object whose /Type is /Catalog; if there were several, the last one
        // found would win.
        for (const QJsonValue &object : all)
            if (object.toObject().value("value").toObject().value("/Type") == "/Catalog")
                catalog = object.toObject().value("value").toObject();
        const QJsonArray intents = catalog.value("/OutputIntents").toArray();
        // PDF/A needs exactly one output intent, with subtype /GTS_PDFA1 and an embedded
        // destination profile.
        QCOMPARE(intents.size(), 1);
        const QJsonObject intent =
            PdfCheck::resolve(all, intents.at(0)).toObject().value("value").toObject();
        QCOMPARE(intent.value("/S").toString(), QString("/GTS_PDFA1"));
        QVERIFY(intent.contains("/DestOutputProfile"));

        const QJsonValue metadata = PdfCheck::resolve(all, catalog.value("/Metadata"));
        // The XMP stream must have no /Filter, so the pdfaid entries can be read as plain UTF-8.
        QVERIFY(!PdfCheck::streamDict(metadata).contains("/Filter")); // readable without decoding
        const QString xmp = QString::fromUtf8(PdfCheck::streamData(metadata));
        QVERIFY(xmp.contains("pdfaid:part=\"3\""));
        QVERIFY(xmp.contains("pdfaid:conformance=\"B\""));
        QVERIFY(xmp.contains(QString("pdf:Producer=\"%1\"").arg(Producer)));

        int pictures = 0;
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject dict = PdfCheck::streamDict(*it);
            // No object may carry a /CIDSet; the key of the failing object is printed.
            QVERIFY2(!it->toObject().value("value").toObject().contains("/CIDSet"),
                     qPrintable(it.key()));
            // Objects that are not streams, and the metadata stream that is checked above, are
            // skipped.
            if (dict.isEmpty() || dict.value("/Type") == "/Metadata")
                continue;
            if (dict.value("/Subtype") == "/Image") {
                ++pictures;
                // Images are JPEG-compressed in both modes, so they are left out of the
                // compression check.
                QCOMPARE(dict.value("/Filter").toString(), QString("/DCTDecode"));
                QCOMPARE(PdfCheck::jpegDcQuantiser(PdfCheck::streamData(*it)),
                         PdfCheck::expectedDcQuantiser(45));
                continue;
            }
            // Every other stream has a /Filter exactly when compression is on.
            QVERIFY2(dict.contains("/Filter") == compress, qPrintable(it.key()));
        }
        QCOMPARE(pictures, 1); // the logo; nothing that a text named
    }

    // Each font is named as its descriptor names it, subset tag included; a
    // Type0 font as its CIDFont.
    void fontNamesCarrySubsetTag() {
        const QJsonObject all = PdfCheck::objects(m_compressed);
        auto value = [&all](const QJsonValue &reference) {
            return PdfCheck::resolve(all, reference).toObject().value("value").toObject();
        };
        // A subset name is a slash, six capital letters and a plus sign before the family, as in
        // /ABCDEF+LiberationSans.
        const QRegularExpression tagged("^/[A-Z]{6}\\+LiberationSans");
        int fonts = 0;
        for (const QJsonValue &object : all) {
            const QJsonObject font = object.toObject().value("value").toObject();
            if (font.value("/Type") != "/Font")
                continue;
            ++fonts;
            const QString baseFont = font.value("/BaseFont").toString();
            QVERIFY2(tagged.match(baseFont).hasMatch(), qPrintable(baseFont));
            // A Type0 font has no descriptor of its own; the descriptor sits on the first entry of
            // /DescendantFonts.
            const QJsonObject described =
                font.value("/Subtype") == "/Type0"
                    ? value(font.value("/DescendantFonts").toArray().at(0))
                    : font;
            // The name in the descriptor must equal /BaseFont, subset tag included.
            QCOMPARE(value(described.value("/FontDescriptor")).value("/FontName").toString(),
                     baseFont);
        }
        QCOMPARE(fonts, 4); // regular and bold, each a Type0 font over its CIDFont
    }

    // Page 2 opens with the document line, its counter and the column header;
    // a position text with markup that is not ours prints as typed.
    void text() {
        const QStringList pages = PdfCheck::pageTexts(m_compressed);
        QCOMPARE(pages.size(), 3);
        // Blank lines are dropped, so the indexes below count only lines with text.
        const QStringList page2 = PdfCheck::nonEmptyLines(pages[1]);
        QVERIFY(page2.size() > 3);
        QCOMPARE(page2[0], QString("Rechnung: 260001"));
        QCOMPARE(page2[1], QString("Seite 2 von 3"));
        QCOMPARE(page2[2], QString("Pos Menge Einheit Bezeichnung Preis Summe"));
        QVERIFY(pages[0].contains("Seite 1 von 3"));
        QVERIFY(PdfCheck::nonEmptyLines(pages[2]).contains("Gesamtbetrag 1.071,00 €"));

        const QString page1 = pages[0];
        // These literal strings come from the fixture's text; they must appear as typed, neither
        // read as HTML nor decoded.
        QVERIFY(page1.contains("<img src=\"file:///etc/passwd\">"));
        QVERIFY(page1.contains("a < b &amp;"));
        QVERIFY(page1.contains("Bauvorhaben: Neubau Einfamilienhaus"));
    }

    void pagesRender() {
        const QString prefix = m_dir.filePath("seite");
        bool ok = false;
        // At 36 dpi one millimetre is 36 / 25.4 pixels, which keeps the images small.
        PdfCheck::run("pdftoppm", {"-r", "36", "-png", m_compressed, prefix}, &ok);
        QVERIFY(ok);
        for (int page = 1; page <= 3; ++page)
            QVERIFY(!QImage(QString("%1-%2.png").arg(prefix).arg(page)).isNull());
        // The logo's blue disc, 17.5 mm from the left and 18.5 mm from the top.
        const QColor disc = QImage(prefix + "-1.png")
                                .pixelColor(qRound(17.5 / 25.4 * 36), qRound(18.5 / 25.4 * 36));
        // Mostly blue with little red, so a grey or white pixel fails and the printed colour name
        // shows why.
        QVERIFY2(disc.blue() > 120 && disc.red() < 90, qPrintable(disc.name()));
    }

    // A write that fails half way through reports it and leaves nothing behind.
    void failedWriteLeavesNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Rechnung_260001.pdf");
        const QByteArray pdf = PdfA::render(m_invoice, settings(true));
        // The PDF must be larger than the 4096-byte limit set below, so the write fails partway
        // and does not fail at open.
        QVERIFY(pdf.size() > 8192);
        QString meldung;
        {
            // Scoped to this block, so the limit is lifted before the checks below run.
            FileSizeLimit limit(4096);
            try {
                PdfA::save(pdf, path);
            } catch (const MerovinFehler &fehler) {
                meldung = fehler.meldung();
            }
        }
        QVERIFY2(meldung.startsWith("Die PDF-Datei konnte nicht geschrieben werden:\r\n" + path),
                 qPrintable(meldung));
        // Hidden entries are listed too, so a leftover temporary file beginning with a dot would
        // also fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void saveReplacesWholeFile() {
        const QString path = m_dir.filePath("alt.pdf");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 200000 'x' bytes; if any were left past the PDF's end, the comparison below would fail.
        old.write(QByteArray(200000, 'x'));
        old.close();
        const QByteArray pdf = PdfA::render(m_invoice, settings(true));
        PdfA::save(pdf, path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), pdf);
    }

    void unreadableInputIsAnError() {
        // finish must throw MerovinFehler for text that only begins like a PDF.
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, PdfA::finish("%PDF-1.4 nonsense", settings(true)));
    }
};

QTEST_MAIN(TestPdf)
#include "tst_pdf.moc"
