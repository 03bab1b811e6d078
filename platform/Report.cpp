#include "platform/Report.h"

#include "platform/GridParallel.h"
#include "platform/ReportMarkup.h"

#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <optional>

namespace Report {

namespace {

constexpr qreal Epsilon = 0.001;
constexpr qreal MmPerDot = 25.4 / LayoutDpi;

const QPaintDevice *layoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(LayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(LayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

// Any resolution but the layout's: a font passed through it and then made for
// the layout device has a private of its own, shared with no other font.
const QPaintDevice *sideDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    return &device;
}

// Distinct texts worth a thread of their own: a thread first loads its own
// font engines, a few milliseconds, so its share must be well above that.
constexpr qint64 TextsPerPart = 1000;
// How many texts a thread takes at a time.
constexpr size_t TextsPerTake = 16;

QPen thinPen(qreal width) {
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// What laying out a text in a box gives. Boxes of the same text, font, width
// and options share one: a column of equal cells is shaped once.
struct Shaped {
    // Kept when the lines are drawn through it, with the glyphs of the layout
    // pass's shaping; none when `runs` draw them or there are no lines.
    std::unique_ptr<QTextLayout> layout;
    std::vector<std::pair<qreal, qreal>> lines; // top and bottom, unaligned
    struct Span {
        qreal y = 0; // in the layout's dots
        int start = 0;
        int length = 0;
    };
    std::vector<Span> spans; // each line's place in the layout and in `text`
    QString text;            // what is laid out, markup taken out
    // What each line's glyphs cover, in the layout's dots; empty when the
    // text has slanted or decorated runs, whose ink the glyphs do not tell.
    std::vector<QRectF> ink;
    // Each line's glyph runs, when they alone draw it (plain or bold text):
    // drawn as they are, the lines skip a second walk through the layout.
    // Empty when the text has colours, decorations or shifted runs.
    std::vector<QList<QGlyphRun>> runs;
    qreal textHeight = 0; // including the gaps; 0 when empty

    int lineCount() const { return int(spans.size()); }
    QList<QGlyphRun> glyphRuns(int line) const {
        return layout ? layout->lineAt(line).glyphRuns() : runs[size_t(line)];
    }
};

// A text shaped on another thread for the calling one: its glyph runs carry
// no glyph font, only whether each was bold, in line order.
struct Detached {
    std::shared_ptr<Shaped> shaped;
    std::vector<bool> bold;
};

namespace {

// Everything of a box its layout depends on.
struct ShapeKey {
    QString text;
    QFont font;
    qreal width = 0;
    int align = 0;
    bool markup = false;
    bool clip = true;
    bool operator==(const ShapeKey &) const = default;
};

size_t qHash(const ShapeKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.width, key.align, key.markup, key.clip);
}

ShapeKey shapeKey(const TextBox &box, const QString &text) {
    return {text,       box.font, box.rect.width(), int(box.align & Qt::AlignHorizontal_Mask),
            box.markup, box.clip};
}

} // namespace

struct ShapeCache {
    QHash<ShapeKey, std::shared_ptr<const Shaped>> shapes;
    // Each box font made for the layout device once: layouts given such a
    // font share it, so its font engine is looked up once, not once per text.
    QHash<QFont, QFont> layoutFonts;
    // A box font's regular or bold glyph font, for the runs of texts shaped
    // on other threads.
    QHash<std::pair<QFont, bool>, QRawFont> glyphFonts;

    QFont layoutFont(const QFont &font);
    QRawFont glyphFont(const QFont &font, bool bold);
    // Gives the runs of a text shaped on another thread this thread's glyph
    // fonts of the box font `font`.
    std::shared_ptr<const Shaped> attach(Detached detached, const QFont &font);
    // Shapes every text of `bands` not known yet; on several threads when
    // there are enough of them.
    void shapeAll(const std::vector<const Band *> &bands);
};

struct PreparedText {
    TextBox box;
    std::shared_ptr<const Shaped> shaped;
    std::vector<std::pair<qreal, qreal>> lines; // top and bottom within the box
    qreal height = 0;                           // final height of the box

    // Lays out `text`, taking an equal box's layout from `cache` when given.
    void layOut(const QString &text, ShapeCache *cache = nullptr);
    bool shows(int line, const Fragment &fragment) const {
        const auto &[top, bottom] = lines[size_t(line)];
        return bottom > fragment.from + Epsilon && top < fragment.to - Epsilon;
    }
    // Vertical alignment once the final height is known.
    void align();
    // The transform that draws line `i` at (0, -its y) in layout dots,
    // from `page`'s millimetres.
    QTransform lineTransform(const QTransform &page, const Fragment &fragment, int i) const {
        QTransform at = page;
        at.translate(fragment.rect.left() + GapX,
                     fragment.rect.top() - fragment.from + lines[size_t(i)].first);
        return at.scale(MmPerDot, MmPerDot);
    }
    // Where line `i` is drawn, in layout dots on the page.
    QPointF linePosition(const Fragment &fragment, int i) const {
        return lineTransform(QTransform::fromScale(1 / MmPerDot, 1 / MmPerDot), fragment, i)
            .map(QPointF(0, -shaped->spans[size_t(i)].y));
    }
    // Whether a fragment must be clipped to its box to show no more than it.
    bool needsClip(const Fragment &fragment) const;
    // The frame lines a fragment draws, in millimetres on the page.
    std::vector<QLineF> frameLines(const Fragment &fragment) const;
};

struct PreparedItem {
    Fragment::Kind kind = Fragment::Kind::Text;
    QRectF design;
    QRectF actual;
    qreal from = 0; // part of the item above the band's top, after a split
    std::shared_ptr<PreparedText> text;
    Line line;
    QImage image;
};

struct PreparedBand {
    qreal height = 0;
    std::vector<PreparedItem> items;
};

namespace {

QString pageCounterText(const QString &pattern, int page, int total) {
    QString text = pattern;
    text.replace(QString::fromUtf16(PageNumber), QString::number(page));
    text.replace(QString::fromUtf16(TotalPages), QString::number(total));
    return text;
}

QImage opaque(const QImage &image) {
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

bool overlapsHorizontally(const QRectF &a, const QRectF &b) {
    return a.left() < b.right() - Epsilon && b.left() < a.right() - Epsilon;
}

PreparedBand prepare(const Band &band, ShapeCache &cache) {
    PreparedBand prepared;
    for (const TextBox &box : band.texts) {
        PreparedItem item;
        item.design = box.rect;
        item.text = std::make_shared<PreparedText>();
        item.text->box = box;
        // A page counter is laid out when drawn, once the page count is known.
        item.text->layOut(box.pageCounter ? QString() : box.text, &cache);
        switch (box.stretch) {
        case Stretch::Fixed:
            item.text->height = box.rect.height();
            break;
        case Stretch::Actual:
            item.text->height = item.text->shaped->textHeight;
            break;
        case Stretch::Grow:
            item.text->height = std::max(box.rect.height(), item.text->shaped->textHeight);
            break;
        }
        prepared.items.push_back(std::move(item));
    }
    for (PreparedItem &item : prepared.items) {
        if (item.text->box.group == 0)
            continue;
        for (const PreparedItem &other : prepared.items)
            if (other.text->box.group == item.text->box.group)
                item.text->height = std::max(item.text->height, other.text->height);
    }
    for (PreparedItem &item : prepared.items)
        item.text->align();
    for (const Line &line : band.lines) {
        PreparedItem item;
        item.kind = Fragment::Kind::Line;
        item.design = QRectF(line.line.p1(), line.line.p2()).normalized();
        item.line = line;
        prepared.items.push_back(std::move(item));
    }
    for (const Picture &picture : band.pictures) {
        PreparedItem item;
        item.kind = Fragment::Kind::Picture;
        item.design = picture.rect;
        item.image = opaque(picture.image);
        prepared.items.push_back(std::move(item));
    }

    // An item moves by as much as the text boxes above it that share its
    // columns grew (or shrank); the band follows its lowest item.
    std::stable_sort(prepared.items.begin(), prepared.items.end(),
                     [](const PreparedItem &a, const PreparedItem &b) {
                         return a.design.top() < b.design.top();
                     });
    qreal designBottom = 0;
    qreal actualBottom = 0;
    for (size_t i = 0; i < prepared.items.size(); ++i) {
        PreparedItem &item = prepared.items[i];
        std::optional<qreal> shift;
        for (size_t p = 0; p < i; ++p) {
            const PreparedItem &parent = prepared.items[p];
            if (parent.kind != Fragment::Kind::Text ||
                parent.design.bottom() > item.design.top() + Epsilon ||
                !overlapsHorizontally(parent.design, item.design))
                continue;
            const qreal moved = parent.actual.bottom() - parent.design.bottom();
            shift = shift ? std::max(*shift, moved) : moved;
        }
        item.actual = item.design.translated(0, shift.value_or(0));
        if (item.kind == Fragment::Kind::Text)
            item.actual.setHeight(item.text->height);
        designBottom = std::max(designBottom, item.design.bottom());
        actualBottom = std::max(actualBottom, item.actual.bottom());
    }
    prepared.height = band.height;
    if (band.stretches && !prepared.items.empty())
        prepared.height = std::max(0.0, band.height + actualBottom - designBottom);
    return prepared;
}

// The highest cut at or above `limit` that passes through no line of text and
// no picture or upright line.
qreal breakPoint(const PreparedBand &band, qreal limit) {
    qreal cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const PreparedItem &item : band.items) {
            if (item.actual.top() >= cut - Epsilon || item.actual.bottom() <= cut + Epsilon)
                continue;
            qreal candidate = item.actual.top();
            if (item.kind == Fragment::Kind::Text) {
                candidate = cut;
                const qreal origin = item.actual.top() - item.from;
                for (const auto &[top, bottom] : item.text->lines)
                    if (origin + top < cut - Epsilon && origin + bottom > cut + Epsilon)
                        candidate = std::min(candidate, origin + top);
            }
            if (candidate < cut - Epsilon) {
                cut = std::max(0.0, candidate);
                moved = true;
            }
        }
    }
    return cut;
}

bool showsSomething(const PreparedItem &item) {
    if (item.kind != Fragment::Kind::Text)
        return true;
    const qreal from = item.from;
    const qreal to = item.from + item.actual.height();
    return std::any_of(item.text->lines.begin(), item.text->lines.end(), [&](const auto &line) {
        return line.second > from + Epsilon && line.first < to - Epsilon;
    });
}

// Splits the band at `cut`: returns the part above, the band keeps the rest.
PreparedBand splitAt(PreparedBand &band, qreal cut) {
    PreparedBand head;
    head.height = cut;
    std::vector<PreparedItem> rest;
    for (PreparedItem &item : band.items) {
        const bool above = item.kind == Fragment::Kind::Line
                               ? item.actual.top() <= cut + Epsilon
                               : item.actual.bottom() <= cut + Epsilon;
        if (above) {
            head.items.push_back(item);
        } else if (item.actual.top() >= cut - Epsilon) {
            item.actual.translate(0, -cut);
            rest.push_back(item);
        } else {
            PreparedItem part = item;
            part.actual.setBottom(cut);
            head.items.push_back(part);
            item.from += cut - item.actual.top();
            item.actual =
                QRectF(item.actual.left(), 0, item.actual.width(), item.actual.bottom() - cut);
            rest.push_back(item);
        }
    }
    band.items = std::move(rest);
    band.height = std::max(0.0, band.height - cut);
    return head;
}

} // namespace

} // namespace Report

// Resources of a static library must be registered by hand, outside any namespace.
static void initFontResources() {
    Q_INIT_RESOURCE(fonts);
}

namespace Report {

void loadFonts() {
    static const bool loaded = [] {
        initFontResources();
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Bold.ttf"));
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont font(qreal pixels, bool bold) {
    // Made once per size and weight: a report asks for one per text box.
    thread_local QHash<std::pair<qreal, bool>, QFont> made;
    auto known = made.constFind({pixels, bold});
    if (known == made.cend()) {
        loadFonts();
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(pixels * 0.75);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        known = made.insert({pixels, bold}, f);
    }
    return *known;
}

qreal naturalWidth(const QString &text, const QFont &font) {
    QTextLayout layout(plainText(text).text, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6); // lays the line out; a page is far narrower
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest * MmPerDot + 2 * GapX;
}

namespace {

// `font` is the box's font, or an equal one made for the layout device.
std::shared_ptr<Shaped> shape(const TextBox &box, const QString &text, const QFont &font) {
    auto shaped = std::make_shared<Shaped>();
    const MarkedText marked = box.markup ? parseMarkup(text) : plainText(text);
    shaped->text = marked.text;
    if (marked.text.isEmpty())
        return shaped;
    shaped->layout = std::make_unique<QTextLayout>(marked.text, font, layoutDevice());
    QTextLayout &layout = *shaped->layout;
    QTextOption option(box.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setFormats(marked.formats);
    layout.setCacheEnabled(true);
    const qreal width = std::max(0.0, box.rect.width() - 2 * GapX) / MmPerDot;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        shaped->spans.push_back({line.y(), line.textStart(), line.textLength()});
        shaped->lines.emplace_back(GapY + y * MmPerDot, GapY + (y + line.height()) * MmPerDot);
        y += line.height();
    }
    layout.endLayout();
    shaped->textHeight = y * MmPerDot + 2 * GapY;
    const bool plainGlyphs =
        std::none_of(marked.formats.begin(), marked.formats.end(), [](const auto &range) {
            const QTextCharFormat &f = range.format;
            return f.fontItalic() || f.fontUnderline() || f.fontOverline() || f.fontStrikeOut();
        });
    const bool boldOnly =
        std::all_of(marked.formats.begin(), marked.formats.end(), [](const auto &range) {
            const QTextCharFormat &f = range.format;
            return f.propertyCount() == 1 && f.hasProperty(QTextFormat::FontWeight);
        });
    const bool withInk = box.clip && plainGlyphs;
    if (!withInk && !boldOnly)
        return shaped;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QList<QGlyphRun> runs = layout.lineAt(i).glyphRuns();
        if (withInk) {
            QRectF covered;
            for (const QGlyphRun &run : runs) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size(); ++g)
                    covered |= font.boundingRect(glyphs[g]).translated(positions[g]);
            }
            shaped->ink.push_back(covered);
        }
        if (boldOnly)
            shaped->runs.push_back(runs);
    }
    if (boldOnly)
        shaped->layout.reset();
    return shaped;
}

// The regular or bold glyph font of a layout font, as its lines' glyph runs
// carry them on this thread. Made only when needed: a bold face never used is
// a costly font look-up.
QRawFont glyphFontOf(const QFont &layoutFont, bool bold) {
    QFont font = layoutFont;
    if (bold)
        font.setBold(true);
    return QRawFont::fromFont(font);
}

// The fonts one thread shapes with, all its own: a font engine belongs to the
// thread that loaded it (its FreeType faces end with the thread), and no font
// object is used by two threads at once.
class ThreadFonts {
public:
    struct Own {
        QFont layout;
        QRawFont regular;
        std::optional<QRawFont> bold;
    };
    Own &of(const QFont &font) {
        auto known = m_fonts.find(font);
        if (known == m_fonts.end()) {
            // Through another resolution first: the copy for the layout
            // device then shares no private with the box's font.
            const QFont layout(QFont(font, sideDevice()), layoutDevice());
            known = m_fonts.insert(font, {layout, glyphFontOf(layout, false), {}});
        }
        return known.value();
    }

private:
    QHash<QFont, Own> m_fonts;
};

// Nothing when the text would keep this thread's font engines: drawn through
// its layout, or with glyphs of another font than the box's. The calling
// thread shapes such a text itself.
std::optional<Detached> shapeDetached(const TextBox &box, ThreadFonts &fonts) {
    ThreadFonts::Own &own = fonts.of(box.font);
    Detached result{shape(box, box.text, own.layout), {}};
    if (result.shaped->layout)
        return std::nullopt;
    for (QList<QGlyphRun> &line : result.shaped->runs)
        for (QGlyphRun &run : line) {
            const QRawFont glyphs = run.rawFont();
            const bool bold = glyphs != own.regular;
            if (bold && !own.bold)
                own.bold = glyphFontOf(own.layout, true);
            if (bold && glyphs != *own.bold)
                return std::nullopt;
            result.bold.push_back(bold);
            run.setRawFont(QRawFont());
        }
    return result;
}

} // namespace

QFont ShapeCache::layoutFont(const QFont &font) {
    auto known = layoutFonts.constFind(font);
    if (known == layoutFonts.cend())
        known = layoutFonts.insert(font, QFont(font, layoutDevice()));
    return *known;
}

QRawFont ShapeCache::glyphFont(const QFont &font, bool bold) {
    auto known = glyphFonts.constFind({font, bold});
    if (known == glyphFonts.cend())
        known = glyphFonts.insert({font, bold}, glyphFontOf(layoutFont(font), bold));
    return *known;
}

std::shared_ptr<const Shaped> ShapeCache::attach(Detached detached, const QFont &font) {
    size_t next = 0;
    for (QList<QGlyphRun> &line : detached.shaped->runs)
        for (QGlyphRun &run : line)
            run.setRawFont(glyphFont(font, detached.bold[next++]));
    return detached.shaped;
}

void ShapeCache::shapeAll(const std::vector<const Band *> &bands) {
    struct Text {
        ShapeKey key;
        const TextBox *box;
    };
    std::vector<Text> todo;
    for (const Band *band : bands)
        for (const TextBox &box : band->texts) {
            if (box.pageCounter) // laid out when drawn
                continue;
            ShapeKey key = shapeKey(box, box.text);
            if (shapes.contains(key))
                continue;
            shapes.insert(key, nullptr);
            todo.push_back({std::move(key), &box});
        }
    // Small reports stay on the calling thread: starting threads costs more
    // than their texts.
    const int parts = gridTeile(qint64(todo.size()), TextsPerPart);
    std::vector<std::optional<Detached>> done(todo.size());
    if (parts > 1) {
        layoutDevice(); // made before any thread reads it
        // Texts differ much in length: each thread takes the next few
        // texts as it gets done with its last ones.
        std::atomic<size_t> next = 0;
        gridParallel(parts, [&](int) {
            ThreadFonts fonts; // made, used and dropped on this thread
            for (size_t from; (from = next.fetch_add(TextsPerTake)) < todo.size();)
                for (size_t i = from; i < std::min(from + TextsPerTake, todo.size()); ++i)
                    done[i] = shapeDetached(*todo[i].box, fonts);
        });
    }
    for (size_t i = 0; i < todo.size(); ++i) {
        const TextBox &box = *todo[i].box;
        shapes[todo[i].key] = done[i] ? attach(std::move(*done[i]), box.font)
                                      : shape(box, box.text, layoutFont(box.font));
    }
}

void PreparedText::layOut(const QString &text, ShapeCache *cache) {
    if (cache) {
        std::shared_ptr<const Shaped> &known = cache->shapes[shapeKey(box, text)];
        if (!known)
            known = shape(box, text, cache->layoutFont(box.font));
        shaped = known;
    } else {
        shaped = shape(box, text, box.font);
    }
    lines = shaped->lines;
}

bool PreparedText::needsClip(const Fragment &fragment) const {
    if (!box.clip)
        return false;
    const std::vector<QRectF> &ink = shaped->ink;
    if (ink.size() != lines.size())
        return true;
    const QRectF allowed(fragment.rect.topLeft() / MmPerDot, fragment.rect.size() / MmPerDot);
    for (int i = 0; i < shaped->lineCount(); ++i) {
        const QRectF &covered = ink[size_t(i)];
        if (shows(i, fragment) && !covered.isNull() &&
            !allowed.contains(covered.translated(linePosition(fragment, i))))
            return true;
    }
    return false;
}

std::vector<QLineF> PreparedText::frameLines(const Fragment &fragment) const {
    std::vector<QLineF> result;
    const QRectF &r = fragment.rect;
    if (box.frame.left)
        result.emplace_back(r.topLeft(), r.bottomLeft());
    if (box.frame.right)
        result.emplace_back(r.topRight(), r.bottomRight());
    const bool first = fragment.from <= Epsilon;
    const bool last = fragment.to >= height - Epsilon;
    if (first && box.frame.doubleTop) {
        result.emplace_back(r.topLeft() - QPointF(0, ThinLine),
                            r.topRight() - QPointF(0, ThinLine));
        result.emplace_back(r.topLeft() + QPointF(0, ThinLine),
                            r.topRight() + QPointF(0, ThinLine));
    } else if (first && box.frame.top) {
        result.emplace_back(r.topLeft(), r.topRight());
    }
    if (last && box.frame.bottom)
        result.emplace_back(r.bottomLeft(), r.bottomRight());
    return result;
}

void PreparedText::align() {
    qreal offset = 0;
    if (box.align & Qt::AlignVCenter)
        offset = (height - shaped->textHeight) / 2;
    else if (box.align & Qt::AlignBottom)
        offset = height - shaped->textHeight;
    if (offset <= 0)
        return;
    for (auto &[top, bottom] : lines) {
        top += offset;
        bottom += offset;
    }
}

struct Paginator::Step {
    enum class Kind { PageFooter, PageHeader, RepeatedHeader, ClearRepeatedHeader, Band };
    Kind kind;
    Report::Band band;
};

Paginator::Paginator(PageSetup setup) : m_shapes(std::make_unique<ShapeCache>()) {
    m_document.m_setup = setup;
}

Paginator::~Paginator() = default;

void Paginator::setPageFooter(Band band) {
    m_steps.push_back({Step::Kind::PageFooter, std::move(band)});
}

void Paginator::setPageHeader(Band band) {
    m_steps.push_back({Step::Kind::PageHeader, std::move(band)});
}

void Paginator::setRepeatedHeader(Band band) {
    m_steps.push_back({Step::Kind::RepeatedHeader, std::move(band)});
}

void Paginator::clearRepeatedHeader() {
    m_steps.push_back({Step::Kind::ClearRepeatedHeader, {}});
}

void Paginator::add(Band band) {
    m_steps.push_back({Step::Kind::Band, std::move(band)});
}

void Paginator::apply(const Step &step) {
    switch (step.kind) {
    case Step::Kind::PageFooter:
        m_footer = std::make_unique<PreparedBand>(prepare(step.band, *m_shapes));
        break;
    case Step::Kind::PageHeader:
        m_pageHeader = std::make_unique<PreparedBand>(prepare(step.band, *m_shapes));
        break;
    case Step::Kind::RepeatedHeader:
        m_repeated = std::make_unique<PreparedBand>(prepare(step.band, *m_shapes));
        m_repeatPending = true;
        break;
    case Step::Kind::ClearRepeatedHeader:
        m_repeated.reset();
        m_repeatPending = false;
        break;
    case Step::Kind::Band:
        placeBand(step.band);
        break;
    }
}

qreal Paginator::bottom() const {
    const PageSetup &setup = m_document.m_setup;
    return setup.paper.height() - setup.margins.bottom() - (m_footer ? m_footer->height : 0);
}

qreal Paginator::pageRoom() const {
    const qreal headers =
        (m_pageHeader ? m_pageHeader->height : 0) + (m_repeated ? m_repeated->height : 0);
    return bottom() - m_document.m_setup.margins.top() - headers;
}

void Paginator::newPage() {
    m_document.m_pages.emplace_back();
    m_y = m_document.m_setup.margins.top();
    if (m_pageHeader)
        place(*m_pageHeader);
    m_repeatPending = bool(m_repeated);
    m_fresh = true;
}

void Paginator::place(const PreparedBand &band) {
    placeOn(m_document.m_pages.back(), band, m_y);
    m_y += band.height;
}

void Paginator::placeOn(Page &page, const PreparedBand &band, qreal y) const {
    const QPointF origin(m_document.m_setup.margins.left(), y);
    for (const PreparedItem &item : band.items) {
        Fragment fragment;
        fragment.kind = item.kind;
        fragment.rect = item.actual.translated(origin);
        fragment.from = item.from;
        fragment.to = item.from + item.actual.height();
        fragment.text = item.text;
        fragment.line = item.line;
        fragment.line.line.translate(origin);
        fragment.image = item.image;
        page.items.push_back(std::move(fragment));
    }
}

void Paginator::placeRepeatedHeader() {
    if (m_repeatPending && m_repeated)
        place(*m_repeated);
    m_repeatPending = false;
}

void Paginator::placeBand(const Band &design) {
    if (m_document.m_pages.empty())
        newPage();
    PreparedBand band = prepare(design, *m_shapes);
    for (;;) {
        const qreal header = m_repeatPending && m_repeated ? m_repeated->height : 0;
        const qreal room = bottom() - m_y - header;
        // Headers and footer that fill the page leave no room: overflow
        // rather than loop.
        if (band.height <= room + Epsilon || (m_fresh && room <= Epsilon)) {
            placeRepeatedHeader();
            place(band);
            m_fresh = false;
            return;
        }
        // A band that must stay whole starts a new page, unless even a new
        // page cannot hold it: then it is split here, as it would be there.
        if (!design.canSplit && !m_fresh && band.height <= pageRoom() + Epsilon) {
            newPage();
            continue;
        }
        qreal cut = breakPoint(band, room);
        PreparedBand probe = band;
        PreparedBand head = splitAt(probe, cut);
        const bool showsAny = std::any_of(head.items.begin(), head.items.end(), showsSomething);
        if (!showsAny) {
            if (!m_fresh) {
                newPage();
                continue;
            }
            // Not even one line fits on an empty page: cut through it.
            cut = room;
            probe = band;
            head = splitAt(probe, cut);
        }
        placeRepeatedHeader();
        place(head);
        band = std::move(probe);
        newPage();
    }
}

Document Paginator::finish() {
    std::vector<const Band *> bands;
    bands.reserve(m_steps.size());
    for (const Step &step : m_steps)
        bands.push_back(&step.band);
    m_shapes->shapeAll(bands);
    for (const Step &step : m_steps)
        apply(step);
    m_steps.clear();
    if (m_document.m_pages.empty())
        newPage();
    if (m_footer)
        for (Page &page : m_document.m_pages)
            placeOn(page, *m_footer, bottom());
    return std::move(m_document);
}

namespace {

// Scaled to fit its box keeping its proportions, at the box's top left.
QRectF pictureRect(const Fragment &fragment) {
    return QRectF(fragment.rect.topLeft(),
                  QSizeF(fragment.image.size()).scaled(fragment.rect.size(), Qt::KeepAspectRatio));
}

} // namespace

void Document::paintPage(QPainter &painter, int index) const {
    const Page &current = m_pages.at(index);
    QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One pen for the whole page, text in its colour, and no saved state
    // per box: a PDF then carries one transform per line of text (glyph
    // positions stay as they were to the last digit) and a clip only where a
    // box's text goes beyond it.
    painter.scale(device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4);
    const QTransform page = painter.worldTransform();
    const QPen thin = thinPen(ThinLine);
    painter.setPen(thin);

    for (const Fragment &fragment : current.items) {
        switch (fragment.kind) {
        case Fragment::Kind::Line:
            painter.setWorldTransform(page);
            painter.setPen(thinPen(fragment.line.width));
            painter.drawLine(fragment.line.line);
            painter.setPen(thin);
            break;
        case Fragment::Kind::Picture:
            painter.setWorldTransform(page);
            painter.save();
            painter.setClipRect(fragment.rect, Qt::IntersectClip);
            painter.drawImage(pictureRect(fragment), fragment.image);
            painter.restore();
            break;
        case Fragment::Kind::Text: {
            const std::shared_ptr<const PreparedText> text = shownText(fragment, index);
            const bool clip = text->needsClip(fragment);
            if (clip) {
                painter.setWorldTransform(page);
                painter.save();
                painter.setClipRect(fragment.rect, Qt::IntersectClip);
            }
            // The layout keeps its lines' distances exact, so they are all
            // drawn under the first shown line's transform: one per box.
            std::optional<qreal> firstY;
            for (int i = 0; i < text->shaped->lineCount(); ++i) {
                if (!text->shows(i, fragment))
                    continue;
                if (!firstY) {
                    painter.setWorldTransform(text->lineTransform(page, fragment, i));
                    firstY = text->shaped->spans[size_t(i)].y;
                }
                if (text->shaped->layout) {
                    text->shaped->layout->lineAt(i).draw(&painter, QPointF(0, -*firstY));
                    continue;
                }
                for (const QGlyphRun &run : text->shaped->runs[size_t(i)])
                    painter.drawGlyphRun(QPointF(0, -*firstY), run);
            }
            if (clip)
                painter.restore();
            const std::vector<QLineF> frame = text->frameLines(fragment);
            if (!frame.empty())
                painter.setWorldTransform(page);
            for (const QLineF &line : frame)
                painter.drawLine(line);
            break;
        }
        }
    }
    painter.restore();
}

Document::Drawing Document::drawing(int index) const {
    Drawing result;
    for (const Fragment &fragment : m_pages.at(index).items) {
        switch (fragment.kind) {
        case Fragment::Kind::Line:
            result.lines.push_back(fragment.line);
            break;
        case Fragment::Kind::Picture:
            result.pictures.push_back({pictureRect(fragment), fragment.image});
            break;
        case Fragment::Kind::Text: {
            const std::shared_ptr<const PreparedText> text = shownText(fragment, index);
            for (int i = 0; i < text->shaped->lineCount(); ++i) {
                if (!text->shows(i, fragment))
                    continue;
                const QPointF at = text->linePosition(fragment, i);
                for (QGlyphRun run : text->shaped->glyphRuns(i)) {
                    QList<QPointF> positions = run.positions();
                    for (QPointF &position : positions)
                        position += at;
                    run.setPositions(positions);
                    result.glyphs.push_back(run);
                }
            }
            for (const QLineF &line : text->frameLines(fragment))
                result.lines.push_back({line});
            break;
        }
        }
    }
    return result;
}

std::shared_ptr<const PreparedText> Document::shownText(const Fragment &fragment, int index) const {
    if (!fragment.text->box.pageCounter)
        return fragment.text;
    auto counter = std::make_shared<PreparedText>();
    counter->box = fragment.text->box;
    counter->height = fragment.text->height;
    counter->layOut(pageCounterText(counter->box.text, index + 1, pageCount()));
    counter->align();
    return counter;
}

std::vector<Document::ShownText> Document::texts(int index) const {
    std::vector<ShownText> result;
    for (const Fragment &fragment : m_pages.at(index).items) {
        if (fragment.kind != Fragment::Kind::Text)
            continue;
        const std::shared_ptr<const PreparedText> text = shownText(fragment, index);
        QStringList shown;
        for (int i = 0; i < text->shaped->lineCount(); ++i) {
            if (!text->shows(i, fragment))
                continue;
            const Shaped::Span &span = text->shaped->spans[size_t(i)];
            shown << text->shaped->text.mid(span.start, span.length).trimmed();
        }
        if (!shown.isEmpty())
            result.push_back({fragment.rect, shown.join(u'\n')});
    }
    return result;
}

void Document::print(QPagedPaintDevice &device, const std::function<void(int)> &afterPage) const {
    QPainter painter(&device);
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, i);
        if (afterPage)
            afterPage(i);
    }
}

QImage Document::renderPage(int index, qreal dpi) const {
    const qreal dotsPerMm = dpi / 25.4;
    QImage image(qCeil(m_setup.paper.width() * dotsPerMm),
                 qCeil(m_setup.paper.height() * dotsPerMm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, index);
    return image;
}

} // namespace Report
