#pragma once
// A status-bar panel whose text never changes the window's size or layout:
// the panel takes the width its status bar gives it, a longer text is cut
// there with "…", and the whole text is then the panel's tooltip.

#include <QLabel>

class StatusText : public QLabel {
    Q_OBJECT
public:
    explicit StatusText(QWidget *parent = nullptr);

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

private:
    void tippAbgleichen();
};
