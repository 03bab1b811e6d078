/*
 * Builds the main window: a tabbed MDI area with a logo behind it, a menu bar of buttons and a
 * four-panel status bar. Buttons reach their work through two registries shared by all main
 * windows: module factories that make list windows, and dialog callbacks, both keyed by button
 * name. Each registration refreshes every open window's enabled buttons. A module button activates
 * the open window whose object name is the module's kindName, and otherwise makes one with the
 * factory. The logo shows only while no sub-window is open.
 */
#include "core/Haupt.h"

#include "core/Data_Lookup.h"
#include "core/Format.h"
#include "core/Global.h"
#include "core/Logo.h"
#include "core/Start_Close.h"
#include "core/Struktur.h"
#include "core/Utils.h"
#include "framework/Form_MDI_Basis.h"
#include "platform/MenueLeistenStil.h"
#include "platform/StatusText.h"
#include "platform/Zugang.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>

TForm_Haupt *Form_Haupt = nullptr;

namespace {

// kindName becomes the object name of the window the factory makes, and MDI_Form_Aktivieren looks
// windows up by it, so a second click reactivates that window instead of making another.
struct Modul {
    QString kindName;
    TForm_Haupt::Fabrik fabrik;
};

// A function-local static is built on its first call, so registrations work even from another
// unit's static initialisation and before any main window exists.
QMap<QString, Modul> &module() {
    static QMap<QString, Modul> tabelle;
    return tabelle;
}

QMap<QString, std::function<void()>> &dialoge() {
    static QMap<QString, std::function<void()>> tabelle;
    return tabelle;
}

// The open main windows, whose buttons follow the registrations.
QList<TForm_Haupt *> &hauptfenster() {
    // Filled by the constructor and emptied by the destructor, so Modul_Setzen and Dialog_Setzen
    // only reach live windows.
    static QList<TForm_Haupt *> offen;
    return offen;
}

// Name of the QAction property that holds knopf's direkt flag; knoepfeFreigeben reads it to pick
// the registry a button needs.
const char *const DirektKnopf = "direkt"; // a dialog or command, not a module window

} // namespace

void TForm_Haupt::Modul_Setzen(const QString &button, const QString &kindName, Fabrik fabrik) {
    // insert replaces any earlier registration of the same button, and the loop then enables the
    // button in windows built before the registration.
    module().insert(button, {kindName, std::move(fabrik)});
    for (TForm_Haupt *fenster : std::as_const(hauptfenster()))
        fenster->knoepfeFreigeben();
}

void TForm_Haupt::Dialog_Setzen(const QString &button, std::function<void()> oeffnen) {
    dialoge().insert(button, std::move(oeffnen));
    for (TForm_Haupt *fenster : std::as_const(hauptfenster()))
        fenster->knoepfeFreigeben();
}

TForm_Haupt::TForm_Haupt(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form_Haupt"));
    setWindowTitle(QStringLiteral("Merovin"));
    resize(922, 579);
    setWindowState(Qt::WindowMaximized);
    hauptfenster() << this;

    Zugang_MdiTabs_Einrichten();
    MDIManager_Haupt = new QMdiArea(this);
    MDIManager_Haupt->setObjectName(QStringLiteral("MDIManager_Haupt"));
    MDIManager_Haupt->setViewMode(QMdiArea::TabbedView);
    MDIManager_Haupt->setTabsClosable(true);
    MDIManager_Haupt->setTabsMovable(true);
    MDIManager_Haupt->setDocumentMode(true);
    setCentralWidget(MDIManager_Haupt);

    // The logo is a child of the viewport, so sub-windows cover it; bildZeigen and the event
    // filter keep it at the viewport's size.
    Image_Haupt = new QLabel(MDIManager_Haupt->viewport());
    Image_Haupt->setObjectName(QStringLiteral("Image_Haupt"));
    Image_Haupt->setPixmap(Merovin_Bild(120));
    Image_Haupt->setAlignment(Qt::AlignCenter);
    MDIManager_Haupt->viewport()->installEventFilter(this);

    // Published for other units; the destructor clears both only if they still point at this
    // window's area.
    RGlobal.HauptMDIManager = MDIManager_Haupt;
    RGlobal.HauptImage = Image_Haupt;

    QMenuBar *leiste = menuBar();
    leiste->setObjectName(QStringLiteral("MainMenu"));
    // Parented to the menu bar because setStyle does not take ownership, so the style is deleted
    // with the bar.
    auto *stil = new MenueLeistenStil;
    stil->setParent(leiste);
    leiste->setStyle(stil);
    QMenu *setup = leiste->addMenu(TDM_Lookup::ImageList_Basis(Bilder::MRV), QStringLiteral("MRV"));
    setup->setObjectName(QStringLiteral("BarSub_Setup"));
    knopf(setup, QStringLiteral("Button_FormularReset"), QStringLiteral("Formular Reset"),
          Bilder::Formular_Reset, QStringLiteral("Aktuelles Formular/Reiterseite zurücksetzen"),
          true);
    // A divider at the end of a menu is dropped unless the menu keeps its dividers.
    setup->setSeparatorsCollapsible(false);
    setup->addSeparator()->setObjectName(QStringLiteral("BarSeparator_Reset1"));
    knopf(leiste, QStringLiteral("Button_Kunden"), QStringLiteral("Kunden"), Bilder::Kunden, {},
          false);
    knopf(leiste, QStringLiteral("Button_Artikel"), QStringLiteral("Artikel"), Bilder::Artikel, {},
          false);
    knopf(leiste, QStringLiteral("Button_Auftrag"), QStringLiteral("Auftrag"), Bilder::Auftrag, {},
          false);
    knopf(leiste, QStringLiteral("Button_Rechnung"), QStringLiteral("Rechnung"), Bilder::Rechnung,
          {}, false);
    QMenu *admin = leiste->addMenu(TDM_Lookup::ImageList_Basis(Bilder::Einstellungen),
                                   QStringLiteral("Admin"));
    admin->setObjectName(QStringLiteral("BarSubItem_SuperV"));
    admin->menuAction()->setToolTip(QStringLiteral("nur Supervisor"));
    knopf(admin, QStringLiteral("Button_Benutzer"), QStringLiteral("Benutzer"), Bilder::Benutzer,
          {}, false);
    knopf(admin, QStringLiteral("Button_Einstellungen"),
          QStringLiteral("Einstellungen (Allgemein)"), Bilder::Einstellungen, {}, true);
    knopf(admin, QStringLiteral("Button_Zahlbed"), QStringLiteral("Zahlungsbedingung"),
          Bilder::Zahlungsbedingung, {}, true);
    BarSubItem_Development = admin->addMenu(QStringLiteral("Development"));
    BarSubItem_Development->setObjectName(QStringLiteral("BarSubItem_Development"));
    knopf(BarSubItem_Development, QStringLiteral("Button_Sturtur_JSON_Export"),
          QStringLiteral("Sturtur JSON Export"), -1, {}, true);
    // Read once here, so a later change of Development_Server neither shows nor hides the submenu.
    BarSubItem_Development->menuAction()->setVisible(RGlobal.Development_Server);

    // Three fixed panels of 150 pixels hold the version, the login time and the user name. Width 0
    // marks the hint panel, which gets stretch 1 and no minimum width.
    const int breiten[4] = {150, 150, 150, 0};
    for (int i = 0; i < 4; ++i) {
        // The last panel shows the hints: a long one must not widen the window.
        StatusPanel[i] =
            breiten[i] > 0 ? new QLabel(this) : new StatusText(this, StatusText::Art::Hinweis);
        if (breiten[i] > 0)
            StatusPanel[i]->setMinimumWidth(breiten[i]);
        statusBar()->addWidget(StatusPanel[i], breiten[i] > 0 ? 0 : 1);
    }
    StatusPanel[0]->setText(QStringLiteral("Version: ") + RGlobal.Version);
    Anmeldung_Eintragen();
    knoepfeFreigeben();

    Hinweise_Zeigen(this);

    connect(MDIManager_Haupt, &QMdiArea::subWindowActivated, this, [this] { bildZeigen(); });
    bildZeigen();
}

QAction *TForm_Haupt::knopf(QWidget *menu, const QString &name, const QString &text, int bild,
                            const QString &hinweis, bool direkt) {
    auto *aktion = new QAction(text, this);
    aktion->setObjectName(name);
    if (bild >= 0)
        aktion->setIcon(TDM_Lookup::ImageList_Basis(bild));
    aktion->setToolTip(hinweis.isEmpty() ? text : hinweis);
    aktion->setProperty(DirektKnopf, direkt);
    menu->addAction(aktion);
    m_knoepfe.insert(name, aktion);
    // name and direkt are captured by value, so direkt picks the handler for good; it is the same
    // flag knoepfeFreigeben reads from the property.
    connect(aktion, &QAction::triggered, this, [this, name, direkt] {
        if (direkt)
            Button_Basis_Direkt_Click(name);
        else
            Button_Basis_Click(name);
    });
    return aktion;
}

TForm_Haupt::~TForm_Haupt() {
    hauptfenster().removeAll(this);
    // Another main window may have published its own area since, so only this window's pointers
    // are cleared.
    if (RGlobal.HauptMDIManager == MDIManager_Haupt) {
        RGlobal.HauptMDIManager = nullptr;
        RGlobal.HauptImage = nullptr;
    }
}

void TForm_Haupt::Anmeldung_Eintragen() {
    const QDateTime jetzt = QDateTime::currentDateTime();
    // The time of this call stands for the login time, written in the short forms dd.MM.yyyy and
    // hh:mm.
    StatusPanel[1]->setText(QStringLiteral("LogOn: ") + Format::DatumKurz(jetzt.date()) + u' ' +
                            Format::ZeitKurz(jetzt.time()) + QStringLiteral(" h"));
    StatusPanel[2]->setText(RCode.VollName);
}

void TForm_Haupt::knoepfeFreigeben() {
    for (auto it = m_knoepfe.cbegin(); it != m_knoepfe.cend(); ++it) {
        const QString &name = it.key();
        // Direct buttons need a registered dialog, except the two commands that
        // Button_Basis_Direkt_Click handles itself; all other buttons need a module. Einstellungen
        // and Zahlbed therefore stay disabled until Dialog_Setzen registers them.
        const bool da = it.value()->property(DirektKnopf).toBool()
                            ? dialoge().contains(name) ||
                                  name == QStringLiteral("Button_FormularReset") ||
                                  name == QStringLiteral("Button_Sturtur_JSON_Export")
                            : module().contains(name);
        it.value()->setEnabled(da);
    }
}

QAction *TForm_Haupt::Button(const QString &name) const {
    return m_knoepfe.value(name);
}

void TForm_Haupt::Button_Basis_Click(const QString &sender) {
    // Any sender without a module of its own opens the invoice list.
    const auto it =
        module().constFind(module().contains(sender) ? sender : QStringLiteral("Button_Rechnung"));
    // Reached only when neither the sender nor Button_Rechnung has a module, and then nothing
    // happens.
    if (it == module().constEnd())
        return;
    // Updates stay off while the window is built. Both the early return through
    // MDI_Form_Aktivieren and the end of this method switch them on again.
    MDIManager_Haupt->setUpdatesEnabled(false);
    if (MDI_Form_Aktivieren(it->kindName))
        return;
    TForm_Basis_MDI *fenster = it->fabrik();
    fenster->setObjectName(it->kindName);
    if (it.key() == QStringLiteral("Button_Benutzer"))
        fenster->FormRecord.DetailTyp = tDetailTyp::tdt_Benutzer;
    QMdiSubWindow *unterfenster = MDIManager_Haupt->addSubWindow(fenster);
    // Closing the tab deletes the sub-window, which sends destroyed and so brings the logo back
    // once the last one goes.
    unterfenster->setAttribute(Qt::WA_DeleteOnClose);
    unterfenster->setWindowIcon(fenster->windowIcon());
    // Queued: while the sub-window is being destroyed the area still lists it.
    connect(
        unterfenster, &QObject::destroyed, this, [this] { bildZeigen(); }, Qt::QueuedConnection);
    unterfenster->showMaximized();
    MDIManager_Haupt->setActiveSubWindow(unterfenster);
    MDIManager_Haupt->setUpdatesEnabled(true);
    bildZeigen();
    // datenlesen comes last, after the window has been added, shown and activated.
    fenster->datenlesen();
}

bool TForm_Haupt::MDI_Form_Aktivieren(const QString &name) {
    // The first sub-window whose widget carries the name is activated. Updates are switched on
    // here because Button_Basis_Click switched them off.
    for (QMdiSubWindow *unterfenster : MDIManager_Haupt->subWindowList()) {
        if (unterfenster->widget() && unterfenster->widget()->objectName() == name) {
            MDIManager_Haupt->setActiveSubWindow(unterfenster);
            MDIManager_Haupt->setUpdatesEnabled(true);
            MDIManager_Haupt->update();
            return true;
        }
    }
    return false;
}

void TForm_Haupt::Button_Basis_Direkt_Click(const QString &sender) {
    // The registered dialog and the two built-in commands are checked one after the other, so a
    // name that is both would do both.
    if (dialoge().contains(sender))
        dialoge().value(sender)();
    if (sender == QStringLiteral("Button_FormularReset")) {
        QMdiSubWindow *aktiv = MDIManager_Haupt->activeSubWindow();
        if (aktiv && aktiv->widget() &&
            Frage_JaNein(QStringLiteral("Reset?\r\nFormular: ") + aktiv->widget()->windowTitle() +
                             QStringLiteral("\r\nAlle Einstellungen vom Formular werden gelöscht."),
                         false)) {
            // List windows reset their layout; any other window is closed.
            if (auto *liste = qobject_cast<TForm_Basis_MDI *>(aktiv->widget()))
                liste->FormReset();
            else
                aktiv->close();
        }
    }
    if (sender == QStringLiteral("Button_Sturtur_JSON_Export"))
        Struktur_JSON_Export();
}

void TForm_Haupt::bildZeigen() {
    const bool leer = MDIManager_Haupt->subWindowList().isEmpty();
    Image_Haupt->setVisible(leer);
    // The resize also covers the first call, which comes before any Resize event of the viewport.
    Image_Haupt->resize(MDIManager_Haupt->viewport()->size());
}

bool TForm_Haupt::event(QEvent *e) {
    // Hints go to the last panel: a status bar message would hide the four.
    if (e->type() == QEvent::StatusTip) {
        StatusPanel[3]->setText(static_cast<QStatusTipEvent *>(e)->tip());
        // Returning true ends the event here, so QMainWindow never shows the tip as a status bar
        // message.
        return true;
    }
    return QMainWindow::event(e);
}

bool TForm_Haupt::eventFilter(QObject *watched, QEvent *event) {
    if (watched == MDIManager_Haupt->viewport() && event->type() == QEvent::Resize)
        Image_Haupt->resize(MDIManager_Haupt->viewport()->size());
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Haupt::closeEvent(QCloseEvent *event) {
    // Sub-windows are closed before Programm_Ende runs, and the close is accepted whatever they
    // answered.
    MDIManager_Haupt->closeAllSubWindows();
    Programm_Ende();
    event->accept();
}
