/*
 * Proxy style, built on a style of the same name as the application's, that widens and repaints
 * menu bar entries that have an icon. sizeFromContents reserves room for the icon, the caption and
 * a divider strip. drawControl lets the base style paint only the entry's fill into an offscreen
 * image, samples that fill, and picks the caption colour with the better Lesekontrast. It then
 * draws the divider, the icon and the caption itself. Entries without an icon, and every other
 * element, go to the base style unchanged.
 */
#include "platform/MenueLeistenStil.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <cmath>

namespace {

constexpr int Abstand = 4;      // between picture and caption
constexpr int GruppenRand = 10; // room for the divider in front of a group

int bildGroesse(const QStyle *stil, const QWidget *widget) {
    return stil->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
}

// Whether the entry drawn in `rect` is the bar's first, which starts no group.
bool istErster(const QWidget *widget, const QRect &rect) {
    // Anything other than a menu bar counts as first, so it gets no divider; on a bar, the entry
    // is first when it overlaps the first visible action that is not a separator.
    const auto *leiste = qobject_cast<const QMenuBar *>(widget);
    if (!leiste)
        return true;
    for (QAction *a : leiste->actions())
        if (a->isVisible() && !a->isSeparator())
            return leiste->actionGeometry(a).intersects(rect);
    return true;
}

QString ohneKuerzel(QString text) {
    return text.remove(u'&');
}

// Relative luminance, as WCAG 2 measures the contrast of text.
double helligkeit(const QColor &farbe) {
    // Turns an sRGB channel in 0..1 into linear light before the channels are weighted.
    const auto kanal = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * kanal(farbe.redF()) + 0.7152 * kanal(farbe.greenF()) +
           0.0722 * kanal(farbe.blueF());
}

} // namespace

double Lesekontrast(const QColor &schrift, const QColor &grund) {
    const double a = helligkeit(schrift), b = helligkeit(grund);
    // The lighter luminance over the darker, each plus 0.05: black on white gives 1.05 / 0.05 =
    // 21, and two equal colours give 1.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

MenueLeistenStil::MenueLeistenStil() : QProxyStyle(QApplication::style()->name()) {}

QSize MenueLeistenStil::sizeFromContents(ContentsType typ, const QStyleOption *option,
                                         const QSize &groesse, const QWidget *widget) const {
    const auto *eintrag = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (typ != CT_MenuBarItem || !eintrag || eintrag->icon.isNull())
        return QProxyStyle::sizeFromContents(typ, option, groesse, widget);
    // Qt measured the picture alone: make room for the caption and the divider.
    const int text = eintrag->fontMetrics.horizontalAdvance(ohneKuerzel(eintrag->text));
    // With an icon of 16 and a caption of 40, the entry is 16 + 4 + 40 + 10 = 70 wide; its height
    // is the taller of the icon and the font's line.
    QSize inhalt(bildGroesse(this, widget) + Abstand + text + GruppenRand,
                 qMax(bildGroesse(this, widget), eintrag->fontMetrics.height()));
    return QProxyStyle::sizeFromContents(typ, option, inhalt, widget);
}

void MenueLeistenStil::drawControl(ControlElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const {
    const auto *eintrag = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuBarItem || !eintrag || eintrag->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool gruppe = !istErster(widget, eintrag->rect);
    // A copy without text or icon, so the base style paints only the entry's fill; in a group it
    // is shifted right past the divider strip.
    QStyleOptionMenuItem flaeche = *eintrag;
    flaeche.text.clear();
    flaeche.icon = QIcon();
    if (gruppe)
        flaeche.rect.setLeft(flaeche.rect.left() + GruppenRand);
    // The base style decides when it highlights an entry (Fusion: while it is
    // pressed or its menu is open, not under the pointer alone): the caption
    // takes the text colour that reads on the fill actually painted.
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Painting into an image at the device's pixel ratio makes the painted fill readable; the
    // translation maps the entry's rect onto the image origin.
    QImage grund(flaeche.rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    grund.setDevicePixelRatio(dpr);
    grund.fill(Qt::transparent);
    {
        QPainter grundMaler(&grund);
        grundMaler.translate(-flaeche.rect.topLeft());
        QProxyStyle::drawControl(element, &flaeche, &grundMaler, widget);
    }
    painter->drawImage(flaeche.rect.topLeft(), grund);
    // The centre pixel stands for the fill; if it is fully transparent, the style painted none and
    // the widget's background colour is compared instead.
    QColor fuellung = grund.pixelColor(grund.width() / 2, grund.height() / 2);
    if (fuellung.alpha() == 0 && widget)
        fuellung = widget->palette().color(widget->backgroundRole());
    const QPalette::ColorRole schrift =
        Lesekontrast(eintrag->palette.color(QPalette::HighlightedText), fuellung) >
                Lesekontrast(eintrag->palette.color(QPalette::ButtonText), fuellung)
            ? QPalette::HighlightedText
            : QPalette::ButtonText;

    painter->save();
    if (gruppe) {
        painter->setPen(eintrag->palette.color(QPalette::Mid));
        // The divider sits in the middle of the strip, 4 in from the top and the bottom.
        const int x = eintrag->rect.left() + GruppenRand / 2;
        painter->drawLine(x, eintrag->rect.top() + 4, x, eintrag->rect.bottom() - 4);
    }
    QRect inhalt = flaeche.rect.adjusted(Abstand, 0, -Abstand, 0);
    const int seite = bildGroesse(this, widget);
    const QRect bild(inhalt.left(), inhalt.center().y() - seite / 2, seite, seite);
    const bool aktiv = eintrag->state & State_Enabled;
    eintrag->icon.paint(painter, bild, Qt::AlignCenter, aktiv ? QIcon::Normal : QIcon::Disabled);
    // The caption starts after the icon plus the gap; TextShowMnemonic hides the ampersand and
    // underlines the letter after it.
    inhalt.setLeft(bild.right() + 1 + Abstand);
    drawItemText(painter, inhalt, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                 eintrag->palette, aktiv, eintrag->text, schrift);
    painter->restore();
}
