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
#include "tests/support/TestDatabase.h"
#include "tests/support/Testserver.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString Datenbank = QStringLiteral("t_antwortfrist");

// Carries each connection to its loopback listener on to the test cluster.
// Halted, it reads nothing from either side and opens nothing to the server,
// while every connection stays open: to the program the server is silent.
class Proxy {
public:
    Proxy() {
        m_lauscher = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t laenge = sizeof adresse;
        if (::bind(m_lauscher, reinterpret_cast<sockaddr *>(&adresse), laenge) == 0 &&
            ::listen(m_lauscher, 8) == 0 &&
            ::getsockname(m_lauscher, reinterpret_cast<sockaddr *>(&adresse), &laenge) == 0)
            port = ntohs(adresse.sin_port);
        m_annahme = std::thread([this] { annehmen(); });
    }
    ~Proxy() {
        m_ende = true;
        ::shutdown(m_lauscher, SHUT_RDWR);
        m_annahme.join();
        for (std::thread &t : m_leitungen)
            t.join();
        ::close(m_lauscher);
    }
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

    std::atomic<bool> angehalten{false};
    int port = 0;

private:
    void annehmen() {
        while (!m_ende) {
            const int client = ::accept(m_lauscher, nullptr, nullptr);
            if (client < 0)
                return;
            m_leitungen.emplace_back([this, client] { weiterleiten(client); });
        }
    }

    // Waits while halted; false when the proxy ends meanwhile.
    bool warten() {
        while (angehalten && !m_ende)
            ::usleep(20000);
        return !m_ende;
    }

    void weiterleiten(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in ziel = Testserver_Adresse();
        if (warten() &&
            ::connect(server, reinterpret_cast<const sockaddr *>(&ziel), sizeof ziel) == 0) {
            pollfd enden[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char puffer[16384];
            bool zu = false;
            while (!zu && warten() && ::poll(enden, 2, 50) >= 0) {
                for (int i = 0; i < 2 && !zu && !angehalten; ++i) {
                    if (!enden[i].revents)
                        continue;
                    const ssize_t n = ::read(enden[i].fd, puffer, sizeof puffer);
                    zu = n <= 0 || ::write(enden[1 - i].fd, puffer, size_t(n)) != n;
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    int m_lauscher = -1;
    std::atomic<bool> m_ende{false};
    std::thread m_annahme;
    std::vector<std::thread> m_leitungen;
};

// Ends the test rather than letting it hang with the UI thread, should a bound fail.
class Wache {
public:
    Wache()
        : m_thread([this] {
              for (int i = 0; i < 900 && !m_fertig; ++i)
                  QThread::msleep(100);
              if (!m_fertig)
                  qFatal("a statement still waits after 90 s");
          }) {}
    ~Wache() {
        m_fertig = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_fertig{false};
    std::thread m_thread;
};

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

    // The application's connection, through the proxy.
    void ueberProxy(const Proxy &proxy) {
        QSqlDatabase &db = RGlobal.SQL_Server;
        db.close();
        QVERIFY(Verbindung_Einrichten(db, "127.0.0.1:" + QString::number(proxy.port), Datenbank));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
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
    void stillerServerBeiF5() {
        Proxy proxy;
        QVERIFY(proxy.port > 0);
        ueberProxy(proxy);
        Kundenliste liste;
        liste.datenlesen();
        QCOMPARE(liste.zeilen(), 2);
        liste.show();
        liste.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&liste));
        liste.View_Basis_->treeView()->setFocus();

        MessageRecorder boxen;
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
        QTest::keyClick(liste.View_Basis_->treeView(), Qt::Key_F5);
        QCOMPARE(boxen.texts(), QStringList());
        QCOMPARE(liste.zeilen(), 2);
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
        QVERIFY(proxy.port > 0);
        ueberProxy(proxy);
        TDatenmenge satz("kunden");
        satz.setFilter("name = 'Meier'");
        QVERIFY(satz.select() && satz.rowCount() == 1);
        satz.setData(satz.index(0, satz.fieldIndex("name")), "Meier-Neu");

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
};

QTEST_MAIN(TestAntwortfrist)
#include "tst_antwortfrist.moc"
