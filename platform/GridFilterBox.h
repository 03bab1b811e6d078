#pragma once
// The filter box under a grid view: the active conditions of the filter row
// and of the header filters as one text, with a check that switches them off
// and on and a button that removes them, so that a person sees why rows are
// missing. It shows only while a condition is set.

#include "platform/GridStil.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;
class GridView;

class GridFilterBox : public QWidget {
    Q_OBJECT
public:
    explicit GridFilterBox(GridView *view);

    void setStil(const GridStil &stil);
    // The conditions as the box shows them; empty without any.
    static QString beschreibung(const GridView &view);
    QString text() const;
    QCheckBox *aktivKnopf() const { return m_aktiv; }
    QToolButton *leerenKnopf() const { return m_leeren; }

private:
    void neu();

    GridView *m_view;
    QToolButton *m_leeren;
    QCheckBox *m_aktiv;
    QLabel *m_text;
};
