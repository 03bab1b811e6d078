#pragma once
// A date or date-and-time editor that can be empty: a line that takes the date as
// the person types it ("5.3.2027" or "05.03.2027"), with a calendar to pick from.
// A text still being typed is neither replaced nor warned about; meanwhile the
// value stays what it was before the field was entered. An incomplete or
// impossible date is refused, naming the field, when the person leaves the
// field or saves, and the text stays to be corrected. An empty field is NULL.

#include "platform/EingabeUrteil.h"

#include <QDateTime>
#include <QLineEdit>
#include <QVariant>

class QAction;
class QCalendarWidget;
class QFrame;

class DatumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DatumEdit(QWidget *parent = nullptr, bool mitZeit = false);

    // A null QVariant for an empty field, else a QDate (or QDateTime with time).
    QVariant wert() const;
    void setWert(const QVariant &wert);
    bool istLeer() const { return !m_wert.isValid(); }

    // The house settings of the editors: the date alone, kept and shown, and a
    // calendar with week numbers, today marked and the buttons "Leeren" and "Heute".
    void Grundeinstellung();
    QString displayFormat() const;
    bool calendarPopup() const { return true; }
    // Made at its first use: a form of many date fields need not build their calendars.
    QCalendarWidget *calendarWidget();
    // Opens the calendar below the field (also Alt+Down or F4); not while read-only.
    void kalenderZeigen();

    // The field's name in messages; the accessible name (its caption) when not set.
    void setFeldName(const QString &name) { m_feldName = name; }
    QString feldName() const;
    // The German reason the typed text is refused, empty when it is taken.
    QString fehler() const { return m_urteil.fehler(); }
    // Before a save: says a refusal and focuses the field; false then.
    bool pruefen() { return m_urteil.pruefen(); }

signals:
    // Only for changes made by the user.
    void wertGeaendert(const QVariant &wert);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    struct Lesung {
        QDateTime wert; // invalid for an empty text
        QString fehler;
    };
    Lesung lesen(const QString &text) const;
    void textGeaendert(const QString &text);
    void zeigen();
    void nehmen(const QDateTime &wert);
    // A choice of the calendar or its buttons: the popup closes first.
    void kalenderWahl(const QDateTime &wert);
    // The house settings' part of the calendar, once it exists.
    void kalenderAusstatten();

    bool m_mitZeit;
    QDateTime m_wert;
    QDateTime m_vorher; // the value when the field was entered
    QString m_feldName;
    EingabeUrteil m_urteil{this};
    QFrame *m_popup = nullptr;
    QAction *m_knopf;
    QCalendarWidget *m_kalender = nullptr;
    bool m_zeigend = false;          // the edit itself shows its value
    bool m_grundeinstellung = false; // the house settings apply to the calendar
};
