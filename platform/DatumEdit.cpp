/*
 * Typed text is parsed by lesen on every textChanged; a valid parse updates m_wert and emits
 * wertGeaendert, while a refused one records the error in m_urteil and falls back to m_vorher.
 * setWert and zeigen are the program's way in and stay silent, as m_zeigend suppresses
 * textGeaendert while zeigen sets the text. The calendar popup is built on first use by
 * calendarWidget, and its picks arrive through kalenderWahl and nehmen, which report a change as
 * typing does.
 */
#include "platform/DatumEdit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

DatumEdit::DatumEdit(QWidget *parent, bool mitZeit) : QLineEdit(parent), m_mitZeit(mitZeit) {
    // The style draws its arrow from a picture file each time it is asked.
    static const QIcon pfeil = QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
    m_knopf = addAction(pfeil, QLineEdit::TrailingPosition);
    m_knopf->setToolTip(QStringLiteral("Kalender"));
    connect(m_knopf, &QAction::triggered, this, &DatumEdit::kalenderZeigen);
    // Not textEdited: a text set through the accessibility interface is the user's too.
    connect(this, &QLineEdit::textChanged, this, &DatumEdit::textGeaendert);
}

QString DatumEdit::displayFormat() const {
    return m_mitZeit ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy");
}

QString DatumEdit::feldName() const {
    return m_feldName.isEmpty() ? accessibleName() : m_feldName;
}

DatumEdit::Lesung DatumEdit::lesen(const QString &text) const {
    // Day and month take one or two digits, the year four, then an optional time with optional
    // seconds: "5.3.2027", "05.03.2027 8:15" and "5.3.2027 8:15:30" match, "5.3.27" does not.
    static const QRegularExpression muster(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString getippt = text.trimmed();
    if (getippt.isEmpty())
        return {};
    const QRegularExpressionMatch teile = muster.match(getippt);
    if (!teile.hasMatch() || (!m_mitZeit && teile.hasCaptured(4)))
        return {{},
                QStringLiteral("„%1“: „%2“ ist kein vollständiges Datum (TT.MM.JJJJ).")
                    .arg(feldName(), getippt)};
    const auto zahl = [&teile](int i) { return teile.captured(i).toInt(); };
    // Year 0 does not exist, and no day or month 0 either: QDate refuses them all.
    const QDate tag(zahl(3), zahl(2), zahl(1));
    // Missing seconds capture as an empty string, whose toInt is 0, so "8:15" reads as 08:15:00;
    // no time at all means midnight.
    const QTime zeit = teile.hasCaptured(4) ? QTime(zahl(4), zahl(5), zahl(6)) : QTime(0, 0);
    // Catches what the pattern lets through: "31.4.2027" or "25:00" give an invalid date or time.
    if (!tag.isValid() || !zeit.isValid())
        return {{}, QStringLiteral("„%1“: „%2“ ist kein gültiges Datum.").arg(feldName(), getippt)};
    return {QDateTime(tag, zeit), {}};
}

void DatumEdit::textGeaendert(const QString &text) {
    if (m_zeigend)
        return;
    const Lesung lesung = lesen(text);
    m_urteil.setFehler(lesung.fehler);
    // While the text is refused the value is what it was when the field was entered,
    // so that nothing half-typed reaches the row.
    const QDateTime neu = lesung.fehler.isEmpty() ? lesung.wert : m_vorher;
    // Only a changed value is reported: typing "5.3.202" falls back to m_vorher and says nothing,
    // and "5.3.2027" then reports once.
    if (neu == m_wert)
        return;
    m_wert = neu;
    emit wertGeaendert(wert());
}

QVariant DatumEdit::wert() const {
    if (istLeer())
        return {};
    return m_mitZeit ? QVariant(m_wert) : QVariant(m_wert.date());
}

void DatumEdit::setWert(const QVariant &wert) {
    QDateTime neu;
    if (!wert.isNull() && wert.isValid()) {
        neu = wert.toDateTime();
        // A value with no date-time conversion is tried as a date at midnight; one that is neither
        // ends up NULL.
        if (!neu.isValid())
            neu = QDateTime(wert.toDate(), QTime(0, 0));
        if (neu.isValid() && !m_mitZeit)
            neu.setTime(QTime(0, 0));
    }
    m_wert = neu.isValid() ? neu : QDateTime();
    // A value loaded by the program is also what a refused text falls back to.
    m_vorher = m_wert;
    zeigen();
}

void DatumEdit::zeigen() {
    m_urteil.setFehler({});
    m_zeigend = true;
    setText(istLeer() ? QString() : m_wert.toString(displayFormat()));
    m_zeigend = false;
}

void DatumEdit::nehmen(const QDateTime &wert) {
    // Unlike setWert this reports, since a calendar pick is the user's; the old value is kept to
    // compare.
    const QDateTime alt = m_wert;
    m_wert = wert;
    m_vorher = wert;
    zeigen();
    if (m_wert != alt)
        emit wertGeaendert(this->wert());
}

void DatumEdit::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
        event->key() == Qt::Key_F4) {
        kalenderZeigen();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DatumEdit::focusInEvent(QFocusEvent *event) {
    m_vorher = m_wert;
    QLineEdit::focusInEvent(event);
}

void DatumEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // verlassen answers false while the text is refused, so the typed text stays to be corrected,
    // and it queues the warning itself.
    if (m_urteil.verlassen(event))
        zeigen(); // the date in its full form ("05.03.2027" for "5.3.2027")
}

void DatumEdit::changeEvent(QEvent *event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        m_knopf->setVisible(!isReadOnly());
}

void DatumEdit::Grundeinstellung() {
    m_mitZeit = false;
    // Stored values drop their time so both value and display become date-only; a refused text is
    // left for the user to correct.
    if (!istLeer()) {
        m_wert.setTime(QTime(0, 0));
        m_vorher.setTime(QTime(0, 0));
    }
    if (fehler().isEmpty())
        zeigen();
    m_grundeinstellung = true;
    if (m_kalender)
        kalenderAusstatten();
}

QCalendarWidget *DatumEdit::calendarWidget() {
    if (m_kalender)
        return m_kalender;
    // A Qt::Popup frame closes when the user clicks outside it; the event filter adds Escape.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->installEventFilter(this);
    auto *rahmen = new QVBoxLayout(m_popup);
    rahmen->setContentsMargins(0, 0, 0, 0);
    m_kalender = new QCalendarWidget(m_popup);
    rahmen->addWidget(m_kalender);
    connect(m_kalender, &QCalendarWidget::clicked, this,
            [this](QDate tag) { kalenderWahl(QDateTime(tag, QTime(0, 0))); });
    connect(m_kalender, &QCalendarWidget::activated, this,
            [this](QDate tag) { kalenderWahl(QDateTime(tag, QTime(0, 0))); });
    if (m_grundeinstellung)
        kalenderAusstatten();
    return m_kalender;
}

void DatumEdit::kalenderAusstatten() {
    if (m_kalender->objectName() == QStringLiteral("DatumEdit_Kalender"))
        return; // applied before: each reading of a layout applies the settings again
    m_kalender->setObjectName(QStringLiteral("DatumEdit_Kalender"));
    m_kalender->setFirstDayOfWeek(Qt::Monday);
    m_kalender->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    auto *knoepfe = new QWidget(m_kalender);
    auto *zeile = new QHBoxLayout(knoepfe);
    zeile->setContentsMargins(4, 2, 4, 4);
    auto *leeren = new QPushButton(QStringLiteral("Leeren"), knoepfe);
    auto *heute = new QPushButton(QStringLiteral("Heute"), knoepfe);
    zeile->addWidget(leeren);
    zeile->addStretch(1);
    zeile->addWidget(heute);
    // The buttons go below the days only when the calendar's layout is a QVBoxLayout; otherwise
    // they are made but not placed.
    if (auto *spalte = qobject_cast<QVBoxLayout *>(m_kalender->layout()))
        spalte->addWidget(knoepfe);
    // The calendar's own size hint knows nothing of the buttons below its days.
    m_kalender->setMinimumSize(m_kalender->sizeHint() + QSize(0, knoepfe->sizeHint().height()));
    connect(leeren, &QPushButton::clicked, this, [this] { kalenderWahl(QDateTime()); });
    connect(heute, &QPushButton::clicked, this,
            [this] { kalenderWahl(QDateTime(QDate::currentDate(), QTime(0, 0))); });
}

void DatumEdit::kalenderZeigen() {
    if (isReadOnly() || !isEnabled())
        return;
    // Today is marked as of the day the calendar opens; an empty field opens on today's month.
    QTextCharFormat markiert;
    markiert.setFontWeight(QFont::Bold);
    markiert.setFontUnderline(true);
    calendarWidget();
    // A null QDate clears the format of every date, so the mark from an earlier day does not stay.
    m_kalender->setDateTextFormat(QDate(), QTextCharFormat());
    m_kalender->setDateTextFormat(QDate::currentDate(), markiert);
    if (istLeer())
        m_kalender->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    else
        m_kalender->setSelectedDate(m_wert.date());
    m_popup->adjustSize();
    // Placed at the field's bottom left corner, in screen coordinates, as a top-level popup needs.
    m_popup->move(mapToGlobal(rect().bottomLeft()));
    m_popup->show();
    m_kalender->setFocus(Qt::PopupFocusReason);
}

void DatumEdit::kalenderWahl(const QDateTime &wert) {
    m_popup->hide();
    // The field may have become read-only while the popup was open; the choice is then dropped.
    if (!isReadOnly())
        nehmen(wert);
}

bool DatumEdit::eventFilter(QObject *obj, QEvent *event) {
    // Escape closes only the popup, and the key is consumed so it goes no further.
    if (obj == m_popup && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_popup->hide();
        return true;
    }
    return QLineEdit::eventFilter(obj, event);
}
