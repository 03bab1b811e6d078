/*
 * Turns a small set of tags (b, i, u, sub, sup and font with a colour) into plain text plus format
 * ranges for a QTextLayout. parseMarkup walks the text once; at each '<' parseTag tries to read
 * one permitted tag starting exactly there, and anything it refuses is copied into the text
 * unchanged. Opening tags are pushed onto a stack of tags in effect, and a closing tag removes the
 * innermost entry of its kind. Before every change to that stack, the text added since the last
 * change becomes one range whose format formatFor builds from the whole stack.
 */
#include "platform/ReportMarkup.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>

namespace Report {

namespace {

enum class Tag { Bold, Italic, Underline, Sub, Sup, Font };

// One entry on the stack of tags in effect; color is read only for Font entries.
struct Open {
    Tag tag;
    QColor color; // Font only
};

// What parseTag fills in; color is set only for an opening font tag.
struct Parsed {
    Tag tag;
    bool closing = false;
    QColor color;
};

// CR LF is replaced before lone CR and LF so that the pair becomes one separator: "a\r\nb" gives
// three characters, not four.
QString withLineSeparators(const QString &source) {
    QString text = source;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// Only plain colour names and #rgb / #rrggbb: nothing that Qt would read as
// anything other than a colour.
bool parseColor(const QString &attributes, QColor *color) {
    // One per thread: texts are read on several threads at once.
    thread_local const QRegularExpression attribute(
        QStringLiteral(R"re(^\s+color\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+))\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    // Accepts only "#" with 3 or 6 hex digits, or letters alone, so "rgb(1,2,3)" is refused before
    // QColor sees it.
    thread_local const QRegularExpression value(
        QStringLiteral(R"(^(#[0-9a-f]{3}|#[0-9a-f]{6}|[a-z]+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The attributes must be exactly one color attribute after at least one space: " color='red'"
    // matches, while " color=red size=2" fails on the trailing text.
    const QRegularExpressionMatch m = attribute.match(attributes);
    if (!m.hasMatch())
        return false;
    // Only one of the three quoting alternatives takes part in a match and the other two captures
    // are empty, so joining them yields the value.
    QString wert = m.captured(1) + m.captured(2) + m.captured(3);
    if (!value.match(wert).hasMatch())
        return false;
    *color = QColor(wert);
    // Letters that QColor does not know as a colour name give an invalid colour, and the tag is
    // then refused.
    return color->isValid();
}

// Reads the tag that starts at `at` (a '<'); returns its length, 0 when it is
// not one of ours.
qsizetype parseTag(const QString &text, qsizetype at, Parsed *tag) {
    // The match must start exactly at `at`, and "[^<>]*" keeps a tag from reaching over another
    // '<'.
    thread_local const QRegularExpression pattern(QStringLiteral(R"(<(/?)([a-z]+)([^<>]*)>)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text, at, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return 0;
    tag->closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2).toLower();
    const QString attributes = m.captured(3);
    static const QList<std::pair<QString, Tag>> names = {
        {QStringLiteral("b"), Tag::Bold},      {QStringLiteral("i"), Tag::Italic},
        {QStringLiteral("u"), Tag::Underline}, {QStringLiteral("sub"), Tag::Sub},
        {QStringLiteral("sup"), Tag::Sup},     {QStringLiteral("font"), Tag::Font}};
    auto found = std::find_if(names.begin(), names.end(),
                              [&](const auto &entry) { return entry.first == name; });
    if (found == names.end())
        return 0;
    tag->tag = found->second;
    // Only an opening font tag may carry attributes. Any other tag may have only blanks: "<b >" is
    // read, but "<b x=1>" and "</font color=red>" stay text.
    if (tag->tag == Tag::Font && !tag->closing) {
        if (!parseColor(attributes, &tag->color))
            return 0;
    } else if (!attributes.trimmed().isEmpty()) {
        return 0;
    }
    // The whole tag's length, so that the caller can step over it.
    return m.capturedLength();
}

// Entries are applied from the bottom of the stack up, so the inner tag wins on conflicts: in
// "<sub><sup>x" x is superscript, and nested colours give the innermost.
QTextCharFormat formatFor(const QList<Open> &open) {
    QTextCharFormat format;
    for (const Open &o : open) {
        switch (o.tag) {
        case Tag::Bold:
            format.setFontWeight(QFont::Bold);
            break;
        case Tag::Italic:
            format.setFontItalic(true);
            break;
        case Tag::Underline:
            format.setFontUnderline(true);
            break;
        case Tag::Sub:
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            break;
        case Tag::Sup:
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            break;
        case Tag::Font:
            format.setForeground(o.color);
            break;
        }
    }
    return format;
}

} // namespace

MarkedText plainText(const QString &source) {
    return {withLineSeparators(source), {}};
}

MarkedText parseMarkup(const QString &source) {
    // Without any '<' no tag can occur, and the text skips the scan.
    if (!source.contains(u'<'))
        return plainText(source);
    const QString text = withLineSeparators(source);
    MarkedText result;
    QList<Open> open;
    qsizetype runStart = 0;

    // Ranges count positions in the output, where tags are already removed: "a<b>bc</b>" gives
    // "abc" with one bold range at 1, length 2. Text outside every tag gets no range.
    auto closeRun = [&]() {
        const qsizetype length = result.text.size() - runStart;
        if (length > 0 && !open.isEmpty())
            result.formats.append({int(runStart), int(length), formatFor(open)});
        runStart = result.text.size();
    };

    for (qsizetype i = 0; i < text.size();) {
        Parsed tag;
        // parseTag is tried only at a '<'; everything else is copied one character at a time.
        const qsizetype length = text[i] == u'<' ? parseTag(text, i, &tag) : 0;
        if (length == 0) {
            result.text.append(text[i]);
            ++i;
            continue;
        }
        if (!tag.closing) {
            // Text read so far is closed first, so it keeps the format in effect before this tag.
            closeRun();
            open.append({tag.tag, tag.color});
            i += length;
            continue;
        }
        // A closing tag without its opening one is text, not markup.
        auto match = std::find_if(open.rbegin(), open.rend(),
                                  [&](const Open &o) { return o.tag == tag.tag; });
        // An unmatched closing tag is copied verbatim, like any other unreadable tag.
        if (match == open.rend()) {
            result.text.append(text.mid(i, length));
            i += length;
            continue;
        }
        // Closing removes the innermost tag of its kind even when others opened after it:
        // "<b><i>x</b>y</i>" makes x bold italic and y italic only.
        closeRun();
        // std::next(match).base() turns the reverse iterator into a forward one to the same
        // element.
        open.erase(std::next(match).base());
        i += length;
    }
    // Tags still open at the end apply up to the end of the text.
    closeRun();
    return result;
}

} // namespace Report
