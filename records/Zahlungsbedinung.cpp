/*
 * A modal dialog for payment terms. A read-only grid of all rows of the table sits above an edit
 * area, and DatensatzBindung binds that area to a one-row TDatenmenge. When the grid's current row
 * changes, Zeile_Laden loads that row into the edit area, except while editing. The navigator
 * edits the current term, adds a new one or marks the current one as default. Übernehmen checks
 * the input with ZB_Pruefung and saves inside a transaction, while Verwerfen discards it. Either
 * way the dialog then leaves edit mode and re-reads the grid at the term's key. Bearbeitungsmodus
 * holds the shared state: while m_bearbeiten is set the grid is disabled and the edit area
 * enabled, and the reverse otherwise.
 */
#include "records/Zahlungsbedinung.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Dezimal.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/GitterUtil.h"
#include "platform/DatensatzBindung.h"
#include "platform/Grid.h"
#include "platform/GridNavigator.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"
#include "platform/VorgabeText.h"
#include "platform/ZahlEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlError>
#include <QToolButton>

namespace {

// The prefix of every column name, which is also the view's object name.
const QString V = QStringLiteral("View_ZB_");

const GridColumn Spalten[] = {
    {.name = V + QStringLiteral("Anzeigename"),
     .fieldName = QStringLiteral("Anzeigename"),
     .caption = QStringLiteral("Anzeigename im MRV"),
     .width = 200},
    {.name = V + QStringLiteral("aktiv"),
     .fieldName = QStringLiteral("aktiv"),
     .art = GridSpaltenArt::Bool,
     .alignment = Qt::AlignCenter},
    {.name = V + QStringLiteral("Standard"),
     .fieldName = QStringLiteral("Standard"),
     .caption = QStringLiteral("Std."),
     .art = GridSpaltenArt::Bool,
     .alignment = Qt::AlignCenter,
     .headerHint = QStringLiteral("Standard Zahlungsbedinung")},
    {.name = V + QStringLiteral("TageNetto"),
     .fieldName = QStringLiteral("TageNetto"),
     .caption = QStringLiteral("Tage (Netto)"),
     .art = GridSpaltenArt::Zahl,
     .alignment = Qt::AlignCenter,
     .width = 100,
     .headerHint = QStringLiteral("Zahlungsziel ohne Skonto")},
    {.name = V + QStringLiteral("Skonto"),
     .fieldName = QStringLiteral("Skonto"),
     .art = GridSpaltenArt::Zahl,
     .displayFormat = QStringLiteral(",0.00% "),
     .alignment = Qt::AlignCenter,
     .width = 80},
    {.name = V + QStringLiteral("TageSkonto"),
     .fieldName = QStringLiteral("TageSkonto"),
     .caption = QStringLiteral("Tage (Skonto)"),
     .art = GridSpaltenArt::Zahl,
     .alignment = Qt::AlignCenter,
     .width = 100,
     .headerHint = QStringLiteral("Zahlungsziel mit Skonto")},
    // The table has no such fields: both columns stay empty.
    {.name = V + QStringLiteral("ADatum"),
     .fieldName = QStringLiteral("ADatum"),
     .caption = QStringLiteral("geändert am"),
     .art = GridSpaltenArt::Datum,
     .width = 120,
     .visible = false},
    {.name = V + QStringLiteral("Code"),
     .fieldName = QStringLiteral("Code"),
     .caption = QStringLiteral("geändert von"),
     .width = 120,
     .visible = false},
    {.name = V + QStringLiteral("lfdnr"),
     .fieldName = QStringLiteral("lfdnr"),
     .art = GridSpaltenArt::Zahl,
     .visible = false},
};

// Tabelle names the one table that the dataset, the lock, the update and the last-key lookup all
// use.
const QString SQL_Liste = QStringLiteral("select * from Zahlungsbedingung order by lfdnr");
const QString Tabelle = QStringLiteral("zahlungsbedingung");

// A spin box from 0 to bis without arrow buttons: net days run 0 to 100 and discount days 0 to 30.
QSpinBox *tageFeld(const QString &name, int bis) {
    auto *feld = new QSpinBox;
    feld->setObjectName(name);
    feld->setRange(0, bis);
    feld->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return feld;
}

QPushButton *knopf(const QString &name, const QString &text, int bild) {
    auto *b = new QPushButton(TDM_Lookup::ImageList_Basis(bild), text);
    b->setObjectName(name);
    // With autoDefault off, the button does not become the dialog's default button when it takes
    // focus.
    b->setAutoDefault(false);
    return b;
}

// Every handler that Qt calls ends here: an exception leaving a slot is
// undefined, so its error is shown in its box instead.
template <typename Arbeit> void gemeldet(Arbeit arbeit) {
    try {
        arbeit();
    } catch (const StillerAbbruch &) {
    } catch (const std::exception &fehler) {
        Meldung_Fehler(Fehler_Text(fehler));
    }
}

} // namespace

// Returns the first rule that fails, or an empty string when all pass. Examples: net 30, rate 2,
// discount days 0 gives "Tage (Skonto) fehlt!". Discount days 10 with rate 0 gives "Skonto (Satz)
// fehlt!". Discount days 30 with net 30 gives the ">=" message. Discount days 0 with rate 0
// passes, as a term without discount.
QString ZB_Pruefung(const ZB_Werte &werte) {
    const Dezimal null;
    if (werte.anzeigename.trimmed().isEmpty())
        return QStringLiteral("Anzeigename fehlt!");
    if (werte.tageNetto <= 0)
        return QStringLiteral("Tage (Netto) fehlt!");
    if (werte.tageSkonto <= 0 && werte.skonto > null)
        return QStringLiteral("Tage (Skonto) fehlt!");
    if (werte.tageSkonto > 0 && werte.skonto <= null)
        return QStringLiteral("Skonto (Satz) fehlt!");
    if (werte.tageSkonto > 0 && werte.tageSkonto >= werte.tageNetto)
        return QStringLiteral("Skonto (Tage) >= Tage (Netto)!");
    return {};
}

TForm_Zahlunsbedingung::TForm_Zahlunsbedingung(QWidget *parent) : TForm_Modal_Basis(parent) {
    setObjectName(QStringLiteral("Form_Zahlunsbedingung"));
    setWindowTitle(QStringLiteral("Zahlungsbedingung"));
    resize(859, 487);
    FormRecord_Modal.DetailTyp = tDetailTyp::tdt_Ohne;
    lg_Main_Basis->setFlat(true);
    auto *haupt = static_cast<QBoxLayout *>(lg_Main_Basis->layout());
    // The dataset and the binding must exist before Edit_Bauen, whose field loop binds each edit
    // to DSZahlbed. The model is set only after all fields are bound.
    Q_BasisModal = new TDatenmenge(Tabelle, QStringLiteral("lfdnr"), this);
    DSZahlbed = new DatensatzBindung(this);
    Gitter_Bauen(haupt);
    haupt->addWidget(LayoutTrenner());
    Edit_Bauen(haupt);
    DSZahlbed->setModel(Q_BasisModal);
    // Every edit made through the binding marks the form as changed via Q_AfterEdit_Basis.
    connect(DSZahlbed, &DatensatzBindung::nachBearbeiten, this, [this] { Q_AfterEdit_Basis(); });

    FormCreate();
    FormRecord_Modal.CloseAction = TCloseAction::caFree;
}

void TForm_Zahlunsbedingung::Gitter_Bauen(QBoxLayout *haupt) {
    DS_ZB = new GridRowsModel(this);
    Grid_ZB = new Grid;
    Grid_ZB->setObjectName(QStringLiteral("Grid_ZB"));
    View_ZB_ = Grid_ZB->addView(new GridView);
    View_ZB_->setObjectName(V);
    View_ZB_->setTag(-2);
    // The grid never edits: all changes go through the edit area below it.
    View_ZB_->setEditable(false);
    View_ZB_->setRowIndicatorVisible(true);
    for (const GridColumn &spalte : Spalten)
        View_ZB_->addColumn(spalte);
    View_ZB_->setSourceModel(DS_ZB);
    View_ZB_->setCustomDraw([](const GridZelle &zelle, GridCanvas &canvas) {
        Zelle_BoolFarbe(zelle, canvas, QStringLiteral("aktiv"));
    });
    connect(View_ZB_, &GridView::cellClicked, this,
            [this](int, int, const QString &text) { View_Basis_CellClick(text); });
    // An error from loading, such as a failed open, is shown by gemeldet instead of leaving the
    // slot.
    connect(View_ZB_, &GridView::currentRecordChanged, this,
            [this] { gemeldet([this] { Zeile_Laden(); }); });
    connect(Grid_ZB, &Grid::entered, this, [this] { Grid_Basis_Enter(Grid_ZB); });
    Navigator_ZB = Navigator_Bauen();
    auto *gitterBereich = new QWidget;
    auto *gitterLayout = new QVBoxLayout(gitterBereich);
    gitterLayout->setContentsMargins(0, 0, 0, 0);
    gitterLayout->addWidget(Grid_ZB, 1);
    gitterLayout->addWidget(Navigator_ZB);
    li_Grid_ZB = new LayoutItem(QStringLiteral("li_Grid_ZB"), QString(), gitterBereich);
    haupt->addWidget(li_Grid_ZB, 1);
}

GridNavigator *TForm_Zahlunsbedingung::Navigator_Bauen() {
    auto *navigator = new GridNavigator;
    navigator->setObjectName(QStringLiteral("Navigator_ZB"));
    // Each row is a command, its picture, its hint and the member that runs it, so adding a button
    // means adding one row here.
    const struct {
        ZB_Befehl befehl;
        int bild;
        QString hinweis;
        void (TForm_Zahlunsbedingung::*ausfuehren)();
    } befehle[] = {
        {ZB_Befehl::Bearbeiten, Bilder::Bearbeiten, QStringLiteral("Bearbeiten"),
         &TForm_Zahlunsbedingung::Nav_Bearbeiten},
        {ZB_Befehl::Neu, Bilder::Hinzufuegen, QStringLiteral("Neu"),
         &TForm_Zahlunsbedingung::Nav_Neu},
        {ZB_Befehl::AlsStandard, Bilder::Speichern, QStringLiteral("Als Standard setzen"),
         &TForm_Zahlunsbedingung::Nav_AlsStandard},
    };
    for (const auto &b : befehle) {
        // The command's value is the button's number. The separator before each button after
        // Bearbeiten is added under that number minus one, and Nav_Knopf looks buttons up by the
        // same number.
        const int nummer = int(b.befehl);
        // A disabled button without a picture keeps two buttons apart; its bar
        // shows that no button stands there, which a blank one would not.
        if (b.befehl != ZB_Befehl::Bearbeiten)
            navigator
                ->knopfHinzufuegen(nummer - 1, {}, QStringLiteral("|"), QStringLiteral("empty"))
                ->setEnabled(false);
        QToolButton *knopf = navigator->knopfHinzufuegen(
            nummer, TDM_Lookup::ImageList_Basis(b.bild), QString(), b.hinweis);
        // The member pointer is captured by value for each button, and every click runs through
        // gemeldet.
        connect(knopf, &QToolButton::clicked, this, [this, ausfuehren = b.ausfuehren] {
            gemeldet([this, ausfuehren] { (this->*ausfuehren)(); });
        });
    }
    navigator->setView(View_ZB_);
    return navigator;
}

QToolButton *TForm_Zahlunsbedingung::Nav_Knopf(ZB_Befehl befehl) const {
    return Navigator_ZB->knopf(int(befehl));
}

void TForm_Zahlunsbedingung::Edit_Bauen(QBoxLayout *haupt) {
    lg_Edit = new QWidget;
    lg_Edit->setObjectName(QStringLiteral("lg_Edit"));
    auto *edit = new QGridLayout(lg_Edit);
    edit->setContentsMargins(0, 0, 0, 0);
    Edit_Anzeigename = new QLineEdit;
    Edit_Anzeigename->setObjectName(QStringLiteral("Edit_Anzeigename"));
    CheckBox_Aktiv = new QCheckBox;
    CheckBox_Aktiv->setObjectName(QStringLiteral("CheckBox_Aktiv"));
    Edit_TageNetto = tageFeld(QStringLiteral("Edit_TageNetto"), 100);
    Edit_TageSkonto = tageFeld(QStringLiteral("Edit_TageSkonto"), 30);
    Edit_Skonto = new ZahlEdit(ZahlEdit::Art::Prozent, 2, 2, 5);
    Edit_Skonto->setObjectName(QStringLiteral("Edit_Skonto"));
    // A rate from 0 to 100 with two places, as the edit offers it.
    Edit_Skonto->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(100(,0{0,2})?|\\d{0,2}(,\\d{0,2})?)$")), Edit_Skonto));
    // The loop both places and binds each entry, so a field added here appears at its row and
    // column and reads from and writes to the named data field.
    const struct {
        QWidget *feld;
        QString item;
        QString caption;
        QString datenfeld;
        int zeile;
        int spalte;
    } felder[] = {
        {Edit_Anzeigename, QStringLiteral("li_Anzeigename"), QStringLiteral("Anzeigename"),
         QStringLiteral("Anzeigename"), 0, 0},
        {CheckBox_Aktiv, QStringLiteral("li_cb_aktiv"), QStringLiteral("Aktiv"),
         QStringLiteral("aktiv"), 0, 1},
        {Edit_TageNetto, QStringLiteral("li_TageNetto"), QStringLiteral("Netto - Tage"),
         QStringLiteral("TageNetto"), 1, 0},
        {Edit_TageSkonto, QStringLiteral("li_TageSkonto"), QStringLiteral("Skonto - Tage"),
         QStringLiteral("TageSkonto"), 2, 0},
        {Edit_Skonto, QStringLiteral("li_Skonto"), QStringLiteral("Skonto - Satz"),
         QStringLiteral("Skonto"), 2, 1},
    };
    for (const auto &f : felder) {
        edit->addWidget(new LayoutItem(f.item, f.caption, f.feld), f.zeile, f.spalte);
        DSZahlbed->binde(f.feld, f.datenfeld);
    }
    Button_Edit_Save = knopf(QStringLiteral("Button_Edit_Save"), QStringLiteral("Übernehmen"),
                             Bilder::Uebernehmen);
    Button_Edit_Canel =
        knopf(QStringLiteral("Button_Edit_Canel"), QStringLiteral("Verwerfen"), Bilder::Abbrechen);
    li_Edit_ButSave =
        new LayoutItem(QStringLiteral("li_Edit_ButSave"), QString(), Button_Edit_Save);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    knoepfe->addWidget(li_Edit_ButSave);
    knoepfe->addWidget(Button_Edit_Canel);
    // The button row sits in grid row 3 and spans both columns.
    edit->addLayout(knoepfe, 3, 0, 1, 2);
    for (QPushButton *b : {Button_Edit_Save, Button_Edit_Canel})
        connect(b, &QPushButton::clicked, this,
                [this, b] { gemeldet([this, b] { Button_ZB_Click(b); }); });
    haupt->addWidget(lg_Edit);
}

void TForm_Zahlunsbedingung::showEvent(QShowEvent *event) {
    TForm_Modal_Basis::showEvent(event);
    // On every show the form-wide save item is hidden, because this dialog saves one term at a
    // time with Übernehmen. Edit mode is turned off, and datenlesen(0) then lands on the first
    // row.
    li_But_Save->hide();
    Speicherbutton_OnOff(QStringLiteral("OFF"));
    Bearbeitungsmodus(false);
    gemeldet([this] { datenlesen(0); });
}

void TForm_Zahlunsbedingung::Speicherbutton_OnOff(const QString &aTask) {
    TForm_Modal_Basis::Speicherbutton_OnOff(aTask);
    // Übernehmen is enabled only while Aenderungen() reports changes.
    li_Edit_ButSave->setEnabled(Aenderungen());
}

void TForm_Zahlunsbedingung::Bearbeitungsmodus(bool an) {
    m_bearbeiten = an;
    li_Grid_ZB->setEnabled(!an);
    lg_Edit->setEnabled(an);
}

void TForm_Zahlunsbedingung::datenlesen(int lfdnr) {
    QSqlQuery abfrage = SQL_Abfrage(SQL_Liste, {}, SQL_Art::Lesend);
    DS_ZB->fill(abfrage);
    const int spalte = DS_ZB->fieldIndex(QStringLiteral("lfdnr"));
    // If no row has the given key, row 0 stays current. If several rows match, the last one wins.
    int zeile = 0;
    for (int i = 0; i < DS_ZB->rowCount(); ++i)
        if (DS_ZB->value(i, spalte).toInt() == lfdnr)
            zeile = i;
    if (DS_ZB->rowCount() > 0)
        View_ZB_->setCurrentRecord(zeile);
    // This is also called directly, so the edit area is loaded even when the grid is empty and no
    // current row was set.
    Zeile_Laden();
}

TForm_Zahlunsbedingung::Zeile TForm_Zahlunsbedingung::Aktuelle_Zeile() const {
    const int zeile = View_ZB_->currentRecord();
    // A missing or out-of-range current row yields an empty Zeile, which callers treat as having
    // no key.
    if (zeile < 0 || zeile >= DS_ZB->rowCount())
        return {};
    const auto wert = [&](const char *feld) {
        return DS_ZB->value(zeile, DS_ZB->fieldIndex(QLatin1String(feld))).toInt();
    };
    // Standard and aktiv count as true only when the field holds exactly 1.
    return {.lfdnr = wert("lfdnr"), .standard = wert("Standard") == 1, .aktiv = wert("aktiv") == 1};
}

void TForm_Zahlunsbedingung::Zeile_Laden() {
    if (m_bearbeiten)
        return; // the term being edited stays
    const int lfdnr = Aktuelle_Zeile().lfdnr;
    // A row without a key opens the dataset with -1. A failed open throws, and the slot's gemeldet
    // shows the error.
    if (!Q_BasisModal->Oeffnen(lfdnr > 0 ? lfdnr : -1))
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    DSZahlbed->lesen();
    Vorgabe_Merken(Edit_Anzeigename, false);
}

// The dataset is reopened with -1 and a row is inserted at 0 before the binding reads it, so the
// edit area shows a blank term. With defaults, the name is "Neue ZB" and all days and the rate are
// 0. Such a term fails ZB_Pruefung with "Tage (Netto) fehlt!" until days are entered.
void TForm_Zahlunsbedingung::Neue_Zeile(bool mitVorgaben) {
    if (!Q_BasisModal->Oeffnen(-1))
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    Q_BasisModal->insertRow(0);
    DSZahlbed->lesen();
    Bearbeitungsmodus(true);
    // A new term with the defaults is active, and always so.
    CheckBox_Aktiv->setEnabled(!mitVorgaben);
    if (!mitVorgaben) {
        Q_AfterEdit_Basis();
        return;
    }
    DSZahlbed->setWert(QStringLiteral("Anzeigename"), QStringLiteral("Neue ZB"));
    for (const QString &feld : {QStringLiteral("TageNetto"), QStringLiteral("Skonto"),
                                QStringLiteral("TageSkonto"), QStringLiteral("Standard")})
        DSZahlbed->setWert(feld, 0);
    DSZahlbed->setWert(QStringLiteral("aktiv"), 1);
    Vorgabe_Merken(Edit_Anzeigename, true);
}

void TForm_Zahlunsbedingung::Nav_Bearbeiten() {
    // The dataset is empty when the grid had no row, because Zeile_Laden then opened it with -1.
    if (Q_BasisModal->rowCount() == 0) {
        Neue_Zeile(false); // editing an empty list inserts
        return;
    }
    Bearbeitungsmodus(true);
    Q_AfterEdit_Basis();
    // The default term cannot be switched inactive.
    CheckBox_Aktiv->setEnabled(DSZahlbed->wert(QStringLiteral("Standard")).toInt() != 1);
}

void TForm_Zahlunsbedingung::Nav_Neu() {
    Neue_Zeile(true);
}

void TForm_Zahlunsbedingung::Nav_AlsStandard() {
    const Zeile zeile = Aktuelle_Zeile();
    // Only a stored term that is active and not yet the default can become the default; otherwise
    // nothing happens.
    if (zeile.lfdnr <= 0 || zeile.standard || !zeile.aktiv)
        return;
    Bearbeitungsmodus(true);
    // Only this term is flagged here. The other terms lose their flag when ZB_Speichern runs.
    DSZahlbed->setWert(QStringLiteral("Standard"), 1);
    CheckBox_Aktiv->setEnabled(false); // the default term stays active
}

void TForm_Zahlunsbedingung::Button_ZB_Click(QObject *sender) {
    // The key is 0 or less for a new term, and ZB_Speichern then fills in the stored key, so the
    // re-read lands on the saved row. On cancel, the grid's current key is used instead.
    int lfdnr = DSZahlbed->wert(QStringLiteral("lfdnr")).toInt();
    if (sender == Button_Edit_Save) {
        // A failed check or write returns here and stays in edit mode with the input kept.
        if (!ZB_Speichern(lfdnr))
            return;
    } else if (sender == Button_Edit_Canel) {
        F_DataSet_Post_Cancel(*Q_BasisModal, true);
        DSZahlbed->abbrechen();
        Speicherbutton_OnOff(QStringLiteral("OFF"));
        lfdnr = Aktuelle_Zeile().lfdnr;
    }
    Bearbeitungsmodus(false);
    datenlesen(lfdnr);
}

// Returns true when the dialog may leave edit mode (saved, or the input was dropped after a
// concurrent change) and false to stay. lfdnr goes in as the term's key and comes back as the
// stored key.
bool TForm_Zahlunsbedingung::ZB_Speichern(int &lfdnr) {
    // The name is read from its edit and the numbers from the binding. Missing numbers count as 0,
    // so an empty net-days field fails as "Tage (Netto) fehlt!".
    const QString fehler = ZB_Pruefung(
        {.anzeigename = Edit_Anzeigename->text(),
         .tageNetto = VarToIntDef(DSZahlbed->wert(QStringLiteral("TageNetto")), 0),
         .tageSkonto = VarToIntDef(DSZahlbed->wert(QStringLiteral("TageSkonto")), 0),
         .skonto = Dezimal::aus(DSZahlbed->wert(QStringLiteral("Skonto"))).value_or(Dezimal())});
    if (!fehler.isEmpty()) {
        Meldung_Warnung(fehler);
        return false;
    }
    try {
        Transaktion transaktion;
        // The other defaults go first: the term's own write comes last, so a
        // refused write leaves its edits in the dataset for another try. The
        // lock waits for every other writer of the table and keeps them out
        // until commit, so two workstations that set a default at the same time
        // take turns (row locks would meet in opposite order).
        if (DSZahlbed->wert(QStringLiteral("Standard")).toInt() == 1 && lfdnr > 0) {
            Tabelle_Sperren(Tabelle, QStringLiteral("SHARE ROW EXCLUSIVE"));
            // This clears the default flag on every other term, still inside the transaction.
            if (!F_Query_Update(Tabelle, QStringLiteral("standard = 0"),
                                QStringLiteral("lfdnr <> :lfdnr"),
                                {{QStringLiteral("lfdnr"), lfdnr}}))
                throw StillerAbbruch(); // its box is shown; rolled back, the input stays
        }
        // With false, this writes the term's own row inside the same transaction.
        F_DataSet_Post_Cancel(*Q_BasisModal, false);
        // The dataset forgets its new row on submit: the key is this connection's last draw.
        if (lfdnr <= 0)
            lfdnr = Letzter_Schluessel(Tabelle, QStringLiteral("lfdnr"));
        transaktion.commit();
    } catch (const SatzGeaendert &e) {
        // Rolled back, and the input is dropped: the caller shows the term as stored.
        Meldung_Warnung(e.meldung());
        DSZahlbed->abbrechen();
        Speicherbutton_OnOff(QStringLiteral("OFF"));
        return true;
    } catch (const StillerAbbruch &) {
        return false;
    } catch (const MerovinFehler &e) {
        Meldung_Fehler(e.meldung());
        return false; // rolled back: the input stays for another try
    }
    // The binding is posted only after commit. The Rep_ZB lookup is then re-read when DM_Lookup
    // exists.
    DSZahlbed->post();
    Speicherbutton_OnOff(QStringLiteral("OFF"));
    if (DM_Lookup)
        DM_Lookup->Neu_Lesen(QStringLiteral("Rep_ZB"));
    return true;
}

void TForm_Zahlunsbedingung::FormCloseQuery() {
    TForm_Modal_Basis::FormCloseQuery();
    // Closing never saves.
    F_DataSet_Post_Cancel(*Q_BasisModal, true);
    DSZahlbed->abbrechen();
}
