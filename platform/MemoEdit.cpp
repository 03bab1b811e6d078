/*
 * Plain-text memo in which Tab moves focus, pastes trade tabs for blanks, and a positive `laenge`
 * cuts every change back to that many characters. After Tabs_Annehmen it types tabs and keeps
 * pasted ones, and event lets Ctrl+Tab move focus out of it.
 */
#include "platform/MemoEdit.h"

#include <QKeyEvent>
#include <QMimeData>

MemoEdit::MemoEdit(int laenge, QWidget *parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    if (laenge <= 0)
        return;
    // Replacing the text fires textChanged again, but the length then equals the limit and the
    // handler stops; the cursor is put at the end. Example: with laenge 5, pasting "abcdefg"
    // leaves "abcde".
    connect(this, &QPlainTextEdit::textChanged, this, [this, laenge] {
        const QString text = toPlainText();
        if (text.size() > laenge) {
            setPlainText(text.left(laenge));
            moveCursor(QTextCursor::End);
        }
    });
}

void MemoEdit::Tabs_Annehmen() {
    m_tabs = true;
    setTabChangesFocus(false);
}

bool MemoEdit::event(QEvent *event) {
    // Qt's widgets leave Ctrl+Tab to the enclosing tab pages: a memo that
    // types tabs needs it as its way out.
    if (m_tabs && event->type() == QEvent::KeyPress) {
        const auto *taste = static_cast<QKeyEvent *>(event);
        const bool zurueck = taste->key() == Qt::Key_Backtab;
        // Ctrl+Tab moves forward; Backtab, or Shift held with Tab, moves back.
        if ((taste->key() == Qt::Key_Tab || zurueck) &&
            (taste->modifiers() & Qt::ControlModifier)) {
            // QPlainTextEdit's own refuses while Tab types.
            QAbstractScrollArea::focusNextPrevChild(!zurueck &&
                                                    !(taste->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void MemoEdit::insertFromMimeData(const QMimeData *quelle) {
    if (m_tabs || !quelle->hasText() || !quelle->text().contains(u'\t')) {
        QPlainTextEdit::insertFromMimeData(quelle);
        return;
    }
    QMimeData ohneTab;
    ohneTab.setText(quelle->text().replace(u'\t', u' '));
    QPlainTextEdit::insertFromMimeData(&ohneTab);
}
