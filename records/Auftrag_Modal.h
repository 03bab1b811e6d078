#pragma once
// The one editor of every document: quotes and orders in one cached instance,
// invoices of every kind in another. Address copy, project, number and kind,
// the finance block with live totals, the positions grid with its own buttons
// (positions are added, deleted and moved on the server) and the creation step.

#include "framework/Modal_Form_Basis.h"
#include "platform/GridZellEditor.h"
#include "records/BelegStatus.h"

#include <QModelIndex>
#include <QPair>
#include <QScopedValueRollback>
#include <optional>

class QAction;
class QComboBox;
class QPlainTextEdit;
class QToolButton;
class GridNavigator;
class GridView;
class ZahlEdit;
class ZeilenBindung;

class TForm_Auftrag_Modal : public TForm_Modal_Basis {
    Q_OBJECT
public:
    // The positions navigator's commands, numbered as the grid counts its buttons.
    enum class PosiBefehl { Hinzufuegen = 16, Loeschen = 17, Trenner = 18, NachOben = 19,
                            NachUnten = 20 };

    // `typ` tdt_Rechnung gives the invoice instance, anything else the quote and order one.
    explicit TForm_Auftrag_Modal(tDetailTyp typ, QWidget *parent = nullptr);

    // Loads the document; the task "NewRE" marks a new invoice draft. Throws
    // MerovinFehler when the document cannot be read.
    void datenlesen(int aID, const QString &aTask);
    // Writes the document row and the cached position changes and has the server
    // work out the totals from the stored positions, in one transaction; a failure
    // is shown, undone as a whole and leaves the edits in the editor. A row changed
    // at another workstation since it was read refuses the save, and the editor
    // shows the stored document. True also for a created invoice shown as stored,
    // which has nothing to write.
    virtual bool My_Save();
    void My_Data_Refresh();
    QToolButton *Posi_Knopf(PosiBefehl befehl) const;

    int My_ID = 0;
    bool hasChanges = false;
    bool EditChangeON = false;
    bool isNewRE = false;

    TDatenmenge *Q_Auftrag;
    DatensatzBindung *ds_Auftrag;
    TDatenmenge *Q_Posi;
    Grid *Grid_Posi;
    GridView *View_Posi_;
    GridNavigator *Navigator_Posi;
    QPlainTextEdit *Memo_Bezeichnung;
    QPushButton *Button_BelegErstellen;
    QAction *BarButton_Refresh;
    LayoutItem *li_Art;
    LayoutItem *li_Status;
    LayoutItem *li_Bemerkung;
    LayoutItem *li_BelegName;
    QWidget *lg_RE;
    ZahlEdit *Edit_Rabatt_Satz;
    ZahlEdit *Edit_MwSt_Satz;
    LookupCombo *Edit_MwSt;

protected:
    void FormCloseQuery() override;

private:
    // What a save came to.
    enum class Speicherung {
        Gespeichert,     // written in one transaction
        NichtsZuTun,     // a created invoice shown as stored: nothing to write
        Zurueckgewiesen, // changed or created elsewhere: the edits are dropped
        Fehlgeschlagen,  // undone as a whole; the edits stay in the editor
        NichtBegonnen,   // a typed text is refused and was said
    };
    struct SpeicherErgebnis {
        Speicherung ausgang;
        QString meldung;
    };

    bool istRechnung() const { return FormRecord_Modal.DetailTyp == tDetailTyp::tdt_Rechnung; }
    // The window's parts: the address and document block, the finance block with
    // the invoice dates, the bindings of both, the positions grid and the extra buttons.
    void bauen();
    QWidget *objektGruppe();
    QWidget *kundeGruppe();
    QWidget *finanzGruppe();
    QWidget *rechnungsDaten();
    void felderBinden();
    void knoepfeBauen();
    void gitterBauen(QWidget *eltern);
    void positionsSpalten();
    void zellEditorenSetzen();
    GridNavigator *navigatorBauen();
    void laden();
    void summenZeigen();
    QVariant feld(const QString &name) const;
    // The state of the document as the editor holds it.
    std::optional<BelegZustand> zustand() const {
        return BelegZustand::aus(feld(QStringLiteral("Art")),
                                 [this](const QString &name) { return feld(name); });
    }
    int fokusPosition() const;
    // Under the row lock of the running transaction: nothing for a draft; for a
    // created invoice the refusal, or an empty text when it was shown as created
    // and nothing is to be written.
    std::optional<QString> erstellteRechnungGesperrt();
    // Warns, drops the edits and shows the document as stored.
    void gespeichertenZeigen(const QString &meldung);
    void summenBerechnen();
    // The transaction of a save: the document row and the cached positions.
    SpeicherErgebnis speichern();
    // What the window shows for each outcome of a save.
    Speicherung ergebnisZeigen(const SpeicherErgebnis &ergebnis);
    Speicherung speichernUndZeigen();
    // While it lives, the edit handlers leave what the code changes alone.
    [[nodiscard]] QScopedValueRollback<bool> stillhalten() {
        return QScopedValueRollback<bool>(EditChangeON, false);
    }
    // The state unit decides whether positions and cells can be changed; the commands
    // run only after a save that wrote a document in such a state.
    void positionenFreigeben();
    bool positionenGespeichert();
    void Posi_Hinzufuegen();
    void Posi_Loeschen();
    void Posi_Verschieben(int schritt);
    void View_Posi_EditValueChanged(const QModelIndex &oben, const QModelIndex &unten);
    void EditValue_Changed(QObject *sender);
    void BarButton_Basis_lClick();
    // Refuses a value of `feld` with which an amount of the document would not fit its column.
    GridZellEditor::Pruefung betraegePruefen(const QString &feld, const QString &caption) const;

    GridZellEditor *m_einheit = nullptr;
    ZeilenBindung *m_bezeichnung = nullptr;
    QList<QPair<ZahlEdit *, QString>> m_summen;
    std::optional<BelegZustand> m_geladen; // the state the editor shows
};
