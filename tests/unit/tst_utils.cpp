/*
 * Tests file, text, mask, dialog, cursor and conversion helpers against a scratch user folder.
 * Before each test, init points the global RLWL.USER and RLWL.TEMP at a temporary directory and
 * empties TEMP. This way every row works in a fresh tree and never touches real folders. Dialogs
 * are answered by a MessageRecorder, and the cursor tests restore the standard cursor at their
 * end.
 */
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Shlwapi_Util.h"
#include "core/Utils.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestUtils : public QObject {
    Q_OBJECT

    QTemporaryDir m_user;

    // Writes a single "x" so the file is not empty; textDateiSpeichernBestehend relies on that
    // byte. A failed open records the failure but returns only from touch.
    static void touch(const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    // Runs before every test function and data row. m_user lives as long as the object, so USER
    // stays the same across tests while TEMP is rebuilt empty each time. Both paths end in a slash
    // because callers append names directly.
    void init() {
        QVERIFY(m_user.isValid());
        RLWL.USER = m_user.path() + u'/';
        RLWL.TEMP = RLWL.USER + QStringLiteral("TEMP/");
        QDir(RLWL.TEMP).removeRecursively();
        QVERIFY(QDir().mkpath(RLWL.TEMP));
    }

    // Fixture codes: f = file, d = directory (a name whose file cannot be deleted),
    // l = a file that LibreOffice holds open (its lock file beside it).
    void dateiNameFrei_data() {
        // Each existing entry is a fixture code, a colon and a name. remaining lists the entries
        // expected afterwards, in sorted order.
        QTest::addColumn<bool>("inTemp");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("remaining");

        QTest::newRow("temp: free name")
            << true << QStringList{} << "a.pdf" << false << "a.pdf" << QStringList{};
        QTest::newRow("temp: old file replaced")
            << true << QStringList{"f:a.pdf"} << "a.pdf" << false << "a.pdf" << QStringList{};
        // A directory cannot be deleted like a file, so the plain name stays blocked. Numbering
        // then inserts "_1" before the extension.
        QTest::newRow("temp: locked name numbered") << true << QStringList{"d:a.pdf"} << "a.pdf"
                                                    << false << "a_1.pdf" << QStringList{"a.pdf"};
        // In TEMP, a deletable file under a numbered candidate is removed and its name reused.
        QTest::newRow("temp: deletable numbered candidate taken")
            << true << QStringList{"d:a.pdf", "f:a_1.pdf"} << "a.pdf" << false << "a_1.pdf"
            << QStringList{"a.pdf"};
        QTest::newRow("temp: two locked") << true << QStringList{"d:a.pdf", "d:a_1.pdf"} << "a.pdf"
                                          << false << "a_2.pdf" << QStringList{"a.pdf", "a_1.pdf"};
        // The lock file marks a.pdf as held open, so it is kept even in TEMP and the next number
        // is used.
        QTest::newRow("temp: file open in LibreOffice numbered")
            << true << QStringList{"l:a.pdf"} << "a.pdf" << false << "a_1.pdf"
            << QStringList{"a.pdf"};
        QTest::newRow("temp: open numbered candidate skipped")
            << true << QStringList{"d:a.pdf", "l:a_1.pdf"} << "a.pdf" << false << "a_2.pdf"
            << QStringList{"a.pdf", "a_1.pdf"};
        // Outside TEMP, the replace flag still does not remove a file that is held open.
        QTest::newRow("other: replace keeps a file held open")
            << false << QStringList{"l:a.pdf"} << "a.pdf" << true << "a_1.pdf"
            << QStringList{"a.pdf"};
        // Without an extension, the number goes at the end of the name.
        QTest::newRow("temp: no extension") << true << QStringList{"d:bericht"} << "bericht"
                                            << false << "bericht_1" << QStringList{"bericht"};
        // Outside TEMP without replace, nothing is deleted, so a.pdf and a_1.pdf push the result
        // to a_2.pdf.
        QTest::newRow("other: nothing deleted")
            << false << QStringList{"f:a.pdf", "f:a_1.pdf"} << "a.pdf" << false << "a_2.pdf"
            << QStringList{"a.pdf", "a_1.pdf"};
        QTest::newRow("other: replace deletes the plain name")
            << false << QStringList{"f:a.pdf", "f:a_1.pdf"} << "a.pdf" << true << "a.pdf"
            << QStringList{"a_1.pdf"};
        // Replace removes only the plain name; an existing a_1.pdf still forces a_2.pdf.
        QTest::newRow("other: replace never deletes numbered names")
            << false << QStringList{"d:a.pdf", "f:a_1.pdf"} << "a.pdf" << true << "a_2.pdf"
            << QStringList{"a.pdf", "a_1.pdf"};
    }

    void dateiNameFrei() {
        QFETCH(bool, inTemp);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(bool, replace);
        QFETCH(QString, expected);
        QFETCH(QStringList, remaining);

        // TEMP rows pass an empty folder argument, and the others use the subfolder "andere/".
        const QString folder = inTemp ? RLWL.TEMP : RLWL.USER + QStringLiteral("andere/");
        QVERIFY(QDir().mkpath(folder));
        for (const QString &e : existing) {
            // mid(2) strips the code and colon, so "f:a.pdf" becomes "a.pdf".
            const QString path = folder + e.mid(2);
            if (e.startsWith(u'd'))
                QVERIFY(QDir().mkpath(path));
            else
                touch(path);
            // A held-open entry is a real file plus a lock file named ".~lock.<name>#" beside it.
            if (e.startsWith(u'l'))
                touch(folder + ".~lock." + e.mid(2) + "#");
        }
        // An empty folder argument makes Datei_Name_Frei work in TEMP.
        const QString argFolder = inTemp ? QString() : folder;
        QCOMPARE(Datei_Name_Frei(name, argFolder, false, replace), folder + expected);
        // Sorted so the comparison does not depend on directory listing order.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, remaining);
        // Clears the folder, because "andere/" is not reset by init.
        QDir(folder).removeRecursively();
    }

    void dateiNameFreiSonderfaelle() {
        // A missing folder gives the empty text, with and without the name-only flag.
        QCOMPARE(Datei_Name_Frei("a.pdf", RLWL.USER + "fehlt/", false, false), QString());
        QCOMPARE(Datei_Name_Frei("a.pdf", RLWL.USER + "fehlt/", true, false), QString());
        // Name only: the numbered name without its folder.
        QVERIFY(QDir().mkpath(RLWL.TEMP + "a.pdf"));
        // With the name-only flag set, the numbered name comes back without its folder.
        QCOMPARE(Datei_Name_Frei("a.pdf", QString(), true, false), QString("a_1.pdf"));
        // The folder is compared with TEMP as text: another spelling is another folder.
        const QString spelling = RLWL.USER + "TEMP//";
        touch(RLWL.TEMP + "b.pdf");
        // Through the other spelling, b.pdf is not replaced but numbered, and the check below
        // proves the original survives.
        QCOMPARE(Datei_Name_Frei("b.pdf", spelling, false, false), RLWL.TEMP + "b_1.pdf");
        QVERIFY(QFile::exists(RLWL.TEMP + "b.pdf"));
    }

    void textDateiSpeichern_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // The encoding name matches case-insensitively. LF becomes CRLF, a final CRLF is added,
        // and no byte order mark is written.
        QTest::newRow("utf8 lower case") << "Grüße\nZeile"
                                         << "utf8"
                                         << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                       "e\r\nZeile\r\n");
        // An existing CRLF stays single and a lone CR becomes CRLF.
        QTest::newRow("UTF") << "a\r\nb\rc"
                             << "UTF" << QByteArray("a\r\nb\r\nc\r\n");
        // Any other encoding name, even the empty one, writes one byte per character in the ANSI
        // code page.
        QTest::newRow("ansi for other names") << "Grüße"
                                              << ""
                                              << QByteArray("Gr\xfc\xdf"
                                                            "e\r\n");
        QTest::newRow("ansi holds the euro sign and typographic marks")
            << "Summe 12,50 € – „Müller“ ‚ÄÖÜ‘ ™…"
            << "ANSI"
            << QByteArray("Summe 12,50 \x80 \x96 \x84M\xfcller\x93 \x82\xc4\xd6\xdc\x91 "
                          "\x99\x85\r\n");
        // Characters missing from the page each become one '?'; the emoji outside the basic plane
        // also yields only one.
        QTest::newRow("ansi: what the page lacks becomes a question mark")
            << QString::fromUtf8("Ω \u0080 😀 \u00ff") << "latin" << QByteArray("? ? ? \xff\r\n");
        // Empty text writes no bytes and no line ending.
        QTest::newRow("empty text, empty file") << ""
                                                << "UTF" << QByteArray();
    }

    void textDateiSpeichern() {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, expected);
        const QString path = RLWL.TEMP + "text.txt";
        QVERIFY(Text_Datei_Speichern(text, path, encoding, true));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    void textDateiSpeichernBestehend() {
        const QString path = RLWL.TEMP + "alt.txt";
        touch(path);
        // Without overwrite an existing file stays as it is, and that counts as success.
        QVERIFY(Text_Datei_Speichern("neu", path, "UTF", false));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("x"));
        // A write into a missing folder reaches the caller.
        QVERIFY_THROWS_EXCEPTION(MerovinFehler,
                                 Text_Datei_Speichern("x", RLWL.USER + "fehlt/x.txt", "UTF", true));
    }

    // "*" matches any run including none, and "?" matches exactly one character. Case is ignored,
    // umlauts included, and ';' separates masks where any single match suffices. The address mask
    // needs one character before "@", one after it, a dot and at least two more.
    void maske_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("match");
        QTest::newRow("address") << "max@firma.de"
                                 << "*?@?*.??*" << true;
        QTest::newRow("address upper case") << "MAX@FIRMA.DE"
                                            << "*?@?*.??*" << true;
        QTest::newRow("no dot") << "max@firma"
                                << "*?@?*.??*" << false;
        QTest::newRow("short tld") << "max@firma.d"
                                   << "*?@?*.??*" << false;
        QTest::newRow("nothing before @") << "@firma.de"
                                          << "*?@?*.??*" << false;
        QTest::newRow("star matches none") << "abc"
                                           << "abc*" << true;
        QTest::newRow("question needs one") << "abc"
                                            << "abc?" << false;
        QTest::newRow("case") << "Bericht.PDF"
                              << "*.pdf" << true;
        QTest::newRow("second mask") << "a.txt"
                                     << "*.pdf;*.txt" << true;
        // The first "*" must give back characters for the later parts to match.
        QTest::newRow("backtracking") << "aXbXc"
                                      << "a*b*c" << true;
        QTest::newRow("umlaut case") << "ÄRGER"
                                     << "ärger" << true;
    }

    void maske() {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, match);
        QCOMPARE(Datei_Passt_Maske(name, mask), match);
    }

    // TEMP, USER and OUTSIDE are placeholders swapped for real paths in the test. Only a folder
    // inside the user folder may be deleted, and never the user folder itself.
    void ordnerLoeschenWache_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("temp") << "TEMP" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "rel" << false;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("the user folder itself") << "USER" << false;
        QTest::newRow("outside") << "OUTSIDE" << false;
        QTest::newRow("dot-dot out") << "TEMP/../../x" << false;
    }

    void ordnerLoeschenWache() {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        QTemporaryDir outside;
        touch(outside.path() + "/keep");
        touch(RLWL.TEMP + "keep");
        QString real = path;
        // chopped(1) drops the trailing slash so the guard sees the plain folder path.
        real.replace("TEMP", RLWL.TEMP.chopped(1))
            .replace("USER", RLWL.USER.chopped(1))
            .replace("OUTSIDE", outside.path());
        // The bare relative text "TEMP" must be refused even though it names the right folder.
        if (path == "rel")
            real = "TEMP";
        // The keep file in TEMP disappears exactly when deletion is allowed. The outside file and
        // the user folder must always survive.
        QCOMPARE(Ordner_Loeschen(real), allowed);
        QCOMPARE(QFile::exists(RLWL.TEMP + "keep"), !allowed);
        QVERIFY(QFile::exists(outside.path() + "/keep"));
        QVERIFY(QDir(RLWL.USER).exists());
    }

    // Recorded answers are used in order, so the third question gets none and counts as not Yes.
    // An empty name falls back to "Datensatz", and the warning flag is recorded as FrageWarnung.
    void fragen() {
        MessageRecorder rec;
        rec.answers = {true, false};
        QVERIFY(Frage_Loeschen(QString()));
        QVERIFY(!Frage_Loeschen("Kunde Müller"));
        QVERIFY(!Frage_JaNein("Ohne Antwort?", true)); // closed without Yes
        QCOMPARE(rec.texts(),
                 QStringList({"Datensatz löschen?", "Kunde Müller löschen?", "Ohne Antwort?"}));
        QCOMPARE(rec.messages[2].art, MeldungsArt::FrageWarnung);
    }

    void cursor() {
        // Codes 0, -1 and 3 all give the standard cursor, while 1 does not.
        for (qint16 code : {0, -1, 3}) {
            Setze_Cursor(1);
            QVERIFY(!Cursor_Ist_Standard());
            Setze_Cursor(code);
            QVERIFY(Cursor_Ist_Standard());
        }
        // With a non-standard cursor already set, the hourglass scope leaves it in place both
        // during and after. The final -1 restores the standard cursor for later tests.
        Setze_Cursor(2);
        {
            SanduhrWaehrend sanduhr; // leaves a caller's cursor alone
            QVERIFY(!Cursor_Ist_Standard());
        }
        QVERIFY(!Cursor_Ist_Standard());
        Setze_Cursor(-1);
    }

    void umwandlungen() {
        // The separator is added only when missing, so the empty path becomes "/".
        QCOMPARE(Pfad_Mit_Trenner(""), QString("/"));
        QCOMPARE(Pfad_Mit_Trenner("/a"), QString("/a/"));
        QCOMPARE(Pfad_Mit_Trenner("/a/"), QString("/a/"));
        QCOMPARE(VarToIntDef(QVariant(), 7), 7);
        QCOMPARE(VarToIntDef("-42", 7), -42);
        // Malformed text throws rather than falling back to the default; only a null variant gives
        // the default.
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, VarToIntDef("12a", 7));
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, VarToIntDef("", 7));
        QCOMPARE(Datei_Version().split('.').size(), 4);
    }
};

// Unlike the version test, this one creates a GUI application object before running the slots.
QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
