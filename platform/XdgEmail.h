#pragma once
// The desktop mail client through xdg-email, which opens the client's composer
// with the mail filled in. The client reads the attachments later, after
// xdg-email has returned and perhaps after this program has ended and removed
// its TEMP folder, so each mail hands over copies in a folder of its own below
// the per-user folder.

#include <QString>
#include <QStringList>

namespace XdgEmail {

struct Mail {
    QStringList an; // addresses, checked by the caller
    QStringList cc;
    QStringList bcc;
    QString betreff;
    QString text;
    QStringList anhaenge; // full paths
    // The name of the attachment of the same line in the mail; where a line
    // is missing or empty, the file name of its path.
    QStringList anhangNamen;
};

// Opens the composer and answers in xdg-email's exit codes: 0 the composer is
// open (also when the client still runs in the foreground after a bounded
// wait), 2 an attachment does not exist, 3 no mail client (also when there is
// no xdg-email), 5 an attachment cannot be read, 6 its copy cannot be written,
// KeinPlatz its copy finds no room (disk full), any other code a failure of
// xdg-email or the client.
constexpr int KeinPlatz = 7;
int Verfassen(const Mail &mail);

// Removes the attachment folders of mails older than a week.
void Alte_Anhaenge_Loeschen();

} // namespace XdgEmail
