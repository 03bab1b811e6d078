#pragma once
// The mail component: collects one mail and hands it to the user's mail
// client, whose composer opens with everything filled in; the user checks,
// completes and sends the mail there. Failures come back as the mail system's
// result codes with their English texts.

#include <QObject>
#include <QString>
#include <QStringList>

class TMAPIMail : public QObject {
    Q_OBJECT
public:
    explicit TMAPIMail(QObject *owner = nullptr);

    // LastError when there is no mail client (or no xdg-email).
    static constexpr int KeinMailsystem = -1;

    QString Subject;
    QString Body;
    // One line per recipient; a line that begins with "CC:" or "BCC:" (in any
    // letter case) names a copy or blind-copy recipient. Several addresses of
    // one line are separated by ";" or ",".
    QStringList Recipients;
    QStringList Attachments; // full paths
    // The name each attachment of the same line reaches the mail under; where
    // a line is missing or empty, the file name of the path.
    QStringList AttachmentNames;
    // The client always shows its composer and takes the addresses as they
    // are; it can neither ask for a receipt nor take an originator from us
    // (it sends from its own account). Switching any of these away from its
    // default, or giving SenderAddress, answers 26 "Not supported".
    bool EditDialog = true;
    bool ResolveNames = false;
    bool RequestReceipt = false;
    QString SenderName; // without SenderAddress no originator is passed at all
    QString SenderAddress;

    // Hands the mail to the client: true when it took it. Sets LastError (0 on
    // success) and LastErrorText (empty on success); the collected data stays.
    // Recipients are checked first: an address as mail clients take it
    // ("Name <address>", lists separated by ";" or ","); one that is not gives
    // 25 with the German text naming it, and nothing is handed over.
    bool Send();
    // Empties the sender, subject, text, recipients, attachments and their
    // names; the switches and the last result stay.
    void Clear();
    // Add `value`, "CC:" + `value` or "BCC:" + `value` to Recipients; an empty
    // value adds nothing.
    void AddRecipients(const QString &value);
    void AddRecipientsCC(const QString &value);
    void AddRecipientsBCC(const QString &value);

    int LastError() const { return m_lastError; }
    const QString &LastErrorText() const { return m_lastErrorText; }

    // True when every ";"-separated entry, trimmed, is a plausible mail address.
    static bool MAPI_istMailNr(const QString &aMailNr);

    // One call: checks the input (German texts in LastErrorText, LastError
    // untouched), fills the component from the ";"-separated lists, sends
    // with EditDialog := ShowDialog, and empties the component again.
    bool SendMAPI_Short(const QString &RecipientsList, const QString &aSubject,
                        const QString &aBody, const QString &AttachmentList,
                        const QString &RecipientsCCList, const QString &RecipientsBCCList,
                        bool ShowDialog, bool checkMailNr);

private:
    // The result code; `text` replaces the code's own text where it says more.
    int senden(QString &text) const;
    // The input checks of SendMAPI_Short: the German text of the first that fails.
    static QString kurzPruefen(const QString &an, const QString &betreff, const QString &cc,
                               const QString &bcc, bool adressenPruefen);

    int m_lastError = 0;
    QString m_lastErrorText;
};
