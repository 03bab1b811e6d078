#pragma once
// The navigator strip under a grid view: buttons of the form's own, numbered
// by the form, and the info panel "N von M" that follows the view's current record.

#include <QMap>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class GridView;

class GridNavigator : public QWidget {
    Q_OBJECT
public:
    explicit GridNavigator(QWidget *parent = nullptr);

    // A button with its image (none for a text button), caption and hint.
    QToolButton *knopfHinzufuegen(int nummer, const QIcon &bild, const QString &text,
                                  const QString &hinweis);
    // The grid's own buttons first ("Anfang"), page back ("Seite zurück"), page
    // forward ("Seite vor") and last ("Ende"), numbered 0, 1, 4 and 5 as the grid
    // counts them; they move through the rows as the view shows them, as the
    // keys Home, Page Up, Page Down and End do; ticks stay as they are.
    void standardKnoepfeHinzufuegen();
    // A disabled separator that takes a number of its own, as the grid counts it.
    void trennerHinzufuegen(int nummer);
    QToolButton *knopf(int nummer) const { return m_knoepfe.value(nummer); }

    void setView(GridView *view);
    QLabel *info() const { return m_info; }
    // "position von anzahl" of the view's current record among its shown records.
    static QString infoText(const GridView &view);

private:
    void infoZeigen();

    QHBoxLayout *m_leiste;
    QLabel *m_info;
    QMap<int, QToolButton *> m_knoepfe;
    GridView *m_view = nullptr;
};
