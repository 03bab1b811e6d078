#include "platform/StatusText.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

StatusText::StatusText(QWidget *parent, Art art) : QLabel(parent), m_art(art) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize StatusText::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize StatusText::minimumSizeHint() const {
    return sizeHint();
}

QString StatusText::sichtbarerText() const {
    // A hint never runs over lines in a status bar.
    QString zeile = text();
    zeile.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
    return fontMetrics().elidedText(zeile, Qt::ElideRight, contentsRect().width());
}

void StatusText::tippAbgleichen() {
    // Only a cut text needs a tooltip; a whole one would just repeat it.
    const QString tipp = sichtbarerText() == text() ? QString() : text();
    if (toolTip() != tipp)
        setToolTip(tipp);
}

bool StatusText::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip)
        tippAbgleichen();
    return QLabel::event(event);
}

void StatusText::paintEvent(QPaintEvent *) {
    // QLabel offers no signal when its text changes; it repaints then.
    tippAbgleichen();
    QPainter maler(this);
    drawFrame(&maler);
    style()->drawItemText(&maler, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), sichtbarerText(), foregroundRole());
}

void StatusText::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    tippAbgleichen();
}

void StatusText::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        tippAbgleichen();
}

void StatusText::hideEvent(QHideEvent *event) {
    if (m_art == Art::Hinweis)
        clear();
    QLabel::hideEvent(event);
}
