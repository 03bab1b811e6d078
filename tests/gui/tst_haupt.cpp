#include "core/Global.h"
#include "core/Haupt.h"
#include "core/Start_Close.h"
#include "framework/Form_MDI_Basis.h"
#include "tests/support/MessageRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

// A module window as the list windows are: it loads in datenlesen and can reset.
class ProbeFenster : public TForm_Basis_MDI {
    Q_OBJECT
public:
    static inline int erzeugt = 0;
    int geladen = 0;
    int zurueckgesetzt = 0;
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

    static ProbeFenster *probe(TForm_Haupt &h, const QString &name) {
        for (QMdiSubWindow *s : h.MDIManager_Haupt->subWindowList())
            if (s->widget()->objectName() == name)
                return qobject_cast<ProbeFenster *>(s->widget());
        return nullptr;
    }

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QCoreApplication::setApplicationName("Merovin");
        Programm_Start();
        TForm_Haupt::Modul_Setzen("Button_Kunden", "Form_Kunden", [] { return new ProbeFenster; });
        TForm_Haupt::Modul_Setzen("Button_Artikel", "Form_Artikel",
                                  [] { return new ProbeFenster; });
    }

    void statusUndMenue() {
        RGlobal.Version = "1.0.0.1";
        RCode.VollName = "Erika Muster";
        RGlobal.Development_Server = false;
        TForm_Haupt h;
        QCOMPARE(h.StatusPanel[0]->text(), QString("Version: 1.0.0.1"));
        QVERIFY(QRegularExpression("^LogOn: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d h$")
                    .match(h.StatusPanel[1]->text())
                    .hasMatch());
        QCOMPARE(h.StatusPanel[2]->text(), QString("Erika Muster"));
        QVERIFY(!h.BarSubItem_Development->menuAction()->isVisible());
        QVERIFY(h.Button("Button_Kunden")->isEnabled());
        QCOMPARE(h.Button("Button_Einstellungen")->text(), QString("Einstellungen (Allgemein)"));
        QCOMPARE(h.Button("Button_Sturtur_JSON_Export")->text(), QString("Sturtur JSON Export"));
        QCOMPARE(RGlobal.HauptMDIManager, h.MDIManager_Haupt);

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
        h.Button_Basis_Click("Button_Kunden");
        QVERIFY(h.Image_Haupt->isHidden());
        h.Button_Basis_Click("Button_Artikel");
        QCOMPARE(h.MDIManager_Haupt->activeSubWindow()->widget()->objectName(),
                 QString("Form_Artikel"));
        h.Button_Basis_Click("Button_Kunden");
        QCOMPARE(ProbeFenster::erzeugt, 2);
        QCOMPARE(h.MDIManager_Haupt->subWindowList().size(), 2);
        QCOMPARE(h.MDIManager_Haupt->activeSubWindow()->widget()->objectName(),
                 QString("Form_Kunden"));
        QCOMPARE(probe(h, "Form_Kunden")->geladen, 1); // nothing reloaded

        h.MDIManager_Haupt->closeAllSubWindows();
        QTRY_VERIFY(!h.Image_Haupt->isHidden());
    }

    void formularReset() {
        TForm_Haupt h;
        h.show();
        MessageRecorder rec;
        h.Button_Basis_Direkt_Click("Button_FormularReset");
        QVERIFY(rec.messages.isEmpty()); // no tab: nothing asked

        h.Button_Basis_Click("Button_Kunden");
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
        QVERIFY(Programm_Start());
        QFile pdf(RLWL.TEMP + "Angebot_2610001.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        auto *h = new TForm_Haupt;
        h->show();
        h->Button_Basis_Click("Button_Kunden");
        QVERIFY(h->close());
        QVERIFY(h->MDIManager_Haupt->subWindowList().isEmpty());
        QVERIFY(!QDir(RLWL.TEMP).exists());
        delete h;
    }
};

QTEST_MAIN(TestHaupt)
#include "tst_haupt.moc"
