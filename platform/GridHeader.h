#pragma once
// The grid's column header: captions in the upper band, the filter row's
// editors in a lower band when shown, and a filter button per section that
// opens the header filter pop-up.

#include <QHeaderView>
#include <QVector>

class QLineEdit;
class QToolButton;

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    void setFilterRowVisible(bool ja);
    bool isFilterRowVisible() const { return m_filterZeile; }
    void setFilterButtonsVisible(bool ja);
    bool filterButtonsVisible() const { return m_knoepfe; }
    void setFilterActive(int logisch, bool aktiv);

    QLineEdit *filterEdit(int logisch) const;
    QToolButton *operatorButton(int logisch) const;
    QRect filterButtonRect(int logisch) const;
    int captionHeight() const;
    void layoutEditors();

    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int logisch);
    void filterEdited(int logisch);
    void operatorRequested(int logisch);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void editorenAnlegen();

    struct Editor {
        QWidget *rahmen = nullptr;
        QLineEdit *edit = nullptr;
        QToolButton *op = nullptr;
    };
    QVector<Editor> m_editoren;
    QVector<bool> m_aktiv;
    bool m_filterZeile = false;
    bool m_knoepfe = false;
};
