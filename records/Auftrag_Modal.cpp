/*
 * Edits one order or invoice in a modal form: the customer and header fields, the finance totals
 * and an editable grid of positions, all built in code and bound to the document row by object
 * name. datenlesen loads the document and its positions into two datasets. Typed changes stay in
 * the datasets' caches while the local price and total functions keep the shown amounts current.
 * Saving writes both caches and runs the server's recalculation in one transaction, first locking
 * an invoice and refusing the write once it has been created, and then reloads. The position
 * buttons and the creation button save first, then call server procedures and reload. Closing with
 * OK saves; closing otherwise discards the caches, may delete a fresh invoice draft, and still
 * reports OK when something was written earlier.
 */
#include "records/Auftrag_Modal.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/MRU.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/GitterUtil.h"
#include "platform/DatensatzBindung.h"
#include "platform/DatumEdit.h"
#include "platform/Grid.h"
#include "platform/GridNavigator.h"
#include "platform/GridView.h"
#include "platform/GridZellEditor.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/MemoEdit.h"
#include "platform/ZahlEdit.h"
#include "platform/ZeilenBindung.h"
#include "records/AuftragUtil.h"
#include "records/BelegListe.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlRecord>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <tuple>

namespace {

// The money format of the Preis and Summe columns.
const QString &Geld = Euro_Format;
// Key under which the Einheit editor's list of units is loaded on each read and stored again on
// each close.
const QString EinheitMru = QStringLiteral("Einheit_Artikel");

// Positions in their order on the server, drafts of a number first.
class PositionsMenge : public TDatenmenge {
public:
    // Reads auftrag_posi keyed by lfdnr; the order below is all it adds to a plain dataset.
    explicit PositionsMenge(QObject *parent)
        : TDatenmenge(QStringLiteral("auftrag_posi"), QStringLiteral("lfdnr"), parent) {}

protected:
    // Rows without a posnr come before numbered ones, and lfdnr settles rows of equal posnr, so
    // the order is the same on every read.
    QString orderByClause() const override {
        return QStringLiteral("ORDER BY posnr NULLS FIRST, lfdnr");
    }
};

// A single-line editor capped at `laenge` characters; `name` is the key felderBinden later finds
// it by.
QLineEdit *textFeld(const QString &name, int laenge) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(laenge);
    return edit;
}

// A memo capped at `laenge` characters, found later by its object name like the other editors.
MemoEdit *memo(const QString &name, int laenge) {
    auto *m = new MemoEdit(laenge);
    m->setObjectName(name);
    return m;
}

// A money editor; the totals pass true for `nurLesen`, since they are only shown from the row and
// never typed.
ZahlEdit *betrag(const QString &name, bool nurLesen) {
    auto *e = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, Dezimal::GeldSkala);
    e->setObjectName(name);
    e->setReadOnly(nurLesen);
    return e;
}

// A percentage editor used for the two rates; the constructor attaches their change handler and
// their check.
ZahlEdit *satz(const QString &name) {
    auto *e = new ZahlEdit(ZahlEdit::Art::Prozent, 1, 1, 5);
    e->setObjectName(name);
    return e;
}

// A combo filled from the lookup repository `rep`; when DM_Lookup is null the combo is returned
// unbound.
LookupCombo *auswahl(const QString &name, const QString &rep) {
    auto *c = new LookupCombo;
    c->setObjectName(name);
    if (DM_Lookup)
        DM_Lookup->Binden(c, rep);
    return c;
}

// Wraps `control` with its caption in a LayoutItem and appends it to `in`; a non-empty `hinweis`
// becomes the control's tooltip. The returned item lets callers hide the whole row later, as the
// constructor and laden do.
LayoutItem *eintrag(QLayout *in, const QString &name, const QString &caption, QWidget *control,
                    const QString &hinweis = {}) {
    auto *item = new LayoutItem(name, caption, control);
    if (!hinweis.isEmpty())
        control->setToolTip(hinweis);
    in->addWidget(item);
    return item;
}

// Puts several items side by side in one margin-free row, so two short fields share the width of
// one.
QWidget *zeile(QLayout *in, std::initializer_list<LayoutItem *> items) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (LayoutItem *item : items)
        h->addWidget(item);
    in->addWidget(w);
    return w;
}

} // namespace

// Any `typ` other than tdt_Rechnung gives the order editor; the type also picks the object name
// and icon, and decides which rows are shown further down.
TForm_Auftrag_Modal::TForm_Auftrag_Modal(tDetailTyp typ, QWidget *parent)
    : TForm_Modal_Basis(parent) {
    const bool rechnung = typ == tDetailTyp::tdt_Rechnung;
    FormRecord_Modal.DetailTyp = rechnung ? tDetailTyp::tdt_Rechnung : tDetailTyp::tdt_Auftrag;
    setObjectName(rechnung ? QStringLiteral("Form_Rechnung_Modal")
                           : QStringLiteral("Form_Auftrag_Modal"));
    FormRecord_Modal.IconIndex = rechnung ? Bilder::Rechnung : Bilder::Auftrag;
    resize(1280, 720);

    // The datasets and the binding must exist before bauen(), which hands them to the grid, the
    // cell checks and the field bindings.
    Q_Auftrag = new TDatenmenge(QStringLiteral("auftrag"), QStringLiteral("lfdnr"), this);
    Q_Posi = new PositionsMenge(this);
    ds_Auftrag = new DatensatzBindung(this);
    ds_Auftrag->setModel(Q_Auftrag);
    bauen();

    FormRecord_Modal.Status_Bar_ON = true;
    FormRecord_Modal.Status_Bar_DataSource = ds_Auftrag;
    FormRecord_Modal.Status_Bar_LFDNR_Field = QStringLiteral("lfdnr");
    FormCreate();
    // Closing hides the form rather than freeing it; its datasets and widgets stay, and datenlesen
    // fills them again.
    FormRecord_Modal.CloseAction = TCloseAction::caHide;

    // These rows exist only for orders, while invoices show the date block lg_RE instead; all of
    // them are created in bauen(), so this must follow it.
    li_Art->setVisible(!rechnung);
    li_Status->setVisible(!rechnung);
    li_Bemerkung->setVisible(!rechnung);
    lg_RE->setVisible(rechnung);

    // Typing in a bound header field marks the form as changed.
    connect(ds_Auftrag, &DatensatzBindung::nachBearbeiten, this,
            &TForm_Modal_Basis::Q_AfterEdit_Basis);
    // Every change to the positions' cache, typed or computed, reaches the handler, which filters
    // by column itself.
    connect(Q_Posi, &QAbstractItemModel::dataChanged, this,
            &TForm_Auftrag_Modal::View_Posi_EditValueChanged);
    // Both rates recompute the totals when changed and are checked before a value is accepted; the
    // check passes row -1 because a rate belongs to the document, not to a position.
    for (const auto &[satzEdit, feld] : {std::pair{Edit_Rabatt_Satz, QStringLiteral("Rabatt_Satz")},
                                         std::pair{Edit_MwSt_Satz, QStringLiteral("MwSt_Satz")}}) {
        connect(satzEdit, &ZahlEdit::wertGeaendert, this,
                [this, quelle = satzEdit] { EditValue_Changed(quelle); });
        satzEdit->setPruefung([pruefen = betraegePruefen(feld, satzEdit->feldName())](
                                  const Dezimal &wert) { return pruefen(-1, wert); });
    }
    // A new VAT kind brings its own rate, which EditValue_Changed writes before the totals are
    // computed.
    connect(Edit_MwSt, &LookupCombo::wertGeaendert, this, [this] { EditValue_Changed(Edit_MwSt); });
}

// Left, the customer/object column and the finance column at fixed widths; right, the positions,
// which the stretch factor gives all extra width. felderBinden must run after every editor exists,
// since it finds them by object name.
void TForm_Auftrag_Modal::bauen() {
    auto *wurzel = new QSplitter(Qt::Horizontal);
    wurzel->setObjectName(QStringLiteral("Splitter_Root"));
    lg_Main_Basis->layout()->addWidget(wurzel);
    auto *links = new QWidget;
    auto *linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    linksLayout->addWidget(objektGruppe());
    linksLayout->addWidget(finanzGruppe());
    wurzel->addWidget(links);

    auto *positionen = new QGroupBox(QStringLiteral("Positionen"));
    positionen->setObjectName(QStringLiteral("lg_Posi"));
    gitterBauen(positionen);
    wurzel->addWidget(positionen);
    wurzel->setStretchFactor(1, 1);

    felderBinden();
    knoepfeBauen();
}

QWidget *TForm_Auftrag_Modal::objektGruppe() {
    auto *lg_Objekt = new QGroupBox;
    lg_Objekt->setObjectName(QStringLiteral("lg_Objekt"));
    lg_Objekt->setFixedWidth(320);
    auto *objekt = new QVBoxLayout(lg_Objekt);
    objekt->addWidget(kundeGruppe());
    // The project and the block below it share the height through a splitter.
    auto *teiler = new QSplitter(Qt::Vertical);
    teiler->setObjectName(QStringLiteral("Splitter_Projekt"));
    // Neither pane can be dragged down to nothing.
    teiler->setChildrenCollapsible(false);
    teiler->addWidget(new LayoutItem(QStringLiteral("li_Projekt"), QStringLiteral("Projekt"),
                                     memo(QStringLiteral("Memo_Bauvorhaben"), 200)));
    auto *lg_Unten = new QWidget;
    lg_Unten->setObjectName(QStringLiteral("lg_Objekt_Unten"));
    auto *unten = new QVBoxLayout(lg_Unten);
    unten->setContentsMargins(0, 0, 0, 0);
    teiler->addWidget(lg_Unten);
    teiler->setStretchFactor(1, 1);
    objekt->addWidget(teiler, 1);

    // Read-only: the number is only shown from the row, never typed here.
    auto *nummer = textFeld(QStringLiteral("Edit_Nummer"), 20);
    nummer->setReadOnly(true);
    eintrag(unten, QStringLiteral("li_Nummer"), QStringLiteral("Nummer"), nummer);
    li_Art = eintrag(unten, QStringLiteral("li_Art"), QStringLiteral("Art"),
                     auswahl(QStringLiteral("Edit_Art"), QStringLiteral("Rep_AT_Art")));
    li_Status = eintrag(unten, QStringLiteral("li_Status"), QStringLiteral("Status"),
                        auswahl(QStringLiteral("Edit_Status"), QStringLiteral("Rep_AT_Status")));
    eintrag(unten, QStringLiteral("li_ZahlBed"), QStringLiteral("Zahlbed."),
            auswahl(QStringLiteral("Edit_ZahlBed"), QStringLiteral("Rep_ZB")));
    // The document name can be picked from the list or typed freely; NoInsert keeps typed names
    // out of the list and the text is capped at 50 characters. laden shows this row only for
    // special invoices.
    auto *belegName = new QComboBox;
    belegName->setObjectName(QStringLiteral("Edit_BelegName"));
    belegName->setEditable(true);
    belegName->setInsertPolicy(QComboBox::NoInsert);
    belegName->addItems({QStringLiteral("Abschlagsrechnung"), QStringLiteral("Teilrechnung"),
                         QStringLiteral("Vorkasserechnung"), QStringLiteral("Gutschrift")});
    belegName->lineEdit()->setMaxLength(50);
    li_BelegName =
        eintrag(unten, QStringLiteral("li_BelegName"), QStringLiteral("Belegname"), belegName);
    unten->addWidget(LayoutTrenner());
    li_Bemerkung =
        eintrag(unten, QStringLiteral("li_Bemerkung"), QStringLiteral("Bemerkung (nur intern)"),
                memo(QStringLiteral("Memo_Bemerkung"), 500));
    return lg_Objekt;
}

QWidget *TForm_Auftrag_Modal::kundeGruppe() {
    auto *kunde = new QGroupBox(QStringLiteral("Kunde"));
    kunde->setObjectName(QStringLiteral("lg_Kunde"));
    auto *k = new QVBoxLayout(kunde);
    // Builds items for the two-field rows, which zeile lays out side by side.
    const auto item = [](const char *name, const char *caption, QWidget *control) {
        return new LayoutItem(QLatin1String(name), QString::fromUtf8(caption), control);
    };
    zeile(k, {item("li_Anrede", "Anrede",
                   auswahl(QStringLiteral("Edit_Anrede"), QStringLiteral("Rep_MRV_Anrede"))),
              item("li_Vorname", "Vor.", textFeld(QStringLiteral("Edit_Vorname"), 100))});
    eintrag(k, QStringLiteral("li_Name"), QStringLiteral("Name"),
            textFeld(QStringLiteral("Edit_Name"), 100));
    eintrag(k, QStringLiteral("li_Str"), QStringLiteral("Str."),
            textFeld(QStringLiteral("Edit_Str"), 100));
    zeile(k, {item("li_PLZ", "PLZ", textFeld(QStringLiteral("Edit_PLZ"), 10)),
              item("li_Ort", "Ort", textFeld(QStringLiteral("Edit_Ort"), 100))});
    eintrag(k, QStringLiteral("li_Land"), QStringLiteral("Land"),
            auswahl(QStringLiteral("Edit_Land"), QStringLiteral("Rep_Land")));
    eintrag(k, QStringLiteral("li_UstNr"), QStringLiteral("UstIdNr."),
            textFeld(QStringLiteral("Edit_UstNr"), 11));
    eintrag(k, QStringLiteral("li_Mail"), QStringLiteral("Mail"),
            textFeld(QStringLiteral("Edit_Mail"), 100));
    return kunde;
}

// Only the two rates and the VAT kind are editable here; the other amounts are read-only and
// filled from the row by summenZeigen, so they change only through a recompute or a reload.
QWidget *TForm_Auftrag_Modal::finanzGruppe() {
    auto *lg_Fina = new QGroupBox(QStringLiteral("Finanzdaten"));
    lg_Fina->setObjectName(QStringLiteral("lg_Fina"));
    lg_Fina->setFixedWidth(198);
    auto *fina = new QVBoxLayout(lg_Fina);
    eintrag(fina, QStringLiteral("li_Summe"), QStringLiteral("Summe"),
            betrag(QStringLiteral("Edit_Summe"), true));
    fina->addWidget(LayoutTrenner());
    Edit_Rabatt_Satz = satz(QStringLiteral("Edit_Rabatt_Satz"));
    eintrag(fina, QStringLiteral("li_Rabatt_Satz"), QStringLiteral("Rabatt (%)"), Edit_Rabatt_Satz);
    eintrag(fina, QStringLiteral("li_Rabatt_Wert"), QStringLiteral("Rabatt (€)"),
            betrag(QStringLiteral("Edit_Rabatt_Wert"), true),
            QStringLiteral("Rabatt\r\n  10,0 €  --> Rabatt\r\n-10,0 €  --> Zuschlag"));
    fina->addWidget(LayoutTrenner());
    eintrag(fina, QStringLiteral("li_Abschlag"), QStringLiteral("Abschlag"),
            betrag(QStringLiteral("Edit_Abschlag"), true));
    // Netto is drawn 25% larger and Brutto bold, the two amounts meant to stand out.
    auto *netto = betrag(QStringLiteral("Edit_Netto"), true);
    QFont gross = netto->font();
    gross.setPointSizeF(gross.pointSizeF() * 1.25);
    netto->setFont(gross);
    eintrag(fina, QStringLiteral("li_Netto"), QStringLiteral("Netto"), netto,
            QStringLiteral("Summe aller Positionen inkl. Rabatt\r\nSumme Positionen - Rabatt = "
                           "Netto"));
    fina->addWidget(LayoutTrenner());
    Edit_MwSt = auswahl(QStringLiteral("Edit_MwSt"), QStringLiteral("Rep_MwSt"));
    eintrag(fina, QStringLiteral("li_MwSt"), QStringLiteral("MwSt."), Edit_MwSt);
    Edit_MwSt_Satz = satz(QStringLiteral("Edit_MwSt_Satz"));
    eintrag(fina, QStringLiteral("li_MwSt_Satz"), QStringLiteral("MwSt. (%)"), Edit_MwSt_Satz,
            QStringLiteral("Prozentsatz für volle MwSt."));
    eintrag(fina, QStringLiteral("li_MwSt_Wert"), QStringLiteral("MwSt. (€)"),
            betrag(QStringLiteral("Edit_MwSt_Wert"), true));
    fina->addWidget(LayoutTrenner());
    auto *brutto = betrag(QStringLiteral("Edit_Brutto"), true);
    QFont fett = brutto->font();
    fett.setBold(true);
    brutto->setFont(fett);
    eintrag(fina, QStringLiteral("li_Brutto"), QStringLiteral("Brutto"), brutto);
    // The invoice dates sit under the totals; the constructor shows this block for invoices only.
    fina->addWidget(rechnungsDaten());
    fina->addStretch(1);
    return lg_Fina;
}

QWidget *TForm_Auftrag_Modal::rechnungsDaten() {
    lg_RE = new QWidget;
    lg_RE->setObjectName(QStringLiteral("lg_RE"));
    auto *re = new QVBoxLayout(lg_RE);
    re->setContentsMargins(0, 0, 0, 0);
    re->addWidget(LayoutTrenner());
    // Each object name is Edit_ plus the field name, which is what felderBinden looks for, e.g.
    // Edit_R_Datum bound to R_Datum.
    for (const auto &[feld, caption, hinweis] :
         {std::tuple{"R_Datum", "R-Datum", "Rechnungsdatum"},
          std::tuple{"R_Leistungsdatum", "L-Datum", "Leistungsdatum"}}) {
        auto *datum = new DatumEdit;
        datum->setObjectName(QStringLiteral("Edit_") + QLatin1String(feld));
        eintrag(re, QStringLiteral("li_") + QLatin1String(feld), QLatin1String(caption), datum,
                QLatin1String(hinweis));
    }
    return lg_RE;
}

// The match is by object name: an editor renamed in the build functions but not here is not found,
// and findChild then returns null.
void TForm_Auftrag_Modal::felderBinden() {
    // Editor by object name, field of the document row.
    static const QList<QPair<const char *, const char *>> felder{
        {"Edit_Anrede", "Anrede"},
        {"Edit_Vorname", "Vorname"},
        {"Edit_Name", "Name"},
        {"Edit_Str", "Str"},
        {"Edit_PLZ", "PLZ"},
        {"Edit_Ort", "Ort"},
        {"Edit_Land", "Land"},
        {"Edit_UstNr", "UstNr"},
        {"Edit_Mail", "Mail"},
        {"Memo_Bauvorhaben", "Bauvorhaben"},
        {"Edit_Nummer", "Nummer"},
        {"Edit_Art", "Art"},
        {"Edit_Status", "Status"},
        {"Edit_ZahlBed", "ZahlBed"},
        {"Edit_BelegName", "BelegName"},
        {"Memo_Bemerkung", "Bemerkung"},
        {"Edit_Rabatt_Satz", "Rabatt_Satz"},
        {"Edit_MwSt", "MwSt"},
        {"Edit_MwSt_Satz", "MwSt_Satz"},
        {"Edit_R_Datum", "R_Datum"},
        {"Edit_R_Leistungsdatum", "R_Leistungsdatum"}};
    for (const auto &[editor, feld] : felder)
        ds_Auftrag->binde(findChild<QWidget *>(QLatin1String(editor)), QLatin1String(feld));
    // Shown from the row, worked out by the server: never typed.
    static const QList<QPair<const char *, const char *>> summen{
        {"Edit_Summe", "Summe"}, {"Edit_Rabatt_Wert", "Rabatt_Wert"}, {"Edit_Abschlag", "Abschlag"},
        {"Edit_Netto", "Netto"}, {"Edit_MwSt_Wert", "MwSt_Wert"},     {"Edit_Brutto", "Brutto"}};
    // The totals are not bound: m_summen pairs each read-only editor with its field, and
    // summenZeigen copies the row's values into them after a load or a recompute.
    for (const auto &[editor, feld] : summen)
        m_summen.append({findChild<ZahlEdit *>(QLatin1String(editor)), QLatin1String(feld)});
}

// The creation button goes second in the basic button row; autoDefault off keeps it from becoming
// the dialog's default button.
void TForm_Auftrag_Modal::knoepfeBauen() {
    Button_BelegErstellen = new QPushButton(TDM_Lookup::ImageList_Basis(Bilder::Beleg_Erstellen),
                                            QStringLiteral("Beleg Erstellen/Entwurf"));
    Button_BelegErstellen->setObjectName(QStringLiteral("Button_BelegErstellen"));
    Button_BelegErstellen->setAutoDefault(false);
    static_cast<QBoxLayout *>(lc_Button_Basis->layout())->insertWidget(1, Button_BelegErstellen);
    connect(Button_BelegErstellen, &QPushButton::clicked, this,
            &TForm_Auftrag_Modal::BarButton_Basis_lClick);
    BarButton_Refresh = new QAction(TDM_Lookup::ImageList_Basis(Bilder::Aktualisieren),
                                    QStringLiteral("Aktualisieren"), this);
    BarButton_Refresh->setObjectName(QStringLiteral("BarButton_Refresh"));
    BarButton_Refresh->setToolTip(QStringLiteral("Daten aktualisieren (F5)"));
    BarButton_Refresh->setShortcut(Qt::Key_F5);
    Bar_Basis_Modal->addAction(BarButton_Refresh);
}

void TForm_Auftrag_Modal::gitterBauen(QWidget *eltern) {
    auto *layout = new QVBoxLayout(eltern);
    auto *teiler = new QSplitter(Qt::Vertical);
    teiler->setObjectName(QStringLiteral("Splitter_Posi"));
    layout->addWidget(teiler);
    auto *oben = new QWidget;
    auto *obenLayout = new QVBoxLayout(oben);
    obenLayout->setContentsMargins(0, 0, 0, 0);
    Grid_Posi = new Grid;
    Grid_Posi->setObjectName(QStringLiteral("Grid_Posi"));
    View_Posi_ = Grid_Posi->addView(new GridView);
    View_Posi_->setObjectName(QStringLiteral("View_Posi_"));
    View_Posi_->setTag(-2);
    positionsSpalten();
    View_Posi_->setEditable(true);
    // Sorting and header filters are off, so the rows stay in the order PositionsMenge reads them.
    View_Posi_->setColumnSortingEnabled(false);
    View_Posi_->setHeaderFilterEnabled(false);
    // The footer carries the total of the Summe column.
    View_Posi_->setFooterVisible(true);
    View_Posi_->setGroupRowStyle(
        TDM_Lookup::StyleRepository_Grid(QStringLiteral("stTableDetailsHeader")));
    View_Posi_->setSourceModel(Q_Posi);
    // Set after the columns and the source model, since each editor is placed by looking up its
    // column by name.
    zellEditorenSetzen();
    View_Posi_->setCustomDraw(
        [](const GridZelle &z, GridCanvas &c) { Zelle_EditierFarbe(z, c, false, QString()); });
    connect(View_Posi_, &GridView::cellClicked, this,
            [this](int, int, const QString &text) { View_Basis_CellClick(text); });
    connect(Grid_Posi, &Grid::entered, this, [this] { Grid_Basis_Enter(Grid_Posi); });
    obenLayout->addWidget(Grid_Posi, 1);
    obenLayout->addWidget(navigatorBauen());
    teiler->addWidget(oben);

    Memo_Bezeichnung = new MemoEdit;
    Memo_Bezeichnung->setObjectName(QStringLiteral("Memo_Bezeichnung"));
    auto *li = new LayoutItem(QStringLiteral("li_Bezeichnung"), QStringLiteral("Bezeichnung"),
                              Memo_Bezeichnung, nullptr, Qt::Vertical);
    teiler->addWidget(li);
    teiler->setStretchFactor(0, 3);
    // m_bezeichnung keeps the memo and the current row's Bezeichnung in step; laden and a failed
    // save call its lesen() to refresh it.
    m_bezeichnung =
        new ZeilenBindung(View_Posi_, Memo_Bezeichnung, QStringLiteral("Bezeichnung"), this);
}

void TForm_Auftrag_Modal::positionsSpalten() {
    const auto mitte = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto rechts = Qt::AlignRight | Qt::AlignVCenter;
    // Summe is not stored but computed per row as Preis*Menge, e.g. Menge 2.50 and Preis 10.00
    // show 25.00, and its footer adds up all rows; lfdnr is kept as a hidden column.
    const QList<GridColumn> spalten{
        {.name = "View_Posi_PosNr",
         .fieldName = "PosNr",
         .caption = "Pos",
         .art = GridSpaltenArt::Zahl,
         .alignment = mitte,
         .width = 40,
         .editable = false},
        {.name = "View_Posi_Menge",
         .fieldName = "Menge",
         .art = GridSpaltenArt::Zahl,
         .displayFormat = ",0.00;-,0.00",
         .alignment = mitte,
         .width = 70},
        {.name = "View_Posi_Einheit", .fieldName = "Einheit", .width = 70},
        {.name = "View_Posi_Bezeichnung", .fieldName = "Bezeichnung", .width = 250},
        {.name = "View_Posi_Preis",
         .fieldName = "Preis",
         .art = GridSpaltenArt::Zahl,
         .displayFormat = Geld,
         .alignment = rechts,
         .width = 90,
         .headerHint = "Einzelpreis"},
        {.name = "View_Posi_Summe",
         .caption = "Summe",
         .expression = "Preis*Menge",
         .art = GridSpaltenArt::Zahl,
         .displayFormat = Geld,
         .alignment = rechts,
         .width = 100,
         .editable = false,
         .headerHint = "Positionspreis",
         .footerSumme = GridSumme::Summe},
        {.name = "View_Posi_lfdnr",
         .fieldName = "lfdnr",
         .art = GridSpaltenArt::Zahl,
         .visible = false,
         .editable = false}};
    for (const GridColumn &spalte : spalten)
        View_Posi_->addColumn(spalte);
}

// Menge and Preis get number editors whose check asks Beleg_Betrag_Zu_Gross, with the cell's row,
// whether the new value would make an amount too large for its column.
void TForm_Auftrag_Modal::zellEditorenSetzen() {
    QTreeView *baum = View_Posi_->treeView();
    const auto spalte = [this](const char *name) {
        return View_Posi_->columnByName(QLatin1String(name));
    };
    auto *mengeEditor = GridZellEditor::Zahl(View_Posi_, ZahlEdit::Art::Zahl, 2, 2, 10);
    mengeEditor->setPruefung(betraegePruefen(QStringLiteral("Menge"), QStringLiteral("Menge")));
    baum->setItemDelegateForColumn(spalte("View_Posi_Menge"), mengeEditor);
    // Kept in m_einheit because datenlesen fills its list and FormCloseQuery stores the list
    // again.
    m_einheit = GridZellEditor::MruText(View_Posi_, 10);
    baum->setItemDelegateForColumn(spalte("View_Posi_Einheit"), m_einheit);
    baum->setItemDelegateForColumn(spalte("View_Posi_Bezeichnung"),
                                   GridZellEditor::Memo(View_Posi_));
    auto *preisEditor = GridZellEditor::Zahl(View_Posi_, ZahlEdit::Art::Waehrung, 2, 4, 19);
    preisEditor->setPruefung(betraegePruefen(QStringLiteral("Preis"), QStringLiteral("Preis")));
    baum->setItemDelegateForColumn(spalte("View_Posi_Preis"), preisEditor);
}

// Buttons are added in the array's order, with a separator before "up"; each command's id is
// passed along so Posi_Knopf can find the button again for enabling.
GridNavigator *TForm_Auftrag_Modal::navigatorBauen() {
    Navigator_Posi = new GridNavigator;
    Navigator_Posi->setObjectName(QStringLiteral("Navigator_Posi"));
    const struct {
        PosiBefehl befehl;
        int bild;
        const char *hinweis;
        std::function<void()> ausfuehren;
    } befehle[] = {
        {PosiBefehl::Hinzufuegen, Bilder::Hinzufuegen, "Position hinzufügen",
         [this] { Posi_Hinzufuegen(); }},
        {PosiBefehl::Loeschen, Bilder::Entfernen, "Position löschen", [this] { Posi_Loeschen(); }},
        {PosiBefehl::NachOben, Bilder::Nach_Oben, "Position nach oben",
         [this] { Posi_Verschieben(-1); }},
        {PosiBefehl::NachUnten, Bilder::Nach_Unten, "Position nach unten",
         [this] { Posi_Verschieben(1); }},
    };
    for (const auto &b : befehle) {
        if (b.befehl == PosiBefehl::NachOben)
            Navigator_Posi->trennerHinzufuegen(int(PosiBefehl::Trenner));
        QToolButton *knopf =
            Navigator_Posi->knopfHinzufuegen(int(b.befehl), TDM_Lookup::ImageList_Basis(b.bild),
                                             QString(), QString::fromUtf8(b.hinweis));
        connect(knopf, &QToolButton::clicked, this, b.ausfuehren);
    }
    Navigator_Posi->setView(View_Posi_);
    return Navigator_Posi;
}

QToolButton *TForm_Auftrag_Modal::Posi_Knopf(PosiBefehl befehl) const {
    return Navigator_Posi->knopf(int(befehl));
}

// ---- loading

QVariant TForm_Auftrag_Modal::feld(const QString &name) const {
    // Reads through ds_Auftrag, the same binding the header editors use.
    return ds_Auftrag->wert(name);
}

// Loads document `aID`; an `aTask` of "NewRE" marks a freshly made invoice draft, which
// FormCloseQuery may offer to delete. EditChangeON is switched on only after the inner block, so
// the handlers ignore the changes the load itself makes.
void TForm_Auftrag_Modal::datenlesen(int aID, const QString &aTask) {
    {
        const auto ruhe = stillhalten();
        m_einheit->setListe(MRU_Laden(EinheitMru));
        // Flags left by the previous document must not carry over to this one.
        hasChanges = false;
        isNewRE = false;
        My_ID = aID;
        laden();
        View_Posi_->setCurrentRecord(0); // not the row of the document shown before
        if (istRechnung())
            isNewRE = aTask == QStringLiteral("NewRE");
    }
    EditChangeON = true; // loaded: edits count from here until the editor closes
}

void TForm_Auftrag_Modal::laden() {
    // When the header opened but the positions did not, the header's error is not valid and the
    // positions' error is reported.
    if (!Q_Auftrag->Oeffnen(My_ID) || !Q_Posi->Oeffnen(QStringLiteral("auflfdnr"), My_ID))
        throw MerovinFehler(SQL_Fehlermeldung(
            Q_Auftrag->lastError().isValid() ? Q_Auftrag->lastError() : Q_Posi->lastError()));
    // An empty result means the row was deleted since the list showed it.
    if (Q_Auftrag->rowCount() == 0)
        throw SatzFehlt(QStringLiteral("Der Beleg ist nicht mehr vorhanden."));
    ds_Auftrag->lesen();
    summenZeigen();
    // m_geladen keeps the state as loaded; the save compares it with the locked current state to
    // tell a finalisation elsewhere from one made here.
    m_geladen = zustand();
    positionenFreigeben();
    m_bezeichnung->lesen();
    // The name row is only for invoices of kind Sonderrechnung; a state that could not be read
    // hides it.
    li_BelegName->setVisible(m_geladen && m_geladen->istRechnung() &&
                             m_geladen->rechnungsArt == RechnungsArt::Sonderrechnung);
    // A null number leaves the title without one, e.g. "Rechnung: ".
    const QVariant nummer = feld(QStringLiteral("Nummer"));
    setWindowTitle((istRechnung() ? QStringLiteral("Rechnung: ") : QStringLiteral("Auftrag: ")) +
                   (nummer.isNull() ? QString() : nummer.toString()));
}

// Grid editing and the four position buttons all follow one permission, so a document that refuses
// position changes is locked in the grid too.
void TForm_Auftrag_Modal::positionenFreigeben() {
    const bool frei = Beleg_Erlaubt(m_geladen, BelegBefehl::Positionen);
    View_Posi_->setEditable(frei);
    for (PosiBefehl befehl : {PosiBefehl::Hinzufuegen, PosiBefehl::Loeschen, PosiBefehl::NachOben,
                              PosiBefehl::NachUnten})
        Posi_Knopf(befehl)->setEnabled(frei);
}

// Reloads while quiet; a load error is shown in a box instead of thrown, so the callers after a
// save or a command carry on.
void TForm_Auftrag_Modal::My_Data_Refresh() {
    const auto ruhe = stillhalten();
    try {
        laden();
    } catch (const MerovinFehler &e) {
        Meldung_Fehler(e.meldung());
    }
}

// Fills the read-only totals from the row's current values, whether computed here or by the
// server.
void TForm_Auftrag_Modal::summenZeigen() {
    for (const auto &[edit, name] : std::as_const(m_summen))
        edit->setWert(feld(name));
}

// ---- saving

std::optional<QString> TForm_Auftrag_Modal::erstellteRechnungGesperrt() {
    // Three outcomes: no value lets the save write; a message refuses it; an empty text means the
    // invoice is created and nothing was typed, so there is nothing to write. Orders are never
    // locked here.
    if (!istRechnung())
        return std::nullopt;
    // Locked inside the save's transaction: a finalisation in flight elsewhere
    // ends before this reads, and none can begin until the save is done.
    const TGesperrterBeleg jetzt = Beleg_Sperren(My_ID);
    if (!jetzt.vorhanden) // deleted meanwhile: the save itself reports that
        return std::nullopt;
    // Still savable now: the save writes as usual.
    if (Beleg_Erlaubt(jetzt.zustand, BelegBefehl::Speichern))
        return std::nullopt;
    // Savable when loaded but not now: it was finalised elsewhere after this editor read it.
    if (Beleg_Erlaubt(m_geladen, BelegBefehl::Speichern))
        return QStringLiteral("Die Rechnung wurde inzwischen an anderer Stelle erstellt. "
                              "Die Änderungen wurden nicht gespeichert; angezeigt wird "
                              "die gespeicherte Rechnung.");
    // Already created when loaded, yet edits are cached: they cannot be written.
    if (Q_Auftrag->ungespeichert() || Q_Posi->ungespeichert())
        return QStringLiteral("Die Rechnung ist erstellt und kann nicht mehr geändert werden. "
                              "Die Änderungen wurden nicht gespeichert; angezeigt wird "
                              "die gespeicherte Rechnung.");
    return QString(); // created here and shown so: nothing to write
}

void TForm_Auftrag_Modal::gespeichertenZeigen(const QString &meldung) {
    Meldung_Warnung(meldung);
    // Both caches are dropped so the reload shows only what the server holds.
    Q_Posi->verwerfen();
    Q_Auftrag->verwerfen();
    My_Data_Refresh();
}

// Has the server recalculate the totals of document My_ID.
void TForm_Auftrag_Modal::summenBerechnen() {
    const auto sp =
        F_SP_Satz(QStringLiteral("SP_Auftrag"), QStringLiteral("Auftrag_berechnen"), false);
    sp->ParamByName(QStringLiteral("AUFLFDNR"), My_ID);
    sp->ExecProc();
}

TForm_Auftrag_Modal::SpeicherErgebnis TForm_Auftrag_Modal::speichern() {
    // Pushes what the bound editors hold into Q_Auftrag's cache, so the snapshots below include
    // it.
    ds_Auftrag->post();
    // Snapshots taken before anything is written; wiederherstellen puts them back after a
    // rollback.
    const QList<TDatenmenge::Aenderung> beleg = Q_Auftrag->offeneAenderungen();
    const QList<TDatenmenge::Aenderung> posi = Q_Posi->offeneAenderungen();
    std::optional<QString> erstellt;
    bool belegGeschrieben = false;
    try {
        // Lock check, header, positions and recalculation run in this order in one transaction, so
        // a failure at any step rolls back all of it.
        SQL_Transaktion([&] {
            erstellt = erstellteRechnungGesperrt();
            if (erstellt)
                return; // nothing was written; the lock ends with the transaction
            Q_BeforePost_Basis(*Q_Auftrag);
            F_DataSet_Post_Cancel(*Q_Auftrag, false);
            // Set right after the header's post, so the catch knows whether the header's cache was
            // re-read.
            belegGeschrieben = true;
            F_DataSet_Post_Cancel(*Q_Posi, false);
            // The editor's totals hold for the positions it read; another
            // workstation may have changed the others since.
            if (!beleg.isEmpty() || !posi.isEmpty())
                summenBerechnen();
        });
    } catch (const SatzGeaendert &e) {
        // A SatzGeaendert is reported as a refusal with its own message, and neither cache is
        // restored.
        return {Speicherung::Zurueckgewiesen, e.meldung()};
    } catch (const MerovinFehler &e) {
        // Rolled back by now. A written dataset was re-read inside the transaction and
        // holds no edits any more; one that failed still has them in its cache.
        // Positions written before the failing one count as written, so they are
        // always read again. Without a server the edits wait for the next save.
        if (belegGeschrieben)
            Q_Auftrag->wiederherstellen(beleg);
        Q_Posi->wiederherstellen(posi);
        return {Speicherung::Fehlgeschlagen, e.meldung()};
    }
    // Nothing refused gives Gespeichert, an empty text NichtsZuTun, and a message Zurueckgewiesen.
    if (!erstellt)
        return {Speicherung::Gespeichert, {}};
    if (erstellt->isEmpty())
        return {Speicherung::NichtsZuTun, {}};
    return {Speicherung::Zurueckgewiesen, *erstellt};
}

// Shows the outcome to the user and returns it unchanged for the callers.
TForm_Auftrag_Modal::Speicherung
TForm_Auftrag_Modal::ergebnisZeigen(const SpeicherErgebnis &ergebnis) {
    switch (ergebnis.ausgang) {
    case Speicherung::Gespeichert:
        // hasChanges makes a later cancel still close with OK, as FormCloseQuery sets it.
        hasChanges = true;
        My_Data_Refresh(); // the totals as the server worked them out
        break;
    case Speicherung::Zurueckgewiesen:
        gespeichertenZeigen(ergebnis.meldung);
        break;
    // After a failure the caches hold the restored edits; the editors, totals and memo are
    // refreshed from them, not from the server.
    case Speicherung::Fehlgeschlagen:
        Meldung_Fehler(ergebnis.meldung);
        ds_Auftrag->lesen();
        summenZeigen();
        m_bezeichnung->lesen();
        break;
    case Speicherung::NichtsZuTun:
    case Speicherung::NichtBegonnen:
        break;
    }
    return ergebnis.ausgang;
}

TForm_Auftrag_Modal::Speicherung TForm_Auftrag_Modal::speichernUndZeigen() {
    // A date or amount still refused, also in an open cell, is said once and the
    // save does not begin.
    if (!EingabenPruefen())
        return Speicherung::NichtBegonnen;
    // Quiet from here until the outcome is shown, which covers the reload in ergebnisZeigen.
    const auto ruhe = stillhalten();
    return ergebnisZeigen(speichern());
}

bool TForm_Auftrag_Modal::My_Save() {
    const Speicherung s = speichernUndZeigen();
    // Saved and nothing-to-do both let a close or the creation go on; refused, failed and not
    // begun stop it.
    return s == Speicherung::Gespeichert || s == Speicherung::NichtsZuTun;
}

// Position commands need editable positions and a save that ended in Gespeichert; NichtsZuTun does
// not count, so the server procedures run only after such a save.
bool TForm_Auftrag_Modal::positionenGespeichert() {
    return Beleg_Erlaubt(m_geladen, BelegBefehl::Positionen) &&
           speichernUndZeigen() == Speicherung::Gespeichert;
}

// ---- edits

GridZellEditor::Pruefung TForm_Auftrag_Modal::betraegePruefen(const QString &feld,
                                                              const QString &caption) const {
    // The closure is kept by the editor it is given to; a `zeile` of -1 stands for the document
    // rates, any other value for a position row.
    return [this, feld, caption](int zeile, const Dezimal &wert) {
        const QString betrag = Beleg_Betrag_Zu_Gross(*Q_Posi, zeile, *Q_Auftrag, feld, wert);
        // An empty text accepts the value; otherwise the text names the edited field and the
        // amount Beleg_Betrag_Zu_Gross found too large.
        return betrag.isEmpty() ? QString()
                                : QStringLiteral("„%1“: mit diesem Wert wäre „%2“ zu groß.")
                                      .arg(caption, betrag);
    };
}

void TForm_Auftrag_Modal::View_Posi_EditValueChanged(const QModelIndex &oben,
                                                     const QModelIndex &unten) {
    // Ignored while no document is loaded for editing, including during the load and after the
    // close.
    if (!EditChangeON)
        return;
    // Any position edit marks the form changed, before the column filter below.
    Q_AfterEdit_Basis();
    const int menge = Q_Posi->fieldIndex(QStringLiteral("menge"));
    const int preis = Q_Posi->fieldIndex(QStringLiteral("preis"));
    // Only a range covering the menge or preis column needs a recompute; e.g. with menge at 3 and
    // preis at 5, a change in column 2 alone stops here.
    const bool rechnen = (oben.column() <= menge && menge <= unten.column()) ||
                         (oben.column() <= preis && preis <= unten.column());
    if (!rechnen)
        return;
    const auto ruhe = stillhalten();
    // Recomputes the position at the range's first row and the document totals inside the caches,
    // then shows the totals.
    Posi_Preis_Berechnen(*Q_Posi, oben.row(), *Q_Auftrag);
    summenZeigen();
}

// Runs for the two rate editors and the VAT kind.
void TForm_Auftrag_Modal::EditValue_Changed(QObject *sender) {
    if (!EditChangeON)
        return;
    // Also keeps the rate written here from running this handler a second time.
    const auto ruhe = stillhalten();
    // A kind change first writes its rate as text into MwSt_Satz, e.g. the company's rate for kind
    // 1 and 0 for any other kind; the totals below then use it.
    if (sender == Edit_MwSt)
        ds_Auftrag->setWert(QStringLiteral("MwSt_Satz"),
                            f_MwSt_Satz(Edit_MwSt->wert().toInt()).text());
    Beleg_Summen_Berechnen(*Q_Auftrag);
    summenZeigen();
}

// The current position's lfdnr, or 0 when no row is current; a row whose lfdnr is null gives 0 as
// well, and callers treat 0 as nothing chosen.
int TForm_Auftrag_Modal::fokusPosition() const {
    const int zeile = View_Posi_->currentRecord();
    if (zeile < 0 || zeile >= Q_Posi->rowCount())
        return 0;
    return Q_Posi->data(Q_Posi->index(zeile, Q_Posi->fieldIndex(QStringLiteral("lfdnr")))).toInt();
}

// The position key is taken before the save, which re-reads the positions.

void TForm_Auftrag_Modal::Posi_Hinzufuegen() {
    // A position is only added to a saved document, since the picker's procedure works on the
    // server row.
    if (!positionenGespeichert())
        return;
    // True also after a refused or failed call, which has shown its box.
    if (f_Posi_Neu(My_ID)) {
        My_Data_Refresh();
        // The last row is selected after the reload.
        View_Posi_->setCurrentRecord(Q_Posi->rowCount() - 1);
    }
}

void TForm_Auftrag_Modal::Posi_Loeschen() {
    const int position = fokusPosition();
    // Asks before saving, so a "no" leaves the cached edits unwritten.
    if (position <= 0 || !Frage_Loeschen(QStringLiteral("Position")) || !positionenGespeichert())
        return;
    // A refused or failed call has shown its box; the positions are read again either way.
    static_cast<void>(F_SP_Exec(QStringLiteral("SP_Auftrag"), QStringLiteral("Auftrag_delete_Posi"),
                                QStringLiteral("AUFLFDNR,LFDNR"), {My_ID, position}));
    My_Data_Refresh();
    // The deleted row is gone, so the first row becomes current.
    View_Posi_->setCurrentRecord(0);
}

// A `schritt` of -1 moves the position up one place, 1 moves it down.
void TForm_Auftrag_Modal::Posi_Verschieben(int schritt) {
    const int position = fokusPosition();
    if (position <= 0 || !positionenGespeichert())
        return;
    static_cast<void>(F_SP_Exec(QStringLiteral("SP_Auftrag"), QStringLiteral("Auftrag_Move_Posi"),
                                QStringLiteral("AUFLFDNR,LFDNR,Step"), {My_ID, position, schritt}));
    My_Data_Refresh();
    // The moved row has a new index, so it is found again by its lfdnr.
    View_SucheUndMarkiere(View_Posi_, QStringLiteral("lfdnr"), position);
}

// Creation needs a saved document; after the dialog, whatever it returned, the editor reloads.
void TForm_Auftrag_Modal::BarButton_Basis_lClick() {
    if (!My_Save())
        return;
    f_Beleg_Erstellung(My_ID, FormRecord_Modal.DetailTyp);
    My_Data_Refresh();
    if (!istRechnung())
        return;
    // A fresh draft stops counting as one once it has a number; a Nummer that is null or 0 keeps
    // it a draft for the close question.
    if (isNewRE)
        isNewRE = feld(QStringLiteral("Nummer")).toInt() == 0;
    // A document that may no longer be edited closes the editor as with OK.
    if (!Beleg_Erlaubt(zustand(), BelegBefehl::Bearbeiten))
        Button_OK->click();
}

// ---- closing

void TForm_Auftrag_Modal::FormCloseQuery() {
    // Only OK saves; every other way of closing counts as cancel.
    const bool speichern = ModalResult() == TModalResult::mrOk;
    // Typed work of the document or its positions that no save has taken yet.
    if (!speichern && (Q_Auftrag->ungespeichert() || Q_Posi->ungespeichert()) &&
        !SchliessenOhneSpeichern_Frage())
        throw StillerAbbruch();
    // On cancel the caches are discarded for the next datenlesen; on OK a save that did not go
    // through throws and keeps the editor open.
    if (!speichern) {
        Q_Posi->verwerfen();
        Q_Auftrag->verwerfen();
    } else if (!My_Save()) {
        throw StillerAbbruch();
    }
    // From here no change counts as an edit, until the next datenlesen switches it on again.
    EditChangeON = false;
    if (!speichern && isNewRE) {
        if (Frage_JaNein(QStringLiteral("Rechnungsentwurf löschen?"), false)) {
            // After a delete no change is left to report.
            hasChanges = false;
            // A refused delete has shown its box; the draft then stays in the list.
            static_cast<void>(F_SP_Exec(QStringLiteral("sp_Rechnung"),
                                        QStringLiteral("delete_Rechnung"),
                                        QStringLiteral("RELFDNR"), {My_ID}));
        } else {
            // Keeping the draft counts as a change, so the close below reports OK.
            hasChanges = true;
        }
    }
    // A cancel after anything was written still reports OK.
    if (!speichern && hasChanges)
        ModalResult_Setzen(TModalResult::mrOk);
    // The unit list is stored on every close that gets this far, saved or not.
    MRU_Speichern(m_einheit->liste(), EinheitMru);
}
