#pragma once
// A memo of a form: Tab moves on to the next control instead of typing a tab,
// a pasted or dropped tab becomes a blank, and with a length it takes no more
// characters than its column holds.

#include <QPlainTextEdit>

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // `laenge` 0: no limit.
    explicit MemoEdit(int laenge = 0, QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *quelle) override;
};
