#pragma once
// The main menu bar's look: every top-level entry shows its picture and its
// caption (Qt's bar shows only the picture when there is one), and every entry
// after the first starts a group behind a divider line.

#include <QProxyStyle>

class MenueLeistenStil : public QProxyStyle {
    Q_OBJECT
public:
    MenueLeistenStil();

    QSize sizeFromContents(ContentsType typ, const QStyleOption *option, const QSize &groesse,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
