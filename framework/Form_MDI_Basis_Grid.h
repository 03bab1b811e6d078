#pragma once
// The base of the five list windows: the main grid over the list query, the
// filter panel with one pre-filter and up to three quick filters, the filter
// run that assembles the list's SELECT with bound values, the refresh that
// keeps the focused row and the selection, and the grid bar.

#include "framework/Form_MDI_Basis.h"
#include "platform/GridColumn.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QSqlTableModel;
class QTimer;
class QTreeWidget;
class GridNavigator;
class GridRowsModel;
class GridView;
class LayoutItem;

struct TFilterRecord {
    QObject *aObject = nullptr;
    QString SQL;       // a quick filter's condition template
    QString MainField; // kept, not used by the filter run
    int LastIndex = 0; // a pre-filter's item index last applied
};

// A column of a list as designed, with its header picture (an image number, -1 none).
struct TListenSpalte {
    GridColumn spalte;
    int bild = -1;
};

// The main view's settings that a list window changes from the base.
struct TListenAnsicht {
    bool Einzelauswahl = false;
    bool Suchfeld = false;
    bool Filterzeile = true;
    bool Fusszeile = false;
    bool Navigatorknoepfe = true; // first, page back, page forward, last
};

class TForm_Basis_MDI_Grid : public TForm_Basis_MDI {
    Q_OBJECT
public:
    ~TForm_Basis_MDI_Grid() override;

    QList<TFilterRecord> FilterObjectList;
    // Further datasets that each refresh reads again, when they are open.
    QList<QPointer<QSqlTableModel>> DataSet_Anhang;

    Grid *Grid_Basis;
    GridView *View_Basis_;
    GridRowsModel *ds_Form;
    GridNavigator *Navigator_Basis;
    QLabel *Navigator_Info; // "[RecordIndex] von [RecordCount]"
    QMenu *PopupMenu_BasisGrid;

    QWidget *lc_BasisFilter;
    QComboBox *VorFilter_1;
    QLineEdit *FilterText_1, *FilterText_2, *FilterText_3;
    LayoutItem *li_VorFilter_1, *li_FilterText_1_Basis, *li_Filtertext_2, *li_FilterText_3;
    QWidget *lg_TreeList;
    QTreeWidget *TreeList_FilterBaum;

    QToolBar *Basis_Bar_Grid;
    QAction *BarButton_Neu, *BarButton_Delete, *BarButton_Refresh, *BarButton_Excel,
        *BarButton_Grid_AutoHigh, *BarButton_Grid_Expand, *BarButton_Grid_Collapse,
        *BarButton_Grid_FindPanel;
    QLineEdit *BarEditItem_CellAuswahl;

    QTimer *Timer_FirstStart, *Timer_FilterBaum;

    void SetzteVorFilter_Clear(QComboBox *aVF);
    void SetzteVorFilter(QComboBox *aVF, const QString &aName, const QString &aSQL);
    // aArt "D" masks a date, "N" digits, anything else nothing; a masked value
    // that does not fit shows an error picture, and the field can still be left.
    // A date edit (DatumEdit) is registered without handlers; every run applies it.
    void SetzteSchnellFilter(QObject *aObject, const QString &aSQL, const QString &aFieldName,
                             QChar aArt, int aComboBoyItemIndex);

    // The button that empties one of the base's quick-filter edits; none for
    // any other edit.
    QAction *Filter_LeerenKnopf(const QLineEdit *edit) const;

    // Shows a filter item with its caption (also the control's accessible name),
    // picture (none below 0) and hint; `links` puts the caption left of the edit.
    void Filter_Beschriften(LayoutItem *item, const QString &caption, int bild,
                            const QString &hinweis = {}, bool links = false);

    virtual void Filtern();
    virtual void Filtern_afterOpen() {}
    virtual void MyRefreshForm(bool mitSelection);
    virtual void MyRefreshForm2() {}

    // Re-runs the last statement with its bound values in place, keeping the
    // current row by its lfdnr.
    void Q_Form_Neu_Lesen();

    // The statement of the last filter run and its values by placeholder name.
    const QString &Q_Form_Statement() const { return m_sql; }
    const QList<QPair<QString, QString>> &Q_Form_Parameter() const { return m_parameter; }
    // Whether the last filter run opened the list query.
    bool Q_Form_Active() const { return m_offen; }
    // A field of the grid's current record; empty when there is none.
    QVariant Q_Form_Feld(const QString &feld) const;
    // The same as text; empty for NULL.
    QString Q_Form_Text(const QString &feld) const;
    // The lfdnr of the grid's current record; 0 when there is none.
    int Q_Form_Schluessel() const;

protected:
    TForm_Basis_MDI_Grid(const QString &komponentenName, QWidget *parent);
    void FormCreate();
    void FormCloseQuery() override;
    // The default delete of the current record: after "<name> löschen?" answered
    // Yes, the task of the procedure with the key named `schluesselName`; "ok"
    // refreshes the list, any other answer is shown as a warning.
    void Satz_Loeschen(const QString &name, const QString &prozedur, const QString &task,
                       const QString &schluesselName);
    // Opens the record's editor; the list is read again after a save, and when
    // the record was deleted elsewhere since the list was read.
    void Detail_Bearbeiten(int schluessel, tDetailTyp typ);
    // The same for an editor of the list's own: `zeigen` loads and shows it and
    // answers true after a save. A creation that failed has shown its box: the
    // list stays as it is.
    void Detail_Bearbeiten(const std::function<bool()> &zeigen);

    void Ansicht_Setzen(const TListenAnsicht &ansicht);
    void Spalten_Setzen(const QList<TListenSpalte> &spalten);
    // Shows the bar button and runs `klick` when it is clicked.
    void Knopf_Zeigen(QAction *knopf, std::function<void()> klick);
    // A command of the grid's context menu, with picture `bild` (none below 0);
    // `klick` is given the command.
    QAction *Menue_Eintrag(QMenu *menue, const QString &name, const QString &caption, int bild,
                           std::function<void(QAction *)> klick);
    // The texts of a shared lookup list as a lookup column shows them.
    static QHash<QString, QString> Lookup_Texte(const QString &rep);

private:
    struct Lauf; // the texts and values one filter run collects
    // The window's parts, in the order the constructor builds them.
    void Leiste_Bauen();
    void Gitter_Bauen();
    void Gitter_Verbinden();
    void Filter_Bauen();
    void Zeitgeber_Bauen();
    QLineEdit *Filterfeld(const QString &name);

    void Filtern_Objekt(const TFilterRecord &rec, Lauf &lauf);
    void gridBarKnopf(QAction *knopf);
    void Grid_Basis_Enter(QObject *objekt);
    void View_Basis_SelectionChanged();
    bool eventFilter(QObject *obj, QEvent *e) override;
    void Filter_Schnell_Properties_ButtonClick(QLineEdit *edit);
    void VorFilter_Properties_EditValueChanged(QComboBox *combo);

    void Q_Form_Oeffnen();
    // One run of the list's statement into Q_Form; false on failure.
    bool Q_Form_Lesen();
    // The keys of the highlighted records, the focused one first, and the same
    // records highlighted again after a read: a row added or removed above them
    // never moves the highlight onto another record.
    QList<int> markierteSchluessel() const;
    void markieren(const QList<int> &schluessel, bool mitSelection);

    QHash<const QLineEdit *, QAction *> m_leerenKnoepfe;
    QSqlQuery Q_Form;
    QString m_sql; // the last statement with its bound values
    QList<QPair<QString, QString>> m_parameter;
    bool m_offen = false;
};
