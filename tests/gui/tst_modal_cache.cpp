// The editor cache: one instance per detail type across shows, its after-show
// step on every show, freeing at program end, and dialogs their callers own.

#include "../support/MessageRecorder.h"
#include "ModalFixture.h"

#include "core/Global.h"
#include "core/Start_Close.h"
#include "framework/ShowModal_Util.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Holds the key and text that the most recent load callback received, so tests can check what a
// show passed through.
struct Ladung {
    int schluessel = -1;
    QString text;
};
Ladung letzte;

// Registers a factory that builds a TestEditor under the given name, and a load callback that
// records its arguments in letzte and titles the editor "Satz <key>". The titles let tests tell
// instances apart.
void registrieren(tDetailTyp typ, const QString &name) {
    QVERIFY(ShowModal_Registrieren(
        typ, [name] { return new TestEditor({}, name); },
        [](TForm_Modal_Basis &editor, int schluessel, const QString &text) {
            letzte = {schluessel, text};
            editor.setWindowTitle(QString("Satz %1").arg(schluessel));
        }));
}

} // namespace

class TestModalCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

private slots:
    void initTestCase() {
        RLWL.INI = m_ordner.path() + "/ini/";
        RLWL.TEMP = m_ordner.path() + "/temp/";
        QDir().mkpath(RLWL.INI);
        registrieren(tDetailTyp::tdt_kunden, "Form_Kunden_Modal");
        registrieren(tDetailTyp::tdt_Auftrag, "Form_Auftrag_Modal");
        // The invoice type reuses the order editor's name; auftragUndRechnungGetrennt checks that
        // it still gets its own instance.
        registrieren(tDetailTyp::tdt_Rechnung, "Form_Auftrag_Modal");
    }

    void einInstanzJeTyp() {
        // Resetting the counter makes the count of 1 below cover only the editors created in this
        // test.
        TestEditor::erzeugt = 0;
        // Each imDialog call comes before the ShowModal_Detail it is meant to answer.
        imDialog([](TForm_Modal_Basis *d) {
            QCOMPARE(d->windowTitle(), QString("Satz 7"));
            d->resize(555, 333);
            d->Button_OK->click();
        });
        // Closing with OK makes ShowModal_Detail return true; closing with cancel makes it return
        // false.
        QVERIFY(ShowModal_Detail(7, tDetailTyp::tdt_kunden, "unbenutzt"));
        TForm_Modal_Basis *erster = ShowModal_Editor(tDetailTyp::tdt_kunden);
        // After closing, the cached editor is hidden, not deleted.
        QVERIFY(erster && !erster->isVisible());

        imDialog([](TForm_Modal_Basis *d) { d->Button_Cancel->click(); });
        QVERIFY(!ShowModal_Detail(0, tDetailTyp::tdt_kunden, {}));
        QCOMPARE(ShowModal_Editor(tDetailTyp::tdt_kunden), erster);
        QCOMPARE(TestEditor::erzeugt, 1);
        QCOMPARE(letzte.schluessel, 0);
        // The same instance was reused, so its size of 555 by 333 from the first show is still
        // there, and its after-show step has now run twice.
        QCOMPARE(erster->size(), QSize(555, 333)); // layout changes of the first use kept
        QCOMPARE(static_cast<TestEditor *>(erster)->nachAnzeige, 2);
    }

    void auftragUndRechnungGetrennt() {
        imDialog([](TForm_Modal_Basis *d) { d->Button_Cancel->click(); });
        ShowModal_Detail(11, tDetailTyp::tdt_Auftrag, {});
        imDialog([](TForm_Modal_Basis *d) { d->Button_Cancel->click(); });
        ShowModal_Detail(12, tDetailTyp::tdt_Rechnung, "NewRE");
        QCOMPARE(letzte.text, QString("NewRE"));
        TForm_Modal_Basis *auftrag = ShowModal_Editor(tDetailTyp::tdt_Auftrag);
        TForm_Modal_Basis *rechnung = ShowModal_Editor(tDetailTyp::tdt_Rechnung);
        QVERIFY(auftrag && rechnung && auftrag != rechnung);
        QCOMPARE(auftrag->windowTitle(), QString("Satz 11"));
        QCOMPARE(rechnung->windowTitle(), QString("Satz 12"));
    }

    void typenOhneEditor_data() {
        QTest::addColumn<int>("typ");
        QTest::newRow("Benutzer") << Ordinal(tDetailTyp::tdt_Benutzer);
        QTest::newRow("Zahlbed") << Ordinal(tDetailTyp::tdt_Zahlbed);
        QTest::newRow("Ohne") << Ordinal(tDetailTyp::tdt_Ohne);
        // This type has no registered editor, but it is not one that refuses registration, so the
        // registration check below skips it.
        QTest::newRow("Artikel, nicht registriert") << Ordinal(tDetailTyp::tdt_Artikel);
    }
    void typenOhneEditor() {
        QFETCH(int, typ);
        const auto t = static_cast<tDetailTyp>(typ);
        const int vorher = TestEditor::erzeugt;
        QVERIFY(!ShowModal_Detail(1, t, {}));
        QCOMPARE(TestEditor::erzeugt, vorher);
        QVERIFY(!ShowModal_Editor(t));
        if (t != tDetailTyp::tdt_Artikel)
            QVERIFY(!ShowModal_Registrieren(
                t, [] { return new TestEditor; },
                [](TForm_Modal_Basis &, int, const QString &) {}));
        // Freeing a type that has no cached instance must do nothing and must not fail.
        ShowModal_Freigeben(t); // nothing to free
    }

    void freigebenEinmal() {
        const int vorher = TestEditor::zerstoert;
        QVERIFY(ShowModal_Editor(tDetailTyp::tdt_kunden));
        ShowModal_Freigeben(tDetailTyp::tdt_kunden);
        // A second free of the same type finds nothing left, so zerstoert rises by exactly one.
        ShowModal_Freigeben(tDetailTyp::tdt_kunden);
        QCOMPARE(TestEditor::zerstoert, vorher + 1);
        QVERIFY(!ShowModal_Editor(tDetailTyp::tdt_kunden));
        // Its layout was stored when it went.
        QVERIFY(QFile::exists(RLWL.INI + "Form_Kunden_Modal.ini"));
    }

    // Depends on the earlier tests: by now the customer editor is freed, and only the order and
    // invoice editors are left for Programm_Ende to destroy.
    void programmEndeGibtFrei() {
        const int vorher = TestEditor::zerstoert;
        Programm_Ende();
        QCOMPARE(TestEditor::zerstoert, vorher + 2); // the order and the invoice editor
        QVERIFY(!ShowModal_Editor(tDetailTyp::tdt_Auftrag));
        QVERIFY(!ShowModal_Editor(tDetailTyp::tdt_Rechnung));
    }

    // A free-on-close dialog run modally stays alive until its caller deletes it, once.
    void freigebenDurchAufrufer() {
        const int vorher = TestEditor::zerstoert;
        {
            TestEditor dialog({.schliessen = TCloseAction::caFree});
            imDialog([](TForm_Modal_Basis *d) { d->close(); });
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            // Flushing deferred deletes shows that closing a caFree dialog run through exec() did
            // not delete it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(TestEditor::zerstoert, vorher);
            QCOMPARE(dialog.ModalResult(), TModalResult::mrCancel);
        }
        // The dialog is destroyed only when it leaves scope, and it is counted only once.
        QCOMPARE(TestEditor::zerstoert, vorher + 1);
    }
};

QTEST_MAIN(TestModalCache)
#include "tst_modal_cache.moc"
