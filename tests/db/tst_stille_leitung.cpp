// A network that goes dead under an open connection: the waiting statement ends
// in the connection-loss box within its bound, and once the network is back the
// next action works. The connection runs through a small proxy to the test
// cluster, over a virtual cable whose far end then stops sending anything.

#include "core/Data_Global.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Testserver.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString Datenbank = QStringLiteral("t_stille_leitung");

// Carries every connection to its listener on to the test cluster over TCP; its
// threads stay in the namespace they were made in.
class Proxy {
public:
    Proxy() : m_annahme([this] { annehmen(); }) {}

    void lauschen(int lauscher) {
        m_lauscher = lauscher;
        m_lauscher.notify_one();
    }
    ~Proxy() {
        m_ende = true;
        if (m_lauscher < 0) {
            m_lauscher = -2;
            m_lauscher.notify_one();
        } else {
            ::shutdown(m_lauscher, SHUT_RDWR);
        }
        m_annahme.join();
        for (std::thread &t : m_leitungen)
            t.join();
        if (m_lauscher >= 0)
            ::close(m_lauscher);
    }
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

private:
    void annehmen() {
        m_lauscher.wait(-1);
        while (!m_ende) {
            const int client = ::accept(m_lauscher, nullptr, nullptr);
            if (client < 0)
                return;
            m_leitungen.emplace_back([this, client] { weiterleiten(client); });
        }
    }

    void weiterleiten(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in ziel = Testserver_Adresse();
        if (::connect(server, reinterpret_cast<const sockaddr *>(&ziel), sizeof ziel) == 0) {
            pollfd enden[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char puffer[16384];
            while (!m_ende && ::poll(enden, 2, 200) >= 0) {
                bool zu = false;
                for (int i = 0; i < 2 && !zu; ++i) {
                    if (!enden[i].revents)
                        continue;
                    const ssize_t n = ::read(enden[i].fd, puffer, sizeof puffer);
                    zu = n <= 0 || ::write(enden[1 - i].fd, puffer, size_t(n)) != n;
                }
                if (zu)
                    break;
            }
        }
        ::close(server);
        ::close(client);
    }

    std::atomic<int> m_lauscher{-1};
    std::atomic<bool> m_ende{false};
    std::thread m_annahme;
    std::vector<std::thread> m_leitungen;
};

// Two network namespaces joined by a virtual cable: the test's main thread in
// one, the proxy's listener at `Gegenstelle` in the other. Packets from the far
// end can be dropped there, so that nothing reaches the test: to it the network
// is dead, its data never acknowledged and its keep-alive probes never answered.
class Netz {
public:
    static constexpr const char *Gegenstelle = "10.77.0.2";

    // In the caller's (main) thread, which leaves the machine's namespace.
    explicit Netz(Proxy &proxy) {
        if (::unshare(CLONE_NEWNET) != 0)
            return;
        const QByteArray hier = QByteArray::number(::gettid());
        m_ferne = std::thread([this, &proxy, hier] {
            int lauscher = -1;
            if (::unshare(CLONE_NEWNET) == 0 &&
                befehl("ip link add vb type veth peer name va netns " + hier +
                       " && ip addr add 10.77.0.2/24 dev vb && ip link set vb up"))
                lauscher = lauschen();
            {
                std::lock_guard sperre(m_mutex);
                port = lauscher < 0 ? -1 : m_port;
            }
            m_bedingung.notify_all();
            if (lauscher >= 0)
                proxy.lauschen(lauscher);
            std::unique_lock sperre(m_mutex);
            while (!m_ende) {
                m_bedingung.wait(sperre, [this] { return m_ende || !m_auftrag.isEmpty(); });
                if (!m_auftrag.isEmpty()) {
                    m_erfolg = befehl(m_auftrag);
                    m_auftrag.clear();
                    m_bedingung.notify_all();
                }
            }
        });
        std::unique_lock sperre(m_mutex);
        m_bedingung.wait(sperre, [this] { return port != 0; });
        if (port > 0 && !befehl("ip addr add 10.77.0.1/24 dev va && ip link set va up"))
            port = -1;
    }
    ~Netz() {
        {
            std::lock_guard sperre(m_mutex);
            m_ende = true;
        }
        m_bedingung.notify_all();
        if (m_ferne.joinable())
            m_ferne.join();
    }
    Netz(const Netz &) = delete;
    Netz &operator=(const Netz &) = delete;

    // Drops every packet from the far end, or lets them through again.
    bool tot(bool ja) {
        std::unique_lock sperre(m_mutex);
        m_auftrag = ja ? "tc qdisc add dev vb root pfifo limit 0" : "tc qdisc del dev vb root";
        m_bedingung.notify_all();
        m_bedingung.wait(sperre, [this] { return m_auftrag.isEmpty(); });
        return m_erfolg;
    }

    int port = 0; // of the listener; -1 when the namespaces could not be made

private:
    static bool befehl(const QByteArray &zeile) { return std::system(zeile.constData()) == 0; }

    int lauschen() {
        const int lauscher = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        ::inet_pton(AF_INET, Gegenstelle, &adresse.sin_addr);
        socklen_t laenge = sizeof adresse;
        if (::bind(lauscher, reinterpret_cast<sockaddr *>(&adresse), laenge) != 0 ||
            ::listen(lauscher, 8) != 0 ||
            ::getsockname(lauscher, reinterpret_cast<sockaddr *>(&adresse), &laenge) != 0)
            return -1;
        m_port = ntohs(adresse.sin_port);
        return lauscher;
    }

    std::thread m_ferne;
    std::mutex m_mutex;
    std::condition_variable m_bedingung;
    QByteArray m_auftrag;
    bool m_erfolg = false;
    bool m_ende = false;
    int m_port = 0;
};

} // namespace

class TestStilleLeitung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(TestDatabase::create(Datenbank, TestDatabase::Level::Bootstrap).isOpen());
    }

    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop(Datenbank);
    }

    void totesNetzEndetImKasten() {
        Proxy proxy;
        Netz netz(proxy);
        QVERIFY2(netz.port > 0, "network namespaces need CAP_SYS_ADMIN, ip(8) and tc(8)");
        // The server's certificate names 127.0.0.1; libpq reaches it at the far end.
        qputenv("PGHOSTADDR", Netz::Gegenstelle);
        const auto zurueck = qScopeGuard([] { qunsetenv("PGHOSTADDR"); });
        QSqlDatabase &db = RGlobal.SQL_Server;
        db.close();
        QVERIFY(Verbindung_Einrichten(db, "127.0.0.1:" + QString::number(netz.port), Datenbank));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        MessageRecorder rec;
        QCOMPARE(F_Query_ReturnVar("count(*)", "benutzer", {}, -1).toInt(), 1);

        QVERIFY(netz.tot(true));
        // Should the bound fail, the test ends rather than hanging with the UI thread.
        std::atomic<bool> fertig{false};
        std::thread wache([&fertig] {
            for (int i = 0; i < 900 && !fertig; ++i)
                QThread::msleep(100);
            if (!fertig)
                qFatal("the statement still waits after 90 s on a dead network");
        });
        QElapsedTimer uhr;
        uhr.start();
        const QVariant wert = F_Query_ReturnVar("count(*)", "benutzer", {}, -1);
        const qint64 dauer = uhr.elapsed();
        fertig = true;
        wache.join();
        QVERIFY(netz.tot(false));

        QCOMPARE(wert.toInt(), -1);
        qInfo() << "dead network ended after" << dauer << "ms";
        QVERIFY2(dauer < 45000, qPrintable(QString::number(dauer)));
        QCOMPARE(rec.messages.size(), 1);
        const QStringList zeilen = rec.texts().first().split("\r\n");
        QVERIFY2(zeilen.contains("Die Verbindung zum Datenbankserver ist unterbrochen.") &&
                     zeilen.last() == "Bitte später noch einmal versuchen.",
                 qPrintable(rec.texts().first()));

        // The network is back: the next action reconnects.
        rec.messages.clear();
        int anzahl = -1;
        for (int i = 0; i < 2 && anzahl != 1; ++i)
            anzahl = F_Query_ReturnVar("count(*)", "benutzer", {}, -1).toInt();
        QCOMPARE(anzahl, 1);
        QVERIFY(db.isOpen());
    }
};

QTEST_MAIN(TestStilleLeitung)
#include "tst_stille_leitung.moc"
