// An editor's row on a real database: the first change switches the save
// state on, a cleared field is stored as NULL, and posting stamps
// updated_at/updated_by only in tables that have them.

#include "../support/MessageRecorder.h"
#include "../support/TestDatabase.h"
#include "ModalFixture.h"

#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "platform/DatensatzBindung.h"
#include "platform/ZahlEdit.h"

#include "core/Datenmenge.h"
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

// Drives data-bound editor widgets against a throwaway database, where initTestCase inserts one
// customer row, lfdnr 900, that every test shares. Each test opens a TDatenmenge on one row and
// binds widgets to fields through a DatensatzBindung. It then changes their text by key clicks,
// setters or the accessibility interface. Finally it checks what the binding holds, whether it is
// in edit state, and what reached the table. Slots run in declaration order and nothing restores
// the row, so zeileBearbeiten leaves ort NULL and zahlfeldZeigen leaves zahlbed at 7 for the tests
// after them.
class TestModalDaten : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    // Folder for the editor's ini files; it and its contents are removed when the test object is
    // destroyed.
    QTemporaryDir m_ordner;

private slots:
    void initTestCase() {
        // Skips the whole test case when no test server is available, before any member touches a
        // database.
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_modal_daten");
        QVERIFY(m_db.isOpen());
        // Points the ini folder at the temporary folder, with the trailing slash that file names
        // are appended to.
        RLWL.INI = m_ordner.path() + "/";
        // updated_by is later expected to be exactly this id, so it must be set before any post.
        RCode.User_ID = 42;
        // OVERRIDING SYSTEM VALUE lets the insert choose lfdnr 900 for an identity column, so
        // filters can name the row by a fixed key.
        QVERIFY(TestDatabase::runSql(m_db,
                                     "insert into kunden (lfdnr, aktiv, name, ort) "
                                     "overriding system value values (900, 1, 'Meier', 'Ulm')"));
    }

    // Two tables: kunden has updated_at/updated_by and must get them stamped; land has neither,
    // and posting to it must still succeed without a message.
    void zeileBearbeiten_data() {
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("mitStempel");
        QTest::newRow("Kunden") << "kunden"
                                << "lfdnr = 900"
                                << "ort" << true;
        QTest::newRow("Land ohne Stempelfelder") << "land"
                                                 << "iso = 'DE'"
                                                 << "name" << false;
    }
    void zeileBearbeiten() {
        QFETCH(QString, tabelle);
        QFETCH(QString, filter);
        QFETCH(QString, feld);
        QFETCH(bool, mitStempel);
        MessageRecorder rec;
        // land is keyed by iso, every other table here by lfdnr; the key must match the filter's
        // column so the single selected row can be written back.
        TDatenmenge model(tabelle, tabelle == "land" ? "iso" : "lfdnr");
        model.setFilter(filter);
        QVERIFY(model.select());
        // Exactly one row, so the bound widget shows that row and no other.
        QCOMPARE(model.rowCount(), 1);

        DatensatzBindung daten;
        TestEditor e;
        // Connected before the binding gets its model, so the editor's base hooks see the first
        // edit and the pre-post step; the pre-post hook gets the model it must stamp.
        connect(&daten, &DatensatzBindung::nachBearbeiten, &e, [&e] { e.Q_AfterEdit_Basis(); });
        connect(&daten, &DatensatzBindung::vorDemSpeichern, &e,
                [&e, &model] { e.Q_BeforePost_Basis(model); });
        daten.binde(e.Edit_Ort, feld);
        daten.setModel(&model);
        // Save state is forced off first, so the enabled buttons checked below prove that the
        // first change switched it on.
        e.Speicherbutton_OnOff("OFF");
        // The field must start non-empty, or Backspace would change nothing and no edit would
        // start.
        QVERIFY(!e.Edit_Ort->text().isEmpty());

        zeigen(e, e.nachAnzeige);
        // Select all, then Backspace, empties the field with a real key event, as a user would.
        e.Edit_Ort->selectAll();
        QTest::keyClick(e.Edit_Ort, Qt::Key_Backspace);
        QVERIFY(daten.istImEdit());
        QVERIFY(e.BarButton_Change->isEnabled());
        QVERIFY(e.Button_OK->isEnabled());
        QCOMPARE(e.Button_Cancel->text(), QString("Abbrechen"));

        daten.post();
        F_DataSet_Post_Cancel(model, false);
        QSqlQuery q(m_db);
        // Column 0 tells NULL apart from an empty string; the trailing * keeps the stamp columns
        // readable by name.
        QVERIFY(
            q.exec(QString("select %1 is null, * from %2 where %3").arg(feld, tabelle, filter)));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toBool()); // NULL, not an empty text
        if (mitStempel) {
            QCOMPARE(q.value("updated_by").toInt(), 42);
            QSqlQuery frisch(m_db);
            // updated_at must lie within the last minute, which shows this post wrote it and not
            // the insert in initTestCase.
            QVERIFY(
                frisch.exec("select updated_at > localtimestamp - interval '1 minute' from kunden "
                            "where lfdnr = 900") &&
                frisch.next());
            QVERIFY(frisch.value(0).toBool());
        }
        // The whole edit, post and reload must pass without any message box.
        QVERIFY(rec.messages.isEmpty());
    }

    // Cancelling drops the cached change and shows the stored value again.
    void zahlfeldZeigen_data() {
        // wert is spliced into the UPDATE as an SQL literal, so the text NULL clears the column.
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("gezeigt");
        // NULL and 0 must look different in the field: empty versus "0".
        QTest::newRow("NULL bleibt leer") << "NULL"
                                          << "";
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("Zahl") << "7"
                              << "7";
    }
    void zahlfeldZeigen() {
        QFETCH(QString, wert);
        QFETCH(QString, gezeigt);
        QVERIFY(TestDatabase::runSql(m_db,
                                     "update kunden set zahlbed = " + wert + " where lfdnr = 900"));
        TDatenmenge model("kunden", "lfdnr");
        model.setFilter("lfdnr = 900");
        QVERIFY(model.select());
        DatensatzBindung daten;
        QLineEdit feld;
        daten.binde(&feld, "zahlbed");
        daten.setModel(&model);
        // The value is shown as soon as the model is set, with no edit involved.
        QCOMPARE(feld.text(), gezeigt);
    }

    void abbrechen() {
        TDatenmenge model("kunden");
        QVERIFY(model.Oeffnen(900));
        DatensatzBindung daten;
        QLineEdit name;
        // Bound as "Name" but read back as "name" below; the assertions show that both spellings
        // reach the same column.
        daten.binde(&name, "Name");
        daten.setModel(&model);
        QCOMPARE(name.text(), QString("Meier"));
        // setText leaves the cursor at the end, so the typed x is appended: "Meier" becomes
        // "Meierx".
        QTest::keyClicks(&name, "x");
        QCOMPARE(daten.wert("name").toString(), QString("Meierx"));
        daten.abbrechen();
        QCOMPARE(name.text(), QString("Meier"));
        // After cancelling, neither the binding nor the model may still hold the change.
        QVERIFY(!daten.istImEdit());
        QVERIFY(!model.isDirty());
    }

    // A text set through the accessibility interface (a screen reader,
    // dictation) is stored like a typed one, umlauts and all.
    void vomVorleser_data() {
        // Once with a plain line edit, once with an editable combo box, whose typed text lives in
        // its own line edit.
        QTest::addColumn<bool>("liste");
        QTest::newRow("Zeile") << false;
        QTest::newRow("Liste mit Eingabe") << true;
    }
    void vomVorleser() {
        QFETCH(bool, liste);
        TDatenmenge model("kunden");
        QVERIFY(model.Oeffnen(900));
        DatensatzBindung daten;
        QComboBox combo;
        combo.setEditable(true);
        // The row's value "Meier" is also one of the list entries.
        combo.addItems({"Schulz", "Meier"});
        QLineEdit zeile;
        QWidget *editor = liste ? static_cast<QWidget *>(&combo) : &zeile;
        daten.binde(editor, "Name");
        daten.setModel(&model);
        // Binding and showing the value alone must not count as an edit.
        QVERIFY(!daten.istImEdit());
        QLineEdit *feld = liste ? combo.lineEdit() : &zeile;
        QCOMPARE(feld->text(), QString("Meier"));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(feld);
        QVERIFY(a && a->editableTextInterface());
        // Replaces the whole text, from 0 to its length, through the accessibility interface with
        // no key event, including umlauts and an ampersand.
        a->editableTextInterface()->replaceText(0, feld->text().size(), "Müller & Söhne");
        QVERIFY(daten.istImEdit());
        QCOMPARE(daten.wert("name").toString(), QString("Müller & Söhne"));
        daten.abbrechen();
        QCOMPARE(feld->text(), QString("Meier"));
        QVERIFY(!daten.istImEdit());
    }

    // A read-only field never writes its field, whatever sets its text: code, a
    // screen reader or dictation. It shows the row's value again.
    void nurLesenSchreibtNie_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("vorleser");
        // Four widget kinds times two ways of setting text give eight rows.
        for (const char *art : {"Zeile", "Zahl", "Memo", "Liste mit Eingabe"})
            for (bool vorleser : {false, true})
                QTest::addRow("%s, %s", art, vorleser ? "Vorleser" : "setText")
                    << QString(art) << vorleser;
    }
    void nurLesenSchreibtNie() {
        QFETCH(QString, art);
        QFETCH(bool, vorleser);
        TDatenmenge model("kunden");
        QVERIFY(model.Oeffnen(900));
        DatensatzBindung daten;
        QLineEdit zeile;
        ZahlEdit zahl(ZahlEdit::Art::Zahl, 0, 0, 4);
        QPlainTextEdit memo;
        QComboBox liste;
        liste.setEditable(true);
        // Only the widget chosen by art is bound; the others are built but stay unused.
        QWidget *editor = art == "Zeile" ? static_cast<QWidget *>(&zeile)
                          : art == "Zahl" ? static_cast<QWidget *>(&zahl)
                          : art == "Memo" ? static_cast<QWidget *>(&memo)
                                          : static_cast<QWidget *>(&liste);
        // The number widget is bound to the numeric column zahlbed, every other kind to the text
        // column name.
        const QString feld = art == "Zahl" ? "zahlbed" : "name";
        zeile.setReadOnly(true);
        zahl.setReadOnly(true);
        memo.setReadOnly(true);
        // For an editable combo box, read-only is set on its line edit, which is where typed or
        // dictated text goes.
        liste.lineEdit()->setReadOnly(true);
        daten.binde(editor, feld);
        daten.setModel(&model);
        const QVariant vorher = daten.wert(feld);
        // The object whose text is changed: the combo's line edit for a list, otherwise the bound
        // widget itself.
        QObject *text = art == "Liste mit Eingabe" ? liste.lineEdit() : static_cast<QObject *>(editor);
        // QPlainTextEdit holds its text in plainText; the other widgets use text.
        const char *eigenschaft = art == "Memo" ? "plainText" : "text";
        // Remembered so the end can check that the row's value is shown again.
        const QString gezeigt = text->property(eigenschaft).toString();
        if (vorleser) {
            QAccessibleInterface *a =
                QAccessible::queryAccessibleInterface(static_cast<QWidget *>(text));
            QVERIFY(a);
            a->setText(QAccessible::Value, "7");
        } else {
            text->setProperty(eigenschaft, "7");
        }
        // Setting "7" must leave the bound value, the edit state and the model as they were.
        QCOMPARE(daten.wert(feld), vorher);
        QVERIFY(!daten.istImEdit());
        QVERIFY(!model.isDirty());
        // QTRY_COMPARE keeps the event loop running until the text matches or it times out, so a
        // restore that happens through a queued event also passes.
        QTRY_COMPARE(text->property(eigenschaft).toString(), gezeigt);
    }

    void cleanupTestCase() {
        // The database is dropped only if the server is there; when it is not, initTestCase
        // skipped and nothing was created.
        if (TestDatabase::available())
            TestDatabase::drop("t_modal_daten");
    }
};

QTEST_MAIN(TestModalDaten)
#include "tst_modal_daten.moc"
