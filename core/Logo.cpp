/*
 * Draws the program's logo into a transparent pixmap three times as wide as it is high. It holds a
 * blue disc with a white bold "M", and the name in blue to the right of the disc.
 */
#include "core/Logo.h"

#include <QPainter>

QPixmap Merovin_Bild(int hoehe) {
    QPixmap bild(hoehe * 3, hoehe);
    bild.fill(Qt::transparent);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setBrush(QColor(40, 90, 160));
    maler.setPen(Qt::NoPen);
    maler.drawEllipse(QRectF(0, 0, hoehe, hoehe));
    QFont schrift(QStringLiteral("Liberation Sans"));
    schrift.setBold(true);
    // For hoehe 40: the image is 120×40, the "M" is 24 px and the name 16 px, starting at x 44 in
    // a box 76 wide.
    schrift.setPixelSize(hoehe * 6 / 10);
    maler.setFont(schrift);
    maler.setPen(Qt::white);
    maler.drawText(QRectF(0, 0, hoehe, hoehe), Qt::AlignCenter, QStringLiteral("M"));
    schrift.setPixelSize(hoehe * 4 / 10);
    maler.setFont(schrift);
    maler.setPen(QColor(40, 90, 160));
    maler.drawText(QRectF(hoehe * 1.1, 0, hoehe * 1.9, hoehe), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Merovin"));
    return bild;
}
