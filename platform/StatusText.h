#pragma once
// A status-bar panel whose text never changes the window's size or layout:
// the panel takes the width its status bar gives it, a longer text is cut
// there with "…", and the whole text is then the panel's tooltip. A panel of
// hints clears when its window hides: the control that the hint was about is
// no longer under the pointer, and no pointer-leave tells it so.

#include <QLabel>

class StatusText : public QLabel {
    Q_OBJECT
public:
    enum class Art { Text, Hinweis };
    explicit StatusText(QWidget *parent = nullptr, Art art = Art::Text);

    // Only the height comes from the text; the width is the layout's.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as the panel shows it at its present width.
    QString sichtbarerText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tippAbgleichen();

    Art m_art;
};
