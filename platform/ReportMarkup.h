#pragma once
// The report's simple text tags, read from a whitelist: <b>, <i>, <u>, <sub>,
// <sup> and <font color="...">. Anything else, including every other tag, an
// entity or a lone '<', stays in the text as typed, so user text never reaches
// an HTML engine that could load files or follow links.

#include <QList>
#include <QString>
#include <QTextLayout>

namespace Report {

struct MarkedText {
    QString text; // line breaks already turned into QChar::LineSeparator
    QList<QTextLayout::FormatRange> formats;
};

// Line breaks (CR LF, CR or LF) become line separators in both forms.
MarkedText plainText(const QString &source);
MarkedText parseMarkup(const QString &source);

} // namespace Report
