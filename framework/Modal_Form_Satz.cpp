/*
 * A record editor for one table row keyed by lfdnr: the constructor binds the dataset to the
 * base's change handlers and status bar, a descendant then builds bound fields with Feld, Zeile,
 * Trenner and the small editor factories and calls Felder_Fertig. datenlesen loads a record by
 * key, or first has the stored procedure create one when the key is 0, and Satz_Zeigen opens and
 * shows it. On closing with OK the record is checked, length-checked, posted and written inside a
 * transaction; otherwise edits are dropped and a record created for this dialog is deleted again.
 */
#include "framework/Modal_Form_Satz.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/DatensatzBindung.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/VorgabeText.h"
#include "platform/ZahlEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

const QString Prozedur = QStringLiteral("SP_Stammdaten");

} // namespace

// Only settings the base reads at creation are set here; FormCreate runs later, from
// Felder_Fertig, once the descendant's fields exist.
TForm_Modal_Satz::TForm_Modal_Satz(const TSatzArt &art, QWidget *parent)
    : TForm_Modal_Basis(parent), m_art(art) {
    Q_Satz = new TDatenmenge(art.Tabelle, QStringLiteral("lfdnr"), this);
    ds_Satz = new DatensatzBindung(this);
    connect(ds_Satz, &DatensatzBindung::nachBearbeiten, this, [this] { Q_AfterEdit_Basis(); });
    connect(ds_Satz, &DatensatzBindung::vorDemSpeichern, this,
            [this] { Q_BeforePost_Basis(*Q_Satz); });
    setObjectName(art.Name);
    setWindowTitle(art.Titel);
    resize(art.Groesse);
    PageControl_Basis->setTabText(0, art.Titel);
    PageControl_Basis->setTabIcon(0, TDM_Lookup::ImageList_Basis(art.SeitenBild));
    FormRecord_Modal.IconIndex = art.Bild;
    FormRecord_Modal.DetailTyp = art.DetailTyp;
    FormRecord_Modal.Status_Bar_ON = true;
    FormRecord_Modal.Status_Bar_DataSource = ds_Satz;
}

void TForm_Modal_Satz::Felder_Fertig() {
    FormCreate();
    // Set after FormCreate, as the base's protocol requires: the hidden editor stays cached for
    // the next record.
    FormRecord_Modal.CloseAction = TCloseAction::caHide;
}

// Binds the editor to the column and records it for the length check; a text column of length 40
// caps a line edit or a plain editable combo at 40 characters, while a length of 0 or less sets no
// cap.
LayoutItem *TForm_Modal_Satz::Feld(const QString &itemName, const QString &caption, QWidget *editor,
                                   const QString &feld, Qt::Orientation richtung) {
    auto *item = new LayoutItem(itemName, caption, editor, nullptr, richtung);
    const int laenge = Q_Satz->record().field(feld).length();
    QLineEdit *zeile = qobject_cast<QLineEdit *>(editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor);
        combo && !qobject_cast<LookupCombo *>(combo))
        zeile = combo->lineEdit(); // a lookup combo shows texts, not the column's values
    if (zeile && !qobject_cast<ZahlEdit *>(editor) && laenge > 0)
        zeile->setMaxLength(laenge);
    ds_Satz->binde(editor, feld);
    m_felder.append({caption.trimmed(), feld, editor});
    return item;
}

void TForm_Modal_Satz::Zeile(const QList<QWidget *> &items, QGroupBox *gruppe) {
    auto *reihe = new QHBoxLayout;
    for (QWidget *item : items)
        reihe->addWidget(item, 1);
    // Rows stack in the group's layout, or the main group's when none is given; each widget gets
    // stretch 1, so three widgets share the width equally.
    static_cast<QBoxLayout *>((gruppe ? gruppe : lg_Main_Basis)->layout())->addLayout(reihe);
}

void TForm_Modal_Satz::Trenner(QGroupBox *gruppe) {
    (gruppe ? gruppe : lg_Main_Basis)->layout()->addWidget(LayoutTrenner());
}

QLineEdit *TForm_Modal_Satz::Textfeld(const QString &name) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QCheckBox *TForm_Modal_Satz::Haekchen(const QString &name) {
    auto *box = new QCheckBox;
    box->setObjectName(name);
    return box;
}

LookupCombo *TForm_Modal_Satz::Auswahlfeld(const QString &name, const QString &rep) {
    auto *combo = new LookupCombo;
    combo->setObjectName(name);
    if (DM_Lookup)
        DM_Lookup->Binden(combo, rep);
    return combo;
}

// Key 0 means a new record: the procedure's TaskNeu creates it, and its returned key, say 57, is
// then opened like any existing one.
void TForm_Modal_Satz::datenlesen(int schluessel) {
    m_schluessel = schluessel;
    m_neu = schluessel == 0;
    if (m_neu) {
        const auto neu =
            F_SP_Return(Prozedur, m_art.TaskNeu, {}, {}, 0, QStringLiteral("ReturnInt"));
        // The call's box has said why; an editor on no record would take input and store none.
        if (!neu)
            throw StillerAbbruch();
        m_schluessel = neu->toInt();
    }
    Satz_Zeigen();
}

void TForm_Modal_Satz::Satz_Zeigen() {
    if (!Q_Satz->Oeffnen(m_schluessel))
        throw MerovinFehler(Q_Satz->Fehlermeldung());
    // An empty result means another workstation deleted the row after the list was read.
    if (Q_Satz->rowCount() == 0)
        throw SatzFehlt(QStringLiteral("Der Datensatz ist nicht mehr vorhanden: er wurde "
                                       "inzwischen an einem anderen Arbeitsplatz gelöscht."));
    ds_Satz->setModel(Q_Satz);
    // What the procedure put into a new record is there to be typed over.
    for (const TFeld &f : std::as_const(m_felder))
        Vorgabe_Merken(f.editor, m_neu);
    setWindowTitle(m_art.Titel + QStringLiteral(": ") + ds_Satz->wert(m_art.TitelFeld).toString());
    // A new record already counts as unsaved, so the save items are on and closing asks; an
    // existing one starts clean.
    setAenderungen(m_neu);
    Speicherbutton_OnOff(m_neu ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

// For a caption "Name", a text column of length 30 and a 35-character value, the warning names
// "Name" and 30, and the silent abort keeps the dialog open.
void TForm_Modal_Satz::Laengen_Pruefen() const {
    // Memos have no length limit of their own; the server would refuse the whole row.
    // Numbers arrive as texts too, but their column's length is digits, checked as typed.
    for (const TFeld &f : m_felder) {
        const QSqlField spalte = Q_Satz->record().field(f.feld);
        const int laenge = spalte.length();
        const QVariant wert = ds_Satz->wert(f.feld);
        if (laenge > 0 && spalte.metaType().id() == QMetaType::QString &&
            wert.toString().size() > laenge) {
            Meldung_Warnung(QStringLiteral("„%1“ ist zu lang: höchstens %2 Zeichen.")
                                .arg(f.caption)
                                .arg(laenge));
            throw StillerAbbruch();
        }
    }
}

void TForm_Modal_Satz::FormCloseQuery() {
    // The base's query runs first; if it throws, nothing below is reached.
    TForm_Modal_Basis::FormCloseQuery();
    if (ModalResult() == TModalResult::mrOk) {
        // Both checks run before post, so a refusal leaves the record unwritten and the dialog
        // open.
        Satz_Pruefen();
        Laengen_Pruefen();
        ds_Satz->post();
        try {
            SQL_Transaktion([this] {
                Satz_Vor_Schreiben();
                F_DataSet_Post_Cancel(*Q_Satz, false);
            });
        } catch (const SatzGeaendert &fehler) {
            Meldung_Warnung(fehler.meldung());
            // A concurrent change reloads the record, showing the other workstation's values, and
            // the dialog stays open for another try.
            Satz_Zeigen();
            throw StillerAbbruch();
        }
    } else {
        ds_Satz->abbrechen();
        if (m_neu)
            // A refused delete has shown its box; the new record then stays in the list.
            static_cast<void>(
                F_SP_Exec(Prozedur, m_art.TaskLoeschen, m_art.SchluesselName, {m_schluessel}));
    }
    // Reached only when no check or write threw, so a dialog kept open stays bound to its record.
    ds_Satz->setModel(nullptr);
    Satz_Geschlossen();
}
