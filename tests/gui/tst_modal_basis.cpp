// The modal editor base: its frame, the close question over every way of
// closing, the save-button state, mandatory fields and the layout files
// (first and later shows, reset, a designed file that cannot be written).

#include "../support/MessageRecorder.h"
#include "ModalFixture.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "platform/DatumEdit.h"
#include "platform/IniDatei.h"
#include "platform/StatusText.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {
const QString Frage = QStringLiteral("Schließen ohne Speichern?");
}

class TestModalBasis : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

    QString userDatei() const { return RLWL.INI + "Form_Test_Modal.ini"; }
    QString standardDatei() const { return RLWL.INI + "Form_Test_Modal_Standard.ini"; }

private slots:
    void init() {
        RLWL.INI = m_ordner.path() + "/ini" +
                   QString::number(QRandomGenerator::global()->generate()) + "/";
        QDir().mkpath(RLWL.INI);
    }

    void rahmen_data() {
        QTest::addColumn<bool>("zweiteSeite");
        QTest::addColumn<bool>("mitGitter");
        QTest::addColumn<bool>("statusBar");
        QTest::newRow("schlicht") << false << false << false;
        QTest::newRow("zwei Seiten") << true << false << false;
        QTest::newRow("Gitter") << false << true << false;
        QTest::newRow("Statusleiste") << false << false << true;
    }
    void rahmen() {
        QFETCH(bool, zweiteSeite);
        QFETCH(bool, mitGitter);
        QFETCH(bool, statusBar);
        TestEditor e({.zweiteSeite = zweiteSeite, .mitGitter = mitGitter, .statusBar = statusBar});
        zeigen(e, e.nachAnzeige);
        QCOMPARE(e.PageControl_Basis->tabBar()->isVisible(), zweiteSeite);
        QCOMPARE(e.GridList.size(), mitGitter ? 1 : 0);
        QCOMPARE(e.BarButton_Excel->isVisible(), mitGitter);
        QCOMPARE(e.BarButton_Grid_AutoHigh->isVisible(), mitGitter);
        QCOMPARE(e.BarEditItem_CellAuswahl->isVisible(), mitGitter);
        QCOMPARE(e.StatusBar_Basis->isVisible(), statusBar);
        QVERIFY(!e.DockPanel_Basis_R1->isVisible()); // Tag -1: hidden at the first show
        // Design state before any load.
        QVERIFY(!e.BarButton_Change->isEnabled());
        QVERIFY(e.Button_OK->isEnabled());
        QCOMPARE(e.Button_Cancel->text(), QString("Abbrechen"));
        QVERIFY(!e.Button_Uebernehmen->isVisible());
    }

    // A hint of the tool bar shows beside the record's stamps, not over them.
    void hinweisNebenStempeln() {
        TestEditor e({.statusBar = true});
        zeigen(e, e.nachAnzeige);
        QStatusTipEvent tip("Aktuelles Formular zurücksetzen");
        QCoreApplication::sendEvent(e.Bar_Basis_Modal, &tip);
        QCOMPARE(e.Label_Hinweis_Basis->text(), QString("Aktuelles Formular zurücksetzen"));
        QVERIFY(e.StatusBar_Basis->currentMessage().isEmpty());
        QVERIFY(e.Edit_LFDNR_Basis->isVisible());
        QVERIFY(e.DateEdit_updated_at_Basis->isVisible());
        QStatusTipEvent weg("");
        QCoreApplication::sendEvent(e.Bar_Basis_Modal, &weg);
        QVERIFY(e.Label_Hinweis_Basis->text().isEmpty());
    }

    // A hint goes when the pointer leaves its button, whichever way it leaves.
    void hinweisGehtMitDemZeiger_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("onto the form") << "form";
        QTest::newRow("onto another button") << "button";
        QTest::newRow("out of the window") << "window";
        QTest::newRow("the window closed by it") << "closed";
    }
    void hinweisGehtMitDemZeiger() {
        QFETCH(QString, weg);
        TestEditor e({.mitGitter = true, .statusBar = true});
        zeigen(e, e.nachAnzeige);
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTest::mouseMove(e.Button_OK);
        QTRY_COMPARE(e.Label_Hinweis_Basis->text(),
                     QString("geänderte Daten speichern und Fenster schließen"));
        if (weg == "form")
            QTest::mouseMove(e.lc_Basis_Modal);
        else if (weg == "button")
            QTest::mouseMove(e.Button_Cancel);
        else if (weg == "window")
            QTest::mouseMove(&e, QPoint(-20, -20));
        else
            QTest::mouseClick(e.Button_OK, Qt::LeftButton); // the cached editor hides
        QTRY_COMPARE(e.Label_Hinweis_Basis->text(), QString());
    }

    // The pointer over any button shows its hint in the status bar without moving
    // a button or resizing the window; a hint cut there is the panel's tooltip.
    void hinweisVerschiebtNichts() {
        TestEditor e({.mitGitter = true, .statusBar = true});
        zeigen(e, e.nachAnzeige);
        e.resize(700, 360); // room in the status bar for part of a hint
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTRY_VERIFY(e.Label_Hinweis_Basis->width() > 50);
        const QList<QAbstractButton *> knoepfe = e.findChildren<QAbstractButton *>();
        const auto orte = [&] {
            QList<QRect> r{QRect(QPoint(), e.size())};
            for (QAbstractButton *k : knoepfe)
                r << QRect(k->mapTo(&e, QPoint()), k->size());
            return r;
        };
        const QList<QRect> vorher = orte();
        int hinweise = 0;
        for (QAbstractButton *k : knoepfe) {
            if (!k->isVisible() || k->statusTip().isEmpty())
                continue;
            QTest::mouseMove(k);
            QTRY_COMPARE(e.Label_Hinweis_Basis->text(), k->statusTip());
            ++hinweise;
            QCOMPARE(orte(), vorher);
        }
        QVERIFY(hinweise >= 4); // the change indicator, reset, export, row height, "Speichern"
        QTest::mouseMove(e.Button_OK);
        QTRY_COMPARE(e.Label_Hinweis_Basis->text(),
                     QString("geänderte Daten speichern und Fenster schließen"));
        auto *panel = static_cast<StatusText *>(e.Label_Hinweis_Basis);
        QHelpEvent zeigen(QEvent::ToolTip, QPoint(1, 1), panel->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(panel, &zeigen);
        QVERIFY(panel->sichtbarerText().endsWith(u'…'));
        QCOMPARE(panel->toolTip(), QString("geänderte Daten speichern und Fenster schließen"));
    }

    // Edited or not x the four ways of closing x the answer to the question.
    void schliessFrage_data() {
        QTest::addColumn<bool>("bearbeitet");
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("antwort");
        for (bool bearbeitet : {false, true})
            for (const char *weg : {"OK", "Abbrechen", "Esc", "Schliessfeld"})
                for (bool antwort : {true, false})
                    QTest::addRow("%s %s %s", bearbeitet ? "bearbeitet" : "sauber", weg,
                                  antwort ? "Ja" : "Nein")
                        << bearbeitet << QString(weg) << antwort;
    }
    void schliessFrage() {
        QFETCH(bool, bearbeitet);
        QFETCH(QString, weg);
        QFETCH(bool, antwort);
        MessageRecorder rec;
        rec.answers = {antwort};
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        if (bearbeitet) {
            QTest::keyClicks(e.Edit_Ort, "Bonn");
            e.Q_AfterEdit_Basis();
        }
        if (weg == "OK")
            e.Button_OK->click();
        else if (weg == "Abbrechen")
            e.Button_Cancel->click();
        else if (weg == "Esc")
            QTest::keyClick(&e, Qt::Key_Escape);
        else
            e.close();

        const bool gefragt = bearbeitet && weg != "OK";
        const bool offen = gefragt && !antwort;
        QCOMPARE(rec.texts(), gefragt ? QStringList{Frage} : QStringList{});
        if (gefragt)
            QCOMPARE(rec.messages.first().art, MeldungsArt::FrageWarnung);
        QCOMPARE(e.isVisible(), offen);
        if (offen) {
            QCOMPARE(e.ModalResult(), TModalResult::mrNone);
            QCOMPARE(e.Edit_Ort->text(), QString("Bonn"));
            QVERIFY(e.BarButton_Change->isEnabled());
        } else {
            QCOMPARE(e.ModalResult(), weg == "OK" ? TModalResult::mrOk : TModalResult::mrCancel);
            QCOMPARE(e.result(), weg == "OK" ? int(QDialog::Accepted) : int(QDialog::Rejected));
            QVERIFY(!e.BarButton_Change->isEnabled()); // closing clears the indicator
        }
    }

    // Enter on the real close question takes its default, No: the work stays.
    void schliessFrageEnterBehaelt() {
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        QTest::keyClicks(e.Edit_Ort, "Bonn");
        e.Q_AfterEdit_Basis();
        QString gefragt;
        QTimer::singleShot(0, [&gefragt] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = static_cast<QMessageBox *>(QApplication::activeModalWidget());
            gefragt = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        e.Button_Cancel->click();
        QCOMPARE(gefragt, Frage);
        QVERIFY(e.isVisible());
        QCOMPARE(e.Edit_Ort->text(), QString("Bonn"));
    }

    // Every show puts the focus on the first field of the page, not on the tool bar.
    void ersteFeldHatFokus() {
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        QTRY_COMPARE(QApplication::focusWidget(), e.Edit_Name);
        e.Edit_Ort->setFocus();
        e.Button_Cancel->click();
        zeigen(e, e.nachAnzeige);
        QTRY_COMPARE(QApplication::focusWidget(), e.Edit_Name);
    }

    // An error in a descendant's close query keeps the dialog open and is shown.
    void fehlerImSchliessen() {
        struct Fehlerhaft : TestEditor {
            void FormCloseQuery() override {
                TForm_Modal_Basis::FormCloseQuery();
                throw MerovinFehler("Speichern fehlgeschlagen");
            }
        } e;
        MessageRecorder rec;
        zeigen(e, e.nachAnzeige);
        e.Button_OK->click();
        QVERIFY(e.isVisible());
        QCOMPARE(e.ModalResult(), TModalResult::mrNone);
        QCOMPARE(rec.texts(), QStringList{"Speichern fehlgeschlagen"});
    }

    void speicherZustand_data() {
        QTest::addColumn<bool>("geaendert");
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("speichernVerborgen");
        QTest::addColumn<bool>("erwAenderung");
        QTest::addColumn<bool>("erwSpeichern");
        QTest::addColumn<QString>("erwKnopf");
        QTest::newRow("ON geändert") << true << "ON" << false << true << true << "Abbrechen";
        QTest::newRow("on wie ON") << true << "on" << false << true << true << "Abbrechen";
        QTest::newRow("ON sauber") << false << "ON" << false << false << true << "Schließen";
        QTest::newRow("OFF") << true << "OFF" << false << false << false << "Schließen";
        QTest::newRow("off wie OFF") << true << "off" << false << false << false << "Schließen";
        QTest::newRow("anderer Text") << true << "egal" << false << true << false << "Abbrechen";
        QTest::newRow("verborgenes Speichern")
            << true << "OFF" << true << false << true << "Schließen";
    }
    void speicherZustand() {
        QFETCH(bool, geaendert);
        QFETCH(QString, task);
        QFETCH(bool, speichernVerborgen);
        QFETCH(bool, erwAenderung);
        QFETCH(bool, erwSpeichern);
        QFETCH(QString, erwKnopf);
        TestEditor e;
        e.li_Button_Uebernehmen->show();
        e.li_But_Save->setVisible(!speichernVerborgen);
        e.setAenderungen(geaendert);
        e.Speicherbutton_OnOff(task);
        QCOMPARE(e.BarButton_Change->isEnabled(), erwAenderung);
        QCOMPARE(e.Button_OK->isEnabled(), erwSpeichern);
        if (!speichernVerborgen)
            QCOMPARE(e.Button_Uebernehmen->isEnabled(), erwSpeichern);
        QCOMPARE(e.Button_Cancel->text(), erwKnopf);
    }

    void aenderungSchaltetEin() {
        TestEditor e;
        e.Speicherbutton_OnOff("OFF");
        QVERIFY(!e.Button_OK->isEnabled());
        e.Q_AfterEdit_Basis();
        QVERIFY(e.BarButton_Change->isEnabled());
        QVERIFY(e.Button_OK->isEnabled());
        QCOMPARE(e.Button_Cancel->text(), QString("Abbrechen"));
        // Closing turns the indicator off but leaves the save items until the next load.
        zeigen(e, e.nachAnzeige);
        e.Button_OK->click();
        QVERIFY(!e.BarButton_Change->isEnabled());
        QVERIFY(e.Button_OK->isEnabled());
    }

    // The unsaved-changes flag: each change is signalled once, the indicator
    // follows it, the save items and the cancel caption follow through the
    // switch routine, and both "OFF" and a save with OK clear it.
    void aenderungsFlagge() {
        TestEditor e;
        e.li_Button_Uebernehmen->show();
        zeigen(e, e.nachAnzeige);
        QSignalSpy spy(&e, &TForm_Modal_Basis::aenderungenGeaendert);
        const auto folgt = [&e](bool an) {
            QCOMPARE(e.Aenderungen(), an);
            QCOMPARE(e.BarButton_Change->isEnabled(), an);
            QCOMPARE(e.Button_OK->isEnabled(), an);
            QCOMPARE(e.Button_Uebernehmen->isEnabled(), an);
            QCOMPARE(e.Button_Cancel->text(), an ? QString("Abbrechen") : QString("Schließen"));
        };
        e.Speicherbutton_OnOff("OFF");
        folgt(false);
        QCOMPARE(spy.count(), 0); // already clean: no change to signal

        const auto bearbeiten = [&e] {
            QTest::keyClicks(e.Edit_Ort, "X");
            e.Q_AfterEdit_Basis();
        };
        bearbeiten();
        folgt(true);
        bearbeiten();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);

        e.Speicherbutton_OnOff("OFF");
        folgt(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);

        bearbeiten();
        QTest::keyClick(e.Button_OK, Qt::Key_Space);
        QVERIFY(!e.isVisible());
        QVERIFY(!e.Aenderungen());
        QVERIFY(!e.BarButton_Change->isEnabled());
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(3).at(0).toBool(), false);
    }

    // The yellow handlers bound as a descendant binds them: typing into a
    // text field or stepping a spin box turns it yellow over the house
    // colour, with the focus in it and after it left; a field not edited and
    // a sender that is no editor stay as they are.
    void gelbeEditoren() {
        Farben_Init();
        TestEditor e;
        auto *zahl = new QSpinBox;
        zahl->setObjectName("Edit_Zahl");
        zahl->setMinimumWidth(200);
        e.lg_Main_Basis->layout()->addWidget(zahl);
        connect(e.Edit_Name, &QLineEdit::textEdited, &e,
                [&e] { e.Edit_Editing_Yellow_Basis(e.Edit_Name); });
        connect(zahl, &QSpinBox::valueChanged, &e,
                [&e, zahl] { e.Edit_EditValueChanged_Yellow_Basis(zahl); });
        zeigen(e, e.nachAnzeige);
        const auto hintergrund = [](QWidget *w) {
            return w->grab().toImage().pixelColor(w->width() * 3 / 5, w->height() / 2);
        };
        const QColor creme(255, 251, 240);
        QCOMPARE(hintergrund(e.Edit_Name), creme);
        QVERIFY(hintergrund(zahl) != Farben[1]);

        e.Edit_Name->setFocus();
        QTest::keyClicks(e.Edit_Name, "Kupfer");
        QCOMPARE(hintergrund(e.Edit_Name), Farben[1]);
        zahl->setFocus();
        QTest::keyClick(zahl, Qt::Key_Up);
        QCOMPARE(zahl->value(), 1);
        QCOMPARE(hintergrund(zahl), Farben[1]);
        QCOMPARE(hintergrund(e.Edit_Name), Farben[1]); // also without the focus
        QCOMPARE(hintergrund(e.Edit_Ort), creme);

        e.Edit_Editing_Yellow_Basis(e.Button_OK);
        e.Edit_EditValueChanged_Yellow_Basis(nullptr);
        QVERIFY(e.Button_OK->styleSheet().isEmpty());
    }

    // Shown for the first time and again, the page is painted whole once: its
    // layout is settled before the paint, not one level after another after it.
    void einmalGemalt() {
        TestEditor e;
        class Maler : public QObject {
        public:
            int ganz = 0;
            bool eventFilter(QObject *objekt, QEvent *ereignis) override {
                const auto *w = static_cast<QWidget *>(objekt);
                ganz += ereignis->type() == QEvent::Paint &&
                        static_cast<QPaintEvent *>(ereignis)->rect() == w->rect();
                return false;
            }
        } maler;
        e.lg_Main_Basis->installEventFilter(&maler);
        for (int mal = 0; mal < 2; ++mal) {
            maler.ganz = 0;
            zeigen(e, e.nachAnzeige);
            QTest::qWait(200); // whatever the shown page still asks for
            QCOMPARE(maler.ganz, 1);
            e.hide();
        }
    }

    // The descendants' own bar: there, empty and hidden.
    void eigeneLeiste() {
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        QCOMPARE(e.BarManager_BasisBar2->windowTitle(), QString("Bar_Basis_Custom"));
        QVERIFY(e.BarManager_BasisBar2->actions().isEmpty());
        QVERIFY(!e.BarManager_BasisBar2->isVisible());
    }

    // A mandatory caption is 11 px, bold and underlined; taken back, it is
    // written like the other captions again.
    void pflichtCaption() {
        TestEditor e;
        const QFont pflicht = e.li_Name->captionLabel()->font();
        QCOMPARE(pflicht.pixelSize(), 11);
        QVERIFY(pflicht.bold() && pflicht.underline());
        const QFont frei = e.li_Ort->captionLabel()->font();
        QVERIFY(!frei.bold() && !frei.underline());
        TDM_Lookup::Setze_Pflicht_Look(e.li_Name->captionLabel(), false);
        QCOMPARE(e.li_Name->captionLabel()->font(), frei);
        QVERIFY(!TDM_Lookup::Ist_Pflicht_Look(e.li_Name->captionLabel()));
    }

    void pflichtfeld() {
        MessageRecorder rec;
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        QAction *symbol = nullptr;
        for (QAction *a : e.Edit_Name->actions())
            if (a->toolTip() == "Feld darf nicht leer sein")
                symbol = a;
        QVERIFY(symbol);
        QVERIFY(!symbol->isVisible());

        e.Edit_Name->setFocus();
        QTest::keyClicks(e.Edit_Name, "   ");
        e.Edit_Ort->setFocus(); // leaving the field is allowed
        QTRY_VERIFY(e.Edit_Ort->hasFocus());
        QVERIFY(symbol->isVisible());
        QVERIFY(rec.messages.isEmpty());

        QVERIFY(!e.PflichtpruefungOK());
        QCOMPARE(rec.texts(), QStringList{"Pflichtangaben fehlen!\r\n\r\nName"});
        QCOMPARE(rec.messages.first().art, MeldungsArt::Warnung);

        rec.clear();
        e.Edit_Name->setText(" Meier ");
        QVERIFY(e.PflichtpruefungOK());
        QVERIFY(!symbol->isVisible());
        QVERIFY(rec.messages.isEmpty());
    }

    // The status bar's date editor can be empty, which a plain QDateTimeEdit cannot.
    void datumLeer() {
        DatumEdit datum(nullptr, true);
        QVERIFY(datum.wert().isNull());
        const QDateTime zeit(QDate(2026, 3, 1), QTime(12, 30));
        datum.setWert(zeit);
        QCOMPARE(datum.wert().toDateTime(), zeit);
        QSignalSpy geaendert(&datum, &DatumEdit::wertGeaendert);
        datum.show();
        datum.setFocus();
        datum.selectAll();
        QTest::keyClick(&datum, Qt::Key_Delete);
        QVERIFY(datum.wert().isNull());
        QCOMPARE(geaendert.size(), 1);
        datum.setWert(QVariant());
        QCOMPARE(geaendert.size(), 1); // only the user's changes are reported
    }

    // The house settings reach every date editor of the form but those with Tag -1.
    void datumGrundeinstellung() {
        TestEditor e({.statusBar = true});
        auto *datum = new DatumEdit(e.lg_Main_Basis, true);
        auto *entworfen = new DatumEdit(e.lg_Main_Basis, true);
        entworfen->setProperty("Tag", -1);
        zeigen(e, e.nachAnzeige);
        QCOMPARE(entworfen->displayFormat(), QString("dd.MM.yyyy HH:mm:ss"));
        QCOMPARE(e.DateEdit_updated_at_Basis->displayFormat(), QString("dd.MM.yyyy"));
        QCOMPARE(datum->displayFormat(), QString("dd.MM.yyyy"));
        QVERIFY(datum->calendarPopup());
        QCalendarWidget *kalender = datum->calendarWidget();
        QCOMPARE(kalender->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        QCOMPARE(kalender->firstDayOfWeek(), Qt::Monday);

        datum->setWert(QDateTime(QDate(2026, 3, 1), QTime(12, 30)));
        QCOMPARE(datum->wert(), QVariant(QDate(2026, 3, 1))); // no time kept
        QSignalSpy geaendert(datum, &DatumEdit::wertGeaendert);
        const auto knopf = [kalender](const QString &text) {
            for (QPushButton *b : kalender->findChildren<QPushButton *>())
                if (b->text() == text)
                    return b;
            return static_cast<QPushButton *>(nullptr);
        };
        QVERIFY(knopf("Heute") && knopf("Leeren"));
        knopf("Heute")->click();
        QCOMPARE(datum->wert(), QVariant(QDate::currentDate()));
        knopf("Leeren")->click();
        QVERIFY(datum->wert().isNull());
        QCOMPARE(geaendert.size(), 2);
        // Reading the layout again applies the settings again, without a second calendar.
        e.FormReset_Modal();
        QCOMPARE(datum->calendarWidget(), kalender);
        e.Button_Cancel->click();
    }

    void ersteUndSpaetereAnzeige() {
        {
            IniDatei user(userDatei());
            user.writeInteger("Form_Test_Modal", "Width", 640);
            user.writeInteger("Form_Test_Modal", "Height", 480);
            user.updateFile();
        }
        TestEditor e;
        zeigen(e, e.nachAnzeige);
        QCOMPARE(e.size(), QSize(640, 480));
        QCOMPARE(IniDatei(standardDatei()).readInteger("Form_Test_Modal", "Width", 0), 520);
        QVERIFY(!e.FormRecord_Modal.FormNeu);

        e.Button_Cancel->click();
        e.resize(700, 500);
        e.DockPanel_Basis_R1->show();
        QFile::remove(standardDatei());
        zeigen(e, e.nachAnzeige);
        QCOMPARE(e.nachAnzeige, 2);
        QCOMPARE(e.size(), QSize(700, 500)); // the stored layout is not applied again
        QVERIFY(e.DockPanel_Basis_R1->isVisible());
        QVERIFY(!QFile::exists(standardDatei()));
    }

    void zerstoerenSpeichert() {
        {
            TestEditor e;
            zeigen(e, e.nachAnzeige);
            e.resize(610, 410);
        }
        IniDatei user(userDatei());
        QCOMPARE(user.readInteger("Form_Test_Modal", "Width", 0), 610);
        QCOMPARE(user.readInteger("Form_Test_Modal", "Height", 0), 410);
    }

    void zuruecksetzen_data() {
        QTest::addColumn<bool>("antwort");
        QTest::newRow("Nein") << false;
        QTest::newRow("Ja") << true;
    }
    void zuruecksetzen() {
        QFETCH(bool, antwort);
        {
            IniDatei user(userDatei());
            user.writeInteger("Form_Test_Modal", "Width", 640);
            user.updateFile();
        }
        MessageRecorder rec;
        rec.answers = {antwort};
        TestEditor e;
        e.setWindowTitle("Kunde: Meier");
        zeigen(e, e.nachAnzeige);
        e.DockPanel_Basis_R1->show();
        e.BarButton_FormReset->trigger();
        QCOMPARE(rec.texts(), QStringList{"Reset?\r\nFormular: Kunde: Meier\r\n"
                                          "Alle persönlichen Einstellungen vom Formular werden "
                                          "gelöscht."});
        QCOMPARE(rec.messages.first().art, MeldungsArt::Frage);
        QCOMPARE(e.width(), antwort ? 520 : 640);
        QCOMPARE(e.DockPanel_Basis_R1->isVisible(), !antwort);
        QFile datei(userDatei());
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QByteArray inhalt = datei.readAll();
        if (antwort)
            QVERIFY(inhalt.trimmed().isEmpty());
        else
            QVERIFY(inhalt.contains("Width=640"));
        // The designed file still holds the design.
        QCOMPARE(IniDatei(standardDatei()).readInteger("Form_Test_Modal", "Width", 0), 520);
    }

    // A designed file that cannot be written: an error box, the after-show step
    // still runs, and the user's layout keeps going to the user's file.
    void standardDateiNichtSchreibbar() {
        QVERIFY(QDir().mkpath(standardDatei())); // a folder in the file's place
        MessageRecorder rec;
        {
            TestEditor e;
            zeigen(e, e.nachAnzeige);
            QCOMPARE(rec.messages.size(), 1);
            QCOMPARE(rec.messages.first().art, MeldungsArt::Fehler);
            QCOMPARE(e.nachAnzeige, 1);
            QVERIFY(!e.FormRecord_Modal.FormNeu);
            QCOMPARE(e.FormRecord_Modal.FormInI->fileName(), userDatei());
            e.resize(600, 400);
        }
        QCOMPARE(IniDatei(userDatei()).readInteger("Form_Test_Modal", "Width", 0), 600);
        QCOMPARE(rec.messages.size(), 1);
    }
};

QTEST_MAIN(TestModalBasis)
#include "tst_modal_basis.moc"
