/*
 * Turns a report into PDF/A-3b bytes in two passes. render paints the document as PDF/A-1b into
 * memory through QPdfWriter. finish loads those bytes with libqpdf, edits the XMP packet and the
 * Info producer, re-encodes plain JPEG pictures, drops CIDSets and renames subset fonts, then
 * writes PDF 1.7. Each failure reaches the caller as MerovinFehler, with libqpdf's own exceptions
 * wrapped around their message. save writes finished bytes to disk on its own.
 */
#include "platform/PdfA.h"

#include "core/Fehler.h"
#include "core/Utils.h"
#include "platform/Report.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPdfWriter>
#include <QRegularExpression>

// Use the std::shared_ptr interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace PdfA {

namespace {

QString xmlEscaped(const QString &text) {
    // toHtmlEscaped covers <, >, & and the double quote; the apostrophe is added so the text also
    // holds inside single-quoted attributes.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

// Replaces the one match of `pattern` in the XMP packet; Qt writes each of
// these entries exactly once, so a miss means the packet is not what we know.
void replaceOnce(QString &xmp, const QString &pattern, const QString &replacement) {
    const QRegularExpression expression(pattern);
    // The match is checked before replace, which would change every match; a pattern that finds
    // nothing throws rather than leave the packet as it was.
    if (!xmp.contains(expression))
        throw MerovinFehler(QStringLiteral("Unerwartete XMP-Metadaten (%1)").arg(pattern));
    xmp.replace(expression, replacement);
}

void rewriteMetadata(QPDF &pdf, const Settings &settings) {
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        throw MerovinFehler(QStringLiteral("Die PDF-Datei hat keine XMP-Metadaten"));
    // qpdf_dl_all fully decodes the stream, so the packet reads as UTF-8 text whatever filter Qt
    // used.
    const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_all);
    QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(data->getBuffer()),
                                    qsizetype(data->getSize()));
    replaceOnce(xmp, QStringLiteral(R"(pdfaid:part="1")"), QStringLiteral(R"(pdfaid:part="3")"));
    replaceOnce(xmp, QStringLiteral(R"(pdf:Producer="[^"]*")"),
                QStringLiteral(R"(pdf:Producer="%1")").arg(xmlEscaped(settings.producer)));
    // A null filter and null parameters store the packet unencoded; any compression is left to the
    // writer.
    metadata.replaceStreamData(xmp.toUtf8().toStdString(), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());

    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // Without an Info dictionary, one is made as an indirect object and linked from the trailer,
    // so the producer appears in both places.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        pdf.getTrailer().replaceKey("/Info", info);
    }
    info.replaceKey("/Producer",
                    QPDFObjectHandle::newUnicodeString(settings.producer.toStdString()));
}

bool isPlainJpeg(QPDFObjectHandle &object) {
    if (!object.isStream())
        return false;
    QPDFObjectHandle dict = object.getDict();
    // Only 8-bit RGB or grey DCT images without Decode or DecodeParms qualify; a CMYK JPEG, or one
    // behind two filters, stays as Qt wrote it.
    if (!dict.getKey("/Subtype").isNameAndEquals("/Image") || dict.hasKey("/Decode") ||
        dict.hasKey("/DecodeParms") || dict.getKey("/BitsPerComponent").getIntValue() != 8)
        return false;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    return filter.isNameAndEquals("/DCTDecode") &&
           (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/DeviceGray"));
}

// Qt writes its pictures at a quality of its own; the report's quality
// applies to every JPEG picture of the file.
void reencodePictures(QPDF &pdf, int quality) {
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!isPlainJpeg(object))
            continue;
        // The raw, undecoded data of a DCTDecode stream is the JPEG file itself, which QImage
        // loads directly.
        const std::shared_ptr<Buffer> raw = object.getRawStreamData();
        QImage image;
        if (!image.loadFromData(raw->getBuffer(), int(raw->getSize()), "JPEG"))
            throw MerovinFehler(QStringLiteral("Ein Bild der PDF-Datei ist nicht lesbar"));
        QPDFObjectHandle dict = object.getDict();
        // A decoded size that differs from /Width and /Height throws, because the replacement
        // keeps the dictionary's size entries.
        if (image.width() != dict.getKey("/Width").getIntValue() ||
            image.height() != dict.getKey("/Height").getIntValue())
            throw MerovinFehler(
                QStringLiteral("Ein Bild der PDF-Datei hat eine unerwartete Größe"));
        // Converting to the dictionary's colour space keeps the new JPEG's number of components
        // matching /ColorSpace.
        if (dict.getKey("/ColorSpace").isNameAndEquals("/DeviceGray"))
            image = image.convertToFormat(QImage::Format_Grayscale8);
        else
            image = image.convertToFormat(QImage::Format_RGB32);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(quality);
        if (!writer.write(image))
            throw MerovinFehler(writer.errorString());
        // The new data gets DCTDecode as its only filter and no parameters; the other dictionary
        // entries stay.
        object.replaceStreamData(encoded.toStdString(), QPDFObjectHandle::newName("/DCTDecode"),
                                 QPDFObjectHandle::newNull());
    }
}

// PDF/A-2 and later want a CIDSet to list every glyph of the font program;
// Qt's may not, and the entry is optional.
void dropCidSets(QPDF &pdf) {
    for (QPDFObjectHandle object : pdf.getAllObjects())
        if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/FontDescriptor"))
            object.removeKey("/CIDSet");
}

// A subset's tag belongs to every name of the font: the font dictionary (and
// a Type0 font through its CIDFont) names it as its descriptor does, which Qt
// leaves out of BaseFont.
void tagFontNames(QPDF &pdf) {
    for (QPDFObjectHandle font : pdf.getAllObjects()) {
        if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font"))
            continue;
        QPDFObjectHandle described = font;
        // A Type0 font is renamed only when it has exactly one CIDFontType2 descendant; a simple
        // font uses its own descriptor.
        if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
            QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
            if (!descendants.isArray() || descendants.getArrayNItems() != 1)
                continue;
            described = descendants.getArrayItem(0);
            if (!described.isDictionary() ||
                !described.getKey("/Subtype").isNameAndEquals("/CIDFontType2"))
                continue;
        }
        QPDFObjectHandle descriptor = described.getKey("/FontDescriptor");
        if (!descriptor.isDictionary())
            continue;
        QPDFObjectHandle name = descriptor.getKey("/FontName");
        // BaseFont takes the descriptor's FontName, subset tag included, but only when that entry
        // is a name.
        if (name.isName())
            font.replaceKey("/BaseFont", name);
    }
}

} // namespace

QByteArray render(const Report::Document &document, const Settings &settings,
                  const std::function<void(int)> &afterPage) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // All writing happens inside this scope, and the bytes are checked only after the writer
        // and the buffer are gone.
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // At 1200 dots per inch with zero margins, the page is the whole paper, and the document's
        // millimetres map straight onto it.
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(document.paperSize(), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(settings.title);
        document.print(writer, afterPage);
    }
    if (bytes.isEmpty())
        throw MerovinFehler(QStringLiteral("Die PDF-Datei konnte nicht erstellt werden."));
    return finish(bytes, settings);
}

QByteArray finish(const QByteArray &pdfA1b, const Settings &settings) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("report", pdfA1b.constData(), size_t(pdfA1b.size()));
        rewriteMetadata(pdf, settings);
        reencodePictures(pdf, settings.imageQuality);
        dropCidSets(pdf);
        tagFontNames(pdf);

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.forcePDFVersion("1.7");
        // Generalized decoding unpacks the lossless filters, so streams are recompressed or left
        // plain as settings.compress says; DCT pictures stay JPEG.
        writer.setDecodeLevel(qpdf_dl_generalized);
        writer.setCompressStreams(settings.compress);
        // PDF/A wants an end of line before every endstream keyword.
        writer.setNewlineBeforeEndstream(true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()),
                          qsizetype(out->getSize()));
    } catch (const MerovinFehler &) {
        throw;
    } catch (const std::exception &error) {
        throw MerovinFehler(QStringLiteral("Die PDF-Datei konnte nicht erstellt werden: ") +
                            QString::fromLocal8Bit(error.what()));
    }
}

void save(const QByteArray &pdf, const QString &path) {
    QString fehler;
    // The path and the reason go on separate CRLF lines of the message.
    if (!Datei_Ersetzen(path, pdf, &fehler))
        throw MerovinFehler(
            QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:\r\n%1\r\n%2")
                .arg(path, fehler));
}

} // namespace PdfA
