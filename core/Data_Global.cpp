#include "core/Data_Global.h"

#include "core/Einstellungen.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>

#include <algorithm>
#include <libpq-fe.h>

TDM_Global *DM_Global = nullptr;

namespace {

const QString IniAbschnittServer = QStringLiteral("Dantenbank/Server");
const QString ServerVorgabe = QStringLiteral("XXX");

// An existing file that cannot be read, or holds what no editor writes into a
// text file, is named so and left as it is: writing the entry back would
// replace it by what QSettings made of it.
void Ini_Pruefen(const QString &pfad) {
    QFile datei(pfad);
    if (!datei.exists())
        return;
    if (!datei.open(QIODevice::ReadOnly))
        throw MerovinFehler(QStringLiteral("%1 kann nicht gelesen werden.").arg(pfad));
    const QByteArray inhalt = datei.readAll();
    const bool steuerzeichen = std::any_of(inhalt.cbegin(), inhalt.cend(), [](char c) {
        return (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') || uchar(c) == 0x7f;
    });
    if (steuerzeichen || QSettings(pfad, QSettings::IniFormat).status() != QSettings::NoError)
        throw MerovinFehler(
            QStringLiteral("%1 ist beschädigt; die Datei bleibt unverändert.").arg(pfad));
}

} // namespace

std::optional<ServerAdresse> Server_Zerlegen(const QString &server) {
    if (server.startsWith(u'/')) {
        // A socket folder of ordinary characters, optionally with the port.
        static const QRegularExpression pfad(
            QStringLiteral("^((?:/[A-Za-z0-9._-]+)+)/?(?::(\\d{1,5}))?$"));
        const auto treffer = pfad.match(server);
        if (!treffer.hasMatch())
            return std::nullopt;
        ServerAdresse ergebnis{treffer.captured(1), 5432, true};
        if (treffer.hasCaptured(2))
            ergebnis.port = treffer.captured(2).toInt();
        if (ergebnis.port < 1 || ergebnis.port > 65535)
            return std::nullopt;
        return ergebnis;
    }
    static const QRegularExpression adresse(
        QStringLiteral("^(?:([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)|\\[([0-9A-Fa-f:.]+)\\])(?::"
                       "(\\d{1,5}))?$"));
    const auto treffer = adresse.match(server);
    if (!treffer.hasMatch())
        return std::nullopt;
    ServerAdresse ergebnis;
    ergebnis.host = treffer.captured(1).isEmpty() ? treffer.captured(2) : treffer.captured(1);
    if (treffer.hasCaptured(3)) {
        ergebnis.port = treffer.captured(3).toInt();
        if (ergebnis.port < 1 || ergebnis.port > 65535)
            return std::nullopt;
    }
    return ergebnis;
}

bool Verbindung_Einrichten(QSqlDatabase &db, const QString &server, const QString &datenbank) {
    const auto adresse = Server_Zerlegen(server);
    if (!adresse)
        return false;
    db.setHostName(adresse->host);
    db.setPort(adresse->port);
    db.setDatabaseName(datenbank);
    db.setUserName(QString::fromLatin1(TDM_Global::Benutzer));
    db.setPassword(QString());
    // A server that accepts and then says nothing ends the attempt instead of
    // freezing the start; libpq's bound covers TCP, TLS and the login exchange.
    // A lock held at another workstation ends the wait with its own message.
    QString optionen = QStringLiteral("application_name=Test_Application;connect_timeout=%1;"
                                      "options='-c lock_timeout=%2'")
                           .arg(TDM_Global::VerbindungsFrist)
                           .arg(TDM_Global::SperrFrist);
    // A socket never leaves the machine; every network connection validates the
    // server's certificate. A network that goes dead under an open connection ends
    // the wait for an answer within about 30 s: unanswered keep-alive probes while
    // the server works, unacknowledged data while a statement is sent.
    if (!adresse->socket)
        optionen += QStringLiteral(";sslmode=verify-full;keepalives=1;keepalives_idle=10;"
                                   "keepalives_interval=5;keepalives_count=4;"
                                   "tcp_user_timeout=30000");
    db.setConnectOptions(optionen);
    // numeric arrives as exact text, in every query and table model of the connection.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return true;
}

bool Verbindung_Abgerissen(const QSqlDatabase &db, const QSqlError &fehler) {
    if (!db.isValid())
        return false;
    // A set-up connection that is closed lost its server earlier and could not be
    // opened again then; its statements fail without any error text.
    if (!db.isOpen())
        return !db.hostName().isEmpty();
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return false;
    PGconn *verbindung = *static_cast<PGconn *const *>(handle.constData());
    // The server's last word (shutdown, terminated session, connection failure)
    // may arrive before libpq has seen the socket close.
    const QString zustand = fehler.nativeErrorCode();
    const bool beendet =
        zustand.startsWith(QStringLiteral("08")) || zustand.startsWith(QStringLiteral("57P"));
    return verbindung && (PQstatus(verbindung) == CONNECTION_BAD || beendet);
}

void Verbindung_Nachlesen(const QSqlDatabase &db) {
    if (!db.isOpen())
        return;
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "pg_conn*") == 0)
        if (PGconn *verbindung = *static_cast<PGconn *const *>(handle.constData()))
            // A read that found data reports no end of the stream: the second one sees
            // the close that follows the server's last word.
            for (int i = 0; i < 2 && PQconsumeInput(verbindung); ++i) {
            }
}

Verbindungsstand Verbindung_Bereit(QSqlDatabase &db, const QSqlError &fehler) {
    if (!Verbindung_Abgerissen(db, fehler))
        return Verbindungsstand::Besteht;
    db.close();
    return db.open() ? Verbindungsstand::Wieder : Verbindungsstand::Weg;
}

TDM_Global::TDM_Global(QObject *owner) : QObject(owner) {
    try {
        RGlobal.SQL_Server = f_MakeSQLConnection();
    } catch (const MerovinFehler &fehler) {
        Meldung_Fehler(fehler.meldung());
        ApplicationTag = -1;
        return;
    }
    // An entry that is no plain address is never handed to the driver.
    if (RGlobal.SQL_Server.hostName().isEmpty() || !RGlobal.SQL_Server.open()) {
        Meldung_Fehler(QStringLiteral("Keine Verbindung zum Server!"));
        ApplicationTag = -1;
    }
}

TDM_Global::~TDM_Global() {
    RGlobal.SQL_Server.close();
    RGlobal.SQL_Server = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(VerbindungsName));
}

QSqlDatabase TDM_Global::f_MakeSQLConnection() {
    const QString name = QString::fromLatin1(VerbindungsName);
    if (QSqlDatabase::contains(name))
        QSqlDatabase::database(name, false).close();

    const QString iniPfad = RLWL.EXE + QStringLiteral("Merovin.ini");
    Ini_Pruefen(iniPfad);
    QSettings ini(iniPfad, QSettings::IniFormat);
    const QString server = ini.value(IniAbschnittServer, ServerVorgabe).toString();
    // A file that already holds the entry stays as it is: writing the same text
    // back costs two syncs to disk at every start. It must still be writable, as
    // the write-back needs the file and, for its lock, the folder.
    bool geschrieben;
    if (ini.contains(IniAbschnittServer)) {
        const QFileInfo datei(iniPfad);
        geschrieben = datei.isWritable() && QFileInfo(datei.absolutePath()).isWritable();
    } else {
        ini.setValue(IniAbschnittServer, server);
        ini.sync();
        geschrieben = ini.status() == QSettings::NoError;
    }
    if (!geschrieben)
        throw MerovinFehler(QStringLiteral("%1 kann nicht geschrieben werden.").arg(iniPfad));

    const QString entwicklung = Einstellungen::Entwicklungsserver();
    RGlobal.Development_Server = !entwicklung.isEmpty() && server == entwicklung;

    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!Verbindung_Einrichten(db, server, QString::fromLatin1(Datenbank)))
        db.setHostName(QString());
    return db;
}
