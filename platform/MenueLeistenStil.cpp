#include "platform/MenueLeistenStil.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int Abstand = 4;      // between picture and caption
constexpr int GruppenRand = 10; // room for the divider in front of a group

int bildGroesse(const QStyle *stil, const QWidget *widget) {
    return stil->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
}

// Whether the entry drawn in `rect` is the bar's first, which starts no group.
bool istErster(const QWidget *widget, const QRect &rect) {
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

} // namespace

MenueLeistenStil::MenueLeistenStil() : QProxyStyle(QApplication::style()->name()) {}

QSize MenueLeistenStil::sizeFromContents(ContentsType typ, const QStyleOption *option,
                                         const QSize &groesse, const QWidget *widget) const {
    const auto *eintrag = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (typ != CT_MenuBarItem || !eintrag || eintrag->icon.isNull())
        return QProxyStyle::sizeFromContents(typ, option, groesse, widget);
    // Qt measured the picture alone: make room for the caption and the divider.
    const int text = eintrag->fontMetrics.horizontalAdvance(ohneKuerzel(eintrag->text));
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
    QStyleOptionMenuItem flaeche = *eintrag;
    flaeche.text.clear();
    flaeche.icon = QIcon();
    if (gruppe)
        flaeche.rect.setLeft(flaeche.rect.left() + GruppenRand);
    QProxyStyle::drawControl(element, &flaeche, painter, widget);

    painter->save();
    if (gruppe) {
        painter->setPen(eintrag->palette.color(QPalette::Mid));
        const int x = eintrag->rect.left() + GruppenRand / 2;
        painter->drawLine(x, eintrag->rect.top() + 4, x, eintrag->rect.bottom() - 4);
    }
    QRect inhalt = flaeche.rect.adjusted(Abstand, 0, -Abstand, 0);
    const int seite = bildGroesse(this, widget);
    const QRect bild(inhalt.left(), inhalt.center().y() - seite / 2, seite, seite);
    const bool aktiv = eintrag->state & State_Enabled;
    eintrag->icon.paint(painter, bild, Qt::AlignCenter, aktiv ? QIcon::Normal : QIcon::Disabled);
    inhalt.setLeft(bild.right() + 1 + Abstand);
    const bool hervor = eintrag->state & (State_Selected | State_Sunken);
    drawItemText(painter, inhalt, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                 eintrag->palette, aktiv, eintrag->text,
                 hervor ? QPalette::HighlightedText : QPalette::ButtonText);
    painter->restore();
}
