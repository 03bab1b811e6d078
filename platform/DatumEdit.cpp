#include "platform/DatumEdit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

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
        else if (!m_mitZeit)
            neu.setTime(QTime(0, 0));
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

void DatumEdit::Grundeinstellung() {
    m_mitZeit = false;
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    if (!istLeer()) {
        const QSignalBlocker sperre(this);
        setTime(QTime(0, 0));
    }
    setCalendarPopup(true);
    if (calendarWidget()->objectName() == QStringLiteral("DatumEdit_Kalender"))
        return; // applied before: each reading of a layout applies the settings again
    auto *kalender = new QCalendarWidget(this);
    kalender->setObjectName(QStringLiteral("DatumEdit_Kalender"));
    kalender->setFirstDayOfWeek(Qt::Monday);
    kalender->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    auto *knoepfe = new QWidget(kalender);
    auto *zeile = new QHBoxLayout(knoepfe);
    zeile->setContentsMargins(4, 2, 4, 4);
    auto *leeren = new QPushButton(QStringLiteral("Leeren"), knoepfe);
    auto *heute = new QPushButton(QStringLiteral("Heute"), knoepfe);
    zeile->addWidget(leeren);
    zeile->addStretch(1);
    zeile->addWidget(heute);
    if (auto *spalte = qobject_cast<QVBoxLayout *>(kalender->layout()))
        spalte->addWidget(knoepfe);
    connect(leeren, &QPushButton::clicked, this, [this] { kalenderWahl(Leer); });
    connect(heute, &QPushButton::clicked, this,
            [this] { kalenderWahl(QDateTime(QDate::currentDate(), QTime(0, 0))); });
    kalender->installEventFilter(this);
    setCalendarWidget(kalender);
}

void DatumEdit::kalenderWahl(const QDateTime &wert) {
    if (QCalendarWidget *kalender = calendarWidget())
        kalender->window()->hide();
    if (!isReadOnly())
        setDateTime(wert);
}

bool DatumEdit::eventFilter(QObject *obj, QEvent *event) {
    auto *kalender = qobject_cast<QCalendarWidget *>(obj);
    if (kalender && event->type() == QEvent::Show) {
        // Today is marked as of the day the calendar opens; an empty field opens on today's month.
        QTextCharFormat markiert;
        markiert.setFontWeight(QFont::Bold);
        markiert.setFontUnderline(true);
        kalender->setDateTextFormat(QDate(), QTextCharFormat());
        kalender->setDateTextFormat(QDate::currentDate(), markiert);
        if (istLeer())
            kalender->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    }
    return QDateTimeEdit::eventFilter(obj, event);
}
