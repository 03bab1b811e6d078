#pragma once
// Bounds the wait for an answer of a server that keeps its connection open but
// sends nothing: keep-alive probes and tcp_user_timeout see a live link there,
// and the server's own timeouts run on the server that no longer answers.

#include <QSqlDatabase>
#include <chrono>

class Antwortwache {
public:
    // The bound of a statement's silence in the windows: the server's lock
    // bound (a lock wait ends with its own message) lies well below it.
    static constexpr std::chrono::milliseconds Frist{25000};

    // While it lives, the socket of `db` is watched: a network connection that
    // brings no byte for the bound is shut down, so the waiting statement fails
    // as a lost connection. A socket folder's connection is left alone.
    explicit Antwortwache(const QSqlDatabase &db);
    ~Antwortwache();
    Antwortwache(const Antwortwache &) = delete;
    Antwortwache &operator=(const Antwortwache &) = delete;

    // The bound for the statements of a scope, for work that may take longer
    // (the structure upgrade).
    class Frist_Setzen {
    public:
        explicit Frist_Setzen(std::chrono::milliseconds frist);
        ~Frist_Setzen();
        Frist_Setzen(const Frist_Setzen &) = delete;
        Frist_Setzen &operator=(const Frist_Setzen &) = delete;

    private:
        std::chrono::milliseconds m_vorher;
    };

private:
    bool m_aktiv = false;
};
