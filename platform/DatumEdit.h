#pragma once
// A date or date-and-time editor that can be empty, which QDateTimeEdit
// cannot: the lowest date stands for "no value" and shows as a blank field.
// Delete or Backspace over the whole text clears it.

#include <QDateTimeEdit>
#include <QVariant>

class DatumEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DatumEdit(QWidget *parent = nullptr, bool mitZeit = false);

    // A null QVariant for an empty field, else a QDate (or QDateTime with time).
    QVariant wert() const;
    void setWert(const QVariant &wert);
    bool istLeer() const { return dateTime() == minimumDateTime(); }

    // The house settings of the editors: the date alone, kept and shown, and a
    // calendar with week numbers, today marked and the buttons "Leeren" and "Heute".
    void Grundeinstellung();

signals:
    // Only for changes made by the user.
    void wertGeaendert(const QVariant &wert);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    // A choice of the calendar's buttons: the popup closes first, since closing
    // unchosen puts the old value back.
    void kalenderWahl(const QDateTime &wert);

    bool m_mitZeit;
    bool m_setzend = false;
};
