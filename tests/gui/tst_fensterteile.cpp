// Small parts of the windows as a person meets them, without a database: the
// creation dialog's project caption, the document editor's splitter below the
// project and the main window's tabs for a screen reader.

#include "core/Global.h"
#include "core/Haupt.h"
#include "core/Start_Close.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "platform/LayoutItem.h"
#include "records/Auftrag_Modal.h"

#include <QAccessible>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The interfaces below `wurzel` with role `rolle`, depth first.
void sammeln(QAccessibleInterface *wurzel, QAccessible::Role rolle,
             QList<QAccessibleInterface *> &gefunden) {
    // Stops on a null interface, so a query or a child that yields none ends that branch instead
    // of being dereferenced.
    if (!wurzel)
        return;
    // A node is added before its children, so the list comes out in pre-order; the tab names below
    // are compared in exactly that order.
    if (wurzel->role() == rolle)
        gefunden << wurzel;
    for (int i = 0; i < wurzel->childCount(); ++i)
        sammeln(wurzel->child(i), rolle, gefunden);
}

} // namespace

// m_home lives as long as the test object, so the data directory set in initTestCase stays valid
// for every test slot.
class TestFensterteile : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        // The data home points at a fresh temporary directory before anything starts, so the
        // start-up below runs against an empty directory rather than the user's own data.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        RGlobal.DevelopmentMode = true;
        // Runs once, after the environment variable and the development flag are set, so it starts
        // with both of them in effect.
        Programm_Start();
    }

    void bauvorhabenAmOberenRand() {
        TForm_Beleg_Erstellung_Modal d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *item = d.findChild<LayoutItem *>("li_BV");
        QVERIFY(item);
        // Both tops are mapped into the dialog's coordinates, so nested layouts don't skew the
        // comparison.
        const int oben = item->control()->mapTo(&d, QPoint(0, 0)).y();
        const int caption = item->captionLabel()->mapTo(&d, QPoint(0, 0)).y();
        // A difference of up to 2 pixels passes: a caption at y 40 with the control at 42 is
        // accepted, one at 43 is not.
        QVERIFY2(qAbs(caption - oben) <= 2, qPrintable(QString("%1 / %2").arg(caption).arg(oben)));
    }

    void projektMitTeiler() {
        TForm_Auftrag_Modal e(tDetailTyp::tdt_Auftrag);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The extra 300 pixels give the splitter room beyond the lower part's minimum, which the
        // check below depends on.
        e.resize(e.width(), e.height() + 300); // room to share
        auto *teiler = e.findChild<QSplitter *>("Splitter_Projekt");
        QVERIFY(teiler);
        QCOMPARE(teiler->orientation(), Qt::Vertical);
        QCOMPARE(teiler->widget(0)->objectName(), QString("li_Projekt"));
        QVERIFY(teiler->widget(1)->findChild<LayoutItem *>("li_Nummer"));
        auto *projekt = e.findChild<QPlainTextEdit *>("Memo_Bauvorhaben");
        // Waits for the layout to settle, then requires the lower pane to exceed its minimum by
        // more than 100, so taking 80 from it cannot run into that minimum.
        QTRY_VERIFY(teiler->sizes()[1] > teiler->widget(1)->minimumSizeHint().height() + 100);
        const int vorher = projekt->height();
        const QList<int> anteile = teiler->sizes();
        // With sizes 150 and 400 this sets 230 and 320; the project editor must then grow by
        // exactly those 80 pixels.
        teiler->setSizes({anteile[0] + 80, anteile[1] - 80}); // the handle dragged down
        QTRY_COMPARE(projekt->height(), vorher + 80);
    }

    void hauptfensterTabsAlsSeitenreiter() {
        TForm_Haupt h;
        h.show();
        for (const char *titel : {"Kunden", "Artikel"}) {
            auto *seite = new QWidget;
            seite->setWindowTitle(titel);
            h.MDIManager_Haupt->addSubWindow(seite)->show();
        }
        QList<QAccessibleInterface *> reiter;
        sammeln(QAccessible::queryAccessibleInterface(h.MDIManager_Haupt), QAccessible::PageTab,
                reiter);
        QStringList namen;
        for (QAccessibleInterface *r : reiter)
            namen << r->text(QAccessible::Name);
        QCOMPARE(namen, (QStringList{"Kunden", "Artikel"}));
        // The sub-windows stay reachable below the area.
        QList<QAccessibleInterface *> fenster;
        // The same depth-first walk with the Window role must find exactly the two sub-windows
        // added above.
        sammeln(QAccessible::queryAccessibleInterface(h.MDIManager_Haupt), QAccessible::Window,
                fenster);
        QCOMPARE(fenster.size(), 2);
    }
};

QTEST_MAIN(TestFensterteile)
#include "tst_fensterteile.moc"
