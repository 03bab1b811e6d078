#pragma once
// The base of every modal dialog: tool bar, tabbed page area, button row,
// right-hand dock panel and record status bar; the change indicator with the
// save-button state, the close question for unsaved changes, change stamps,
// mandatory fields and the per-user layout files with their reset.
//
// Protocol for descendants: build the own widgets into lg_Main_Basis (and
// add pages, grids, LayoutItems), set the object name and the settings the
// base reads at creation (IconIndex, Status_Bar_ON, Status_Bar_DataSource,
// Status_Bar_LFDNR_Field), then call FormCreate(); set CloseAction after it.
// Components beyond the base's that take part in the layout file go into
// Komponenten before FormCreate().

#include "core/Global.h"
#include "framework/FormSave.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QAction;
class QDockWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class DatensatzBindung;
class TDatenmenge;
class DatumEdit;
class Grid;
class IniDatei;
class LayoutItem;
class LookupCombo;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TModalResult { mrNone, mrOk, mrCancel };

struct RFormMoalParam {
    int IconIndex = 0;
    bool FormNeu = true;
    bool Status_Bar_ON = false;
    // Hide keeps a cached editor; free means nobody keeps it: a dialog run with
    // exec() is deleted by its caller, never by its own close.
    TCloseAction CloseAction = TCloseAction::caFree;
    QPointer<Grid> Active_Grid;
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
    DatensatzBindung *Status_Bar_DataSource = nullptr;
    std::unique_ptr<IniDatei> FormInI;
    std::unique_ptr<IniDatei> FormINI_Standard;
    QString ObjektName;
    QString Status_Bar_LFDNR_Field;
};

class TForm_Modal_Basis : public QDialog {
    Q_OBJECT
public:
    // The after-show message the show handler posts to the form itself.
    static constexpr int WM_FormAfterShow = QEvent::User + 300;

    explicit TForm_Modal_Basis(QWidget *parent = nullptr);
    ~TForm_Modal_Basis() override;

    RFormMoalParam FormRecord_Modal;
    QList<Grid *> GridList;
    QList<QDockWidget *> DockPanelList;
    QList<LayoutItem *> Li_Liste;
    FormKomponenten Komponenten;

    virtual bool PflichtpruefungOK();
    // False, after saying why, while a date or number field holds a text it refuses.
    bool EingabenPruefen();
    virtual void inilesen();
    virtual void inischreiben();
    // The save-button state; "OFF" clears the unsaved-changes flag, "ON" leaves it.
    virtual void Speicherbutton_OnOff(const QString &aTask);
    // Unsaved changes: the change indicator follows the flag, the save items and the
    // cancel caption are switched by Speicherbutton_OnOff from it.
    bool Aenderungen() const { return m_aenderungen; }
    void setAenderungen(bool an);
    virtual void MyAfterShow() {}

    // The creation handler; see the protocol above.
    void FormCreate();
    // The destruction step (layout stored), run once: by the owner before it
    // deletes the form, so overrides of inischreiben take part, else by the destructor.
    void FormDestroy();

    TModalResult ModalResult() const { return m_modalResult; }
    // The modal result a button closes with; mrNone makes it a plain button.
    static void Button_ModalResult(QAbstractButton *button, TModalResult ergebnis);

    // Handlers for the descendants' datasets, grids and views.
    void Q_AfterEdit_Basis();
    void Q_BeforePost_Basis(TDatenmenge &datenmenge);
    void Grid_Basis_Enter(QObject *sender);
    void View_Basis_CellClick(const QString &anzeigeText);
    // For a descendant's editors, on editing and on a changed value: the
    // sender's background turns yellow (Farbe::Gelb), focused or not; a
    // sender that is no editor stays as it is.
    void Edit_Editing_Yellow_Basis(QObject *sender);
    void Edit_EditValueChanged_Yellow_Basis(QObject *sender);

    void FormReset_Frage();
    void FormReset_Modal();

    // Designed components.
    QMainWindow *DockSite_Basis;
    QWidget *DockPanel_Basis_Main;
    QDockWidget *DockPanel_Basis_R1;
    QWidget *lc_DockPanel_R1;
    QTabWidget *PageControl_Basis;
    QWidget *Tab_Basis_1;
    QWidget *lc_Basis_Modal;
    QGroupBox *lg_Main_Basis;
    QWidget *lc_Button_Basis;
    QPushButton *Button_Uebernehmen;
    QPushButton *Button_Cancel;
    QPushButton *Button_OK;
    LayoutItem *li_Button_Uebernehmen;
    LayoutItem *li_But_Cancel;
    LayoutItem *li_But_Save;
    QToolBar *Bar_Basis_Modal;
    QAction *BarButton_Change;
    QToolButton *SubItem_Setup;
    QAction *BarButton_FormReset;
    QAction *BarButton_Excel;
    QAction *BarButton_Grid_AutoHigh;
    QLineEdit *BarEditItem_CellAuswahl;
    QToolBar *BarManager_BasisBar2; // "Bar_Basis_Custom": empty and hidden, for descendants
    QAction *BarEditItem_CellAuswahl_Leiste; // the edit's place in the tool bar
    QStatusBar *StatusBar_Basis;
    QSpinBox *Edit_LFDNR_Basis;
    DatumEdit *DateEdit_updated_at_Basis;
    LookupCombo *Edit_LCB_updated_by_Basis;
    QLabel *Label_Hinweis_Basis; // the status bar's hints, beside the record's stamps

signals:
    void aenderungenGeaendert(bool an);

protected:
    // The close query: descendants call the base's first. Throwing keeps the
    // dialog open; StillerAbbruch does so without a message.
    virtual void FormCloseQuery();
    // "Schließen ohne Speichern?": true when the user answers Yes; No is the default answer.
    static bool SchliessenOhneSpeichern_Frage();
    // The close query's verdict on the result the dialog ends with.
    void ModalResult_Setzen(TModalResult ergebnis) { m_modalResult = ergebnis; }

    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void done(int r) override;

private:
    void leisteBauen();
    // The page area above the button row; returns the main panel's layout.
    QBoxLayout *seitenBauen();
    void knopfreiheBauen(QBoxLayout *haupt);
    void dockPanelBauen();
    void statusleisteBauen();
    void BarButton_Basis_lClick(QObject *sender);
    void PflichtfelderSetzen();
    bool PropertiesValidate(LayoutItem *item);
    void inischreiben_Standard();
    void DockPanels_Ausblenden();
    void ErstesFeld_Fokussieren();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TModalResult m_modalResult = TModalResult::mrNone;
    bool m_zerstoert = false;
    bool m_aenderungen = false;
};
