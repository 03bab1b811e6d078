/*
 * Exercises program start and end, and the start dialog, against the globals they fill.
 * Programm_Start derives the user, TEMP and INI folders from the data home and the application
 * name, creates the folders, and sets the title, version and colour table. Programm_Ende removes
 * TEMP and keeps INI. TForm_MerovinStartModal is run with exec() twice: once with no configured
 * server and once with a server that accepts and stays silent. Each time it must end rejected with
 * exactly one message. The tests share RGlobal, RLWL, ApplicationTag, DM_Global and a Merovin.ini
 * beside the executable, which they delete before and after use.
 */
#include "core/Data_Global.h"
#include "core/Global.h"
#include "core/Merovin_Start_Modal.h"
#include "core/Start_Close.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

class TestStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // The user folder is expected at m_home/<application name>/, so pointing XDG_DATA_HOME at the
    // temporary directory before the first start keeps every test out of the real data folder.
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        RGlobal.DevelopmentMode = true; // no pauses
    }

    // The folder follows the application name: "Merovin_Debug" yields <home>/Merovin_Debug/ with
    // TEMP/ and INI/ below it.
    void programmStartOrdner_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("normal") << "Merovin";
        QTest::newRow("development") << "Merovin_Debug";
    }

    void programmStartOrdner() {
        QFETCH(QString, title);
        // Set before Programm_Start, which reads it for the folder name and for
        // RGlobal.ApplicationTitel.
        QCoreApplication::setApplicationName(title);
        QVERIFY(Programm_Start());
        const QString user = m_home.path() + "/" + title + "/";
        QCOMPARE(RLWL.USER, user);
        QCOMPARE(RLWL.TEMP, user + "TEMP/");
        QCOMPARE(RLWL.INI, user + "INI/");
        // EXE is the executable's own directory, not a folder under the data home; like the other
        // paths it ends in a slash, so file names can be appended.
        QCOMPARE(RLWL.EXE, QCoreApplication::applicationDirPath() + "/");
        QCOMPARE(RGlobal.ApplicationTitel, title);
        QCOMPARE(RGlobal.Version, QString(MEROVIN_VERSION));
        QVERIFY(QDir(RLWL.TEMP).exists());
        QVERIFY(QDir(RLWL.INI).exists());
        // Spot checks of two entries of the colour table the start fills.
        QCOMPARE(Farben[4], QColor(152, 251, 152));
        QCOMPARE(Farben[13], QColor(255, 128, 0));
    }

    void programmEndeLoeschtTemp() {
        QCoreApplication::setApplicationName("Merovin");
        QVERIFY(Programm_Start());
        QFile f(RLWL.TEMP + "Rechnung_1.pdf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // TEMP still holds a file here, so the end removes the folder together with its content,
        // while INI survives.
        Programm_Ende();
        QVERIFY(!QDir(RLWL.TEMP).exists());
        QVERIFY(QDir(RLWL.INI).exists());
        QVERIFY(Programm_Start()); // the next start creates it again
        QVERIFY(QDir(RLWL.TEMP).exists());
    }

    // Escape before the first tick leaves the sequence to run: it ends as the
    // missing server ends it, with its message, not silently.
    void ersterStartOhneServer_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("as it runs") << false;
        QTest::newRow("Escape before the first tick") << true;
    }
    void ersterStartOhneServer() {
        QFETCH(bool, escape);
        QCoreApplication::setApplicationName("Merovin");
        const QString ini = QCoreApplication::applicationDirPath() + "/Merovin.ini";
        // Without the INI file the start finds no server setting.
        QFile::remove(ini);
        MessageRecorder rec;
        // -1 marks the value as untouched, so the later check proves the failed start never set
        // ApplicationTag.
        ApplicationTag = -1;
        TForm_MerovinStartModal start;
        QCOMPARE(start.PBar_Label->format(), QString("Starten"));
        bool offen = true;
        // 100 ms is before the first tick; offen records whether, right after Escape, the dialog
        // is still shown with its start timer running, that is, whether Escape left it open.
        if (escape)
            QTimer::singleShot(100, &start, [&] {
                QTest::keyClick(&start, Qt::Key_Escape);
                offen = start.isVisible() && start.Timer_Start.isActive();
            });
        QCOMPARE(start.exec(), int(QDialog::Rejected));
        QVERIFY(offen);
        QCOMPARE(rec.texts(), QStringList{"Keine Verbindung zum Server!"});
        QCOMPARE(ApplicationTag, -1);
        // Anmeldung_Abgebrochen() stays false, also in the Escape row.
        QVERIFY(!start.Anmeldung_Abgebrochen());
        QVERIFY(DM_Global == nullptr);
        // The file was deleted above, so this value was written during the start itself.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("Dantenbank/Server").toString(),
                 QString("XXX"));
        QVERIFY(QDir(RLWL.TEMP).exists()); // a failed start cleans nothing up
        QFile::remove(ini);
    }

    // Outside development mode the texts keep their pauses, whatever the work of a
    // step costs: shown 250 ms after creation, the first tick 1000 ms later,
    // "Starten" 500 ms before the next step.
    void pausenBleiben() {
        QCoreApplication::setApplicationName("Merovin");
        const QString ini = QCoreApplication::applicationDirPath() + "/Merovin.ini";
        QFile::remove(ini);
        // Switched off for this test only and restored right after exec(), before any comparison,
        // since a failing check returns at once and would otherwise leave the pauses on for later
        // tests.
        RGlobal.DevelopmentMode = false;
        MessageRecorder rec;
        ApplicationTag = -1;
        QElapsedTimer uhr;
        uhr.start();
        TForm_MerovinStartModal start;
        QList<QPair<QString, qint64>> gezeigt; // each text as it is first painted
        // Event filter on the label that calls gemalt on every paint and returns false, so the
        // label still paints.
        struct Beobachter : QObject {
            std::function<void()> gemalt;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Paint)
                    gemalt();
                return false;
            }
        } beobachter;
        beobachter.gemalt = [&] {
            // A text is recorded only when it differs from the last one recorded, so repeated
            // paints of the same text count once; two entries mean exactly two texts were ever
            // shown.
            if (gezeigt.isEmpty() || gezeigt.last().first != start.PBar_Label->format())
                gezeigt.append({start.PBar_Label->format(), uhr.elapsed()});
        };
        start.PBar_Label->installEventFilter(&beobachter);
        QCOMPARE(start.exec(), int(QDialog::Rejected));
        RGlobal.DevelopmentMode = true;
        QFile::remove(ini);
        QCOMPARE(rec.texts(), QStringList{"Keine Verbindung zum Server!"});
        QCOMPARE(gezeigt.size(), 2);
        QCOMPARE(gezeigt[0].first, QString("Starten"));
        QCOMPARE(gezeigt[1].first, QString("Server verbinden"));
        QVERIFY2(gezeigt[0].second >= 250, qPrintable(QString::number(gezeigt[0].second)));
        // At least 250 + 1000 + 500 = 1750 ms from creation until the second text is painted.
        QVERIFY2(gezeigt[1].second >= 250 + 1000 + 500,
                 qPrintable(QString::number(gezeigt[1].second)));
    }

    // A server that accepts the connection and then says nothing ends the start as
    // an unreachable one does, within the connect bound.
    void stummerServerBeendetDenStart() {
        QCoreApplication::setApplicationName("Merovin");
        QTcpServer stumm;
        // Listens on any free local port and never reads or writes, so a connection can be made
        // but no answer ever comes.
        QVERIFY(stumm.listen(QHostAddress::LocalHost));
        const QString ini = QCoreApplication::applicationDirPath() + "/Merovin.ini";
        {
            // Destroyed at the end of its block, which writes the file before the dialog reads it.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("Dantenbank/Server", QString("127.0.0.1:%1").arg(stumm.serverPort()));
        }
        MessageRecorder rec;
        ApplicationTag = -1;
        TForm_MerovinStartModal start;
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(start.exec(), int(QDialog::Rejected));
        // The whole start must end within the connect bound plus ten seconds, compared in
        // milliseconds.
        QVERIFY2(uhr.elapsed() < (TDM_Global::VerbindungsFrist + 10) * 1000,
                 qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(rec.texts(), QStringList{"Keine Verbindung zum Server!"});
        QCOMPARE(ApplicationTag, -1);
        QVERIFY(DM_Global == nullptr);
        QFile::remove(ini);
    }
};

QTEST_MAIN(TestStart)
#include "tst_start.moc"
