/*
 * Builds a list window around one grid and turns the user's filter controls into the list's SQL
 * statement. The constructor builds the toolbar, the grid with its navigator, the filter panel and
 * two timers; the descendant then runs FormCreate and registers its pre-filters and quick filters,
 * each of which gets its position in FilterObjectList as its "Tag". Filtern joins the base SQL,
 * one condition per filter record, the filter tree's lines, the ORDER BY and an optional row
 * limit, then runs the statement through Q_Form and copies the rows into ds_Form. MyRefreshForm
 * and Q_Form_Neu_Lesen keep the focused and selected "lfdnr" keys across a reload. m_sql and
 * m_parameter hold the last statement, so a reload can run it again without reading the filters.
 */
#include "framework/Form_MDI_Basis_Grid.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/FilterUtil.h"
#include "framework/GitterUtil.h"
#include "framework/ShowModal_Util.h"
#include "platform/DatumEdit.h"
#include "platform/Grid.h"
#include "platform/GridNavigator.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSqlError>
#include <QSqlTableModel>
#include <QStyle>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Separates the statement's lines when they are joined, and the lines of the error message.
const QString CrLf = QStringLiteral("\r\n");

// Locks the grids for one filter run with the busy picture shown at once, and
// releases them and the cursor however the run ends.
class GitterSperre {
public:
    // Each grid gets one busy label, found again by its object name as a direct child, so later
    // runs reuse it. repaint paints it at once, because the filter run that follows keeps the
    // event loop busy until it ends.
    explicit GitterSperre(const QList<Grid *> &grids) : m_grids(grids) {
        for (Grid *grid : m_grids) {
            auto *bild = grid->findChild<QLabel *>(QStringLiteral("Sperre_BitteWarten"),
                                                   Qt::FindDirectChildrenOnly);
            if (!bild) {
                bild = new QLabel(QStringLiteral("Bitte warten"), grid);
                bild->setObjectName(QStringLiteral("Sperre_BitteWarten"));
                bild->setAlignment(Qt::AlignCenter);
                // Opaque: showing it at once paints the picture alone, not the
                // grid it hides.
                bild->setAutoFillBackground(true);
                QPalette farben = bild->palette();
                farben.setColor(QPalette::Window, QColor(145, 145, 145));
                farben.setColor(QPalette::WindowText, Qt::white);
                bild->setPalette(farben);
                QFont schrift = bild->font();
                schrift.setPointSize(16);
                bild->setFont(schrift);
            }
            // Set on every lock, since the grid may have changed size since the label was made.
            bild->setGeometry(grid->rect());
            bild->show();
            bild->raise();
            bild->repaint();
        }
    }
    // Only hides the labels, which stay as children for the next lock. The m_sanduhr member is
    // destroyed after this body runs.
    ~GitterSperre() {
        for (Grid *grid : m_grids)
            if (auto *bild = grid->findChild<QLabel *>(QStringLiteral("Sperre_BitteWarten"),
                                                       Qt::FindDirectChildrenOnly))
                bild->hide();
    }
    // Not copyable, so only one object hides the labels at the end of one scope.
    GitterSperre(const GitterSperre &) = delete;
    GitterSperre &operator=(const GitterSperre &) = delete;

private:
    QList<Grid *> m_grids;
    SanduhrWaehrend m_sanduhr;
};

// Returns early when the colour is already set, so that typing in a yellow field does not reset
// the palette and repaint on every keystroke. The text is forced to black so it stays readable on
// yellow as on the window colour.
void FilterEdit_Setzte_Farbe(QWidget *edit, const QColor &farbe) {
    QPalette palette = edit->palette();
    if (palette.color(QPalette::Base) == farbe)
        return;
    palette.setColor(QPalette::Base, farbe);
    palette.setColor(QPalette::Text, Qt::black);
    edit->setPalette(palette);
    edit->update();
}

// The error picture of a masked quick filter: shown while a typed value does
// not fit the mask; an empty field fits.
void Maskenfehler_Zeigen(QLineEdit *edit, QChar art) {
    // The action is owned by the edit and is checked again on every text change. For example,
    // "17/12" under the date mask is not yet acceptable, so the picture shows until the year is
    // typed.
    auto *fehler =
        new QAction(edit->style()->standardIcon(QStyle::SP_MessageBoxCritical), QString(), edit);
    fehler->setToolTip(art == u'N' ? QStringLiteral("Nur Ziffern sind erlaubt.")
                                   : QStringLiteral("Kein gültiges Datum: erwartet wird "
                                                    "Tag/Monat/Jahr, zum Beispiel 17/12/26."));
    fehler->setVisible(false);
    edit->addAction(fehler, QLineEdit::TrailingPosition);
    QObject::connect(edit, &QLineEdit::textChanged, fehler, [edit, fehler](const QString &text) {
        fehler->setVisible(!text.isEmpty() && !edit->hasAcceptableInput());
    });
}

// Picture `bild` of the image list; none below 0.
QIcon bildOderKeins(int bild) {
    // Used for column headers, filter captions and menu entries, where a negative number means no
    // picture.
    return bild >= 0 ? TDM_Lookup::ImageList_Basis(bild) : QIcon();
}

// The colour a filter field gets back once its value has been applied to the list.
QColor fensterFarbe() {
    return QApplication::palette().color(QPalette::Base);
}

// A button with a caption shows it beside its picture; one without shows the
// picture alone and is known by its hint, as tooltip and accessible name.
QAction *barKnopf(QToolBar *leiste, const QString &name, const QString &caption,
                  const QString &hinweis, int bild) {
    // Without a caption the hint becomes the action's text, so the icon-only button still has a
    // name. The button style is only set when the toolbar made a tool button for the action.
    QAction *knopf =
        leiste->addAction(TDM_Lookup::ImageList_Basis(bild), caption.isEmpty() ? hinweis : caption);
    knopf->setObjectName(name);
    knopf->setToolTip(hinweis);
    if (auto *w = qobject_cast<QToolButton *>(leiste->widgetForAction(knopf)))
        w->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextBesideIcon);
    return knopf;
}

// A pick list that shows its chosen entry centred.
class ZentrierteAuswahl : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The frame and arrow are drawn with the text cleared, so the style does not draw it
    // left-aligned. The saved text is then drawn centred in the edit field and cut off at the
    // right when it is too wide.
    void paintEvent(QPaintEvent *) override {
        QStylePainter maler(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QString text = opt.currentText;
        opt.currentText.clear();
        maler.drawComplexControl(QStyle::CC_ComboBox, opt);
        maler.drawControl(QStyle::CE_ComboBoxLabel, opt);
        const QRect feld =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        maler.drawItemText(feld, Qt::AlignCenter, palette(), isEnabled(),
                           fontMetrics().elidedText(text, Qt::ElideRight, feld.width()),
                           QPalette::ButtonText);
    }
};

// The first characters of a line from position `ab` on, at most 20.
QString zeilenRest(const QString &zeile, int ab) {
    // Gives the limit of a pre-filter line: "@Top 500" read from position 4 gives " 500", which
    // trims to "500". "@SelectTop" is read from position 10.
    return zeile.mid(ab, 20).trimmed();
}

// A NUL cannot travel inside a statement's text, where the driver puts bound
// values: a quick filter holding one is refused, with its caption, before the
// list is touched.
bool filterTexteSendbar(const QList<TFilterRecord> &filter) {
    // Only line edits are checked. The first field that holds a NUL stops the check, so only one
    // warning is shown.
    for (const TFilterRecord &rec : filter) {
        const auto *edit = qobject_cast<const QLineEdit *>(rec.aObject);
        if (!edit || !edit->text().contains(QChar(0)))
            continue;
        Meldung_Warnung(QStringLiteral("Der Filter „%1“ enthält ein Nullzeichen, nach dem nicht "
                                       "gesucht werden kann. Bitte das Zeichen entfernen.")
                            .arg(edit->accessibleName()));
        return false;
    }
    return true;
}

} // namespace

// The state of one filter run, filled by Filtern_Objekt one record at a time. The zeilen become
// the statement's lines, and nummern is passed to every condition that the run builds.
struct TForm_Basis_MDI_Grid::Lauf {
    QStringList zeilen;
    TParameterNummern nummern;
    QList<QPair<QString, QString>> parameter;
    QString topGrenze;    // from an "@Top" line: a limit where the text holds "@Top@"
    QString selectGrenze; // from an "@SelectTop" line: a limit on the whole statement
};

// The order matters. Gitter_Verbinden needs the cell field from Leiste_Bauen and the view and menu
// from Gitter_Bauen. Zeitgeber_Bauen connects the filter tree made by Filter_Bauen. The status
// panels come from the base constructor.
TForm_Basis_MDI_Grid::TForm_Basis_MDI_Grid(const QString &komponentenName, QWidget *parent)
    : TForm_Basis_MDI(komponentenName, parent) {
    Leiste_Bauen();
    Gitter_Bauen();
    Gitter_Verbinden();
    Filter_Bauen();
    Zeitgeber_Bauen();
    // The status bar shows the empty list until the first run.
    View_Basis_SelectionChanged();
}

TForm_Basis_MDI_Grid::~TForm_Basis_MDI_Grid() = default;

// ---- the window's parts

void TForm_Basis_MDI_Grid::Leiste_Bauen() {
    // Each entry points to the member that receives its action, so a single loop creates and
    // stores all eight buttons.
    struct Knopf {
        QAction *TForm_Basis_MDI_Grid::*feld;
        QString name, caption, hinweis;
        int bild;
        bool trennerDavor;
    };
    const Knopf knoepfe[] = {
        {&TForm_Basis_MDI_Grid::BarButton_Neu, QStringLiteral("BarButton_Neu"),
         QStringLiteral("Neu"), QStringLiteral("Neu"), Bilder::Neu, false},
        {&TForm_Basis_MDI_Grid::BarButton_Delete, QStringLiteral("BarButton_Delete"),
         QStringLiteral("Löschen"), QStringLiteral("Objekt löschen"), Bilder::Loeschen, false},
        {&TForm_Basis_MDI_Grid::BarButton_Refresh, QStringLiteral("BarButton_Refresh"),
         QStringLiteral("Aktualisieren"), QStringLiteral("Daten aktualisieren (F5)"),
         Bilder::Aktualisieren, true},
        {&TForm_Basis_MDI_Grid::BarButton_Excel,
         QStringLiteral("BarButton_Excel"),
         {},
         QStringLiteral("Tabelle nach EXCEL exportieren"),
         Bilder::Excel,
         false},
        {&TForm_Basis_MDI_Grid::BarButton_Grid_AutoHigh,
         QStringLiteral("BarButton_Grid_AutoHigh"),
         {},
         QStringLiteral("Zeilenhöhe in der Tabelle automatisch anpassen"),
         Bilder::Zeilenhoehe,
         false},
        {&TForm_Basis_MDI_Grid::BarButton_Grid_Expand,
         QStringLiteral("BarButton_Grid_Expand"),
         {},
         QStringLiteral("Tablle aufklappen"),
         Bilder::Aufklappen,
         false},
        {&TForm_Basis_MDI_Grid::BarButton_Grid_Collapse,
         QStringLiteral("BarButton_Grid_Collapse"),
         {},
         QStringLiteral("Tablle zuklappen"),
         Bilder::Zuklappen,
         false},
        {&TForm_Basis_MDI_Grid::BarButton_Grid_FindPanel,
         QStringLiteral("BarButton_Grid_FindPanel"),
         {},
         QStringLiteral("Suchfenster für Hauptgitter"),
         Bilder::Suchfenster,
         false},
    };

    // On its own row at the top.
    Basis_Bar_Grid = new QToolBar(DockSite);
    Basis_Bar_Grid->setObjectName(QStringLiteral("Basis_Bar_Grid"));
    Basis_Bar_Grid->setAllowedAreas(Qt::TopToolBarArea);
    Basis_Bar_Grid->setFloatable(false);
    // The break puts the bar on a row of its own below any toolbar already at the top.
    DockSite->addToolBarBreak(Qt::TopToolBarArea);
    DockSite->addToolBar(Qt::TopToolBarArea, Basis_Bar_Grid);
    for (const Knopf &k : knoepfe) {
        if (k.trennerDavor)
            Basis_Bar_Grid->addSeparator();
        // Stores the new action in the member that the entry names.
        this->*k.feld = barKnopf(Basis_Bar_Grid, k.name, k.caption, k.hinweis, k.bild);
    }
    // New and delete are the list's own: it shows them when it has them.
    BarButton_Neu->setVisible(false);
    BarButton_Delete->setVisible(false);
    // All six buttons share gridBarKnopf, which decides what to do from the button that was passed
    // in.
    for (QAction *knopf :
         {BarButton_Refresh, BarButton_Excel, BarButton_Grid_AutoHigh, BarButton_Grid_Expand,
          BarButton_Grid_Collapse, BarButton_Grid_FindPanel})
        connect(knopf, &QAction::triggered, this, [this, knopf] { gridBarKnopf(knopf); });
    // F5 anywhere in the window, before its controls see the key.
    BarButton_Refresh->setShortcut(Qt::Key_F5);
    // This context only works for an action added to a widget. It is added to the window, so F5
    // fires wherever the focus is inside the window.
    BarButton_Refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(BarButton_Refresh);
    Basis_Bar_Grid->addSeparator();
    // Shows the text of the last clicked cell, as set in Gitter_Verbinden. Its toolbar action gets
    // a name so that FormCreate can find it and hide it.
    BarEditItem_CellAuswahl = Zellen_Textfeld(Basis_Bar_Grid, 208);
    Basis_Bar_Grid->addWidget(BarEditItem_CellAuswahl)
        ->setObjectName(QStringLiteral("BarEditItem_CellAuswahl_Item"));
}

void TForm_Basis_MDI_Grid::Gitter_Bauen() {
    // The grid takes all the spare height (stretch 1) and the navigator sits below it, with no
    // margins.
    auto *flaeche = new QVBoxLayout(lc_BasisForm);
    flaeche->setContentsMargins(0, 0, 0, 0);
    flaeche->setSpacing(0);
    Grid_Basis = new Grid(lc_BasisForm);
    Grid_Basis->setObjectName(QStringLiteral("Grid_Basis"));
    View_Basis_ = Grid_Basis->addView(new GridView);
    View_Basis_->setObjectName(QStringLiteral("View_Basis_"));
    // Owned by the window. It holds copies of the query's rows and is read-only in the grid.
    ds_Form = new GridRowsModel(this);
    View_Basis_->setSourceModel(ds_Form);
    View_Basis_->setEditable(false);
    View_Basis_->setSelectionTicks(true);
    View_Basis_->setFilterRowVisible(true);
    View_Basis_->setHeaderFilterEnabled(true);
    View_Basis_->setFindPanelVisible(false);
    View_Basis_->setColumnSortingEnabled(true);
    View_Basis_->setHeaderStyle(TDM_Lookup::StyleRepository_Grid(QStringLiteral("stTableHeader")));
    View_Basis_->setGroupRowStyle(
        TDM_Lookup::StyleRepository_Grid(QStringLiteral("stTableDetailsHeader")));
    View_Basis_->setFilterBoxStyle(TDM_Lookup::StyleRepository_Grid(QStringLiteral("stRedFont")));
    flaeche->addWidget(Grid_Basis, 1);
    Navigator_Basis = new GridNavigator(lc_BasisForm);
    Navigator_Basis->setObjectName(QStringLiteral("Navigator_Basis"));
    Navigator_Basis->standardKnoepfeHinzufuegen();
    Navigator_Basis->setView(View_Basis_);
    Navigator_Info = Navigator_Basis->info();
    flaeche->addWidget(Navigator_Basis);
    PopupMenu_BasisGrid = new QMenu(this);
    PopupMenu_BasisGrid->setObjectName(QStringLiteral("PopupMenu_BasisGrid"));
}

void TForm_Basis_MDI_Grid::Gitter_Verbinden() {
    QTreeView *tabelle = View_Basis_->treeView();
    // The menu only opens once it has entries; descendants add them through Menue_Eintrag.
    tabelle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabelle, &QWidget::customContextMenuRequested, this, [this, tabelle](const QPoint &p) {
        if (!PopupMenu_BasisGrid->isEmpty())
            PopupMenu_BasisGrid->popup(tabelle->viewport()->mapToGlobal(p));
    });
    // Entering the grid makes it the active grid, which the toolbar buttons other than Refresh and
    // the find panel act on.
    connect(Grid_Basis, &Grid::entered, this, [this] { Grid_Basis_Enter(Grid_Basis); });
    connect(View_Basis_, &GridView::selectionChanged, this,
            &TForm_Basis_MDI_Grid::View_Basis_SelectionChanged);
    connect(View_Basis_, &GridView::cellClicked, this,
            [this](int, int, const QString &text) { BarEditItem_CellAuswahl->setText(text); });
}

// Starts with its own name as its text; SetzteSchnellFilter clears it. The clear button is
// remembered for each edit, so registration can connect it to that field.
QLineEdit *TForm_Basis_MDI_Grid::Filterfeld(const QString &name) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setText(name);
    QAction *knopf = edit->addAction(TDM_Lookup::ImageList_Basis(Bilder::Filter_Loeschen),
                                     QLineEdit::TrailingPosition);
    knopf->setToolTip(QStringLiteral("Filter löschen"));
    m_leerenKnoepfe.insert(edit, knopf);
    return edit;
}

void TForm_Basis_MDI_Grid::Filter_Bauen() {
    // Gives the filter panel a width of 201 pixels.
    DockSite->resizeDocks({DockPanel_Basis_Left_1}, {201}, Qt::Horizontal);
    lc_BasisFilter = new QWidget(DockPanel_Basis_Left_1);
    lc_BasisFilter->setObjectName(QStringLiteral("lc_BasisFilter"));
    DockPanel_Basis_Left_1->setWidget(lc_BasisFilter);
    VorFilter_1 = new ZentrierteAuswahl;
    VorFilter_1->setObjectName(QStringLiteral("VorFilter_1"));
    VorFilter_1->setEditable(false);
    VorFilter_1->setMaxVisibleItems(20);
    // It has no caption; without a name a screen reader reads only the chosen entry, or nothing.
    VorFilter_1->setAccessibleName(QStringLiteral("Vorfilter"));
    li_VorFilter_1 =
        new LayoutItem(QStringLiteral("li_VorFilter_1"), {}, VorFilter_1, lc_BasisFilter);
    FilterText_1 = Filterfeld(QStringLiteral("FilterText_1"));
    FilterText_2 = Filterfeld(QStringLiteral("FilterText_2"));
    FilterText_3 = Filterfeld(QStringLiteral("FilterText_3"));
    li_FilterText_1_Basis = new LayoutItem(QStringLiteral("li_FilterText_1_Basis"),
                                           QStringLiteral("Filter1"), FilterText_1, lc_BasisFilter);
    li_Filtertext_2 = new LayoutItem(QStringLiteral("li_Filtertext_2"), QStringLiteral("Filter2"),
                                     FilterText_2, lc_BasisFilter, Qt::Vertical);
    li_FilterText_3 = new LayoutItem(QStringLiteral("li_FilterText_3"), QStringLiteral("Filter3"),
                                     FilterText_3, lc_BasisFilter, Qt::Vertical);
    lg_TreeList = new QWidget(lc_BasisFilter);
    lg_TreeList->setObjectName(QStringLiteral("lg_TreeList"));
    auto *baumFlaeche = new QVBoxLayout(lg_TreeList);
    baumFlaeche->setContentsMargins(0, 0, 0, 0);
    TreeList_FilterBaum = new QTreeWidget(lg_TreeList);
    TreeList_FilterBaum->setObjectName(QStringLiteral("TreeList_FilterBaum"));
    TreeList_FilterBaum->setColumnCount(5);
    TreeList_FilterBaum->setHeaderHidden(true);
    TreeList_FilterBaum->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Four of the five columns are hidden, leaving one shown.
    for (int spalte : {FB_Typ, FB_ID, FB_SQL_on, FB_SQL_off})
        TreeList_FilterBaum->setColumnHidden(spalte, true);
    baumFlaeche->addWidget(TreeList_FilterBaum);
    // Every item stays hidden until the list registers it.
    auto *filter = new QVBoxLayout(lc_BasisFilter);
    // Filter_Beschriften shows an item when the list registers it. The stretch at the end keeps
    // the visible items at the top of the panel.
    for (QWidget *item :
         std::initializer_list<QWidget *>{li_VorFilter_1, li_FilterText_1_Basis, li_Filtertext_2,
                                          li_FilterText_3, lg_TreeList}) {
        filter->addWidget(item);
        item->hide();
    }
    filter->addStretch(1);
}

void TForm_Basis_MDI_Grid::Zeitgeber_Bauen() {
    // The first load passes false, so no earlier selection is restored.
    Timer_FirstStart = new QTimer(this);
    Timer_FirstStart->setObjectName(QStringLiteral("Timer_FirstStart"));
    Timer_FirstStart->setInterval(500);
    // The first load 500 ms after the list enabled it, not anywhere within 5 % of that.
    Timer_FirstStart->setTimerType(Qt::PreciseTimer);
    Timer_FirstStart->setSingleShot(true);
    connect(Timer_FirstStart, &QTimer::timeout, this, [this] { MyRefreshForm(false); });
    // Restarted on every change, so several ticks in the tree within 500 ms lead to one run, which
    // keeps the selection. Changes made while the tree's tag is -1 start nothing.
    Timer_FilterBaum = new QTimer(this);
    Timer_FilterBaum->setObjectName(QStringLiteral("Timer_FilterBaum"));
    Timer_FilterBaum->setInterval(500);
    Timer_FilterBaum->setSingleShot(true);
    connect(Timer_FilterBaum, &QTimer::timeout, this, [this] { MyRefreshForm(true); });
    connect(TreeList_FilterBaum, &QTreeWidget::itemChanged, this, [this] {
        if (Komponente_Tag(TreeList_FilterBaum) != -1)
            Timer_FilterBaum->start();
    });
}

// The base chain runs first, then the filter control and the tree group are registered with the
// layout files. The filter list is emptied so that the descendant's registrations start at index
// 0. With the custom bar off, only Refresh and the find-panel button stay visible.
void TForm_Basis_MDI_Grid::FormCreate() {
    TForm_Basis_MDI::FormCreate();
    Layout_Anmelden(FormKomponentenArt::LayoutControl, lc_BasisFilter);
    Layout_Anmelden(FormKomponentenArt::LayoutGruppe, lg_TreeList);
    FilterObjectList.clear();
    if (FormRecord.CustomGridBar_Off) {
        for (QAction *knopf : {BarButton_Excel, BarButton_Grid_AutoHigh, BarButton_Grid_Expand,
                               BarButton_Grid_Collapse})
            knopf->setVisible(false);
        // QToolBar::addWidget made this action as a child of the bar, so it can be found by name.
        Basis_Bar_Grid->findChild<QAction *>(QStringLiteral("BarEditItem_CellAuswahl_Item"))
            ->setVisible(false);
    }
}

// The timers stop first, so that no pending load runs against the cleared filters or the released
// query. After that the base writes the user's layout and releases the files.
void TForm_Basis_MDI_Grid::FormCloseQuery() {
    Timer_FirstStart->stop();
    Timer_FilterBaum->stop();
    FilterObjectList.clear();
    DataSet_Anhang.clear();
    Q_Form.finish();
    m_offen = false;
    TForm_Basis_MDI::FormCloseQuery();
}

// ---- registration

void TForm_Basis_MDI_Grid::SetzteVorFilter_Clear(QComboBox *aVF) {
    // Empties the entries, and, through VorFilter_Setzen with no text, their lines too.
    aVF->clear();
    VorFilter_Setzen(aVF, {});
}

void TForm_Basis_MDI_Grid::SetzteVorFilter(QComboBox *aVF, const QString &aName,
                                           const QString &aSQL) {
    VorFilter_Add(aVF, aName, aSQL);
}

QAction *TForm_Basis_MDI_Grid::Filter_LeerenKnopf(const QLineEdit *edit) const {
    return m_leerenKnoepfe.value(edit);
}

// index is the position the new record will take, stored as "Tag" so a handler can find its
// record. A line edit loses its placeholder text, gets the clear button, an optional mask, yellow
// while edited and the event filter for Enter and focus. A combo without entries is recorded but
// gets no tag and no handler.
void TForm_Basis_MDI_Grid::SetzteSchnellFilter(QObject *aObject, const QString &aSQL,
                                               const QString &aFieldName, QChar aArt,
                                               int aComboBoyItemIndex) {
    const int index = int(FilterObjectList.size());
    if (auto *edit = qobject_cast<QLineEdit *>(aObject)) {
        edit->clear();
        if (QAction *knopf = Filter_LeerenKnopf(edit)) {
            knopf->setToolTip(QStringLiteral("Leeren"));
            knopf->setVisible(true);
            connect(knopf, &QAction::triggered, this,
                    [this, edit] { Filter_Schnell_Properties_ButtonClick(edit); });
        }
        // 'N' allows digits only. 'D' allows day/month/year: "17/12/26" and "5/3/2026" fit,
        // "32/1/26" does not.
        if (aArt == u'D' || aArt == u'N') {
            const QString muster = aArt == u'N'
                                       ? QStringLiteral("\\d+")
                                       : QStringLiteral("([012]?[1-9]|[123]0|31)/(0?[1-9]|1[012])/"
                                                        "([123][0-9])?[0-9][0-9]");
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(muster), edit));
            Maskenfehler_Zeigen(edit, aArt);
        }
        connect(edit, &QLineEdit::textChanged, this,
                [edit] { FilterEdit_Setzte_Farbe(edit, Farben[Farbe::Gelb]); });
        edit->installEventFilter(this);
        edit->setProperty("Tag", index);
    } else if (auto *combo = qobject_cast<QComboBox *>(aObject); combo && combo->count() > 0) {
        if (!aSQL.isEmpty())
            VorFilter_Setzen(combo, aSQL);
        combo->setProperty("Tag", index);
        // The starting entry is set before the handler is connected, so choosing it does not run a
        // filter.
        combo->setCurrentIndex(aComboBoyItemIndex);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo] { VorFilter_Properties_EditValueChanged(combo); });
    }
    FilterObjectList << TFilterRecord{aObject, aSQL, aFieldName, aComboBoyItemIndex};
}

// ---- filter run

void TForm_Basis_MDI_Grid::Filtern_Objekt(const TFilterRecord &rec, Lauf &lauf) {
    // Each registered control adds at most one line to the run, or sets a row limit instead.
    QString zeile;
    // A date edit is a line edit too: it is asked first.
    if (auto *datum = qobject_cast<DatumEdit *>(rec.aObject)) {
        // The date is passed as ISO text. A date that is still refused adds nothing, and an empty
        // date passes an empty text to the condition.
        if (!datum->fehler().isEmpty()) // a date still refused filters nothing
            return;
        FilterEdit_Setzte_Farbe(datum, fensterFarbe());
        // ISO, which the server reads the same whatever its DateStyle.
        const QVariant wert = datum->wert();
        const TFilterBedingung bedingung = Filter_ErzeugeBedingung(
            rec.SQL, wert.isNull() ? QString() : wert.toDate().toString(Qt::ISODate), lauf.nummern);
        zeile = bedingung.text;
        lauf.parameter += bedingung.parameter;
    } else if (auto *edit = qobject_cast<QLineEdit *>(rec.aObject)) {
        // A masked value that does not fit is skipped. The field stays yellow, which shows that
        // its value was not applied.
        if (edit->validator() && !edit->hasAcceptableInput())
            return;
        FilterEdit_Setzte_Farbe(edit, fensterFarbe());
        const TFilterBedingung bedingung =
            Filter_ErzeugeBedingung(rec.SQL, edit->text().trimmed(), lauf.nummern);
        zeile = bedingung.text;
        lauf.parameter += bedingung.parameter;
    } else if (auto *combo = qobject_cast<QComboBox *>(rec.aObject);
               combo && combo->currentIndex() >= 0) {
        // The chosen entry's line is used; an index past the stored lines gives none. A "@Top" or
        // "@SelectTop" line sets a limit instead of a condition. A later combo overwrites the
        // limit of an earlier one.
        const QStringList zeilen = VorFilter_Zeilen(combo);
        if (combo->currentIndex() < zeilen.size())
            zeile = zeilen[combo->currentIndex()];
        if (zeile.startsWith(QStringLiteral("@Top"), Qt::CaseInsensitive)) {
            lauf.topGrenze = zeilenRest(zeile, 4);
            zeile.clear();
        } else if (zeile.startsWith(QStringLiteral("@SelectTop"), Qt::CaseInsensitive)) {
            lauf.selectGrenze = zeilenRest(zeile, 10);
            zeile.clear();
        }
    }
    if (!zeile.isEmpty())
        lauf.zeilen << zeile;
}

// The NUL check runs before the lock, so a refused run shows no busy picture. The lock lasts until
// the end of the method, including expanding the groups.
void TForm_Basis_MDI_Grid::Filtern() {
    if (!filterTexteSendbar(FilterObjectList))
        return;
    GitterSperre sperre(GridList);
    Q_Form.finish();
    m_offen = false;

    Lauf lauf;
    lauf.zeilen << FormRecord.SQL_BasisGrid;
    for (const TFilterRecord &rec : std::as_const(FilterObjectList))
        Filtern_Objekt(rec, lauf);
    FilterBaum_SQLErzeugen(TreeList_FilterBaum, lauf.zeilen);
    lauf.zeilen << FormRecord.SQL_OrderBy;
    // Row limits of pre-filter lines: PostgreSQL limits after ORDER BY.
    QString sql = lauf.zeilen.join(CrLf);
    QString grenze =
        sql.contains(QStringLiteral("@Top@"), Qt::CaseInsensitive) ? lauf.topGrenze : QString();
    sql.remove(QStringLiteral("@Top@"), Qt::CaseInsensitive);
    if (!lauf.selectGrenze.isEmpty())
        grenze = lauf.selectGrenze;
    if (!grenze.isEmpty())
        sql += CrLf + QStringLiteral("limit ") + grenze;

    m_sql = sql;
    m_parameter = lauf.parameter;
    Q_Form_Oeffnen();
    Filtern_afterOpen();
    if (!View_Basis_->groupColumns().isEmpty())
        View_Basis_->expandAll();
}

// A new query is made for each read. When prepare fails, the values are still bound but exec is
// not called, and false lets the caller try once more.
bool TForm_Basis_MDI_Grid::Q_Form_Lesen() {
    const SQL_Anweisung anweisung;
    Q_Form = SQL_Neue_Abfrage();
    // Scrollable: the whole result arrives at once and the grid reads it from libpq.
    Q_Form.setForwardOnly(false);
    if (m_parameter.isEmpty()) {
        // Nothing to bind: one round trip, where a prepared statement takes
        // three (prepare, execute, release).
        return Q_Form.exec(m_sql);
    }
    bool ok = Q_Form.prepare(m_sql);
    for (const auto &[name, wert] : std::as_const(m_parameter))
        Q_Form.bindValue(name, wert);
    return ok && Q_Form.exec();
}

// A second read happens only when SQL_Nochmal_Lesen accepts the error. If it fails too, the grid
// is emptied and the window's object name is shown with the error. m_offen becomes true only after
// the rows are copied.
void TForm_Basis_MDI_Grid::Q_Form_Oeffnen() {
    // The list only reads: after a lost connection it reads once more.
    if (Q_Form_Lesen() || (SQL_Nochmal_Lesen(Q_Form.lastError()) && Q_Form_Lesen())) {
        ds_Form->fill(Q_Form); // clears the query: the grid holds the rows, the driver none
        m_offen = true;
        Q_Basis_AfterOpen();
    } else {
        ds_Form->clear();
        Meldung_Fehler(QStringLiteral("FormSQL: ") + objectName() + CrLf +
                       SQL_Fehlermeldung(Q_Form.lastError()));
    }
}

// Nothing runs before the first filter run has set m_sql. The last statement runs again with the
// same parameters, and the filters are not read again. The lock's scope ends before expanding and
// marking, so the busy picture is gone by then.
void TForm_Basis_MDI_Grid::Q_Form_Neu_Lesen() {
    if (m_sql.isEmpty())
        return;
    const QList<int> schluessel = markierteSchluessel();
    {
        GitterSperre sperre(GridList);
        Q_Form.finish();
        m_offen = false;
        Q_Form_Oeffnen();
    }
    if (!View_Basis_->groupColumns().isEmpty())
        View_Basis_->expandAll();
    markieren(schluessel, true);
}

// Keys are only taken from an open list, since the rows of a failed run say nothing. Updates are
// paused while the focus and selection are restored, so the tree repaints once. Attached models
// are reselected only when their query is active. MyRefreshForm2 runs last.
void TForm_Basis_MDI_Grid::MyRefreshForm(bool mitSelection) {
    const QList<int> schluessel = m_offen ? markierteSchluessel() : QList<int>();
    Filtern();
    if (View_Basis_->viewRowCount() > 0) {
        QTreeView *tabelle = View_Basis_->treeView();
        tabelle->setUpdatesEnabled(false);
        markieren(schluessel, mitSelection);
        Grid_Basis_Enter(Grid_Basis);
        tabelle->setUpdatesEnabled(true);
    }
    for (QSqlTableModel *anhang : std::as_const(DataSet_Anhang))
        if (anhang && anhang->query().isActive())
            anhang->select();
    MyRefreshForm2();
}

// The focused key comes first and the other selected keys follow, with the focused one not
// repeated. For example, focus 7 with rows 7, 9 and 12 selected gives [7, 9, 12]. A key of 0 or
// less counts as no record.
QList<int> TForm_Basis_MDI_Grid::markierteSchluessel() const {
    QList<int> schluessel;
    const int fokus = Q_Form_Schluessel();
    if (fokus <= 0)
        return schluessel;
    schluessel << fokus;
    const int feld = ds_Form->fieldIndex(QStringLiteral("lfdnr"));
    for (const QModelIndex &i : View_Basis_->treeView()->selectionModel()->selectedRows()) {
        const int zeile = View_Basis_->proxy()->sourceRow(i);
        const int satz = zeile >= 0 ? ds_Form->value(zeile, feld).toInt() : 0;
        if (satz > 0 && satz != fokus)
            schluessel << satz;
    }
    return schluessel;
}

// If the focused record is gone, or when mitSelection is false, only the focus step runs. Rows
// that the proxy filters out give an invalid index and are skipped. Each row is selected across
// its full width and added, so the focused row stays selected.
void TForm_Basis_MDI_Grid::markieren(const QList<int> &schluessel, bool mitSelection) {
    // The focused record gone, nothing is restored.
    if (schluessel.isEmpty() ||
        !View_SucheUndMarkiere(View_Basis_, QStringLiteral("lfdnr"), schluessel.first()) ||
        !mitSelection || schluessel.size() == 1)
        return;
    const QSet<int> weitere(schluessel.begin() + 1, schluessel.end());
    const int feld = ds_Form->fieldIndex(QStringLiteral("lfdnr"));
    QItemSelection auswahl;
    for (int zeile = 0; zeile < ds_Form->rowCount(); ++zeile) {
        if (!weitere.contains(ds_Form->value(zeile, feld).toInt()))
            continue;
        const QModelIndex i = View_Basis_->proxy()->indexOfSourceRow(zeile);
        if (i.isValid())
            auswahl.select(i, i.siblingAtColumn(View_Basis_->proxy()->columnCount() - 1));
    }
    View_Basis_->treeView()->selectionModel()->select(auswahl, QItemSelectionModel::Select |
                                                                   QItemSelectionModel::Rows);
}

// Returns an empty value when there is no current row or the field is unknown.
QVariant TForm_Basis_MDI_Grid::Q_Form_Feld(const QString &feld) const {
    const int zeile = View_Basis_->currentRecord();
    const int spalte = ds_Form->fieldIndex(feld);
    if (zeile < 0 || zeile >= ds_Form->rowCount() || spalte < 0)
        return {};
    return ds_Form->value(zeile, spalte);
}

QString TForm_Basis_MDI_Grid::Q_Form_Text(const QString &feld) const {
    const QVariant wert = Q_Form_Feld(feld);
    return wert.isNull() ? QString() : wert.toString();
}

// An empty value becomes 0, which is why callers treat 0 or less as no record.
int TForm_Basis_MDI_Grid::Q_Form_Schluessel() const {
    return Q_Form_Feld(QStringLiteral("lfdnr")).toInt();
}

// ---- the list's definition

void TForm_Basis_MDI_Grid::Ansicht_Setzen(const TListenAnsicht &ansicht) {
    // The Navigatorknoepfe setting shows or hides the navigator buttons at positions 0, 1, 4 and 5
    // together.
    View_Basis_->setMultiSelect(!ansicht.Einzelauswahl);
    View_Basis_->setFindPanelVisible(ansicht.Suchfeld);
    View_Basis_->setFilterRowVisible(ansicht.Filterzeile);
    View_Basis_->setFooterVisible(ansicht.Fusszeile);
    for (int nummer : {0, 1, 4, 5})
        Navigator_Basis->knopf(nummer)->setVisible(ansicht.Navigatorknoepfe);
}

// Each column is copied so its header picture can be set without changing the caller's list.
void TForm_Basis_MDI_Grid::Spalten_Setzen(const QList<TListenSpalte> &spalten) {
    for (TListenSpalte s : spalten) {
        s.spalte.headerIcon = bildOderKeins(s.bild);
        View_Basis_->addColumn(s.spalte);
    }
}

// With links set, the caption sits beside the control instead of above it. A non-empty caption
// also becomes the control's accessible name.
void TForm_Basis_MDI_Grid::Filter_Beschriften(LayoutItem *item, const QString &caption, int bild,
                                              const QString &hinweis, bool links) {
    item->setCaption(caption);
    item->setCaptionImage(bildOderKeins(bild));
    item->setToolTip(hinweis);
    if (links)
        item->setOrientation(Qt::Horizontal);
    if (!caption.isEmpty())
        item->control()->setAccessibleName(caption);
    item->show();
}

// Every call adds another connection to the button.
void TForm_Basis_MDI_Grid::Knopf_Zeigen(QAction *knopf, std::function<void()> klick) {
    knopf->setVisible(true);
    connect(knopf, &QAction::triggered, this, std::move(klick));
}

QAction *TForm_Basis_MDI_Grid::Menue_Eintrag(QMenu *menue, const QString &name,
                                             const QString &caption, int bild,
                                             std::function<void(QAction *)> klick) {
    QAction *eintrag = menue->addAction(bildOderKeins(bild), caption);
    eintrag->setObjectName(name);
    // The handler receives the entry itself.
    connect(eintrag, &QAction::triggered, this, [klick, eintrag] { klick(eintrag); });
    return eintrag;
}

// Keys are stored as trimmed text, so the key 5 gives "5". A repeated key keeps the later text.
// Without DM_Lookup the result is empty.
QHash<QString, QString> TForm_Basis_MDI_Grid::Lookup_Texte(const QString &rep) {
    QHash<QString, QString> texte;
    if (DM_Lookup)
        for (const LookupEintrag &e : DM_Lookup->Rep(rep).eintraege())
            texte.insert(e.schluessel.toString().trimmed(), e.text);
    return texte;
}

// Nothing happens without a focused record or without the user's yes. The procedure answers with a
// text: "ok" reloads the list, and any other text is shown as a warning.
void TForm_Basis_MDI_Grid::Satz_Loeschen(const QString &name, const QString &prozedur,
                                         const QString &task, const QString &schluesselName) {
    const int schluessel = Q_Form_Schluessel();
    if (schluessel <= 0 || !Frage_Loeschen(name))
        return;
    const auto antwort = F_SP_Return(prozedur, task, schluesselName, {schluessel},
                                     QStringLiteral("SP-Fehler"), QStringLiteral("ReturnStr"));
    if (!antwort)
        return; // the call's error box has been shown
    if (antwort->toString() == QStringLiteral("ok"))
        MyRefreshForm(false);
    else
        Meldung_Warnung(antwort->toString());
}

void TForm_Basis_MDI_Grid::Detail_Bearbeiten(int schluessel, tDetailTyp typ) {
    Detail_Bearbeiten([schluessel, typ] { return ShowModal_Detail(schluessel, typ, {}); });
}

// StillerAbbruch ends quietly. SatzFehlt means the record is gone, so after the message the list
// is reloaded as after a change.
void TForm_Basis_MDI_Grid::Detail_Bearbeiten(const std::function<bool()> &zeigen) {
    bool neuLesen = false;
    try {
        neuLesen = zeigen();
    } catch (const StillerAbbruch &) {
        return;
    } catch (const SatzFehlt &fehlt) {
        Setze_Cursor(-1);
        Meldung_Fehler(fehlt.meldung());
        neuLesen = true;
    }
    if (neuLesen)
        MyRefreshForm(false);
}

// ---- handlers

void TForm_Basis_MDI_Grid::gridBarKnopf(QAction *knopf) {
    // Refresh and the find panel work without an active grid; the other buttons need one, and the
    // row-height button also needs its active view.
    Grid *grid = FormRecord.Active_Grid;
    if (knopf == BarButton_Refresh)
        MyRefreshForm(true);
    else if (knopf == BarButton_Grid_FindPanel)
        View_Basis_->setFindPanelVisible(!View_Basis_->isFindPanelVisible());
    else if (!grid)
        return;
    else if (knopf == BarButton_Excel)
        Gitter_ExportXLSX(grid);
    else if (knopf == BarButton_Grid_AutoHigh && grid->activeView())
        View_ZellenhoeheUmschalten(grid->activeView());
    else if (knopf == BarButton_Grid_Expand)
        Gitter_Aufklappen(grid, false);
    else if (knopf == BarButton_Grid_Collapse)
        Gitter_AllesZuklappen(grid);
}

void TForm_Basis_MDI_Grid::Grid_Basis_Enter(QObject *objekt) {
    FormRecord.Active_Grid = qobject_cast<Grid *>(objekt);
}

// Counts the selected rows, for example "Selektiert: 3".
void TForm_Basis_MDI_Grid::View_Basis_SelectionChanged() {
    StatusPanel[1]->setText(QStringLiteral("Selektiert: ") +
                            QString::number(View_Basis_->selectedRowIndexes().size()));
}

// Clearing turns the field yellow through its textChanged handler, and the run that follows
// restores its colour. The run also happens when the field was already empty.
void TForm_Basis_MDI_Grid::Filter_Schnell_Properties_ButtonClick(QLineEdit *edit) {
    if (!edit->text().isEmpty())
        edit->clear();
    Filtern();
}

// A combo without a valid tag is ignored. Choosing the entry already in use runs no filter.
void TForm_Basis_MDI_Grid::VorFilter_Properties_EditValueChanged(QComboBox *combo) {
    const int index = Komponente_Tag(combo);
    if (index < 0 || index >= FilterObjectList.size())
        return;
    TFilterRecord &rec = FilterObjectList[index];
    if (combo->currentIndex() == rec.LastIndex)
        return;
    rec.LastIndex = combo->currentIndex();
    Filtern();
}

// Only line edits are handled here; they are the controls registered through SetzteSchnellFilter.
// Returning false lets the edit still receive every event.
bool TForm_Basis_MDI_Grid::eventFilter(QObject *obj, QEvent *e) {
    auto *edit = qobject_cast<QLineEdit *>(obj);
    if (!edit)
        return TForm_Basis_MDI::eventFilter(obj, e);
    if (e->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent *>(e)->key();
        if (taste == Qt::Key_Return || taste == Qt::Key_Enter)
            Filtern();
    } else if (e->type() == QEvent::FocusIn) {
        // Deferred: the click that gives the focus would undo the selection.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (e->type() == QEvent::FocusOut) {
        edit->deselect();
    }
    return false;
}
