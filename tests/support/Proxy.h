#pragma once
// A loopback proxy between the program and the test cluster, for a server that
// stops answering or a link that breaks under an open connection.

#include "tests/support/Testserver.h"

#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

    // Ends every connection carried so far at both ends, as a restarted server
    // or a broken link does; new connections are carried again.
    void trennen() {
        std::lock_guard sperre(m_mutex);
        for (int ende : m_offen)
            ::shutdown(ende, SHUT_RDWR);
    }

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

    void merken(std::initializer_list<int> enden, bool offen) {
        std::lock_guard sperre(m_mutex);
        for (int ende : enden)
            offen ? static_cast<void>(m_offen.insert(ende))
                  : static_cast<void>(m_offen.erase(ende));
    }

    void weiterleiten(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in ziel = Testserver_Adresse();
        merken({client, server}, true);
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
        merken({client, server}, false);
        ::close(server);
        ::close(client);
    }

    int m_lauscher = -1;
    std::atomic<bool> m_ende{false};
    std::thread m_annahme;
    std::vector<std::thread> m_leitungen;
    std::mutex m_mutex;
    std::set<int> m_offen;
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
