#pragma once
// The connection data module: owns the one database connection of the process.

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

// Where a server entry points: a host (name or address) and port, or a socket folder.
struct ServerAdresse {
    QString host;
    int port = 5432;
    bool socket = false;
};

// The entry of "Merovin.ini" may name only a host, host:port, [v6]:port or an
// absolute socket folder (optionally with :port); anything that could add a connection option is
// refused.
std::optional<ServerAdresse> Server_Zerlegen(const QString &server);

// Sets up a closed QPSQL connection for the fixed database and login. The
// password comes from libpq's own sources (PGPASSFILE, ~/.pgpass, PGPASSWORD).
// Returns false when the server entry is not a plain address.
bool Verbindung_Einrichten(QSqlDatabase &db, const QString &server, const QString &datenbank);

// After a failed statement: whether the connection itself was lost (server
// restarted, network gone, or lost before and not yet back). A lost connection is opened anew at
// once, so the next action works as soon as the server is back; `wieder` tells whether that
// succeeded.
bool Verbindung_Verloren(QSqlDatabase &db, const QSqlError &fehler, bool *wieder = nullptr);
// Reopens a connection that was lost earlier; true when it is open.
bool Verbindung_Bereit(QSqlDatabase &db);

class TDM_Global : public QObject {
    Q_OBJECT
public:
    static constexpr const char *VerbindungsName = "SQL_Server";
    static constexpr const char *Datenbank = "Merovin";
    static constexpr const char *Benutzer = "Merovin_User";
    // Seconds a server may take to accept the login before the start gives up.
    static constexpr int VerbindungsFrist = 5;

    // Reads and writes back the server setting and connects; on failure shows
    // "Keine Verbindung zum Server!" and sets the outcome flag to -1.
    explicit TDM_Global(QObject *owner);
    ~TDM_Global() override;

    QSqlDatabase f_MakeSQLConnection();
};

extern TDM_Global *DM_Global;
