/*
 * Provides the base of the modal edit dialogs: a QMainWindow dock site inside the dialog carries a
 * tool bar, a tab page with the main group, a button row, a hidden right dock panel and a status
 * bar with the record's number and update stamps. FormCreate must run after a subclass has built
 * its controls: it collects layout items, grids and dock panels into Komponenten and opens the
 * user's layout file and the designed standard file. On the first show the designed layout is
 * written to the standard file before the user's is read over it; a posted after-show event then
 * hides the marked dock panels, focuses the first input and settles pending layouts. Closing goes
 * through done, which checks number and date inputs, asks before dropping unsaved changes and
 * applies the close action; m_aenderungen drives the change indicator and the cancel button's
 * caption.
 */
#include "framework/Modal_Form_Basis.h"

#include "core/Data_Lookup.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/GitterUtil.h"
#include "platform/DatensatzBindung.h"
#include "platform/DatumEdit.h"
#include "platform/Grid.h"
#include "platform/IniDatei.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/StatusText.h"
#include "platform/ZahlEdit.h"
#include "platform/Zugang.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <climits>
#include <utility>

namespace {

// A button's TModalResult as an int, read by the click handler in knopfreiheBauen to accept,
// reject or pass the click on.
const char *const ModalResultEigenschaft = "merovinModalResult";
// Holds the hidden warning action of each mandatory edit, so PropertiesValidate can show or hide
// it.
const char *const PflichtFehlerEigenschaft = "merovinPflichtFehler";
const QString PflichtFehlerText = QStringLiteral("Feld darf nicht leer sein");

// Runs a layout step on the designed file instead of the user's; the swap is
// undone whatever the step throws, so the user's layout never lands in it.
class StandardTausch {
public:
    // Swapping twice restores the pointers, so between construction and destruction FormInI names
    // the standard file.
    explicit StandardTausch(RFormMoalParam &p) : m_p(p) { tauschen(); }
    ~StandardTausch() { tauschen(); }
    StandardTausch(const StandardTausch &) = delete;
    StandardTausch &operator=(const StandardTausch &) = delete;

private:
    void tauschen() { std::swap(m_p.FormInI, m_p.FormINI_Standard); }
    RFormMoalParam &m_p;
};

QPushButton *knopf(const QString &name, const QString &text, int bild, const QString &hinweis) {
    auto *b = new QPushButton(TDM_Lookup::ImageList_Basis(bild), text);
    b->setObjectName(name);
    b->setToolTip(hinweis);
    // Without auto-default, a focused button does not become the default and is not pressed by
    // Enter.
    b->setAutoDefault(false);
    return b;
}

// A bar button without a caption shows its picture and is known by its hint.
QAction *aktion(QObject *eltern, const QString &name, const QString &text, int bild,
                const QString &hinweis) {
    auto *a =
        new QAction(TDM_Lookup::ImageList_Basis(bild), text.isEmpty() ? hinweis : text, eltern);
    a->setObjectName(name);
    a->setToolTip(hinweis);
    return a;
}

// The editors whose background a style can set, by the class name their rule selects.
const char *editorKlasse(const QObject *objekt) {
    // The first matching class wins; QAbstractSpinBox covers spin boxes and date/time edits alike.
    for (const char *klasse :
         {"QLineEdit", "QAbstractSpinBox", "QComboBox", "QPlainTextEdit", "QTextEdit"})
        if (objekt && objekt->inherits(klasse))
            return klasse;
    return nullptr;
}

// The widget's own style sheet: it wins over the form's house colours.
void Edit_Setzte_Style(QWidget *edit, const char *klasse, const QColor &farbe) {
    const char *const StilFarbe = "merovinStilFarbe";
    // The colour last applied is kept on the widget, so repeated calls with the same colour skip
    // resetting the style sheet.
    if (edit->property(StilFarbe).value<QColor>() == farbe)
        return;
    edit->setProperty(StilFarbe, farbe);
    edit->setStyleSheet(
        QStringLiteral("%1 { background-color: %2; }").arg(QLatin1String(klasse), farbe.name()));
    edit->update();
}

// Answers the pending layout requests and those their answers post in turn, up
// the widget tree. Splitters and tab widgets answer each request by laying out
// and repainting everything inside them: answered one level per pass of the
// event loop after the first paint, they would paint the page again and again.
void layoutsAbschliessen() {
    // Counts layout requests as they are delivered anywhere in the application; a pass that
    // delivered none ends the loop.
    class Zaehler : public QObject {
    public:
        int anfragen = 0;
        bool eventFilter(QObject *, QEvent *ereignis) override {
            anfragen += ereignis->type() == QEvent::LayoutRequest;
            return false;
        }
    } zaehler;
    QCoreApplication::instance()->installEventFilter(&zaehler);
    // Bounded: layouts that kept asking would otherwise hold the show.
    for (int runde = 0; runde < 64; ++runde) {
        zaehler.anfragen = 0;
        // Each pass delivers the requests queued so far; requests posted while answering them are
        // left for the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (zaehler.anfragen == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&zaehler);
}

QString fehlerText(const std::exception &e) {
    // The program's own error type gives its prepared message; any other exception shows its
    // what() text.
    if (const auto *m = dynamic_cast<const MerovinFehler *>(&e))
        return m->meldung();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

TForm_Modal_Basis::TForm_Modal_Basis(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_Modal_Basis"));
    setWindowTitle(QStringLiteral("Form_Modal_Basis"));
    setSizeGripEnabled(true);

    auto *rahmen = new QVBoxLayout(this);
    rahmen->setContentsMargins(0, 0, 0, 0);
    DockSite_Basis = new QMainWindow(this);
    // Without Qt::Widget the main window would open as a top-level window instead of sitting
    // inside the dialog.
    DockSite_Basis->setWindowFlags(Qt::Widget); // QMainWindow makes itself a window otherwise
    DockSite_Basis->setObjectName(QStringLiteral("DockSite_Basis"));
    rahmen->addWidget(DockSite_Basis);

    leisteBauen();
    // The button row goes below the tab widget in the same layout that seitenBauen returns.
    knopfreiheBauen(seitenBauen());
    dockPanelBauen();
    statusleisteBauen();
    // The change button only mirrors m_aenderungen; it is enabled exactly while changes are
    // pending.
    connect(this, &TForm_Modal_Basis::aenderungenGeaendert, BarButton_Change, &QAction::setEnabled);

    // The components whose state the layout file keeps; FormCreate adds the grids and layout items
    // later.
    Komponenten = {{FormKomponentenArt::DockingManager, DockSite_Basis},
                   {FormKomponentenArt::Leiste, Bar_Basis_Modal},
                   {FormKomponentenArt::LayoutControl, lc_Basis_Modal},
                   {FormKomponentenArt::LayoutGruppe, lg_Main_Basis},
                   {FormKomponentenArt::LayoutControl, lc_Button_Basis},
                   {FormKomponentenArt::LayoutControl, lc_DockPanel_R1},
                   {FormKomponentenArt::DockPanel, DockPanel_Basis_R1}};
}

void TForm_Modal_Basis::leisteBauen() {
    Bar_Basis_Modal = new QToolBar(QStringLiteral("Bar_Basis_Modal"), DockSite_Basis);
    Bar_Basis_Modal->setObjectName(QStringLiteral("Bar_Basis_Modal"));
    DockSite_Basis->addToolBar(Qt::TopToolBarArea, Bar_Basis_Modal);
    BarButton_Change = aktion(this, QStringLiteral("BarButton_Change"), QString(),
                              Bilder::Geaendert, QStringLiteral("Änderungen vorhanden"));
    BarButton_Change->setEnabled(false);
    Bar_Basis_Modal->addAction(BarButton_Change);
    Bar_Basis_Modal->addSeparator();
    SubItem_Setup = new QToolButton(Bar_Basis_Modal);
    SubItem_Setup->setObjectName(QStringLiteral("SubItem_Setup"));
    SubItem_Setup->setText(QStringLiteral("Setup"));
    SubItem_Setup->setIcon(TDM_Lookup::ImageList_Basis(Bilder::Einstellungen));
    SubItem_Setup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SubItem_Setup->setPopupMode(QToolButton::InstantPopup);
    auto *setupMenue = new QMenu(SubItem_Setup);
    BarButton_FormReset =
        aktion(this, QStringLiteral("BarButton_FormReset"), QStringLiteral("Formular zurücksetzen"),
               Bilder::Zuruecksetzen,
               QStringLiteral("Persönliche Einstellungen vom aktuellen Formular zurücksetzen."));
    setupMenue->addAction(BarButton_FormReset);
    SubItem_Setup->setMenu(setupMenue);
    Bar_Basis_Modal->addWidget(SubItem_Setup);
    Bar_Basis_Modal->addSeparator();
    BarButton_Excel = aktion(this, QStringLiteral("BarButton_Excel"), QString(), Bilder::Excel,
                             QStringLiteral("Tabelle nach EXCEL exportieren"));
    BarButton_Grid_AutoHigh =
        aktion(this, QStringLiteral("BarButton_Grid_AutoHigh"), QString(), Bilder::Zeilenhoehe,
               QStringLiteral("Zeilenhöhe in der Tabelle automatisch anpassen"));
    Bar_Basis_Modal->addAction(BarButton_Excel);
    Bar_Basis_Modal->addAction(BarButton_Grid_AutoHigh);
    // The cell text field sits in the main bar; its bar action is kept so FormCreate can hide it
    // without a grid.
    BarEditItem_CellAuswahl = Zellen_Textfeld(Bar_Basis_Modal, 189);
    BarEditItem_CellAuswahl_Leiste = Bar_Basis_Modal->addWidget(BarEditItem_CellAuswahl);
    BarManager_BasisBar2 = new QToolBar(QStringLiteral("Bar_Basis_Custom"), DockSite_Basis);
    BarManager_BasisBar2->setObjectName(QStringLiteral("BarManager_BasisBar2"));
    DockSite_Basis->addToolBar(Qt::TopToolBarArea, BarManager_BasisBar2);
    BarManager_BasisBar2->hide();
    // All three go through BarButton_Basis_lClick, which tells them apart by sender.
    for (QAction *a : {BarButton_FormReset, BarButton_Excel, BarButton_Grid_AutoHigh})
        connect(a, &QAction::triggered, this, [this, a] { BarButton_Basis_lClick(a); });
}

QBoxLayout *TForm_Modal_Basis::seitenBauen() {
    DockPanel_Basis_Main = new QWidget(DockSite_Basis);
    DockPanel_Basis_Main->setObjectName(QStringLiteral("DockPanel_Basis_Main"));
    DockSite_Basis->setCentralWidget(DockPanel_Basis_Main);
    auto *haupt = new QVBoxLayout(DockPanel_Basis_Main);
    PageControl_Basis = new QTabWidget(DockPanel_Basis_Main);
    PageControl_Basis->setObjectName(QStringLiteral("PageControl_Basis"));
    PageControl_Basis->setTabBarAutoHide(true); // tab headers only from two pages on
    Tab_Basis_1 = new QWidget;
    Tab_Basis_1->setObjectName(QStringLiteral("Tab_Basis_1"));
    // A single tab with no caption; the tab bar stays hidden until a subclass adds a second page.
    PageControl_Basis->addTab(Tab_Basis_1, QString());
    auto *seite = new QVBoxLayout(Tab_Basis_1);
    seite->setContentsMargins(0, 0, 0, 0);
    lc_Basis_Modal = new QWidget(Tab_Basis_1);
    lc_Basis_Modal->setObjectName(QStringLiteral("lc_Basis_Modal"));
    seite->addWidget(lc_Basis_Modal);
    auto *lc = new QVBoxLayout(lc_Basis_Modal);
    lg_Main_Basis = new QGroupBox(lc_Basis_Modal);
    lg_Main_Basis->setObjectName(QStringLiteral("lg_Main_Basis"));
    new QVBoxLayout(lg_Main_Basis);
    lc->addWidget(lg_Main_Basis, 1);
    haupt->addWidget(PageControl_Basis, 1);
    return haupt;
}

void TForm_Modal_Basis::knopfreiheBauen(QBoxLayout *haupt) {
    lc_Button_Basis = new QWidget(DockPanel_Basis_Main);
    lc_Button_Basis->setObjectName(QStringLiteral("lc_Button_Basis"));
    lc_Button_Basis->setProperty("Tag", -1);
    auto *reihe = new QHBoxLayout(lc_Button_Basis);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->addStretch(1);
    Button_Uebernehmen =
        knopf(QStringLiteral("Button_Uebernehmen"), QStringLiteral("Übernehmen"),
              Bilder::Uebernehmen, QStringLiteral("geänderte Daten übernehmen/speichern"));
    Button_Cancel = knopf(QStringLiteral("Button_Cancel"), QStringLiteral("Abbrechen"),
                          Bilder::Abbrechen, QString());
    Button_OK = knopf(QStringLiteral("Button_OK"), QStringLiteral("Speichern"), Bilder::Speichern,
                      QStringLiteral("geänderte Daten speichern und Fenster schließen"));
    li_Button_Uebernehmen =
        new LayoutItem(QStringLiteral("li_Button_Uebernehmen"), QString(), Button_Uebernehmen);
    li_But_Cancel = new LayoutItem(QStringLiteral("li_But_Cancel"), QString(), Button_Cancel);
    li_But_Save = new LayoutItem(QStringLiteral("li_But_Save"), QString(), Button_OK);
    for (LayoutItem *item : {li_Button_Uebernehmen, li_But_Cancel, li_But_Save})
        reihe->addWidget(item);
    // The apply button is hidden by default and has no modal result set here; a click with mrNone
    // goes to the bar handler instead of closing.
    li_Button_Uebernehmen->hide();
    Button_ModalResult(Button_Cancel, TModalResult::mrCancel);
    Button_ModalResult(Button_OK, TModalResult::mrOk);
    for (QPushButton *b : {Button_Uebernehmen, Button_Cancel, Button_OK})
        connect(b, &QPushButton::clicked, this, [this, b] {
            switch (static_cast<TModalResult>(b->property(ModalResultEigenschaft).toInt())) {
            case TModalResult::mrOk:
                accept();
                break;
            case TModalResult::mrCancel:
                reject();
                break;
            case TModalResult::mrNone:
                BarButton_Basis_lClick(b);
                break;
            }
        });
    haupt->addWidget(lc_Button_Basis);
}

void TForm_Modal_Basis::dockPanelBauen() {
    // Hidden at the first show.
    DockPanel_Basis_R1 = new QDockWidget(DockSite_Basis);
    DockPanel_Basis_R1->setObjectName(QStringLiteral("DockPanel_Basis_R1"));
    // Tag -1 is the marker DockPanels_Ausblenden looks for.
    DockPanel_Basis_R1->setProperty("Tag", -1);
    // No features: the user can neither close, move nor float the panel.
    DockPanel_Basis_R1->setFeatures(QDockWidget::NoDockWidgetFeatures);
    lc_DockPanel_R1 = new QWidget(DockPanel_Basis_R1);
    lc_DockPanel_R1->setObjectName(QStringLiteral("lc_DockPanel_R1"));
    new QVBoxLayout(lc_DockPanel_R1);
    DockPanel_Basis_R1->setWidget(lc_DockPanel_R1);
    DockSite_Basis->addDockWidget(Qt::RightDockWidgetArea, DockPanel_Basis_R1);
}

void TForm_Modal_Basis::statusleisteBauen() {
    StatusBar_Basis = new QStatusBar(DockSite_Basis);
    StatusBar_Basis->setObjectName(QStringLiteral("StatusBar_Basis"));
    StatusBar_Basis->setSizeGripEnabled(false);
    DockSite_Basis->setStatusBar(StatusBar_Basis);
    Edit_LFDNR_Basis = new QSpinBox(StatusBar_Basis);
    Edit_LFDNR_Basis->setObjectName(QStringLiteral("Edit_LFDNR_Basis"));
    // The full non-negative int range, so any record number can be shown.
    Edit_LFDNR_Basis->setRange(0, INT_MAX);
    Edit_LFDNR_Basis->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Edit_LFDNR_Basis->setAlignment(Qt::AlignCenter);
    Edit_LFDNR_Basis->setFixedWidth(100);
    DateEdit_updated_at_Basis = new DatumEdit(StatusBar_Basis, true);
    DateEdit_updated_at_Basis->setObjectName(QStringLiteral("DateEdit_updated_at_Basis"));
    DateEdit_updated_at_Basis->setAlignment(Qt::AlignCenter);
    DateEdit_updated_at_Basis->setFixedWidth(150);
    Edit_LCB_updated_by_Basis = new LookupCombo(StatusBar_Basis);
    Edit_LCB_updated_by_Basis->setObjectName(QStringLiteral("Edit_LCB_updated_by_Basis"));
    Edit_LCB_updated_by_Basis->setFixedWidth(250);
    // Named after their fields: the status bar shows them without captions.
    Edit_LFDNR_Basis->setAccessibleName(QStringLiteral("LFDNR"));
    DateEdit_updated_at_Basis->setAccessibleName(QStringLiteral("updated_at"));
    Edit_LCB_updated_by_Basis->setAccessibleName(QStringLiteral("updated_by"));
    Edit_LFDNR_Basis->setReadOnly(true);
    DateEdit_updated_at_Basis->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_LFDNR_Basis, DateEdit_updated_at_Basis,
                                                       Edit_LCB_updated_by_Basis}) {
        // The stamps are for display only; disabling also keeps them out of the Tab chain.
        w->setEnabled(false);
        StatusBar_Basis->addWidget(w);
    }
    Label_Hinweis_Basis = new StatusText(StatusBar_Basis, StatusText::Art::Hinweis);
    Label_Hinweis_Basis->setObjectName(QStringLiteral("Label_Hinweis_Basis"));
    StatusBar_Basis->addWidget(Label_Hinweis_Basis, 1);
    // A status bar message would hide the stamps while a hint shows.
    DockSite_Basis->installEventFilter(this);
}

TForm_Modal_Basis::~TForm_Modal_Basis() {
    // Writes the user's layout once on destruction; FormDestroy guards against a second run.
    FormDestroy();
}

void TForm_Modal_Basis::Button_ModalResult(QAbstractButton *button, TModalResult ergebnis) {
    button->setProperty(ModalResultEigenschaft, static_cast<int>(ergebnis));
}

void TForm_Modal_Basis::FormCreate() {
    RFormMoalParam &p = FormRecord_Modal;
    // Collects everything below the dialog at this moment, so controls a subclass adds later are
    // not in these lists.
    Li_Liste = findChildren<LayoutItem *>();
    GridList = findChildren<Grid *>();
    DockPanelList = findChildren<QDockWidget *>();
    for (Grid *grid : std::as_const(GridList))
        Komponenten << FormKomponente{FormKomponentenArt::Gitter, grid};
    for (LayoutItem *item : std::as_const(Li_Liste))
        Komponenten << FormKomponente{FormKomponentenArt::LayoutItem, item};

    // Two files per form, named after its object name: for "Form_X" they are Form_X.ini and
    // Form_X_Standard.ini in the INI folder.
    p.FormInI = std::make_unique<IniDatei>(RLWL.INI + objectName() + QStringLiteral(".ini"));
    p.FormINI_Standard =
        std::make_unique<IniDatei>(RLWL.INI + objectName() + QStringLiteral("_Standard.ini"));
    // Marks the next show as the first, which writes the standard layout and reads the user's.
    p.FormNeu = true;
    p.CloseAction = TCloseAction::caFree;

    // The export, row-height and cell-text tools are shown only on forms that have a grid.
    const bool mitGitter = !GridList.isEmpty();
    BarButton_Excel->setVisible(mitGitter);
    BarButton_Grid_AutoHigh->setVisible(mitGitter);
    BarEditItem_CellAuswahl_Leiste->setVisible(mitGitter);

    // An icon index of 0 or below keeps the dialog's current icon.
    if (p.IconIndex > 0)
        setWindowIcon(TDM_Lookup::ImageList_Basis(p.IconIndex));

    StatusBar_Basis->setVisible(p.Status_Bar_ON);
    // The stamps are bound only when the status bar is on and a data source is given; the record
    // number's field defaults to LFDNR.
    if (p.Status_Bar_ON && p.Status_Bar_DataSource) {
        if (DM_Lookup)
            DM_Lookup->Binden(Edit_LCB_updated_by_Basis, QStringLiteral("Rep_User_All"));
        p.Status_Bar_DataSource->binde(Edit_LFDNR_Basis, p.Status_Bar_LFDNR_Field.isEmpty()
                                                             ? QStringLiteral("LFDNR")
                                                             : p.Status_Bar_LFDNR_Field);
        p.Status_Bar_DataSource->binde(DateEdit_updated_at_Basis, QStringLiteral("updated_at"));
        p.Status_Bar_DataSource->binde(Edit_LCB_updated_by_Basis, QStringLiteral("updated_by"));
    }
    PflichtfelderSetzen();
    Zugang_Benennen(this);
    Hinweise_Zeigen(this);
}

void TForm_Modal_Basis::FormDestroy() {
    // Runs once, and not at all when FormCreate never opened the layout file.
    if (m_zerstoert || !FormRecord_Modal.FormInI)
        return;
    m_zerstoert = true;
    try {
        // A write error of the program's own type is shown instead of leaving the destructor.
        inischreiben();
    } catch (const MerovinFehler &e) {
        Meldung_Fehler(e.meldung());
    }
}

// ---- layout files

void TForm_Modal_Basis::inilesen() {
    Form_LadeEinstellungen(this, Komponenten, FormRecord_Modal.FormInI.get());
    Form_LadeGroesse(this, *FormRecord_Modal.FormInI);
    TDM_Lookup::SetzeKomponentenGrundeinstellung(this);
}

void TForm_Modal_Basis::inischreiben() {
    // Writes the form's size as well and puts the file on disk.
    Form_SpeichereEinstellungen(this, Komponenten, FormRecord_Modal.FormInI.get());
}

void TForm_Modal_Basis::inischreiben_Standard() {
    // While tausch lives, inischreiben writes the current layout to the standard file instead of
    // the user's.
    StandardTausch tausch(FormRecord_Modal);
    inischreiben();
}

void TForm_Modal_Basis::DockPanels_Ausblenden() {
    for (QDockWidget *panel : std::as_const(DockPanelList))
        if (panel->property("Tag").toInt() == -1)
            panel->hide();
}

void TForm_Modal_Basis::FormReset_Frage() {
    const QString frage =
        QStringLiteral("Reset?\r\nFormular: ") + windowTitle() +
        QStringLiteral("\r\nAlle persönlichen Einstellungen vom Formular werden gelöscht.");
    if (Frage_JaNein(frage, false))
        FormReset_Modal();
}

void TForm_Modal_Basis::FormReset_Modal() {
    // The user's file is emptied and written to disk first, so the reset survives even if reading
    // the standard fails.
    FormRecord_Modal.FormInI->clear();
    FormRecord_Modal.FormInI->updateFile();
    // While tausch lives the standard file is read, size included; afterwards FormInI is the
    // user's file again.
    StandardTausch tausch(FormRecord_Modal);
    inilesen();
    Form_LadeGroesse(this, *FormRecord_Modal.FormInI);
    // Panels marked Tag -1 go hidden again, as on a first show.
    DockPanels_Ausblenden();
}

// ---- show and close

void TForm_Modal_Basis::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from minimized: not a new show
    // Every new show starts on the first page.
    PageControl_Basis->setCurrentIndex(0);
    if (FormRecord_Modal.FormNeu && FormRecord_Modal.FormInI) {
        // A layout file that cannot be written must not keep the dialog from working.
        try {
            // Must precede inilesen: the controls still hold their designed state, which reading
            // would replace with the user's.
            inischreiben_Standard();
        } catch (const MerovinFehler &e) {
            Meldung_Fehler(e.meldung());
        }
        inilesen();
    }
    // Posted so the rest runs after Qt has finished showing the dialog; event picks it up.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_FormAfterShow)));
}

bool TForm_Modal_Basis::event(QEvent *event) {
    if (event->type() != WM_FormAfterShow)
        return QDialog::event(event);
    if (FormRecord_Modal.FormNeu)
        DockPanels_Ausblenden();
    // Later shows keep the user's dock panel state and skip the layout files.
    FormRecord_Modal.FormNeu = false;
    ErstesFeld_Fokussieren();
    MyAfterShow();
    // Settles the layouts of the widgets MyAfterShow may have changed before the first paint.
    layoutsAbschliessen(); // before the first paint
    return true;
}

bool TForm_Modal_Basis::SchliessenOhneSpeichern_Frage() {
    // Enter keeps the work: only a deliberate Yes throws it away.
    return Frage_JaNein(QStringLiteral("Schließen ohne Speichern?"), true, false);
}

void TForm_Modal_Basis::ErstesFeld_Fokussieren() {
    // The first stop of the page in Tab order that takes input, not the tool bar or the buttons.
    QWidget *seite = PageControl_Basis->currentWidget();
    // Walks the focus chain from the page until it comes back round to it.
    for (QWidget *w = seite->nextInFocusChain(); w && w != seite; w = w->nextInFocusChain()) {
        const auto *zeile = qobject_cast<QLineEdit *>(w);
        // Only widgets on the page that take Tab focus, are enabled and visible; read-only line
        // edits are skipped.
        if (seite->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisible() && !(zeile && zeile->isReadOnly())) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TForm_Modal_Basis::FormCloseQuery() {
    // Only a cancel with pending changes asks; a No keeps the dialog open through a silent abort
    // that done catches.
    if (m_modalResult != TModalResult::mrOk && m_aenderungen && !SchliessenOhneSpeichern_Frage()) {
        m_modalResult = TModalResult::mrNone;
        throw StillerAbbruch();
    }
}

void TForm_Modal_Basis::done(int r) {
    // Esc and the close box arrive here as a rejection, like the cancel button.
    m_modalResult = r == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
    // An accept is held back while any number or date edit refuses its text; the dialog stays open
    // with mrNone.
    if (r == QDialog::Accepted && !EingabenPruefen()) {
        m_modalResult = TModalResult::mrNone;
        return;
    }
    try {
        FormCloseQuery();
    } catch (const StillerAbbruch &) {
        m_modalResult = TModalResult::mrNone;
        return;
    } catch (const std::exception &e) {
        m_modalResult = TModalResult::mrNone;
        Meldung_Fehler(fehlerText(e));
        return;
    }
    // A close that got past the query drops the pending changes, which also disables the change
    // button.
    setAenderungen(false);
    // FormCreate sets caFree; caNone keeps the dialog open and caMinimize only minimizes it.
    switch (FormRecord_Modal.CloseAction) {
    case TCloseAction::caNone:
        m_modalResult = TModalResult::mrNone;
        return;
    case TCloseAction::caMinimize:
        showMinimized();
        return;
    case TCloseAction::caHide:
    case TCloseAction::caFree:
        // The close query may have turned a cancel into OK (something was saved).
        QDialog::done(m_modalResult == TModalResult::mrOk ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
}

// ---- save-button state and handlers

void TForm_Modal_Basis::Speicherbutton_OnOff(const QString &aTask) {
    // Case is ignored, so "on" counts as ON; any text other than ON disables the save buttons, and
    // only OFF also clears the changes.
    const QString task = aTask.toUpper();
    const bool an = task == QStringLiteral("ON");
    // Buttons whose layout item is hidden are left untouched.
    if (!li_Button_Uebernehmen->isHidden())
        Button_Uebernehmen->setEnabled(an);
    if (!li_But_Save->isHidden())
        Button_OK->setEnabled(an);
    if (task == QStringLiteral("OFF"))
        setAenderungen(false);
    // The cancel button reads Abbrechen while changes are pending, otherwise Schließen.
    if (!li_But_Cancel->isHidden())
        Button_Cancel->setText(m_aenderungen ? QStringLiteral("Abbrechen")
                                             : QStringLiteral("Schließen"));
}

void TForm_Modal_Basis::setAenderungen(bool an) {
    // Emits only on a real change, so the change button is not toggled needlessly.
    if (m_aenderungen == an)
        return;
    m_aenderungen = an;
    emit aenderungenGeaendert(an);
}

void TForm_Modal_Basis::Q_AfterEdit_Basis() {
    setAenderungen(true);
    Speicherbutton_OnOff(QStringLiteral("ON"));
}

void TForm_Modal_Basis::Q_BeforePost_Basis(TDatenmenge &datenmenge) {
    Setze_Updated_Felder(datenmenge, 0);
}

void TForm_Modal_Basis::Grid_Basis_Enter(QObject *sender) {
    // A sender that is no grid leaves Active_Grid null, and the grid tools do nothing until a grid
    // is entered.
    FormRecord_Modal.Active_Grid = qobject_cast<Grid *>(sender);
}

void TForm_Modal_Basis::View_Basis_CellClick(const QString &anzeigeText) {
    BarEditItem_CellAuswahl->setText(anzeigeText);
}

void TForm_Modal_Basis::Edit_Editing_Yellow_Basis(QObject *sender) {
    // Only the listed editor classes turn yellow; other senders are left as they are.
    if (const char *klasse = editorKlasse(sender))
        Edit_Setzte_Style(static_cast<QWidget *>(sender), klasse, Farben[Farbe::Gelb]);
}

void TForm_Modal_Basis::Edit_EditValueChanged_Yellow_Basis(QObject *sender) {
    Edit_Editing_Yellow_Basis(sender);
}

void TForm_Modal_Basis::BarButton_Basis_lClick(QObject *sender) {
    Grid *grid = FormRecord_Modal.Active_Grid;
    // Excel export and row height act on the grid entered last; without one they do nothing.
    if (sender == BarButton_Excel && grid)
        Gitter_ExportXLSX(grid);
    else if (sender == BarButton_Grid_AutoHigh && grid && grid->activeView())
        View_ZellenhoeheUmschalten(grid->activeView());
    else if (sender == BarButton_FormReset)
        FormReset_Frage();
}

// ---- mandatory fields

void TForm_Modal_Basis::PflichtfelderSetzen() {
    for (LayoutItem *item : std::as_const(Li_Liste)) {
        auto *edit = qobject_cast<QLineEdit *>(item->control());
        // Only line edits whose caption label marks them mandatory get the check.
        if (!edit || !TDM_Lookup::Ist_Pflicht_Look(item->captionLabel()))
            continue;
        // The warning icon starts hidden and is stored on the edit for PropertiesValidate.
        QAction *symbol = edit->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                          QLineEdit::TrailingPosition);
        symbol->setToolTip(PflichtFehlerText);
        symbol->setVisible(false);
        edit->setProperty(PflichtFehlerEigenschaft, QVariant::fromValue<QObject *>(symbol));
        // Checked when the focus leaves the field (not on Enter); leaving is always allowed.
        edit->installEventFilter(this);
    }
}

bool TForm_Modal_Basis::eventFilter(QObject *watched, QEvent *event) {
    // Status tips from the dock site go to the hint label and are consumed, so the status bar
    // keeps showing the stamps.
    if (watched == DockSite_Basis && event->type() == QEvent::StatusTip) {
        Label_Hinweis_Basis->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // Focus-out of a mandatory edit only updates its icon; the event still goes on, so leaving is
    // never blocked.
    if (event->type() == QEvent::FocusOut)
        for (LayoutItem *item : std::as_const(Li_Liste))
            if (item->control() == watched && TDM_Lookup::Ist_Pflicht_Look(item->captionLabel()))
                PropertiesValidate(item);
    return QDialog::eventFilter(watched, event);
}

bool TForm_Modal_Basis::PropertiesValidate(LayoutItem *item) {
    auto *edit = qobject_cast<QLineEdit *>(item->control());
    if (!edit)
        return true;
    // Text of only blanks counts as empty.
    const bool gueltig = !edit->text().trimmed().isEmpty();
    if (auto *symbol =
            qobject_cast<QAction *>(edit->property(PflichtFehlerEigenschaft).value<QObject *>()))
        symbol->setVisible(!gueltig);
    return gueltig;
}

bool TForm_Modal_Basis::PflichtpruefungOK() {
    QStringList fehlend;
    // Every mandatory edit is validated, not only up to the first failure, so all icons are
    // updated and every missing caption is listed.
    for (LayoutItem *item : std::as_const(Li_Liste))
        if (qobject_cast<QLineEdit *>(item->control()) &&
            TDM_Lookup::Ist_Pflicht_Look(item->captionLabel()) && !PropertiesValidate(item))
            fehlend << item->caption();
    if (!fehlend.isEmpty())
        Meldung_Warnung(QStringLiteral("Pflichtangaben fehlen!\r\n\r\n") +
                        fehlend.join(QStringLiteral("\r\n")));
    return fehlend.isEmpty();
}

bool TForm_Modal_Basis::EingabenPruefen() {
    // A refused text leaves the field's earlier value in the row: saving would keep
    // the earlier value without a word.
    for (ZahlEdit *zahl : findChildren<ZahlEdit *>())
        if (!zahl->pruefen())
            return false;
    for (DatumEdit *datum : findChildren<DatumEdit *>())
        if (!datum->pruefen())
            return false;
    return true;
}
