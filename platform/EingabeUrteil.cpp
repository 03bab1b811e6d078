/*
 * Holds a field's refusal and decides when to say it: leaving the field queues one warning for the
 * next event-loop pass, while pruefen says it at once and cancels the queued one through
 * m_ausstehend.
 */
#include "platform/EingabeUrteil.h"

#include "core/Utils.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

void EingabeUrteil::setFehler(const QString &fehler) {
    m_fehler = fehler;
    if (m_fehler.isEmpty())
        m_ausstehend = false;
}

bool EingabeUrteil::verlassen(const QFocusEvent *event, bool melden) {
    // Focus lost to another window or to a popup does not count as leaving: no warning, no
    // reformatting.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return false;
    if (m_fehler.isEmpty())
        return true;
    if (!melden || m_ausstehend)
        return false;
    m_ausstehend = true;
    QTimer::singleShot(0, m_feld, [this] {
        if (!m_ausstehend)
            return; // said by a save meanwhile, or corrected
        m_ausstehend = false;
        Meldung_Warnung(m_fehler);
    });
    return false;
}

bool EingabeUrteil::pruefen() {
    if (m_fehler.isEmpty())
        return true;
    m_ausstehend = false;
    Meldung_Warnung(m_fehler);
    m_feld->setFocus(Qt::OtherFocusReason);
    return false;
}
