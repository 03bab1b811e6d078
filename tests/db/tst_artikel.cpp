// The article module through the main window's button: the new article's
// defaults, delete of an article in use, the pre-filters, the unit list shared
// through MRV_MRU and the exact price edit.

#include "../support/MessageRecorder.h"
#include "../support/Tastatur.h"
#include "DbTest.h"
#include "StammFixture.h"

#include "core/MRU.h"
#include "platform/ZahlEdit.h"
#include "records/Artikel.h"
#include "records/Artikel_Modal.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Each test gets a fresh list window that init opens over four seeded articles and cleanup closes
// again; the database and the main window stay in m_modul for the whole run.
class TestArtikel : public QObject {
    Q_OBJECT
    stamm::Modul m_modul;
    // m_modul is declared first, so this reference binds to a constructed member; because it
    // refers to the member, it also sees the connection that starten assigns later in
    // initTestCase.
    QSqlDatabase &m_db = m_modul.db;
    // Set by init and reset to null by cleanup, so it is only valid inside a test function.
    TForm_Artikel *m_liste = nullptr;

    // A failing statement is recorded against the running test, but QVERIFY returns only from this
    // helper, so the caller goes on after it.
    void sql(const QString &text) { QVERIFY(m_modul.sql(text)); }
    // The editor as the active window, so that the focus moves as a person moves it.
    static bool aktivieren(QWidget *editor) {
        editor->activateWindow();
        return QTest::qWaitForWindowActive(editor);
    }
    // Gives -1 when the count cannot be read, because stamm::zahl returns -1 when the query fails
    // or yields no row.
    int artikel() { return stamm::zahl(m_db, "select count(*) from artikel"); }

private slots:
    void initTestCase() {
        // Skips the case before any database work when no test server is configured.
        TESTDB_REQUIRE();
        // The name t_artikel must match the one cleanupTestCase drops.
        QVERIFY(m_modul.starten("t_artikel"));
    }

    void init() {
        // Positions are deleted first because they hold article keys in arlfdnr; mrv_mru is
        // emptied so the unit list starts with no entries; 'Alt' is the one inactive row and
        // 'Dübel' (D1) is the one article used by a position.
        sql(R"(delete from auftrag_posi; delete from artikel; delete from mrv_mru;
            insert into artikel (aktiv, bezeichnung, artnr, einheit, preisvk) values
              (1, 'Schraube', 'S1', 'Stück', 0.1), (1, 'Öl', 'O1', 'l', 4.5),
              (0, 'Alt', 'A1', 'm', 1), (1, 'Dübel', 'D1', 'Pack', 2.25);
            insert into auftrag_posi (arlfdnr) select lfdnr from artikel where artnr = 'D1';)");
        // The list is opened under a MessageRecorder, so its first load shows no boxes.
        m_liste = m_modul.liste<TForm_Artikel>("Button_Artikel");
        QVERIFY(m_liste);
    }

    void vorfilter() {
        // The default pre-filter hides the inactive 'Alt'.
        QCOMPARE(stamm::werte(*m_liste, "bezeichnung"), (QStringList{"Dübel", "Öl", "Schraube"}));
        // Choosing "Alle" brings the inactive row back, in the same name order.
        m_liste->VorFilter_1->setCurrentText("Alle");
        QCOMPARE(stamm::werte(*m_liste, "bezeichnung"),
                 (QStringList{"Alt", "Dübel", "Öl", "Schraube"}));
    }

    void neu_data() {
        QTest::addColumn<bool>("speichern");
        QTest::addColumn<int>("neueZeilen");
        // Cancel on a new article asks the close question, the recorded yes discards it, and no
        // row is added.
        QTest::newRow("Abbrechen, Ja") << false << 0;
        // OK on the untouched defaults stores exactly one row.
        QTest::newRow("Speichern unverändert") << true << 1;
    }
    void neu() {
        QFETCH(bool, speichern);
        QFETCH(int, neueZeilen);
        const int vorher = artikel();
        MessageRecorder boxen;
        // This answers the close question that Cancel asks on a new article.
        boxen.answers = {true};
        // imEditor fails the check when no editor is shown or when it is still open after the
        // lambda, so both buttons must end the dialog.
        QVERIFY(stamm::imEditor<TForm_Artikel_Modal>(
            [this] { m_liste->BarButton_Neu->trigger(); },
            [&](TForm_Artikel_Modal *e) {
                QCOMPARE(e->windowTitle(), QString("Artikel: NEU"));
                QCOMPARE(e->Memo_Bezeichnung->toPlainText(), QString("Neuer Artikel"));
                QCOMPARE(e->Edit_MRU_Einheit->currentText(), QString("Stück"));
                // The price reads back with four places even when it is zero.
                QCOMPARE(e->Edit_PreisVK->wert().toString(), QString("0.0000"));
                QVERIFY(e->Edit_aktiv->isChecked());
                (speichern ? e->Button_OK : e->Button_Cancel)->click();
            }));
        // Only the cancelled row asks a question; a plain save shows no box.
        QCOMPARE(boxen.texts(),
                 speichern ? QStringList{} : QStringList{"Schließen ohne Speichern?"});
        QCOMPARE(artikel(), vorher + neueZeilen);
        if (speichern)
            QCOMPARE(stamm::zahl(m_db, "select count(*) from artikel where artnr = 'NEU' and "
                                       "bezeichnung = 'Neuer Artikel' and einheit = 'Stück' and "
                                       "preisvk = 0 and aktiv = 1"),
                     1);
    }

    // What the new article starts with is typed over, whether the field got the
    // focus when the editor opened or by a click; a stored text is never selected.
    void vorgabeUeberschreiben_data() {
        QTest::addColumn<bool>("neu");
        QTest::addColumn<bool>("klick");
        QTest::newRow("new, opened") << true << false;
        QTest::newRow("new, clicked") << true << true;
        QTest::newRow("stored, clicked") << false << true;
    }
    void vorgabeUeberschreiben() {
        QFETCH(bool, neu);
        QFETCH(bool, klick);
        MessageRecorder boxen;
        boxen.answers = {true};
        QVERIFY(stamm::waehlen(*m_liste, "bezeichnung", "Schraube"));
        QVERIFY(stamm::imEditor<TForm_Artikel_Modal>(
            [&] { neu ? m_liste->BarButton_Neu->trigger() : stamm::doppelklick(*m_liste); },
            [&](TForm_Artikel_Modal *e) {
                QPlainTextEdit *feld = e->Memo_Bezeichnung;
                // QTRY waits because the focus reaches the first field only after the editor has
                // been shown.
                QTRY_VERIFY(feld->hasFocus()); // the first field
                if (klick) {
                    e->Edit_ArtNr->setFocus();
                    // The field loses focus first, so this mouse click is what gives it focus
                    // again.
                    QTest::mouseClick(feld->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
                    QVERIFY(feld->hasFocus());
                }
                if (neu)
                    QTRY_VERIFY(feld->textCursor().hasSelection());
                QTest::keyClicks(feld, "Kupferrohr 15 mm");
                QCOMPARE(feld->toPlainText().contains("Kupferrohr 15 mm"), true);
                // Without a selection the typed words are inserted beside the stored text, so the
                // text equals them only for a new article.
                QCOMPARE(feld->toPlainText() == "Kupferrohr 15 mm", neu);
                e->Button_Cancel->click();
            }));
    }

    // A unit typed in the editor is offered the next time, also after a cancel;
    // a price holds four places at most: a fifth is refused with a word by the save,
    // which it stops, and the person's text stays to be corrected.
    void einheitUndPreis() {
        MessageRecorder boxen;
        QVERIFY(stamm::waehlen(*m_liste, "artnr", "S1"));
        QVERIFY(stamm::imEditor<TForm_Artikel_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Artikel_Modal *e) {
                QCOMPARE(e->windowTitle(), QString("Artikel: S1"));
                // The editor must be the active window, otherwise the focus and typing below do
                // not act as a person's would.
                QVERIFY(aktivieren(e));
                QCOMPARE(e->Edit_MRU_Einheit->accessibleName(), QString("Einheit"));
                e->Edit_MRU_Einheit->lineEdit()->selectAll();
                stamm::tippen(e->Edit_MRU_Einheit->lineEdit(), "Rolle");
                e->Edit_PreisVK->setFocus();
                e->Edit_PreisVK->selectAll();
                // A decimal comma with five places, one more than the column holds.
                stamm::tippen(e->Edit_PreisVK, "1,23456");
                e->Button_OK->click();
                // The refused save leaves the editor open, with the text and the focus in the
                // price field.
                QVERIFY(e->isVisible());
                QCOMPARE(boxen.texts(), QStringList{"„PreisVK“ hat höchstens 4 Nachkommastellen."});
                QCOMPARE(e->Edit_PreisVK->text(), QString("1,23456"));
                QVERIFY(e->Edit_PreisVK->hasFocus());
                // Backspace removes the fifth place, so "1,2345" is stored as 1.2345.
                QTest::keyClick(e->Edit_PreisVK, Qt::Key_Backspace);
                e->Button_OK->click();
            }));
        boxen.clear();
        QCOMPARE(stamm::zahl(m_db, "select count(*) from artikel where artnr = 'S1' and "
                                   "einheit = 'Rolle' and preisvk = 1.2345"),
                 1);
        // After the save the typed unit is the only entry, because init emptied mrv_mru.
        QCOMPARE(MRU_Laden("Einheit_Artikel"), QStringList{"Rolle"});

        QVERIFY(stamm::waehlen(*m_liste, "artnr", "O1"));
        QVERIFY(stamm::imEditor<TForm_Artikel_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Artikel_Modal *e) {
                QCOMPARE(e->Edit_MRU_Einheit->itemText(0), QString("Rolle"));
                e->Edit_MRU_Einheit->lineEdit()->selectAll();
                stamm::tippen(e->Edit_MRU_Einheit->lineEdit(), "Sack");
                // Leaving the unit field adds "Sack" to the list even though this edit is
                // cancelled below.
                emit e->Edit_MRU_Einheit->lineEdit()->editingFinished();
                // The answer is set just before Cancel, so it meets only the close question.
                boxen.answers = {true};
                e->Button_Cancel->click();
            }));
        // The newest unit comes first.
        QCOMPARE(MRU_Laden("Einheit_Artikel"), (QStringList{"Sack", "Rolle"}));
        // The cancel leaves the stored unit 'l' unchanged.
        QCOMPARE(stamm::zahl(m_db, "select count(*) from artikel where artnr = 'O1' and "
                                   "einheit = 'l'"),
                 1);
    }

    // A price typed key by key with German grouping is stored as typed; what the
    // column cannot hold is said when the field is left and again by the save, which
    // it stops, and the stored price stays.
    void preisGetippt_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("meldung");
        // German thousands dots are read as grouping, so "1.250.000,00" is stored as 1250000.0000.
        QTest::newRow("Millionen") << "1.250.000,00"
                                   << "1250000.0000" << QString();
        QTest::newRow("Milliarden") << "9.999.999.999,99"
                                    << "9999999999.9900" << QString();
        QTest::newRow("über der Spalte")
            << "1.000.000.000.000.000"
            << "0.1000"
            << "„PreisVK“ ist zu groß: höchstens 999.999.999.999.999,9999.";
        QTest::newRow("Exponent") << "1e20"
                                  << "0.1000"
                                  << "„PreisVK“: „1e20“ ist keine Zahl.";
    }
    void preisGetippt() {
        QFETCH(QString, getippt);
        QFETCH(QString, gespeichert);
        QFETCH(QString, meldung);
        MessageRecorder boxen;
        boxen.answers = {true};
        QVERIFY(stamm::waehlen(*m_liste, "artnr", "S1"));
        const auto tippen = [&](TForm_Artikel_Modal *e) {
            QVERIFY(aktivieren(e));
            ZahlEdit *preis = e->Edit_PreisVK;
            preis->setFocus();
            QTRY_VERIFY(preis->hasFocus());
            ueberschreiben(preis, getippt);
            // Lets queued handling run, so a box raised while typing would be seen by the next
            // check.
            QCoreApplication::processEvents();
            QCOMPARE(boxen.texts(), QStringList());
            QCOMPARE(preis->text(), getippt);
            e->Edit_ArtNr->setFocus();
            QTRY_VERIFY(e->Edit_ArtNr->hasFocus());
            // The refusal is shown on leaving the field, at most once.
            QTRY_COMPARE(boxen.texts().size(), meldung.isEmpty() ? 0 : 1);
            e->Button_OK->click();
            // The save is refused, so the editor is still visible, and Cancel with the recorded
            // yes closes it.
            if (e->isVisible())
                e->Button_Cancel->click();
        };
        QVERIFY(
            stamm::imEditor<TForm_Artikel_Modal>([this] { stamm::doppelklick(*m_liste); }, tippen));
        QStringList gesagt;
        if (!meldung.isEmpty())
            gesagt << meldung << meldung << "Schließen ohne Speichern?";
        QCOMPARE(boxen.texts(), gesagt);
        const QString preis =
            dbtest::value(m_db, "select preisvk::text from artikel where artnr = 'S1'").toString();
        // A refused price leaves the seeded 0.1, which reads as "0.1000".
        QCOMPARE(preis, gespeichert);
    }

    // The largest price the column holds is stored, not refused as too long; a text set
    // through the accessibility interface that is no price changes nothing.
    void preisGrenzen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QStringList>("boxen");
        // Fifteen integer places and four decimals, the largest value the refusal text at 859
        // names.
        QTest::newRow("größter Preis") << "999999999999999,9999"
                                       << "999999999999999.9999" << QStringList();
        QTest::newRow("Buchstaben") << "abc"
                                    << "0.1000" << QStringList{"„PreisVK“: „abc“ ist keine Zahl."};
        QTest::newRow("Exponent") << "1e20"
                                  << "0.1000" << QStringList{"„PreisVK“: „1e20“ ist keine Zahl."};
    }
    void preisGrenzen() {
        QFETCH(QString, text);
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, boxen);
        MessageRecorder meldungen;
        QVERIFY(stamm::waehlen(*m_liste, "artnr", "S1"));
        QVERIFY(stamm::imEditor<TForm_Artikel_Modal>(
            [this] { stamm::doppelklick(*m_liste); },
            [&](TForm_Artikel_Modal *e) {
                // As a screen reader meets it: showing its display form ("0,10 €").
                QVERIFY(aktivieren(e));
                e->Edit_ArtNr->setFocus();
                QTRY_VERIFY(!e->Edit_PreisVK->hasFocus());
                // Setting the text through this interface sends no key events, so only entering
                // and leaving the field can raise the check.
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(e->Edit_PreisVK);
                QVERIFY(a && a->editableTextInterface());
                // Replaces the whole shown text, whatever its length.
                a->editableTextInterface()->replaceText(0, e->Edit_PreisVK->text().size(), text);
                // Said when the person has been in the field and leaves it.
                e->Edit_PreisVK->setFocus();
                QTRY_VERIFY(e->Edit_PreisVK->hasFocus());
                e->Edit_ArtNr->setFocus();
                QTRY_VERIFY(e->Edit_ArtNr->hasFocus());
                QTRY_COMPARE(meldungen.texts(), boxen);
                // A refused text is no change: there is nothing to save.
                QCOMPARE(e->Button_OK->isEnabled(), boxen.isEmpty());
                (boxen.isEmpty() ? e->Button_OK : e->Button_Cancel)->click();
            }));
        // Closing after a refused text asks nothing more, since no close question is expected.
        QCOMPARE(meldungen.texts(), boxen);
        // coalesce makes a null price read as "NULL" rather than an empty string.
        QCOMPARE(dbtest::value(m_db, "select coalesce(preisvk::text, 'NULL') from artikel "
                                     "where artnr = 'S1'")
                     .toString(),
                 gespeichert);
    }

    void loeschen_data() {
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<QStringList>("boxen");
        QTest::addColumn<bool>("bleibt");
        // The unused article goes after one confirmation.
        QTest::newRow("unbenutzt") << "S1" << QStringList{"Artikel löschen?"} << false;
        // D1 is held by the position seeded in init, so the delete is refused after the
        // confirmation and the row stays.
        QTest::newRow("in einer Position")
            << "D1"
            << QStringList{"Artikel löschen?",
                           "Artikel wird bereits verwendet. Löschen nicht mehr möglich!"}
            << true;
    }
    void loeschen() {
        QFETCH(QString, artNr);
        QFETCH(QStringList, boxen);
        QFETCH(bool, bleibt);
        MessageRecorder rec;
        // The recorded yes answers the delete confirmation.
        rec.answers = {true};
        QVERIFY(stamm::waehlen(*m_liste, "artnr", artNr));
        m_liste->BarButton_Delete->trigger();
        QCOMPARE(rec.texts(), boxen);
        // Reads the list's rows after the delete, so this checks what the window shows.
        QCOMPARE(stamm::werte(*m_liste, "artnr").contains(artNr), bleibt);
    }

    void cleanup() {
        // Waits until every subwindow has gone, so the next init opens a new list.
        QVERIFY(m_modul.fensterSchliessen());
        m_liste = nullptr;
    }

    // Destroys the main window, passes tdt_Artikel to ShowModal_Freigeben, and drops t_artikel
    // when the server is available.
    void cleanupTestCase() { m_modul.beenden("t_artikel", tDetailTyp::tdt_Artikel); }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestArtikel)
#include "tst_artikel.moc"
