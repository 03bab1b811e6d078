// A server that stops answering while its connection stays open, and a row
// that another workstation holds locked: the list's F5 and an editor's save
// end within their bounds in a German box, keep what was typed, and work again
// at once when the server answers. The program's connection runs through a
// loopback proxy that can stop forwarding without closing anything.

#include "core/Data_Global.h"
#include "core/Datenmenge.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Proxy.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

const QString Datenbank = QStringLiteral("t_antwortfrist");

class Kundenliste : public TForm_Basis_MDI_Grid {
public:
    Kundenliste() : TForm_Basis_MDI_Grid(QStringLiteral("Form_Antwort"), nullptr) {
        FormRecord.IconIndex = 2;
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        FormCreate();
    }
    void datenlesen() override {
        FormRecord.SQL_BasisGrid = QStringLiteral("select k.* from kunden k where 1 = 1");
        FormRecord.SQL_OrderBy = QStringLiteral("order by k.name");
        Filtern();
    }
    int zeilen() const { return int(View_Basis_->proxy()->records().size()); }
};

const QString Unterbrochen = QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen.");

} // namespace

class TestAntwortfrist : public QObject {
    Q_OBJECT
    QTemporaryDir m_ordner;

    // The application's connection, through the proxy; false when it cannot be made.
    static bool ueberProxy(const Proxy &proxy) {
        QSqlDatabase &db = RGlobal.SQL_Server;
        db.close();
        return proxy.port > 0 &&
               Verbindung_Einrichten(db, "127.0.0.1:" + QString::number(proxy.port), Datenbank) &&
               db.open();
    }

    // The list read, shown and active, its grid focused for F5.
    static bool gezeigt(Kundenliste &liste) {
        liste.datenlesen();
        liste.show();
        liste.activateWindow();
        if (liste.zeilen() != 2 || !QTest::qWaitForWindowActive(&liste))
            return false;
        liste.View_Basis_->treeView()->setFocus();
        return true;
    }

    // The one customer of that name, renamed in the dataset and not yet saved.
    static bool umbenannt(TDatenmenge &satz, const QString &alt, const QString &neu) {
        satz.setFilter("name = '" + alt + "'");
        return satz.select() && satz.rowCount() == 1 &&
               satz.setData(satz.index(0, satz.fieldIndex("name")), neu);
    }

    static QString speichern(TDatenmenge &satz) {
        try {
            SQL_Transaktion([&] { F_DataSet_Post_Cancel(satz, false); });
        } catch (const MerovinFehler &fehler) {
            return fehler.meldung();
        }
        return {};
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(TestDatabase::create(Datenbank).isOpen());
        RLWL.INI = m_ordner.path() + "/";
        Farben_Init();
        QVERIFY(TestDatabase::runSql(RGlobal.SQL_Server,
                                     "delete from kunden; insert into kunden (aktiv, name) "
                                     "values (1, 'Meier'), (1, 'Müller');"));
    }

    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop(Datenbank);
    }

    // F5 on a silent server: the connection-loss box within the bound, the list
    // keeps its rows; once the server answers again the next F5 works at once.
    // After a link that broke under the open program (a restarted server, a dead
    // line) the next F5 and an editor's next read go once more on a new
    // connection and show the rows without a box.
    void f5NachVerbindungsverlust_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("silent server") << true;
        QTest::newRow("broken link") << false;
    }
    void f5NachVerbindungsverlust() {
        QFETCH(bool, still);
        Proxy proxy;
        QVERIFY(ueberProxy(proxy));
        Kundenliste liste;
        QVERIFY(gezeigt(liste));

        MessageRecorder boxen;
        if (still) {
            proxy.angehalten = true;
            {
                Wache wache;
                QTest::keyClick(liste.View_Basis_->treeView(), Qt::Key_F5);
            }
            proxy.angehalten = false;
            QCOMPARE(boxen.messages.size(), 1);
            const QStringList zeilen = boxen.texts().first().split("\r\n");
            QVERIFY2(zeilen.first() == "FormSQL: Form_Antwort" && zeilen.contains(Unterbrochen),
                     qPrintable(boxen.texts().first()));
            boxen.clear();
        } else {
            proxy.trennen();
        }
        QTest::keyClick(liste.View_Basis_->treeView(), Qt::Key_F5);
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(liste.zeilen(), 2);

        proxy.trennen();
        TDatenmenge satz("kunden");
        QVERIFY2(satz.Oeffnen("aktiv", 1), qPrintable(satz.lastError().text()));
        QCOMPARE(satz.rowCount(), 2);
        QCOMPARE(boxen.texts(), QStringList());
    }

    // An editor's save on a silent server, and one that meets a row another
    // connection holds locked: each ends in its German box, the typed name stays
    // unsaved in the editor, and the save goes through as soon as it can.
    void speichernOhneAntwort_data() {
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("silent server") << false << Unterbrochen;
        QTest::newRow("row locked elsewhere")
            << true
            << "Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. Bitte "
               "später noch einmal versuchen.";
    }
    void speichernOhneAntwort() {
        QFETCH(bool, gesperrt);
        QFETCH(QString, meldung);
        Proxy proxy;
        QVERIFY(ueberProxy(proxy));
        TDatenmenge satz("kunden");
        QVERIFY(umbenannt(satz, "Meier", "Meier-Neu"));

        QSqlDatabase andere = TestDatabase::connect(Datenbank, "andere");
        QSqlQuery sperre(andere);
        if (gesperrt)
            QVERIFY(andere.transaction() &&
                    sperre.exec("select 1 from kunden where name = 'Meier' for update"));
        else
            proxy.angehalten = true;
        QString fehler;
        {
            Wache wache;
            fehler = speichern(satz);
        }
        proxy.angehalten = false;
        if (gesperrt)
            QVERIFY(andere.rollback());
        QVERIFY2(fehler.split("\r\n").contains(meldung), qPrintable(fehler));
        QVERIFY(satz.isDirty());
        QCOMPARE(satz.data(satz.index(0, satz.fieldIndex("name"))).toString(),
                 QString("Meier-Neu"));

        QCOMPARE(speichern(satz), QString());
        QCOMPARE(F_Query_ReturnVar("count(*)", "kunden", "name = 'Meier-Neu'", 0).toInt(), 1);
        QVERIFY(F_Query_Update("kunden", "name = 'Meier'", "name = 'Meier-Neu'"));
        sperre = QSqlQuery();
        andere = QSqlDatabase();
        QSqlDatabase::removeDatabase("andere");
    }

    // A write never goes twice: the save that met the break inside its
    // transaction, and an update sent into the broken session, each end in one
    // German box saying the connection is renewed; the typed name stays in the
    // editor and the next save stores it. A save that begins after the break
    // just works.
    void schreibenNachTrennung_data() {
        QTest::addColumn<QString>("wann");
        QTest::newRow("inside the save") << "im Speichern";
        QTest::newRow("plain update") << "Update";
        QTest::newRow("before the save") << "vorher";
    }
    void schreibenNachTrennung() {
        QFETCH(QString, wann);
        Proxy proxy;
        QVERIFY(ueberProxy(proxy));
        TDatenmenge satz("kunden");
        QVERIFY(umbenannt(satz, "Müller", "Müller-Neu"));
        const auto gespeichert = [] {
            return F_Query_ReturnVar("count(*)", "kunden", "name = 'Müller-Neu'", -1).toInt();
        };

        QString fehler;
        MessageRecorder boxen;
        if (wann == "im Speichern") {
            try {
                SQL_Transaktion([&] {
                    proxy.trennen();
                    F_DataSet_Post_Cancel(satz, false);
                });
            } catch (const MerovinFehler &f) {
                fehler = f.meldung();
            }
        } else if (wann == "Update") {
            proxy.trennen();
            QVERIFY(!F_Query_Update("kunden", "name = 'Müller-Neu'", "name = 'Müller'"));
            QCOMPARE(boxen.messages.size(), 1);
            fehler = boxen.texts().first();
            QVERIFY(fehler.startsWith("F_Query_Update\r\n"));
            fehler.remove(0, fehler.indexOf("\r\n") + 2);
        } else {
            proxy.trennen();
            QCOMPARE(speichern(satz), QString());
            QCOMPARE(gespeichert(), 1);
            QVERIFY(F_Query_Update("kunden", "name = 'Müller'", "name = 'Müller-Neu'"));
            return;
        }
        const QStringList zeilen = fehler.split("\r\n");
        QCOMPARE(zeilen.first(),
                 QString("Die Verbindung zum Datenbankserver war unterbrochen und ist erneuert."));
        QCOMPARE(zeilen.last(), QString("Der letzte Schritt wurde nicht von selbst wiederholt, "
                                        "Eingegebenes ist nicht verloren. Bitte den Schritt "
                                        "noch einmal ausführen."));
        QCOMPARE(gespeichert(), 0);
        QVERIFY(satz.isDirty());
        QCOMPARE(satz.data(satz.index(0, satz.fieldIndex("name"))).toString(),
                 QString("Müller-Neu"));

        QCOMPARE(speichern(satz), QString());
        QCOMPARE(gespeichert(), 1);
        QVERIFY(F_Query_Update("kunden", "name = 'Müller'", "name = 'Müller-Neu'"));
    }
};

QTEST_MAIN(TestAntwortfrist)
#include "tst_antwortfrist.moc"
