#include "platform/MemoEdit.h"

#include <QMimeData>

MemoEdit::MemoEdit(int laenge, QWidget *parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    if (laenge <= 0)
        return;
    connect(this, &QPlainTextEdit::textChanged, this, [this, laenge] {
        const QString text = toPlainText();
        if (text.size() > laenge) {
            setPlainText(text.left(laenge));
            moveCursor(QTextCursor::End);
        }
    });
}

void MemoEdit::insertFromMimeData(const QMimeData *quelle) {
    if (!quelle->hasText() || !quelle->text().contains(u'\t')) {
        QPlainTextEdit::insertFromMimeData(quelle);
        return;
    }
    QMimeData ohneTab;
    ohneTab.setText(quelle->text().replace(u'\t', u' '));
    QPlainTextEdit::insertFromMimeData(&ohneTab);
}
