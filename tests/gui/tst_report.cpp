// The report layer: markup whitelist, band layout, pagination, and the
// document template on an invoice built in memory.

#include "output/Report_AT.h"
#include "platform/Report.h"
#include "platform/ReportMarkup.h"
#include "platform/ReportPreview.h"
#include "tests/gui/ReportFixture.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>
#include <QtTest>
#include <map>

using namespace Report;

namespace {

// "{b:fett}" for a bold run, "|" for a line break: the markup result in one string.
QString describe(const MarkedText &marked) {
    QString out;
    qsizetype at = 0;
    auto plain = [&](qsizetype until) {
        out += marked.text.mid(at, until - at);
        at = until;
    };
    for (const QTextLayout::FormatRange &range : marked.formats) {
        plain(range.start);
        QString flags;
        const QTextCharFormat &f = range.format;
        if (f.fontWeight() == QFont::Bold)
            flags += u'b';
        if (f.fontItalic())
            flags += u'i';
        if (f.fontUnderline())
            flags += u'u';
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            flags += QStringLiteral("sub");
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            flags += QStringLiteral("sup");
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            flags += f.foreground().color().name();
        out += u'{' + flags + u':' + marked.text.mid(range.start, range.length) + u'}';
        at = range.start + range.length;
    }
    plain(marked.text.size());
    return out.replace(QChar::LineSeparator, u'|');
}

TextBox box(QRectF rect, const QString &text, Stretch stretch = Stretch::Fixed) {
    TextBox b;
    b.rect = rect;
    b.text = text;
    b.font = Report::font(13);
    b.stretch = stretch;
    return b;
}

Band fixedBand(qreal height, const QString &text) {
    Band band;
    band.height = height;
    band.texts.push_back(box(QRectF(0, 0, 100, 5), text));
    return band;
}

QString lines(int count, const QString &prefix) {
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << prefix + QString::number(i);
    return l.join(QStringLiteral("\r\n"));
}

QStringList textsOf(const Document &doc, int page) {
    QStringList out;
    for (const Document::ShownText &shown : doc.texts(page))
        out << shown.text;
    return out;
}

// Where the fragment showing exactly `text` lies on the page; empty when none does.
QRectF rectOf(const Document &doc, int page, const QString &text) {
    for (const Document::ShownText &shown : doc.texts(page))
        if (shown.text == text)
            return shown.rect;
    return {};
}

int pageOf(const Document &doc, const QString &text) {
    for (int p = 0; p < doc.pageCount(); ++p)
        if (textsOf(doc, p).contains(text))
            return p;
    return -1;
}

// The invoice template's body ends where its 24 mm footer begins.
constexpr qreal BodyBottom = 297 - 5 - 24;

// Every line shown across the document that starts with `prefix`, in order,
// with the page it stands on.
QList<std::pair<QString, int>> linesWith(const Document &doc, const QString &prefix) {
    QList<std::pair<QString, int>> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Document::ShownText &shown : doc.texts(p))
            for (const QString &line : shown.text.split(u'\n'))
                if (line.startsWith(prefix))
                    out.push_back({line, p});
    return out;
}

// Free height below the last text of the page's body.
qreal roomLeft(const Document &doc, int page) {
    qreal lowest = 0;
    for (const Document::ShownText &shown : doc.texts(page))
        if (shown.rect.top() < BodyBottom - 0.01)
            lowest = std::max(lowest, shown.rect.bottom());
    return BodyBottom - lowest;
}

// What a marked-up text box at the page's top left leaves on the page.
struct Ink {
    int lowest = -1; // the lowest row with ink, at 300 dpi
    bool red = false;
};

Ink inkOf(const QString &text) {
    Band band;
    band.height = 10;
    TextBox marked = box(QRectF(0, 0, 60, 10), text);
    marked.markup = true;
    band.texts = {marked};
    Paginator paginator;
    paginator.add(band);
    constexpr qreal dpi = 300;
    const QImage page = paginator.finish().renderPage(0, dpi);
    Ink ink;
    for (int y = 0; y < int(20 * dpi / 25.4); ++y)
        for (int x = 0; x < int(70 * dpi / 25.4); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.lightness() > 200)
                continue;
            ink.lowest = y;
            ink.red = ink.red || (c.red() > 150 && c.green() < 100);
        }
    return ink;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void markup_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Preis 5 €"
                               << "Preis 5 €";
        QTest::newRow("bold") << "<b>fett</b> normal"
                              << "{b:fett} normal";
        QTest::newRow("nested, any case") << "<B>a<i>b</I></b>c"
                                          << "{b:a}{bi:b}c";
        QTest::newRow("super, sub, underline") << "m<sup>2</sup> H<sub>2</sub>O <u>x</u>"
                                               << "m{sup:2} H{sub:2}O {u:x}";
        QTest::newRow("colour, quoted") << "<font color=\"#ff0000\">rot</font>"
                                        << "{#ff0000:rot}";
        QTest::newRow("colour, by name") << "<font color=blue>b</font>"
                                         << "{#0000ff:b}";
        QTest::newRow("unclosed runs to the end") << "<b>x"
                                                  << "{b:x}";
        QTest::newRow("picture tag literal") << "<img src=\"file:///etc/passwd\">"
                                             << "<img src=\"file:///etc/passwd\">";
        QTest::newRow("link literal") << "<a href=\"http://x\">y</a>"
                                      << "<a href=\"http://x\">y</a>";
        QTest::newRow("colour that is no colour") << "<font color=\"url(file:///x)\">t</font>"
                                                  << "<font color=\"url(file:///x)\">t</font>";
        QTest::newRow("font face literal") << "<font face=\"x\">t</font>"
                                           << "<font face=\"x\">t</font>";
        QTest::newRow("attribute on bold literal") << "<b onclick=\"x\">t</b>"
                                                   << "<b onclick=\"x\">t</b>";
        QTest::newRow("lone angle brackets") << "a < b <c > d"
                                             << "a < b <c > d";
        QTest::newRow("closing without opening") << "x</b>y"
                                                 << "x</b>y";
        QTest::newRow("entities stay") << "&lt;b&gt; &amp;"
                                       << "&lt;b&gt; &amp;";
        QTest::newRow("line breaks") << "a\r\nb\nc\rd"
                                     << "a|b|c|d";
    }

    void markup() {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(describe(parseMarkup(source)), expected);
    }

    void plainTextKeepsTags() {
        QCOMPARE(describe(plainText("<b>x</b>\r\ny")), QString("<b>x</b>|y"));
    }

    // Report fonts are shared: a copy changed for one box leaves the others'.
    void fontsStayApart() {
        QFont changed = Report::font(13);
        changed.setBold(true);
        QVERIFY(!Report::font(13).bold());
        QVERIFY(Report::font(13, true).bold());
        QCOMPARE(Report::font(13).pointSizeF(), 13 * 0.75);
        QCOMPARE(Report::font(19).pointSizeF(), 19 * 0.75);
    }

    // A marked-up box draws its runs as marked: colour and underline reach
    // the page; plain and bold text stays black on its baseline.
    void markupIsDrawn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("plain") << "xxxx" << false << false;
        QTest::newRow("bold") << "<b>xxxx</b>" << false << false;
        QTest::newRow("colour") << "<font color=\"#ff0000\">xxxx</font>" << true << false;
        QTest::newRow("underline") << "<u>xxxx</u>" << false << true;
    }

    void markupIsDrawn() {
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(bool, underlined);
        const Ink marked = inkOf(text);
        QVERIFY(marked.lowest >= 0);
        QCOMPARE(marked.red, red);
        // "x" has no descender: an underline lies below its lowest ink.
        QCOMPARE(marked.lowest > inkOf(QStringLiteral("xxxx")).lowest, underlined);
    }

    // Boxes grow or shrink with their text; what lies below in the same
    // columns moves with them, what stands beside does not.
    void growingBoxesPushDown() {
        Band band;
        band.height = 20;
        band.stretches = true;
        band.texts = {box(QRectF(0, 0, 50, 5), lines(4, "z"), Stretch::Grow),
                      box(QRectF(0, 5, 50, 5), "darunter"), box(QRectF(60, 5, 50, 5), "daneben"),
                      box(QRectF(0, 12, 50, 2), QString(), Stretch::Actual),
                      box(QRectF(0, 15, 50, 5), "unten")};
        Paginator paginator;
        paginator.add(band);
        const Document doc = paginator.finish();
        const QRectF grown = rectOf(doc, 0, "z1\nz2\nz3\nz4");
        QVERIFY(grown.height() > 5);
        const QRectF below = rectOf(doc, 0, "darunter");
        QCOMPARE(below.top(), grown.bottom());
        QCOMPARE(rectOf(doc, 0, "daneben").top(), 5.0 + 5.0); // margin + design top
        QCOMPARE(rectOf(doc, 0, "unten").top(), below.bottom() + 5);
    }

    void groupTakesTallestHeight() {
        Band band;
        band.height = 6;
        band.stretches = true;
        TextBox a = box(QRectF(0, 1, 30, 5), "1", Stretch::Grow);
        TextBox b = box(QRectF(30, 1, 60, 5), lines(3, "x"), Stretch::Grow);
        a.group = b.group = 1;
        band.texts = {a, b};
        Paginator paginator;
        paginator.add(band);
        const Document doc = paginator.finish();
        QCOMPARE(rectOf(doc, 0, "1").height(), rectOf(doc, 0, "x1\nx2\nx3").height());
    }

    // Boxes of one text share its layout, yet each stands where its own
    // alignment puts it, and a narrower box breaks the text its own way.
    void equalTextsKeepTheirOwnBoxes() {
        Band band;
        band.height = 20;
        TextBox top = box(QRectF(0, 0, 60, 20), "gleich und gleich");
        TextBox bottom = top;
        bottom.rect.moveLeft(70);
        bottom.align = Qt::AlignLeft | Qt::AlignBottom;
        TextBox narrow = top;
        narrow.rect = QRectF(140, 0, 12, 20);
        band.texts = {top, bottom, narrow};
        Paginator paginator;
        paginator.add(band);
        const Document doc = paginator.finish();
        QCOMPARE(textsOf(doc, 0),
                 (QStringList{"gleich und gleich", "gleich und gleich", "gleich\nund\ngleich"}));
        // The highest glyph of each box, in millimetres from the page's top.
        constexpr qreal mmPerDot = 25.4 / LayoutDpi;
        std::map<int, qreal> highest; // by the box's left edge
        for (const QGlyphRun &run : doc.drawing(0).glyphs)
            for (const QPointF &at : run.positions()) {
                const int left = at.x() * mmPerDot < 75 ? 0 : at.x() * mmPerDot < 145 ? 70 : 140;
                highest[left] =
                    std::min(highest.contains(left) ? highest[left] : 1e9, at.y() * mmPerDot);
            }
        QVERIFY(highest[0] < 5 + 5);   // margin + a line
        QVERIFY(highest[70] > 5 + 15); // at the foot of its 20 mm box
        QVERIFY(highest[140] < 5 + 5);
    }

    // Whole bands flow down the page; a splittable band continues on the next
    // page at a line boundary, every line exactly once; a band that must stay
    // whole moves to the next page; headers and footer go where they belong.
    void pagination() {
        Band footer = fixedBand(20, "Fuss");
        Band header = fixedBand(10, "Kopf");
        Band columns = fixedBand(6, "Spalten");
        Band splittable;
        splittable.height = 5;
        splittable.stretches = true;
        splittable.canSplit = true;
        splittable.texts = {box(QRectF(0, 0, 100, 5), lines(120, "Zeile "), Stretch::Grow)};
        Band whole = fixedBand(60, "Ganz");

        Paginator paginator;
        paginator.setPageFooter(footer);
        paginator.add(fixedBand(200, "Titel"));
        paginator.setPageHeader(header);
        paginator.setRepeatedHeader(columns);
        paginator.add(splittable);
        paginator.clearRepeatedHeader();
        paginator.add(whole);
        const Document doc = paginator.finish();

        QVERIFY(doc.pageCount() >= 3);
        const qreal bodyBottom = 297 - 5 - 20;
        QStringList seen;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList texts = textsOf(doc, p);
            QCOMPARE(texts.last(), QString("Fuss"));
            QCOMPARE(texts.contains("Kopf"), p > 0);
            // The repeated header stands above the first line on every page
            // that holds lines, never alone.
            const auto zeile = std::find_if(texts.begin(), texts.end(), [](const QString &t) {
                return t.startsWith("Zeile ");
            });
            const qsizetype firstLine = zeile == texts.end() ? -1 : zeile - texts.begin();
            QCOMPARE(texts.contains("Spalten"), firstLine >= 0);
            if (firstLine >= 0)
                QCOMPARE(texts.indexOf("Spalten"), firstLine - 1);
            for (const QString &t : texts)
                if (t.startsWith("Zeile "))
                    seen << t.split('\n');
            // Nothing but the footer reaches into the footer's room.
            for (const Fragment &f : doc.page(p).items)
                if (f.kind == Fragment::Kind::Text && f.rect.top() < bodyBottom - 0.01)
                    QVERIFY2(f.rect.bottom() <= bodyBottom + 0.01,
                             qPrintable(QString("page %1 overflows").arg(p + 1)));
        }
        QCOMPARE(seen, lines(120, "Zeile ").split("\r\n"));
        const int last = doc.pageCount() - 1;
        QCOMPARE(pageOf(doc, "Ganz"), last);
    }

    // A report with many texts is shaped on several threads, one with few on
    // the calling thread alone: the pages both have in common must not tell
    // them apart, whatever font, weight or markup a box has, and texts whose
    // glyphs come from another font than the box's.
    void shapedOnThreadsDrawsAsOnOne() {
        const auto report = [](int bands) {
            Band footer = fixedBand(10, QString::fromUtf16(PageNumber));
            footer.texts.front().pageCounter = true;
            Paginator paginator;
            paginator.setPageFooter(footer);
            for (int i = 0; i < bands; ++i) {
                Band band;
                band.height = 8;
                band.stretches = true;
                TextBox left =
                    box(QRectF(0, 0, 40, 4), QString("Zeile %1 links").arg(i), Stretch::Grow);
                left.font = Report::font(10 + i % 7, i % 3 == 0);
                const QString marked[] = {"<b>fett %1</b> und nicht",
                                          "<i>schräg %1</i>",
                                          "✓ Haken %1 ✓",
                                          "<u>unter</u> %1",
                                          "",
                                          "lang genug, um in der schmalen Spalte zu brechen %1"};
                TextBox right =
                    box(QRectF(45, 0, 30 + i % 4, 4), QString(marked[i % 6]).arg(i), Stretch::Grow);
                right.markup = true;
                right.font = Report::font(12 + i % 5, i % 2 == 0);
                band.texts = {left, right};
                paginator.add(band);
            }
            return paginator.finish();
        };
        const Document few = report(120);   // well below a second thread's share
        const Document many = report(1500); // texts enough for several threads
        QVERIFY(few.pageCount() >= 3);
        for (int p = 0; p + 1 < few.pageCount(); ++p) {
            QCOMPARE(textsOf(many, p), textsOf(few, p));
            QVERIFY2(many.renderPage(p, 150) == few.renderPage(p, 150),
                     qPrintable(QString("page %1 differs").arg(p + 1)));
            const std::vector<QGlyphRun> a = many.drawing(p).glyphs;
            const std::vector<QGlyphRun> b = few.drawing(p).glyphs;
            QCOMPARE(a.size(), b.size());
            for (size_t r = 0; r < a.size(); ++r) {
                QCOMPARE(a[r].glyphIndexes(), b[r].glyphIndexes());
                QCOMPARE(a[r].positions(), b[r].positions());
                QCOMPARE(a[r].rawFont().familyName(), b[r].rawFont().familyName());
                QCOMPARE(a[r].rawFont().weight(), b[r].rawFont().weight());
                QCOMPARE(a[r].rawFont().pixelSize(), b[r].rawFont().pixelSize());
            }
        }
    }

    void wholeBandMovesToNextPage() {
        Paginator paginator;
        paginator.add(fixedBand(250, "oben"));
        paginator.add(fixedBand(30, "fast"));
        paginator.add(fixedBand(10, "passt nicht mehr"));
        const Document doc = paginator.finish();
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(textsOf(doc, 1), QStringList{"passt nicht mehr"});
        QCOMPARE(rectOf(doc, 1, "passt nicht mehr").top(), 5.0);
    }

    void pageCountersKnowTheTotal() {
        Band counter;
        counter.height = 10;
        TextBox c = box(QRectF(0, 0, 100, 5), QStringLiteral("Seite [Page] von [TotalPages]"));
        c.pageCounter = true;
        counter.texts.push_back(c);
        Paginator paginator;
        paginator.setPageHeader(counter);
        for (int i = 0; i < 3; ++i)
            paginator.add(fixedBand(200, "Block"));
        const Document doc = paginator.finish();
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(textsOf(doc, 1).first(), QString("Seite 2 von 3"));
        QCOMPARE(textsOf(doc, 2).first(), QString("Seite 3 von 3"));
    }

    // The invoice of three pages: page 2 opens with the document line, its
    // counter and the column header; every position prints once; no two
    // texts overlap and none leaves the printable area.
    void invoiceOfThreePages() {
        const Document doc =
            Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(45));
        QCOMPARE(doc.pageCount(), 3);
        QVERIFY(textsOf(doc, 0).contains("Seite 1 von 3"));
        QVERIFY(!textsOf(doc, 0).contains("Rechnung: 260001"));
        const QStringList page2 = textsOf(doc, 1);
        QCOMPARE(page2.mid(0, 8), QStringList({"Rechnung: 260001", "Seite 2 von 3", "Pos", "Menge",
                                               "Einheit", "Bezeichnung", "Preis", "Summe"}));

        QStringList posNr;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList texts = textsOf(doc, p);
            for (qsizetype i = 0; i + 1 < texts.size(); ++i)
                if (texts[i + 1] == "12,50") // the quantity follows the position number
                    posNr << texts[i];
            QVERIFY(texts.contains("Geschäftsführung: Max Muster\nGericht: Amtsgericht "
                                   "Musterstadt\nHRB: 12345\nUst.ID: DE123456789"));

            std::vector<QRectF> shown;
            for (const Fragment &f : doc.page(p).items) {
                if (f.kind != Fragment::Kind::Text)
                    continue;
                QVERIFY(QRectF(5, 5, 200, 287).contains(f.rect.adjusted(0.01, 0.01, -0.01, -0.01)));
                shown.push_back(f.rect);
            }
            for (size_t a = 0; a < shown.size(); ++a)
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    const QRectF overlap = shown[a].intersected(shown[b]);
                    QVERIFY2(
                        overlap.width() < 0.01 || overlap.height() < 0.01,
                        qPrintable(
                            QString("page %1: boxes %2 and %3 overlap").arg(p + 1).arg(a).arg(b)));
                }
        }
        QStringList expected;
        for (int i = 1; i <= 45; ++i)
            expected << QString::number(i);
        QCOMPARE(posNr, expected);

        // The sum block stays together on the last page, the closing text follows.
        const int last = doc.pageCount() - 1;
        QCOMPARE(pageOf(doc, "Gesamtbetrag"), last);
        QCOMPARE(pageOf(doc, "Summe\nRabatt 10,00 %\nNetto\nzzgl. MwSt. 19,00 %"), last);
        const QStringList lastPage = textsOf(doc, last);
        QVERIFY(lastPage.indexOf("Gesamtbetrag") <
                lastPage.indexOf(
                    ReportFixture::kopf().value("Nachtext").toString().replace("\r\n", "\n")));
    }

    // Four lines in the information table push the page counter below it.
    void infoTablePushesCounter() {
        const Document doc = Report_AT_Vorbereiten(ReportFixture::kopf(), {});
        const QRectF info = rectOf(doc, 0, "Nummer:\nDatum:\nLeistungsdatum:\nKunden-Nr.:");
        const QRectF counter = rectOf(doc, 0, "Seite 1 von 1");
        QVERIFY(info.height() > 5);
        QCOMPARE(counter.top(), info.bottom());
        QCOMPARE(rectOf(doc, 0, "260001\n01.03.2026\n27.02.2026\nK-1001").height(), info.height());
    }

    void emptyProjectTakesNoRoom() {
        QSqlRecord kopf = ReportFixture::kopf();
        const Document with = Report_AT_Vorbereiten(kopf, {});
        kopf.setValue("bauvorhaben", QString());
        const Document without = Report_AT_Vorbereiten(kopf, {});
        const QString vortext = "Sehr geehrte Frau Mustermann,\nwir berechnen Ihnen folgende "
                                "Leistungen:";
        const QRectF project = rectOf(with, 0, "Bauvorhaben: Neubau Einfamilienhaus");
        QVERIFY(project.height() > 2);
        QCOMPARE(rectOf(without, 0, vortext).top(),
                 rectOf(with, 0, vortext).top() - project.height());
    }
    // Each sum label stands on the line of its value: a label too long for
    // the column widens it to the left instead of wrapping.
    void sumLabelsKeepToTheirValues_data() {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<bool>("breiter");
        QTest::newRow("discount, as designed")
            << QStringList{"Summe", "Rabatt 10,00 %", "Netto", "zzgl. MwSt. 19,00 %"}
            << QStringList{"1.000,00 €", "-100,00 €", "900,00 €", "171,00 €"} << false;
        QTest::newRow("deduction")
            << QStringList{"Summe", "Rabatt 10,00 %", "abzgl. Abschlagszahlungen", "Netto",
                           "zzgl. MwSt. 19,00 %"}
            << QStringList{"6.278,87 €", "-627,89 €", "-5.000,00 €", "650,98 €", "123,69 €"}
            << true;
    }

    void sumLabelsKeepToTheirValues() {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, werte);
        QFETCH(bool, breiter);
        QSqlRecord kopf = ReportFixture::kopf();
        kopf.setValue("blocksummetext_0", labels.join("\r\n"));
        kopf.setValue("blocksummewert_0", werte.join("\r\n"));
        const Document doc = Report_AT_Vorbereiten(kopf, ReportFixture::positionen(2));
        const QRectF label = rectOf(doc, 0, labels.join('\n'));
        const QRectF wert = rectOf(doc, 0, werte.join('\n'));
        QVERIFY(!label.isEmpty());
        QCOMPARE(label.top(), wert.top());
        QCOMPARE(label.height(), wert.height());
        QCOMPARE(label.right(), wert.left());
        QCOMPARE(label.left() < 5 + 134.0 - 0.01, breiter);
        QCOMPARE(rectOf(doc, 0, "Gesamtbetrag").left(), label.left());
    }

    // A row or the closing text stays whole unless it is taller than a page;
    // the closing text follows the sums when it fits below them. "At the foot"
    // adds positions until the part no longer fits below them although its
    // first line would, which is where a split would have cut it.
    void pageBreaks_data() {
        QTest::addColumn<int>("positionZeilen"); // lines of position 99; none when 0
        QTest::addColumn<int>("schlussZeilen");
        QTest::addColumn<bool>("amSeitenfuss");
        QTest::addColumn<bool>("ganz");         // on one page
        QTest::addColumn<bool>("beiDenSummen"); // closing text begins on the sums' page
        QTest::newRow("two-line position at the foot of a page") << 2 << 3 << true << true << true;
        QTest::newRow("position taller than a page") << 80 << 3 << false << false << true;
        QTest::newRow("closing text that fits below the sums") << 0 << 3 << false << true << true;
        QTest::newRow("closing text that does not fit below the sums")
            << 0 << 20 << true << true << false;
        QTest::newRow("closing text taller than a page") << 0 << 80 << false << false << true;
    }

    void pageBreaks() {
        QFETCH(int, positionZeilen);
        QFETCH(int, schlussZeilen);
        QFETCH(bool, amSeitenfuss);
        QFETCH(bool, ganz);
        QFETCH(bool, beiDenSummen);
        const QString prefix = positionZeilen > 0 ? "Prüfzeile " : "Schlusszeile ";
        QSqlRecord kopf = ReportFixture::kopf();
        kopf.setValue("nachtext", lines(schlussZeilen, "Schlusszeile "));
        auto dokument = [&](int vorher) {
            QList<QSqlRecord> rows;
            for (int nr = 1; nr <= vorher; ++nr)
                rows << ReportFixture::position(nr);
            if (positionZeilen > 0)
                rows << ReportFixture::position(99, lines(positionZeilen, "Prüfzeile "));
            return Report_AT_Vorbereiten(kopf, rows);
        };

        Document doc = dokument(5);
        if (amSeitenfuss) {
            bool found = false;
            for (int vorher = 0; vorher < 120 && !found; ++vorher) {
                doc = dokument(vorher);
                const int page = linesWith(doc, prefix).value(0).second;
                found = page > 0 && roomLeft(doc, page - 1) >= 8;
            }
            QVERIFY2(found,
                     "the part never starts a page while its first line fits the one before");
        }

        const auto shown = linesWith(doc, prefix);
        QStringList texts;
        QSet<int> pages;
        for (const auto &[text, page] : shown) {
            texts << text;
            pages << page;
        }
        const int zeilen = positionZeilen > 0 ? positionZeilen : schlussZeilen;
        QCOMPARE(texts, lines(zeilen, prefix).split("\r\n"));
        QCOMPARE(pages.size() == 1, ganz);
        const int first = shown.first().second;
        if (positionZeilen > 0)
            QCOMPARE(pageOf(doc, "99"), first);
        else
            QCOMPARE(pageOf(doc, "Gesamtbetrag") == first, beiDenSummen);
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const Fragment &f : doc.page(p).items)
                if (f.kind == Fragment::Kind::Text && f.rect.top() < BodyBottom - 0.01)
                    QVERIFY2(f.rect.bottom() <= BodyBottom + 0.01,
                             qPrintable(QString("page %1 overflows").arg(p + 1)));
    }

    // The preview opens at a size in which a page can be read, and zooming in
    // and out keeps the page in view.
    void previewZoom() {
        const Document doc =
            Report_AT_Vorbereiten(ReportFixture::kopf(), ReportFixture::positionen(3));
        ReportPreview preview(doc);
        preview.view()->setZoomMode(QPrintPreviewWidget::FitInView);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QSize bildschirm = preview.screen()->availableGeometry().size();
        QVERIFY2(preview.width() >= bildschirm.width() * 0.8 &&
                     preview.height() >= bildschirm.height() * 0.8,
                 qPrintable(QString("%1 x %2").arg(preview.width()).arg(preview.height())));
        const auto dunkel = [&preview] {
            QCoreApplication::processEvents();
            const QImage bild = preview.view()->grab().toImage();
            int anzahl = 0;
            for (int y = 0; y < bild.height(); y += 2)
                for (int x = 0; x < bild.width(); x += 2)
                    anzahl += qGray(bild.pixel(x, y)) < 128;
            return anzahl;
        };
        QVERIFY(dunkel() > 100);
        for (const char *schritt :
             {"Vergrößern", "Vergrößern", "Verkleinern", "Verkleinern", "Verkleinern"}) {
            QAction *aktion = nullptr;
            for (QAction *a : preview.toolBar()->actions())
                if (a->text() == QString::fromUtf8(schritt))
                    aktion = a;
            QVERIFY(aktion);
            aktion->trigger();
            QVERIFY2(dunkel() > 100, schritt);
        }
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
