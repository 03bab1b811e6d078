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

signals:
    // Only for changes made by the user.
    void wertGeaendert(const QVariant &wert);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_mitZeit;
    bool m_setzend = false;
};
