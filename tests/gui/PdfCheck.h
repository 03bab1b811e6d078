#pragma once
// Reads a PDF through the poppler and qpdf command-line tools, so tests check
// the file the way a viewer or validator sees it.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace PdfCheck {

// Standard output of a tool; empty (and `ok` false) when it fails.
inline QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? process.readAllStandardOutput() : QByteArray();
}

// One entry of `pdfinfo`, e.g. "Producer" or "PDF version".
inline QString info(const QString &path, const QString &key) {
    const QString text = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpression line(
        QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
        QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

// One yes/no column of every font `pdffonts` lists: "emb", "sub" or "uni".
inline QStringList fontFlags(const QString &path, const QString &column) {
    // Counted from the end, since the name and type columns may hold blanks.
    const int fromEnd = column == QStringLiteral("emb")   ? 5
                        : column == QStringLiteral("sub") ? 4
                                                          : 3;
    QStringList flags;
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral("pdffonts"), {path})).split(u'\n');
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() >= 6)
            flags << columns[columns.size() - fromEnd];
    }
    return flags;
}

// Page texts of `pdftotext -layout`.
inline QStringList pageTexts(const QString &path) {
    QStringList pages =
        QString::fromUtf8(run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-layout"), path, QStringLiteral("-")}))
            .split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline QStringList nonEmptyLines(const QString &page) {
    QStringList lines;
    for (const QString &line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

// Every object of `qpdf --json` with its stream data inline as stored (not
// decoded, so each dictionary keeps its filters): "obj:N 0 R" -> object.
inline QJsonObject objects(const QString &path) {
    const QJsonDocument json = QJsonDocument::fromJson(
        run(QStringLiteral("qpdf"),
            {QStringLiteral("--json"), QStringLiteral("--json-stream-data=inline"),
             QStringLiteral("--decode-level=none"), path}));
    return json.object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
}

inline QJsonObject streamDict(const QJsonValue &object) {
    return object.toObject()
        .value(QStringLiteral("stream"))
        .toObject()
        .value(QStringLiteral("dict"))
        .toObject();
}

inline QByteArray streamData(const QJsonValue &object) {
    return QByteArray::fromBase64(object.toObject()
                                      .value(QStringLiteral("stream"))
                                      .toObject()
                                      .value(QStringLiteral("data"))
                                      .toString()
                                      .toLatin1());
}

inline QJsonValue resolve(const QJsonObject &all, const QJsonValue &reference) {
    return all.value(QStringLiteral("obj:") + reference.toString());
}

// What `qpdf --check` and PDF/A's stream syntax find wrong with a file: an
// empty text when nothing. PDF/A wants an end of line before every
// `endstream` keyword, which a plain PDF may leave out.
inline QString syntaxFault(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable: ") + path;
    const QByteArray pdf = file.readAll();
    const QByteArray keyword("endstream");
    int total = 0;
    int afterEol = 0;
    for (qsizetype at = pdf.indexOf(keyword); at >= 0; at = pdf.indexOf(keyword, at + 1)) {
        ++total;
        if (at > 0 && (pdf[at - 1] == '\n' || pdf[at - 1] == '\r'))
            ++afterEol;
    }
    if (total == 0 || afterEol != total)
        return QStringLiteral("%1 of %2 endstream after an end of line").arg(afterEol).arg(total);
    QProcess qpdf;
    qpdf.setProcessChannelMode(QProcess::MergedChannels);
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    qpdf.waitForFinished(60000);
    const QByteArray check = qpdf.readAll();
    // Exit status 3 stands for warnings.
    if (qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0 ||
        !check.contains("No syntax or stream encoding errors found"))
        return QStringLiteral("qpdf --check: ") + QString::fromUtf8(check);
    return {};
}

// First entry of the first quantisation table of a JPEG (its DC divisor).
inline int jpegDcQuantiser(const QByteArray &jpeg) {
    const qsizetype marker = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    return marker < 0 || marker + 5 >= jpeg.size() ? -1 : quint8(jpeg[marker + 5]);
}

// The same entry as libjpeg's standard luminance table gives it for `quality`.
inline int expectedDcQuantiser(int quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    return std::clamp((16 * scale + 50) / 100, 1, 255);
}

} // namespace PdfCheck
