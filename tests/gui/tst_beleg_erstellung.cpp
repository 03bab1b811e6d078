// The creation dialog on a real server, typed into with real key events: what
// was typed is never dropped without asking, and an invoice is created,
// stored and mailed by the next press after its connection was lost.

#include "core/Data_Global.h"
#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "platform/ReportPreview.h"
#include "tests/db/DbTest.h"
#include "tests/gui/ReportFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Proxy.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/XdgEmailRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Name of the scratch database that initTestCase creates and cleanupTestCase drops; both
// connections in this test use it.
const QString kDb = QStringLiteral("t_beleg_erstellung");

} // namespace

// Each test starts from empty order tables, because init truncates them. It then makes its own
// draft with entwurf(), opens the dialog on it and checks the stored rows through the separate
// "blick" connection.
class TestBelegErstellung : public QObject {
    Q_OBJECT

    QSqlDatabase blick; // another workstation's view of the rows
    // Holds the INI, TEMP and USER folders that initTestCase points RLWL at. The folders go away
    // with the test object, after cleanupTestCase has run.
    QTemporaryDir m_home;

    // Reads the first column of the first row over "blick", not over the dialog's connection. The
    // checks therefore see the rows as another workstation would.
    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        return dbtest::value(blick, sql, binds);
    }

    // Inserts a numberless draft invoice with status 1. Its totals are 30 net plus 5.70 VAT at
    // 19.0, which gives 35.70 gross. Returns the generated lfdnr that datenlesen loads.
    int entwurf() {
        return wert("INSERT INTO auftrag (art, r_art, status, name, mail, summe, netto, mwst, "
                    "mwst_satz, mwst_wert, brutto, rabatt_satz) VALUES ('R', 'R', 1, "
                    "'Erika Muster', 'erika@example.org', 30, 30, 1, 19.0, 5.70, 35.70, 0) "
                    "RETURNING lfdnr")
            .toInt();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(TestDatabase::create(kDb).isOpen());
        blick = TestDatabase::connect(kDb, "blick");
        QVERIFY(blick.isOpen());
        // Each path keeps its trailing slash. All three folders are created before any dialog
        // runs.
        RLWL.INI = m_home.filePath("INI") + "/";
        RLWL.TEMP = m_home.filePath("TEMP") + "/";
        RLWL.USER = m_home.filePath("USER") + "/";
        QVERIFY(QDir().mkpath(RLWL.INI) && QDir().mkpath(RLWL.TEMP) && QDir().mkpath(RLWL.USER));
        RGlobal.Version = "1.0.0.1";
        // Emptied first, so exactly one parameter row remains, carrying the report logo.
        dbtest::run(blick, "DELETE FROM mrv_parameter");
        dbtest::run(blick,
                    "INSERT INTO mrv_parameter (firma, absender, mwstsatz, logo) "
                    "VALUES ('Muster Bau GmbH', 'Muster Bau GmbH, Musterstadt', 19.0, ?)",
                    {ReportFixture::logo()});
        // Created once for the whole case and deleted again in cleanupTestCase.
        DM_Lookup = new TDM_Lookup(nullptr);
    }

    void cleanupTestCase() {
        delete DM_Lookup;
        DM_Lookup = nullptr;
        // The handle is released before removeDatabase; otherwise Qt would still count the
        // connection as in use.
        blick = QSqlDatabase();
        QSqlDatabase::removeDatabase("blick");
        TestDatabase::drop(kDb);
    }

    void init() {
        // RESTART IDENTITY makes every test's draft get the same fresh ids. Clearing dokumente
        // keeps the later string_agg check limited to this test's PDF.
        dbtest::run(blick, "TRUNCATE auftrag, auftrag_posi, dokumente RESTART IDENTITY");
    }

    // Text typed into the closing text or the mail address shows the change
    // indicator; "Abbrechen" and Escape then ask "Schließen ohne Speichern?",
    // and anything but Yes keeps the dialog open with the text. Yes drops it.
    void schliessenFragt_data() {
        // feld is the objectName looked up with findChild. escape chooses the Escape key over a
        // click on the cancel button.
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("escape");
        QTest::newRow("closing text, Abbrechen") << "cxDBMemo2" << false;
        QTest::newRow("closing text, Escape") << "cxDBMemo2" << true;
        QTest::newRow("mail, Abbrechen") << "Edit_Mail" << false;
        QTest::newRow("mail, Escape") << "Edit_Mail" << true;
    }
    void schliessenFragt() {
        QFETCH(QString, feld);
        QFETCH(bool, escape);
        const int id = entwurf();
        TForm_Beleg_Erstellung_Modal d;
        d.datenlesen(tDetailTyp::tdt_Rechnung, id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // This is the baseline that typing must change: the indicator is off and the cancel button
        // reads "Schließen".
        QVERIFY(!d.BarButton_Change->isEnabled());
        QCOMPARE(d.Button_Cancel->text(), QString("Schließen"));
        auto *eingabe = d.findChild<QWidget *>(feld);
        eingabe->setFocus();
        // End moves the cursor past any loaded text, so "xy" is appended and the endsWith check
        // holds for both field types.
        QTest::keyClick(eingabe, Qt::Key_End);
        QTest::keyClicks(eingabe, "xy");
        // Reads whichever field was typed into: a QLineEdit for the mail address, a plain-text
        // memo for the closing text.
        const auto text = [&] {
            return feld == "Edit_Mail" ? d.Edit_Mail->text() : d.cxDBMemo2->toPlainText();
        };
        const QString getippt = text();
        QVERIFY(getippt.endsWith("xy"));
        QVERIFY(d.BarButton_Change->isEnabled());
        QCOMPARE(d.Button_Cancel->text(), QString("Abbrechen"));
        QVERIFY(d.Button_OK->isEnabled() && d.Button_Uebernehmen->isEnabled());

        // Both closing paths must lead to the same question, so one lambda serves both data rows.
        const auto schliessen = [&] {
            if (escape)
                QTest::keyClick(eingabe, Qt::Key_Escape);
            else
                QTest::mouseClick(d.Button_Cancel, Qt::LeftButton);
        };
        MessageRecorder fragen; // answers No
        schliessen();
        // Exactly one question of kind FrageWarnung. After No, the dialog, the typed text and the
        // indicator all stay.
        QCOMPARE(fragen.texts(), QStringList{"Schließen ohne Speichern?"});
        QCOMPARE(fragen.messages.first().art, MeldungsArt::FrageWarnung);
        QVERIFY(d.isVisible());
        QCOMPARE(text(), getippt);
        QVERIFY(d.BarButton_Change->isEnabled());

        fragen.clear();
        // Yes this time, so the same close now hides the dialog.
        fragen.answers = {true};
        schliessen();
        QCOMPARE(fragen.texts(), QStringList{"Schließen ohne Speichern?"});
        QVERIFY(!d.isVisible());
        // The typed text never reached the row. nachtext is still empty after coalesce and the
        // mail is unchanged, joined with "|" so one comparison covers both.
        QCOMPARE(
            wert("SELECT coalesce(nachtext, '') || '|' || mail FROM auftrag WHERE lfdnr = ?", {id})
                .toString(),
            QString("|erika@example.org"));
    }

    // Nothing typed, or all of it stored by "Entwurf": Escape closes at once.
    void schliessenOhneAenderung_data() {
        QTest::addColumn<bool>("nachEntwurf");
        QTest::newRow("nothing typed") << false;
        QTest::newRow("typed, then Entwurf") << true;
    }
    void schliessenOhneAenderung() {
        QFETCH(bool, nachEntwurf);
        const int id = entwurf();
        TForm_Beleg_Erstellung_Modal d;
        d.datenlesen(tDetailTyp::tdt_Rechnung, id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        MessageRecorder fragen;
        if (nachEntwurf) {
            QTest::keyClicks(d.cxDBMemo2, "Bitte bis Freitag.");
            // The draft's preview is closed as soon as it shows.
            QTimer vorschau;
            // Polls every 20 ms for a ReportPreview as the active modal widget. The click below
            // does not return while that modal preview runs its own event loop.
            connect(&vorschau, &QTimer::timeout, [] {
                if (auto *v = qobject_cast<ReportPreview *>(QApplication::activeModalWidget()))
                    v->close();
            });
            vorschau.start(20);
            QTest::mouseClick(d.Button_Uebernehmen, Qt::LeftButton);
            // After Entwurf the indicator is off and the caption is back to "Schließen", so the
            // following Escape has nothing to ask about.
            QVERIFY(!d.BarButton_Change->isEnabled());
            QCOMPARE(d.Button_Cancel->text(), QString("Schließen"));
        }
        QTest::keyClick(d.cxDBMemo2, Qt::Key_Escape);
        // No question at all: the dialog closes at once in both rows.
        QCOMPARE(fragen.texts(), QStringList());
        QVERIFY(!d.isVisible());
        QCOMPARE(
            wert("SELECT coalesce(nachtext, '') FROM auftrag WHERE lfdnr = ?", {id}).toString(),
            nachEntwurf ? QString("Bitte bis Freitag.") : QString());
    }

    // "Rechnung erstellen" while the server is silent ends in the German box
    // and numbers nothing; once it answers again the next press numbers the
    // invoice, stores its PDF with the typed closing text and mails it. After a
    // link that broke while the dialog stood open, the first press does it.
    void erstellenNachVerbindungsverlust_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("silent server") << true;
        QTest::newRow("broken link") << false;
    }
    void erstellenNachVerbindungsverlust() {
        QFETCH(bool, still);
        // The dialog's connection is routed through this proxy. Its positive port shows that it is
        // listening before the connection is redirected to it.
        Proxy proxy;
        QVERIFY(proxy.port > 0);
        // RGlobal.SQL_Server is the global connection the dialog works on. Its host and port are
        // saved so the guard can restore them.
        QSqlDatabase &db = RGlobal.SQL_Server;
        const QString socket = db.hostName();
        const int port = db.port();
        db.close();
        QVERIFY(Verbindung_Einrichten(db, "127.0.0.1:" + QString::number(proxy.port), kDb));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // Runs even when a QCOMPARE returns early, so later tests get the direct connection back.
        const auto zurueck = qScopeGuard([&] {
            db.close();
            db.setHostName(socket);
            db.setPort(port);
            db.setConnectOptions();
            db.open();
        });
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = entwurf();
        TForm_Beleg_Erstellung_Modal d;
        d.datenlesen(tDetailTyp::tdt_Rechnung, id);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.cxDBMemo2->setFocus();
        QTest::keyClicks(d.cxDBMemo2, "Bitte bis Freitag.");
        // Yields "status/nummer", with 0 for a missing number. An untouched draft reads "1/0"; a
        // created invoice reads "4/" followed by its drawn number.
        const QString stand = "SELECT status || '/' || coalesce(nummer, 0) FROM auftrag "
                              "WHERE lfdnr = ?";

        if (still) {
            // While paused, the proxy passes nothing through, so the press meets a silent server.
            proxy.angehalten = true;
            {
                Wache wache;
                QTest::mouseClick(d.Button_OK, Qt::LeftButton);
            }
            // The proxy resumes before the checks, so the next press can reach the server.
            proxy.angehalten = false;
            QCOMPARE(meldungen.messages.size(), 1);
            QVERIFY2(meldungen.texts().first().contains(
                         "Die Verbindung zum Datenbankserver ist unterbrochen."),
                     qPrintable(meldungen.texts().first()));
            // Still "1/0": the failed press neither changed the status nor drew a number. The
            // dialog stays open with the typed text.
            QCOMPARE(wert(stand, {id}).toString(), QString("1/0"));
            QVERIFY(d.isVisible());
            QCOMPARE(d.cxDBMemo2->toPlainText(), QString("Bitte bis Freitag."));
            meldungen.clear();
        } else {
            // The link breaks while the dialog is open, without a failed press before it.
            proxy.trennen();
        }

        // In both rows this single press must succeed, with no box shown.
        QTest::mouseClick(d.Button_OK, Qt::LeftButton);
        QCOMPARE(meldungen.texts(), QStringList());
        QVERIFY(!d.isVisible());
        const int nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt();
        // Status 4 together with the number this press drew.
        QCOMPARE(wert(stand, {id}).toString(), QString("4/%1").arg(nummer));
        QCOMPARE(wert("SELECT nachtext FROM auftrag WHERE lfdnr = ?", {id}).toString(),
                 QString("Bitte bis Freitag."));
        // string_agg joins every document of the order, so a second file would show up as a comma
        // list and fail the comparison.
        QCOMPARE(
            wert("SELECT string_agg(name, ',') FROM dokumente WHERE objektid = ?", {id}).toString(),
            QString("RE_%1.pdf").arg(nummer));
        QVERIFY(mail.called());
    }
};

QTEST_MAIN(TestBelegErstellung)
#include "tst_beleg_erstellung.moc"
