#pragma once
// The base of every list window: a tabbed MDI child holding its own docking
// manager (an inner QMainWindow with the main area and the "Filter" panel),
// the status bar with the data timestamp, the two layout files of the window
// and the after-show step that applies the user's layout.

#include "core/Global.h"
#include "framework/FormSave.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QDockWidget;
class QLabel;
class QMainWindow;
class QStatusBar;
class QToolBar;
class Grid;
class IniDatei;

struct RFormParam {
    int IconIndex = 0;
    QString SQL_BasisGrid;
    QString SQL_OrderBy;
    QString ObjektName;
    bool FormNeu = true;
    bool CustomGridBar_Off = false;
    QPointer<Grid> Active_Grid;
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
    std::unique_ptr<IniDatei> FormIni;          // the user's layout
    std::unique_ptr<IniDatei> FormINI_Standard; // the designed layout
};

class TForm_Basis_MDI : public QWidget {
    Q_OBJECT
public:
    // The posted after-show message.
    static constexpr int WM_FormAfterShow = QEvent::User + 300;

    ~TForm_Basis_MDI() override;

    RFormParam FormRecord;
    QList<Grid *> GridList;
    QList<QDockWidget *> DockPanelList;

    QMainWindow *DockSite;
    QWidget *lc_BasisForm; // the main area
    QDockWidget *DockPanel_Basis_Left_1;
    QWidget *Leiste_Ausgeblendet;  // at the left edge: a button per hidden panel
    QWidget *DockSite_PlaceHolder; // at the right edge, hidden from the creation on
    QToolBar *BarManager_Bar_Custom_Basis;
    QStatusBar *StatusBar_BasisForm;
    QLabel *StatusPanel[3];

    // Loads the window's data; the main window calls it once after opening the window.
    virtual void datenlesen() = 0;
    virtual void MyAfterShow();
    virtual void IniLesen();
    virtual void IniSchreiben();
    // Called by the main window after its "Reset?" question.
    virtual void FormReset();

protected:
    // The descendant's constructor builds its components, sets IconIndex and
    // DetailTyp and then runs the creation chain (FormCreate) itself.
    TForm_Basis_MDI(const QString &komponentenName, QWidget *parent);
    void FormCreate();

    // A layout control or group of the descendant whose size the layout files keep.
    void Layout_Anmelden(FormKomponentenArt art, QWidget *teil);

    // The data timestamp, after every successful open of the list query.
    void Q_Basis_AfterOpen();
    // Releases the layout files after writing the user's one; never refuses, safe twice.
    virtual void FormCloseQuery();

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void IniSchreiben_Standard();
    // Shows the edge button of each hidden panel, and the edge only when one is hidden.
    void Ausgeblendete_Zeigen();
    void FormClose();

    FormKomponenten m_komponenten;
};
