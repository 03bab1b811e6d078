#include "core/Antwortwache.h"

#include <QSqlDriver>
#include <QVariant>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Uhr = std::chrono::steady_clock;

// One watcher thread for the process; it sleeps while no statement is watched.
class Waechter {
public:
    static Waechter &instanz() {
        static Waechter waechter;
        return waechter;
    }

    // `socket` is a duplicate the watcher owns until `beenden`: the connection
    // may close its own descriptor inside the statement, and the number must
    // never reach another file then.
    void beginnen(int socket) {
        {
            std::lock_guard sperre(m_mutex);
            m_socket = socket;
            m_beginn = Uhr::now();
            ++m_lauf;
        }
        m_bedingung.notify_all();
    }

    void beenden() {
        std::lock_guard sperre(m_mutex);
        ::close(m_socket);
        m_socket = -1;
    }

    std::chrono::milliseconds frist() {
        std::lock_guard sperre(m_mutex);
        return m_frist;
    }
    void setzeFrist(std::chrono::milliseconds frist) {
        {
            std::lock_guard sperre(m_mutex);
            m_frist = frist;
        }
        m_bedingung.notify_all();
    }

    ~Waechter() {
        {
            std::lock_guard sperre(m_mutex);
            m_ende = true;
        }
        m_bedingung.notify_all();
        m_thread.join();
    }

private:
    Waechter() : m_thread([this] { wachen(); }) {}

    // Time since the socket last brought data; the kernel keeps it per connection.
    static std::chrono::milliseconds stille(int socket, std::chrono::milliseconds seitBeginn) {
        tcp_info info{};
        socklen_t laenge = sizeof info;
        if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &laenge) != 0)
            return seitBeginn;
        return std::min(seitBeginn, std::chrono::milliseconds(info.tcpi_last_data_recv));
    }

    void wachen() {
        std::unique_lock sperre(m_mutex);
        while (!m_ende) {
            if (m_socket < 0) {
                m_bedingung.wait(sperre);
                continue;
            }
            const auto seitBeginn =
                std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - m_beginn);
            const auto still = stille(m_socket, seitBeginn);
            if (still >= m_frist) {
                // The statement's read ends at once and libpq marks the connection lost.
                ::shutdown(m_socket, SHUT_RDWR);
                const quint64 lauf = m_lauf;
                m_bedingung.wait(sperre, [&] { return m_ende || m_lauf != lauf; });
                continue;
            }
            m_bedingung.wait_for(sperre, m_frist - still);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_bedingung;
    int m_socket = -1;
    quint64 m_lauf = 0;
    Uhr::time_point m_beginn;
    std::chrono::milliseconds m_frist = Antwortwache::Frist;
    bool m_ende = false;
    std::thread m_thread;
};

// The libpq socket of an open network connection, -1 for a socket folder or none.
int netzSocket(const QSqlDatabase &db) {
    if (!db.isOpen())
        return -1;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return -1;
    PGconn *verbindung = *static_cast<PGconn *const *>(handle.constData());
    const int socket = verbindung ? PQsocket(verbindung) : -1;
    sockaddr_storage adresse{};
    socklen_t laenge = sizeof adresse;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr *>(&adresse), &laenge) != 0 ||
        (adresse.ss_family != AF_INET && adresse.ss_family != AF_INET6))
        return -1;
    return socket;
}

thread_local int t_tiefe = 0; // nested statements keep the outer watch

} // namespace

Antwortwache::Antwortwache(const QSqlDatabase &db) {
    if (t_tiefe++ > 0)
        return;
    const int socket = netzSocket(db);
    const int kopie = socket < 0 ? -1 : ::dup(socket);
    if (kopie < 0)
        return;
    Waechter::instanz().beginnen(kopie);
    m_aktiv = true;
}

Antwortwache::~Antwortwache() {
    --t_tiefe;
    if (m_aktiv)
        Waechter::instanz().beenden();
}

Antwortwache::Frist_Setzen::Frist_Setzen(std::chrono::milliseconds frist)
    : m_vorher(Waechter::instanz().frist()) {
    Waechter::instanz().setzeFrist(frist);
}

Antwortwache::Frist_Setzen::~Frist_Setzen() {
    Waechter::instanz().setzeFrist(m_vorher);
}
