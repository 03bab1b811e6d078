#include "platform/DatumEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
const QDateTime Leer(QDate(1752, 9, 14), QTime(0, 0));
}

DatumEdit::DatumEdit(QWidget *parent, bool mitZeit) : QDateTimeEdit(parent), m_mitZeit(mitZeit) {
    setMinimumDateTime(Leer);
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(mitZeit ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                             : QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setDateTime(Leer);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setzend)
            emit wertGeaendert(wert());
    });
}

QVariant DatumEdit::wert() const {
    if (istLeer())
        return {};
    return m_mitZeit ? QVariant(dateTime()) : QVariant(date());
}

void DatumEdit::setWert(const QVariant &wert) {
    m_setzend = true;
    QDateTime neu = Leer;
    if (!wert.isNull() && wert.isValid()) {
        neu = wert.toDateTime();
        if (!neu.isValid())
            neu = QDateTime(wert.toDate(), QTime(0, 0));
        if (!neu.isValid())
            neu = Leer;
    }
    setDateTime(neu);
    m_setzend = false;
}

void DatumEdit::keyPressEvent(QKeyEvent *event) {
    const bool loeschen = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (loeschen && !isReadOnly() &&
        (lineEdit()->selectedText() == lineEdit()->text() || istLeer())) {
        // Stepping in sections cannot reach the empty value, so clearing is its own key.
        if (!istLeer())
            setDateTime(Leer);
        event->accept();
        return;
    }
    if (istLeer() && !isReadOnly() && !event->text().isEmpty() && event->text()[0].isDigit()) {
        // Typing into a blank field starts from today rather than from the marker date.
        m_setzend = true;
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        m_setzend = false;
        selectAll();
    }
    QDateTimeEdit::keyPressEvent(event);
}
