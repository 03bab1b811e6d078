// The document editor and the creation dialog on a real server, driven
// offscreen through their own widgets: the draft question, saving in one
// transaction, an invoice finalised elsewhere, the position buttons, the VAT
// kind, captions; finalising, drafts, used-up numbers and cancelled corrections.

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Global.h"
#include "framework/ShowModal_Util.h"
#include "output/Beleg_Erstellung_Modal.h"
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
#include "tests/support/TestDatabase.h"
#include "tests/support/XdgEmailRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <sched.h>
#include <sys/mount.h>

namespace {

const QString kDb = QStringLiteral("t_beleg_editor");

// Acts once on the first shown modal dialog of type T (nested dialogs included).
template <class T> void beiModal(std::function<void(T *)> tun) {
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, tun] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<T> offen(dialog);
        tun(dialog);
        if (offen && offen->isVisible()) // a failed check must not leave it waiting
            offen->reject();
    });
    timer->start(10);
}

// Closes the next modal window that is none of the system's dialogs (the preview).
void vorschauSchliessen() {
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
    edit->clear();
    QTest::keyClicks(edit, text);
}

template <class W> W *feld(QWidget *form, const QString &name) {
    return form->findChild<W *>(name);
}

} // namespace

class TestBelegEditor : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    QSqlDatabase anderer; // another user's connection
    QTemporaryDir m_home;
    int m_kunde = 0;
    int m_artikel = 0;

public:
    bool m_eigeneMounts = false;

private:
    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        return dbtest::value(db, sql, binds);
    }
    void sql(const QString &text, const QVariantList &binds = {}) { dbtest::run(db, text, binds); }

    int beleg(const QString &art, const QString &rArt, int status, const QVariant &nummer) {
        const int id =
            wert("INSERT INTO auftrag (art, r_art, status, nummer, kunde, name, mail, summe, "
                 "netto, mwst, mwst_satz, mwst_wert, brutto, rabatt_satz) VALUES (?, ?, ?, ?, ?, "
                 "'Erika Muster', 'erika@example.org', 30, 30, 1, 19.0, 5.70, 35.70, 0) "
                 "RETURNING lfdnr",
                 {art, rArt.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : rArt, status,
                  nummer, m_kunde})
                .toInt();
        for (int nr = 1; nr <= 3; ++nr)
            sql("INSERT INTO auftrag_posi (auflfdnr, posnr, einheit, menge, preis, gpreis, "
                "bezeichnung) VALUES (?, ?, 'Stk', 1, 10, 10, ?)",
                {id, nr, QString("Leistung %1").arg(nr)});
        return id;
    }

    QString posiReihe(int id) {
        return wert("SELECT string_agg(bezeichnung, ',' ORDER BY posnr) FROM auftrag_posi "
                    "WHERE auflfdnr = ?",
                    {id})
            .toString();
    }

    static void mengeSetzen(TForm_Auftrag_Modal *e, int zeile, const QString &menge) {
        GridProxy *p = e->View_Posi_->proxy();
        QVERIFY(p->setData(p->indexOfSourceRow(zeile, e->View_Posi_->columnByField("Menge")), menge,
                           Qt::EditRole));
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        anderer = TestDatabase::connect(kDb, "anderer");
        QVERIFY(anderer.isOpen());
        RLWL.INI = m_home.filePath("INI") + "/";
        RLWL.TEMP = m_home.filePath("TEMP") + "/";
        RLWL.USER = m_home.filePath("USER") + "/";
        QVERIFY(QDir().mkpath(RLWL.INI) && QDir().mkpath(RLWL.TEMP) && QDir().mkpath(RLWL.USER));
        RGlobal.Version = "1.0.0.1";
        sql("DELETE FROM mrv_parameter");
        sql("INSERT INTO mrv_parameter (firma, absender, mwstsatz, logo) "
            "VALUES ('Muster Bau GmbH', 'Muster Bau GmbH, Musterstadt', 19.0, ?)",
            {ReportFixture::logo()});
        m_kunde = wert("INSERT INTO kunden (aktiv, name, mail, mwst) VALUES (1, 'Muster', "
                       "'kunde@example.org', 1) RETURNING lfdnr")
                      .toInt();
        m_artikel = wert("INSERT INTO artikel (aktiv, bezeichnung, artnr, preisvk, einheit) "
                         "VALUES (1, 'Dübel', 'D1', 0.30, 'Stk') RETURNING lfdnr")
                        .toInt();
        DM_Lookup = new TDM_Lookup(nullptr);
        Module_Registrieren();
    }

    void cleanupTestCase() {
        ShowModal_Freigeben(tDetailTyp::tdt_Auftrag);
        ShowModal_Freigeben(tDetailTyp::tdt_Rechnung);
        delete DM_Lookup;
        DM_Lookup = nullptr;
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        db = QSqlDatabase();
        TestDatabase::drop(kDb);
    }

    void init() {
        sql("TRUNCATE auftrag, auftrag_posi, dokumente RESTART IDENTITY");
        QDir(RLWL.TEMP).removeRecursively();
        QVERIFY(QDir().mkpath(RLWL.TEMP));
    }

    // ---- the editor

    void entwurfSchliessen_data() {
        QTest::addColumn<bool>("loeschen");
        QTest::newRow("Ja löscht") << true;
        QTest::newRow("Nein behält") << false;
    }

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
        const int id = beleg(art, rArt, nummer.isNull() ? 1 : 4, nummer);
        const tDetailTyp typ = art == "R" ? tDetailTyp::tdt_Rechnung : tDetailTyp::tdt_Auftrag;
        bool geprueft = false;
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
            mengeSetzen(e, 0, "2");
            QCOMPARE(feld<ZahlEdit>(e, "Edit_Summe")->wert().toString(), QString("40.0000"));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_Brutto")->wert())->deutsch(2),
                     QString("47,60"));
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
        const int id = beleg("A", "", 1, 2610004);
        beiModal<TForm_Auftrag_Modal>([this](TForm_Auftrag_Modal *e) {
            LookupCombo *art = e->Edit_MwSt;
            const auto waehlen = [art](const QString &schluessel) {
                const int i = art->findText(schluessel, Qt::MatchStartsWith);
                QVERIFY(i >= 0);
                art->setCurrentIndex(i);
                emit art->activated(i);
            };
            waehlen("2");
            QCOMPARE(e->Edit_MwSt_Satz->text(), e->Edit_MwSt_Satz->anzeige(Dezimal()));
            QVERIFY(Dezimal::aus(feld<ZahlEdit>(e, "Edit_MwSt_Wert")->wert())->istNull());
            QCOMPARE(feld<ZahlEdit>(e, "Edit_Brutto")->wert(),
                     feld<ZahlEdit>(e, "Edit_Netto")->wert());
            sql("UPDATE mrv_parameter SET mwstsatz = 7.0");
            waehlen("1");
            QCOMPARE(Dezimal::aus(e->Edit_MwSt_Satz->wert())->text(), QString("7.0"));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_MwSt_Wert")->wert())->deutsch(2),
                     QString("2,10"));
            e->Button_Cancel->click();
        });
        QVERIFY(!ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
        sql("UPDATE mrv_parameter SET mwstsatz = 19.0");
        QCOMPARE(wert("SELECT mwst FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 1);
    }

    void loeschenNeinUndErsteNachOben() {
        MessageRecorder meldungen;
        meldungen.answers = {false};
        const int id = beleg("A", "", 1, 2610005);
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            e->View_Posi_->setCurrentRecord(0);
            e->Navigator_Posi->knopf(17)->click();
            QCOMPARE(e->View_Posi_->recordCount(), 3);
            e->Navigator_Posi->knopf(19)->click();
            QCOMPARE(e->View_Posi_->currentRecord(), 0);
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
        QCOMPARE(meldungen.texts(), QStringList{"Position löschen?"});
        QCOMPARE(posiReihe(id), QString("Leistung 1,Leistung 2,Leistung 3"));
    }

    // The position is saved on the server, so the editor ends with OK even when cancelled.
    void positionHinzuDannAbbrechen() {
        MessageRecorder meldungen;
        const int id = beleg("Q", "", 1, 2610006);
        const int artikel = m_artikel;
        beiModal<TForm_Auftrag_Modal>([artikel](TForm_Auftrag_Modal *e) {
            beiModal<TForm_Modal_Basis>([artikel](TForm_Modal_Basis *auswahl) {
                RReturnValues.lfdnr = artikel;
                auswahl->accept();
            });
            e->Navigator_Posi->knopf(16)->click();
            QCOMPARE(e->View_Posi_->recordCount(), 4);
            QCOMPARE(e->View_Posi_->currentRecord(), 3);
            tippen(e->Edit_Rabatt_Satz, "5");
            e->Button_Cancel->click();
        });
        QVERIFY(ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {}));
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
        const int id = beleg("A", "", 1, 2610007);
        bool offen = false;
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            tippen(e->Edit_Rabatt_Satz, "5");
            mengeSetzen(e, 1, "3");
            if (belegWeg)
                dbtest::run(anderer, "DELETE FROM auftrag WHERE lfdnr = ?", {id});
            else
                dbtest::run(anderer, "DELETE FROM auftrag_posi WHERE auflfdnr = ? AND posnr = 2",
                            {id});
            e->Button_OK->click();
            offen = e->isVisible();
            QCOMPARE(e->Edit_Rabatt_Satz->text(),
                     e->Edit_Rabatt_Satz->anzeige(Dezimal::ausText("5")));
            QCOMPARE(Dezimal::aus(feld<ZahlEdit>(e, "Edit_Summe")->wert())->deutsch(2),
                     QString("50,00"));
            e->Button_Cancel->click();
        });
        ShowModal_Detail(id, tDetailTyp::tdt_Auftrag, {});
        QVERIFY(offen);
        QCOMPARE(meldungen.texts(), QStringList{TDatenmenge::FehlerKeinSatz()});
        if (!belegWeg)
            QCOMPARE(wert("SELECT rabatt_satz::text || '/' || summe::text FROM auftrag "
                          "WHERE lfdnr = ?",
                          {id})
                         .toString(),
                     QString("0.0/30.0000"));
    }

    void rechnungAnderswoErstellt() {
        MessageRecorder meldungen;
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Auftrag_Modal>([&](TForm_Auftrag_Modal *e) {
            tippen(e->Edit_Rabatt_Satz, "5");
            QVERIFY(
                dbtest::call(anderer, "sp_rechnung", "Rechnung_erstellen", {{"relfdnr", id}}).ok);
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
        QCOMPARE(
            wert("SELECT rabatt_satz::text || '/' || status FROM auftrag WHERE lfdnr = ?", {id})
                .toString(),
            QString("0.0/4"));
    }

    // Previewing a new draft and cancelling the dialog still asks the draft question.
    void vorschauDannAbbrechen() {
        MessageRecorder meldungen;
        meldungen.answers = {false};
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Auftrag_Modal>([](TForm_Auftrag_Modal *e) {
            beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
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
        const bool rechnung = art == "R";
        const int id = beleg(art, rechnung ? "R" : "", 1, rechnung ? QVariant() : 2610008);
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            QCOMPARE(d->windowTitle(), titel);
            QCOMPARE(d->Button_OK->text(), knopf);
            QCOMPARE(d->cb_AfterErstellung->currentText(), QString("Mail - Extern öffnen"));
            d->Button_OK->click();
        });
        QVERIFY(
            f_Beleg_Erstellung(id, rechnung ? tDetailTyp::tdt_Rechnung : tDetailTyp::tdt_Auftrag));
        const int nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt();
        QVERIFY(nummer > 0);
        if (rechnung)
            QCOMPARE(wert("SELECT status FROM auftrag WHERE lfdnr = ?", {id}).toInt(), 4);
        else
            QCOMPARE(wert("SELECT ab_erstellt = current_date FROM auftrag WHERE lfdnr = ?", {id})
                         .toBool(),
                     true);
        QCOMPARE(
            wert("SELECT string_agg(name, ',') FROM dokumente WHERE objektid = ?", {id}).toString(),
            QString("%1_%2.pdf").arg(rechnung ? "RE" : "AB").arg(nummer));
        QVERIFY2(mail.called(), qPrintable(meldungen.texts().join("|")));
        QVERIFY(mail.arguments().contains("erika@example.org"));
        QCOMPARE(meldungen.texts(), QStringList());
    }

    void entwurfAendertNichts() {
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
            vorschauSchliessen();
            d->Edit_Mail->setText("neu@example.org");
            emit d->Edit_Mail->textEdited("neu@example.org");
            d->Button_Uebernehmen->click();
            QVERIFY(d->isVisible());
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung));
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
        QVERIFY(QDir(RLWL.TEMP).entryList({"Rechnung_*.pdf"}).isEmpty());
    }

    // TEMP full when an invoice is created: it keeps its number, the dialog says
    // that the PDF is missing, and the list later makes it with number and date.
    void pdfFehltBeimErstellen() {
        QVERIFY2(m_eigeneMounts, "a mount namespace of the test's own needs CAP_SYS_ADMIN");
        MessageRecorder meldungen;
        XdgEmailRecorder mail;
        const int id = beleg("R", "R", 1, QVariant());
        QTemporaryDir voll;
        QVERIFY(::mount("tmpfs", qPrintable(voll.path()), "tmpfs", 0, "size=8k") == 0);
        {
            QFile fuellung(voll.filePath("fuellung"));
            QVERIFY(fuellung.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            while (fuellung.write(block) == block.size() && fuellung.flush()) {
            }
        }
        const QString temp = RLWL.TEMP;
        RLWL.TEMP = voll.path() + "/";
        bool offen = false;
        beiModal<TForm_Beleg_Erstellung_Modal>([&](TForm_Beleg_Erstellung_Modal *d) {
            d->Button_OK->click();
            offen = d->isVisible();
            d->Button_Cancel->click();
        });
        const bool erstellt = f_Beleg_Erstellung(id, tDetailTyp::tdt_Rechnung);
        RLWL.TEMP = temp;
        QVERIFY(::umount(qPrintable(voll.path())) == 0);
        QVERIFY(!erstellt);
        QVERIFY(offen);
        const QString stand = "SELECT status || '/' || nummer || '/' || r_datum FROM auftrag "
                              "WHERE lfdnr = ?";
        const QString vorher = wert(stand, {id}).toString();
        const int nummer = wert("SELECT nummer FROM auftrag WHERE lfdnr = ?", {id}).toInt();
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

    void korrekturAbgebrochen() {
        MessageRecorder meldungen;
        const int id = beleg("R", "R", 4, 2630002);
        sql("UPDATE auftrag SET r_datum = current_date WHERE lfdnr = ?", {id});
        beiModal<TForm_Beleg_Erstellung_Modal>([](TForm_Beleg_Erstellung_Modal *d) {
            QCOMPARE(d->windowTitle(), QString("Beleg Erstellung: Rechnungskorrektur"));
            QCOMPARE(d->Button_OK->text(), QString("Rechnung erstellen"));
            d->Button_Cancel->click();
        });
        QVERIFY(!f_Rechnung_Korrektur(id));
        QCOMPARE(wert("SELECT count(*) FROM auftrag WHERE r_art = 'K'").toInt(), 0);
        QCOMPARE(wert("SELECT r_art FROM auftrag WHERE lfdnr = ?", {id}).toString(), QString("R"));
        QCOMPARE(meldungen.texts(), QStringList());
    }
};

int main(int argc, char *argv[]) {
    // A mount namespace of the test's own, made before any thread: a full TEMP
    // folder is a small memory file system that nothing else sees.
    const bool eigeneMounts = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    TestBelegEditor test;
    test.m_eigeneMounts = eigeneMounts;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_beleg_editor.moc"
