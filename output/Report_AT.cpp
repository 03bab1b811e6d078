/*
 * Builds the print layout of one document from a header record and its position rows, as bands
 * handed in order to a Report::Paginator. Each band comes from a small function that places text
 * boxes, lines and pictures at fixed coordinates. The page footer is set before anything is added,
 * and the page header and repeated column header are set only when positions exist. The repeated
 * header is cleared after the last position, so sums and closing text follow without it, and
 * finish() yields the laid-out document.
 */
#include "output/Report_AT.h"

#include <QImage>
#include <QVariant>
#include <algorithm>
#include <cmath>

using Report::Band;
using Report::Stretch;
using Report::TextBox;

namespace {

// Built once from the Report page-number and total-pages markers; every box that shows it also
// sets pageCounter.
const QString SeitenZaehler =
    QStringLiteral("Seite %1 von %2")
        .arg(QString::fromUtf16(Report::PageNumber), QString::fromUtf16(Report::TotalPages));

// A column the record lacks yields an invalid QVariant and so an empty text: a procedure that
// omits a field leaves its box blank.
QString feld(const QSqlRecord &satz, const QString &name) {
    return satz.value(name).toString();
}

// Unless told otherwise a box is aligned top-left; the size goes to Report::font as a pixel size.
TextBox text(qreal left, qreal top, qreal width, qreal height, const QString &inhalt, qreal pixel,
             Qt::Alignment ausrichtung = Qt::AlignLeft | Qt::AlignTop) {
    TextBox box;
    box.rect = QRectF(left, top, width, height);
    box.text = inhalt;
    box.font = Report::font(pixel);
    box.align = ausrichtung;
    return box;
}

TextBox fett(TextBox box) {
    box.font.setBold(true);
    return box;
}

Band neuesBand(qreal hoehe, bool waechst, bool teilbar) {
    Band band;
    band.height = hoehe;
    band.stretches = waechst;
    band.canSplit = teilbar;
    return band;
}

// Height 101.2 may grow but never split, so the address block stays on the first page. The logo is
// placed only when the Logo bytes decode to an image; missing or broken bytes leave its area
// empty.
Band titel(const QSqlRecord &kopf) {
    Band band = neuesBand(101.2, true, false);
    const QImage logo = QImage::fromData(kopf.value(QStringLiteral("Logo")).toByteArray());
    if (!logo.isNull())
        band.pictures.push_back({QRectF(1.0, 2.0, 199.0, 23.0), logo});
    band.lines.push_back({QLineF(0, 31.0, 200.0, 31.0)});
    band.lines.push_back({QLineF(0, 100.0, 2.0, 100.0)}); // fold mark, 105 mm down the sheet
    band.texts.push_back(text(20.0, 43.0, 100.0, 12.0, feld(kopf, QStringLiteral("Absender")), 9));
    band.texts.push_back(text(20.0, 55.0, 80.0, 30.0, feld(kopf, QStringLiteral("Adresse")), 13));
    band.texts.push_back(text(128.0, 58.0, 71.0, 6.0, feld(kopf, QStringLiteral("ObjektArt")), 19,
                              Qt::AlignHCenter | Qt::AlignVCenter));

    // Label and value cells sit side by side and share group 1 and Stretch::Grow; their frames
    // leave out the inner edges, so together they form one framed block. Markup is on for both.
    TextBox infoText =
        text(128.0, 64.0, 35.5, 5.0, feld(kopf, QStringLiteral("InfoBlock_Text")), 12);
    infoText.frame = {.left = true, .top = true, .bottom = true};
    TextBox infoWert =
        text(163.5, 64.0, 35.0, 5.0, feld(kopf, QStringLiteral("InfoBlock_Wert")), 12);
    infoWert.frame = {.top = true, .right = true, .bottom = true};
    for (TextBox *zelle : {&infoText, &infoWert}) {
        zelle->stretch = Stretch::Grow;
        zelle->markup = true;
        zelle->group = 1;
        band.texts.push_back(*zelle);
    }

    TextBox seite =
        text(136.0, 69.0, 63.0, 7.0, SeitenZaehler, 13, Qt::AlignRight | Qt::AlignBottom);
    seite.pageCounter = true;
    band.texts.push_back(seite);
    return band;
}

// This band may split across pages. Project and intro text both start at a height of 2 with
// Stretch::Actual; clip is off for the project text only.
Band kopfDaten(const QSqlRecord &kopf) {
    Band band = neuesBand(17.0, true, true);
    TextBox projekt = text(10.0, 4.0, 180.0, 2.0, feld(kopf, QStringLiteral("Bauvorhaben")), 13);
    projekt.stretch = Stretch::Actual;
    projekt.markup = true;
    projekt.clip = false;
    TextBox vortext = text(11.0, 9.0, 179.0, 2.0, feld(kopf, QStringLiteral("Vortext")), 13);
    vortext.stretch = Stretch::Actual;
    band.texts = {projekt, vortext,
                  fett(text(11.0, 12.0, 25.0, 5.0, QString(), 13, Qt::AlignCenter))};
    return band;
}

// Three footer columns, 0+60, 60+60 and 120+80, span 0 to 200, so their top rules join into one
// full-width line. The band neither grows nor splits.
Band fusszeile(const QSqlRecord &kopf) {
    Band band = neuesBand(24.0, false, false);
    const std::pair<const char *, std::pair<qreal, qreal>> spalten[] = {
        {"Footer_Links", {0, 60.0}},
        {"Foter_Mitte", {60.0, 60.0}},
        {"Footer_Rechts", {120.0, 80.0}}};
    for (const auto &[name, lage] : spalten) {
        TextBox box =
            text(lage.first, 3.0, lage.second, 20.0, feld(kopf, QString::fromLatin1(name)), 12);
        box.frame.top = true;
        band.texts.push_back(box);
    }
    return band;
}

// Shows "kind: number" above the page counter, with a rule at 15, the band's full height.
Band seitenKopf(const QSqlRecord &kopf) {
    Band band = neuesBand(15.0, false, false);
    const QString belegZeile = feld(kopf, QStringLiteral("ObjektArt")) + QStringLiteral(": ") +
                               feld(kopf, QStringLiteral("Nummer"));
    band.texts.push_back(
        text(110.0, 5.0, 89.0, 5.0, belegZeile, 13, Qt::AlignRight | Qt::AlignTop));
    TextBox seite = text(134.0, 10.0, 65.0, 5.0, SeitenZaehler, 13, Qt::AlignRight | Qt::AlignTop);
    seite.pageCounter = true;
    band.texts.push_back(seite);
    band.lines.push_back({QLineF(-1.0, 15.0, 200.0, 15.0)});
    return band;
}

// One column of the position table, shared by spaltenKopf and position so titles and cells line
// up: its title, the Druck_Daten column bound to it, and its place.
struct Spalte {
    const char *titel;
    const char *feld;
    qreal left;
    qreal width;
    Qt::Alignment titelAusrichtung;
    Qt::Alignment ausrichtung;
};

constexpr Qt::Alignment Mitte = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment Rechts = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment Links = Qt::AlignLeft | Qt::AlignTop;

// The columns touch: each left is the previous left plus width (0, 15, 45, 65, 140, 170), ending
// at 200, the width of the rules.
const Spalte Spalten[] = {
    {"Pos", "PosNr", 0, 15.0, Mitte, Mitte},
    {"Menge", "Menge", 15.0, 30.0, Mitte, Mitte},
    {"Einheit", "Einheit", 45.0, 20.0, Mitte, Mitte},
    {"Bezeichnung", "Bezeichnung", 65.0, 75.0, Mitte, Links},
    {"Preis", "EPreis", 140.0, 30.0, Rechts, Rechts},
    {"Summe", "GPreis", 170.0, 30.0, Rechts, Rechts},
};

Band spaltenKopf() {
    Band band = neuesBand(6.0, false, false);
    for (const Spalte &spalte : Spalten) {
        TextBox box = fett(text(spalte.left, 0, spalte.width, 5.0, QString::fromUtf8(spalte.titel),
                                13, spalte.titelAusrichtung));
        box.frame.bottom = true;
        band.texts.push_back(box);
    }
    return band;
}

// A row stays whole, so no line of it stands under the repeated header
// without its number; only a row taller than a page is split.
Band position(const QSqlRecord &zeile) {
    Band band = neuesBand(6.0, true, false);
    for (const Spalte &spalte : Spalten) {
        TextBox box = text(spalte.left, 1.0, spalte.width, 5.0,
                           feld(zeile, QString::fromLatin1(spalte.feld)), 13, spalte.ausrichtung);
        box.stretch = Stretch::Grow;
        box.markup = true;
        box.group = 1;
        band.texts.push_back(box);
    }
    return band;
}

// The subtotal line (index 0) sits under a double top rule; the total line (index 1) is bold under
// a single rule.
Band summen(const QSqlRecord &kopf) {
    Band band = neuesBand(13.0, true, false);
    TextBox text0 = text(134.0, 3.0, 36.0, 5.0, feld(kopf, QStringLiteral("BlockSummeText_0")), 13);
    TextBox wert0 =
        text(170.0, 3.0, 29.0, 5.0, feld(kopf, QStringLiteral("BlockSummeWert_0")), 13, Rechts);
    for (TextBox *box : {&text0, &wert0}) {
        box->stretch = Stretch::Grow;
        box->group = 1;
        box->frame.doubleTop = true;
    }
    TextBox text1 =
        fett(text(134.0, 8.0, 36.0, 5.0, feld(kopf, QStringLiteral("BlockSummeText_1")), 13));
    TextBox wert1 = fett(
        text(170.0, 8.0, 29.0, 5.0, feld(kopf, QStringLiteral("BlockSummeWert_1")), 13, Rechts));
    text1.frame.top = true;
    wert1.frame.top = true;
    // A label too long for its column (the deduction's) widens the column to
    // the left: a wrapped label would stand a line off its value.
    const qreal breite =
        std::ceil(std::max({text0.rect.width(), Report::naturalWidth(text0.text, text0.font),
                            Report::naturalWidth(text1.text, text1.font)}));
    // Labels keep their right edge at 170 and widen to the left. With a label 41.3 wide, breite =
    // ceil(max(36, 41.3, …)) = 42, so both label boxes start at 128.
    for (TextBox *box : {&text0, &text1})
        box->rect.setLeft(box->rect.right() - breite);
    band.texts = {text0, wert0, text1, wert1};
    return band;
}

// Kept whole like a row: it follows the sums when it fits below them.
Band schluss(const QSqlRecord &kopf) {
    Band band = neuesBand(9.0, true, false);
    // No font of its own: the report's default, 10 pt.
    TextBox nachtext =
        text(10.0, 3.0, 180.0, 5.0, feld(kopf, QStringLiteral("Nachtext")), 40.0 / 3.0);
    nachtext.stretch = Stretch::Grow;
    band.texts.push_back(nachtext);
    return band;
}

} // namespace

// An empty header record still yields title and footer with blank fields, but no header data, sums
// or closing text. Without positions, no page header is set at all.
Report::Document Report_AT_Vorbereiten(const QSqlRecord &kopf, const QList<QSqlRecord> &daten) {
    Report::Paginator seiten;
    seiten.setPageFooter(fusszeile(kopf));
    seiten.add(titel(kopf));
    if (!kopf.isEmpty())
        seiten.add(kopfDaten(kopf));
    // The positions layout continues on the page where the first one ends.
    if (!daten.isEmpty()) {
        seiten.setPageHeader(seitenKopf(kopf));
        seiten.setRepeatedHeader(spaltenKopf());
        for (const QSqlRecord &zeile : daten)
            seiten.add(position(zeile));
        // Cleared before the sums, so a page holding only sums and closing text shows no column
        // titles.
        seiten.clearRepeatedHeader();
        if (!kopf.isEmpty()) {
            seiten.add(summen(kopf));
            seiten.add(schluss(kopf));
        }
    }
    return seiten.finish();
}
