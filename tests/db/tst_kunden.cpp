// The customer module through the main window's button: the new-record life
// cycle of the editor, an unchanged record, delete with the procedure's
// refusal, the pre-filters, German order and input the columns cannot hold.

#include "../support/MessageRecorder.h"
#include "StammFixture.h"

#include "records/Kunden.h"
#include "records/Kunden_Modal.h"

#include "core/Datenmenge.h"
#include "platform/DatensatzBindung.h"
#include "platform/LookupCombo.h"
#include "platform/MemoEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTimer>

// Drives the customer list, opened through the main window's "Button_Kunden", and its modal editor
// against the test database "t_kunden". initTestCase starts the module once, init reseeds the
// kunden and auftrag tables and opens and refreshes the list, cleanup closes the window again, and
// cleanupTestCase ends the module. A MessageRecorder made in a test records every box's text and
// answers questions in order from its answers list. stamm::imEditor runs an opening action and
// then a body that receives the editor. Counts and stored columns are checked with SQL on the
// module's own connection, not only through the list.
class TestKunden : public QObject {
    Q_OBJECT
    stamm::Modul m_modul;
    // A reference to the module's connection, so every count reads through the same database
    // handle the module holds.
    QSqlDatabase &m_db = m_modul.db;
    // Set in init and reset in cleanup, so no test reaches a window closed by the test before it.
    TForm_Kunden *m_liste = nullptr;

    // On failure QVERIFY returns only from this helper; the calling test goes on with the failure
    // already recorded.
    void sql(const QString &text) { QVERIFY(m_modul.sql(text)); }

    // The editor of "Zander" in front, as a person has it; cancelled after
    // `tun`, the close question answered Yes.
    template <class Tun> void imEditorVonZander(Tun tun) {
        // Made before the editor opens so that the close question asked by the final Cancel meets
        // the queued Yes.
        MessageRecorder boxen;
        boxen.answers = {true};
        QVERIFY(stamm::waehlen(*m_liste, "name", "Zander"));
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>([this] { stamm::doppelklick(*m_liste); },
                                                    [&](TForm_Kunden_Modal *e) {
                                                        e->activateWindow();
                                                        QVERIFY(QTest::qWaitForWindowActive(e));
                                                        tun(e);
                                                        // With the queued Yes the editor closes without
                                                        // saving, so "Zander" stays as seeded for the tests
                                                        // that follow.
                                                        e->Button_Cancel->click();
                                                    }));
    }
    // Counts every row, active or not, straight from the table rather than from the filtered list.
    int kunden() { return stamm::zahl(m_db, "select count(*) from kunden"); }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(m_modul.starten("t_kunden"));
    }

    void init() {
        // "Alt" is inactive for the pre-filter, the null name tests sorting, and "Arzthelfer" gets
        // an order so that deleting it is refused; auftrag rows go first because their kunde
        // column holds customer lfdnr values.
        sql(R"(delete from auftrag; delete from kunden;
            insert into kunden (aktiv, name, ort, land) values
              (1, 'Arzt', 'Köln', 'DE'), (1, 'Ärztehaus', 'Bonn', 'DE'),
              (1, 'Arzthelfer', 'Ulm', 'DE'), (0, 'Alt', 'Hof', 'DE'),
              (1, 'Zander', 'Jena', 'AT'), (1, null, 'Ohne', 'DE');
            insert into auftrag (kunde) select lfdnr from kunden where name = 'Arzthelfer';)");
        // Opened through the main window's button as a person would; a null result fails the test
        // at once.
        m_liste = m_modul.liste<TForm_Kunden>("Button_Kunden");
        QVERIFY(m_liste);
        // Reads the rows just seeded; without it the list could still show rows from before init.
        m_liste->MyRefreshForm(false);
    }

    void fenster() {
        QCOMPARE(m_liste->windowTitle(), QString("Kunden"));
        QCOMPARE(m_liste->objectName(), QString("Form_Kunden"));
        QVERIFY(m_liste->BarButton_Neu->isVisible() && m_liste->BarButton_Delete->isVisible());
        QCOMPARE(m_liste->VorFilter_1->currentText(), QString("Aktive"));
        // A second click brings the same window to the front.
        m_modul.haupt->Button("Button_Kunden")->trigger();
        // The window is reused, so the MDI area still holds exactly one subwindow.
        QCOMPARE(m_modul.haupt->MDIManager_Haupt->subWindowList().size(), 1);
    }

    void vorfilterUndSortierung() {
        // Customers without a name at the top; umlauts beside their letter.
        const QStringList aktive{"", "Arzt", "Ärztehaus", "Arzthelfer", "Zander"};
        // "Ärztehaus" lands between "Arzt" and "Arzthelfer", so Ä sorts as A; the null name is
        // shown as an empty string.
        QCOMPARE(stamm::werte(*m_liste, "name"), aktive);
        // Changing the combo's text reloads the list by itself; "Alle" adds the inactive "Alt".
        m_liste->VorFilter_1->setCurrentText("Alle");
        QCOMPARE(stamm::werte(*m_liste, "name"),
                 (QStringList{"", "Alt", "Arzt", "Ärztehaus", "Arzthelfer", "Zander"}));
        m_liste->VorFilter_1->setCurrentText("Aktive");
        QCOMPARE(stamm::werte(*m_liste, "name"), aktive);
    }

    // "Neu", then the buttons pressed in the editor with the close question's answers.
    void neu_data() {
        QTest::addColumn<bool>("speichern");
        QTest::addColumn<QList<bool>>("antworten");
        QTest::addColumn<QStringList>("fragen");
        QTest::addColumn<int>("neueZeilen");
        // Yes to the single close question discards the row made on opening, leaving no new row.
        QTest::newRow("Abbrechen, Ja")
            << false << QList<bool>{true} << QStringList{"Schließen ohne Speichern?"} << 0;
        // No keeps the editor open; the second Cancel asks again, and the queued Yes closes it.
        QTest::newRow("Abbrechen, Nein, dann Ja")
            << false << QList<bool>{false, true}
            << QStringList{"Schließen ohne Speichern?", "Schließen ohne Speichern?"} << 0;
        // OK on an untouched new record saves it without any question and keeps one new row.
        QTest::newRow("Speichern unverändert") << true << QList<bool>{} << QStringList{} << 1;
    }
    void neu() {
        QFETCH(bool, speichern);
        QFETCH(QList<bool>, antworten);
        QFETCH(QStringList, fragen);
        QFETCH(int, neueZeilen);
        const int vorher = kunden();
        MessageRecorder boxen;
        // Answers are used in the order the questions appear, one per question.
        boxen.answers = antworten;
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>(
            [this] { m_liste->BarButton_Neu->trigger(); },
            [&](TForm_Kunden_Modal *e) {
                // Opening a new record shows no box at all.
                QCOMPARE(boxen.texts().join("|"), QString());
                QCOMPARE(kunden(), vorher + 1); // the row exists while the editor is open
                QCOMPARE(e->windowTitle(), QString("Kunde: Neuer Kunde"));
                QVERIFY(e->Button_OK->isEnabled());
                QCOMPARE(e->Button_Cancel->text(), QString("Abbrechen"));
                QVERIFY(e->Edit_aktiv->isChecked());
                // Compared with what the lookup gives for "DE", so the check does not depend on
                // the lookup table's display text.
                QCOMPARE(e->Edit_Land->currentText(), DM_Lookup->Rep("Rep_Land").text("DE"));
                if (speichern) {
                    e->Button_OK->click();
                    return;
                }
                e->Button_Cancel->click();
                // Yes closed the editor already, so nothing is left to do in it.
                if (antworten.first())
                    return;
                QVERIFY(e->isVisible()); // No keeps the editor with its record
                QCOMPARE(kunden(), vorher + 1);
                // The second Cancel meets the second queued answer, Yes.
                e->Button_Cancel->click();
            }));
        // Lists every question asked, in order, to show that no extra box appeared.
        QCOMPARE(boxen.texts(), fragen);
        // Cancel removes the row created on opening; only OK keeps it.
        QCOMPARE(kunden(), vorher + neueZeilen);
        if (neueZeilen) {
            // The saved row carries the editor's defaults: the name "Neuer Kunde", land DE,
            // active, and updated_by 1.
            QCOMPARE(stamm::zahl(m_db, "select count(*) from kunden where name = 'Neuer Kunde' "
                                       "and land = 'DE' and aktiv = 1 and updated_by = 1"),
                     1);
            // The list has been read again after the save, so the new name is shown.
            QVERIFY(stamm::werte(*m_liste, "name").contains("Neuer Kunde"));
        }
    }

    // An untouched existing record opens with a "Schließen" button and a disabled OK, and closes
    // without a question.
    void bestehendUnveraendert() {
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "name", "Ärztehaus"));
        // Cleared so that the last check can show whether closing the editor refreshed the list,
        // which would write this panel again.
        m_liste->StatusPanel[0]->clear();
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [](TForm_Kunden_Modal *e) {
                QCOMPARE(e->windowTitle(), QString("Kunde: Ärztehaus"));
                QCOMPARE(e->Edit_Ort->text(), QString("Bonn"));
                QCOMPARE(e->Button_Cancel->text(), QString("Schließen"));
                QVERIFY(!e->Button_OK->isEnabled());
                e->Button_Cancel->click();
            }));
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(m_liste->StatusPanel[0]->text(), QString()); // no refresh
    }

    void bearbeitenUndFalscheEingaben() {
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "name", "Zander"));
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Kunden_Modal *e) {
                // Each field must carry an accessible name; on failure the message names the field
                // by its object name.
                const QList<QWidget *> felder{e->Edit_Anrede, e->Edit_Name, e->Edit_Mail,
                                              e->Edit_R_Mail, e->Edit_MWST, e->Memo_Bemerkung};
                for (QWidget *feld : felder)
                    QVERIFY2(!feld->accessibleName().isEmpty(), qPrintable(feld->objectName()));
                QCOMPARE(e->Edit_Mail->accessibleName(), QString("Mail"));
                e->Edit_PLZ->selectAll();
                // Fourteen digits are typed and only the first ten are kept, so the field holds at
                // most ten characters.
                QTest::keyClicks(e->Edit_PLZ, "12345678901234"); // ten places
                QCOMPARE(e->Edit_PLZ->text(), QString("1234567890"));
                e->Edit_Name->selectAll();
                // Backspace on the selected text empties the name before new text is typed.
                QTest::keyClick(e->Edit_Name, Qt::Key_Backspace);
                stamm::tippen(e->Edit_Name, "Ölmühle Süd");
                // The caption keeps the name as loaded even after the name field has been changed.
                QCOMPARE(e->windowTitle(), QString("Kunde: Zander")); // the caption as loaded
                // 2001 characters, one more than the 2000 the remark column holds.
                e->Memo_Bemerkung->setPlainText(QString(2001, u'x'));
                // OK is refused with a single box, and the editor keeps every edit made so far.
                e->Button_OK->click();
                QCOMPARE(boxen.texts(),
                         QStringList{"„Bemerkung“ ist zu lang: höchstens 2000 Zeichen."});
                QVERIFY(e->isVisible()); // nothing lost
                QCOMPARE(e->Edit_Name->text(), QString("Ölmühle Süd"));
                // A remark that fits, with a tab inside, which the second OK then stores.
                e->Memo_Bemerkung->setPlainText("Tab\tgeht");
                e->Button_OK->click();
            }));
        // In C++ "\\t" puts backslash-t into the SQL, and PostgreSQL's E'' string turns that into
        // a tab, so this matches the stored tab; ort stays Jena, as it was never touched.
        QCOMPARE(stamm::zahl(m_db, "select count(*) from kunden where ort = 'Jena' and "
                                   "name = 'Ölmühle Süd' and plz = '1234567890' and "
                                   "bemerkung = E'Tab\\tgeht'"),
                 1);
        QVERIFY(stamm::werte(*m_liste, "name").contains("Ölmühle Süd"));
    }

    // The remark takes tabs as a person types or pastes them; Ctrl+Tab leaves
    // it, forwards and back. A tab already stored stays (above).
    void tabInDerBemerkung() {
        imEditorVonZander([](TForm_Kunden_Modal *e) {
            QPlainTextEdit *m = e->Memo_Bemerkung;
            m->setFocus();
            QTRY_VERIFY(m->hasFocus());
            QTest::keyClicks(m, "Hof");
            // A plain Tab is written into the text and does not move focus.
            QTest::keyClick(m, Qt::Key_Tab);
            QVERIFY(m->hasFocus());
            // The pasted text starts and contains tabs; after "Hof" and the typed tab the remark
            // reads "Hof", two tabs, "hinten", a tab and "links".
            QApplication::clipboard()->setText("\thinten\tlinks");
            QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(m->toPlainText(), QString("Hof\t\thinten\tlinks"));
            // Ctrl+Tab leaves the remark without writing anything into it.
            QTest::keyClick(m, Qt::Key_Tab, Qt::ControlModifier);
            QTRY_VERIFY(!m->hasFocus());
            // The widget reached going forwards, compared with the one reached going backwards.
            QWidget *weiter = QApplication::focusWidget();
            QCOMPARE(m->toPlainText(), QString("Hof\t\thinten\tlinks"));
            m->setFocus();
            QTRY_VERIFY(m->hasFocus());
            QTest::keyClick(m, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(!m->hasFocus());
            QVERIFY(QApplication::focusWidget() != weiter); // back, not forwards
        });
    }

    // The completion list of "Anrede" closes once the text is an entry; a
    // click beside it reaches its target, which takes what is typed next. Keys
    // and the click take the way a person's do (to the open list first).
    void anredeVorschlaege_data() {
        // Rows: a typed whole entry closes the list, and matching ignores case ("herr" becomes
        // "Herr"); a mere beginning keeps the list open, and the field is empty once it is left.
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<bool>("listeOffen");
        QTest::addColumn<QString>("anrede"); // after the field is left
        QTest::newRow("whole entry") << "Firma" << false << "Firma";
        QTest::newRow("whole entry, other case") << "herr" << false << "Herr";
        QTest::newRow("beginning of one") << "Fa" << true << "";
        QTest::newRow("beginning of several") << "F" << true << "";
    }
    void anredeVorschlaege() {
        QFETCH(QString, getippt);
        QFETCH(bool, listeOffen);
        QFETCH(QString, anrede);
        imEditorVonZander([&](TForm_Kunden_Modal *e) {
            e->Edit_Anrede->setFocus();
            QTRY_VERIFY(e->Edit_Anrede->hasFocus());
            QWidget *liste = e->Edit_Anrede->completer()->popup();
            // With no widget QTest sends the keys to an open popup first and otherwise to the
            // focus widget, as happens for a person's keystrokes.
            QTest::keyClicks(static_cast<QWidget *>(nullptr), getippt);
            QTRY_COMPARE(liste->isVisible(), listeOffen);
            QTest::qWait(50); // a list that closes late would close now
            QCOMPARE(liste->isVisible(), listeOffen);

            // The centre of "Ort" in the editor's coordinates; pressing through the window handle
            // lets an open popup see a click outside itself.
            const QPoint ort = e->Edit_Ort->mapTo(e, e->Edit_Ort->rect().center());
            QTest::mousePress(e->windowHandle(), Qt::LeftButton, {}, ort);
            // Focus moves on the press already, before the release.
            QTRY_VERIFY(e->Edit_Ort->hasFocus());
            QTest::mouseRelease(e->windowHandle(), Qt::LeftButton, {}, ort);
            QVERIFY(!liste->isVisible());
            // Cursor to the end without a selection, so "er" is appended: "Jena" becomes "Jenaer".
            e->Edit_Ort->end(false);
            QTest::keyClicks(static_cast<QWidget *>(nullptr), "er");
            QCOMPARE(e->Edit_Ort->text(), QString("Jenaer"));
            QCOMPARE(e->Edit_Anrede->currentText(), anrede);
            e->Edit_Anrede->setFocus(); // the cached editor shows Ort as loaded next time
        });
    }

    // A customer deleted at another workstation since the list was read opens
    // no empty editor: the list says so and reads its rows again.
    void geloeschtVorDemOeffnen() {
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "name", "Arzt"));
        // Deleted behind the list's back; the row is still shown and selected.
        sql("delete from kunden where name = 'Arzt'");
        // The result tells whether an editor window appeared for the double click.
        const bool editorGezeigt = stamm::oeffnetEditor([this] { stamm::doppelklick(*m_liste); });
        QVERIFY(!editorGezeigt);
        QCOMPARE(boxen.texts(),
                 QStringList{"Der Datensatz ist nicht mehr vorhanden: er wurde inzwischen an "
                             "einem anderen Arbeitsplatz gelöscht."});
        // The list has read its rows again: "Arzt" is gone and the inactive "Alt" stays filtered
        // out.
        QCOMPARE(stamm::werte(*m_liste, "name"),
                 (QStringList{"", "Ärztehaus", "Arzthelfer", "Zander"}));
    }

    void gespeichertWoandersGeloescht() {
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "name", "Arzt"));
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Kunden_Modal *e) {
                // A change makes the record dirty, so that OK really tries to save it.
                QTest::keyClicks(e->Edit_Ort, "x");
                sql("delete from kunden where name = 'Arzt'");
                e->Button_OK->click();
                // The save is refused with exactly one error box, and the typed text stays in the
                // editor.
                QCOMPARE(boxen.messages.size(), 1);
                QCOMPARE(boxen.messages[0].art, MeldungsArt::Fehler);
                QVERIFY(e->isVisible());
                QCOMPARE(e->Edit_Ort->text(), QString("Kölnx"));
                // Queued only now, for the close question that Cancel asks on a changed record.
                boxen.answers = {true};
                e->Button_Cancel->click();
            }));
    }

    // Another workstation saves the customer while the editor is open: its column
    // is kept and the editor's save refused where both changed it, merged otherwise.
    void gleichzeitigGespeichert_data() {
        QTest::addColumn<QString>("anderswo");
        QTest::addColumn<bool>("abgelehnt");
        QTest::addColumn<QString>("gespeichert"); // name, str and ort afterwards
        // Both sides changed ort: the save is refused and the other workstation's "Bonn" stays.
        QTest::newRow("dasselbe Feld") << "ort = 'Bonn'" << true << "Arzt|Weg 1|Bonn";
        // Different columns: both changes are kept, "Gasse 2" from the other side and "Kölnx" from
        // the editor.
        QTest::newRow("ein anderes Feld") << "str = 'Gasse 2'" << false << "Arzt|Gasse 2|Kölnx";
        // Only the change stamps moved, which does not count as a conflict.
        QTest::newRow("nur die Stempel")
            << "updated_at = now(), updated_by = 7" << false << "Arzt|Weg 1|Kölnx";
    }
    void gleichzeitigGespeichert() {
        QFETCH(QString, anderswo);
        QFETCH(bool, abgelehnt);
        QFETCH(QString, gespeichert);
        // Gives str a known value so the result string is the same on every row.
        sql("update kunden set str = 'Weg 1' where name = 'Arzt'");
        // A second connection under its own name plays the other workstation.
        QSqlDatabase anderer = TestDatabase::connect(m_db.databaseName(), "anderer");
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "name", "Arzt"));
        QVERIFY(stamm::imEditor<TForm_Kunden_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Kunden_Modal *e) {
                QTest::keyClicks(e->Edit_Ort, "x");
                // Runs on the second connection while the editor still holds the record it loaded.
                QVERIFY(QSqlQuery(anderer).exec("update kunden set " + anderswo +
                                                " where name = 'Arzt'"));
                e->Button_OK->click();
                // The editor stays visible exactly when the save was refused.
                QCOMPARE(e->isVisible(), abgelehnt);
                if (!abgelehnt)
                    return;
                // After the refusal the editor shows the record as it is now stored, and editing
                // is switched off.
                QCOMPARE(e->Edit_Ort->text(), QString("Bonn")); // the stored record
                QVERIFY(!e->BarButton_Change->isEnabled());
                e->Button_Cancel->click();
            }));
        // The handle is dropped before removeDatabase, since Qt warns when a connection is removed
        // while a handle to it still exists.
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        QCOMPARE(boxen.texts(),
                 abgelehnt ? QStringList{TDatenmenge::FehlerGeaendert()} : QStringList{});
        QSqlQuery q(m_db);
        // Joins name, str and ort as "name|str|ort", the form of the expected column.
        QVERIFY(q.exec("select name || '|' || str || '|' || ort from kunden where name = 'Arzt'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), gespeichert);
    }

    void loeschen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ja");
        QTest::addColumn<QStringList>("boxen");
        QTest::addColumn<bool>("bleibt");
        const QString frage = "Kunden löschen?";
        // A customer without orders: one question, and Yes deletes the row.
        QTest::newRow("ohne Belege") << "Zander" << true << QStringList{frage} << false;
        // No keeps the row, and the single question is the only box.
        QTest::newRow("Nein") << "Zander" << false << QStringList{frage} << true;
        // Yes to a customer with an order is answered by a second box, and the row remains.
        QTest::newRow("mit Beleg")
            << "Arzthelfer" << true
            << QStringList{frage,
                           "Es gibt schon AG/AT/RE für deisen Kunden. Löschen nicht mehr möglich!"}
            << true;
    }
    void loeschen() {
        QFETCH(QString, name);
        QFETCH(bool, ja);
        QFETCH(QStringList, boxen);
        QFETCH(bool, bleibt);
        MessageRecorder rec;
        // The only answer, for the delete question.
        rec.answers = {ja};
        QVERIFY(stamm::waehlen(*m_liste, "name", name));
        m_liste->BarButton_Delete->trigger();
        QCOMPARE(rec.texts(), boxen);
        QCOMPARE(stamm::werte(*m_liste, "name").contains(name), bleibt);
        // The names come from the rows above and contain no apostrophe, so concatenating them into
        // the statement works here.
        QCOMPARE(stamm::zahl(m_db, "select count(*) from kunden where name = '" + name + "'"),
                 bleibt ? 1 : 0);
    }

    // Delete on an empty list raises no box at all, not even the question.
    void leereListe() {
        sql("delete from auftrag; delete from kunden");
        m_liste->MyRefreshForm(false);
        MessageRecorder rec;
        m_liste->BarButton_Delete->trigger();
        QCOMPARE(rec.texts(), QStringList());
    }

    void cleanup() {
        // Each test closes the window so that init opens a fresh one.
        QVERIFY(m_modul.fensterSchliessen());
        m_liste = nullptr;
    }

    void cleanupTestCase() { m_modul.beenden("t_kunden", tDetailTyp::tdt_kunden); }
};

QTEST_MAIN(TestKunden)
#include "tst_kunden.moc"
