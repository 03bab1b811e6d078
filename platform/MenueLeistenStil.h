#pragma once
// The main menu bar's look: every top-level entry shows its picture and its
// caption (Qt's bar shows only the picture when there is one), and every entry
// after the first starts a group behind a divider line. A caption takes the
// text colour that reads on the fill the base style paints for its state, so a
// hovered entry that the style leaves unhighlighted keeps dark text.

#include <QProxyStyle>

// The contrast ratio of text in `schrift` on `grund`: 1 (none) to 21 (black on
// white); text reads from 4.5 on.
double Lesekontrast(const QColor &schrift, const QColor &grund);

class MenueLeistenStil : public QProxyStyle {
    Q_OBJECT
public:
    MenueLeistenStil();

    QSize sizeFromContents(ContentsType typ, const QStyleOption *option, const QSize &groesse,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
