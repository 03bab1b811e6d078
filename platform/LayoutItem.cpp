/*
 * Builds a captioned control: a head widget holds an optional 16-pixel picture and the caption
 * label, and sits in a box layout before the control. The layout's direction can be switched
 * later. The head is shown whenever it has a caption or a picture.
 */
#include "platform/LayoutItem.h"

#include <QBoxLayout>
#include <QFrame>
#include <QIcon>
#include <QLabel>

LayoutItem::LayoutItem(const QString &name, const QString &caption, QWidget *control,
                       QWidget *parent, Qt::Orientation richtung)
    : QWidget(parent), m_kopf(new QWidget(this)), m_bild(new QLabel(m_kopf)),
      m_caption(new QLabel(caption, m_kopf)), m_control(control) {
    setObjectName(name);
    auto *kopf = new QHBoxLayout(m_kopf);
    kopf->setContentsMargins(0, 0, 0, 0);
    kopf->addWidget(m_bild);
    // Stretch 1 gives the spare room to the caption here and to the control below, while the
    // picture keeps its size.
    kopf->addWidget(m_caption, 1);
    m_bild->hide();
    m_layout = new QBoxLayout(
        richtung == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_kopf);
    m_layout->addWidget(m_control, 1);
    // The buddy lets the caption's mnemonic move the focus to the control.
    m_caption->setBuddy(m_control);
    if (m_control->accessibleName().isEmpty())
        m_control->setAccessibleName(caption.trimmed());
    m_kopf->setVisible(!caption.isEmpty());
}

QString LayoutItem::caption() const {
    return m_caption->text();
}

void LayoutItem::setCaption(const QString &caption) {
    // The caption sits beside its image, not beside the control, so Qt's buddy
    // lookup does not find it: the control's name follows the caption itself.
    if (m_control->accessibleName() == m_caption->text().trimmed())
        m_control->setAccessibleName(caption.trimmed());
    m_caption->setText(caption);
    // isHidden reads the picture's own hide flag; isVisible would also be false merely because
    // this item is not on screen yet.
    m_kopf->setVisible(!caption.isEmpty() || !m_bild->isHidden());
}

void LayoutItem::setCaptionImage(const QIcon &bild) {
    m_bild->setPixmap(bild.isNull() ? QPixmap() : bild.pixmap(16, 16));
    m_bild->setVisible(!bild.isNull());
    m_kopf->setVisible(!m_caption->text().isEmpty() || !bild.isNull());
}

void LayoutItem::setOrientation(Qt::Orientation richtung) {
    m_layout->setDirection(richtung == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                      : QBoxLayout::TopToBottom);
}

void LayoutItem::setCaptionAlignment(Qt::Alignment ausrichtung) {
    m_layout->setAlignment(m_kopf, ausrichtung);
}

QWidget *LayoutTrenner() {
    // The line is returned without a parent and belongs to whatever layout or widget it is added
    // to.
    auto *linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    return linie;
}
