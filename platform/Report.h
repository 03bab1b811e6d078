#pragma once
// A small band report in millimetres. Bands of text boxes, lines and pictures
// are laid out once against a fixed reference resolution and paginated; the
// finished Document then draws its pages onto any QPaintDevice (preview,
// printer, PDF), so every output breaks its pages at the same places.

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace Report {

// Registers the bundled Liberation Sans once; every report font uses it.
void loadFonts();
// A font of the report family; `pixels` is a pixel height at 96 dpi.
QFont font(qreal pixels, bool bold = false);

// Width in millimetres a plain text box needs to show each line of `text`
// unbroken, inner gaps included.
qreal naturalWidth(const QString &text, const QFont &font);

// Text is laid out at this resolution whatever the output device, so line
// breaks and heights never depend on where the page is drawn.
inline constexpr qreal LayoutDpi = 1200;

// Thin line: one pixel at 96 dpi.
inline constexpr qreal ThinLine = 25.4 / 96.0;
// Inner gaps of a text box: two pixels left and right, one above and below.
inline constexpr qreal GapX = 2 * ThinLine;
inline constexpr qreal GapY = ThinLine;

// Placeholders a page-counter text box replaces when it is drawn.
inline constexpr char16_t PageNumber[] = u"[Page]";
inline constexpr char16_t TotalPages[] = u"[TotalPages]";

enum class Stretch {
    Fixed,  // the design height
    Actual, // the height of its text; nothing when the text is empty
    Grow,   // the height of its text, at least the design height
};

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool doubleTop = false;
};

struct TextBox {
    QRectF rect; // within the band; the height is the design height
    QString text;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    Stretch stretch = Stretch::Fixed;
    Frame frame;
    bool markup = false;      // render the whitelisted tags
    bool clip = true;         // text beyond the box is not drawn
    bool pageCounter = false; // text holds PageNumber / TotalPages
    int group = 0;            // boxes of one non-zero group take the tallest height
};

struct Line {
    QLineF line; // within the band
    qreal width = ThinLine;
};

// Scaled to fit its box keeping its proportions, aligned top left, on white.
struct Picture {
    QRectF rect;
    QImage image;
};

struct Band {
    qreal height = 0;       // design height
    bool stretches = false; // follows the growth (or shrinking) of its boxes
    bool canSplit = false;  // may continue on the next page
    std::vector<TextBox> texts;
    std::vector<Line> lines;
    std::vector<Picture> pictures;
};

struct PageSetup {
    QSizeF paper{210, 297};
    QMarginsF margins{5, 5, 5, 5};
};

struct PreparedText;
struct PreparedBand;
struct ShapeCache;

// One piece of a band item on a page; `from`/`to` is the part of the item it
// shows (all of it unless the band was split there).
struct Fragment {
    enum class Kind { Text, Line, Picture } kind = Kind::Text;
    QRectF rect; // on the page
    qreal from = 0;
    qreal to = 0;
    std::shared_ptr<const PreparedText> text;
    Line line;
    QImage image;
};

struct Page {
    std::vector<Fragment> items;
};

class Document {
public:
    int pageCount() const { return int(m_pages.size()); }
    QSizeF paperSize() const { return m_setup.paper; }
    const Page &page(int index) const { return m_pages.at(index); }

    // Draws one page with its top left corner at the painter's origin; the
    // painter's device decides the resolution.
    void paintPage(QPainter &painter, int index) const;
    // Every page, each on a new sheet of the device.
    // `afterPage`, when given, hears the index of each page painted.
    void print(QPagedPaintDevice &device, const std::function<void(int)> &afterPage = {}) const;
    // One page at the given resolution on white, for previews and checks.
    QImage renderPage(int index, qreal dpi) const;
    struct ShownText {
        QRectF rect;
        QString text; // lines joined by '\n'
    };
    // What each text fragment of a page shows, in placing order, page
    // counters filled in; fragments that show nothing are left out.
    std::vector<ShownText> texts(int index) const;
    // A page as plain drawing, for a writer of its own: every glyph run in
    // layout dots from the page's top left corner (page counters filled in,
    // text beyond a clipped box included), every line (frames of text boxes
    // included) and every picture where it is drawn, in millimetres.
    struct Drawing {
        std::vector<QGlyphRun> glyphs;
        std::vector<Line> lines;
        std::vector<Picture> pictures;
    };
    Drawing drawing(int index) const;

private:
    friend class Paginator;
    // The layout a text fragment draws: its own, or the page counter's for this page.
    std::shared_ptr<const PreparedText> shownText(const Fragment &fragment, int index) const;

    PageSetup m_setup;
    std::vector<Page> m_pages;
};

// Places bands one after another, page after page. Set the footer before the
// first band; a page header and a repeated header apply from the page or band
// that follows. The pages are made by finish(): it first shapes every distinct
// text of the report, on several threads when there are many.
class Paginator {
public:
    explicit Paginator(PageSetup setup = {});
    ~Paginator();

    void setPageFooter(Band band); // bottom of every page
    void setPageHeader(Band band); // top of every page begun from now on
    // Printed above the next band placed and again at the top of every new
    // page, until cleared: a column header that never stands alone.
    void setRepeatedHeader(Band band);
    void clearRepeatedHeader();

    void add(Band band);
    Document finish();

private:
    // What the caller asked for, carried out in order by finish().
    struct Step;
    void apply(const Step &step);
    void placeBand(const Band &band);
    void newPage();
    void place(const PreparedBand &band);
    void placeOn(Page &page, const PreparedBand &band, qreal y) const;
    void placeRepeatedHeader();
    qreal bottom() const;
    // Height a band finds on a new page below its headers.
    qreal pageRoom() const;

    std::vector<Step> m_steps;
    Document m_document;
    std::unique_ptr<ShapeCache> m_shapes; // equal boxes share one layout
    std::unique_ptr<PreparedBand> m_footer;
    std::unique_ptr<PreparedBand> m_pageHeader;
    std::unique_ptr<PreparedBand> m_repeated;
    bool m_repeatPending = false;
    bool m_fresh = true; // nothing but headers on the current page
    qreal m_y = 0;
};

} // namespace Report
