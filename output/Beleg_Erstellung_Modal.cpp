/*
 * Runs the last step for a quote, order or invoice row of auftrag. datenlesen loads the row into
 * read-only key fields and editable mail and closing-text fields, and both action buttons go
 * through Button_Druck_Click. For invoices, rechnungSpeichern posts the edits and calls the
 * creation procedure in one locked transaction, telling this dialog's earlier presses apart from
 * another workstation's; other types are only posted. A created document's PDF is then imported,
 * its after-print procedure runs and the chosen follow-up is done before the dialog accepts.
 * Member flags carry lost answers and failed re-reads over to the next press.
 */
#include "output/Beleg_Erstellung_Modal.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "output/Dokumente.h"
#include "platform/DatensatzBindung.h"
#include "platform/IniDatei.h"
#include "platform/LayoutItem.h"
#include "platform/MemoEdit.h"
#include "platform/ZahlEdit.h"
#include "records/AuftragUtil.h"
#include "records/BelegStatus.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Key in the form's ini file under which the follow-up choice of the combo is stored, per section
// from aktionSektion.
const QString NachErstellung = QStringLiteral("NachErstellung");
// The number is taken once an invoice is created; its PDF can follow later.
const QString PdfFehltMeldung =
    QStringLiteral("Die Rechnung %1 ist erstellt und nummeriert, ihr PDF fehlt aber: es konnte "
                   "nicht geschrieben werden.\r\nIn der Rechnungsliste macht „Rechnung PDF "
                   "öffnen“ es mit derselben Nummer und demselben Datum, sobald wieder Platz ist.");
// The same after a failure on the way to the PDF (a lost connection), with its reason.
const QString PdfFehltGrundMeldung =
    QStringLiteral("Die Rechnung%1 ist erstellt und nummeriert, ihr PDF fehlt aber:\r\n%2\r\n"
                   "„Rechnung erstellen“ macht, speichert und versendet es mit derselben Nummer "
                   "und demselben Datum; nach dem Schließen macht es „Rechnung PDF öffnen“ in "
                   "der Rechnungsliste.");

// A read-only currency field with two decimals for the amounts, which are only shown here.
ZahlEdit *betrag(const QString &name) {
    auto *edit = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, Dezimal::GeldSkala);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// The file-name prefix for stored PDFs: 'A' gives "AB_", 'Q' gives "AG_", and every other kind,
// invoices included, gives "RE_".
QString ablagePraefix(QChar art) {
    if (art == u'A')
        return QStringLiteral("AB_");
    if (art == u'Q')
        return QStringLiteral("AG_");
    return QStringLiteral("RE_");
}

} // namespace

TForm_Beleg_Erstellung_Modal::TForm_Beleg_Erstellung_Modal(QWidget *parent)
    : TForm_Modal_Basis(parent) {
    setObjectName(QStringLiteral("Form_Beleg_Erstellung_Modal"));
    resize(701, 497);

    Q_BasisModal = new TDatenmenge(QStringLiteral("auftrag"), QStringLiteral("lfdnr"), this);
    DS_objekt = new DatensatzBindung(this);

    Edit_Nummer = new QLineEdit;
    Edit_Nummer->setObjectName(QStringLiteral("Edit_Nummer"));
    Edit_Nummer->setReadOnly(true);
    cxDBTextEdit1 = new QLineEdit;
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit1->setReadOnly(true);
    cxDBMemo1 = new QPlainTextEdit;
    cxDBMemo1->setObjectName(QStringLiteral("cxDBMemo1"));
    cxDBMemo1->setReadOnly(true);
    cxDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit_Netto = betrag(QStringLiteral("Edit_Netto"));
    Edit_MWST = betrag(QStringLiteral("Edit_MWST"));
    Edit_MWST->setStyleSheet(QStringLiteral("background-color: #E9E9E9;"));
    Edit_Brutto = betrag(QStringLiteral("Edit_Brutto"));
    Edit_Mail = new QLineEdit;
    Edit_Mail->setObjectName(QStringLiteral("Edit_Mail"));
    Edit_Mail->setMaxLength(100);
    cb_AfterErstellung = new QComboBox;
    cb_AfterErstellung->setObjectName(QStringLiteral("cb_AfterErstellung"));
    cb_AfterErstellung->addItems(
        {QStringLiteral("Mail - Extern öffnen"), QStringLiteral("PDF - öffnen")});

    auto *li_BV = new LayoutItem(QStringLiteral("li_BV"), QStringLiteral("Bauvorhaben"), cxDBMemo1);
    li_BV->setCaptionAlignment(Qt::AlignTop);
    QLayout *links = lg_Main_Basis->layout();
    links->addWidget(
        new LayoutItem(QStringLiteral("li_Nummer"), QStringLiteral("Nummer"), Edit_Nummer));
    links->addWidget(
        new LayoutItem(QStringLiteral("li_Kunde"), QStringLiteral("Kunde"), cxDBTextEdit1));
    links->addWidget(LayoutTrenner());
    links->addWidget(li_BV);
    links->addWidget(LayoutTrenner());
    links->addWidget(
        new LayoutItem(QStringLiteral("li_Netto"), QStringLiteral("Netto"), Edit_Netto));
    links->addWidget(new LayoutItem(QStringLiteral("li_MWST"), QStringLiteral("MwSt."), Edit_MWST));
    links->addWidget(
        new LayoutItem(QStringLiteral("li_Brutto"), QStringLiteral("Brutto"), Edit_Brutto));
    links->addWidget(LayoutTrenner());
    links->addWidget(new LayoutItem(QStringLiteral("li_Mail"), QStringLiteral("Mail vom Kunden"),
                                    Edit_Mail, nullptr, Qt::Vertical));
    links->addWidget(new LayoutItem(QStringLiteral("li_AfterErstellung"),
                                    QStringLiteral("Aktion nach Erstellung von:"),
                                    cb_AfterErstellung, nullptr, Qt::Vertical));

    // The closing-text memo gets the group's title as its accessible name, because it has no
    // caption of its own.
    lg_Nachtext =
        new QGroupBox(QStringLiteral("Nachtext individuell, wird vor Hauptnachtext eingefügt"));
    lg_Nachtext->setObjectName(QStringLiteral("lg_Nachtext"));
    cxDBMemo2 = new MemoEdit;
    cxDBMemo2->setObjectName(QStringLiteral("cxDBMemo2"));
    cxDBMemo2->setAccessibleName(lg_Nachtext->title());
    (new QVBoxLayout(lg_Nachtext))->addWidget(cxDBMemo2);
    // The designed group sits in a vertical main area; the closing text goes beside it.
    auto *zeile = new QWidget;
    auto *nebeneinander = new QHBoxLayout(zeile);
    nebeneinander->setContentsMargins(0, 0, 0, 0);
    // replaceWidget puts the row container where lg_Main_Basis was in its parent's box layout.
    // Both groups are then added to it with stretch 1, so they share the width equally.
    auto *spalten = static_cast<QBoxLayout *>(lg_Main_Basis->parentWidget()->layout());
    spalten->replaceWidget(lg_Main_Basis, zeile);
    nebeneinander->addWidget(lg_Main_Basis, 1);
    nebeneinander->addWidget(lg_Nachtext, 1);
    Komponenten << FormKomponente{FormKomponentenArt::LayoutGruppe, lg_Nachtext};

    DS_objekt->setModel(Q_BasisModal);
    DS_objekt->binde(Edit_Nummer, QStringLiteral("Nummer"));
    DS_objekt->binde(cxDBTextEdit1, QStringLiteral("Name"));
    DS_objekt->binde(cxDBMemo1, QStringLiteral("Bauvorhaben"));
    DS_objekt->binde(Edit_Netto, QStringLiteral("Netto"));
    DS_objekt->binde(Edit_MWST, QStringLiteral("MwSt_Wert"));
    DS_objekt->binde(Edit_Brutto, QStringLiteral("Brutto"));
    DS_objekt->binde(Edit_Mail, QStringLiteral("Mail"));
    DS_objekt->binde(cxDBMemo2, QStringLiteral("Nachtext"));
    // Edits in the bound fields reach the base's after-edit handler, which switches the save state
    // on.
    connect(DS_objekt, &DatensatzBindung::nachBearbeiten, this,
            &TForm_Modal_Basis::Q_AfterEdit_Basis);

    Button_Uebernehmen->setText(QStringLiteral("Entwurf"));
    Button_Uebernehmen->setIcon(TDM_Lookup::ImageList_Basis(Bilder::Entwurf));
    Button_OK->setIcon(TDM_Lookup::ImageList_Basis(Bilder::Drucken));
    Button_OK->setFixedWidth(200);

    // FormCreate runs only after all widgets and bindings exist. With caFree, the dialog is freed
    // once it is closed.
    FormCreate();
    FormRecord_Modal.CloseAction = TCloseAction::caFree;
    li_Button_Uebernehmen->show();
    // With mrNone neither button closes the dialog by itself. Closing comes only from accept() in
    // erstellt or from the base's close path.
    Button_ModalResult(Button_Uebernehmen, TModalResult::mrNone);
    Button_ModalResult(Button_OK, TModalResult::mrNone);
    for (QPushButton *b : {Button_Uebernehmen, Button_OK})
        connect(b, &QPushButton::clicked, this, [this, b] { Button_Druck_Click(b); });
}

// One section per detail type, for example "Aktion_3" for ordinal 3, so each type remembers its
// own follow-up choice.
QString TForm_Beleg_Erstellung_Modal::aktionSektion() const {
    return QStringLiteral("Aktion_%1").arg(Ordinal(My_DetailTyp));
}

void TForm_Beleg_Erstellung_Modal::datenlesen(tDetailTyp aDT, int aLFDNR) {
    My_DetailTyp = aDT;
    My_LFDNR = aLFDNR;
    // A failed open and a vanished row are both thrown, so the caller does not show the dialog.
    if (!Q_BasisModal->Oeffnen(My_LFDNR))
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    if (Q_BasisModal->rowCount() == 0)
        throw MerovinFehler(QStringLiteral("Der Beleg ist nicht mehr vorhanden."));
    DS_objekt->lesen();
    MyArt = DS_objekt->wert(QStringLiteral("Art")).toString().left(1).at(0);
    // A kind letter that BelegArt_aus does not know is captioned as an invoice.
    const QString art = Name(BelegArt_aus(MyArt).value_or(BelegArt::Rechnung));
    lg_Main_Basis->setTitle(art);
    Button_OK->setText(art + QStringLiteral(" erstellen"));
    setWindowTitle(QStringLiteral("Beleg Erstellung: ") + art);
    cb_AfterErstellung->setCurrentIndex(
        FormRecord_Modal.FormInI->readInteger(aktionSektion(), NachErstellung, 0));
    // An invoice whose R_Art starts with 'K' is a correction. It changes the title here, and
    // FormCloseQuery deletes it when the dialog is closed without OK.
    if (My_DetailTyp == tDetailTyp::tdt_Rechnung) {
        const QString rArt = DS_objekt->wert(QStringLiteral("R_Art")).toString();
        My_RE_Art = rArt.isEmpty() ? QChar() : rArt.at(0);
        if (My_RE_Art == u'K')
            setWindowTitle(QStringLiteral("Beleg Erstellung: Rechnungskorrektur"));
    }
    Speicherbutton_OnOff(QStringLiteral("OFF"));
}

void TForm_Beleg_Erstellung_Modal::Speicherbutton_OnOff(const QString &aTask) {
    TForm_Modal_Basis::Speicherbutton_OnOff(aTask);
    // Both buttons act on the stored row too: they are never switched off with the state.
    Button_Uebernehmen->setEnabled(true);
    Button_OK->setEnabled(true);
}

// The typed mail and closing text are taken before select() replaces the row. Each is written back
// only where it differs from what was read, and an empty text becomes NULL. For example, a cleared
// mail field over a stored address sets Mail to NULL.
void TForm_Beleg_Erstellung_Modal::neuLesen() {
    const QString mail = Edit_Mail->text();
    const QString nachtext = cxDBMemo2->toPlainText();
    if (!Q_BasisModal->select())
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    // Cleared only after select() succeeded, so a second failure keeps the re-read pending for the
    // next press.
    m_neuLesen = false;
    DS_objekt->lesen();
    const auto zurueck = [this](const QString &feld, const QString &getippt,
                                const QString &gelesen) {
        if (getippt != gelesen)
            DS_objekt->setWert(feld, getippt.isEmpty() ? QVariant() : QVariant(getippt));
    };
    zurueck(QStringLiteral("Mail"), mail, Edit_Mail->text());
    zurueck(QStringLiteral("Nachtext"), nachtext, cxDBMemo2->toPlainText());
}

// Beleg_Sperren locks the row in the caller's transaction. The result is nullopt when the row is
// gone or its state still allows Erstellen. Otherwise it is true when this dialog created the
// invoice or asked for its number, and false when another workstation did.
std::optional<bool> TForm_Beleg_Erstellung_Modal::erstelltGesperrt() {
    const TGesperrterBeleg beleg = Beleg_Sperren(My_LFDNR);
    if (!beleg.vorhanden || Beleg_Erlaubt(beleg.zustand, BelegBefehl::Erstellen))
        return std::nullopt;
    return m_hierErstellt || m_erstellenVerlangt;
}

void TForm_Beleg_Erstellung_Modal::gespeichertenZeigen() {
    // Pending edits are dropped before the re-read, so the fields show the row exactly as stored.
    Q_BasisModal->revertAll();
    if (!Q_BasisModal->select())
        throw MerovinFehler(Server_Meldung(Q_BasisModal->lastError()));
    DS_objekt->lesen();
    Speicherbutton_OnOff(QStringLiteral("OFF"));
    Meldung_Warnung(
        QStringLiteral("Die Rechnung %1 wurde inzwischen an einem anderen Arbeitsplatz erstellt. "
                       "Hier wurde nichts gespeichert und nichts versandt; angezeigt wird die "
                       "gespeicherte Rechnung.")
            .arg(DS_objekt->wert(QStringLiteral("Nummer")).toString()));
}

bool TForm_Beleg_Erstellung_Modal::rechnungSpeichern(bool entwurf) {
    // The pending edits are saved before the transaction, so they can be put back into the model
    // when it rolls back.
    const QList<TDatenmenge::Aenderung> eingaben = Q_BasisModal->offeneAenderungen();
    bool anderswo = false;
    // Starts as a value so that any failure before the procedure's answer is rethrown in the
    // catch. Only a missing answer from F_SP_Return leaves it empty, and then the catch returns
    // false quietly, because the box has been shown.
    std::optional<QVariant> antwort = QVariant(QStringLiteral("ok"));
    try {
        SQL_Transaktion([&] {
            const std::optional<bool> hier = erstelltGesperrt();
            // Only a held false counts: nullopt (still creatable) and true (this dialog's own)
            // both compare unequal to false.
            anderswo = hier == false;
            if (anderswo)
                return;
            // The dialog's edits are written inside the locked transaction, so they never land on
            // an invoice created elsewhere.
            F_DataSet_Post_Cancel(*Q_BasisModal, false);
            // Created by an earlier press whose answer was lost: it is not asked again.
            if (entwurf || hier.has_value())
                return;
            antwort =
                F_SP_Return(QStringLiteral("sp_Rechnung"), QStringLiteral("Rechnung_erstellen"),
                            QStringLiteral("RELFDNR"), {My_LFDNR}, QStringLiteral("SP-Fehler"),
                            QStringLiteral("ReturnStr"));
            if (!antwort)
                throw StillerAbbruch(); // its box has been shown; nothing of it stays
            // Should the commit's answer be lost, the next press finds the number
            // given and must not take it for another workstation's.
            m_erstellenVerlangt = true;
        });
    } catch (...) {
        // A row that cannot be read keeps the typed text in its fields for the next press.
        m_neuLesen = !Q_BasisModal->wiederherstellen(eingaben);
        if (!m_neuLesen)
            DS_objekt->lesen();
        // Only a missing answer is swallowed here; every other failure goes on to
        // Button_Druck_Click.
        if (antwort)
            throw;
        return false;
    }
    // The transaction ended without writing anything, and the stored invoice is shown instead.
    if (anderswo) {
        gespeichertenZeigen();
        return false;
    }
    if (entwurf || m_hierErstellt)
        return true;
    // The procedure's ReturnStr is "ok" on success. Any other text is its reason, and that reason
    // is shown below when no number resulted.
    m_nummerErhalten = antwort->toString() == QStringLiteral("ok");
    // The row as the server now holds it: only a created invoice carries its number.
    if (!Q_BasisModal->select()) {
        m_neuLesen = true;
        throw MerovinFehler(SQL_Fehlermeldung(Q_BasisModal->lastError()));
    }
    DS_objekt->lesen();
    const auto zustand = BelegZustand::aus(DS_objekt->wert(QStringLiteral("Art")),
                                           [this](const QString &f) { return DS_objekt->wert(f); });
    // Judged from the re-read row, not from the answer: the invoice counts as created here only
    // when its state is created and numbered.
    m_hierErstellt = zustand && zustand->istErstellt() && zustand->nummeriert;
    if (m_hierErstellt)
        return true;
    // If the answer was "ok" but the row has no number, a fixed sentence is shown; otherwise the
    // server's own text is shown.
    Meldung_Warnung(m_nummerErhalten
                        ? QStringLiteral("Die Rechnung wurde nicht erstellt: sie hat keine Nummer "
                                         "erhalten.")
                        : antwort->toString());
    return false;
}

void TForm_Beleg_Erstellung_Modal::Button_Druck_Click(QObject *sender) {
    // The draft button previews; the other button creates the document.
    const bool entwurf = sender == Button_Uebernehmen;
    try {
        if (m_neuLesen)
            neuLesen();
        // The binding's field values go into the model first. For invoices they are then written
        // inside rechnungSpeichern's transaction, and for other types directly.
        DS_objekt->post();
        if (My_DetailTyp != tDetailTyp::tdt_Rechnung)
            F_DataSet_Post_Cancel(*Q_BasisModal, false);
        else if (!rechnungSpeichern(entwurf))
            return;
        Speicherbutton_OnOff(QStringLiteral("OFF"));
        const QString pfad = f_Druck(My_LFDNR, My_DetailTyp, entwurf);
        // Only a real created document with an existing file goes on to import and follow-up. A
        // draft stops after printing, and a missing invoice PDF is reported with its number.
        if (!entwurf && !pfad.isEmpty() && QFileInfo::exists(pfad))
            erstellt(pfad);
        else if (!entwurf && My_DetailTyp == tDetailTyp::tdt_Rechnung)
            Meldung_Warnung(PdfFehltMeldung.arg(nummer()));
    } catch (const MerovinFehler &e) {
        // A number once given is kept: the person must learn that its PDF is missing.
        if (!entwurf && (m_hierErstellt || m_nummerErhalten))
            Meldung_Warnung(PdfFehltGrundMeldung.arg(
                nummer().isEmpty() ? QString() : u' ' + nummer(), e.meldung()));
        else
            Meldung_Fehler(e.meldung());
    }
}

// A number of "0" counts as no number.
QString TForm_Beleg_Erstellung_Modal::nummer() const {
    const QString wert = DS_objekt->wert(QStringLiteral("Nummer")).toString();
    return wert == QStringLiteral("0") ? QString() : wert;
}

void TForm_Beleg_Erstellung_Modal::erstellt(const QString &pfad) {
    // For example, kind 'A' with number 17 is stored as "AB_17.pdf".
    const QString name =
        ablagePraefix(MyArt) + DS_objekt->wert(QStringLiteral("Nummer")).toString() + ".pdf";
    Dokument_Import(MyArt, My_LFDNR, name, pfad);
    // The document is stored: a failed print mark has shown its box, and the mail still goes.
    if (My_DetailTyp == tDetailTyp::tdt_Auftrag)
        static_cast<void>(F_SP_Exec(QStringLiteral("sp_Auftrag"),
                                    QStringLiteral("Auftrag_after_Druck"),
                                    QStringLiteral("AUFLFDNR"), {My_LFDNR}));
    else
        static_cast<void>(F_SP_Exec(QStringLiteral("sp_Rechnung"),
                                    QStringLiteral("Rechnung_after_Druck"),
                                    QStringLiteral("RELFDNR"), {My_LFDNR}));
    // Index 0 mails the document and index 1 opens the PDF. Either way the dialog is then
    // accepted.
    if (cb_AfterErstellung->currentIndex() == 0)
        Beleg_Mail_Senden(MyArt, My_LFDNR);
    else if (cb_AfterErstellung->currentIndex() == 1)
        Datei_Oeffnen(pfad, false);
    accept();
}

void TForm_Beleg_Erstellung_Modal::FormCloseQuery() {
    // Asked first: answered No, the typed text stays in the dialog.
    TForm_Modal_Basis::FormCloseQuery();
    // Unposted edits are dropped and the fields re-read, so nothing typed is kept after closing.
    Q_BasisModal->revertAll();
    DS_objekt->lesen();
    FormRecord_Modal.FormInI->writeInteger(aktionSektion(), NachErstellung,
                                           cb_AfterErstellung->currentIndex());
    if (ModalResult() != TModalResult::mrOk && My_DetailTyp == tDetailTyp::tdt_Rechnung &&
        My_RE_Art == u'K')
        // A failed call has shown its box; a refusal leaves the draft in the invoice list.
        static_cast<void>(F_SP_Return(QStringLiteral("sp_Rechnung"),
                                      QStringLiteral("delete_Rechnung"), QStringLiteral("RELFDNR"),
                                      {My_LFDNR}, QString(), QStringLiteral("ReturnStr")));
}

// Finds a numbered invoice with a status of at least 4 and counts its stored documents of kind
// 'R'. A missing row, or any stored document, gives false before printing.
bool Rechnung_PDF_Nachholen(int lfdnr) {
    std::unique_ptr<TQuery> beleg = F_Query_Satz(
        QStringLiteral("SELECT a.Nummer, (SELECT count(*) FROM Dokumente d WHERE d.ObjektArt = "
                       "'R' AND d.ObjektID = a.lfdnr) AS Dokumente FROM Auftrag a WHERE a.lfdnr "
                       "= :id AND a.Art = 'R' AND a.Status >= 4 AND a.Nummer > 0"),
        true, {{QStringLiteral("id"), lfdnr}});
    if (!beleg || beleg->Eof() || beleg->FieldByName(QStringLiteral("Dokumente")).toInt() > 0)
        return false;
    // The number is read before the query is freed, and the stored file is named
    // "RE_<number>.pdf".
    const QString nummer = beleg->FieldByName(QStringLiteral("Nummer")).toString();
    F_Query_Free(beleg);
    // Printed as a final document, not as a draft. An empty path or a failed import gives false,
    // and nothing is opened.
    const QString pfad = f_Druck(lfdnr, tDetailTyp::tdt_Rechnung, false);
    if (pfad.isEmpty() ||
        !Dokument_Import(u'R', lfdnr, ablagePraefix(u'R') + nummer + ".pdf", pfad))
        return false;
    Datei_Oeffnen(pfad, false);
    return true;
}
