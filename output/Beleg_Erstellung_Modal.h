#pragma once
// The last step of every document: its key data, the recipient's mail address
// and an individual closing text; a draft preview, or the document created:
// an invoice finalised on the server, the PDF produced, stored and reported to
// the server, then mailed or opened as chosen.

#include "framework/Modal_Form_Basis.h"

#include <QChar>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class ZahlEdit;

class TForm_Beleg_Erstellung_Modal : public TForm_Modal_Basis {
    Q_OBJECT
public:
    explicit TForm_Beleg_Erstellung_Modal(QWidget *parent = nullptr);

    // Loads the document; throws MerovinFehler when it cannot be read.
    void datenlesen(tDetailTyp aDT, int aLFDNR);
    // The handler of both action buttons: "Entwurf" previews, the other creates.
    void Button_Druck_Click(QObject *sender);

    tDetailTyp My_DetailTyp = tDetailTyp::tdt_Ohne;
    int My_LFDNR = 0;
    QChar MyArt;
    QChar My_RE_Art;

    TDatenmenge *Q_BasisModal;
    DatensatzBindung *DS_objekt;
    QLineEdit *Edit_Nummer;
    QLineEdit *cxDBTextEdit1;
    QPlainTextEdit *cxDBMemo1;
    ZahlEdit *Edit_Netto;
    ZahlEdit *Edit_MWST;
    ZahlEdit *Edit_Brutto;
    QLineEdit *Edit_Mail;
    QComboBox *cb_AfterErstellung;
    QGroupBox *lg_Nachtext;
    QPlainTextEdit *cxDBMemo2;

    // The action buttons stay usable in either state.
    void Speicherbutton_OnOff(const QString &aTask) override;

protected:
    void FormCloseQuery() override;

private:
    QString aktionSektion() const;
    // The row read anew with the mail address and closing text as the fields
    // show them: after a failed re-read the fields, not the row, hold what was
    // typed. Throws MerovinFehler when the row cannot be read.
    void neuLesen();
    // The number shown, empty for none.
    QString nummer() const;
    // Writes the dialog's edits and, unless `entwurf`, finalises the invoice, in one
    // transaction under the row lock. False, with nothing written, when the invoice
    // was created elsewhere (the dialog then shows it as stored) or did not get its
    // number; a failure leaves the edits in the dialog.
    bool rechnungSpeichern(bool entwurf);
    // Under the row lock: nothing while the invoice may be created, else whether
    // this dialog created it (or asked for its number in an earlier press).
    std::optional<bool> erstelltGesperrt();
    void gespeichertenZeigen();
    void erstellt(const QString &pfad);

    bool m_hierErstellt = false;      // this dialog gave the invoice its number
    bool m_erstellenVerlangt = false; // this dialog asked for the number, answered or not
    bool m_nummerErhalten = false;    // the server answered "ok" to it and committed
    bool m_neuLesen = false;          // a failed re-read left the row without the typed text
};

// The PDF of a created invoice that has none stored (its writing failed when it
// was created): made from the stored data, with its number and date, stored and
// opened. False when it has a stored PDF, is not created, or the PDF fails again.
bool Rechnung_PDF_Nachholen(int lfdnr);
