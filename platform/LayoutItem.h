#pragma once
// One item of a form's layout: a caption beside (or above) one control. The
// modal editor base collects these items for its mandatory-field check; an
// item's visibility is the visibility of its caption and control together.

#include <QWidget>

class QBoxLayout;
class QIcon;
class QLabel;

class LayoutItem : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the control. An empty caption hides the caption label.
    LayoutItem(const QString &name, const QString &caption, QWidget *control,
               QWidget *parent = nullptr, Qt::Orientation richtung = Qt::Horizontal);

    QLabel *captionLabel() const { return m_caption; }
    QLabel *imageLabel() const { return m_bild; }
    QWidget *control() const { return m_control; }
    QString caption() const;

    void setCaption(const QString &caption);
    // A small picture in front of the caption; a null icon removes it.
    void setCaptionImage(const QIcon &bild);
    // Horizontal puts the caption left of the control, vertical above it.
    void setOrientation(Qt::Orientation richtung);
    // Where the caption stands beside a tall control, such as Qt::AlignTop at a memo's top edge.
    void setCaptionAlignment(Qt::Alignment ausrichtung);

private:
    QBoxLayout *m_layout;
    QWidget *m_kopf; // picture and caption
    QLabel *m_bild;
    QLabel *m_caption;
    QWidget *m_control;
};

// A separator between the items of a layout group: a sunken horizontal line.
QWidget *LayoutTrenner();
