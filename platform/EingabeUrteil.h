#pragma once
// The refusal of a text typed into a field. Nothing is said while the person
// types; the reason is said once the person has left the field, or at once when
// a save asks, and the text stays in the field to be corrected.

#include <QString>

class QFocusEvent;
class QWidget;

class EingabeUrteil {
public:
    explicit EingabeUrteil(QWidget *feld) : m_feld(feld) {}

    // The German reason the field's text is refused; empty when it is taken.
    const QString &fehler() const { return m_fehler; }
    void setFehler(const QString &fehler);
    // The focus left the field: true when its text is taken, so that the field can
    // show its value again. A refusal is said (when `melden`) once the focus change is
    // done, since the box takes the focus itself. A box or a menu taking the focus is
    // no leaving.
    bool verlassen(const QFocusEvent *event, bool melden = true);
    // A save asks: a refusal is said now and the field gets the focus; false then.
    bool pruefen();

private:
    QWidget *m_feld;
    QString m_fehler;
    bool m_ausstehend = false; // said by verlassen() once the event loop is back
};
