// Stored documents on a real server: import and export byte for byte, one row
// per document and kind, stored names that stay inside TEMP, and the document
// mail against a recording xdg-email.

#include "core/Fehler.h"
#include "core/Global.h"
#include "output/Dokumente.h"
#include "tests/db/DbTest.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/XdgEmailRecorder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// One database name, used by initTestCase to create the database and by cleanupTestCase to drop
// it.
const QString kDb = QStringLiteral("t_dokumente");

// The fixed seed gives the same bytes on every run, so a failed comparison can be repeated.
// bounded(256) covers every byte value.
QByteArray zufall(qsizetype bytes) {
    QByteArray daten(bytes, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    for (char &c : daten)
        c = char(generator.bounded(256)); // NUL bytes included
    return daten;
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same.
QByteArray lesen(const QString &pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

} // namespace

// Each test starts with an emptied home, a new USER and TEMP below it, and truncated tables, so
// only files and rows created in that test exist.
class TestDokumente : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    // One temporary folder for the whole run, removed when the object is destroyed.
    QTemporaryDir m_home;

    // Writes `inhalt` under the home and returns its path. The run aborts if the content is not
    // written completely.
    QString datei(const QString &name, const QByteArray &inhalt) {
        const QString pfad = m_home.filePath(name);
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
            qFatal("cannot write %s", qPrintable(pfad));
        return pfad;
    }

    // An invalid `mail` is passed as a typed null string, so the Mail column stores NULL. Returns
    // the new row's lfdnr.
    int beleg(const QString &art, int nummer, const QVariant &mail = {}) {
        return dbtest::value(
                   db,
                   "INSERT INTO auftrag (Art, Nummer, Mail) VALUES (?, ?, ?)"
                   " RETURNING lfdnr",
                   {art, nummer, mail.isValid() ? mail : QVariant(QMetaType::fromType<QString>())})
            .toInt();
    }

    // Inserts rows directly, bypassing Dokument_Import, so tests can store names and data the
    // import would never write.
    void dokument(const QString &art, int id, const QVariant &name, const QVariant &daten) {
        dbtest::run(db,
                    "INSERT INTO dokumente (ObjektArt, ObjektID, Name, Daten) VALUES (?, ?, ?, ?)",
                    {art, id, name, daten});
    }

    int zeilen(const QString &art, int id) {
        return dbtest::value(db,
                             "SELECT count(*) FROM dokumente WHERE ObjektArt = ? AND ObjektID = ?",
                             {art, id})
            .toInt();
    }

    // Every file below the test's home, relative to it.
    QStringList alleDateien() const {
        QStringList dateien;
        // Hidden files and subfolders are included, so any stray write under the home shows up.
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            dateien << QDir(m_home.path()).relativeFilePath(it.next());
        // Sorted, so comparisons do not depend on the order the directory listing returns.
        dateien.sort();
        return dateien;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
    }

    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop(kDb);
    }

    void init() {
        // Hidden entries are removed too, because the same folder serves every test.
        for (const QString &eintrag :
             QDir(m_home.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFileInfo info(m_home.filePath(eintrag));
            QVERIFY(info.isDir() ? QDir(info.filePath()).removeRecursively()
                                 : QFile::remove(info.filePath()));
        }
        // USER ends in "/", and TEMP is built on it, so tests can form paths by plain
        // concatenation such as RLWL.TEMP + name.
        RLWL.USER = m_home.filePath("user") + "/";
        RLWL.TEMP = RLWL.USER + "TEMP/";
        QVERIFY(QDir().mkpath(RLWL.TEMP));
        // RESTART IDENTITY starts the keys anew, so the IDs a test gets do not depend on earlier
        // tests.
        dbtest::run(db, "TRUNCATE auftrag, dokumente RESTART IDENTITY");
    }

    void roundTrip() {
        MessageRecorder recorder;
        // 300000 random bytes, NULs included, check that the column stores binary data unchanged.
        const QByteArray pdf = zufall(300000);
        const QString quelle = datei("Auftrag.pdf", pdf);
        QVERIFY(Dokument_Import('A', 7, "AB_2610002.pdf", quelle));
        QCOMPARE(zeilen("A", 7), 1);
        QCOMPARE(dbtest::value(db, "SELECT Daten FROM dokumente").toByteArray(), pdf);

        const QString pfad = Dokument_Export('A', 7, false);
        // The exported file is named after the stored name, not the source file's name.
        QCOMPARE(pfad, RLWL.TEMP + "AB_2610002.pdf");
        QCOMPARE(lesen(pfad), pdf);
        // A different kind for the same ID must find nothing.
        QCOMPARE(Dokument_Export('Q', 7, false), QString()); // another kind of the same row
        QCOMPARE(recorder.texts(), QStringList());
    }

    void secondImportReplaces() {
        QVERIFY(Dokument_Import('A', 7, "AB_1.pdf", datei("a.pdf", "erste Fassung")));
        QVERIFY(Dokument_Import('Q', 7, "AG_1.pdf", datei("q.pdf", "Angebot")));
        const QString erste = Dokument_Export('A', 7, false);
        // A second import of the same kind replaces the row instead of adding one; the Q document
        // for the same ID is left alone.
        QVERIFY(Dokument_Import('A', 7, "AB_2.pdf", datei("b.pdf", "zweite")));
        QCOMPARE(zeilen("A", 7), 1);
        QCOMPARE(zeilen("Q", 7), 1);
        QCOMPARE(lesen(Dokument_Export('A', 7, false)), QByteArray("zweite"));
        QCOMPARE(lesen(RLWL.TEMP + "AB_2.pdf"), QByteArray("zweite"));
        QCOMPARE(lesen(erste), QByteArray("erste Fassung")); // written before, left alone
        QCOMPARE(lesen(Dokument_Export('Q', 7, false)), QByteArray("Angebot"));
    }

    // A document is stored whole or not at all: a failed import leaves the
    // earlier one as it was.
    void importFailures_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("wirft");
        // Missing files and folders return false. Empty, unreadable and server-refused sources
        // throw MerovinFehler.
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("unreadable file") << "unreadable" << true;
        QTest::newRow("row refused by the server") << "long name" << true;
    }

    void importFailures() {
        QFETCH(QString, fall);
        QFETCH(bool, wirft);
        MessageRecorder recorder;
        // The earlier document must survive every failing import below unchanged.
        QVERIFY(Dokument_Import('R', 3, "RE_1.pdf", datei("alt.pdf", "alt")));

        QString quelle = m_home.filePath("neu.pdf");
        QString name = "RE_2.pdf";
        if (fall == "folder")
            QVERIFY(QDir().mkpath(quelle));
        else if (fall == "empty")
            datei("neu.pdf", "");
        else if (fall == "unreadable" && geteuid() == 0)
            quelle = "/proc/self/mem"; // root reads every file; this one fails at its first read
        else if (fall == "unreadable") {
            datei("neu.pdf", "neu");
            // Write-only for the owner, so opening for reading fails.
            QVERIFY(QFile::setPermissions(quelle, QFileDevice::WriteOwner));
        } else if (fall == "long name") {
            datei("neu.pdf", "neu");
            name = QString(300, u'x') + ".pdf"; // longer than the column
        }

        if (wirft) {
            QVERIFY_THROWS_EXCEPTION(MerovinFehler, Dokument_Import('R', 3, name, quelle));
        } else {
            QVERIFY(!Dokument_Import('R', 3, name, quelle));
        }
        // Still exactly one row, holding the old content, and no box was shown.
        QCOMPARE(zeilen("R", 3), 1);
        QCOMPARE(lesen(Dokument_Export('R', 3, false)), QByteArray("alt"));
        QCOMPARE(recorder.texts(), QStringList());
    }

    void importErrorNamesTheRoutine() {
        const QString quelle = datei("neu.pdf", "neu");
        try {
            Dokument_Import('R', 3, QString(300, u'x'), quelle);
            QFAIL("no error");
        } catch (const MerovinFehler &fehler) {
            // The error text must start with the routine's name followed by CR LF.
            QVERIFY2(fehler.meldung().startsWith("Dokument_Import\r\n"),
                     qPrintable(fehler.meldung()));
        }
    }

    // Only the file-name part of a stored name is used, and only a PDF name;
    // nothing outside TEMP is written or deleted.
    void storedNamesStayInTemp_data() {
        QTest::addColumn<QVariant>("stored");
        // Unusable names fall back to kind and key, e.g. "A_42.pdf"; an upper-case ".PDF" is kept
        // as stored.
        QTest::addColumn<QString>("expected"); // the key is 42
        QTest::newRow("parent folders") << QVariant("../../x.pdf") << "x.pdf";
        QTest::newRow("one parent folder") << QVariant("../x.pdf") << "x.pdf";
        QTest::newRow("backslashes") << QVariant("..\\..\\x.pdf") << "x.pdf";
        QTest::newRow("absolute path") << QVariant("/etc/cron.d/x.pdf") << "x.pdf";
        QTest::newRow("not a PDF name") << QVariant("a.desktop") << "A_42.pdf";
        QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << "A_42.pdf";
        QTest::newRow("empty") << QVariant("") << "A_42.pdf";
        QTest::newRow("parent folder alone") << QVariant("..") << "A_42.pdf";
        QTest::newRow("ends in a folder") << QVariant("x.pdf/") << "A_42.pdf";
        QTest::newRow("control character") << QVariant("RE_1\n.pdf") << "A_42.pdf";
        QTest::newRow("upper-case extension") << QVariant("RE_1.PDF") << "RE_1.PDF";
    }

    void storedNamesStayInTemp() {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        MessageRecorder recorder;
        // Decoy files in the home and in USER reveal any write or delete outside TEMP.
        datei("x.pdf", "bleibt");
        QVERIFY(QDir().mkpath(RLWL.USER));
        datei("user/x.pdf", "bleibt");
        const int id = 42;
        dokument("A", id, stored, QByteArray("%PDF"));

        const QString &name = expected;
        QCOMPARE(Dokument_Export('A', id, false), RLWL.TEMP + name);
        // Exactly the export and the two untouched decoys may exist afterwards.
        QCOMPARE(alleDateien(), QStringList({"user/TEMP/" + name, "user/x.pdf", "x.pdf"}));
        QCOMPARE(lesen(m_home.filePath("x.pdf")), QByteArray("bleibt"));
        QCOMPARE(lesen(RLWL.USER + "x.pdf"), QByteArray("bleibt"));
        QCOMPARE(recorder.texts(), QStringList());
    }

    // A copy that cannot be replaced (held by a viewer; here a folder of that
    // name) makes way for a numbered one.
    void heldCopyGetsNumber() {
        dokument("R", 5, "RE_2630001.pdf", QByteArray("neu"));
        // A folder takes the file's name, so exporting cannot replace it and must choose the "_1"
        // name.
        QVERIFY(QDir().mkpath(RLWL.TEMP + "RE_2630001.pdf"));
        QCOMPARE(Dokument_Export('R', 5, false), RLWL.TEMP + "RE_2630001_1.pdf");
    }

    void noDocument_data() {
        // Three ways to have no document: no row, a NULL Daten and an empty Daten.
        QTest::addColumn<QVariant>("daten"); // invalid: no row at all
        QTest::newRow("no row") << QVariant();
        QTest::newRow("Daten NULL") << QVariant(QMetaType::fromType<QByteArray>());
        QTest::newRow("Daten empty") << QVariant(QByteArray(""));
    }

    // Nothing is written and nothing is shown.
    void noDocument() {
        QFETCH(QVariant, daten);
        MessageRecorder recorder;
        // The invalid value means no row is stored at all.
        if (daten.isValid())
            dokument("A", 9, "AB_1.pdf", daten);
        QCOMPARE(Dokument_Export('A', 9, false), QString());
        QCOMPARE(alleDateien(), QStringList());
        QCOMPARE(recorder.texts(), QStringList());
    }

    // A database without the unique index may hold two rows for a pair: they
    // count as no document, and the next import leaves one.
    void twoRowsCountAsNone() {
        // Dropping the unique index makes two rows for one pair possible; it is recreated at the
        // end for the tests that follow.
        dbtest::run(db, "DROP INDEX ix_dokumente_objekt");
        dokument("A", 9, "AB_1.pdf", QByteArray("eins"));
        dokument("A", 9, "AB_2.pdf", QByteArray("zwei"));
        QCOMPARE(Dokument_Export('A', 9, false), QString());
        QCOMPARE(alleDateien(), QStringList());

        // After the import exactly one row remains, holding the new content.
        QVERIFY(Dokument_Import('A', 9, "AB_3.pdf", datei("drei.pdf", "drei")));
        QCOMPARE(zeilen("A", 9), 1);
        QCOMPARE(lesen(Dokument_Export('A', 9, false)), QByteArray("drei"));
        dbtest::run(db,
                    "CREATE UNIQUE INDEX ix_dokumente_objekt ON dokumente (ObjektArt, ObjektID)");
    }

    void belegMail_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QVariant>("mail");
        QTest::addColumn<bool>("gespeichert");
        // Addresses separated by ";" become separate arguments; without a stored PDF there is no
        // --attach.
        QTest::addColumn<QStringList>("expected"); // "<pdf>": the attachment

        QTest::newRow("order confirmation")
            << "A" << 2610002 << QVariant("kunde@example.de") << true
            << QStringList{"--utf8",   "--subject", "Auftragsbestätigung AB-2610002",
                           "--attach", "<pdf>",     "kunde@example.de"};
        QTest::newRow("quote without mail address")
            << "Q" << 2610001 << QVariant() << true
            << QStringList{"--utf8", "--subject", "Angebot AG-2610001", "--attach", "<pdf>"};
        QTest::newRow("invoice to two addresses")
            << "R" << 2630001 << QVariant("a@example.de; b@example.de") << true
            << QStringList{"--utf8", "--subject",    "Rechnung 2630001", "--attach",
                           "<pdf>",  "a@example.de", "b@example.de"};
        QTest::newRow("no stored PDF")
            << "A" << 2610003 << QVariant("kunde@example.de") << false
            << QStringList{"--utf8", "--subject", "Auftragsbestätigung AB-2610003",
                           "kunde@example.de"};
    }

    void belegMail() {
        QFETCH(QString, art);
        QFETCH(int, nummer);
        QFETCH(QVariant, mail);
        QFETCH(bool, gespeichert);
        QFETCH(QStringList, expected);
        MessageRecorder recorder;
        XdgEmailRecorder xdg;
        const int id = beleg(art, nummer, mail);
        // Builds the name prefix from the kind, so the stored name matches what the attachment
        // check expects.
        const QString name = QString(art == "A"   ? "AB_"
                                     : art == "Q" ? "AG_"
                                                  : "RE_") +
                             QString::number(nummer) + ".pdf";
        const QByteArray pdf = zufall(5000);
        if (gespeichert)
            dokument(art, id, name, pdf);

        QVERIFY(Beleg_Mail_Senden(art[0], id));
        QStringList argumente = xdg.arguments();
        // indexOf returns −1 when --attach is absent, so anhang becomes 0 and the check below is
        // skipped.
        const qsizetype anhang = argumente.indexOf("--attach") + 1;
        if (anhang > 0) {
            // The attachment's temporary path varies from run to run; only its file name is
            // checked before it is replaced with the placeholder.
            QCOMPARE(QFileInfo(argumente[anhang]).fileName(), name);
            argumente[anhang] = "<pdf>";
        }
        QCOMPARE(argumente, expected);
        // The recorder's copy of the attachment must equal the stored bytes.
        QCOMPARE(xdg.attachmentsRead(), gespeichert ? QList<QByteArray>{pdf} : QList<QByteArray>{});
        QCOMPARE(recorder.texts(), QStringList());
    }

    void belegMailRefused_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("aufgerufen");
        QTest::addColumn<QString>("warnung");
        // A hostile address is refused before xdg-email is called. Exit code 3 and exit code 4
        // each give their own warning text.
        QTest::newRow("hostile address")
            << "kunde@example.de?attach=/etc/shadow" << 0 << false
            << "Die E-Mail-Adresse „kunde@example.de?attach=/etc/shadow“ ist ungültig.";
        QTest::newRow("no mail client")
            << "kunde@example.de" << 3 << true
            << "Es ist kein E-Mail-Programm eingerichtet: die Mail wurde nicht erstellt.\r\n"
               "Das PDF „AB_2610002.pdf“ ist gespeichert und kann aus der Liste geöffnet werden.";
        QTest::newRow("client failed") << "kunde@example.de" << 4 << true << "General MAPI failure";
    }

    void belegMailRefused() {
        QFETCH(QString, mail);
        QFETCH(int, exitCode);
        QFETCH(bool, aufgerufen);
        QFETCH(QString, warnung);
        MessageRecorder recorder;
        XdgEmailRecorder xdg;
        // Set before the call, so the recorded xdg-email ends with this code.
        xdg.setExitCode(exitCode);
        const int id = beleg("A", 2610002, mail);
        dokument("A", id, "AB_2610002.pdf", QByteArray("%PDF"));
        QVERIFY(!Beleg_Mail_Senden('A', id));
        QCOMPARE(xdg.called(), aufgerufen);
        QCOMPARE(recorder.texts(), QStringList{warnung});
        // value(0) returns a default-built message when none was recorded, so this line does not
        // index past the end.
        QCOMPARE(recorder.messages.value(0).art, MeldungsArt::Warnung);
        // The document and its stored PDF stay.
        QCOMPARE(
            dbtest::value(db, "SELECT count(*) FROM dokumente WHERE objektid = ?", {id}).toInt(),
            1);
    }

    void belegMailWithoutDocumentRow() {
        MessageRecorder recorder;
        XdgEmailRecorder xdg;
        // There is no auftrag row 999: the call returns false, calls nothing and shows nothing.
        QVERIFY(!Beleg_Mail_Senden('A', 999));
        QVERIFY(!xdg.called());
        QCOMPARE(recorder.texts(), QStringList());
    }
};

QTEST_MAIN(TestDokumente)
#include "tst_dokumente.moc"
