#pragma once
// Typing as a person does it, with real key events.

#include <QString>
#include <QtTest>

// Replaces a field's text: select all (Ctrl+A), Backspace, then the text key by key.
inline void ueberschreiben(QWidget *feld, const QString &text) {
    QTest::keyClick(feld, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, text);
}
