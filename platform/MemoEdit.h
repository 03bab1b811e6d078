#pragma once
// A memo of a form: Tab moves on to the next control instead of typing a tab,
// a pasted or dropped tab becomes a blank, and with a length it takes no more
// characters than its column holds. A memo that keeps tabs (Tabs_Annehmen)
// types them and keeps pasted ones; Ctrl+Tab and Ctrl+Shift+Tab leave it.

#include <QPlainTextEdit>

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // `laenge` 0: no limit.
    explicit MemoEdit(int laenge = 0, QWidget *parent = nullptr);

    void Tabs_Annehmen();

protected:
    bool event(QEvent *event) override;
    void insertFromMimeData(const QMimeData *quelle) override;

private:
    bool m_tabs = false;
};
