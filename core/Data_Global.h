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

// What became of the connection after a statement.
enum class Verbindungsstand {
    Besteht, // not lost
    Wieder,  // lost and opened anew
    Weg,     // lost, and the server does not answer yet
};

// Whether a failed statement lost the connection itself (server restarted,
// network gone, or lost before and not yet back); changes nothing.
bool Verbindung_Abgerissen(const QSqlDatabase &db, const QSqlError &fehler);
// The one place that notices a lost connection and opens it anew: before every
// statement, so that the first one after the server is back just works, and
// right after a failed one with its error, so that its message can tell whether
// the connection is back.
Verbindungsstand Verbindung_Bereit(QSqlDatabase &db, const QSqlError &fehler = {});
// Reads what the server sent meanwhile, without a round trip: a session the server
// ended counts as lost from then on.
void Verbindung_Nachlesen(const QSqlDatabase &db);

class TDM_Global : public QObject {
    Q_OBJECT
public:
    static constexpr const char *VerbindungsName = "SQL_Server";
    static constexpr const char *Datenbank = "Merovin";
    static constexpr const char *Benutzer = "Merovin_User";
    // Seconds a server may take to accept the login before the start gives up.
    static constexpr int VerbindungsFrist = 5;
    // Milliseconds a statement waits for a row or table that another workstation
    // holds locked; below the bound of a silent server, so a lock wait gets its own message.
    static constexpr int SperrFrist = 15000;

    // Reads and writes back the server setting and connects; on failure shows
    // "Keine Verbindung zum Server!" and sets the outcome flag to -1.
    explicit TDM_Global(QObject *owner);
    ~TDM_Global() override;

    QSqlDatabase f_MakeSQLConnection();
};

extern TDM_Global *DM_Global;
