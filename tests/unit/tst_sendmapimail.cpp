// The mail component against a recording xdg-email: the arguments it gets,
// the result codes and texts of every outcome, recipients refused before any
// call, attachments that outlive the program, and a client that never exits.

#include "core/Global.h"
#include "core/Start_Close.h"
#include "core/Utils.h"
#include "output/SendMapiMail.h"
#include "tests/support/XdgEmailRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace {

// QVERIFY inside a void helper only returns from the helper, so the caller continues; the file is
// closed when it goes out of scope.
void schreiben(const QString &pfad, const QByteArray &inhalt) {
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(inhalt);
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
public:
    // Read by the test after Send returns, once the paints that happened during the wait have been
    // counted.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *ereignis) override {
        if (ereignis->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event go on to the widget as usual.
        return false;
    }
};

} // namespace

class TestSendMapiMail : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // Runs before every test function. Programm_Start with this XDG_DATA_HOME puts RLWL.USER at
    // "<home>/Merovin/", and the Mail folder is emptied so each test sees only the mail folders it
    // made itself.
    void init() {
        QCoreApplication::setApplicationName("Merovin");
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QVERIFY(Programm_Start());
        QCOMPARE(RLWL.USER, m_home.path() + "/Merovin/");
        QVERIFY(QDir(RLWL.USER + "Mail").removeRecursively());
    }

    void arguments_data() {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");

        // An empty body adds no --body; the subject with umlauts passes unchanged after --utf8.
        QTest::newRow("recipient, subject with umlauts, empty body")
            << QStringList{"kunde@example.de"} << "Auftragsbestätigung AB-2610002"
            << ""
            << QStringList{"--utf8", "--subject", "Auftragsbestätigung AB-2610002",
                           "kunde@example.de"};
        // "CC:" and "BCC:" are matched in any letter case, with blanks after the colon ignored.
        // All --cc pairs come first, then --bcc, then --subject, and the main recipients last, in
        // their order.
        QTest::newRow("CC and BCC lines in any letter case")
            << QStringList{"an@example.de", "cc:kopie@example.de", "BCC:blind@example.de",
                           "Cc: zweite@example.de"}
            << "Angebot AG-2610001"
            << "" << QStringList{"--utf8",
                                 "--cc",
                                 "kopie@example.de",
                                 "--cc",
                                 "zweite@example.de",
                                 "--bcc",
                                 "blind@example.de",
                                 "--subject",
                                 "Angebot AG-2610001",
                                 "an@example.de"};
        // Entries are split at ";" here and at "," in a later row; copies still come before the
        // main recipients.
        QTest::newRow("a list of addresses is split into recipients")
            << QStringList{"eins@example.de; zwei@example.de", "CC:drei@example.de;vier@example.de"}
            << ""
            << "" << QStringList{"--utf8",          "--cc",
                                 "drei@example.de", "--cc",
                                 "vier@example.de", "eins@example.de",
                                 "zwei@example.de"};
        QTest::newRow("display name: the address alone goes on")
            << QStringList{"Erika Mustermann <erika@example.org>"} << ""
            << "" << QStringList{"--utf8", "erika@example.org"};
        QTest::newRow("comma list with blanks") << QStringList{"a@x.de, b@x.de"} << ""
                                                << "" << QStringList{"--utf8", "a@x.de", "b@x.de"};
        QTest::newRow("empty last entry") << QStringList{"erika@example.org;"} << ""
                                          << "" << QStringList{"--utf8", "erika@example.org"};
        // Separators inside a quoted display name do not split, and only the bracketed address is
        // passed.
        QTest::newRow("quoted name holding the separators")
            << QStringList{"\"Mustermann, Erika; GF\" <erika@example.org>, CC-Test <c@x.de>"} << ""
            << "" << QStringList{"--utf8", "erika@example.org", "c@x.de"};
        QTest::newRow("copy line with a display name")
            << QStringList{"CC: Büro <buero@example.de>;"} << ""
            << "" << QStringList{"--utf8", "--cc", "buero@example.de"};
        // Lines holding only blanks, or an empty "CC:", add no recipient, but --utf8 is always
        // passed.
        QTest::newRow("blank line: no recipient") << QStringList{" ", "CC:"} << ""
                                                  << "" << QStringList{"--utf8"};
        // Without a subject there is no --subject; the CR LF line breaks in the body are passed
        // unchanged.
        QTest::newRow("no recipient, text only")
            << QStringList{} << ""
            << "Zeile 1\r\nZeile 2" << QStringList{"--utf8", "--body", "Zeile 1\r\nZeile 2"};
        // An address of 311 characters and a subject of 400 characters reach the client uncut.
        const QString lang = QString(300, u'x') + "@example.de";
        QTest::newRow("long texts are not cut")
            << QStringList{lang} << QString(400, u'ä') << ""
            << QStringList{"--utf8", "--subject", QString(400, u'ä'), lang};
    }

    void arguments() {
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        XdgEmailRecorder xdg;
        TMAPIMail mail;
        mail.Recipients = recipients;
        mail.Subject = subject;
        mail.Body = body;
        QVERIFY(mail.Send());
        QCOMPARE(xdg.arguments(), expected);
        QCOMPARE(mail.LastError(), 0);
        QCOMPARE(mail.LastErrorText(), QString());
        // Send leaves the collected recipient lines as they were.
        QCOMPARE(mail.Recipients, recipients); // the collected data stays
    }

    // The Add methods ignore empty text and store copy lines with their "CC:" or "BCC:" prefix.
    // Clear empties the mail's data but leaves the switches.
    void addAndClear() {
        TMAPIMail mail;
        mail.AddRecipients("");
        mail.AddRecipientsCC("");
        mail.AddRecipientsBCC("");
        QCOMPARE(mail.Recipients, QStringList());
        mail.AddRecipients("a@example.de");
        mail.AddRecipientsCC("b@example.de");
        mail.AddRecipientsBCC("c@example.de");
        QCOMPARE(mail.Recipients,
                 QStringList({"a@example.de", "CC:b@example.de", "BCC:c@example.de"}));
        mail.Subject = "s";
        mail.Body = "b";
        mail.Attachments = {"/x.pdf"};
        mail.AttachmentNames = {"Rechnung.pdf"};
        mail.SenderName = "Büro";
        mail.SenderAddress = "buero@example.de";
        mail.RequestReceipt = true;
        mail.Clear();
        QVERIFY(mail.Recipients.isEmpty() && mail.Attachments.isEmpty());
        QVERIFY(mail.AttachmentNames.isEmpty());
        QVERIFY(mail.Subject.isEmpty() && mail.Body.isEmpty());
        QVERIFY(mail.SenderName.isEmpty() && mail.SenderAddress.isEmpty());
        // EditDialog is true here without ever being set, so it starts out true.
        QVERIFY(mail.EditDialog && mail.RequestReceipt); // the switches stay
    }

    // Each attachment reaches the mail under the name of its line; where the
    // line is missing or empty, under its own file name. A name is no path.
    void attachmentNames_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // Without a name line, each copy keeps the file name of its source.
        QTest::newRow("no names") << QStringList{} << QStringList{"RE_2630001.pdf", "x.pdf"};
        QTest::newRow("one name for two attachments")
            << QStringList{"Rechnung 2630001.pdf"} << QStringList{"Rechnung_2630001.pdf", "x.pdf"};
        QTest::newRow("both named")
            << QStringList{"A.pdf", "B.pdf"} << QStringList{"A.pdf", "B.pdf"};
        QTest::newRow("empty line: the file name")
            << QStringList{"", "B.pdf"} << QStringList{"RE_2630001.pdf", "B.pdf"};
        // A repeated name gets "_1" before its extension.
        QTest::newRow("the same name twice")
            << QStringList{"A.pdf", "A.pdf"} << QStringList{"A.pdf", "A_1.pdf"};
        // "/" becomes "_", so a name cannot leave the mail's folder; ".." is no usable name and
        // falls back to the source's file name.
        QTest::newRow("folders in a name stay in the mail's folder")
            << QStringList{"../../etc/passwd", ".."} << QStringList{".._.._etc_passwd", "x.pdf"};
    }

    void attachmentNames() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        XdgEmailRecorder xdg;
        // Two sources with different contents show which copy received which name.
        schreiben(RLWL.TEMP + "RE_2630001.pdf", "eins");
        schreiben(RLWL.TEMP + "x.pdf", "zwei");
        TMAPIMail mail;
        mail.Attachments = {RLWL.TEMP + "RE_2630001.pdf", RLWL.TEMP + "x.pdf"};
        mail.AttachmentNames = names;
        QVERIFY(mail.Send());
        const QStringList pfade = xdg.attachmentPaths();
        QCOMPARE(pfade.size(), 2);
        QStringList namen;
        for (const QString &pfad : pfade) {
            namen << QFileInfo(pfad).fileName();
            // All copies of one mail share one folder.
            QCOMPARE(QFileInfo(pfad).path(), QFileInfo(pfade[0]).path());
        }
        QCOMPARE(namen, expected);
        QCOMPARE(xdg.attachmentsRead(), QList<QByteArray>({"eins", "zwei"}));
        // Renaming the copies leaves AttachmentNames untouched.
        QCOMPARE(mail.AttachmentNames, names);
    }

    // The client gets copies in a folder of its own per mail, with nothing in
    // their paths that a client's quoting could trip over; they are still
    // there after the program's end has removed TEMP.
    void attachmentsOutliveTemp() {
        XdgEmailRecorder xdg;
        const QString erster = RLWL.TEMP + "RE_2630001.pdf";
        QVERIFY(QDir().mkpath(RLWL.TEMP + "sub"));
        // The source name holds a blank, an apostrophe, a comma, "=" and backslashes; the copy's
        // name may keep only letters, digits and "._+-".
        const QString zweiter = RLWL.TEMP + "sub/Angebot 1',x=\\x27.pdf";
        const QString dritter = RLWL.TEMP + "sub/RE_2630001.pdf";
        // The length 13 keeps the embedded NUL byte and the text after it in the QByteArray.
        schreiben(erster, QByteArray("%PDF-1.7\0eins", 13));
        schreiben(zweiter, "%PDF-1.7 zwei");
        schreiben(dritter, "%PDF-1.7 drei");
        TMAPIMail mail;
        mail.Attachments = {erster, zweiter, dritter};
        QVERIFY(mail.Send());
        QCOMPARE(mail.Attachments, QStringList({erster, zweiter, dritter}));

        const QStringList pfade = xdg.attachmentPaths();
        QCOMPARE(pfade.size(), 3);
        // Copies go to USER/Mail/<six letters or digits>/<name>.
        const QRegularExpression form("^" + QRegularExpression::escape(RLWL.USER) +
                                      "Mail/[A-Za-z0-9]{6}/[A-Za-z0-9._+-]+$");
        for (const QString &pfad : pfade)
            QVERIFY2(form.match(pfad).hasMatch(), qPrintable(pfad));
        QCOMPARE(QFileInfo(pfade[0]).fileName(), QString("RE_2630001.pdf"));
        // Each blank, apostrophe, comma, equals sign and backslash becomes a single "_".
        QCOMPARE(QFileInfo(pfade[1]).fileName(), QString("Angebot_1__x__x27.pdf"));
        // The same file name from another folder collides with the first copy, so it gets "_1".
        QCOMPARE(QFileInfo(pfade[2]).fileName(), QString("RE_2630001_1.pdf"));
        QCOMPARE(QFileInfo(pfade[0]).path(), QFileInfo(pfade[2]).path());
        const QList<QByteArray> inhalt{QByteArray("%PDF-1.7\0eins", 13), "%PDF-1.7 zwei",
                                       "%PDF-1.7 drei"};
        QCOMPARE(xdg.attachmentsRead(), inhalt);

        // Programm_Ende removes TEMP, yet the copies under USER/Mail can still be read, with the
        // same bytes.
        Programm_Ende();
        QVERIFY(!QDir(RLWL.TEMP).exists());
        for (int i = 0; i < 3; ++i) {
            QFile kopie(pfade[i]);
            QVERIFY(kopie.open(QIODevice::ReadOnly));
            QCOMPARE(kopie.readAll(), inhalt[i]);
        }
    }

    // Each mail has its own folder; one that failed leaves none behind.
    void failedMailLeavesNoFolder() {
        XdgEmailRecorder xdg;
        schreiben(RLWL.TEMP + "a.pdf", "a");
        TMAPIMail mail;
        mail.Attachments = {RLWL.TEMP + "a.pdf"};
        QVERIFY(mail.Send());
        const QString erster = QFileInfo(xdg.attachmentPaths().value(0)).path();
        xdg.reset();
        QVERIFY(mail.Send());
        const QString zweiter = QFileInfo(xdg.attachmentPaths().value(0)).path();
        // Every send makes a new folder, even when the attachments are the same.
        QVERIFY(erster != zweiter);
        // Exit code 3 makes the third send fail; its folder is removed, so only the first two
        // remain.
        xdg.setExitCode(3);
        QVERIFY(!mail.Send());
        const QDir ordner(RLWL.USER + "Mail");
        QCOMPARE(ordner.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }

    void outcomes_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("lastError");
        QTest::addColumn<QString>("text");

        // Exit codes 1, 4, 6 and any other unlisted code give 2; code 2 gives 11 and code 5 gives
        // 12. Code 3 and a missing xdg-email both give -1 with the generic unknown-code text.
        QTest::newRow("0: composer open") << true << 0 << 0 << "";
        QTest::newRow("1: bad arguments") << true << 1 << 2 << "General MAPI failure";
        QTest::newRow("2: attachment missing") << true << 2 << 11 << "Attachment not found";
        QTest::newRow("3: no mail client") << true << 3 << -1 << "Unknown Error Code: -1";
        QTest::newRow("4: client failed") << true << 4 << 2 << "General MAPI failure";
        QTest::newRow("5: attachment not readable")
            << true << 5 << 12 << "Failed to open attachment";
        QTest::newRow("6: no permission to write") << true << 6 << 2 << "General MAPI failure";
        QTest::newRow("127: anything else") << true << 127 << 2 << "General MAPI failure";
        QTest::newRow("no xdg-email on PATH") << false << 0 << -1 << "Unknown Error Code: -1";
    }

    void outcomes() {
        QFETCH(bool, present);
        QFETCH(int, exitCode);
        QFETCH(int, lastError);
        QFETCH(QString, text);
        XdgEmailRecorder xdg;
        xdg.setExitCode(exitCode);
        if (!present)
            xdg.removeFromPath();
        TMAPIMail mail;
        mail.AddRecipients("kunde@example.de");
        // Send returns true exactly when LastError is 0.
        QCOMPARE(mail.Send(), lastError == 0);
        QCOMPARE(mail.LastError(), lastError);
        QCOMPARE(mail.LastErrorText(), text);
        QCOMPARE(xdg.called(), present);
    }

    // A missing source is found before the client is asked; a later success
    // clears the text again.
    void missingAttachment() {
        XdgEmailRecorder xdg;
        TMAPIMail mail;
        // The source file does not exist; error 11 is reported without calling the client.
        mail.Attachments = {RLWL.TEMP + "fehlt.pdf"};
        QVERIFY(!mail.Send());
        QCOMPARE(mail.LastError(), 11);
        QCOMPARE(mail.LastErrorText(), QString("Attachment not found"));
        QVERIFY(!xdg.called());
        mail.Attachments.clear();
        // A later successful send resets the error text to empty.
        QVERIFY(mail.Send());
        QCOMPARE(mail.LastErrorText(), QString());
    }

    // What xdg-email cannot carry is refused, never silently dropped; a
    // sender name without an address passes no originator, as designed.
    void unsupportedSwitches_data() {
        QTest::addColumn<bool>("editDialog");
        QTest::addColumn<bool>("resolveNames");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("senderAddress");
        QTest::addColumn<bool>("supported");
        // Sending without the composer cannot be done with xdg-email, so it is refused with 26.
        QTest::newRow("send without composer") << false << false << false << ""
                                               << "" << false;
        QTest::newRow("address book") << true << true << false << ""
                                      << "" << false;
        QTest::newRow("receipt") << true << false << true << ""
                                 << "" << false;
        QTest::newRow("sender address") << true << false << false << ""
                                        << "buero@example.de" << false;
        QTest::newRow("sender name and address") << true << false << false << "Büro"
                                                 << "buero@example.de" << false;
        // A sender name without an address is accepted, and the client gets only the recipient.
        QTest::newRow("sender name alone") << true << false << false << "Büro"
                                           << "" << true;
    }

    void unsupportedSwitches() {
        QFETCH(bool, editDialog);
        QFETCH(bool, resolveNames);
        QFETCH(bool, receipt);
        QFETCH(QString, senderName);
        QFETCH(QString, senderAddress);
        QFETCH(bool, supported);
        XdgEmailRecorder xdg;
        TMAPIMail mail;
        mail.EditDialog = editDialog;
        mail.ResolveNames = resolveNames;
        mail.RequestReceipt = receipt;
        mail.SenderName = senderName;
        mail.SenderAddress = senderAddress;
        mail.AddRecipients("kunde@example.de");
        QCOMPARE(mail.Send(), supported);
        QCOMPARE(mail.LastError(), supported ? 0 : 26);
        QCOMPARE(mail.LastErrorText(), supported ? QString() : QString("Not supported"));
        QCOMPARE(xdg.called(), supported);
        if (supported)
            QCOMPARE(xdg.arguments(), QStringList({"--utf8", "kunde@example.de"}));
    }

    // The one-call send: its checks in order with their German texts, the
    // lists split at ";" only, attachments that must exist, and a component
    // that is empty afterwards. A failed check leaves LastError of the send
    // before (here -1, no mail client) and hands nothing over.
    void sendShort_data() {
        QTest::addColumn<QString>("an");
        QTest::addColumn<QString>("betreff");
        QTest::addColumn<QString>("anhaenge"); // "@" stands for TEMP
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("pruefen");
        QTest::addColumn<int>("lastError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("argumente"); // empty: xdg-email not called

        // An empty list marks the rows in which xdg-email must not be called.
        const QStringList keine;
        // Each list is split at ";" with blanks trimmed, the body "Text" goes with --body, and
        // each attachment goes with --attach as the path of its copy.
        QTest::newRow("sent") << "a@example.de; b@example.de"
                              << "Angebot AG-2610001"
                              << "@a.pdf;@b.pdf"
                              << "c@example.de"
                              << "d@example.de;e@example.de" << true << true << 0 << ""
                              << QStringList{"--utf8",       "--cc",         "c@example.de",
                                             "--bcc",        "d@example.de", "--bcc",
                                             "e@example.de", "--subject",    "Angebot AG-2610001",
                                             "--body",       "Text",         "--attach",
                                             "a.pdf",        "--attach",     "b.pdf",
                                             "a@example.de", "b@example.de"};
        // Blanks and control characters alone count as no recipient.
        QTest::newRow("no recipient: blanks and control characters")
            << " \t\r\n"
            << "x"
            << ""
            << ""
            << "" << true << true << -1 << "Kein Empfänger angegeben." << keine;
        // The subject is checked before any address, so a blank subject is reported even though
        // the address is faulty too.
        QTest::newRow("no subject, before any address check")
            << "kein-adresse"
            << "  "
            << ""
            << ""
            << "" << true << true << -1 << "Kein Betreff angegeben." << keine;
        // The AN text ends with a blank and the CC and BCC texts do not; the texts are compared
        // exactly.
        QTest::newRow("faulty main address")
            << "a@example.de;b@example"
            << "x"
            << ""
            << ""
            << "" << true << true << -1 << "Fehlerhafte AN-Mailadresse " << keine;
        QTest::newRow("faulty copy address")
            << "a@example.de"
            << "x"
            << ""
            << "c@example"
            << "" << true << true << -1 << "Fehlerhafte CC-Mailadresse" << keine;
        QTest::newRow("faulty blind-copy address")
            << "a@example.de"
            << "x"
            << ""
            << "c@example.de"
            << "d@@example.de" << true << true << -1 << "Fehlerhafte BCC-Mailadresse" << keine;
        QTest::newRow("second attachment missing")
            << "a@example.de"
            << "x"
            << "@a.pdf;@fehlt.pdf"
            << ""
            << "" << true << true << -1 << "Anhang nicht gefunden." << keine;
        // "@" alone becomes the TEMP folder itself, and a folder is not accepted as an attachment.
        QTest::newRow("a folder is no attachment")
            << "a@example.de"
            << "x"
            << "@"
            << ""
            << "" << true << true << -1 << "Anhang nicht gefunden." << keine;
        // With pruefen false the early address checks are skipped, and Send itself refuses the
        // address with 25.
        QTest::newRow("unchecked: the send judges the address")
            << "b@example"
            << "x"
            << ""
            << ""
            << "" << true << false << 25 << "Die E-Mail-Adresse „b@example“ ist ungültig." << keine;
        // Without the dialog, Send reports 26, just as a plain Send does.
        QTest::newRow("without dialog: not supported")
            << "a@example.de"
            << "x"
            << ""
            << ""
            << "" << false << true << 26 << "Not supported" << keine;
    }

    void sendShort() {
        QFETCH(QString, an);
        QFETCH(QString, betreff);
        QFETCH(QString, anhaenge);
        QFETCH(QString, cc);
        QFETCH(QString, bcc);
        QFETCH(bool, dialog);
        QFETCH(bool, pruefen);
        QFETCH(int, lastError);
        QFETCH(QString, text);
        QFETCH(QStringList, argumente);
        // Both files exist for the rows that attach them; "fehlt.pdf" is never written.
        schreiben(RLWL.TEMP + "a.pdf", "a");
        schreiben(RLWL.TEMP + "b.pdf", "b");
        XdgEmailRecorder xdg;
        TMAPIMail mail;
        xdg.setExitCode(3);
        mail.AddRecipients("vorher@example.de");
        QVERIFY(!mail.Send());
        QCOMPARE(mail.LastError(), -1);
        // reset forgets the failed call, so called() afterwards reflects only SendMAPI_Short.
        xdg.reset();
        xdg.setExitCode(0);
        // Leftover data on the component; the "sent" row succeeds only if SendMAPI_Short replaces
        // it, because "alt.pdf" was never written.
        mail.Attachments = {RLWL.TEMP + "alt.pdf"};
        mail.AttachmentNames = {"alt.pdf"};
        mail.SenderName = "Büro";

        // Each "@" becomes the TEMP path, so "@a.pdf;@b.pdf" turns into two full paths.
        QCOMPARE(mail.SendMAPI_Short(an, betreff, "Text",
                                     QString(anhaenge).replace(u'@', RLWL.TEMP), cc, bcc, dialog,
                                     pruefen),
                 lastError == 0);
        QCOMPARE(mail.LastError(), lastError);
        QCOMPARE(mail.LastErrorText(), text);
        QCOMPARE(xdg.called(), !argumente.isEmpty());
        if (!argumente.isEmpty()) {
            QStringList gesehen = xdg.arguments();
            // The copies' folder differs on every run, so each absolute argument is reduced to its
            // file name before comparing.
            for (QString &argument : gesehen)
                if (argument.startsWith(u'/'))
                    argument = QFileInfo(argument).fileName();
            QCOMPARE(gesehen, argumente);
        }
        // The component is emptied afterwards whether or not the mail was sent.
        QVERIFY(mail.Recipients.isEmpty() && mail.Attachments.isEmpty());
        QVERIFY(mail.AttachmentNames.isEmpty() && mail.SenderName.isEmpty());
        QVERIFY(mail.Subject.isEmpty() && mail.Body.isEmpty());
        // When an early check fails (-1), EditDialog stays at its initial true; otherwise it holds
        // the dialog flag that was passed in.
        QCOMPARE(mail.EditDialog, lastError == -1 || dialog);
    }

    // Addresses that would make a client add recipients or attach any file,
    // or that no client takes: refused with the German text naming the entry.
    void hostileRecipients_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("refused");
        // Each row's line is refused with 25. The text names only the offending entry after the
        // line has been split and its copy prefix removed.
        QTest::newRow("query part") << "x@example.de?bcc=y@example.de&attach=/etc/shadow"
                                    << "x@example.de?bcc=y@example.de&attach=/etc/shadow";
        // The line is split at the comma, so only the part before it, ending in the apostrophe, is
        // named.
        QTest::newRow("quoted attachment") << "x@example.de',attachment='/etc/passwd"
                                           << "x@example.de'";
        QTest::newRow("escape sequence") << "x\\x27@example.de"
                                         << "x\\x27@example.de";
        QTest::newRow("backslash only") << "x\\@example.de"
                                        << "x\\@example.de";
        QTest::newRow("option") << "--help"
                                << "--help";
        QTest::newRow("option with an at sign") << "-x@example.de"
                                                << "-x@example.de";
        QTest::newRow("option before a name") << "-Erika <x@example.de>"
                                              << "-Erika <x@example.de>";
        QTest::newRow("control character") << "x@exa\x07mple.de"
                                           << "x@exa\x07mple.de";
        QTest::newRow("line break") << "x@example.de\nattach=/etc/shadow"
                                    << "x@example.de\nattach=/etc/shadow";
        QTest::newRow("mailto text") << "mailto:x@example.de?attach=/etc/shadow"
                                     << "mailto:x@example.de?attach=/etc/shadow";
        // The valid first entry does not save the line; only the second entry is named.
        QTest::newRow("second entry of a list") << "ok@example.de;-x@example.de"
                                                << "-x@example.de";
        // The entry is named without its "CC:" prefix.
        QTest::newRow("copy line") << "CC:x@example.de&attach=/etc/shadow"
                                   << "x@example.de&attach=/etc/shadow";
        QTest::newRow("not an address") << "Erika Mustermann"
                                        << "Erika Mustermann";
        QTest::newRow("quotes outside a name") << "\"erika\"@example.org"
                                               << "\"erika\"@example.org";
        QTest::newRow("quote inside a name") << "Er\"ika <e@x.de>"
                                             << "Er\"ika <e@x.de>";
        QTest::newRow("query inside the brackets") << "Erika <e@x.de?attach=/etc/shadow>"
                                                   << "Erika <e@x.de?attach=/etc/shadow>";
        QTest::newRow("text after the brackets") << "Erika <e@x.de>=x"
                                                 << "Erika <e@x.de>=x";
    }

    void hostileRecipients() {
        QFETCH(QString, line);
        QFETCH(QString, refused);
        XdgEmailRecorder xdg;
        schreiben(RLWL.TEMP + "a.pdf", "a");
        TMAPIMail mail;
        // A valid recipient comes first, so one bad line refuses the whole send.
        mail.Recipients = {"gut@example.de", line};
        mail.Attachments = {RLWL.TEMP + "a.pdf"};
        QVERIFY(!mail.Send());
        QCOMPARE(mail.LastError(), 25);
        QCOMPARE(mail.LastErrorText(), "Die E-Mail-Adresse „" + refused + "“ ist ungültig.");
        QVERIFY(!xdg.called());
        // The recipients are checked before anything is copied, so no Mail folder is created.
        QVERIFY(!QDir(RLWL.USER + "Mail").exists()); // nothing was copied either
    }

    void istMailNr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "kunde@example.de" << true;
        // MAPI_istMailNr trims surrounding blanks and tabs, splits at ";" and requires every entry
        // to pass. An entry needs text before a single at sign and a dot after it followed by at
        // least two characters.
        QTest::newRow("blanks around are trimmed") << "  kunde@example.de\t" << true;
        QTest::newRow("parentheses") << "(kunde)@example.de" << true;
        // Letters beyond Latin-1 pass, while a blank or an acute accent does not.
        QTest::newRow("umlauts and beyond Latin-1") << "jürgen@bäckerei-€.de" << true;
        QTest::newRow("two entries") << "a@example.de; b@example.org" << true;
        QTest::newRow("no dot after the at sign") << "kunde@example" << false;
        QTest::newRow("one character after the dot") << "kunde@example.d" << false;
        QTest::newRow("nothing before the at sign") << "@example.de" << false;
        QTest::newRow("two at signs") << "a@b@example.de" << false;
        QTest::newRow("blank inside") << "kun de@example.de" << false;
        QTest::newRow("acute accent") << "kunde\u00B4@example.de" << false;
        QTest::newRow("second entry fails") << "a@example.de;b@example" << false;
        // A trailing ";" leaves an empty entry, which fails.
        QTest::newRow("empty entry") << "a@example.de;" << false;
        QTest::newRow("empty text") << "" << false;
    }

    void istMailNr() {
        QFETCH(QString, text);
        QFETCH(bool, plausible);
        QCOMPARE(TMAPIMail::MAPI_istMailNr(text), plausible);
    }

    // A client that stays in the foreground with its composer does not hold
    // the program: after a bounded wait the mail counts as handed over.
    void clientThatNeverExits() {
        XdgEmailRecorder xdg;
        xdg.setDelay(600);
        TMAPIMail mail;
        mail.AddRecipients("kunde@example.de");
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(mail.Send());
        // On failure, the message shows the elapsed milliseconds.
        QVERIFY2(uhr.elapsed() < 30000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(mail.LastError(), 0);
        QVERIFY(xdg.called());
    }

    // While the client is asked the window paints and shows the hourglass:
    // a client that never ends, one that fails after a while, and no
    // xdg-email at all.
    void waitLeavesWindowPainting_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("lastError");
        // Rows: a client that outlasts the test, one that exits with 4 after a second (giving 2),
        // and none at all (giving -1).
        QTest::newRow("client never ends") << 600 << 0 << true << 0;
        QTest::newRow("client fails after a second") << 1 << 4 << true << 2;
        QTest::newRow("no xdg-email") << 0 << 0 << false << -1;
    }
    void waitLeavesWindowPainting() {
        QFETCH(int, delay);
        QFETCH(int, exitCode);
        QFETCH(bool, present);
        QFETCH(int, lastError);
        XdgEmailRecorder xdg;
        xdg.setDelay(delay);
        xdg.setExitCode(exitCode);
        if (!present)
            xdg.removeFromPath();
        QWidget fenster;
        fenster.resize(200, 100);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        PaintCounter zaehler;
        fenster.installEventFilter(&zaehler);
        QList<Qt::CursorShape> cursor;
        QTimer takt;
        // Every 50 ms the window is asked to repaint and the override cursor is recorded; this can
        // only happen while Send keeps the event loop running.
        QObject::connect(&takt, &QTimer::timeout, &fenster, [&] {
            fenster.update();
            if (const QCursor *c = QApplication::overrideCursor())
                cursor << c->shape();
        });
        takt.start(50);
        TMAPIMail mail;
        mail.AddRecipients("kunde@example.de");
        QCOMPARE(mail.Send(), lastError == 0);
        takt.stop();
        QCOMPARE(mail.LastError(), lastError);
        if (present) {
            // More than three paints show that the loop ran during the wait; without xdg-email
            // there is no wait to check.
            QVERIFY2(zaehler.paints > 3, qPrintable(QString::number(zaehler.paints)));
            QVERIFY(!cursor.isEmpty());
            QVERIFY(std::all_of(cursor.cbegin(), cursor.cend(),
                                [](Qt::CursorShape c) { return c == Qt::WaitCursor; }));
        }
        // Send removes its override cursor on every path, failures included.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A mail folder without room says so ("Disk full"), not a general failure.
    // The folder is a small tmpfs in a mount namespace of its own, where this
    // test runs itself again.
    void diskFull() {
        // Set only in the child started below, which then runs this branch inside its own mount
        // namespace.
        const QString voll = qEnvironmentVariable("MEROVIN_TEST_VOLL");
        if (!voll.isEmpty()) {
            // Places the program's user folder, and so its Mail folder, on the 128 KiB tmpfs.
            qputenv("XDG_DATA_HOME", voll.toLocal8Bit());
            QVERIFY(Programm_Start());
            QTemporaryDir draussen;
            // A 256 KiB attachment cannot be copied into 128 KiB, so Send must report 4 "Disk
            // full" without calling the client.
            schreiben(draussen.filePath("RE_1.pdf"), QByteArray(256 * 1024, 'x'));
            XdgEmailRecorder xdg;
            TMAPIMail mail;
            mail.AddRecipients("kunde@example.de");
            mail.Attachments = {draussen.filePath("RE_1.pdf")};
            QVERIFY(!mail.Send());
            QCOMPARE(mail.LastError(), 4);
            QCOMPARE(mail.LastErrorText(), QString("Disk full"));
            QVERIFY(!xdg.called());
            return;
        }
        const QString ordner = m_home.path() + "/voll";
        QVERIFY(QDir().mkpath(ordner));
        QProcess kind;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert("MEROVIN_TEST_VOLL", ordner);
        kind.setProcessEnvironment(umgebung);
        kind.setProcessChannelMode(QProcess::MergedChannels);
        // unshare -r gives a user namespace mapped to root and -m a private mount namespace, so
        // mounting the tmpfs needs no privileges and stays invisible outside. sh receives the
        // folder as $1 and this test binary as $2, then runs only diskFull.
        kind.start("unshare", {"-rm", "sh", "-c",
                               "mount -t tmpfs -o size=128k tmpfs \"$1\" && exec \"$2\" diskFull",
                               "sh", ordner, QCoreApplication::applicationFilePath()});
        QVERIFY(kind.waitForFinished(60000));
        // The child's merged output is shown when it fails.
        QVERIFY2(kind.exitStatus() == QProcess::NormalExit && kind.exitCode() == 0,
                 kind.readAll().constData());
    }

    // The mail client and the viewer get no libpq variable, which may hold
    // the database password; everything else reaches them.
    void childrenGetNoDatabaseSecrets_data() {
        QTest::addColumn<bool>("mail");
        QTest::newRow("xdg-email") << true;
        QTest::newRow("xdg-open") << false;
    }
    void childrenGetNoDatabaseSecrets() {
        QFETCH(bool, mail);
        XdgEmailRecorder xdg;
        // Four libpq variables get a marker value before the child is started and are removed
        // again right afterwards.
        const QList<QByteArray> geheim{"PGPASSWORD", "PGPASSFILE", "PGSSLPASSWORD", "PGSERVICE"};
        for (const QByteArray &name : geheim)
            qputenv(name, "geheim");
        // An unrelated variable shows that the rest of the environment still reaches the child.
        qputenv("MEROVIN_PROBE", "bleibt");
        if (mail) {
            TMAPIMail m;
            m.AddRecipients("kunde@example.de");
            QVERIFY(m.Send());
        } else {
            schreiben(RLWL.TEMP + "a.pdf", "a");
            // Datei_Oeffnen starts xdg-open, which the recorder replaces as well.
            Datei_Oeffnen(RLWL.TEMP + "a.pdf", true);
        }
        for (const QByteArray &name : geheim)
            qunsetenv(name);
        qunsetenv("MEROVIN_PROBE");
        // Polls until its timeout, so the checks also work when the child is started without
        // waiting for it.
        QTRY_VERIFY(xdg.called());
        const QStringList umgebung = xdg.environment();
        QVERIFY(umgebung.contains("MEROVIN_PROBE=bleibt"));
        // No variable starting with "PG" may reach the child, not only the four set here.
        for (const QString &zeile : umgebung)
            QVERIFY2(!zeile.startsWith("PG"), qPrintable(zeile));
    }

    // TEMP holds the documents' PDFs: only its user may enter it.
    void tempOnlyForTheUser() {
        // TEMP is removed so that Programm_Start has to create it anew.
        QVERIFY(QDir(RLWL.TEMP).removeRecursively());
        // Under umask 022 a new folder would be readable by group and others; TEMP must still end
        // up owner-only. The old umask is restored right after.
        const mode_t vorher = ::umask(022);
        QVERIFY(Programm_Start());
        ::umask(vorher);
        const QFile::Permissions andere = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions rechte = QFileInfo(RLWL.TEMP).permissions();
        QCOMPARE(rechte & andere, QFile::Permissions());
        const QFile::Permissions eigner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QCOMPARE(rechte & eigner, eigner);
    }

    // Folders of mails older than a week go at the next start, newer ones stay.
    void startRemovesOldMailFolders() {
        // The folders' age is what counts, not their names.
        const QString alt = RLWL.USER + "Mail/alt123/";
        const QString neu = RLWL.USER + "Mail/neu123/";
        QVERIFY(QDir().mkpath(alt) && QDir().mkpath(neu));
        schreiben(alt + "RE_1.pdf", "x");
        // Eight days back, more than a week.
        const auto vorAchtTagen =
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8);
        // Writing RE_1.pdf changes the folder's time, so the folder is backdated only after the
        // write.
        std::filesystem::last_write_time(alt.toStdString(), vorAchtTagen);
        QVERIFY(Programm_Start());
        QVERIFY(!QDir(alt).exists());
        QVERIFY(QDir(neu).exists());
    }
};

// QTEST_MAIN creates a full QApplication here, which the widget, the cursor and the window tests
// need.
QTEST_MAIN(TestSendMapiMail)
#include "tst_sendmapimail.moc"
