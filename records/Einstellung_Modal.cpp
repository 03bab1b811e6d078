/*
 * Builds the settings dialog over the single row of mrv_parameter: ParameterDaten strips char(n)
 * padding, a DatensatzBindung ties each editor to its column, and three tabs are filled from the
 * FirmaFelder and DruckTexte tables plus the logo and the VAT rate. The constructor reads the row,
 * or inserts an empty one when there is none, before building the pages, since the company page
 * takes its edits' maximum lengths from the row's record. On close, FormCloseQuery posts the row
 * only after OK with a field edited; a SatzGeaendert from that post rereads the row and keeps the
 * dialog open.
 */
#include "records/Einstellung_Modal.h"

#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/BildEdit.h"
#include "platform/DatensatzBindung.h"
#include "platform/LayoutItem.h"
#include "platform/MemoEdit.h"
#include "platform/ZahlEdit.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

// PostgreSQL's type id of char(n).
constexpr int TypBpchar = 1042;

// The parameter row as the editors see it: char(n) columns come back padded
// to their width, and the padding is no part of the value.
class ParameterDaten : public TDatenmenge {
public:
    ParameterDaten(QObject *parent)
        : TDatenmenge(QStringLiteral("mrv_parameter"), QStringLiteral("firma"), parent) {}

    // Only non-null char(n) values are changed, and only trailing spaces go: "Meier   " gives
    // "Meier", while leading spaces stay. NULL and values of other column types pass through as
    // read.
    QVariant data(const QModelIndex &index, int role) const override {
        const QVariant wert = TDatenmenge::data(index, role);
        if (wert.isNull() || record().field(index.column()).typeID() != TypBpchar)
            return wert;
        QString text = wert.toString();
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    }
};

// One entry of a page's field tables; FirmaFelder's empty entries become separator lines.
struct Feld {
    QString caption; // empty: a separator
    QString spalte;
};

// The company's data, top to bottom as the tab shows it.
const Feld FirmaFelder[] = {
    {QStringLiteral("Name"), QStringLiteral("Firma")},
    {QStringLiteral("Str"), QStringLiteral("Str")},
    {QStringLiteral("PLZ"), QStringLiteral("PLZ")},
    {QStringLiteral("Ort"), QStringLiteral("Ort")},
    {},
    {QStringLiteral("Telefon"), QStringLiteral("Tele")},
    {QStringLiteral("Mail"), QStringLiteral("Mail")},
    {QStringLiteral("www"), QStringLiteral("WWW")},
    {QStringLiteral("Absender"), QStringLiteral("Absender")},
    {},
    {QStringLiteral("Inhaber"), QStringLiteral("Inhaber")},
    {QStringLiteral("St.Nr."), QStringLiteral("StNr")},
    {QStringLiteral("USt-ID"), QStringLiteral("UstID")},
    {QStringLiteral("Rechtsform"), QStringLiteral("Rechtsform")},
    {QStringLiteral("HRB"), QStringLiteral("HRB")},
    {QStringLiteral("Gericht"), QStringLiteral("Gericht")},
    {},
    {QStringLiteral("Bank"), QStringLiteral("Bank")},
    {QStringLiteral("IBAN"), QStringLiteral("IBAN")},
    {QStringLiteral("BIC"), QStringLiteral("BIC")},
    {},
};

// The texts printed before and after the positions.
const Feld DruckTexte[] = {
    {QStringLiteral("Vorttext für Angebot"), QStringLiteral("Vortext_AG")},
    {QStringLiteral("Nachtext für Angebot"), QStringLiteral("Nachtext_AG")},
    {QStringLiteral("Vortext für Auftragsbestätigung"), QStringLiteral("Vortext_AB")},
    {QStringLiteral("Nachtext für  Auftragsbestätigung"), QStringLiteral("Nachtext_AB")},
    {QStringLiteral("Vortext für Rechnung"), QStringLiteral("Vortext_RE")},
    {QStringLiteral("Nachtext für Rechnung"), QStringLiteral("Nachtext_RE")},
};

// Each page gets a vertical box layout; neuesItem and the stretch calls cast seite->layout() to
// QBoxLayout and rely on it.
QWidget *neueSeite(QTabWidget *tabs, const QString &name, const QString &titel) {
    auto *seite = new QWidget;
    seite->setObjectName(name);
    new QVBoxLayout(seite);
    tabs->addTab(seite, titel);
    return seite;
}

// Names follow the column: for "Firma" the control is "Edit_Firma" and the item "li_Firma".
// dehnung is the item's stretch factor in the page.
LayoutItem *neuesItem(QWidget *seite, const Feld &feld, QWidget *control,
                      Qt::Orientation richtung = Qt::Horizontal, int dehnung = 0) {
    control->setObjectName(QStringLiteral("Edit_") + feld.spalte);
    auto *item = new LayoutItem(QStringLiteral("li_") + feld.spalte, feld.caption, control, nullptr,
                                richtung);
    static_cast<QBoxLayout *>(seite->layout())->addWidget(item, dehnung);
    return item;
}

} // namespace

TForm_Einstellungen::TForm_Einstellungen(QWidget *parent) : TForm_Modal_Basis(parent) {
    setObjectName(QStringLiteral("Form_Einstellungen"));
    setWindowTitle(QStringLiteral("Einstellung"));
    resize(1133, 704);
    FormRecord_Modal.DetailTyp = tDetailTyp::tdt_Ohne;

    Q_Param = new ParameterDaten(this);
    // A failed read throws with the SQL error text, so the dialog is never built.
    if (!Q_Param->select())
        throw MerovinFehler(SQL_Fehlermeldung(Q_Param->lastError()));
    // Without its row the first change starts one.
    if (Q_Param->rowCount() == 0)
        Q_Param->insertRow(0);
    // Made only after the row exists, because the editors bind to that row.
    ds_Param = new DatensatzBindung(this);
    ds_Param->setModel(Q_Param);
    connect(ds_Param, &DatensatzBindung::nachBearbeiten, this, [this] { Q_AfterEdit_Basis(); });

    lg_Main_Basis->setFlat(true);
    lg_Tabs = new QTabWidget(lg_Main_Basis);
    lg_Tabs->setObjectName(QStringLiteral("lg_Tabs"));
    lg_Main_Basis->layout()->addWidget(lg_Tabs);
    // The order of these calls is the order of the tabs.
    Seite_Firma();
    Seite_Druck();
    Seite_Parameter();

    FormCreate();
    FormRecord_Modal.CloseAction = TCloseAction::caFree;
}

void TForm_Einstellungen::Seite_Firma() {
    lg_Firma = neueSeite(lg_Tabs, QStringLiteral("lg_Firma"), QStringLiteral("Firma"));
    for (const Feld &feld : FirmaFelder) {
        if (feld.caption.isEmpty()) {
            lg_Firma->layout()->addWidget(LayoutTrenner());
            continue;
        }
        auto *edit = new QLineEdit;
        // No longer than its column: the server's refusal would name no field.
        if (const int laenge = Q_Param->record().field(feld.spalte).length(); laenge > 0)
            edit->setMaxLength(laenge);
        neuesItem(lg_Firma, feld, edit);
        ds_Param->binde(edit, feld.spalte);
    }
    static_cast<QBoxLayout *>(lg_Firma->layout())->addStretch(1);
}

void TForm_Einstellungen::Seite_Druck() {
    lg_Druck = neueSeite(lg_Tabs, QStringLiteral("lg_Druck"), QStringLiteral("Druck"));
    Image_Logo = new BildEdit(QSize(512, 100));
    neuesItem(lg_Druck, {QStringLiteral("Logo für Report"), QStringLiteral("Logo")}, Image_Logo,
              Qt::Vertical)
        ->layout()
        ->setAlignment(Image_Logo, Qt::AlignLeft);
    // Shows the logo as the row held it when read.
    Logo_Zeigen();
    connect(Image_Logo, &BildEdit::geaendert, this, [this](const QByteArray &daten) {
        // A cleared picture stores a null QByteArray variant, so the column receives NULL rather
        // than an empty byte array.
        ds_Param->setWert(QStringLiteral("Logo"),
                          daten.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : daten);
    });
    for (const Feld &feld : DruckTexte) {
        auto *memo = new MemoEdit;
        // Every memo gets stretch 1, so the six texts share the page's height left under the logo.
        neuesItem(lg_Druck, feld, memo, Qt::Vertical, 1);
        ds_Param->binde(memo, feld.spalte);
    }
}

void TForm_Einstellungen::Seite_Parameter() {
    lg_Params = neueSeite(lg_Tabs, QStringLiteral("lg_Params"), QStringLiteral("Parameter"));
    // numeric(5,1): two decimals are taken and shown, the server rounds to one;
    // three places before the comma keep the rounded value inside the column.
    Edit_MwstSatz = new ZahlEdit(ZahlEdit::Art::Prozent, 2, 2, 5);
    neuesItem(lg_Params, {QStringLiteral("MwSt. Satz"), QStringLiteral("MwstSatz")}, Edit_MwstSatz);
    ds_Param->binde(Edit_MwstSatz, QStringLiteral("MwstSatz"));
    static_cast<QBoxLayout *>(lg_Params->layout())->addStretch(1);
}

void TForm_Einstellungen::Logo_Zeigen() {
    Image_Logo->setDaten(ds_Param->wert(QStringLiteral("Logo")).toByteArray());
}

// Each showing starts on the first tab, the company page.
void TForm_Einstellungen::showEvent(QShowEvent *event) {
    TForm_Modal_Basis::showEvent(event);
    lg_Tabs->setCurrentIndex(0);
}

void TForm_Einstellungen::FormCloseQuery() {
    TForm_Modal_Basis::FormCloseQuery();
    // Only a change is written: a save without one leaves the row untouched.
    const bool speichern = ModalResult() == TModalResult::mrOk && ds_Param->istImEdit();
    try {
        F_DataSet_Post_Cancel(*Q_Param, !speichern);
    } catch (const SatzGeaendert &fehler) {
        Meldung_Warnung(fehler.meldung());
        if (!Q_Param->select())
            throw MerovinFehler(SQL_Fehlermeldung(Q_Param->lastError()));
        ds_Param->lesen();
        Logo_Zeigen();
        setAenderungen(false);
        throw StillerAbbruch();
    }
    // The binding is posted or cancelled after the model, as speichern decided.
    if (speichern)
        ds_Param->post();
    else
        ds_Param->abbrechen();
    // Read from the binding last, so after a cancel the stored logo shows again.
    Logo_Zeigen();
}
