/*
 * Base widget for MDI child windows. It builds a frame around a QMainWindow used as dock site with
 * a central area, a filter dock panel, a strip of buttons that bring hidden panels back, a hidden
 * custom tool bar and a status bar. FormCreate gathers grids, panels, tool bars and layout items
 * into the component list that FormSave works through, and opens the user's layout file and the
 * standard one. The first non-spontaneous show leads, through a posted event, to writing the
 * design arrangement to the standard file and then applying the user's file. Closing saves to the
 * user's file and releases both files.
 */
#include "framework/Form_MDI_Basis.h"

#include "core/Data_Lookup.h"
#include "core/Fehler.h"
#include "core/Format.h"
#include "core/Utils.h"
#include "platform/Grid.h"
#include "platform/IniDatei.h"
#include "platform/LayoutItem.h"
#include "platform/StatusText.h"
#include "platform/Zugang.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A docking manager whose docks and bars cannot be closed through a context menu.
class DockingManager : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
    // QMainWindow's default context menu offers toggles for its docks and bars; returning null
    // shows no menu at all.
    QMenu *createPopupMenu() override { return nullptr; }
};

// Whether the window sits in the main window's tabbed manager (the pointer is then alive).
bool imHauptManager(const QWidget *fenster) {
    // The window itself counts as well as each of its ancestors.
    for (const QWidget *w = fenster; w; w = w->parentWidget())
        if (w == RGlobal.HauptMDIManager)
            return true;
    return false;
}

void schliessKnoepfeSetzen(QTabBar *leiste) {
    // For every tab, buttons on either side are shown only while that tab is current.
    for (int i = 0; i < leiste->count(); ++i)
        for (auto seite : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *knopf = leiste->tabButton(i, seite))
                knopf->setVisible(i == leiste->currentIndex());
}

// The tabs of the main window show their close button on the active tab only.
void schliessKnopfNurAktiv() {
    // Callers reach this only after imHauptManager succeeded, so the manager exists; the first
    // QTabBar below it is used.
    QTabBar *leiste = RGlobal.HauptMDIManager->findChild<QTabBar *>();
    if (!leiste)
        return;
    // The property marks the bar as connected, so repeated shows add no second connection.
    if (!leiste->property("NurAktivSchliessen").toBool()) {
        leiste->setProperty("NurAktivSchliessen", true);
        QObject::connect(leiste, &QTabBar::currentChanged, leiste,
                         [leiste] { schliessKnoepfeSetzen(leiste); });
    }
    // Applied now as well, since no currentChanged may follow for the present state.
    schliessKnoepfeSetzen(leiste);
}

// On an edge button: the panel it shows.
const char *const PanelEigenschaft = "DockPanel";

// The panel's caption with its one button, which hides the panel.
QWidget *panelTitel(QDockWidget *panel, int bild) {
    // Replaces the dock's default title bar; the panel's own features leave it with no close
    // button.
    auto *titel = new QWidget(panel);
    titel->setObjectName(panel->objectName() + QStringLiteral("_Titel"));
    auto *zeile = new QHBoxLayout(titel);
    zeile->setContentsMargins(4, 2, 2, 2);
    auto *symbol = new QLabel(titel);
    symbol->setPixmap(TDM_Lookup::ImageList_Basis(bild).pixmap(16, 16));
    zeile->addWidget(symbol);
    zeile->addWidget(new QLabel(panel->windowTitle(), titel), 1);
    auto *verbergen = new QToolButton(titel);
    verbergen->setObjectName(panel->objectName() + QStringLiteral("_Verbergen"));
    verbergen->setIcon(titel->style()->standardIcon(QStyle::SP_DockWidgetCloseButton));
    verbergen->setAutoRaise(true);
    verbergen->setToolTip(QStringLiteral("Ausblenden"));
    verbergen->setAccessibleName(QStringLiteral("Ausblenden"));
    // Hiding changes the panel's toggle view action, which the constructor connects to
    // Ausgeblendete_Zeigen, so the edge button appears.
    QObject::connect(verbergen, &QToolButton::clicked, panel, &QWidget::hide);
    zeile->addWidget(verbergen);
    return titel;
}

} // namespace

TForm_Basis_MDI::TForm_Basis_MDI(const QString &komponentenName, QWidget *parent)
    : QWidget(parent) {
    setObjectName(komponentenName);
    auto *rahmen = new QVBoxLayout(this);
    rahmen->setContentsMargins(0, 0, 0, 0);
    rahmen->setSpacing(0);

    DockSite = new DockingManager(this);
    DockSite->setObjectName(QStringLiteral("DockingManager"));
    // Qt::Widget makes the QMainWindow an embedded child instead of a top-level window.
    DockSite->setWindowFlags(Qt::Widget);
    DockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                             QMainWindow::AllowTabbedDocks);
    // A hidden panel leaves a button at the window's edge that shows it again.
    auto *mitte = new QHBoxLayout;
    mitte->setSpacing(0);
    Leiste_Ausgeblendet = new QWidget(this);
    Leiste_Ausgeblendet->setObjectName(QStringLiteral("Leiste_Ausgeblendet"));
    auto *ausgeblendet = new QVBoxLayout(Leiste_Ausgeblendet);
    ausgeblendet->setContentsMargins(1, 1, 1, 1);
    mitte->addWidget(Leiste_Ausgeblendet);
    mitte->addWidget(DockSite, 1);
    DockSite_PlaceHolder = new QWidget(this);
    DockSite_PlaceHolder->setObjectName(QStringLiteral("DockSite_PlaceHolder"));
    // The placeholder is hidden again in FormCreate.
    DockSite_PlaceHolder->setFixedWidth(48);
    mitte->addWidget(DockSite_PlaceHolder);
    rahmen->addLayout(mitte, 1);

    lc_BasisForm = new QWidget(DockSite);
    lc_BasisForm->setObjectName(QStringLiteral("lc_BasisForm"));
    DockSite->setCentralWidget(lc_BasisForm);

    DockPanel_Basis_Left_1 = new QDockWidget(QStringLiteral("Filter"), DockSite);
    DockPanel_Basis_Left_1->setObjectName(QStringLiteral("DockPanel_Basis_Left_1"));
    // Movable only: the panel can be neither closed nor floated.
    DockPanel_Basis_Left_1->setFeatures(QDockWidget::DockWidgetMovable);
    DockPanel_Basis_Left_1->setAllowedAreas(Qt::AllDockWidgetAreas);
    DockPanel_Basis_Left_1->setWindowIcon(TDM_Lookup::ImageList_Basis(Bilder::Filter));
    DockSite->addDockWidget(Qt::LeftDockWidgetArea, DockPanel_Basis_Left_1);
    // Initial width 185 for the design arrangement, which FormSave may override.
    DockSite->resizeDocks({DockPanel_Basis_Left_1}, {185}, Qt::Horizontal);
    DockPanel_Basis_Left_1->setTitleBarWidget(panelTitel(DockPanel_Basis_Left_1, Bilder::Filter));
    // The panel's own toggle action is disabled while the panel is not closable.
    auto *einblenden = new QAction(TDM_Lookup::ImageList_Basis(Bilder::Filter),
                                   DockPanel_Basis_Left_1->windowTitle(), Leiste_Ausgeblendet);
    einblenden->setToolTip(QStringLiteral("Filter einblenden"));
    connect(einblenden, &QAction::triggered, DockPanel_Basis_Left_1, &QWidget::show);
    auto *zeigen = new QToolButton(Leiste_Ausgeblendet);
    zeigen->setObjectName(QStringLiteral("DockPanel_Basis_Left_1_Zeigen"));
    // The button keeps a pointer to its panel; Ausgeblendete_Zeigen reads it back to decide
    // whether to show the button.
    zeigen->setProperty(PanelEigenschaft, QVariant::fromValue<QObject *>(DockPanel_Basis_Left_1));
    zeigen->setDefaultAction(einblenden);
    zeigen->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ausgeblendet->addWidget(zeigen);
    ausgeblendet->addStretch(1);
    // Fires whenever the panel is shown or hidden, keeping the edge strip current.
    connect(DockPanel_Basis_Left_1->toggleViewAction(), &QAction::toggled, this,
            &TForm_Basis_MDI::Ausgeblendete_Zeigen);
    // The strip stays hidden until some panel is hidden.
    Leiste_Ausgeblendet->hide();

    BarManager_Bar_Custom_Basis = new QToolBar(DockSite);
    BarManager_Bar_Custom_Basis->setObjectName(QStringLiteral("BarManager_Bar_Custom_Basis"));
    BarManager_Bar_Custom_Basis->setAllowedAreas(Qt::TopToolBarArea);
    BarManager_Bar_Custom_Basis->setFloatable(false);
    DockSite->addToolBar(Qt::TopToolBarArea, BarManager_Bar_Custom_Basis);
    BarManager_Bar_Custom_Basis->hide();

    StatusBar_BasisForm = new QStatusBar(this);
    StatusBar_BasisForm->setObjectName(QStringLiteral("StatusBar_BasisForm"));
    StatusBar_BasisForm->setSizeGripEnabled(false);
    auto *bild = new QLabel(StatusBar_BasisForm);
    bild->setPixmap(TDM_Lookup::ImageList_Basis(Bilder::Datenstand).pixmap(16, 16));
    StatusBar_BasisForm->addWidget(bild);
    // Width 0 means no fixed width: the last panel gets stretch 1 and takes the remaining room.
    const int breiten[3] = {200, 100, 0};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new StatusText(StatusBar_BasisForm);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel_%1").arg(i));
        if (breiten[i] > 0)
            StatusPanel[i]->setFixedWidth(breiten[i]);
        StatusBar_BasisForm->addWidget(StatusPanel[i], breiten[i] > 0 ? 0 : 1);
    }
    StatusPanel[0]->setText(QStringLiteral("Datenstand:"));
    rahmen->addWidget(StatusBar_BasisForm);
}

TForm_Basis_MDI::~TForm_Basis_MDI() = default;

void TForm_Basis_MDI::FormCreate() {
    if (FormRecord.IconIndex > 0)
        setWindowIcon(TDM_Lookup::ImageList_Basis(FormRecord.IconIndex));
    DockSite->setUpdatesEnabled(false); // MyAfterShow ends this update
    GridList.clear();
    DockPanelList.clear();
    // FormNeu lets MyAfterShow load the layout once, on the first show.
    FormRecord.FormNeu = true;
    DockSite_PlaceHolder->hide();
    // The user's file and a "_Standard" file hold the user's and the design arrangement.
    FormRecord.FormIni =
        std::make_unique<IniDatei>(RLWL.INI + objectName() + QStringLiteral(".ini"));
    FormRecord.FormINI_Standard =
        std::make_unique<IniDatei>(RLWL.INI + objectName() + QStringLiteral("_Standard.ini"));

    // Component order is creation order, as findChildren walks the object tree.
    m_komponenten = {{FormKomponentenArt::DockingManager, DockSite},
                     {FormKomponentenArt::LayoutControl, lc_BasisForm}};
    // findChildren sees only children that exist at this call, so subclass widgets must be built
    // first; Layout_Anmelden appends later ones after these.
    for (QObject *objekt : findChildren<QObject *>()) {
        // Each object is registered as at most one kind, the first branch that matches.
        if (auto *grid = qobject_cast<Grid *>(objekt)) {
            GridList << grid;
            m_komponenten << FormKomponente{FormKomponentenArt::Gitter, grid};
        } else if (auto *panel = qobject_cast<QDockWidget *>(objekt)) {
            DockPanelList << panel;
            m_komponenten << FormKomponente{FormKomponentenArt::DockPanel, panel};
        } else if (auto *leiste = qobject_cast<QToolBar *>(objekt)) {
            m_komponenten << FormKomponente{FormKomponentenArt::Leiste, leiste};
        } else if (auto *item = qobject_cast<LayoutItem *>(objekt)) {
            m_komponenten << FormKomponente{FormKomponentenArt::LayoutItem, item};
        }
    }
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    Zugang_Benennen(this);
    Hinweise_Zeigen(this);
}

void TForm_Basis_MDI::Ausgeblendete_Zeigen() {
    // A panel that the window hides by design (Tag -1) is not offered.
    bool eines = false;
    // Each button's panel is read from its property; a button without a dock panel is hidden.
    for (QToolButton *knopf : Leiste_Ausgeblendet->findChildren<QToolButton *>()) {
        auto *panel =
            qobject_cast<QDockWidget *>(knopf->property(PanelEigenschaft).value<QObject *>());
        // A button shows only for a hidden panel that the window does not hide by design.
        const bool zeigen = panel && panel->isHidden() && Komponente_Tag(panel) != -1;
        knopf->setVisible(zeigen);
        eines = eines || zeigen;
    }
    Leiste_Ausgeblendet->setVisible(eines);
}

void TForm_Basis_MDI::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Spontaneous shows from the window system are skipped; posting runs MyAfterShow after the
    // show has been handled.
    if (!e->spontaneous())
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_FormAfterShow)));
}

bool TForm_Basis_MDI::event(QEvent *e) {
    if (e->type() != QEvent::Type(WM_FormAfterShow))
        return QWidget::event(e);
    MyAfterShow();
    if (imHauptManager(this)) {
        schliessKnopfNurAktiv();
        // Repaints the main manager with painting enabled once this window is laid out.
        RGlobal.HauptMDIManager->setUpdatesEnabled(true);
        RGlobal.HauptMDIManager->update();
    }
    // The after-show event is consumed here and not passed on.
    return true;
}

void TForm_Basis_MDI::MyAfterShow() {
    DockSite->setUpdatesEnabled(true);
    // Runs the load once per FormCreate, and never after FormCloseQuery has released the files.
    if (!FormRecord.FormNeu || !FormRecord.FormIni)
        return;
    FormRecord.FormNeu = false;
    // The standard file records the design arrangement before the user's stored one is applied
    // over it.
    IniSchreiben_Standard();
    IniLesen();
}

void TForm_Basis_MDI::Layout_Anmelden(FormKomponentenArt art, QWidget *teil) {
    m_komponenten << FormKomponente{art, teil};
}

void TForm_Basis_MDI::IniSchreiben_Standard() {
    // Swapping makes IniSchreiben write to the standard file; the swap is undone on any exception
    // before rethrowing.
    std::swap(FormRecord.FormIni, FormRecord.FormINI_Standard);
    try {
        IniSchreiben();
    } catch (...) {
        std::swap(FormRecord.FormIni, FormRecord.FormINI_Standard);
        throw;
    }
    std::swap(FormRecord.FormIni, FormRecord.FormINI_Standard);
}

void TForm_Basis_MDI::IniSchreiben() {
    Form_SpeichereEinstellungen(this, m_komponenten, FormRecord.FormIni.get());
}

void TForm_Basis_MDI::IniLesen() {
    Form_LadeEinstellungen(this, m_komponenten, FormRecord.FormIni.get());
    Form_LadeGroesse(this, *FormRecord.FormIni);
    for (QDockWidget *panel : DockPanelList)
        if (Komponente_Tag(panel) == -1)
            panel->hide();
    Ausgeblendete_Zeigen();
}

void TForm_Basis_MDI::FormReset() {
    if (!FormRecord.FormIni)
        return;
    Setze_Cursor(1);
    // The user's file is emptied on disk, then the arrangement is read from the standard file
    // through the same swap.
    FormRecord.FormIni->clear();
    FormRecord.FormIni->updateFile();
    std::swap(FormRecord.FormIni, FormRecord.FormINI_Standard);
    IniLesen();
    std::swap(FormRecord.FormIni, FormRecord.FormINI_Standard);
    Setze_Cursor(0);
}

void TForm_Basis_MDI::Q_Basis_AfterOpen() {
    const QDateTime jetzt = QDateTime::currentDateTime();
    StatusPanel[0]->setText(QStringLiteral("Datenstand: ") + Format::DatumKurz(jetzt.date()) +
                            u' ' + Format::ZeitLang(jetzt.time()));
}

void TForm_Basis_MDI::FormCloseQuery() {
    if (!FormRecord.FormIni)
        return;
    // The layout files are released even when the user's one cannot be written.
    const std::unique_ptr<IniDatei> ini = std::move(FormRecord.FormIni);
    const std::unique_ptr<IniDatei> standard = std::move(FormRecord.FormINI_Standard);
    Form_SpeichereEinstellungen(this, m_komponenten, ini.get());
}

void TForm_Basis_MDI::FormClose() {
    // imHauptManager makes sure the main manager pointer is valid before it is used.
    if (imHauptManager(this) && RGlobal.HauptImage)
        RGlobal.HauptImage->setVisible(RGlobal.HauptMDIManager->subWindowList().size() == 1);
}

void TForm_Basis_MDI::closeEvent(QCloseEvent *e) {
    // The close is accepted before saving, so a save error cannot keep the window open.
    e->accept();
    try {
        FormCloseQuery();
    } catch (const MerovinFehler &fehler) {
        // Closing never refuses: a layout file that cannot be written is reported only.
        Meldung_Fehler(fehler.meldung());
    }
    // Runs after a reported save error too.
    FormClose();
}
