// The customer and article picker on a real database: only active rows, the
// key of the highlighted row handed back for a double-click, Enter or
// "Speichern", 0 for a cancel,
// and separate column layouts for the two modes in the one layout file.

#include "core/Fehler.h"
#include "core/Global.h"
#include "framework/Auswahl.h"
#include "framework/ShowModal_Util.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/IniDatei.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

namespace {

using Handlung = std::function<void(TForm_Auswahl *)>;

// Runs the picker and acts on it once it shows.
int auswaehlen(tDetailTyp typ, const Handlung &tun) {
    // ShowModal_Auswahl blocks in the dialog's own event loop. The zero-delay timer queues the
    // action to run inside that loop. QTRY_VERIFY keeps processing events until the active modal
    // widget is a TForm_Auswahl, so the cast after it is sound.
    QTimer::singleShot(0, [tun] {
        QTRY_VERIFY(qobject_cast<TForm_Auswahl *>(QApplication::activeModalWidget()));
        auto *auswahl = static_cast<TForm_Auswahl *>(QApplication::activeModalWidget());
        tun(auswahl);
        if (auswahl->isVisible()) // a failed check must not leave the picker waiting
            auswahl->reject();
    });
    // Returns what the picker hands back once it closes. The tests read this as the picked key,
    // with 0 meaning nothing was picked.
    return ShowModal_Auswahl(typ);
}

// Reads one column of the picker's data set by field name, as strings, in the data set's own row
// order. Because it reads the data set and not the view, a find text set on the view does not
// shorten the list.
QStringList spalte(TForm_Auswahl *a, const QString &feld) {
    QStringList werte;
    const int i = a->DS_Auswahl->fieldIndex(feld);
    for (int r = 0; r < a->DS_Auswahl->rowCount(); ++r)
        werte << a->DS_Auswahl->value(r, i).toString();
    return werte;
}

// Double-clicks the centre of the row's first cell in the view's tree. The row index is taken in
// the tree's model. In kundenDoppelklick, after setFindText("Meier"), row 0 is expected to be
// Meier.
void doppelklick(GridView *view, int zeile) {
    QTreeView *baum = view->treeView();
    const QModelIndex index = baum->model()->index(zeile, 0);
    const QPoint punkt = baum->visualRect(index).center();
    // The view takes a double-click only on the row the press went to.
    QTest::mousePress(baum->viewport(), Qt::LeftButton, {}, punkt);
    QTest::mouseDClick(baum->viewport(), Qt::LeftButton, {}, punkt);
}

} // namespace

// Each slot runs the picker against the "t_auswahl" test database. Results are gathered inside the
// action and compared after the dialog closes, because a failing QCOMPARE inside the lambda only
// returns from the lambda.
class TestAuswahl : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    // Its path becomes RLWL.INI in initTestCase. Layout files the picker writes, such as
    // Form_Auswahl.ini, therefore land in a directory that starts empty on each run.
    QTemporaryDir m_ordner;
    // The key of the active customer Meier. It is read back after the insert because the database
    // assigns lfdnr.
    int m_meier = 0;

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_auswahl");
        QVERIFY(m_db.isOpen());
        // The trailing slash is needed because file paths are built by plain concatenation, as in
        // RLWL.INI + "Form_Auswahl.ini".
        RLWL.INI = m_ordner.path() + "/";
        // The fixture holds three active customers and one inactive one (Alt), plus two active
        // articles and one inactive one (Mutter). The inactive rows must never show in the picker.
        QVERIFY(TestDatabase::runSql(m_db, R"(
            delete from kunden; delete from artikel;
            insert into kunden (aktiv, name, ort) values
              (1, 'Zander', 'Bonn'), (0, 'Alt', 'Köln'), (1, 'Meier', 'Ulm'), (1, 'Bauer', 'Jena');
            insert into artikel (aktiv, bezeichnung, artnr, preisvk) values
              (1, 'Schraube', 'S1', 0.1), (0, 'Mutter', 'M1', 0.2), (1, 'Dübel', 'D1', 0.3);)"));
        QSqlQuery q(m_db);
        // The && makes the check fail when no row comes back, before value(0) is read.
        QVERIFY(q.exec("select lfdnr from kunden where name = 'Meier'") && q.next());
        m_meier = q.value(0).toInt();
    }

    // Expects the customer view active, the active customers sorted by name (Bauer, Meier, Zander)
    // and Meier's key back from a double-click on the one row left after filtering.
    void kundenDoppelklick() {
        QStringList namen;
        QString titel;
        const int gewaehlt = auswaehlen(tDetailTyp::tdt_kunden, [&](TForm_Auswahl *a) {
            titel = a->windowTitle();
            namen = spalte(a, "name");
            QCOMPARE(a->Grid_1->activeView(), a->View_Kunden_);
            a->View_Kunden_->setFindText("Meier");
            doppelklick(a->View_Kunden_, 0);
        });
        QCOMPARE(titel, QString("Kundenauswahl"));
        QCOMPARE(namen, (QStringList{"Bauer", "Meier", "Zander"}));
        QCOMPARE(gewaehlt, m_meier);
    }

    // Cancel must give 0. Only the set of active articles is checked, not its order, so the list
    // is sorted before it is compared.
    void artikelNurAktive() {
        QStringList bezeichnungen;
        QString titel;
        const int gewaehlt = auswaehlen(tDetailTyp::tdt_Artikel, [&](TForm_Auswahl *a) {
            titel = a->windowTitle();
            bezeichnungen = spalte(a, "bezeichnung");
            QCOMPARE(a->Grid_1->activeView(), a->View_Artikel_);
            a->Button_Cancel->click();
        });
        QCOMPARE(titel, QString("Artikelauswahl"));
        bezeichnungen.sort();
        QCOMPARE(bezeichnungen, (QStringList{"Dübel", "Schraube"}));
        QCOMPARE(gewaehlt, 0);
    }

    // The two ways out without a pick: the Cancel button, and close() on the window for the
    // "Schliessfeld" row.
    void ohneAuswahlNull_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Abbrechen") << "Abbrechen";
        QTest::newRow("Schließfeld") << "Schliessfeld";
    }
    // A highlighted row alone is not a pick. Row 0 is focused, yet both ways out must give 0 and
    // show no message.
    void ohneAuswahlNull() {
        QFETCH(QString, weg);
        MessageRecorder rec;
        const int gewaehlt = auswaehlen(tDetailTyp::tdt_kunden, [weg](TForm_Auswahl *a) {
            a->View_Kunden_->focusRow(0);
            if (weg == "Abbrechen")
                a->Button_Cancel->click();
            else
                a->close();
        });
        QCOMPARE(gewaehlt, 0);
        QVERIFY(rec.messages.isEmpty()); // no close question: nothing was edited
    }

    // "Speichern" and Enter pick the highlighted row, as a double-click does.
    void hervorgehobeneZeile_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Speichern") << "Speichern";
        QTest::newRow("Enter im Gitter") << "Enter";
        QTest::newRow("Enter im Suchfeld") << "Suchfeld";
    }
    void hervorgehobeneZeile() {
        QFETCH(QString, weg);
        MessageRecorder rec;
        const int gewaehlt = auswaehlen(tDetailTyp::tdt_kunden, [weg](TForm_Auswahl *a) {
            QTreeView *baum = a->View_Kunden_->treeView();
            // The tree needs focus so the Down and Return key clicks reach it.
            baum->setFocus();
            QTest::keyClick(baum, Qt::Key_Down); // from "Bauer" to "Meier"
            // currentRecord is used as an index into the data set's name column. This confirms the
            // highlight sits on Meier's data row before any of the three ways submits it.
            QCOMPARE(spalte(a, "name").value(a->View_Kunden_->currentRecord()), QString("Meier"));
            if (weg == "Speichern")
                a->Button_OK->click();
            else if (weg == "Enter")
                QTest::keyClick(baum, Qt::Key_Return);
            else
                QTest::keyClick(a->View_Kunden_->findEdit(), Qt::Key_Enter);
        });
        QCOMPARE(gewaehlt, m_meier);
        QVERIFY(rec.messages.isEmpty());
    }

    // A row deleted elsewhere after the list was read is not picked: one German
    // box naming it, the picker stays open with the list read again.
    void geloeschteZeile_data() {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("anlegen");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Kunde") << int(tDetailTyp::tdt_kunden)
                               << "insert into kunden (aktiv, name, vorname) values "
                                  "(1, 'Aaron', 'Eva') returning lfdnr"
                               << "name"
                               << "Der Kunde „Aaron Eva“ wurde inzwischen an einem anderen "
                                  "Arbeitsplatz gelöscht.";
        QTest::newRow("Artikel") << int(tDetailTyp::tdt_Artikel)
                                 << "insert into artikel (aktiv, bezeichnung) values "
                                    "(1, 'Anker') returning lfdnr"
                                 << "bezeichnung"
                                 << "Der Artikel „Anker“ wurde inzwischen an einem anderen "
                                    "Arbeitsplatz gelöscht.";
    }
    void geloeschteZeile() {
        QFETCH(int, typ);
        QFETCH(QString, anlegen);
        QFETCH(QString, feld);
        QFETCH(QString, meldung);
        // The type travels through the data table as an int and is cast back here.
        const tDetailTyp art = static_cast<tDetailTyp>(typ);
        const QString name = art == tDetailTyp::tdt_kunden ? "Aaron" : "Anker";
        const QString tabelle = art == tDetailTyp::tdt_kunden ? "kunden" : "artikel";
        QSqlQuery q(m_db);
        // The row is created before the picker opens, so it is in the list the picker reads.
        // RETURNING hands back its key for the later delete.
        QVERIFY(q.exec(anlegen) && q.next());
        const int neu = q.value(0).toInt();
        MessageRecorder rec;
        bool offen = false;
        QStringList danach;
        const int gewaehlt = auswaehlen(art, [&](TForm_Auswahl *a) {
            QSqlQuery weg(m_db);
            // This runs inside the modal loop, so the picker already holds the row in its list
            // when the row disappears from the table.
            QVERIFY(weg.exec(QString("delete from %1 where lfdnr = %2").arg(tabelle).arg(neu)));
            // Aaron and Anker match no other fixture row, so after the find text, row 0 is the
            // deleted row.
            a->Grid_1->activeView()->setFindText(name);
            a->Grid_1->activeView()->focusRow(0);
            a->Button_OK->click();
            // Both values are taken before Cancel. After the refused OK the picker must still be
            // open and its list read again without the deleted name.
            offen = a->isVisible();
            danach = spalte(a, feld);
            a->Button_Cancel->click();
        });
        QCOMPARE(gewaehlt, 0);
        QVERIFY(offen);
        // Exactly one message must appear. For a customer it names name and first name; for an
        // article it names the description.
        QCOMPARE(rec.texts(), QStringList{meldung});
        QVERIFY(!danach.isEmpty());
        QVERIFY(!danach.contains(name));
    }

    // A row without a key keeps the picker open.
    void zeileOhneSchluessel() {
        // The form is built directly, without the modal helper. It stays open, so every way of
        // picking can be tried in turn on the same rows.
        TForm_Auswahl a;
        a.datenlesen(tDetailTyp::tdt_kunden);
        // Replaces the read rows with two rows whose keys are 0 and null. No double-click, Enter
        // or OK may pick either of them.
        a.DS_Auswahl->setRows({"lfdnr", "name"}, {{0, "Leer"}, {QVariant(), "Null"}});
        a.show();
        doppelklick(a.View_Kunden_, 0);
        doppelklick(a.View_Kunden_, 1);
        QTest::keyClick(a.View_Kunden_->treeView(), Qt::Key_Return);
        a.Button_OK->click();
        QVERIFY(a.isVisible());
        QCOMPARE(RReturnValues.lfdnr, 0);
    }

    // A width set in customer mode must survive into the next customer run. It must not carry over
    // to articles, whose ArtNr keeps 150. Both layouts sit in one file as sections named after the
    // views.
    void getrennteLayouts() {
        auswaehlen(tDetailTyp::tdt_kunden, [](TForm_Auswahl *a) {
            a->View_Kunden_->setColumnWidth(a->View_Kunden_->columnByField("Name"), 321);
            a->Button_Cancel->click();
        });
        int kunden = 0, artikel = 0;
        // No button is pressed here; the isVisible guard in auswaehlen rejects the picker after
        // the width is read.
        auswaehlen(tDetailTyp::tdt_kunden, [&](TForm_Auswahl *a) {
            kunden = a->View_Kunden_->columnWidth(a->View_Kunden_->columnByField("Name"));
        });
        auswaehlen(tDetailTyp::tdt_Artikel, [&](TForm_Auswahl *a) {
            artikel = a->View_Artikel_->columnWidth(a->View_Artikel_->columnByField("ArtNr"));
        });
        QCOMPARE(kunden, 321);
        QCOMPARE(artikel, 150);
        IniDatei datei(RLWL.INI + "Form_Auswahl.ini");
        QVERIFY(datei.sectionExists("View_Kunden_"));
        QVERIFY(datei.sectionExists("View_Artikel_"));
    }

    // Articles: no grouping offered, the description takes the width the fixed
    // columns leave; customers: every header centred.
    void ansichten() {
        auswaehlen(tDetailTyp::tdt_Artikel, [](TForm_Auswahl *a) {
            GridView *v = a->View_Artikel_;
            // Waits until the shown dialog has reached its layout width before any widths are
            // compared.
            QTRY_VERIFY(v->treeView()->viewport()->width() > 600);
            // Sums the widths of the visible columns in display order. The sum must equal the
            // viewport width, so the columns exactly fill it.
            const auto breiten = [v] {
                int summe = 0;
                for (int s : v->visibleColumnsInOrder())
                    summe += v->columnWidth(s);
                return summe;
            };
            QCOMPARE(breiten(), v->treeView()->viewport()->width());
            for (const auto &[feld, breite] :
                 {std::pair{"ArtNr", 150}, std::pair{"Einheit", 100}, std::pair{"PreisVK", 100}})
                QCOMPARE(v->columnWidth(v->columnByField(feld)), breite);
            // Widening the dialog by 200 must all go to Bezeichnung: with ArtNr 150, Einheit 100
            // and PreisVK 100 fixed, a Bezeichnung of 400 becomes 600. The sum must still match
            // the viewport.
            const int bezeichnung = v->columnWidth(v->columnByField("Bezeichnung"));
            a->resize(a->width() + 200, a->height());
            QTRY_COMPARE(v->columnWidth(v->columnByField("Bezeichnung")), bezeichnung + 200);
            QCOMPARE(breiten(), v->treeView()->viewport()->width());
            // The menu is owned here through unique_ptr. None of its entries may contain
            // "gruppier", which covers every grouping entry.
            std::unique_ptr<QMenu> menue(v->createHeaderMenu(v->columnByField("Einheit"), a));
            for (QAction *eintrag : menue->actions())
                QVERIFY2(!eintrag->text().contains("gruppier"), qPrintable(eintrag->text()));
            a->Button_Cancel->click();
        });
        auswaehlen(tDetailTyp::tdt_kunden, [](TForm_Auswahl *a) {
            GridView *v = a->View_Kunden_;
            // Every visible customer column's header alignment, as read from the proxy, must be
            // exactly AlignCenter.
            for (int s : v->visibleColumnsInOrder())
                QCOMPARE(v->proxy()->headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                         int(Qt::AlignCenter));
            a->Button_Cancel->click();
        });
    }

    // Renaming aktiv breaks the picker's query, so datenlesen must throw MerovinFehler before the
    // form is shown. The column is renamed back so the table keeps its shape.
    void abfrageFehler() {
        TestDatabase::runSql(m_db, "alter table artikel rename column aktiv to aktiv_x");
        TForm_Auswahl a;
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, a.datenlesen(tDetailTyp::tdt_Artikel));
        QVERIFY(!a.isVisible());
        TestDatabase::runSql(m_db, "alter table artikel rename column aktiv_x to aktiv");
    }

    // The database is dropped only when the test server is available.
    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop("t_auswahl");
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need. The .moc include below builds the
// Q_OBJECT class defined in this file.
QTEST_MAIN(TestAuswahl)
#include "tst_auswahl.moc"
