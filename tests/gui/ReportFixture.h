/*
 * Builds the print procedure's records without a database. satz turns name/value pairs into a
 * QSqlRecord, kopf fills the header with preformatted German texts and a PNG from logo, and
 * position and positionen make the position rows. Multi-line values join their lines with NL, and
 * the third position carries FeindlicherText, so a renderer must show markup-like text literally.
 * Every function returns a fresh value and no state is shared.
 */
#pragma once
// An invoice as the print procedure delivers it, built in memory: the header
// row ("Druck_Kopf") and any number of position rows ("Druck_Daten").

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

namespace ReportFixture {

// Windows line break, used to split the lines of the header and position texts.
inline const QString NL = QStringLiteral("\r\n");

// Typed by a user into a position text: none of it may act as markup.
inline const QString FeindlicherText =
    QStringLiteral("<img src=\"file:///etc/passwd\"> <a href=\"http://x\">Link</a> a < b &amp;");

// Field names are lower-cased, so a record built from "Nummer" holds "nummer"; field order follows
// the list, and each field's type comes from its value's meta type.
inline QSqlRecord satz(const QList<std::pair<QString, QVariant>> &felder) {
    QSqlRecord record;
    for (const auto &[name, wert] : felder) {
        QSqlField field(name.toLower(), wert.metaType());
        field.setValue(wert);
        record.append(field);
    }
    return record;
}

// A 600×120 PNG with a blue circle and an orange bar on a transparent ground, so the image bytes
// carry an alpha channel.
inline QByteArray logo() {
    QImage image(600, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 80, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(10, 10, 100, 100);
    painter.setBrush(QColor(220, 120, 30));
    painter.drawRect(130, 40, 440, 40);
    painter.end();
    QByteArray png;
    // The buffer writes into png, which holds the encoded bytes once save has returned.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Header values are already formatted as printed: amounts in German notation with €, dates as
// DD.MM.YYYY, and line lists joined with NL. Bauvorhaben contains a <b> tag, and Logo holds the
// PNG bytes.
inline QSqlRecord kopf() {
    return satz({
        {QStringLiteral("lfdnr"), 17},
        {QStringLiteral("Nummer"), QStringLiteral("260001")},
        {QStringLiteral("Absender"),
         QStringLiteral("Muster Bau GmbH · Hauptstraße 1 · 12345 Musterstadt")},
        {QStringLiteral("Adresse"), QStringLiteral("Erika Mustermann") + NL +
                                        QStringLiteral("Lindenweg 7") + NL +
                                        QStringLiteral("54321 Beispielhausen")},
        {QStringLiteral("ObjektArt"), QStringLiteral("Rechnung")},
        {QStringLiteral("FileName"), QStringLiteral("Rechnung_260001")},
        {QStringLiteral("InfoBlock_Text"),
         QStringLiteral("Nummer:") + NL + QStringLiteral("Datum:") + NL +
             QStringLiteral("Leistungsdatum:") + NL + QStringLiteral("Kunden-Nr.:")},
        {QStringLiteral("InfoBlock_Wert"),
         QStringLiteral("260001") + NL + QStringLiteral("01.03.2026") + NL +
             QStringLiteral("27.02.2026") + NL + QStringLiteral("K-1001")},
        {QStringLiteral("Bauvorhaben"),
         QStringLiteral("Bauvorhaben: <b>Neubau</b> Einfamilienhaus")},
        {QStringLiteral("Vortext"), QStringLiteral("Sehr geehrte Frau Mustermann,") + NL +
                                        QStringLiteral("wir berechnen Ihnen folgende Leistungen:")},
        {QStringLiteral("BlockSummeText_0"),
         QStringLiteral("Summe") + NL + QStringLiteral("Rabatt 10,00 %") + NL +
             QStringLiteral("Netto") + NL + QStringLiteral("zzgl. MwSt. 19,00 %")},
        {QStringLiteral("BlockSummeWert_0"),
         QStringLiteral("1.000,00 €") + NL + QStringLiteral("-100,00 €") + NL +
             QStringLiteral("900,00 €") + NL + QStringLiteral("171,00 €")},
        {QStringLiteral("BlockSummeText_1"), QStringLiteral("Gesamtbetrag")},
        {QStringLiteral("BlockSummeWert_1"), QStringLiteral("1.071,00 €")},
        {QStringLiteral("Nachtext"),
         QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag unter Angabe der ReNr. 260001 "
                        "auf das unten genannte Konto.") +
             NL + NL + QStringLiteral("Zahlungsziel") + NL +
             QStringLiteral("Gesamtbetrag in Höhe von 1.071,00 € bis zum 31.03.2026")},
        {QStringLiteral("Footer_Links"),
         QStringLiteral("Muster Bau GmbH") + NL + QStringLiteral("Hauptstraße 1") + NL +
             QStringLiteral("12345 Musterstadt") + NL + QStringLiteral("Tele: 01234 56789") + NL +
             QStringLiteral("Mail: info@muster-bau.de")},
        {QStringLiteral("Foter_Mitte"), QStringLiteral("Bankverbindung") + NL +
                                            QStringLiteral("Bank: Musterbank") + NL +
                                            QStringLiteral("IBAN: DE02 1203 0000 0000 2020 51") +
                                            NL + QStringLiteral("BIC: BYLADEM1001")},
        {QStringLiteral("Footer_Rechts"), QStringLiteral("Geschäftsführung: Max Muster") + NL +
                                              QStringLiteral("Gericht: Amtsgericht Musterstadt") +
                                              NL + QStringLiteral("HRB: 12345") + NL +
                                              QStringLiteral("Ust.ID: DE123456789")},
        {QStringLiteral("Logo"), logo()},
    });
}

// Position `nr` of a document; every fifth one has a text of several lines.
inline QSqlRecord position(int nr, const QString &bezeichnung = {}) {
    // A given text is used as it is; only an empty one gets the generated wording.
    QString text = bezeichnung;
    if (text.isEmpty()) {
        text = QStringLiteral("Leistung %1: Mauerwerk aus Kalksandstein, 24 cm").arg(nr);
        // Positions 5, 10, 15 and so on get a second line.
        if (nr % 5 == 0)
            text += NL + QStringLiteral("inklusive Mörtel, Gerüst und Entsorgung des Bauschutts "
                                        "nach gültiger Verordnung");
    }
    // lfdnr is 100 + nr, e.g. 103 for position 3; every position has the same amounts, 12,50 ×
    // 48,00 € = 600,00 €.
    return satz({{QStringLiteral("lfdnr"), 100 + nr},
                 {QStringLiteral("PosNr"), QString::number(nr)},
                 {QStringLiteral("Menge"), QStringLiteral("12,50")},
                 {QStringLiteral("Einheit"), QStringLiteral("m²")},
                 {QStringLiteral("Bezeichnung"), text},
                 {QStringLiteral("EPreis"), QStringLiteral("48,00 €")},
                 {QStringLiteral("GPreis"), QStringLiteral("600,00 €")}});
}

// `anzahl` positions; the third carries hostile markup.
inline QList<QSqlRecord> positionen(int anzahl) {
    // Numbers run from 1 to anzahl; zero or a negative count gives an empty list, and fewer than
    // three positions carry no hostile text.
    QList<QSqlRecord> rows;
    for (int nr = 1; nr <= anzahl; ++nr)
        rows << position(nr, nr == 3 ? FeindlicherText : QString());
    return rows;
}

} // namespace ReportFixture
