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
#include <QSqlDatabase>
#include <QSqlError>
#include <QToolButton>

namespace {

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

const QString SQL_Liste = QStringLiteral("select * from Zahlungsbedingung order by lfdnr");
// Taken before the defaults change: it waits for every other writer of the
// table and keeps them out until commit, so two workstations that set a
// default at the same time take turns (row locks would meet in opposite order).
const QString SQL_Sperren =
    QStringLiteral("LOCK TABLE zahlungsbedingung IN SHARE ROW EXCLUSIVE MODE");
const QString SQL_Standard_Aus =
    QStringLiteral("UPDATE zahlungsbedingung SET standard = 0 WHERE lfdnr <> :lfdnr");
// The key this connection's insert drew: the dataset forgets its new row on submit.
const QString SQL_Neuer_Schluessel =
    QStringLiteral("SELECT currval(pg_get_serial_sequence('zahlungsbedingung', 'lfdnr'))");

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
    b->setAutoDefault(false);
    return b;
}

Dezimal dezimalOderNull(const QVariant &wert) {
    return Dezimal::aus(wert).value_or(Dezimal());
}

} // namespace

TForm_Zahlunsbedingung::TForm_Zahlunsbedingung(QWidget *parent) : TForm_Modal_Basis(parent) {
    setObjectName(QStringLiteral("Form_Zahlunsbedingung"));
    setWindowTitle(QStringLiteral("Zahlungsbedingung"));
    resize(859, 487);
    FormRecord_Modal.DetailTyp = tDetailTyp::tdt_Ohne;
    lg_Main_Basis->setFlat(true);
    auto *haupt = static_cast<QBoxLayout *>(lg_Main_Basis->layout());

    // The grid with its navigator.
    DS_ZB = new GridRowsModel(this);
    Grid_ZB = new Grid;
    Grid_ZB->setObjectName(QStringLiteral("Grid_ZB"));
    View_ZB_ = Grid_ZB->addView(new GridView);
    View_ZB_->setObjectName(V);
    View_ZB_->setTag(-2);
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
    connect(View_ZB_, &GridView::currentRecordChanged, this, [this] { Zeile_Laden(); });
    connect(Grid_ZB, &Grid::entered, this, [this] { Grid_Basis_Enter(Grid_ZB); });
    Navigator_ZB = new GridNavigator;
    Navigator_ZB->setObjectName(QStringLiteral("Navigator_ZB"));
    Navigator_ZB->knopfHinzufuegen(Nav_Bearbeiten, TDM_Lookup::ImageList_Basis(6), QString(),
                                   QStringLiteral("Bearbeiten"));
    Leerknopf(Nav_Bearbeiten + 1);
    Navigator_ZB->knopfHinzufuegen(Nav_Neu, TDM_Lookup::ImageList_Basis(8), QString(),
                                   QStringLiteral("Neu"));
    Leerknopf(Nav_Neu + 1);
    Navigator_ZB->knopfHinzufuegen(Nav_Standard, TDM_Lookup::ImageList_Basis(0), QString(),
                                   QStringLiteral("Als Standard setzen"));
    Navigator_ZB->setView(View_ZB_);
    connect(Navigator_ZB, &GridNavigator::knopfGeklickt, this,
            [this](int index) { View_ZB_Nav_ButtonClick(index); });
    auto *gitterBereich = new QWidget;
    auto *gitterLayout = new QVBoxLayout(gitterBereich);
    gitterLayout->setContentsMargins(0, 0, 0, 0);
    gitterLayout->addWidget(Grid_ZB, 1);
    gitterLayout->addWidget(Navigator_ZB);
    li_Grid_ZB = new LayoutItem(QStringLiteral("li_Grid_ZB"), QString(), gitterBereich);
    haupt->addWidget(li_Grid_ZB, 1);
    haupt->addWidget(LayoutTrenner());

    // The edit area.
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
    edit->addWidget(new LayoutItem(QStringLiteral("li_Anzeigename"), QStringLiteral("Anzeigename"),
                                   Edit_Anzeigename),
                    0, 0);
    edit->addWidget(
        new LayoutItem(QStringLiteral("li_cb_aktiv"), QStringLiteral("Aktiv"), CheckBox_Aktiv), 0,
        1);
    edit->addWidget(new LayoutItem(QStringLiteral("li_TageNetto"), QStringLiteral("Netto - Tage"),
                                   Edit_TageNetto),
                    1, 0);
    edit->addWidget(new LayoutItem(QStringLiteral("li_TageSkonto"), QStringLiteral("Skonto - Tage"),
                                   Edit_TageSkonto),
                    2, 0);
    edit->addWidget(
        new LayoutItem(QStringLiteral("li_Skonto"), QStringLiteral("Skonto - Satz"), Edit_Skonto),
        2, 1);
    Button_Edit_Save = knopf(QStringLiteral("Button_Edit_Save"), QStringLiteral("Übernehmen"), 40);
    Button_Edit_Canel = knopf(QStringLiteral("Button_Edit_Canel"), QStringLiteral("Verwerfen"), 1);
    li_Edit_ButSave =
        new LayoutItem(QStringLiteral("li_Edit_ButSave"), QString(), Button_Edit_Save);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    knoepfe->addWidget(li_Edit_ButSave);
    knoepfe->addWidget(Button_Edit_Canel);
    edit->addLayout(knoepfe, 3, 0, 1, 2);
    for (QPushButton *b : {Button_Edit_Save, Button_Edit_Canel})
        connect(b, &QPushButton::clicked, this, [this, b] { Button_ZB_Click(b); });
    haupt->addWidget(lg_Edit);

    Q_BasisModal =
        new TDatenmenge(QStringLiteral("zahlungsbedingung"), QStringLiteral("lfdnr"), this);
    DSZahlbed = new DatensatzBindung(this);
    DSZahlbed->binde(Edit_Anzeigename, QStringLiteral("Anzeigename"));
    DSZahlbed->binde(CheckBox_Aktiv, QStringLiteral("aktiv"));
    DSZahlbed->binde(Edit_TageNetto, QStringLiteral("TageNetto"));
    DSZahlbed->binde(Edit_TageSkonto, QStringLiteral("TageSkonto"));
    DSZahlbed->binde(Edit_Skonto, QStringLiteral("Skonto"));
    DSZahlbed->setModel(Q_BasisModal);
    connect(DSZahlbed, &DatensatzBindung::nachBearbeiten, this, [this] { Q_AfterEdit_Basis(); });

    FormCreate();
    FormRecord_Modal.CloseAction = TCloseAction::caFree;
}

void TForm_Zahlunsbedingung::Leerknopf(int nummer) {
    // A disabled button without a picture that only keeps the buttons apart; its
    // bar shows that no button stands there, which a blank one would not.
    Navigator_ZB->knopfHinzufuegen(nummer, {}, QStringLiteral("|"), QStringLiteral("empty"))
        ->setEnabled(false);
}

void TForm_Zahlunsbedingung::showEvent(QShowEvent *event) {
    TForm_Modal_Basis::showEvent(event);
    li_But_Save->hide();
    Speicherbutton_OnOff(QStringLiteral("OFF"));
    Bearbeitungsmodus(false);
    datenlesen(0);
}

void TForm_Zahlunsbedingung::Speicherbutton_OnOff(const QString &aTask) {
    TForm_Modal_Basis::Speicherbutton_OnOff(aTask);
    li_Edit_ButSave->setEnabled(Aenderungen());
}

void TForm_Zahlunsbedingung::Bearbeitungsmodus(bool an) {
    li_Grid_ZB->setEnabled(!an);
    lg_Edit->setEnabled(an);
}

void TForm_Zahlunsbedingung::datenlesen(int lfdnr) {
    QSqlQuery abfrage = SQL_Abfrage(SQL_Liste);
    DS_ZB->fill(abfrage);
    const int spalte = DS_ZB->fieldIndex(QStringLiteral("lfdnr"));
    int zeile = 0;
    for (int i = 0; i < DS_ZB->rowCount(); ++i)
        if (DS_ZB->value(i, spalte).toInt() == lfdnr)
            zeile = i;
    if (DS_ZB->rowCount() > 0)
        View_ZB_->setCurrentRecord(zeile);
    Zeile_Laden();
}

QVariant TForm_Zahlunsbedingung::Aktuell(const QString &feld) const {
    const int zeile = View_ZB_->currentRecord();
    const int spalte = DS_ZB->fieldIndex(feld);
    if (zeile < 0 || zeile >= DS_ZB->rowCount() || spalte < 0)
        return {};
    return DS_ZB->value(zeile, spalte);
}

void TForm_Zahlunsbedingung::Zeile_Laden() {
    if (lg_Edit->isEnabled())
        return; // the term being edited stays
    const QVariant lfdnr = Aktuell(QStringLiteral("lfdnr"));
    if (!Q_BasisModal->Oeffnen(lfdnr.isNull() ? -1 : lfdnr.toInt()))
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    DSZahlbed->lesen();
    Vorgabe_Merken(Edit_Anzeigename, false);
}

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

void TForm_Zahlunsbedingung::View_ZB_Nav_ButtonClick(int index) {
    switch (index) {
    case Nav_Bearbeiten:
        if (Q_BasisModal->rowCount() == 0) {
            Neue_Zeile(false); // editing an empty list inserts
            return;
        }
        Bearbeitungsmodus(true);
        Q_AfterEdit_Basis();
        // The default term cannot be switched inactive.
        CheckBox_Aktiv->setEnabled(DSZahlbed->wert(QStringLiteral("Standard")).toInt() != 1);
        return;
    case Nav_Neu:
        Neue_Zeile(true);
        return;
    case Nav_Standard:
        if (Aktuell(QStringLiteral("lfdnr")).toInt() <= 0 ||
            Aktuell(QStringLiteral("Standard")).toInt() == 1 ||
            Aktuell(QStringLiteral("aktiv")).toInt() != 1)
            return;
        Bearbeitungsmodus(true);
        DSZahlbed->setWert(QStringLiteral("Standard"), 1);
        CheckBox_Aktiv->setEnabled(false); // the default term stays active
        return;
    default:
        return;
    }
}

void TForm_Zahlunsbedingung::Button_ZB_Click(QObject *sender) {
    int lfdnr = DSZahlbed->wert(QStringLiteral("lfdnr")).toInt();
    if (sender == Button_Edit_Save) {
        if (!ZB_Speichern(lfdnr))
            return;
    } else if (sender == Button_Edit_Canel) {
        F_DataSet_Post_Cancel(*Q_BasisModal, true);
        DSZahlbed->abbrechen();
        Speicherbutton_OnOff(QStringLiteral("OFF"));
        lfdnr = Aktuell(QStringLiteral("lfdnr")).toInt();
    }
    Bearbeitungsmodus(false);
    datenlesen(lfdnr);
}

bool TForm_Zahlunsbedingung::ZB_Speichern(int &lfdnr) {
    const int tageNetto = VarToIntDef(DSZahlbed->wert(QStringLiteral("TageNetto")), 0);
    const int tageSkonto = VarToIntDef(DSZahlbed->wert(QStringLiteral("TageSkonto")), 0);
    const Dezimal skonto = dezimalOderNull(DSZahlbed->wert(QStringLiteral("Skonto")));
    const Dezimal null;
    QString fehler;
    if (Edit_Anzeigename->text().trimmed().isEmpty())
        fehler = QStringLiteral("Anzeigename fehlt!");
    else if (tageNetto <= 0)
        fehler = QStringLiteral("Tage (Netto) fehlt!");
    else if (tageSkonto <= 0 && skonto > null)
        fehler = QStringLiteral("Tage (Skonto) fehlt!");
    else if (tageSkonto > 0 && skonto <= null)
        fehler = QStringLiteral("Skonto (Satz) fehlt!");
    else if (tageSkonto > 0 && tageSkonto >= tageNetto)
        fehler = QStringLiteral("Skonto (Tage) >= Tage (Netto)!");
    if (!fehler.isEmpty()) {
        Meldung_Warnung(fehler);
        return false;
    }
    try {
        lfdnr = Speichern_Transaktion(DSZahlbed->wert(QStringLiteral("Standard")).toInt() == 1,
                                      DSZahlbed->wert(QStringLiteral("lfdnr")).toInt());
    } catch (const SatzGeaendert &e) {
        // Rolled back, and the input is dropped: the caller shows the term as stored.
        Meldung_Warnung(e.meldung());
        DSZahlbed->abbrechen();
        Speicherbutton_OnOff(QStringLiteral("OFF"));
        return true;
    } catch (const MerovinFehler &e) {
        Meldung_Fehler(e.meldung());
        return false; // rolled back: the input stays for another try
    }
    DSZahlbed->post();
    Speicherbutton_OnOff(QStringLiteral("OFF"));
    if (DM_Lookup)
        DM_Lookup->Neu_Lesen(QStringLiteral("Rep_ZB"));
    return true;
}

int TForm_Zahlunsbedingung::Speichern_Transaktion(bool standard, int lfdnr) {
    QSqlDatabase db = RGlobal.SQL_Server;
    if (!db.transaction())
        throw MerovinFehler(SQL_Fehlermeldung(db.lastError()));
    try {
        // The other defaults go first: the term's own write comes last, so a
        // refused write leaves its edits in the dataset for another try.
        if (standard && lfdnr > 0) {
            SQL_Abfrage(SQL_Sperren);
            SQL_Abfrage(SQL_Standard_Aus, {{QStringLiteral("lfdnr"), lfdnr}});
        }
        F_DataSet_Post_Cancel(*Q_BasisModal, false);
        if (lfdnr <= 0) {
            QSqlQuery neu = SQL_Abfrage(SQL_Neuer_Schluessel);
            lfdnr = neu.next() ? neu.value(0).toInt() : 0;
        }
        if (!db.commit())
            throw MerovinFehler(SQL_Fehlermeldung(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
    return lfdnr;
}

void TForm_Zahlunsbedingung::FormCloseQuery() {
    TForm_Modal_Basis::FormCloseQuery();
    // Closing never saves.
    F_DataSet_Post_Cancel(*Q_BasisModal, true);
    DSZahlbed->abbrechen();
}
