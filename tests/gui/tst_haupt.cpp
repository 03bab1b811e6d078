/*
 * Tests the main window TForm_Haupt: its status panels and menus, module buttons that open a
 * window once and then only bring it forward, and the menu bar's layout and drawing. It also
 * checks caption contrast on hovered and pressed items, the Lesekontrast ratio, the divider under
 * Formular Reset, late registration, form reset and cleanup on close. ProbeFenster counts how
 * often it is created, loaded and reset, so the tests can see what the main window did.
 * initTestCase starts the program and registers three buttons before any test runs. Each test
 * builds its own TForm_Haupt.
 */
#include "core/Global.h"
#include "core/Haupt.h"
#include "core/Start_Close.h"
#include "framework/Form_MDI_Basis.h"
#include "platform/MenueLeistenStil.h"
#include "tests/support/MessageRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QtTest>

// A module window as the list windows are: it loads in datenlesen and can reset.
class ProbeFenster : public TForm_Basis_MDI {
    Q_OBJECT
public:
    // Static, so it counts across every instance. modulEinmal sets it to 0 before counting.
    static inline int erzeugt = 0;
    int geladen = 0;
    int zurueckgesetzt = 0;
    // The base receives "Form_Probe", yet the tests find the window under the form name given to
    // Modul_Setzen, such as "Form_Kunden".
    ProbeFenster() : TForm_Basis_MDI("Form_Probe", nullptr) {
        ++erzeugt;
        FormCreate();
        setWindowTitle("Kunden");
    }
    void datenlesen() override { ++geladen; }
    void FormReset() override { ++zurueckgesetzt; }
};

class TestHaupt : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // Returns the sub-window widget with that object name as a ProbeFenster, or nullptr if no
    // sub-window has that name.
    static ProbeFenster *probe(TForm_Haupt &h, const QString &name) {
        for (QMdiSubWindow *s : h.MDIManager_Haupt->subWindowList())
            if (s->widget()->objectName() == name)
                return qobject_cast<ProbeFenster *>(s->widget());
        return nullptr;
    }

private slots:
    void initTestCase() {
        // On Linux, QStandardPaths reads XDG_DATA_HOME, so data paths resolved after this point
        // fall inside m_home.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QCoreApplication::setApplicationName("Merovin");
        Programm_Start();
        // Each registration maps a button to a form name and a factory. Every factory call builds
        // a new ProbeFenster, which erzeugt counts.
        TForm_Haupt::Modul_Setzen("Button_Kunden", "Form_Kunden", [] { return new ProbeFenster; });
        TForm_Haupt::Modul_Setzen("Button_Artikel", "Form_Artikel",
                                  [] { return new ProbeFenster; });
        TForm_Haupt::Modul_Setzen("Button_Rechnung", "Form_Rechnung",
                                  [] { return new ProbeFenster; });
    }

    void statusUndMenue() {
        // The globals are set before the window is built, because the panels are checked right
        // after construction.
        RGlobal.Version = "1.0.0.1";
        RCode.VollName = "Erika Muster";
        RGlobal.Development_Server = false;
        TForm_Haupt h;
        QCOMPARE(h.StatusPanel[0]->text(), QString("Version: 1.0.0.1"));
        // Expects "LogOn: " followed by a date as dd.mm.yyyy, a time as hh:mm and " h".
        QVERIFY(QRegularExpression("^LogOn: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d h$")
                    .match(h.StatusPanel[1]->text())
                    .hasMatch());
        QCOMPARE(h.StatusPanel[2]->text(), QString("Erika Muster"));
        QVERIFY(!h.BarSubItem_Development->menuAction()->isVisible());
        QVERIFY(h.Button("Button_Kunden")->isEnabled());
        QCOMPARE(h.Button("Button_Einstellungen")->text(), QString("Einstellungen (Allgemein)"));
        QCOMPARE(h.Button("Button_Sturtur_JSON_Export")->text(), QString("Sturtur JSON Export"));
        QCOMPARE(RGlobal.HauptMDIManager, h.MDIManager_Haupt);

        // A second window built with the flag set shows the Development menu. The flag is cleared
        // again so later tests see false.
        RGlobal.Development_Server = true;
        TForm_Haupt dev;
        QVERIFY(dev.BarSubItem_Development->menuAction()->isVisible());
        RGlobal.Development_Server = false;
    }

    void modulEinmal() {
        TForm_Haupt h;
        h.show();
        QVERIFY(!h.Image_Haupt->isHidden());
        ProbeFenster::erzeugt = 0;
        // Opening the first module hides Image_Haupt.
        h.Button_Basis_Click("Button_Kunden");
        QVERIFY(h.Image_Haupt->isHidden());
        h.Button_Basis_Click("Button_Artikel");
        QCOMPARE(h.MDIManager_Haupt->activeSubWindow()->widget()->objectName(),
                 QString("Form_Artikel"));
        // A second click on Kunden creates no third window. It activates the existing one and does
        // not call datenlesen again.
        h.Button_Basis_Click("Button_Kunden");
        QCOMPARE(ProbeFenster::erzeugt, 2);
        QCOMPARE(h.MDIManager_Haupt->subWindowList().size(), 2);
        QCOMPARE(h.MDIManager_Haupt->activeSubWindow()->widget()->objectName(),
                 QString("Form_Kunden"));
        QCOMPARE(probe(h, "Form_Kunden")->geladen, 1); // nothing reloaded

        h.MDIManager_Haupt->closeAllSubWindows();
        // QTRY_VERIFY polls, because the picture comes back only after the sub-windows have
        // finished closing.
        QTRY_VERIFY(!h.Image_Haupt->isHidden());
    }

    void menueLeiste() {
        TForm_Haupt h;
        h.show();
        QVERIFY(h.windowState() & Qt::WindowMaximized);
        QMenuBar *leiste = h.menuBar();
        const QFontMetrics fm(leiste->font());
        const QList<QAction *> oben = leiste->actions();
        // Six top-level entries, each of which must fit its picture and caption in one row.
        QCOMPARE(oben.size(), 6);
        int rechts = -1;
        for (QAction *a : oben) {
            const QRect r = leiste->actionGeometry(a);
            // Picture and caption both fit: no clipped "Admi".
            QVERIFY2(r.width() > 16 + fm.horizontalAdvance(a->text()), qPrintable(a->text()));
            QVERIFY(r.left() > rechts); // in one row, in order
            rechts = r.right();
        }
        // A caption drawn: the picture alone leaves the right half of a wide entry empty.
        QImage bild(leiste->size(), QImage::Format_ARGB32);
        bild.fill(Qt::white);
        leiste->render(&bild);
        const QRect admin =
            leiste->actionGeometry(h.findChild<QMenu *>("BarSubItem_SuperV")->menuAction());
        bool tinte = false;
        // Scans the right half of the admin entry for any pixel darker than grey 128.
        for (int x = admin.center().x(); x < admin.right() && !tinte; ++x)
            for (int y = admin.top(); y < admin.bottom() && !tinte; ++y)
                tinte = qGray(bild.pixel(x, y)) < 128;
        QVERIFY(tinte);

        // Hovering an item leaves the four panels in place.
        QStatusTipEvent tip("Kunden");
        QCoreApplication::sendEvent(leiste, &tip);
        for (QLabel *panel : h.StatusPanel)
            QVERIFY(panel->isVisible());
        // The status tip does not replace the panels with a message of its own.
        QCOMPARE(h.StatusPanel[2]->text(), RCode.VollName);
        QVERIFY(h.statusBar()->currentMessage().isEmpty());
    }

    // Under the pointer and pressed, a caption keeps a contrast that reads on
    // the fill the style paints for it.
    void hervorgehobeneEintraegeLesbar_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<bool>("gedrueckt");
        for (const char *knopf : {"Button_Kunden", "Button_Artikel", "Button_Rechnung"})
            for (bool gedrueckt : {false, true})
                QTest::addRow("%s %s", knopf, gedrueckt ? "pressed" : "hovered")
                    << QString(knopf) << gedrueckt;
    }
    void hervorgehobeneEintraegeLesbar() {
        QFETCH(QString, knopf);
        QFETCH(bool, gedrueckt);
        TForm_Haupt h;
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QMenuBar *leiste = h.menuBar();
        QAction *aktion = h.Button(knopf);
        const QRect ort = leiste->actionGeometry(aktion);
        // Through the window, as the pointer's events come.
        const QPoint zeiger = leiste->mapTo(&h, ort.center());
        // The pointer starts at the window centre so that the next move enters the item from off
        // the bar.
        QTest::mouseMove(h.windowHandle(), h.rect().center()); // from off the bar
        QTest::mouseMove(h.windowHandle(), zeiger);
        // Waits until the bar marks the item under the pointer as active.
        QTRY_COMPARE(leiste->activeAction(), aktion);
        if (gedrueckt)
            QTest::mousePress(h.windowHandle(), Qt::LeftButton, {}, zeiger);
        // The image is grabbed while the button is held down, and the release follows the grab.
        const QImage bild = leiste->grab().toImage();
        if (gedrueckt)
            QTest::mouseRelease(h.windowHandle(), Qt::LeftButton, {}, zeiger);
        // The right half holds caption only: the picture and the divider are left of it.
        const QRect caption(QPoint(ort.center().x(), ort.top()), ort.bottomRight());
        QHash<QRgb, int> haeufigkeit;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                ++haeufigkeit[bild.pixel(x, y)];
        // The most frequent colour in the caption half is taken as the fill.
        QRgb fuellung = haeufigkeit.constBegin().key();
        for (auto it = haeufigkeit.constBegin(); it != haeufigkeit.constEnd(); ++it)
            if (it.value() > haeufigkeit.value(fuellung))
                fuellung = it.key();
        double kontrast = 1;
        // The highest ratio of any colour against the fill stands for the caption's ink. The start
        // value 1 is the ratio of a colour with itself.
        for (auto it = haeufigkeit.constBegin(); it != haeufigkeit.constEnd(); ++it)
            kontrast = qMax(kontrast, Lesekontrast(QColor(it.key()), QColor(fuellung)));
        QVERIFY2(
            kontrast >= 4.5,
            qPrintable(QString("%1 on %2: %3").arg(knopf, QColor(fuellung).name()).arg(kontrast)));
        // Closes any module window a press may have opened, so later rows start empty.
        h.MDIManager_Haupt->closeAllSubWindows();
    }

    void lesekontrast_data() {
        QTest::addColumn<QColor>("schrift");
        QTest::addColumn<QColor>("grund");
        QTest::addColumn<double>("kontrast");
        // The ratio is the same both ways round: 21 for black on white and for white on black.
        // Equal colours give 1.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("same") << QColor(120, 30, 200) << QColor(120, 30, 200) << 1.0;
        QTest::newRow("white on light grey") << QColor(Qt::white) << QColor(239, 239, 239) << 1.15;
        QTest::newRow("grey on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
    }
    void lesekontrast() {
        QFETCH(QColor, schrift);
        QFETCH(QColor, grund);
        QFETCH(double, kontrast);
        // The tolerance of 0.01 matches the two decimals of the expected values.
        QVERIFY2(qAbs(Lesekontrast(schrift, grund) - kontrast) < 0.01,
                 qPrintable(QString::number(Lesekontrast(schrift, grund))));
    }

    // "Formular Reset" has its divider below it, although nothing follows in the menu.
    void trennerUnterFormularReset() {
        TForm_Haupt h;
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        auto *setup = h.findChild<QMenu *>("BarSub_Setup");
        auto *trenner = h.findChild<QAction *>("BarSeparator_Reset1");
        QVERIFY(trenner && trenner->isSeparator());
        // The menu must be shown before actionGeometry gives the divider a real place.
        setup->popup(h.mapToGlobal(QPoint(10, 30)));
        QTRY_VERIFY(setup->isVisible());
        const QRect ort = setup->actionGeometry(trenner);
        QVERIFY2(ort.height() > 0, "the divider has no place in the menu");
        // The divider starts at or below the bottom edge of Formular Reset.
        QVERIFY(ort.top() >= setup->actionGeometry(h.Button("Button_FormularReset")).bottom());
        const QImage bild = setup->grab().toImage();
        QSet<QRgb> farben;
        // Samples one pixel column down the middle of the divider. More than one colour there
        // means a line was drawn.
        for (int y = ort.top(); y <= ort.bottom(); ++y)
            farben << bild.pixel(ort.center().x(), y);
        QVERIFY2(farben.size() > 1, "no line drawn in the divider's place");
        setup->hide();
    }

    void spaeteRegistrierung() {
        TForm_Haupt h;
        h.show();
        // Button_Benutzer is not registered yet, so the button is disabled.
        QVERIFY(!h.Button("Button_Benutzer")->isEnabled());
        // Registering after the window exists enables the button on that same window.
        TForm_Haupt::Modul_Setzen("Button_Benutzer", "Form_Benutzer",
                                  [] { return new ProbeFenster; });
        QVERIFY(h.Button("Button_Benutzer")->isEnabled());
        h.Button("Button_Benutzer")->trigger();
        // The window opened for Button_Benutzer carries DetailTyp tdt_Benutzer.
        QCOMPARE(probe(h, "Form_Benutzer")->FormRecord.DetailTyp, tDetailTyp::tdt_Benutzer);
        int geoeffnet = 0;
        // Dialog_Setzen binds a callback instead of a window factory. Each trigger runs the
        // callback once.
        TForm_Haupt::Dialog_Setzen("Button_Zahlbed", [&geoeffnet] { ++geoeffnet; });
        QVERIFY(h.Button("Button_Zahlbed")->isEnabled());
        h.Button("Button_Zahlbed")->trigger();
        QCOMPARE(geoeffnet, 1);
        h.MDIManager_Haupt->closeAllSubWindows();
    }

    void formularReset() {
        TForm_Haupt h;
        h.show();
        // The recorder captures the messages shown and hands out the queued answers.
        MessageRecorder rec;
        h.Button_Basis_Direkt_Click("Button_FormularReset");
        QVERIFY(rec.messages.isEmpty()); // no tab: nothing asked

        h.Button_Basis_Click("Button_Kunden");
        // A "no" answer leaves the form untouched, so zurueckgesetzt stays 0.
        rec.answers = {false};
        h.Button_Basis_Direkt_Click("Button_FormularReset");
        QCOMPARE(rec.texts(), QStringList{"Reset?\r\nFormular: Kunden\r\nAlle Einstellungen vom "
                                          "Formular werden gelöscht."});
        QCOMPARE(rec.messages.first().art, MeldungsArt::Frage);
        QCOMPARE(probe(h, "Form_Kunden")->zurueckgesetzt, 0);
        rec.answers = {true};
        h.Button_Basis_Direkt_Click("Button_FormularReset");
        QCOMPARE(probe(h, "Form_Kunden")->zurueckgesetzt, 1);
    }

    void schliessenLoeschtTemp() {
        // Programm_Start runs again here and must report success.
        QVERIFY(Programm_Start());
        // A file inside RLWL.TEMP, so the directory is not empty when the window closes.
        QFile pdf(RLWL.TEMP + "Angebot_2610001.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        auto *h = new TForm_Haupt;
        h->show();
        h->Button_Basis_Click("Button_Kunden");
        // Closing the window closes its sub-windows and removes the TEMP directory together with
        // the file.
        QVERIFY(h->close());
        QVERIFY(h->MDIManager_Haupt->subWindowList().isEmpty());
        QVERIFY(!QDir(RLWL.TEMP).exists());
        // The window was created with new and has no parent, so it is deleted by hand.
        delete h;
    }
};

QTEST_MAIN(TestHaupt)
#include "tst_haupt.moc"
