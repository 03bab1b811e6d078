// The document editor and the creation dialog on a real server, driven
// offscreen through their own widgets: the draft question, saving in one
// transaction, an invoice finalised elsewhere, the position buttons, the VAT
// kind, captions; finalising, drafts, used-up numbers and cancelled corrections.

#include "core/Data_Global.h"
#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Format.h"
#include "core/Global.h"
#include "framework/ShowModal_Util.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "platform/DatensatzBindung.h"
#include "platform/GridNavigator.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"
#include "platform/LookupCombo.h"
#include "platform/ZahlEdit.h"
#include "records/AuftragUtil.h"
#include "records/Auftrag_Modal.h"
#include "records/Module.h"
#include "tests/db/DbTest.h"
#include "tests/gui/ReportFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Proxy.h"
#include "tests/support/Tastatur.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/XdgEmailRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <sched.h>
#include <sys/mount.h>

namespace {

// Name of the scratch database that initTestCase creates and cleanupTestCase drops; the helper
// threads connect to it under connection names of their own.
const QString kDb = QStringLiteral("t_beleg_editor");

// Acts once on the first shown modal dialog of type T (nested dialogs included).
template <class T> void beiModal(std::function<void(T *)> tun) {
    // Polls every 10 ms from the event loop, so it must be started before the blocking call that
    // shows the dialog. It keeps polling until a visible modal widget of type T is active; the
    // timer lives on the heap and belongs to no window.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, tun] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped and scheduled for deletion before tun runs, so it acts only once even when tun
        // opens further modal loops or arms another beiModal.
        timer->stop();
        timer->deleteLater();
        // tun may close and destroy the dialog; the guarded pointer turns null then, so reject is
        // never called on a freed widget.
        QPointer<T> offen(dialog);
        tun(dialog);
        if (offen && offen->isVisible()) // a failed check must not leave it waiting
            offen->reject();
    });
    timer->start(10);
}

// Closes the next modal window that is none of the system's dialogs (the preview).
void vorschauSchliessen() {
    // Same polling as beiModal, but it takes the first visible modal widget that is not a
    // TForm_Modal_Basis, so the editor and the creation dialog stay open and only a window such as
    // the preview is closed.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || qobject_cast<TForm_Modal_Basis *>(w))
            return;
        timer->stop();
        timer->deleteLater();
        w->close();
    });
    timer->start(10);
}

// Types into a number edit as a user would, replacing its text.
void tippen(ZahlEdit *edit, const QString &text) {
    // clear() first, so the typed text replaces the old value instead of being inserted at the
    // cursor.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Searches all descendants by object name; returns null when no widget of type W carries that
// name.
template <class W> W *feld(QWidget *form, const QString &name) {
    return form->findChild<W *>(name);
}

// The Bezeichnung of each highlighted position, of the current one and what the memo shows.
QStringList markiert(TForm_Auftrag_Modal *e) {
    // The highlighted texts come from view rows, while currentRecord is a model row mapped back
    // through the proxy, so any mismatch between highlight, current row and memo shows up as
    // differing entries in the result.
    GridView *v = e->View_Posi_;
    const int spalte = v->columnByField("Bezeichnung");
    QStringList texte;
    for (int zeile : v->selectedRowIndexes())
        texte << v->viewRow(zeile).siblingAtColumn(spalte).data().toString();
    const QModelIndex aktuell = v->proxy()->indexOfSourceRow(v->currentRecord(), spalte);
    return texte << "aktuell: " + aktuell.data().toString()
                 << "Memo: " + e->Memo_Bezeichnung->toPlainText();
}

// The result markiert gives when exactly one row, the current one, is highlighted and the memo
// shows its text.
QStringList nurMarkiert(const QString &bezeichnung) {
    return {bezeichnung, "aktuell: " + bezeichnung, "Memo: " + bezeichnung};
}

// Clicks the centre of the row's Bezeichnung cell on the viewport, so selection and current row
// change as they do for a user.
void zeileKlicken(GridView *v, int zeile) {
    QTreeView *baum = v->treeView();
    const QModelIndex i = v->viewRow(zeile).siblingAtColumn(v->columnByField("Bezeichnung"));
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, baum->visualRect(i).center());
}

// Opens the cell editor of a position's column, as a double-click does.
ZahlEdit *zelleOeffnen(TForm_Auftrag_Modal *e, int zeile, const QString &feldName) {
    // The model row is mapped to a proxy index first, since the tree view works on proxy indexes;
    // focus and current index are set before edit(), as a double-click would leave them.
    QTreeView *baum = e->View_Posi_->treeView();
    const QModelIndex i =
        e->View_Posi_->proxy()->indexOfSourceRow(zeile, e->View_Posi_->columnByField(feldName));
    baum->setFocus();
    baum->setCurrentIndex(i);
    baum->edit(i);
    // Only a ZahlEdit is returned; a text column's editor or a cell that did not open gives null.
    // Selecting all makes typing replace the value.
    auto *editor = qobject_cast<ZahlEdit *>(baum->indexWidget(i));
    if (editor)
        editor->selectAll();
    return editor;
}

// Enter in a cell editor, as a person presses it: the grid takes the value once the key is done.
void zelleAbschliessen(ZahlEdit *editor) {
    // The grid destroys the editor once it has taken the value, which clears the guarded pointer;
    // QTRY_VERIFY waits for that and fails the test when it does not happen.
    QPointer<ZahlEdit> offen(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!offen);
}

// Reads the number edit's value and formats it with two decimals in German notation, e.g. 40
// becomes "40,00".
QString betrag(QWidget *form, const QString &name) {
    return Dezimal::aus(feld<ZahlEdit>(form, name)->wert())->deutsch(2);
}

using PosiBefehl = TForm_Auftrag_Modal::PosiBefehl;
// All four position commands, for loops that check or press every button.
constexpr PosiBefehl PosiBefehle[] = {PosiBefehl::Hinzufuegen, PosiBefehl::Loeschen,
                                      PosiBefehl::NachOben, PosiBefehl::NachUnten};

// While it lives, an article picker that opens picks `artikel`; `geoeffnet` counts them.
std::unique_ptr<QTimer> artikelWaehlen(int artikel, int &geoeffnet) {
    // Unlike beiModal it keeps running and answers each picker that opens while the returned
    // pointer lives; destroying the pointer stops it. Any visible modal TForm_Modal_Basis other
    // than the editor counts as a picker. geoeffnet is captured by reference and must outlive the
    // timer.
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [artikel, &geoeffnet] {
        auto *auswahl = qobject_cast<TForm_Modal_Basis *>(QApplication::activeModalWidget());
        if (!auswahl || !auswahl->isVisible() || qobject_cast<TForm_Auftrag_Modal *>(auswahl))
            return;
        ++geoeffnet;
        // The picked article goes into RReturnValues before the picker is accepted.
        RReturnValues.lfdnr = artikel;
        auswahl->accept();
    });
    timer->start(10);
    return timer;
}

// The cell of a position's column where the grid shows it.
QPoint zellPunkt(TForm_Auftrag_Modal *e, int zeile, const QString &feldName) {
    // Scrolls the cell into view first, so the centre of its visual rectangle is a point inside
    // the viewport that a click can reach.
    QTreeView *baum = e->View_Posi_->treeView();
    const QModelIndex i =
        e->View_Posi_->proxy()->indexOfSourceRow(zeile, e->View_Posi_->columnByField(feldName));
    baum->scrollTo(i);
    return baum->visualRect(i).center();
}

// Non-null only while a cell editor is open on that cell.
QWidget *offeneZelle(TForm_Auftrag_Modal *e, int zeile, const QString &feldName) {
    const QModelIndex i =
        e->View_Posi_->proxy()->indexOfSourceRow(zeile, e->View_Posi_->columnByField(feldName));
    return e->View_Posi_->treeView()->indexWidget(i);
}

// The display text as the grid formats it, e.g. "70,00 €" for a price, not the stored value.
QString zellText(TForm_Auftrag_Modal *e, int zeile, const QString &feldName) {
    return e->View_Posi_->proxy()
        ->indexOfSourceRow(zeile, e->View_Posi_->columnByField(feldName))
        .data()
        .toString();
}

} // namespace

// Each test starts from empty document tables (see init), while the customer, article, parameters
// and connections made in initTestCase last for the whole run. Most tests open an editor or dialog
// through a blocking call and act on it from a beiModal callback inside the modal loop; others
// build the form directly and drive it without a loop.
class TestBelegEditor : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    // A second session on the same database: rows it locks, deletes or finalises look to the
    // program like another workstation's work.
    QSqlDatabase anderer; // another user's connection
    // Root of the INI, TEMP and USER folders set in initTestCase; removed together with the
    // object.
    QTemporaryDir m_home;
    // Keys of the customer and the article inserted once in initTestCase; init's TRUNCATE leaves
    // their tables alone.
    int m_kunde = 0;
    int m_artikel = 0;

public:
    // Set by main before the tests run; only pdfFehltBeimErstellen needs it.
    bool m_eigeneMounts = false;

private:
    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        return dbtest::value(db, sql, binds);
    }
    void sql(const QString &text, const QVariantList &binds = {}) { dbtest::run(db, text, binds); }

    // Inserts a document whose totals match its three positions of 1 × 10: Summe 30, VAT 19 % =
    // 5,70, Brutto 35,70. An empty rArt binds a typed null string, so r_art is stored as NULL; a
    // null nummer leaves the document unnumbered. Returns the new lfdnr.
    int beleg(const QString &art, const QString &rArt, int status, const QVariant &nummer) {
        const int id =
            wert("INSERT INTO auftrag (art, r_art, status, nummer, kunde, name, mail, summe, "
                 "netto, mwst, mwst_satz, mwst_wert, brutto, rabatt_satz) VALUES (?, ?, ?, ?, ?, "
                 "'Erika Muster', 'erika@example.org', 30, 30, 1, 19.0, 5.70, 35.70, 0) "
                 "RETURNING lfdnr",
                 {art, rArt.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : rArt, status,
                  nummer, m_kunde})
                .toInt();
        // Positions 1 to 3, named "Leistung 1" to "Leistung 3", which posiReihe and markiert
        // compare against.
        for (int nr = 1; nr <= 3; ++nr)
            sql("INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, gpreis, "
                "bezeichnung) VALUES (?, ?, 'Stk', 1, 10, 10, ?)",
                {id, nr, QString("Leistung %1").arg(nr)});
        return id;
    }

    // Bezeichnungen in posnr order, comma-joined, e.g. "Leistung 1,Leistung 2,Leistung 3"; with no
    // positions the aggregate is NULL and the result an empty string.
    QString posiReihe(int id) {
        return wert("SELECT string_agg(bezeichnung, ',' ORDER BY posnr) FROM auftrag_posi "
                    "WHERE auflfdnr = ?",
                    {id})
            .toString();
    }

    // An order with the positions 12,5 x 42,50 and 3 x 7,35 and the server's totals.
    int auftragMitZweiPositionen() {
        // The positions are inserted without gpreis, and the server task fills it and the totals:
        // 12,5 × 42,50 = 531,25 plus 3 × 7,35 = 22,05 gives Summe 553,30. With the first quantity
        // at 20 it becomes 850,00 + 22,05 = 872,05, the value the tests expect.
        const int id = wert("INSERT INTO auftrag (art, status, nummer, kunde, name, mwst, "
                            "mwst_satz, rabatt_satz) VALUES ('A', 1, 2610009, ?, 'Muster', 1, "
                            "19.0, 0) RETURNING lfdnr",
                            {m_kunde})
                           .toInt();
        sql("INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, bezeichnung) "
            "VALUES (?, 1, 'Std', 12.5, 42.50, 'Arbeit'), (?, 2, 'Stk', 3, 7.35, 'Dübel')",
            {id, id});
        sql("SELECT * FROM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => ?)", {id});
        return id;
    }

    // The stored Summe, then "t" when it and Netto and Brutto follow from the stored positions.
    QString summenStimmen(int id) {
        // The server prints a Boolean as "true" or "false"; only true is shortened, so a
        // consistent order reads e.g. "872.0500/t" and an inconsistent one ends in "false". A
        // document without positions yields no joined row and gives an empty string.
        return wert("SELECT a.summe::text || '/' || (a.summe = sum(p.gpreis) AND "
                    "a.netto = a.summe - a.rabatt_wert - a.abschlag AND "
                    "a.mwst_wert = round(a.netto * a.mwst_satz / 100, 2) AND "
                    "a.brutto = a.netto + a.mwst_wert AND bool_and(p.gpreis = "
                    "round(p.menge * p.preis, 2)))::text "
                    "FROM auftrag a JOIN auftrag_posi p ON p.auflfdnr = a.lfdnr "
                    "WHERE a.lfdnr = ? GROUP BY a.lfdnr",
                    {id})
            .toString()
            .replace("true", "t");
    }

    // Writes through the proxy in EditRole, as a finished cell edit would, without opening an
    // editor; the QVERIFY fails the calling test when setData refuses the value.
    static void zelleSetzen(TForm_Auftrag_Modal *e, int zeile, const QString &feld,
                            const QString &wert) {
        GridProxy *p = e->View_Posi_->proxy();
        QVERIFY(p->setData(p->indexOfSourceRow(zeile, e->View_Posi_->columnByField(feld)), wert,
                           Qt::EditRole));
    }

    static void mengeSetzen(TForm_Auftrag_Modal *e, int zeile, const QString &menge) {
        zelleSetzen(e, zeile, "Menge", menge);
    }

    // Workstation B finalises the invoice on a connection of its own and holds its
    // transaction open while `handeln` runs here; B commits once the program's
    // connection waits for B's lock (or `handeln` has returned without waiting).
    void waehrendErstellung(int id, const std::function<void()> &handeln) {
        // Backend process id of the program's connection, which thread B watches in pg_locks.
        const int programm = wert("SELECT pg_backend_pid()").toInt();
        std::atomic<bool> gesperrt{false};
        std::atomic<bool> fertig{false};
        // Thread B runs the finalisation inside an open transaction, so its row locks stay held.
        // It commits as soon as the program's backend has an ungranted lock, handeln is done, or
        // 30 s have passed.
        std::unique_ptr<QThread> b(QThread::create([&] {
            {
                // Both connections are opened in the thread that uses them, as QSqlDatabase
                // requires; v holds the transaction and blick only watches the lock table.
                QSqlDatabase v = TestDatabase::connect(kDb, "erstellung_b");
                QSqlDatabase blick = TestDatabase::connect(kDb, "erstellung_blick");
                v.transaction();
                dbtest::call(v, "sp_rechnung", "Rechnung_erstellen", {{"relfdnr", id}});
                // Set only after the finalisation call, so handeln never starts before B holds its
                // locks.
                gesperrt = true;
                QDeadlineTimer frist(30000);
                while (!fertig && !frist.hasExpired() &&
                       sqlValue(blick,
                                "SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted",
                                {programm})
                               .toInt() == 0)
                    QThread::msleep(20);
                v.commit();
            }
            // Removed after the inner block has destroyed both handles, since removeDatabase
            // expects no copy of the connection to remain.
            QSqlDatabase::removeDatabase("erstellung_b");
            QSqlDatabase::removeDatabase("erstellung_blick");
        }));
        b->start();
        // Sleeps without processing events; only B's progress ends the wait.
        while (!gesperrt)
            QThread::msleep(5);
        // When handeln blocks on B's lock, B sees the wait and commits, which lets handeln go on
        // against the finalised document.
        handeln();
        fertig = true;
        // Joins B, which commits at the latest now that fertig is set.
        b->wait();
    }

private slots:
    // Prepares the shared state once: a fresh database, the second connection, private program
    // folders, a parameter row with 19 % VAT and a logo, one customer, one article and the lookup
    // module.
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        anderer = TestDatabase::connect(kDb, "anderer");
        QVERIFY(anderer.isOpen());
        // Folder paths end in a slash, since file names are appended to them directly, as in
        // RLWL.TEMP + "Rechnung_…".
        RLWL.INI = m_home.filePath("INI") + "/";
        RLWL.TEMP = m_home.filePath("TEMP") + "/";
        RLWL.USER = m_home.filePath("USER") + "/";
        QVERIFY(QDir().mkpath(RLWL.INI) && QDir().mkpath(RLWL.TEMP) && QDir().mkpath(RLWL.USER));
        RGlobal.Version = "1.0.0.1";
        // Exactly one parameter row afterwards; its 19 % is the rate beleg's totals assume, and
        // mwstArtZweiDannEins sets 7 % only for its own run.
        sql("DELETE FROM mrv_parameter");
        sql("INSERT INTO mrv_parameter (firma, absender, mwstsatz, logo) "
            "VALUES ('Muster Bau GmbH', 'Muster Bau GmbH, Musterstadt', 19.0, ?)",
            {ReportFixture::logo()});
        // The customer has VAT kind 1 and a mail address; beleg and auftragMitZweiPositionen point
        // every document at it.
        m_kunde = wert("INSERT INTO kunden (aktiv, name, mail, mwst) VALUES (1, 'Muster', "
                       "'kunde@example.org', 1) RETURNING lfdnr")
                      .toInt();
        m_artikel = wert("INSERT INTO artikel (aktiv, bezeichnung, artnr, preisvk, einheit) "
                         "VALUES (1, 'Dübel', 'D1', 0.30, 'Stk') RETURNING lfdnr")
                        .toInt();
        // A global set here and cleared in cleanupTestCase after the cached editors are released.
        DM_Lookup = new TDM_Lookup(nullptr);
        Module_Registrieren();
    }

    // Releases the cached editors of both kinds first, then the lookup module, then the
    // connections, and finally drops the database.
    void cleanupTestCase() {
        ShowModal_Freigeben(tDetailTyp::tdt_Auftrag);
        ShowModal_Freigeben(tDetailTyp::tdt_Rechnung);
        delete DM_Lookup;
        DM_Lookup = nullptr;
        // Each handle is replaced by an empty one before removeDatabase or drop, so no open copy
        // of a connection remains.
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        db = QSqlDatabase();
        TestDatabase::drop(kDb);
    }

    void init() {
        // RESTART IDENTITY makes each test's first document lfdnr 1 again; customers, articles and
        // parameters stay.
        sql("TRUNCATE auftrag, auftrag_posi, dokumente RESTART IDENTITY");
        // TEMP is emptied and remade, so a PDF from an earlier test cannot be found by a later
        // test's check of the folder.
        QDir(RLWL.TEMP).removeRecursively();
        QVERIFY(QDir().mkpath(RLWL.TEMP));
    }

    // ---- the editor

    void entwurfSchliessen_data() {
        QTest::addColumn<bool>("loeschen");
        QTest::newRow("Ja löscht") << true;
        QTest::newRow("Nein behält") << false;
    }

    // An unchanged, unnumbered draft opened with "NewRE" asks on Cancel whether to delete it; Yes
    // deletes the row and ShowModal_Detail returns false, No keeps it and returns true.
    void entwurfSchliessen() {
        QFETCH(bool, loeschen);
        MessageRecorder meldungen;
        meldungen.answers = {loeschen};
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) { e->Button_Cancel->click(); });
        QCOMPARE(ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, "NewRE"), !loeschen);
        QCOMPARE(meldungen.texts(), QStringList{"Rechnungsentwurf löschen?"});
        QCOMPARE(wert("SELECT count(*) FROM auftrag WHERE lfdnr = ?", {id}).toInt(),
                 loeschen ? 0 : 1);
    }

    void ueberschriftenUndBelegname_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rArt");
        QTest::addColumn<QVariant>("nummer");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<bool>("belegname");
        // Offers and orders share the order title; an unnumbered invoice shows "Rechnung: " with
        // nothing after it, and only the special kind S shows the document name field.
        QTest::newRow("Angebot") << "Q"
                                 << "" << QVariant(2610001) << "Auftrag: 2610001" << false;
        QTest::newRow("Auftrag") << "A"
                                 << "" << QVariant(2610002) << "Auftrag: 2610002" << false;
        QTest::newRow("Entwurf") << "R"
                                 << "R" << QVariant() << "Rechnung: " << false;
        QTest::newRow("Sonderrechnung") << "R"
                                        << "S" << QVariant() << "Rechnung: " << true;
        QTest::newRow("Schlussrechnung")
            << "R"
            << "R" << QVariant(2630001) << "Rechnung: 2630001" << false;
    }

    void ueberschriftenUndBelegname() {
        QFETCH(QString, art);
        QFETCH(QString, rArt);
        QFETCH(QVariant, nummer);
        QFETCH(QString, titel);
        QFETCH(bool, belegname);
        MessageRecorder meldungen;
        // Numbered rows are stored with status 4, unnumbered ones with status 1.
        const int id = beleg(art, rArt, nummer.isNull() ? 1 : 4, nummer);
        // Only art R opens as an invoice; Q and A open as orders.
        const tDetailTyp typ = art == "R" ? tDetailTyp::tdt_Rechnung : tDetailTyp::tdt_Auftrag;
        bool geprueft = false;
        // The checks run inside the modal loop; geprueft proves afterwards that the callback ran
        // at all.
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QCOMPARE(e->windowTitle(), titel);
            QCOMPARE(e->li_BelegName->isVisible(), belegname);
            QCOMPARE(e->li_Art->isVisible(), art != "R");
            QCOMPARE(e->lg_RE->isVisible(), art == "R");
            QCOMPARE(feld<QLineEdit>(e, "Edit_Name")->accessibleName().isEmpty(), false);
            QCOMPARE(e->View_Posi_->recordCount(), 3);
            geprueft = true;
            e->Button_Cancel->click();
        });
        QVERIFY(!ShowModal_Detail(id, typ, {}));
        QVERIFY(geprueft);
    }

    // A quantity change shows every total at once; saving writes them with the position.
    void mengeAendernUndSpeichern() {
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610003);
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            // Row 0 goes from 1 × 10 to 2 × 10: Summe 20 + 10 + 10 = 40, VAT 19 % = 7,60, Brutto
            // 47,60, all shown before saving.
            mengeSetzen(e, 0, "2");
            QCOMPARE(feld<ZahlEdit>(e, "Edit_Summe")->wert().toString(), QString("40.0000"));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_Brutto")->wert())->deutsch(2),
                     QString("47,60"));
            // OK saves and closes, so ShowModal_Detail returns true.
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        QCOMPARE(wert("SELECT summe::text || '/' || mwst_wert::text || '/' || brutto::text FROM "
                      "auftrag WHERE lfdnr = ?",
                      {id})
                     .toString(),
                 QString("40.0000/7.6000/47.6000"));
        QCOMPARE(
            wert("SELECT gpreis::text FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 1", {id})
                .toString(),
            QString("20.0000"));
        QVERIFY(meldungen.messages.isEmpty());
    }

    void mwstArtZweiDannEins() {
        MessageRecorder meldungen;
        meldungen.answers = {true}; // closing without saving the chosen kind
        const int id = beleg("A", "", 1, 2610004);
        beiModal<TForm_Auftrag_Modal>([this](TForm_Auftrag_Modal *e) {
            LookupCombo *art = e->Edit_MwSt;
            // Picks the entry whose text starts with the kind's key; activated is emitted by hand
            // because setCurrentIndex alone does not emit it as a user's choice would.
            const auto waehlen = [art](const QString &schluessel) {
                const int i = art->findText(schluessel, Qt::MatchStartsWith);
                QVERIFY(i >= 0);
                art->setCurrentIndex(i);
                emit art->activated(i);
            };
            // Kind 2 leaves no VAT: the rate shows as zero, the VAT amount is zero and Brutto
            // equals Netto.
            waehlen("2");
            QCOMPARE(e->Edit_MwSt_Satz->text(), e->Edit_MwSt_Satz->anzeige(Dezimal()));
            QVERIFY(Dezimal::aus(feld<ZahlEdit>(e, "Edit_MwSt_Wert")->wert())->istNull());
            QCOMPARE(feld<ZahlEdit>(e, "Edit_Brutto")->wert(),
                     feld<ZahlEdit>(e, "Edit_Netto")->wert());
            // Changed on the server while the editor is open: choosing kind 1 reads the rate anew,
            // 7 % of 30 = 2,10.
            sql("UPDATE mrv_parameter SET mwstsatz = 7.0");
            waehlen("1");
            QCOMPARE(Dezimal::aus(e->Edit_MwSt_Satz->wert())->text(), QString("7.0"));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_MwSt_Wert")->wert())->deutsch(2),
                     QString("2,10"));
            e->Button_Cancel->click();
        });
        QVERIFY(!ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        // Restored once the editor has closed, so later tests see 19 % again.
        sql("UPDATE mrv_parameter SET mwstsatz = 19.0");
        QCOMPARE(wert("SELECT mwst FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 1);
    }

    void loeschenNeinUndErsteNachOben() {
        MessageRecorder meldungen;
        // The delete question is answered No, so all three positions stay.
        meldungen.answers = {false};
        const int id = beleg("A", "", 1, 2610005);
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            e->View_Posi_->setCurrentRecord(0);
            e->Posi_Knopf(PosiBefehl::Loeschen)->click();
            QCOMPARE(e->View_Posi_->recordCount(), 3);
            // Moving the first row up changes nothing: it stays current at row 0.
            e->Posi_Knopf(PosiBefehl::NachOben)->click();
            QCOMPARE(e->View_Posi_->currentRecord(), 0);
            e->Button_Cancel->click();
        });
        // The result is not checked; only the message and the stored order matter here.
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
        QCOMPARE(meldungen.texts(), QStringList{"Position löschen?"});
        QCOMPARE(posiReihe(id), QString("Leistung 1,Leistung 2,Leistung 3"));
    }

    // ---- the current position

    // What is highlighted is what the buttons act on, after a move and after a delete.
    void verschiebenDannLoeschen() {
        MessageRecorder meldungen;
        // One Yes for each of the two delete questions.
        meldungen.answers = {true, true};
        const int id = beleg("A", "", 1, 2610020);
        // Gives each position a distinct name by its posnr: 1 Fliesen verlegen, 2 Anfahrt, 3
        // Silikonfuge.
        sql("UPDATE auftrag_posi SET bezeichnung = (ARRAY['Fliesen verlegen', 'Anfahrt', "
            "'Silikonfuge'])[posnr] WHERE auflfdnr = ?",
            {id});
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            zeileKlicken(e->View_Posi_, 1);
            QCOMPARE(markiert(e), nurMarkiert("Anfahrt"));
            // After the move the order is Anfahrt, Fliesen verlegen, Silikonfuge, and Anfahrt
            // stays highlighted.
            e->Posi_Knopf(PosiBefehl::NachOben)->click();
            QCOMPARE(markiert(e), nurMarkiert("Anfahrt"));
            // Deleting the first row makes the row that followed it, Fliesen verlegen, current;
            // deleting that one leaves Silikonfuge.
            e->Posi_Knopf(PosiBefehl::Loeschen)->click();
            QCOMPARE(markiert(e), nurMarkiert("Fliesen verlegen"));
            e->Posi_Knopf(PosiBefehl::Loeschen)->click();
            QCOMPARE(markiert(e), nurMarkiert("Silikonfuge"));
            e->Button_Cancel->click();
        });
        // The deletions are already stored, so the editor ends with true although it was
        // cancelled, and only Silikonfuge remains.
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        QCOMPARE(posiReihe(id), QString("Silikonfuge"));
    }

    // An added position is the current one, highlighted, whatever was highlighted before;
    // the cached editor opens the next document on its first position.
    void hinzuDannNaechsterBeleg() {
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610021);
        const int artikel = m_artikel;
        beiModal<TForm_Auftrag_Modal>([artikel](TForm_Auftrag_Modal *e) {
            zeileKlicken(e->View_Posi_, 0);
            QCOMPARE(markiert(e), nurMarkiert("Leistung 1"));
            // Armed inside the editor's callback before the click, so it answers the article
            // picker that the + button opens within this loop.
            beiModal<TForm_Modal_Basis>([artikel](TForm_Modal_Basis *auswahl) {
                RReturnValues.lfdnr = artikel;
                auswahl->accept();
            });
            e->Posi_Knopf(PosiBefehl::Hinzufuegen)->click();
            // The added position is the picked article, named Dübel.
            QCOMPARE(markiert(e), nurMarkiert("Dübel"));
            e->Button_Cancel->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        const int zweiter = beleg("A", "", 1, 2610022);
        // The same editor object serves the next document; the check shows that it starts on row
        // 0, not on the row left current before.
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            QCOMPARE(markiert(e), nurMarkiert("Leistung 1"));
            e->Button_Cancel->click();
        });
        // Closed without changes, so false.
        QVERIFY(!ShowModal_Detail(zweiter, tDetailTyp::tdt_Auftrag, {}));
    }

    // ---- typing

    // The totals follow every keystroke in a cell, before Enter; Escape puts them back.
    void summeBeimTippen() {
        MessageRecorder meldungen;
        meldungen.answers = {true};
        const int id = beleg("A", "", 1, 2610023);
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            // Row 0 holds 1 × 10; the cell opens with its text selected, so the first key replaces
            // it.
            ZahlEdit *menge = zelleOeffnen(e, 0, "Menge");
            QVERIFY(menge);
            // "2" gives 2 × 10 + 10 + 10 = 40,00 and Brutto 47,60 while the cell is still open.
            QTest::keyClicks(menge, "2");
            QCOMPARE(betrag(e, "Edit_Summe"), QString("40,00"));
            QCOMPARE(betrag(e, "Edit_Brutto"), QString("47,60"));
            // An unfinished "2," leaves the totals at their last valid value.
            QTest::keyClicks(menge, ",");
            QCOMPARE(betrag(e, "Edit_Summe"), QString("40,00"));
            QCOMPARE(menge->text(), QString("2,"));
            // "2,05" gives 20,50 + 20 = 40,50, shown in the summary field and in the grid's
            // footer.
            QTest::keyClicks(menge, "05");
            QCOMPARE(betrag(e, "Edit_Summe"), QString("40,50"));
            QCOMPARE(
                e->View_Posi_->proxy()->footerText(e->View_Posi_->columnByName("View_Posi_Summe")),
                QString("40,50 ") + Format::Waehrungssymbol());
            // Escape drops the cell's text, and the totals return to the stored 30,00.
            QTest::keyClick(menge, Qt::Key_Escape);
            QCOMPARE(betrag(e, "Edit_Summe"), QString("30,00"));
            menge = zelleOeffnen(e, 1, "Preis");
            QVERIFY(menge);
            // 12,345 × 1 gives a position total of 12,35, so 10 + 12,35 + 10 = 32,35.
            QTest::keyClicks(menge, "12,345");
            QCOMPARE(betrag(e, "Edit_Summe"), QString("32,35")); // 12,345 rounds as the server does
            zelleAbschliessen(menge);
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        // The stored price keeps all four places, 12.3450, while Summe carries the rounded 12,35.
        QCOMPARE(wert("SELECT string_agg(menge || '×' || preis, ',' ORDER BY posnr) || '/' || "
                      "(SELECT summe FROM auftrag WHERE lfdnr = ?) FROM auftrag_posi "
                      "WHERE auflfdnr = ?",
                      {id, id})
                     .toString(),
                 QString("1.00×10.0000,1.00×12.3450,1.00×10.0000/32.3500"));
    }

    // A price typed with a dot is read as a person means it.
    void preisMitPunkt_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("preis");
        // "12.5" is read as twelve and a half, "1.250" as one thousand two hundred and fifty.
        QTest::newRow("Dezimalpunkt") << "12.5"
                                      << "12.5000";
        QTest::newRow("Tausenderpunkt") << "1.250"
                                        << "1250.0000";
    }
    void preisMitPunkt() {
        QFETCH(QString, getippt);
        QFETCH(QString, preis);
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610024);
        beiModal<TForm_Auftrag_Modal>([getippt](TForm_Auftrag_Modal *e) {
            ZahlEdit *zelle = zelleOeffnen(e, 0, "Preis");
            QVERIFY(zelle);
            QTest::keyClicks(zelle, getippt);
            zelleAbschliessen(zelle);
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        QCOMPARE(wert("SELECT preis::text FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 1", {id})
                     .toString(),
                 preis);
        // No box at all, neither while typing nor on saving.
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // A value is refused where an amount of the document would leave its column, with a
    // German word naming the field once it is left; what stays is saved without the
    // server's overflow.
    void betraegeImBereich_data() {
        QTest::addColumn<QString>("summe");
        QTest::addColumn<QString>("feldName");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QStringList>("boxen");
        // Preis 99.999.999,99 is entered first and fits with quantity 1; the same figure as
        // quantity would make the position total about 10^16 and is refused, so the stored
        // quantity stays 1.00 and the discount 0.0.
        QTest::newRow("Menge × Preis")
            << "30"
            << "Menge"
            << "99999999,99"
            << "1.00×99999999.9900/0.0"
            << QStringList{"„Menge“: mit diesem Wert wäre „Summe der Position“ zu groß."};
        // Summe is set to about 10^14 before the editor opens; a 9999 % discount is refused, and
        // with its last digit removed 999 % is saved as 999.0.
        QTest::newRow("Rabatt (%) auf 10^14 €")
            << "99999999999999"
            << "Rabatt (%)"
            << "9999"
            << "1.00×99999999.9900/999.0"
            << QStringList{"„Rabatt (%)“: mit diesem Wert wäre „Rabatt (€)“ zu groß."};
    }
    void betraegeImBereich() {
        QFETCH(QString, summe);
        QFETCH(QString, feldName);
        QFETCH(QString, getippt);
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, boxen);
        MessageRecorder meldungen;
        meldungen.answers = {true};
        const int id = beleg("A", "", 1, 2610025);
        // Bound as text and cast to numeric on the server, with the VAT rate set to 0 for the
        // document.
        sql("UPDATE auftrag SET summe = ?::numeric, mwst_satz = 0 WHERE lfdnr = ?", {summe, id});
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            ZahlEdit *preis = zelleOeffnen(e, 0, "Preis");
            QVERIFY(preis);
            QTest::keyClicks(preis, "99999999,99");
            zelleAbschliessen(preis);
            // Menge is a grid cell and is finished with Enter; the discount is a form field and is
            // left with Tab.
            ZahlEdit *edit =
                feldName == "Menge" ? zelleOeffnen(e, 0, "Menge") : e->Edit_Rabatt_Satz;
            QVERIFY(edit);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, getippt);
            if (feldName == "Menge")
                zelleAbschliessen(edit);
            else
                QTest::keyClick(edit, Qt::Key_Tab);
            // QTRY, since the box may come only after focus has moved on.
            QTRY_COMPARE(meldungen.texts().join('|'), boxen.join('|'));
            if (feldName != "Menge") { // the refused text stays; one digit less is taken
                edit->setFocus();
                QTRY_VERIFY(edit->hasFocus());
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        // The save added no box, so the list is the same after closing.
        QCOMPARE(meldungen.texts().join('|'), boxen.join('|'));
        QCOMPARE(wert("SELECT menge || '×' || preis || '/' || (SELECT rabatt_satz FROM auftrag "
                      "WHERE lfdnr = ?) FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 1",
                      {id, id})
                     .toString(),
                 gespeichert);
    }

    // Dates and numbers typed key by key into an invoice draft, each field and cell kind:
    // what is typed is stored; nothing is said while typing; a refusal is said when the
    // field or cell is left (and again by the save, which it stops) and stores nothing.
    void getippt_data() {
        QTest::addColumn<QString>("name"); // the edit's object name, or a position's column
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("meldung"); // empty when taken
        // Stored value of both dates before the edit; a refused entry leaves it in place.
        const QString alt = "2026-01-10";
        QTest::newRow("R-Datum über dem alten") << "Edit_R_Datum"
                                                << "05.03.2027"
                                                << "2027-03-05" << QString();
        QTest::newRow("L-Datum kurz") << "Edit_R_Leistungsdatum"
                                      << "5.3.2027"
                                      << "2027-03-05" << QString();
        // Year 1 is accepted and stored as 0001-01-01.
        QTest::newRow("R-Datum Jahr 1") << "Edit_R_Datum"
                                        << "01.01.0001"
                                        << "0001-01-01" << QString();
        // The day must exist in its month, not only match the pattern.
        QTest::newRow("R-Datum 31. Februar")
            << "Edit_R_Datum"
            << "31.02.2026" << alt << "„R-Datum“: „31.02.2026“ ist kein gültiges Datum.";
        QTest::newRow("R-Datum Nullen")
            << "Edit_R_Datum"
            << "00.00.0000" << alt << "„R-Datum“: „00.00.0000“ ist kein gültiges Datum.";
        // A three-digit year counts as incomplete, not as invalid.
        QTest::newRow("L-Datum unvollständig")
            << "Edit_R_Leistungsdatum"
            << "05.03.202" << alt
            << "„L-Datum“: „05.03.202“ ist kein vollständiges Datum (TT.MM.JJJJ).";
        QTest::newRow("Rabatt") << "Edit_Rabatt_Satz"
                                << "2,5"
                                << "2.5" << QString();
        // The discount allows one decimal place, so 3,75 is refused and the stored 0.0 stays.
        QTest::newRow("Rabatt zwei Nachkommastellen")
            << "Edit_Rabatt_Satz"
            << "3,75"
            << "0.0"
            << "„Rabatt (%)“ hat höchstens 1 Nachkommastelle.";
        // Menge accepts a grouping dot: 1.000 is stored as 1000.00.
        QTest::newRow("Menge gruppiert") << "Menge"
                                         << "1.000"
                                         << "1000.00" << QString();
        QTest::newRow("Menge drei Nachkommastellen") << "Menge"
                                                     << "1,255"
                                                     << "1.00"
                                                     << "„Menge“ hat höchstens 2 Nachkommastellen.";
        QTest::newRow("Preis in Millionen") << "Preis"
                                            << "1.250.000,00"
                                            << "1250000.0000" << QString();
        // Exponent notation is refused; the stored price stays 10.0000.
        QTest::newRow("Preis mit Exponent") << "Preis"
                                            << "1e20"
                                            << "10.0000"
                                            << "„Preis“: „1e20“ ist keine Zahl.";
    }
    void getippt() {
        QFETCH(QString, name);
        QFETCH(QString, getippt);
        QFETCH(QString, gespeichert);
        QFETCH(QString, meldung);
        MessageRecorder meldungen;
        meldungen.answers = {true}; // closing without saving after a refused save
        const int id = beleg("R", "R", 1, QVariant());
        // Both dates of the draft set to 2026-01-10, the value a refused date leaves.
        sql("UPDATE auftrag SET r_datum = '2026-01-10', r_leistungsdatum = '2026-01-10' "
            "WHERE lfdnr = ?",
            {id});
        // Menge and Preis are grid cells opened by zelleOeffnen; every other name is a form field
        // found by object name.
        const bool zelle = name == "Menge" || name == "Preis";
        const QStringList gesagt = meldung.isEmpty() ? QStringList() : QStringList{meldung};
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QWidget *edit = zelle ? zelleOeffnen(e, 0, name) : feld<QWidget>(e, name);
            QVERIFY(edit);
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            ueberschreiben(edit, getippt);
            // Lets queued events run, so a check that spoke while typing would show up before the
            // comparison.
            QCoreApplication::processEvents();
            QCOMPARE(meldungen.texts(), QStringList());
            QCOMPARE(edit->property("text").toString(), getippt);
            // A cell is finished with Enter; a field is left with Tab, and the check waits until
            // focus has really moved.
            if (zelle) {
                zelleAbschliessen(static_cast<ZahlEdit *>(edit));
            } else {
                QTest::keyClick(edit, Qt::Key_Tab);
                QTRY_VERIFY(!edit->hasFocus());
            }
            // The refusal, if any, is said once on leaving.
            QTRY_COMPARE(meldungen.texts(), gesagt);
            if (!zelle && !meldung.isEmpty())
                QCOMPARE(edit->property("text").toString(), getippt); // kept to be corrected
            e->Button_OK->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {});
        // A field keeps its refused text, so the save repeats the box and is stopped, and closing
        // then asks the question answered Yes; a cell drops its refused text on Enter, so the save
        // has nothing to refuse.
        QCOMPARE(meldungen.texts(),
                 zelle || meldung.isEmpty()
                     ? gesagt
                     : gesagt + gesagt + QStringList{"Schließen ohne Speichern?"});
        // Maps the edit's name to its column, e.g. Edit_Rabatt_Satz → rabatt_satz and Menge →
        // menge.
        const QString spalte = name == "Edit_R_Datum"            ? "r_datum"
                               : name == "Edit_R_Leistungsdatum" ? "r_leistungsdatum"
                               : name == "Edit_Rabatt_Satz"      ? "rabatt_satz"
                                                                 : name.toLower();
        const QString tabelle =
            zelle ? "auftrag_posi WHERE posnr = 1 AND auflfdnr = ?" : "auftrag WHERE lfdnr = ?";
        QCOMPARE(wert(QString("SELECT %1::text FROM %2").arg(spalte, tabelle), {id}).toString(),
                 gespeichert);
    }

    // ---- closing with typed work

    // Escape after an edit asks first; Enter on the question keeps the work, Yes drops it.
    void escapeNachAenderungFragt_data() {
        QTest::addColumn<bool>("position");
        QTest::newRow("Rabatt (%)") << false;
        QTest::newRow("Menge einer Position") << true;
    }
    // Escape is tried twice: first a real question box answered with Enter, which keeps the editor
    // and its work, then a recorded Yes, which closes it without saving.
    void escapeNachAenderungFragt() {
        QFETCH(bool, position);
        const int id = beleg("A", "", 1, 2610026);
        QStringList fragen;
        bool offenNachEnter = false;
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QWidget *ziel = e->Edit_Rabatt_Satz;
            // A quantity of 4 on row 0 gives 40 + 10 + 10 = 60,00; the discount path leaves Summe
            // at 30,00.
            if (position) {
                ZahlEdit *menge = zelleOeffnen(e, 0, "Menge");
                QVERIFY(menge);
                QTest::keyClicks(menge, "4");
                zelleAbschliessen(menge);
                // Escape then goes to the tree, since the cell editor is closed.
                ziel = e->View_Posi_->treeView();
            } else {
                e->Edit_Rabatt_Satz->setFocus();
                tippen(e->Edit_Rabatt_Satz, "5");
            }
            // The real box: Enter takes its default answer.
            QTimer::singleShot(50, [&fragen] {
                // Fires 50 ms later inside the box's own loop; when no box is active by then, the
                // list stays empty and the QTRY_COMPARE fails.
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                fragen << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::keyClick(ziel, Qt::Key_Escape);
            QTRY_COMPARE(fragen, QStringList{"Schließen ohne Speichern?"});
            // Taken after the box is gone: its default answer must not close the editor.
            offenNachEnter = e->isVisible();
            QCOMPARE(betrag(e, "Edit_Summe"), QString(position ? "60,00" : "30,00"));
            // From here on the box is answered Yes from the recorder's list.
            MessageRecorder meldungen;
            meldungen.answers = {true};
            QTest::keyClick(ziel, Qt::Key_Escape);
            QCOMPARE(meldungen.texts(), QStringList{"Schließen ohne Speichern?"});
        });
        QVERIFY(!ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        QVERIFY(offenNachEnter);
        // Neither path saved anything: discount 0.0 and Summe 30.0000 as inserted.
        QCOMPARE(wert("SELECT rabatt_satz || '/' || summe FROM auftrag WHERE lfdnr = ?", {id})
                     .toString(),
                 QString("0.0/30.0000"));
    }

    // Closing without an edit asks nothing.
    void abbrechenOhneAenderung() {
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610027);
        // Cancel on an untouched editor closes it without any box, and ShowModal_Detail returns
        // false.
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) { e->Button_Cancel->click(); });
        QVERIFY(!ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // ---- moving through the form

    // Tab leaves a memo; a pasted tab becomes a blank.
    void tabVerlaesstMemo_data() {
        QTest::addColumn<QString>("memo");
        QTest::newRow("Projekt") << "Memo_Bauvorhaben";
        QTest::newRow("Bemerkung (nur intern)") << "Memo_Bemerkung";
        QTest::newRow("Bezeichnung der Position") << "Memo_Bezeichnung";
    }
    void tabVerlaesstMemo() {
        QFETCH(QString, memo);
        MessageRecorder meldungen;
        // Yes to the close question, since the typed text is left unsaved.
        meldungen.answers = {true};
        const int id = beleg("A", "", 1, 2610028);
        beiModal<TForm_Auftrag_Modal>([memo](TForm_Auftrag_Modal *e) {
            auto *m = feld<QPlainTextEdit>(e, memo);
            QVERIFY(m);
            m->setFocus();
            QTRY_VERIFY(m->hasFocus());
            // Replaces the memo's text with "Bad" before Tab is pressed.
            m->selectAll();
            QTest::keyClicks(m, "Bad");
            QTest::keyClick(m, Qt::Key_Tab);
            QTRY_VERIFY(!m->hasFocus());
            // Tab moved focus without inserting a tab character.
            QCOMPARE(m->toPlainText(), QString("Bad"));
            m->setFocus();
            // Pasted at the cursor after "Bad"; each tab turns into a blank, giving "Bad OG
            // links".
            QApplication::clipboard()->setText("\tOG\tlinks");
            QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(m->toPlainText(), QString("Bad OG links"));
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
    }

    // The editor opens on its first field; a shown amount is no Tab stop and keeps its "€".
    void ersterFeldUndNurLesen() {
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610029);
        // A non-zero discount amount, so the read-only amount field shows a value with its
        // currency sign.
        sql("UPDATE auftrag SET rabatt_wert = 1.5 WHERE lfdnr = ?", {id});
        for (int mal = 0; mal < 2; ++mal) { // the cached editor the second time
            beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
                // Focus lands on Edit_Anrede on every open, the cached editor's included.
                QTRY_VERIFY(feld<QWidget>(e, "Edit_Anrede")->hasFocus());
                auto *rabatt = feld<ZahlEdit>(e, "Edit_Rabatt_Wert");
                // No Tab focus, but a click still focuses it, and it keeps the currency sign while
                // focused.
                QVERIFY(!(rabatt->focusPolicy() & Qt::TabFocus));
                QTest::mouseClick(rabatt, Qt::LeftButton);
                QTRY_VERIFY(rabatt->hasFocus());
                QVERIFY(rabatt->text().endsWith(Format::Waehrungssymbol()));
                e->Edit_Rabatt_Satz->setFocus();
                // Tab from the discount rate must skip the amount field.
                QTest::keyClick(e->Edit_Rabatt_Satz, Qt::Key_Tab);
                QTRY_VERIFY(!e->Edit_Rabatt_Satz->hasFocus());
                QVERIFY(!rabatt->hasFocus());
                e->Button_Cancel->click();
            });
            QVERIFY(!ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        }
    }

    // The position is saved on the server, so the editor ends with OK even when cancelled.
    void positionHinzuDannAbbrechen() {
        MessageRecorder meldungen;
        meldungen.answers = {true}; // closing without saving the discount
        // An offer; the article picker adds Dübel as a fourth position, which becomes current at
        // row 3.
        const int id = beleg("Q", "", 1, 2610006);
        const int artikel = m_artikel;
        beiModal<TForm_Auftrag_Modal>([artikel](TForm_Auftrag_Modal *e) {
            beiModal<TForm_Modal_Basis>([artikel](TForm_Modal_Basis *auswahl) {
                RReturnValues.lfdnr = artikel;
                auswahl->accept();
            });
            e->Posi_Knopf(PosiBefehl::Hinzufuegen)->click();
            QCOMPARE(e->View_Posi_->recordCount(), 4);
            QCOMPARE(e->View_Posi_->currentRecord(), 3);
            tippen(e->Edit_Rabatt_Satz, "5");
            e->Button_Cancel->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        // The added position stays stored although the editor was cancelled, and the typed
        // discount does not.
        QCOMPARE(posiReihe(id), QString("Leistung 1,Leistung 2,Leistung 3,Dübel"));
        QCOMPARE(wert("SELECT rabatt_satz::text FROM auftrag WHERE lfdnr = ?", {id}).toString(),
                 QString("0.0"));
    }

    // A failing part undoes the whole save and keeps every edit in the editor.
    void speichernGanzOderGarNicht_data() {
        QTest::addColumn<bool>("belegWeg");
        QTest::newRow("Beleg anderswo gelöscht") << true;
        QTest::newRow("Position anderswo gelöscht") << false;
    }

    void speichernGanzOderGarNicht() {
        QFETCH(bool, belegWeg);
        MessageRecorder meldungen;
        meldungen.answers = {true}; // the kept edits are then dropped on purpose
        const int id = beleg("A", "", 1, 2610007);
        bool offen = false;
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            // Discount 5 % and quantity 3 on row 1 give Summe 10 + 30 + 10 = 50,00 in the editor.
            tippen(e->Edit_Rabatt_Satz, "5");
            mengeSetzen(e, 1, "3");
            // The other connection removes either the document or position 2 while the editor
            // still shows them.
            if (belegWeg)
                dbtest::run(anderer, "DELETE FROM auftrag WHERE lfdnr = ?", {id});
            else
                dbtest::run(anderer, "DELETE FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 2",
                            {id});
            e->Button_OK->click();
            // Still open after OK: the save failed as a whole.
            offen = e->isVisible();
            QCOMPARE(e->Edit_Rabatt_Satz->text(),
                     e->Edit_Rabatt_Satz->anzeige(Dezimal::ausText("5")));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_Summe")->wert())->deutsch(2),
                     QString("50,00"));
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
        QVERIFY(offen);
        // One box for the missing row, then the close question answered Yes.
        QCOMPARE(meldungen.texts(),
                 (QStringList{TDatenmenge::FehlerKeinSatz(), "Schließen ohne Speichern?"}));
        // Only while the document still exists can its row show that discount and Summe were
        // rolled back too.
        if (!belegWeg)
            QCOMPARE(wert("SELECT rabatt_satz::text || '/' || summe::text FROM auftrag "
                          "WHERE lfdnr = ?",
                          {id})
                         .toString(),
                     QString("0.0/30.0000"));
    }

    // The link dies while "Speichern" waits for a row that another connection holds
    // locked: before the document row is written or after it, before the positions.
    // The server rolls the save back. Whether the connection is renewed at once or the
    // server stays away for a while, the box says so, the editor still shows what was
    // typed as unsaved, and the next "Speichern" stores it all, with what was typed
    // over it in between.
    void verbindungWegBeimSpeichern_data() {
        QTest::addColumn<QString>("gesperrt"); // the table whose rows wait
        QTest::addColumn<bool>("serverWeg");
        QTest::addColumn<QString>("danach"); // the name typed after the box, if any
        QTest::newRow("vor dem Beleg, erneuert") << "auftrag" << false << QString();
        QTest::newRow("vor dem Beleg, Server weg") << "auftrag" << true << QString();
        QTest::newRow("vor den Positionen, erneuert") << "auftrag_posi" << false << QString();
        QTest::newRow("vor den Positionen, Server weg") << "auftrag_posi" << true << QString();
        QTest::newRow("vor den Positionen, Server weg, weiter getippt")
            << "auftrag_posi" << true << "Muster und Sohn";
    }

    void verbindungWegBeimSpeichern() {
        QFETCH(QString, gesperrt);
        QFETCH(bool, serverWeg);
        QFETCH(QString, danach);
        MessageRecorder meldungen;
        meldungen.answers = {true}; // closing without saving, should a save not take it
        // Menge 20 on row 0 later makes Summe 872,05, as worked out at auftragMitZweiPositionen.
        const int id = auftragMitZweiPositionen();
        // The program's connection runs through this proxy, so its link can be cut without
        // touching the server's other sessions.
        Proxy proxy;
        QSqlDatabase programm = QSqlDatabase::addDatabase("QPSQL", "ueber_proxy");
        QVERIFY(proxy.port > 0 &&
                Verbindung_Einrichten(programm, "127.0.0.1:" + QString::number(proxy.port), kDb) &&
                programm.open());
        // The program uses this connection for the test; the guard sets it back to db.
        RGlobal.SQL_Server = programm;
        // Backend id behind the proxy, watched in pg_locks and ended by the helper thread.
        const int pid = sqlValue(programm, "SELECT pg_backend_pid()").toInt();
        {
            // Also when a check fails: the editor goes first, then its connection.
            const auto zurueck = qScopeGuard([&] {
                // Rolls back anderer's lock transaction should a check fail before the regular
                // ROLLBACK below.
                QSqlQuery(anderer).exec("ROLLBACK");
                RGlobal.SQL_Server = db;
                programm = QSqlDatabase();
                QSqlDatabase::removeDatabase("ueber_proxy");
            });
            // Built directly instead of through ShowModal_Detail, so the test runs on without a
            // modal loop and the editor lives until the block ends.
            TForm_Auftrag_Modal e(tDetailTyp::tdt_Auftrag);
            e.datenlesen(id, {});
            e.show();
            e.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e));
            ZahlEdit *menge = zelleOeffnen(&e, 0, "Menge");
            QVERIFY(menge);
            ueberschreiben(menge, "20");
            zelleAbschliessen(menge);
            auto *name = feld<QLineEdit>(&e, "Edit_Name");
            name->setFocus();
            QTRY_VERIFY(name->hasFocus());
            // The name is typed and left with Tab, so the document row and a position both hold
            // unsaved changes before the save.
            ueberschreiben(name, "Muster und Partner");
            QTest::keyClick(name, Qt::Key_Tab);

            // anderer locks the document row or its positions, so the program's save blocks on
            // exactly that table.
            dbtest::run(anderer, "BEGIN");
            dbtest::run(anderer,
                        QString("SELECT 1 FROM %1 WHERE %2 = ? FOR UPDATE")
                            .arg(gesperrt, gesperrt == "auftrag" ? "lfdnr" : "auflfdnr"),
                        {id});
            // Waits up to 30 s for the program's backend to show an ungranted lock, that is, for
            // the save to be stuck on anderer's rows, then cuts the link and ends the backend.
            std::unique_ptr<QThread> schnitt(QThread::create([&] {
                {
                    QSqlDatabase blick = TestDatabase::connect(kDb, "schnitt");
                    QDeadlineTimer frist(30000);
                    while (!frist.hasExpired() &&
                           sqlValue(blick,
                                    "SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted",
                                    {pid})
                                   .toInt() == 0)
                        QThread::msleep(20);
                    // Set from serverWeg before the cut and cleared again once the thread is
                    // joined.
                    proxy.angehalten = serverWeg;
                    // The link first: cut after the server's end, it would also cut the
                    // connection the editor may already have opened anew.
                    proxy.trennen();
                    // pg_terminate_backend with a timeout waits up to 5000 ms for the backend to
                    // end.
                    sqlValue(blick, "SELECT pg_terminate_backend(?, 5000)", {pid});
                }
                QSqlDatabase::removeDatabase("schnitt");
            }));
            schnitt->start();
            {
                Wache wache;
                // The save blocks on anderer's lock until the helper thread cuts the link.
                e.Button_OK->click();
            }
            schnitt->wait();
            proxy.angehalten = false;
            // Releases the lock now that the save has failed.
            dbtest::run(anderer, "ROLLBACK");

            // Exactly one box, whose wording depends on whether the server could be reached again.
            QCOMPARE(meldungen.messages.size(), 1);
            const QString box = meldungen.texts().first();
            QVERIFY2(box.contains(serverWeg ? "Die Verbindung zum Datenbankserver ist unterbrochen."
                                            : "Eingegebenes ist nicht verloren."),
                     qPrintable(box));
            QVERIFY(e.isVisible());
            // The document and its positions both still count as unsaved, and the server holds the
            // values from before the edit.
            QVERIFY(e.Q_Auftrag->ungespeichert() && e.Q_Posi->ungespeichert());
            QCOMPARE(name->text(), QString("Muster und Partner"));
            QCOMPARE(betrag(&e, "Edit_Summe"), QString("872,05"));
            QCOMPARE(wert("SELECT name || '/' || (SELECT menge FROM auftrag_posi WHERE "
                          "auflfdnr = a.lfdnr AND posnr = 1) FROM auftrag a WHERE lfdnr = ?",
                          {id})
                         .toString(),
                     QString("Muster/12.50"));

            // Text typed after the box must be kept and saved together with the earlier edits.
            if (!danach.isEmpty()) {
                name->setFocus();
                QTRY_VERIFY(name->hasFocus());
                ueberschreiben(name, danach);
                QTest::keyClick(name, Qt::Key_Tab);
            }
            // A second save after the outage must store everything without any box and close the
            // editor.
            meldungen.clear();
            e.Button_OK->click();
            QCOMPARE(meldungen.texts(), QStringList());
            QVERIFY(!e.isVisible());
        }
        QCOMPARE(wert("SELECT name || '/' || (SELECT menge FROM auftrag_posi WHERE "
                      "auflfdnr = a.lfdnr AND posnr = 1) FROM auftrag a WHERE lfdnr = ?",
                      {id})
                     .toString(),
                 (danach.isEmpty() ? QString("Muster und Partner") : danach) + "/20.00");
        // The stored totals agree with the stored positions after the repeated save.
        QCOMPARE(summenStimmen(id), QString("872.0500/t"));
    }

    // Two workstations, each with its own connection, edit one order with the
    // positions 12,5 x 42,50 and 3 x 7,35; A sets the first quantity to 20 and saves
    // first. B's totals were worked out from positions that are no longer stored,
    // so its save is refused and shows the stored order; an edit that leaves the
    // totals alone merges. The stored totals always equal the positions.
    void zweiArbeitsplaetze_data() {
        QTest::addColumn<QString>("feldB");
        QTest::addColumn<int>("zeileB");
        QTest::addColumn<bool>("abgelehnt");
        // B changes a price on a row other than A's, on A's row, or only the remark; price changes
        // are refused, the remark merges.
        QTest::newRow("verschiedene Positionen") << "Preis" << 1 << true;
        QTest::newRow("dieselbe Position") << "Preis" << 0 << true;
        QTest::newRow("nur die Bemerkung") << "Bemerkung" << -1 << false;
    }

    void zweiArbeitsplaetze() {
        QFETCH(QString, feldB);
        QFETCH(int, zeileB);
        QFETCH(bool, abgelehnt);
        MessageRecorder meldungen;
        const int id = auftragMitZweiPositionen();
        // Both editors are built directly and read the same order: A on db, B while the global
        // connection is anderer.
        TForm_Auftrag_Modal a(tDetailTyp::tdt_Auftrag);
        a.datenlesen(id, {});
        RGlobal.SQL_Server = anderer;
        TForm_Auftrag_Modal b(tDetailTyp::tdt_Auftrag);
        b.datenlesen(id, {});
        RGlobal.SQL_Server = db;

        // Set in A's grid without opening a cell.
        zelleSetzen(&a, 0, "Menge", "20");
        if (zeileB >= 0)
            zelleSetzen(&b, zeileB, feldB, "10");
        else
            b.ds_Auftrag->setWert(feldB, "Rückruf");
        // A saves first; Menge 20 makes the stored Summe 872,05.
        QVERIFY(a.My_Save());
        RGlobal.SQL_Server = anderer;
        // B saves on its own connection after A's change is stored.
        const bool gespeichert = b.My_Save();
        RGlobal.SQL_Server = db;

        QCOMPARE(gespeichert, !abgelehnt);
        QCOMPARE(meldungen.texts(),
                 abgelehnt ? QStringList{TDatenmenge::FehlerGeaendert()} : QStringList{});
        // Whatever became of B's save, the stored totals remain those of A's positions.
        QCOMPARE(summenStimmen(id), QString("872.0500/t"));
        QCOMPARE(
            wert("SELECT coalesce(bemerkung, '') FROM auftrag WHERE lfdnr = ?", {id}).toString(),
            QString(abgelehnt ? "" : "Rückruf"));
        // B shows what is stored, A's quantity included.
        QCOMPARE(Dezimal::aus(feld<ZahlEdit>(&b, "Edit_Summe")->wert())->deutsch(2),
                 QString("872,05"));
        QCOMPARE(b.Q_Posi->data(b.Q_Posi->index(0, b.Q_Posi->fieldIndex("menge"))).toString(),
                 QString("20.00"));
    }

    // Positions written elsewhere without their document's totals: the next save
    // of the document, whatever it changes, stores the totals of its positions.
    void summenVomServer() {
        MessageRecorder meldungen;
        const int id = auftragMitZweiPositionen();
        TForm_Auftrag_Modal e(tDetailTyp::tdt_Auftrag);
        e.datenlesen(id, {});
        // The position becomes 20 × 42,50 = 850 on another connection, while the stored totals
        // stay at 553,30.
        dbtest::run(anderer,
                    "UPDATE auftrag_posi SET menge = 20, gpreis = 850 WHERE auflfdnr = ? AND "
                    "posnr = 1",
                    {id});
        // Only the remark is edited; the editor does not touch the totals.
        e.ds_Auftrag->setWert("Bemerkung", "Rückruf");
        QVERIFY(e.My_Save());
        QCOMPARE(summenStimmen(id), QString("872.0500/t"));
        // Brutto 872,05 × 1,19 = 1.037,7395, shown as 1.037,74.
        QCOMPARE(Dezimal::aus(feld<ZahlEdit>(&e, "Edit_Brutto")->wert())->deutsch(2),
                 QString("1.037,74"));
        QVERIFY(meldungen.messages.isEmpty());
    }

    void rechnungAnderswoErstellt() {
        MessageRecorder meldungen;
        // An unnumbered draft; while it is open, anderer finalises it through sp_rechnung.
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            tippen(e->Edit_Rabatt_Satz, "5");
            QVERIFY(
                dbtest::call(anderer, "sp_rechnung", "Rechnung_erstellen", {{"relfdnr", id}}).ok);
            // The save is refused; the editor stays, shows the new number in its title and reloads
            // the stored discount 0.0.
            e->Button_OK->click();
            QVERIFY(e->isVisible());
            const QString nummer =
                wert("SELECT nummer::text FROM auftrag WHERE lfdnr = ?", {id}).toString();
            QCOMPARE(e->windowTitle(), "Rechnung: " + nummer);
            QCOMPARE(Dezimal::aus(e->Edit_Rabatt_Satz->wert())->text(), QString("0.0"));
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {});
        QCOMPARE(meldungen.messages.size(), 1);
        QVERIFY(meldungen.texts().first().contains("inzwischen an anderer Stelle erstellt"));
        // Status 4 and discount 0.0: the finalised invoice kept its values.
        QCOMPARE(
            wert("SELECT rabatt_satz::text || '/' || status FROM auftrag WHERE lfdnr = ?", {id})
                .toString(),
            QString("0.0/4"));
    }

    // A's editor has position 1 at Menge 20 on a draft while B's finalisation is in
    // flight; A saves: refused, and the invoice keeps the amounts it was numbered with.
    void speichernWaehrendErstellung() {
        MessageRecorder meldungen;
        const int id = beleg("R", "R", 1, QVariant());
        bool offen = false;
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            ZahlEdit *menge = zelleOeffnen(e, 0, "Menge");
            QVERIFY(menge);
            // The cell's text is selected, so 20 replaces 1: 20 × 10 + 10 + 10 = 220,00.
            QTest::keyClicks(menge, "20");
            zelleAbschliessen(menge);
            QCOMPARE(betrag(e, "Edit_Summe"), QString("220,00"));
            // OK is pressed while B's transaction holds the invoice locked; the save goes on only
            // after B's commit and is then refused.
            waehrendErstellung(id, [e] { e->Button_OK->click(); });
            offen = e->isVisible();
            // The editor reloaded the stored values, Summe 30,00.
            QCOMPARE(betrag(e, "Edit_Summe"), QString("30,00"));
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {});
        QVERIFY(offen);
        QCOMPARE(meldungen.messages.size(), 1);
        QVERIFY(meldungen.texts().first().contains("inzwischen an anderer Stelle erstellt"));
        // Stored status 4, Brutto 35.70 and quantity 1.00: the invoice kept the amounts it was
        // numbered with.
        QCOMPARE(wert("SELECT status || '/' || brutto || '/' || (SELECT menge FROM auftrag_posi "
                      "WHERE auflfdnr = a.lfdnr AND posnr = 1) FROM auftrag a WHERE lfdnr = ?",
                      {id})
                     .toString(),
                 QString("4/35.7000/1.00"));
    }

    // ---- a created invoice

    // However the editor comes to a created invoice (a list row still showing it as a
    // draft opens it), it offers no position command and no editable cell; a reset
    // invoice is a draft again and offers them all.
    void erstellteRechnungOhnePositionen_data() {
        QTest::addColumn<QString>("rArt");
        QTest::addColumn<int>("status");
        // Created invoices of the kinds R, S, K and F, and one R set back to status 1.
        QTest::newRow("Rechnung") << "R" << 4;
        QTest::newRow("Sonderrechnung") << "S" << 4;
        QTest::newRow("Korrektur") << "K" << 4;
        QTest::newRow("korrigierte Rechnung") << "F" << 4;
        QTest::newRow("zurückgesetzt") << "R" << 1;
    }
    void erstellteRechnungOhnePositionen() {
        QFETCH(QString, rArt);
        QFETCH(int, status);
        MessageRecorder meldungen;
        meldungen.answers = {true, true};
        // frei: only the reset draft may be edited.
        const bool frei = status == 1;
        const int id = beleg("R", rArt, status, 2630009);
        // Amounts and every position's fields as text, compared before and after to prove nothing
        // was stored.
        const QString stand = "SELECT brutto || '/' || (SELECT string_agg(menge || ' ' || "
                              "einheit || ' ' || bezeichnung || ' ' || preis, ',' ORDER BY posnr) "
                              "FROM auftrag_posi WHERE auflfdnr = a.lfdnr) FROM auftrag a "
                              "WHERE lfdnr = ?";
        const QString vorher = wert(stand, {id}).toString();
        int gewaehlt = 0;
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QCOMPARE(e->windowTitle(), QString("Rechnung: 2630009"));
            for (PosiBefehl befehl : PosiBefehle)
                QCOMPARE(e->Posi_Knopf(befehl)->isEnabled(), frei);
            QCOMPARE(e->Memo_Bezeichnung->isReadOnly(), !frei);
            QTreeView *baum = e->View_Posi_->treeView();
            // For each editable column, a key typed onto the highlighted cell and a double-click
            // must open an editor on the draft only.
            for (const char *spalte : {"Menge", "Einheit", "Bezeichnung", "Preis"}) {
                QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, zellPunkt(e, 0, spalte));
                QTRY_VERIFY(baum->hasFocus());
                for (bool doppelklick : {false, true}) {
                    if (doppelklick)
                        QTest::mouseDClick(baum->viewport(), Qt::LeftButton, {},
                                           zellPunkt(e, 0, spalte));
                    else
                        imFokusTippen("7");
                    QCOMPARE(offeneZelle(e, 0, spalte) != nullptr, frei);
                    if (frei) // Escape closes the cell; on the grid it would close the editor
                        imFokus(Qt::Key_Escape);
                }
            }
            // On a created invoice every position button is clicked by mouse while an article
            // picker would be answered; gewaehlt stays 0 when none opens.
            if (!frei) {
                const auto waehlen = artikelWaehlen(m_artikel, gewaehlt);
                for (PosiBefehl befehl : PosiBefehle)
                    QTest::mouseClick(e->Posi_Knopf(befehl), Qt::LeftButton);
            }
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {}));
        // No picker opened, nothing stored changed, and no box was shown.
        QCOMPARE(gewaehlt, 0);
        QCOMPARE(wert(stand, {id}).toString(), vorher);
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // The cached editor's "Bezeichnung" memo takes the colour of its state at every open:
    // grey where the invoice is created, cream where the draft takes text.
    void memoFarbeFolgtDemZustand() {
        const int erstellt = beleg("R", "R", 4, 2630009);
        const int entwurf = beleg("R", "R", 1, QVariant());
        // Colours expected in the memo's viewport: light grey for a created invoice, cream for an
        // editable draft.
        const QColor grau(233, 233, 233), creme(255, 251, 240);
        // Created, draft, created again, so the cached editor must switch the colour both ways.
        for (const auto &[id, farbe] :
             {std::pair{erstellt, grau}, std::pair{entwurf, creme}, std::pair{erstellt, grau}}) {
            QColor gesehen;
            beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
                QTRY_VERIFY(e->Memo_Bezeichnung->isVisible());
                const QImage bild = e->Memo_Bezeichnung->viewport()->grab().toImage();
                // Sampled 3 px inside the bottom-right corner of the viewport.
                gesehen = bild.pixelColor(bild.width() - 3, bild.height() - 3);
                e->Button_OK->click();
            });
            QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {}));
            QCOMPARE(gesehen, farbe);
        }
    }

    // A and B open one draft; B creates the invoice through the creation dialog on a
    // connection of its own. A's first position command shows the stored invoice with
    // a word; from then on A offers none, and the invoice keeps what it was created with.
    void positionenNachErstellungAnderswo_data() {
        QTest::addColumn<PosiBefehl>("befehl");
        QTest::newRow("+") << PosiBefehl::Hinzufuegen;
        QTest::newRow("−") << PosiBefehl::Loeschen;
        QTest::newRow("nach oben") << PosiBefehl::NachOben;
        QTest::newRow("nach unten") << PosiBefehl::NachUnten;
    }
    void positionenNachErstellungAnderswo() {
        QFETCH(PosiBefehl, befehl);
        MessageRecorder meldungen;
        // Yes for every question that may come, the delete question included.
        meldungen.answers = {true, true, true};
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        // A is built directly with position 1 current, so the move and delete commands have a row
        // to act on.
        TForm_Auftrag_Modal a(tDetailTyp::tdt_Rechnung);
        a.datenlesen(id, {});
        a.View_Posi_->setCurrentRecord(1);
        RGlobal.SQL_Server = anderer;
        // B's creation dialog works on anderer; its OK creates the invoice and starts the mail,
        // which the recorder catches.
        QPointer<TForm_Beleg_Erstellung_Modal> b = new TForm_Beleg_Erstellung_Modal;
        b->datenlesen(tDetailTyp::tdt_Rechnung, id);
        b->show();
        b->Button_OK->click();
        RGlobal.SQL_Server = db;
        QCoreApplication::processEvents();
        // The guarded pointer is null once B has freed itself, and deleting null does nothing.
        delete b; // closed, it frees itself
        QVERIFY(mail.called());
        const QString stand = "SELECT status || '/' || nummer || '/' || brutto || '/' || (SELECT "
                              "string_agg(bezeichnung, ',' ORDER BY posnr) FROM auftrag_posi "
                              "WHERE auflfdnr = a.lfdnr) FROM auftrag a WHERE lfdnr = ?";
        const QString erstellt = wert(stand, {id}).toString();
        QVERIFY(erstellt.startsWith("4/"));
        const QString nummer =
            wert("SELECT nummer::text FROM auftrag WHERE lfdnr = ?", {id}).toString();

        int gewaehlt = 0;
        const auto waehlen = artikelWaehlen(m_artikel, gewaehlt);
        // A's first command acts on the stale draft; Loeschen first asks its delete question,
        // hence two boxes there and one otherwise.
        a.Posi_Knopf(befehl)->click();
        QCOMPARE(meldungen.texts().size(), befehl == PosiBefehl::Loeschen ? 2 : 1);
        QVERIFY(meldungen.texts().last().contains("inzwischen an anderer Stelle erstellt"));
        QCOMPARE(a.windowTitle(), "Rechnung: " + nummer);
        for (PosiBefehl b : PosiBefehle)
            QVERIFY(!a.Posi_Knopf(b)->isEnabled());
        // After the box A shows the created invoice: no position button enabled and the grid not
        // editable.
        QVERIFY(!a.View_Posi_->isEditable());
        // Clicking every command twice more adds no box, opens no picker and changes nothing
        // stored.
        for (int mal = 0; mal < 2; ++mal)
            for (PosiBefehl b : PosiBefehle)
                a.Posi_Knopf(b)->click();
        QCoreApplication::processEvents();
        QCOMPARE(gewaehlt, 0);
        QCOMPARE(meldungen.texts().size(), befehl == PosiBefehl::Loeschen ? 2 : 1);
        QCOMPARE(wert(stand, {id}).toString(), erstellt);
    }

    // A's article picker is open when B creates the invoice: whatever the server
    // makes of the position task, A then shows the invoice as it is stored.
    void positionWaehrendErstellung() {
        MessageRecorder meldungen;
        const int id = beleg("R", "R", 1, QVariant());
        TForm_Auftrag_Modal a(tDetailTyp::tdt_Rechnung);
        a.datenlesen(id, {});
        // The invoice is finalised on anderer while A's article picker is open; the picker then
        // still returns the article.
        beiModal<TForm_Modal_Basis>([this, id](TForm_Modal_Basis *auswahl) {
            QVERIFY(
                dbtest::call(anderer, "sp_rechnung", "Rechnung_erstellen", {{"relfdnr", id}}).ok);
            RReturnValues.lfdnr = m_artikel;
            auswahl->accept();
        });
        a.Posi_Knopf(PosiBefehl::Hinzufuegen)->click();
        const QString nummer =
            wert("SELECT nummer::text FROM auftrag WHERE lfdnr = ?", {id}).toString();
        QVERIFY(!nummer.isEmpty());
        // A's title, position count and Brutto all equal the stored invoice, whatever the server
        // made of the added position.
        QCOMPARE(a.windowTitle(), "Rechnung: " + nummer);
        QCOMPARE(a.View_Posi_->recordCount(),
                 wert("SELECT count(*) FROM auftrag_posi WHERE auflfdnr = ?", {id}).toInt());
        QCOMPARE(
            betrag(&a, "Edit_Brutto"),
            Dezimal::aus(wert("SELECT brutto FROM auftrag WHERE lfdnr = ?", {id}))->deutsch(2));
        for (PosiBefehl b : PosiBefehle)
            QVERIFY(!a.Posi_Knopf(b)->isEnabled());
    }

    // A read-only field never writes its column, whatever sets its text: the number
    // of a reset invoice stays the server's.
    void nummerNurLesen_data() {
        QTest::addColumn<bool>("vorleser");
        QTest::newRow("Vorleser") << true;
        QTest::newRow("setText") << false;
    }
    void nummerNurLesen() {
        QFETCH(bool, vorleser);
        MessageRecorder meldungen;
        // Status 1 with a number: a reset invoice.
        const int id = beleg("R", "R", 1, 2630001);
        beiModal<TForm_Auftrag_Modal>([vorleser](TForm_Auftrag_Modal *e) {
            auto *nummer = feld<QLineEdit>(e, "Edit_Nummer");
            QVERIFY(nummer->isReadOnly());
            if (vorleser) {
                // Sets the value the way a screen reader would, through the accessibility
                // interface.
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(nummer);
                QVERIFY(a);
                a->setText(QAccessible::Value, "2639999");
            } else {
                nummer->setText("2639999");
            }
            // Lets any queued reaction run before the text is checked.
            QCoreApplication::processEvents();
            QCOMPARE(nummer->text(), QString("2630001"));
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, {}));
        // The stored number is the inserted one, and OK raised no box.
        QCOMPARE(wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 2630001);
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // ---- typing over a cell

    // Typing into a highlighted cell replaces its text, as in a spreadsheet; F2 and a
    // double-click open it with the whole text selected, so typing replaces it too.
    void zelleUeberschreiben_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("oeffnen");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<QString>("gespeichert");
        // Each column is opened three ways, giving twelve rows named like "Preis, F2"; the shown
        // text uses the program's own currency symbol.
        const struct {
            const char *spalte, *getippt, *gezeigt, *gespeichert;
        } zellen[] = {
            {"Preis", "70", "70,00 €", "70.0000"},
            {"Menge", "2,25", "2,25", "2.25"},
            {"Einheit", "Std", "Std", "Std"},
            {"Bezeichnung", "Fliesen", "Fliesen", "Fliesen"},
        };
        for (const auto &z : zellen)
            for (const char *oeffnen : {"tippen", "F2", "Doppelklick"})
                QTest::addRow("%s, %s", z.spalte, oeffnen)
                    << z.spalte << oeffnen << z.getippt
                    << QString(z.gezeigt).replace("€", Format::Waehrungssymbol()) << z.gespeichert;
    }
    void zelleUeberschreiben() {
        QFETCH(QString, spalte);
        QFETCH(QString, oeffnen);
        QFETCH(QString, getippt);
        QFETCH(QString, gezeigt);
        QFETCH(QString, gespeichert);
        MessageRecorder meldungen;
        const int id = beleg("A", "", 1, 2610030);
        // Position 1 is priced 68,50 first, so the replaced price shows as a clear change to
        // 70,00.
        sql("UPDATE auftrag_posi SET preis = 68.50, gpreis = 68.50 WHERE auflfdnr = ? AND "
            "posnr = 1",
            {id});
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QTreeView *baum = e->View_Posi_->treeView();
            const QPoint zelle = zellPunkt(e, 0, spalte);
            QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, zelle);
            QTRY_VERIFY(baum->hasFocus());
            // For "tippen" neither key nor click opens the cell; the typed text itself must open
            // it.
            if (oeffnen == "F2")
                imFokus(Qt::Key_F2);
            else if (oeffnen == "Doppelklick")
                QTest::mouseDClick(baum->viewport(), Qt::LeftButton, {}, zelle);
            imFokusTippen(getippt);
            QWidget *editor = offeneZelle(e, 0, spalte);
            QVERIFY(editor);
            // The text that received the keys may sit in the editor's focus proxy or, for a combo
            // box, in its line edit.
            QWidget *eingabe = editor->focusProxy() ? editor->focusProxy() : editor;
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                eingabe = combo->lineEdit();
            QCOMPARE(
                eingabe->property(qobject_cast<QPlainTextEdit *>(editor) ? "plainText" : "text")
                    .toString(),
                getippt);
            // Return closes a cell; in the memo it is a line break, and Tab leaves it.
            QPointer<QWidget> offen(editor);
            imFokus(qobject_cast<QPlainTextEdit *>(editor) ? Qt::Key_Tab : Qt::Key_Return);
            QTRY_VERIFY(!offen);
            QCOMPARE(zellText(e, 0, spalte), gezeigt);
            // Tab from the memo may have opened the next cell; Escape closes it before OK.
            if (QWidget *naechste = QApplication::focusWidget(); naechste != baum)
                imFokus(Qt::Key_Escape); // Tab opened the next cell
            e->Button_OK->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        // Column names are the fields lower-cased, e.g. Preis → preis, where 70 is stored as
        // 70.0000.
        QCOMPARE(wert(QString("SELECT %1::text FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 1")
                          .arg(spalte.toLower()),
                      {id})
                     .toString(),
                 gespeichert);
        QCOMPARE(meldungen.texts(), QStringList());
    }

    // A refused text still open in its cell stops "Speichern" clicked without Enter:
    // the box is said before anything is written, and the cell stays open with the
    // text to be corrected. Several rounds, since the click and the cell's close race.
    void offeneZelleVorDemSpeichern_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Menge 1e20") << "Menge"
                                    << "1e20"
                                    << "„Menge“: „1e20“ ist keine Zahl.";
        QTest::newRow("Menge drei Stellen") << "Menge"
                                            << "2,555"
                                            << "„Menge“ hat höchstens 2 Nachkommastellen.";
        QTest::newRow("Preis 1e20") << "Preis"
                                    << "1e20"
                                    << "„Preis“: „1e20“ ist keine Zahl.";
    }
    void offeneZelleVorDemSpeichern() {
        QFETCH(QString, spalte);
        QFETCH(QString, getippt);
        QFETCH(QString, meldung);
        MessageRecorder meldungen;
        meldungen.answers = {true};
        const int id = beleg("A", "", 1, 2610031);
        // A fixed updated_at, so any write that renews it shows in the compared text.
        sql("UPDATE auftrag SET updated_at = '2026-01-10 08:00' WHERE lfdnr = ?", {id});
        const QString stand = "SELECT updated_at || '/' || (SELECT string_agg(menge || 'x' || "
                              "preis, ',' ORDER BY posnr) FROM auftrag_posi WHERE auflfdnr = "
                              "a.lfdnr) FROM auftrag a WHERE lfdnr = ?";
        const QString vorher = wert(stand, {id}).toString();
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            QTreeView *baum = e->View_Posi_->treeView();
            for (int runde = 0; runde < 5; ++runde) {
                // Each round: a double-click opens the cell, the refused text is typed and OK is
                // clicked without Enter.
                QTest::mouseDClick(baum->viewport(), Qt::LeftButton, {}, zellPunkt(e, 0, spalte));
                imFokusTippen(getippt);
                QTest::mouseClick(e->Button_OK, Qt::LeftButton);
                // Gives the click's queued events time to run before the checks.
                QTest::qWait(20);
                QVERIFY(e->isVisible());
                QCOMPARE(meldungen.texts(), QStringList{meldung});
                QCOMPARE(wert(stand, {id}).toString(), vorher);
                auto *zelle = qobject_cast<ZahlEdit *>(offeneZelle(e, 0, spalte));
                QVERIFY(zelle);
                QCOMPARE(zelle->text(), getippt);
                QTRY_VERIFY(zelle->hasFocus());
                // Escape drops the refused text, and the recorder is cleared for the next round.
                imFokus(Qt::Key_Escape);
                meldungen.clear();
            }
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
        QCOMPARE(wert(stand, {id}).toString(), vorher);
    }

    // Previewing a new draft and cancelling the dialog still asks the draft question.
    void vorschauDannAbbrechen() {
        MessageRecorder meldungen;
        // No to the draft question, so the draft is kept and ShowModal_Detail returns true.
        meldungen.answers = {false};
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
                // Armed before Übernehmen, so the preview window it opens gets closed.
                vorschauSchliessen();
                d->Button_Uebernehmen->click();
                QVERIFY(d->isVisible());
                d->Button_Cancel->click();
            });
            e->Button_BelegErstellen->click();
            QVERIFY(e->isVisible());
            e->Button_Cancel->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Rechnung, "NewRE"));
        QCOMPARE(meldungen.texts(), QStringList{"Rechnungsentwurf löschen?"});
        QCOMPARE(wert("SELECT status FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 1);
        // The preview stored no document, and the draft kept status 1.
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
    }

    // ---- the creation dialog

    void erstellen_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("knopf");
        QTest::newRow("Rechnung") << "R"
                                  << "Beleg Erstellung: Rechnung"
                                  << "Rechnung erstellen";
        QTest::newRow("Auftrag") << "A"
                                 << "Beleg Erstellung: Auftrag"
                                 << "Auftrag erstellen";
    }

    void erstellen() {
        QFETCH(QString, art);
        QFETCH(QString, titel);
        QFETCH(QString, knopf);
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        // Invoices are created unnumbered; orders already carry number 2610008.
        const bool rechnung = art == "R";
        const int id = beleg(art, rechnung ? "R" : "", 1, rechnung ? QVariant() : 2610008);
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            QCOMPARE(d->windowTitle(), titel);
            QCOMPARE(d->Button_OK->text(), knopf);
            // The preset follow-up opens a mail externally, which the mail recorder catches.
            QCOMPARE(d->cb_AfterErstellung->currentText(), QString("Mail - Extern öffnen"));
            d->Button_OK->click();
        });
        QVERIFY(
            f_Beleg_Erstellung(id, rechnung ? tDetailTyp::tdt_Rechnung : tDetailTyp::tdt_Auftrag));
        const int nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt();
        QVERIFY(nummer > 0);
        // An invoice turns to status 4; an order gets today's date in ab_erstellt instead.
        if (rechnung)
            QCOMPARE(wert("SELECT status FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 4);
        else
            QCOMPARE(wert("SELECT ab_erstellt = current_date FROM auftrag WHERE lfdnr = ?", {id})
                         .toBool(),
                     true);
        // One stored PDF named by kind and number, e.g. RE_ followed by the number and .pdf.
        QCOMPARE(
            wert("SELECT string_agg(name, ',') FROM dokumente WHERE objektid = ?", {id}).toString(),
            QString("%1_%2.pdf").arg(rechnung ? "RE" : "AB").arg(nummer));
        QVERIFY2(mail.called(), qPrintable(meldungen.texts().join("|")));
        // The mail goes to the address that beleg stored with the document.
        QVERIFY(mail.arguments().contains("erika@example.org"));
        QCOMPARE(meldungen.texts(), QStringList());
    }

    void entwurfAendertNichts() {
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
            vorschauSchliessen();
            // setText does not emit textEdited, so the signal is emitted by hand as typing would.
            d->Edit_Mail->setText("neu@example.org");
            emit d->Edit_Mail->textEdited("neu@example.org");
            // Übernehmen saves the draft and shows a preview, which vorschauSchliessen closes.
            d->Button_Uebernehmen->click();
            QVERIFY(d->isVisible());
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
        // Only the mail changed: status 1 and no number, shown as 0 by coalesce.
        QCOMPARE(wert("SELECT status || '/' || coalesce(nummer, 0) || '/' || mail FROM auftrag "
                      "WHERE lfdnr = ?",
                      {id})
                     .toString(),
                 QString("1/0/neu@example.org"));
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
        QVERIFY(!mail.called());
    }

    // No invoice leaves without its number.
    void nummernAufgebraucht() {
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        // An invoice of this year with subnr 9999 uses up the year's numbers.
        sql("INSERT INTO auftrag (art, r_art, status, jahr, subnr, nummer) VALUES ('R', 'R', 4, "
            "extract(year FROM current_date), 9999, 1)");
        const int id = beleg("R", "R", 1, QVariant());
        bool offen = false;
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            d->Button_OK->click();
            offen = d->isVisible();
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
        QVERIFY(offen);
        QCOMPARE(meldungen.messages.size(), 1);
        QCOMPARE(meldungen.messages.first().art, MeldungsArt::Fehler);
        QVERIFY(meldungen.texts().first().contains("aufgebraucht"));
        QCOMPARE(wert("SELECT status FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 1);
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
        QVERIFY(!mail.called());
        // No PDF was left in TEMP either.
        QVERIFY(QDir(RLWL.TEMP).entryList({"Rechnung_*.pdf"}).isEmpty());
    }

    // Another workstation draws the year's last number while this one creates an
    // invoice: the number left to the commit is refused there in the same words.
    void letzteNummerAnderswo() {
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        // With subnr 9998 taken, 9999 is the year's last number.
        sql("INSERT INTO auftrag (art, r_art, status, jahr, subnr, nummer) VALUES ('R', 'R', 4, "
            "extract(year FROM current_date), 9998, 1)");
        const int anderswo = beleg("R", "R", 1, QVariant());
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            // B numbers the other draft with 9999 and holds the lock while this dialog's OK waits;
            // once B commits, no number is left for this invoice.
            waehrendErstellung(anderswo, [d] { d->Button_OK->click(); });
            QVERIFY(d->isVisible());
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
        QCOMPARE(wert("SELECT subnr FROM auftrag WHERE lfdnr = ?", {anderswo}).toInt(), 9999);
        QCOMPARE(meldungen.texts(),
                 QStringList{QString("Die Nummern der Rechnungen des Jahres %1 sind aufgebraucht "
                                     "(höchstens 9999).")
                                 .arg(QDate::currentDate().year())});
        QCOMPARE(meldungen.messages.first().art, MeldungsArt::Fehler);
        // This invoice stays a draft with no subnr, shown as 0.
        QCOMPARE(
            wert("SELECT status || '/' || coalesce(subnr, 0) FROM auftrag WHERE lfdnr = ?", {id})
                .toString(),
            QString("1/0"));
        QVERIFY(!mail.called());
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
    }

    // TEMP full when an invoice is created: it keeps its number, the dialog says
    // that the PDF is missing, and the list later makes it with number and date.
    void pdfFehltBeimErstellen() {
        // Fails rather than skips when the mount namespace could not be made.
        QVERIFY2(m_eigeneMounts, "a mount namespace of the test's own needs CAP_SYS_ADMIN");
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        QTemporaryDir voll;
        // An 8 KiB tmpfs over the temporary folder, visible only in this process's namespace.
        QVERIFY(::mount("tmpfs", qPrintable(voll.path()), "tmpfs", 0, "size=8k") == 0);
        {
            QFile fuellung(voll.filePath("fuellung"));
            QVERIFY(fuellung.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            // Writes 1 KiB blocks until a write or flush falls short, so the file system is full.
            while (fuellung.write(block) == block.size() && fuellung.flush()) {
            }
        }
        const QString temp = RLWL.TEMP;
        // TEMP points into the full file system for the creation only.
        RLWL.TEMP = voll.path() + "/";
        bool offen = false;
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            d->Button_OK->click();
            offen = d->isVisible();
            d->Button_Cancel->click();
        });
        const bool erstellt = f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung);
        // TEMP and the mount are restored before any check, so a failing check cannot leave them
        // changed.
        RLWL.TEMP = temp;
        QVERIFY(::umount(qPrintable(voll.path())) == 0);
        QVERIFY(!erstellt);
        QVERIFY(offen);
        const QString stand = "SELECT status || '/' || nummer || '/' || r_datum FROM auftrag "
                              "WHERE lfdnr = ?";
        const QString vorher = wert(stand, {id}).toString();
        const int nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt();
        // The invoice was numbered and finalised although its PDF could not be written.
        QVERIFY(vorher.startsWith("4/") && nummer > 0);
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
        QVERIFY(!mail.called());
        QVERIFY2(!meldungen.messages.isEmpty() &&
                     meldungen.messages.last().art == MeldungsArt::Warnung &&
                     meldungen.texts().last().startsWith(
                         QString("Die Rechnung %1 ist erstellt und nummeriert, ihr PDF fehlt")
                             .arg(nummer)),
                 qPrintable(meldungen.texts().join(" | ")));

        // Room again: the list's "Rechnung PDF öffnen" makes, stores and opens it.
        meldungen.messages.clear();
        // TEMP is the normal folder again, so the PDF is made, stored as RE_ plus number and
        // written to TEMP as Rechnung_ plus number.
        QVERIFY(Rechnung_PDF_Nachholen(id));
        QCOMPARE(meldungen.texts(), QStringList());
        QCOMPARE(wert(stand, {id}).toString(), vorher);
        QCOMPARE(
            wert("SELECT string_agg(name, ',') FROM dokumente WHERE objektid = ?", {id}).toString(),
            QString("RE_%1.pdf").arg(nummer));
        QVERIFY(QFileInfo::exists(RLWL.TEMP + QString("Rechnung_%1.pdf").arg(nummer)));
        // Once stored, it is the stored PDF that opens.
        QVERIFY(!Rechnung_PDF_Nachholen(id));
    }

    // Two creation dialogs on one draft: A creates it; B then types a closing text and
    // presses "Rechnung erstellen": nothing is stored or mailed, and B shows the invoice.
    void zweiDialogeEinEntwurf_data() {
        QTest::addColumn<bool>("entwurf");
        QTest::newRow("Rechnung erstellen") << false;
        QTest::newRow("Entwurf") << true;
    }
    void zweiDialogeEinEntwurf() {
        QFETCH(bool, entwurf);
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        // B's dialog is built and read on anderer and shown without a modal loop, while A goes
        // through f_Beleg_Erstellung on db.
        const int id = beleg("R", "R", 1, QVariant());
        RGlobal.SQL_Server = anderer;
        TForm_Beleg_Erstellung_Modal b;
        b.datenlesen(tDetailTyp::tdt_Rechnung, id);
        RGlobal.SQL_Server = db;
        b.show();
        beiModal<TForm_Beleg_Erstellung_Modal>(
            [](TForm_Beleg_Erstellung_Modal *d) { d->Button_OK->click(); });
        QVERIFY(f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
        QVERIFY(mail.called());
        mail.reset();
        // Status, number, closing text and an md5 of each stored PDF, so a rewritten document or
        // closing text would change the result.
        const QString stand = "SELECT status || '/' || nummer || '/' || coalesce(nachtext, '') || "
                              "'/' || (SELECT string_agg(md5(daten), ',') FROM dokumente d "
                              "WHERE d.objektid = a.lfdnr) FROM auftrag a WHERE lfdnr = ?";
        const QString vorher = wert(stand, {id}).toString();
        const QString nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toString();

        b.cxDBMemo2->setFocus();
        QTest::keyClicks(b.cxDBMemo2, "Zahlbar sofort");
        RGlobal.SQL_Server = anderer;
        (entwurf ? b.Button_Uebernehmen : b.Button_OK)->click();
        RGlobal.SQL_Server = db;

        QCOMPARE(wert(stand, {id}).toString(), vorher);
        QVERIFY(!mail.called());
        QCOMPARE(meldungen.texts(),
                 QStringList{QString("Die Rechnung %1 wurde inzwischen an einem anderen "
                                     "Arbeitsplatz erstellt. Hier wurde nichts gespeichert und "
                                     "nichts versandt; angezeigt wird die gespeicherte Rechnung.")
                                 .arg(nummer)});
        QCOMPARE(meldungen.messages.first().art, MeldungsArt::Warnung);
        QVERIFY(b.isVisible());
        // B now shows the stored invoice: A's number and no closing text.
        QCOMPARE(b.Edit_Nummer->text(), nummer);
        QCOMPARE(b.cxDBMemo2->toPlainText(), QString());
    }

    // B presses "Rechnung erstellen" while A's finalisation is in flight.
    void erstellenWaehrendErstellung() {
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        bool offen = false;
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            // The other finalisation holds the invoice locked while this dialog's OK waits; after
            // its commit this creation is refused with one box, no mail and no document.
            waehrendErstellung(id, [d] { d->Button_OK->click(); });
            offen = d->isVisible();
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
        QVERIFY(offen);
        QVERIFY(!mail.called());
        QCOMPARE(wert("SELECT count(*) FROM dokumente").toInt(), 0);
        QCOMPARE(meldungen.messages.size(), 1);
        QVERIFY(meldungen.texts().first().contains("an einem anderen Arbeitsplatz erstellt"));
    }

    void korrekturAbgebrochen() {
        MessageRecorder meldungen;
        // A created invoice dated today.
        const int id = beleg("R", "R", 4, 2630002);
        sql("UPDATE auftrag SET r_datum = current_date WHERE lfdnr = ?", {id});
        beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
            QCOMPARE(d->windowTitle(), QString("Beleg Erstellung: Rechnungskorrektur"));
            QCOMPARE(d->Button_OK->text(), QString("Rechnung erstellen"));
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Rechnung_Korrektur(id));
        // Cancelling stores no correction row and leaves the original's kind R.
        QCOMPARE(wert("SELECT count(*) FROM auftrag WHERE r_art = 'K'").toInt(), 0);
        QCOMPARE(wert("SELECT r_art FROM auftrag WHERE lfdnr = ?", {id}).toString(), QString("R"));
        QCOMPARE(meldungen.texts(), QStringList());
    }
};

// A failed unshare or remount only leaves m_eigeneMounts false; all other tests run as usual.
int main(int argc, char *argv[]) {
    // A mount namespace of the test's own, made before any thread: a full TEMP
    // folder is a small memory file system that nothing else sees.
    const bool eigeneMounts = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    TestBelegEditor test;
    // Handed to the test object before qExec runs any test function.
    test.m_eigeneMounts = eigeneMounts;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_beleg_editor.moc"
