#pragma once
// Typing as a person does it, with real key events.

#include <QApplication>
#include <QString>
#include <QtTest>

// Replaces a field's text: select all (Ctrl+A), Backspace, then the text key by key.
inline void ueberschreiben(QWidget *feld, const QString &text) {
    QTest::keyClick(feld, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, text);
}

// Key by key into whichever widget has the focus, as the keyboard sends them: a key
// that opens an editor hands the focus on to it.
inline void imFokus(Qt::Key taste) {
    QTRY_VERIFY(QApplication::focusWidget()); // the window may still be getting activated
    QTest::keyClick(QApplication::focusWidget(), taste);
}
inline void imFokusTippen(const QString &text) {
    for (const QChar c : text) {
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
}
