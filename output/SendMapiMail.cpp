/*
 * Offers a MAPI-style mail object whose Send opens the desktop's mail composer through xdg-email.
 * Callers fill Recipients (lines that may start with CC: or BCC:), Subject, Body and Attachments,
 * then call Send. senden splits each recipient line into entries, keeps only the bare address of
 * each, hands the mail to XdgEmail::Verfassen and translates its exit code into a MAPI error
 * number. Send keeps that number and its text in m_lastError and m_lastErrorText; SendMAPI_Short
 * runs the whole sequence from ";"-separated lists.
 */
#include "output/SendMapiMail.h"

#include "core/Shlwapi_Util.h"
#include "core/Utils.h"
#include "platform/XdgEmail.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Only the MAPI codes this file returns; each value is also an index into Texte.
constexpr int MAPI_E_FAILURE = 2;
constexpr int MAPI_E_DISK_FULL = 4;
constexpr int MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr int MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr int MAPI_E_INVALID_RECIPS = 25;
constexpr int MAPI_E_NOT_SUPPORTED = 26;

// By code; 0 and 7 have none.
constexpr std::array<const char16_t *, 27> Texte{
    nullptr,
    u"User cancelled request",
    u"General MAPI failure",
    u"Logon failure",
    u"Disk full",
    u"Insufficient memory",
    u"Access denied",
    nullptr,
    u"Too many sessions",
    u"Too many files open",
    u"Too many recipients",
    u"Attachment not found",
    u"Failed to open attachment",
    u"Failed to write attachment",
    u"Unknown recipient",
    u"Invalid recipient type",
    u"No messages",
    u"Invalid message",
    u"Text too large.",
    u"Invalid session",
    u"Type not supported",
    u"Ambiguous recipient",
    u"Message in use",
    u"Network failure",
    u"Invalid edit fields",
    u"Invalid recipients",
    u"Not supported",
};

// Code 4 gives "Disk full". Codes 0 and 7, negative codes and codes from 27 up have no entry and
// give "Unknown Error Code: " followed by the number.
QString fehlerText(int code) {
    if (code > 0 && code < int(Texte.size()) && Texte[size_t(code)])
        return QString::fromUtf16(Texte[size_t(code)]);
    return QStringLiteral("Unknown Error Code: ") + QString::number(code);
}

// Exit status 0 means success, 2 and 5 become attachment errors, and XdgEmail::KeinPlatz a full
// disk. Any other status, 1 included, becomes a general failure.
int ausExitCode(int exitCode) {
    switch (exitCode) {
    case 0:
        return 0;
    case 2:
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 5:
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    case 3: // no mail client, or no xdg-email
        return TMAPIMail::KeinMailsystem;
    case XdgEmail::KeinPlatz:
        return MAPI_E_DISK_FULL;
    default:
        return MAPI_E_FAILURE;
    }
}

// Nothing that xdg-email or a client would read as an option, a further field
// of the mailto text or an escape sequence: the plausibility check already
// refuses "," "?" "&" "=" and quotes; a leading "-", a backslash and control
// characters are refused here.
bool sichereAdresse(const QString &adresse) {
    if (!TMAPIMail::MAPI_istMailNr(adresse) || adresse.startsWith(u'-'))
        return false;
    return std::none_of(adresse.cbegin(), adresse.cend(),
                        [](QChar c) { return c == u'\\' || c.category() == QChar::Other_Control; });
}

// The entries of a recipient line, separated by ";" or "," as mail clients
// take them, except inside a quoted display name or angle brackets.
QStringList eintraege(const QString &zeile) {
    // Starts with one empty entry and appends each character to the last entry; a separator
    // outside quotes and brackets opens a new one and is never kept. `"Name, Vorname" <adresse>;
    // adresse2` gives the whole first part and " adresse2". A quote inside brackets does not
    // toggle quoting, and a trailing ";" leaves an empty last entry.
    QStringList ergebnis{QString()};
    bool zitat = false;
    bool klammer = false;
    for (QChar c : zeile) {
        if (c == u'"' && !klammer)
            zitat = !zitat;
        else if (c == u'<' && !zitat)
            klammer = true;
        else if (c == u'>' && !zitat)
            klammer = false;
        if ((c == u';' || c == u',') && !zitat && !klammer)
            ergebnis << QString();
        else
            ergebnis.last() += c;
    }
    return ergebnis;
}

// The address of one entry: plain, or "Name <address>" with the name perhaps
// quoted. Only the address goes on, the form that xdg-email takes; nothing
// when the entry is not one a client accepts or could change the call.
std::optional<QString> adresseAus(const QString &eintrag) {
    // The refusal checks cover the whole entry, so the display name also can't carry a leading
    // dash, a backslash or a control character.
    if (eintrag.startsWith(u'-') || eintrag.contains(u'\\') ||
        std::any_of(eintrag.cbegin(), eintrag.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    QString adresse = eintrag;
    const qsizetype auf = eintrag.lastIndexOf(u'<');
    // Only an entry ending in ">" counts as name plus address: the text between the last "<" and
    // that ">" is the address, and the name is dropped. After one pair of outer quotes is removed,
    // any further quote or bracket in the name refuses the entry.
    if (auf >= 0 && eintrag.endsWith(u'>')) {
        QString name = eintrag.left(auf).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.contains(u'"') || name.contains(u'<') || name.contains(u'>'))
            return std::nullopt;
        adresse = eintrag.mid(auf + 1, eintrag.size() - auf - 2).trimmed();
    }
    if (!sichereAdresse(adresse))
        return std::nullopt;
    return adresse;
}

// Adds the addresses of one recipient line to their list; the first entry
// that is refused, or nothing when all are taken.
std::optional<QString> empfaengerEintragen(const QString &zeile, XdgEmail::Mail &mail) {
    // The prefix test ignores case; since "BCC:" does not begin with "CC:", the two tests never
    // overlap. A line with no prefix goes to mail.an.
    QStringList *ziel = &mail.an;
    QString rest = zeile;
    if (zeile.left(3).toUpper() == QStringLiteral("CC:")) {
        ziel = &mail.cc;
        rest = zeile.mid(3);
    } else if (zeile.left(4).toUpper() == QStringLiteral("BCC:")) {
        ziel = &mail.bcc;
        rest = zeile.mid(4);
    }
    for (const QString &teil : eintraege(rest)) {
        const QString eintrag = Ohne_Randzeichen(teil);
        if (eintrag.isEmpty())
            continue; // blanks, an empty last entry
        const std::optional<QString> adresse = adresseAus(eintrag);
        // Stops at the first refused entry; senden then returns without sending, even though
        // earlier addresses were already added.
        if (!adresse)
            return eintrag;
        *ziel << *adresse;
    }
    return std::nullopt;
}

} // namespace

TMAPIMail::TMAPIMail(QObject *owner) : QObject(owner) {}

bool TMAPIMail::Send() {
    // The code starts as a general failure, so an exception inside senden keeps that code. On
    // failure the stored text is the one senden set (a refused address), or else the table text
    // for the code.
    int code = MAPI_E_FAILURE;
    QString text;
    try {
        code = senden(text);
    } catch (...) {
        // An error on the way is a failed send, never a sent mail.
    }
    m_lastError = code;
    m_lastErrorText = code == 0 ? QString() : text.isEmpty() ? fehlerText(code) : text;
    return code == 0;
}

int TMAPIMail::senden(QString &text) const {
    // Only an editable composer is offered, with no name resolution, no receipt and no fixed
    // sender; anything else is refused before any recipient is read.
    if (!EditDialog || ResolveNames || RequestReceipt || !SenderAddress.isEmpty())
        return MAPI_E_NOT_SUPPORTED;
    XdgEmail::Mail mail;
    for (const QString &zeile : Recipients)
        if (const std::optional<QString> abgelehnt = empfaengerEintragen(zeile, mail)) {
            text = QStringLiteral("Die E-Mail-Adresse „%1“ ist ungültig.").arg(*abgelehnt);
            return MAPI_E_INVALID_RECIPS;
        }
    mail.betreff = Subject;
    mail.text = Body;
    mail.anhaenge = Attachments;
    mail.anhangNamen = AttachmentNames;
    SanduhrWaehrend sanduhr;
    return ausExitCode(XdgEmail::Verfassen(mail));
}

// EditDialog, ResolveNames, RequestReceipt and the stored last error are left as they are.
void TMAPIMail::Clear() {
    SenderName.clear();
    SenderAddress.clear();
    Subject.clear();
    Body.clear();
    Recipients.clear();
    Attachments.clear();
    AttachmentNames.clear();
}

// Empty values are skipped, so "a;;b" split on ";" adds two lines, not three.
void TMAPIMail::AddRecipients(const QString &value) {
    if (!value.isEmpty())
        Recipients << value;
}

void TMAPIMail::AddRecipientsCC(const QString &value) {
    if (!value.isEmpty())
        Recipients << QStringLiteral("CC:") + value;
}

void TMAPIMail::AddRecipientsBCC(const QString &value) {
    if (!value.isEmpty())
        Recipients << QStringLiteral("BCC:") + value;
}

// Each ";"-separated entry, trimmed by Ohne_Randzeichen, must match the mask, hold exactly one "@"
// and contain none of the listed characters. Because "," is listed, a comma-separated list fails
// here.
bool TMAPIMail::MAPI_istMailNr(const QString &aMailNr) {
    static const QString verboten = QStringLiteral(" !\"#$%&'*+,/:;<=>?[]`{|}~\u00B4");
    const QStringList eintraege = aMailNr.split(u';');
    return std::all_of(eintraege.cbegin(), eintraege.cend(), [](const QString &teil) {
        const QString eintrag = Ohne_Randzeichen(teil);
        return Datei_Passt_Maske(eintrag, QStringLiteral("*?@?*.??*")) &&
               eintrag.count(u'@') == 1 &&
               std::none_of(eintrag.cbegin(), eintrag.cend(),
                            [](QChar c) { return verboten.contains(c); });
    });
}

// Returns the first failing message in a fixed order: recipient, subject, then address forms only
// with adressenPruefen. An empty cc or bcc is not checked, and an empty result means every check
// passed.
QString TMAPIMail::kurzPruefen(const QString &an, const QString &betreff, const QString &cc,
                               const QString &bcc, bool adressenPruefen) {
    if (Ohne_Randzeichen(an).isEmpty())
        return QStringLiteral("Kein Empfänger angegeben.");
    if (Ohne_Randzeichen(betreff).isEmpty())
        return QStringLiteral("Kein Betreff angegeben.");
    if (!adressenPruefen)
        return {};
    if (!MAPI_istMailNr(an))
        return QStringLiteral("Fehlerhafte AN-Mailadresse ");
    if (!cc.isEmpty() && !MAPI_istMailNr(cc))
        return QStringLiteral("Fehlerhafte CC-Mailadresse");
    if (!bcc.isEmpty() && !MAPI_istMailNr(bcc))
        return QStringLiteral("Fehlerhafte BCC-Mailadresse");
    return {};
}

bool TMAPIMail::SendMAPI_Short(const QString &RecipientsList, const QString &aSubject,
                               const QString &aBody, const QString &AttachmentList,
                               const QString &RecipientsCCList, const QString &RecipientsBCCList,
                               bool ShowDialog, bool checkMailNr) {
    // Cleared first so nothing from an earlier call remains; a failed check sets only the error
    // text and returns false without sending.
    Clear();
    const QString fehler =
        kurzPruefen(RecipientsList, aSubject, RecipientsCCList, RecipientsBCCList, checkMailNr);
    if (!fehler.isEmpty()) {
        m_lastErrorText = fehler;
        return false;
    }
    bool ergebnis = true;
    for (const QString &eintrag : RecipientsList.split(u';'))
        AddRecipients(eintrag);
    if (!RecipientsCCList.isEmpty())
        for (const QString &eintrag : RecipientsCCList.split(u';'))
            AddRecipientsCC(eintrag);
    if (!RecipientsBCCList.isEmpty())
        for (const QString &eintrag : RecipientsBCCList.split(u';'))
            AddRecipientsBCC(eintrag);
    if (!AttachmentList.isEmpty())
        for (const QString &eintrag : AttachmentList.split(u';')) {
            if (!QFileInfo(eintrag).isFile()) {
                m_lastErrorText = QStringLiteral("Anhang nicht gefunden.");
                ergebnis = false;
                break;
            }
            Attachments << eintrag;
        }
    if (ergebnis) {
        Subject = aSubject;
        Body = aBody;
        EditDialog = ShowDialog;
        ergebnis = Send();
    }
    // Cleared after sending too; the error of this call stays readable, since Clear leaves it
    // untouched.
    Clear();
    return ergebnis;
}
