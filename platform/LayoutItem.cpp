#include "platform/LayoutItem.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

LayoutItem::LayoutItem(const QString &name, const QString &caption, QWidget *control,
                       QWidget *parent, Qt::Orientation richtung)
    : QWidget(parent), m_caption(new QLabel(caption, this)), m_control(control) {
    setObjectName(name);
    auto *layout = new QBoxLayout(
        richtung == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    layout->addWidget(m_control, 1);
    m_caption->setBuddy(m_control);
    if (m_control->accessibleName().isEmpty())
        m_control->setAccessibleName(caption);
    m_caption->setVisible(!caption.isEmpty());
}

QString LayoutItem::caption() const {
    return m_caption->text();
}

QWidget *LayoutTrenner() {
    auto *linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    return linie;
}
