/*
 * Wraps the shared PostgreSQL connection RGlobal.SQL_Server: it runs statements with named
 * bindings, counts open transactions, turns driver errors into German messages and calls server
 * functions by parameter name. Every run goes through SQL_Ausfuehren. For a read outside a
 * transaction whose connection was lost and renewed, it repeats the statement once on a fresh
 * query. When renewal fails, SQL_Nochmal_Lesen leaves a verdict in t_befund. The next
 * SQL_Fehlermeldung for that same error takes the verdict instead of probing the connection again,
 * and each new SQL_Anweisung drops it. The F_Query_* and F_SP_* routines show their own box and
 * return a default or null, while SQL_Abfrage, TQuery::Open and TStoredProc throw MerovinFehler.
 * TStoredProc reads a function's parameters from the catalogue once per name and keeps them until
 * ParameterVergessen.
 */
#include "core/SQL_Utils.h"

#include "core/Data_Global.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Utils.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlTableModel>
#include <utility>

// Filled by F_SP_Return in its "Record" mode; fields whose parameter is missing keep their reset
// value.
RSP_RetrunValues SP_ReturnValues;

namespace {

// Joins both the lines of built SQL texts and the lines of messages shown to the user.
const QString Zeilenende = QStringLiteral("\r\n");

// The declared parameters of a public function, in their order.
const QString SQL_Parameter =
    QStringLiteral("SELECT a.name, a.modus::text, format_type(a.typ, NULL) "
                   "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                   "LEFT JOIN LATERAL unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), "
                   "  p.proargnames, coalesce(p.proargmodes, array_fill('i'::\"char\", "
                   "  ARRAY[p.pronargs::int]))) WITH ORDINALITY AS a(typ, name, modus, nr) ON true "
                   "WHERE n.nspname = 'public' AND p.proname = lower(:name) "
                   "ORDER BY a.nr");

void zeigeFehler(const QString &routine, const QSqlError &fehler) {
    // Goes through SQL_Fehlermeldung, so it consumes any verdict SQL_Nochmal_Lesen left for this
    // error.
    Meldung_Fehler(routine + Zeilenende + SQL_Fehlermeldung(fehler));
}

// Text values of 4000 or more UTF-16 units went to a long-text parameter in the
// original; PostgreSQL's text takes both, so only non-text kinds need care.
QVariant bindeWert(const QVariant &wert) {
    if (wert.isNull())
        return wert; // a NULL number as read stays NULL, not 0
    switch (wert.typeId()) {
    case QMetaType::Bool:
        // A true value is bound as 1, a false one as 0.
        return wert.toBool() ? 1 : 0; // bit columns are smallint here
    case QMetaType::Float:
    case QMetaType::Double:
        return wert.toDouble();
    default:
        return wert;
    }
}

bool istTextTyp(const QString &typ) {
    // Matches the names format_type gives for varchar and char; plain "text" is not matched.
    return typ.startsWith(QStringLiteral("character varying")) ||
           typ.startsWith(QStringLiteral("character("));
}

// The server's message whole, with its DETAIL and HINT fields, as libpq wrote
// it (labels in English or German). Where it happened (CONTEXT, QUERY, LINE)
// tells a user nothing, nor does the SQLSTATE that the driver appends.
QString ganzeMeldung(QString text) {
    // Trace: "ERROR:  a\nLINE 1: select b\n        ^\nHINT:  c" keeps "a". The LINE line and its
    // caret continuation are hidden. "HINT:  c" is kept with its label, since vorsatz strips only
    // ERROR, FEHLER and FATAL.
    static const QRegularExpression sqlstate(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    static const QRegularExpression vorsatz(QStringLiteral("^(ERROR|FEHLER|FATAL):\\s*"));
    static const QRegularExpression gezeigt(QStringLiteral("^(DETAIL|HINT|TIPP):\\s"));
    static const QRegularExpression verborgen(QStringLiteral(
        "^(CONTEXT|ZUSAMMENHANG|QUERY|ANFRAGE|STATEMENT|ANWEISUNG|LINE \\d+|ZEILE \\d+):"));
    // The SQLSTATE pattern is anchored at the end of the whole text, so only a trailing code is
    // removed.
    text.remove(sqlstate);
    QStringList zeilen;
    bool zeigen = true; // continuation lines belong to the field above them
    for (const QString &zeile : text.split(u'\n')) {
        if (zeile.contains(gezeigt))
            zeigen = true;
        else if (zeile.contains(verborgen))
            zeigen = false;
        if (zeigen)
            zeilen << QString(zeile).remove(vorsatz).trimmed();
    }
    // Drops empty lines left by a final newline, so the joined message does not end in blank
    // lines.
    while (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen.join(Zeilenende);
}

const QSqlDatabase &bereiteVerbindung() {
    // Readies the connection before the caller's guard is built from it, since the guard is
    // initialised from this return value.
    Verbindung_Bereit(RGlobal.SQL_Server);
    return RGlobal.SQL_Server;
}

// Raised only after a begin succeeded, and lowered by commit or by the destructor of a still-open
// Transaktion.
int t_transaktionen = 0; // open Transaktion objects; UI thread only

// The verdict on the connection after a read that could not go once more:
// its message takes it instead of trying to open the connection a second time.
struct Befund {
    // Text and native code identify the error the verdict belongs to; SQL_Fehlermeldung compares
    // both.
    QString text;
    QString zustand;
    Verbindungsstand stand;
};
// Set by SQL_Nochmal_Lesen, cleared by each SQL_Anweisung and taken once by SQL_Fehlermeldung.
std::optional<Befund> t_befund;

bool ausfuehren(QSqlQuery &query, const QString &sql, const SQL_Werte &werte) {
    const SQL_Anweisung anweisung;
    // Without bindings the text runs directly, so a ":name" in it is not bound.
    if (werte.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        query.bindValue(u':' + it.key(), bindeWert(it.value()));
    return query.exec();
}

bool beginnen() {
    const SQL_Anweisung anweisung;
    return RGlobal.SQL_Server.transaction();
}

} // namespace

SQL_Anweisung::SQL_Anweisung() : m_wache(bereiteVerbindung()) {
    // A verdict from an earlier statement must not be matched to an error of this one.
    t_befund.reset();
}

bool SQL_In_Transaktion() {
    return t_transaktionen > 0;
}

bool SQL_Nochmal_Lesen(const QSqlError &fehler) {
    QSqlDatabase &db = RGlobal.SQL_Server;
    // Inside a transaction the session's earlier work died with it, so nothing is repeated there.
    if (SQL_In_Transaktion() || !Verbindung_Abgerissen(db, fehler))
        return false;
    const Verbindungsstand stand = Verbindung_Bereit(db, fehler);
    // True only when the connection has been renewed; any other state is stored as the verdict for
    // the message.
    if (stand == Verbindungsstand::Wieder)
        return true;
    t_befund = Befund{fehler.text(), fehler.nativeErrorCode(), stand};
    return false;
}

bool SQL_Ausfuehren(QSqlQuery &query, const QString &sql, const SQL_Werte &werte, SQL_Art art) {
    if (ausfuehren(query, sql, werte))
        return true;
    // Only reads on the shared connection's driver are repeated; anything that may write is never
    // sent twice.
    if (art != SQL_Art::Lesend || query.driver() != RGlobal.SQL_Server.driver() ||
        !SQL_Nochmal_Lesen(query.lastError()))
        return false;
    // The query's statement belonged to the session that is gone.
    QSqlQuery neu(RGlobal.SQL_Server);
    // The fresh query keeps the caller's forward-only and precision settings.
    neu.setForwardOnly(query.isForwardOnly());
    neu.setNumericalPrecisionPolicy(query.numericalPrecisionPolicy());
    query = std::move(neu);
    return ausfuehren(query, sql, werte);
}

QSqlQuery SQL_Neue_Abfrage() {
    Verbindung_Bereit(RGlobal.SQL_Server);
    QSqlQuery query(RGlobal.SQL_Server);
    // HighPrecision hands numeric values over as strings, so they are not rounded through double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

Transaktion::Transaktion() {
    // Nothing is done before the begin: one that met a lost connection goes once more.
    if (!beginnen() && !(SQL_Nochmal_Lesen(RGlobal.SQL_Server.lastError()) && beginnen()))
        throw MerovinFehler(SQL_Fehlermeldung(RGlobal.SQL_Server.lastError()));
    // A throwing constructor leaves the counter untouched and runs no destructor.
    ++t_transaktionen;
}

Transaktion::~Transaktion() {
    // After commit m_offen is false, so the destructor neither lowers the counter again nor rolls
    // back.
    if (!m_offen)
        return;
    --t_transaktionen;
    // A connection lost meanwhile took the transaction with it; it is not opened for this.
    if (!RGlobal.SQL_Server.isOpen())
        return;
    const Antwortwache wache(RGlobal.SQL_Server);
    RGlobal.SQL_Server.rollback();
}

void Transaktion::commit() {
    // Marked closed before committing, so a commit that throws still leaves the counter right and
    // triggers no rollback.
    m_offen = false;
    --t_transaktionen;
    const SQL_Anweisung anweisung;
    if (!RGlobal.SQL_Server.commit())
        throw MerovinFehler(SQL_Fehlermeldung(RGlobal.SQL_Server.lastError()));
}

void SQL_Transaktion(const std::function<void()> &arbeit) {
    // If arbeit throws, commit is skipped and the destructor rolls back everything arbeit did.
    Transaktion transaktion;
    arbeit();
    transaktion.commit();
}

QSqlQuery SQL_Abfrage(const QString &sql, const SQL_Werte &werte, SQL_Art art) {
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, sql, werte, art))
        throw MerovinFehler(SQL_Fehlermeldung(query.lastError()));
    return query;
}

void Tabelle_Sperren(const QString &tabelle, const QString &modus) {
    // Example: "Benutzer" with "SHARE" gives LOCK TABLE "benutzer" IN SHARE MODE. Only the name is
    // quoted; modus goes in as given. PostgreSQL holds the lock until the transaction ends.
    SQL_Abfrage(QStringLiteral("LOCK TABLE %1 IN %2 MODE")
                    .arg(RGlobal.SQL_Server.driver()->escapeIdentifier(tabelle.toLower(),
                                                                       QSqlDriver::TableName),
                         modus));
}

int Letzter_Schluessel(const QString &tabelle, const QString &spalte) {
    // currval gives this session's last value from the column's serial sequence, and the server
    // refuses it when the session has drawn none; 0 is returned only when no row comes back.
    QSqlQuery query = SQL_Abfrage(QStringLiteral("SELECT currval(pg_get_serial_sequence(:tabelle, "
                                                 ":spalte))"),
                                  {{QStringLiteral("tabelle"), tabelle.toLower()},
                                   {QStringLiteral("spalte"), spalte.toLower()}});
    return query.next() ? query.value(0).toInt() : 0;
}

QString Server_Meldung(const QSqlError &fehler, Verbindungsstand stand) {
    // The server's own text wins; the driver's text is the fallback when the server sent none.
    QString text = fehler.databaseText().trimmed();
    if (text.isEmpty())
        text = fehler.driverText().trimmed();
    const QString ganz = ganzeMeldung(text);
    const QString zustand = fehler.nativeErrorCode();
    // These SQLSTATEs get a fixed German text in place of the server's, whatever the connection
    // state.
    if (zustand == QStringLiteral("55P03"))
        return QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz "
                              "bearbeitet. Bitte später noch einmal versuchen.");
    // The server has rolled the whole transaction back; its DETAIL lists
    // processes and lock tags, which tell a user nothing.
    if (zustand == QStringLiteral("40P01") || zustand == QStringLiteral("40001"))
        return QStringLiteral("Der Datensatz wurde gleichzeitig an einem anderen Arbeitsplatz "
                              "bearbeitet, der letzte Schritt ist deshalb nicht ausgeführt. "
                              "Bitte noch einmal versuchen.");
    // With the connection intact the whole filtered server text is shown.
    if (stand == Verbindungsstand::Besteht)
        return ganz;
    // For a lost or renewed connection only the server's first line stays, placed between two
    // German lines.
    text = ganz.section(Zeilenende, 0, 0);
    // libpq speaks English and has nothing to say about a connection closed
    // before: the German lines tell what happened, the server's text stays between.
    const bool wieder = stand == Verbindungsstand::Wieder;
    QStringList zeilen{wieder ? QStringLiteral("Die Verbindung zum Datenbankserver war "
                                               "unterbrochen und ist erneuert.")
                              : QStringLiteral("Die Verbindung zum Datenbankserver ist "
                                               "unterbrochen.")};
    if (!text.isEmpty())
        zeilen << text;
    // What may have written is never sent twice; the windows keep what was typed.
    zeilen << (wieder ? QStringLiteral("Der letzte Schritt wurde nicht von selbst wiederholt, "
                                       "Eingegebenes ist nicht verloren. Bitte den Schritt "
                                       "noch einmal ausführen.")
                      : QStringLiteral("Bitte später noch einmal versuchen."));
    return zeilen.join(Zeilenende);
}

QString SQL_Fehlermeldung(const QSqlError &fehler) {
    // std::exchange takes the verdict even when it does not match, so it can serve only one
    // message.
    const std::optional<Befund> befund = std::exchange(t_befund, std::nullopt);
    if (befund && befund->text == fehler.text() && befund->zustand == fehler.nativeErrorCode())
        return Server_Meldung(fehler, befund->stand);
    // With no matching verdict the connection state is learnt from Verbindung_Bereit with this
    // error.
    return Server_Meldung(fehler, Verbindung_Bereit(RGlobal.SQL_Server, fehler));
}

// ---- TQuery

TQuery::TQuery(const QString &sql) : SQL(sql), m_query(SQL_Neue_Abfrage()) {}

void TQuery::ParamByName(const QString &name, const QVariant &wert) {
    // Values are only stored here and bound at the next Open.
    m_werte[name] = wert;
}

void TQuery::Open(SQL_Art art) {
    Close();
    // A fresh query on every Open, so a reopen never reuses a statement from a lost session.
    m_query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(m_query, SQL, m_werte, art))
        throw MerovinFehler(SQL_Fehlermeldung(m_query.lastError()));
    m_aktiv = true;
    // Leaves the cursor on the first row, so Eof is true at once for an empty result.
    m_query.first();
}

void TQuery::Close() {
    m_query.finish();
    m_aktiv = false;
}

void TQuery::Next() {
    m_query.next();
}

QVariant TQuery::FieldByName(const QString &name) const {
    // At Eof every field reads as a null QVariant instead of failing.
    return Eof() ? QVariant() : m_query.value(name);
}

// ---- query routines

QVariant F_Query_ReturnVar(const QString &felder, const QString &tabelle, const QString &bedingung,
                           const QVariant &vorgabe, const SQL_Werte &werte) {
    SanduhrWaehrend sanduhr;
    // No fields means no query at all; the default comes back at once.
    if (felder.isEmpty())
        return vorgabe;
    // Example: "mru", "mrv_mru", "name = :name" gives "select mru\r\nfrom mrv_mru\r\nwhere name =
    // :name".
    QStringList zeilen{QStringLiteral("select ") + felder};
    if (!tabelle.isEmpty())
        zeilen << QStringLiteral("from ") + tabelle;
    if (!bedingung.isEmpty())
        zeilen << QStringLiteral("where ") + bedingung;
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, zeilen.join(Zeilenende), werte, SQL_Art::Lesend)) {
        zeigeFehler(QStringLiteral("F_Query_ReturnVar"), query.lastError());
        return vorgabe;
    }
    // Both an empty result and an SQL NULL in the first column give the default; only the first
    // row's first column is read.
    if (!query.next() || query.value(0).isNull())
        return vorgabe;
    return query.value(0);
}

QString F_Query_ReturnStr(const QString &felder, const QString &tabelle, const QString &bedingung,
                          const QString &vorgabe, const SQL_Werte &werte) {
    const QVariant wert = F_Query_ReturnVar(felder, tabelle, bedingung, vorgabe, werte);
    // A null result gives the default rather than an empty string.
    return wert.isNull() ? vorgabe : wert.toString();
}

std::optional<int> F_Query_Update_Anzahl(const QString &tabelle, const QString &zuweisungen,
                                         const QString &bedingung, const SQL_Werte &werte) {
    // An empty condition leaves out WHERE, so every row of the table is updated.
    QStringList zeilen{QStringLiteral("UPDATE ") + tabelle, QStringLiteral("SET ") + zuweisungen};
    if (!bedingung.isEmpty())
        zeilen << QStringLiteral("WHERE ") + bedingung;
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, zeilen.join(Zeilenende), werte)) {
        zeigeFehler(QStringLiteral("F_Query_Update"), query.lastError());
        // nullopt marks the failure and tells it apart from a successful update of 0 rows.
        return std::nullopt;
    }
    return query.numRowsAffected();
}

bool F_Query_Update(const QString &tabelle, const QString &zuweisungen, const QString &bedingung,
                    const SQL_Werte &werte) {
    return F_Query_Update_Anzahl(tabelle, zuweisungen, bedingung, werte).has_value();
}

int F_Query_Append(const QString &tabelle, const QString &felder, const QString &werte,
                   const QString &ausgabeSpalte, const SQL_Werte &gebunden) {
    if (tabelle.isEmpty())
        return 0;
    QStringList zeilen{QStringLiteral("insert into ") + tabelle};
    if (!felder.isEmpty() && !werte.isEmpty()) {
        // Example from the recently-used lists: "insert into mrv_mru\r\n(name,
        // mru)\r\nValues(:name, '');".
        zeilen << u'(' + felder + u')' << QStringLiteral("Values(") + werte + u')';
        if (!ausgabeSpalte.isEmpty())
            zeilen << QStringLiteral("RETURNING ") + ausgabeSpalte;
    }
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, zeilen.join(Zeilenende) + u';', gebunden)) {
        zeigeFehler(QStringLiteral("F_Query_Append"), query.lastError());
        return 0;
    }
    // 0 comes back for failure, for no RETURNING column and for a missing row alike.
    if (ausgabeSpalte.isEmpty() || !query.next())
        return 0;
    return query.value(0).toInt();
}

std::unique_ptr<TQuery> F_Query_Satz(const QString &sql, bool oeffnen, const SQL_Werte &werte) {
    auto query = std::make_unique<TQuery>(sql);
    query->Params(werte);
    if (oeffnen) {
        try {
            query->Open(SQL_Art::Lesend);
        } catch (const MerovinFehler &fehler) {
            Meldung_Fehler(QStringLiteral("F_Query_Satz") + Zeilenende + fehler.meldung());
            // The box has been shown; the caller receives null, while an unopened query is
            // returned when oeffnen is false.
            return nullptr;
        }
    }
    return query;
}

void F_Query_Free(std::unique_ptr<TQuery> &query) {
    if (query)
        query->Close();
    query.reset();
}

QStringList SQL_Script_Batches(const QString &script) {
    // Splits at lines holding only "go" in any case: "a\ngo\nb" gives "a\n" and "\nb"; blank parts
    // are dropped.
    static const QRegularExpression trenner(QStringLiteral("^\\s*go\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    QStringList batches;
    for (const QString &teil : script.split(trenner)) {
        if (!teil.trimmed().isEmpty())
            batches << teil;
    }
    return batches;
}

bool F_SQL_Script_Exec(const QString &script) {
    // Each batch runs on its own; the first failure stops the rest, while earlier batches stay
    // done.
    for (const QString &batch : SQL_Script_Batches(script)) {
        QSqlQuery query = SQL_Neue_Abfrage();
        if (!SQL_Ausfuehren(query, batch)) {
            zeigeFehler(QStringLiteral("F_SQL_Script_Exec"), query.lastError());
            return false;
        }
    }
    return true;
}

// ---- stored procedures

namespace {

// The declared parameters of each function called, by its lower-case name: read from
// the catalogue at a session's first call only, since every call would otherwise cost
// three round trips more. They change with the structure alone, whose upgrade forgets
// them. UI thread only, as the connection.
QHash<QString, QList<TSPParameter>> &gelesenerParameter() {
    // Keyed by the lower-case name; filled by Prepare, emptied by ParameterVergessen.
    static QHash<QString, QList<TSPParameter>> gelesen;
    return gelesen;
}

} // namespace

const QString &TStoredProc::ParameterAbfrage() {
    return SQL_Parameter;
}

void TStoredProc::ParameterVergessen() {
    // The next Prepare of each function then reads the catalogue again.
    gelesenerParameter().clear();
}

void TStoredProc::Prepare() {
    m_parameter.clear();
    m_vorbereitet = false;
    // Names differing only in case share one cache entry.
    const QString schluessel = StoredProcName.toLower();
    if (const auto it = gelesenerParameter().constFind(schluessel);
        it != gelesenerParameter().constEnd()) {
        // The catalogue read would have met a connection the server dropped and gone
        // once more on a new one; the call, which may write, is never sent twice.
        if (!SQL_In_Transaktion())
            Verbindung_Nachlesen(RGlobal.SQL_Server);
        m_parameter = *it;
        m_vorbereitet = true;
        return;
    }
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, SQL_Parameter, {{QStringLiteral("name"), StoredProcName}},
                        SQL_Art::Lesend))
        throw MerovinFehler(SQL_Fehlermeldung(query.lastError()));
    // A function without parameters gives one row without a name; no row: no function.
    bool gefunden = false;
    while (query.next()) {
        gefunden = true;
        if (query.isNull(0))
            continue;
        TSPParameter parameter;
        parameter.name = query.value(0).toString().toLower();
        const QByteArray modus = query.value(1).toString().toLatin1();
        // The mode's first letter is kept; a missing mode counts as input ('i').
        parameter.modus = modus.isEmpty() ? 'i' : modus.at(0);
        parameter.typ = query.value(2).toString();
        m_parameter << parameter;
    }
    if (!gefunden)
        throw MerovinFehler(QStringLiteral("Prozedur %1 nicht gefunden.").arg(StoredProcName));
    // Only a function the catalogue knew is cached; an unknown name throws before this.
    gelesenerParameter().insert(schluessel, m_parameter);
    m_vorbereitet = true;
}

const TSPParameter *TStoredProc::Parameter(const QString &name) const {
    // Lower-cased with one leading '@' removed: "@CodeID" finds the parameter "codeid".
    QString gesucht = name.toLower();
    if (gesucht.startsWith(u'@'))
        gesucht.remove(0, 1);
    for (const TSPParameter &parameter : m_parameter) {
        if (parameter.name == gesucht)
            return &parameter;
    }
    return nullptr;
}

bool TStoredProc::HatParameter(const QString &name) const {
    return Parameter(name) != nullptr;
}

void TStoredProc::ParamByName(const QString &name, const QVariant &wert) {
    const TSPParameter *parameter = Parameter(name);
    // Only input parameters take values; values are keyed by the catalogue's name, not the name as
    // passed.
    if (!parameter || !parameter->eingabe())
        throw MerovinFehler(QStringLiteral("Parameter %1 nicht gefunden.").arg(name));
    m_werte[parameter->name] = wert;
}

void TStoredProc::ausfuehren(bool cursorLesen) {
    if (!m_vorbereitet)
        Prepare();
    QStringList argumente;
    // Named notation ("codeid => :codeid"), so the order of m_werte does not matter and unset
    // parameters are left out.
    for (auto it = m_werte.cbegin(); it != m_werte.cend(); ++it)
        argumente << QStringLiteral("%1 => :%1").arg(it.key());
    // The name was checked against the catalogue by Prepare; quote it all the same.
    const QString aufruf = QStringLiteral("SELECT * FROM %1(%2)")
                               .arg(RGlobal.SQL_Server.driver()->escapeIdentifier(
                                        StoredProcName.toLower(), QSqlDriver::TableName),
                                    argumente.join(QStringLiteral(", ")));

    // Refcursor outputs live only until the end of the call's transaction.
    std::optional<Transaktion> transaktion;
    if (cursorLesen)
        transaktion.emplace();
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, aufruf, m_werte))
        throw MerovinFehler(SQL_Fehlermeldung(query.lastError()));
    // The output parameters come back as the columns of the first result row; no row leaves an
    // empty record.
    m_ausgabe = query.next() ? query.record() : QSqlRecord();
    m_daten.clear();
    // Without cursor reading the call runs outside any transaction this code opens, and m_daten
    // stays empty.
    if (!transaktion)
        return;
    for (const TSPParameter &parameter : m_parameter) {
        if (!parameter.ausgabe() || parameter.typ != QStringLiteral("refcursor"))
            continue;
        const QString cursor = m_ausgabe.value(parameter.name).toString();
        if (cursor.isEmpty())
            continue;
        QSqlQuery holen = SQL_Neue_Abfrage();
        // The cursor name comes from the function's result and is quoted before being fetched.
        if (!SQL_Ausfuehren(holen, QStringLiteral("FETCH ALL FROM ") +
                                       RGlobal.SQL_Server.driver()->escapeIdentifier(
                                           cursor, QSqlDriver::TableName)))
            throw MerovinFehler(SQL_Fehlermeldung(holen.lastError()));
        // The rows of every refcursor output are appended to m_daten in parameter order.
        while (holen.next())
            m_daten << holen.record();
    }
    // What the call did stands or falls with its commit, which the server may refuse.
    transaktion->commit();
}

void TStoredProc::ExecProc() {
    ausfuehren(false);
}

void TStoredProc::Open() {
    ausfuehren(true);
}

QVariant TStoredProc::Ausgabe(const QString &name) const {
    const TSPParameter *parameter = Parameter(name);
    // Unknown or input-only names give a null QVariant.
    if (!parameter || !parameter->ausgabe())
        return {};
    return m_ausgabe.value(parameter->name);
}

void Setze_SP_Name(TStoredProc &sp, const QString &prozedur, bool vorbereiten) {
    // The old name and values are dropped before the new name is set, so nothing of the previous
    // function carries over.
    sp.StoredProcName.clear();
    sp.ParameterLeeren();
    sp.StoredProcName = prozedur;
    if (vorbereiten)
        sp.Prepare();
}

void Setze_CodeID(TStoredProc &sp) {
    // Set only when the function declares such a parameter; otherwise ParamByName would throw.
    if (sp.HatParameter(QStringLiteral("@CodeID")))
        sp.ParamByName(QStringLiteral("@CodeID"), RCode.User_ID);
}

std::unique_ptr<TStoredProc> F_SP_Satz(const QString &prozedur, const QString &task, bool oeffnen) {
    auto sp = std::make_unique<TStoredProc>();
    // An empty name gives an unprepared object instead of null.
    if (prozedur.isEmpty())
        return sp;
    Setze_SP_Name(*sp, prozedur, true);
    if (!task.isEmpty() && sp->HatParameter(QStringLiteral("@Task")))
        sp->ParamByName(QStringLiteral("@Task"), task);
    Setze_CodeID(*sp);
    if (oeffnen) {
        SanduhrWaehrend sanduhr;
        try {
            sp->Open();
        } catch (const MerovinFehler &fehler) {
            Meldung_Fehler(fehler.meldung());
            // The box has been shown; null tells the caller the open failed.
            return nullptr;
        }
    }
    return sp;
}

std::optional<QVariant> F_SP_Return(const QString &prozedur, const QString &task,
                                    const QString &namen, const QVariantList &werte,
                                    const QVariant &vorgabe, const QString &rueckgabe) {
    SanduhrWaehrend sanduhr;
    TStoredProc sp;
    Setze_SP_Name(sp, prozedur, true);
    if (!task.isEmpty() && sp.HatParameter(QStringLiteral("@Task")))
        sp.ParamByName(QStringLiteral("@Task"), task);
    Setze_CodeID(sp);
    const QStringList liste = namen.isEmpty() ? QStringList() : namen.split(u',');
    // At most the first ten names are used. Example: namen "a,b" with werte {5} sets a=5 and b=0.
    // Names the function does not take as input are skipped.
    for (qsizetype i = 0; i < liste.size() && i < 10; ++i) {
        const TSPParameter *parameter = sp.Parameter(QStringLiteral("@") + liste[i]);
        if (parameter && parameter->eingabe())
            sp.ParamByName(liste[i], i < werte.size() ? werte[i] : QVariant(0));
    }
    try {
        sp.ExecProc();
    } catch (const MerovinFehler &fehler) {
        Meldung_Fehler(prozedur + Zeilenende + task + Zeilenende + fehler.meldung());
        return std::nullopt;
    }

    // These two modes run the call and return the default unchanged.
    if (rueckgabe.trimmed().isEmpty() || rueckgabe == QStringLiteral("keinReturn"))
        return vorgabe;
    if (rueckgabe == QStringLiteral("Record")) {
        // Reset first, so an output missing from this function leaves its field empty rather than
        // holding a value from an earlier call.
        SP_ReturnValues = {};
        if (sp.HatParameter(QStringLiteral("ReturnStr")))
            SP_ReturnValues.ReturnSTR = sp.Ausgabe(QStringLiteral("ReturnStr")).toString();
        if (sp.HatParameter(QStringLiteral("ReturnInt")))
            SP_ReturnValues.ReturnINT = sp.Ausgabe(QStringLiteral("ReturnInt")).toInt();
        return vorgabe;
    }
    const TSPParameter *parameter = sp.Parameter(rueckgabe);
    if (!parameter || !parameter->ausgabe())
        return vorgabe;
    const QVariant wert = sp.Ausgabe(rueckgabe);
    // Outputs of character types go through Ohne_Randzeichen; other types come back as read.
    if (istTextTyp(parameter->typ))
        return Ohne_Randzeichen(wert.toString());
    return wert;
}

bool F_SP_Exec(const QString &prozedur, const QString &task, const QString &namen,
               const QVariantList &werte) {
    // True unless the call failed; any outputs are ignored.
    return F_SP_Return(prozedur, task, namen, werte, 0, QStringLiteral("keinReturn")).has_value();
}

void Setze_Updated_Felder(TDatenmenge &datenmenge, int zeile) {
    const QSqlRecord satz = datenmenge.record();
    // Either column is filled only when the row's record has it.
    const int am = satz.indexOf(QStringLiteral("updated_at"));
    const int von = satz.indexOf(QStringLiteral("updated_by"));
    if (am >= 0)
        datenmenge.setData(datenmenge.index(zeile, am), QDateTime::currentDateTime());
    if (von >= 0)
        datenmenge.setData(datenmenge.index(zeile, von), RCode.User_ID);
}

void F_DataSet_Post_Cancel(TDatenmenge &datenmenge, bool abbrechen) {
    if (abbrechen) {
        // Discarding needs no connection, so no statement guard is built for it.
        datenmenge.verwerfen();
        return;
    }
    const SQL_Anweisung anweisung;
    // The rows shown were re-read inside a transaction that the server rolled back.
    if (datenmenge.wartetAufNeueZeilen() &&
        !datenmenge.wiederherstellen(datenmenge.offeneAenderungen()))
        throw MerovinFehler(SQL_Fehlermeldung(datenmenge.lastError()));
    // Nothing pending, or everything written: the post has succeeded.
    if (!datenmenge.isDirty() || datenmenge.submitAll())
        return;
    // A conflicting change gets its own exception so callers can tell it apart from other
    // failures.
    if (datenmenge.Geaendert())
        throw SatzGeaendert();
    throw MerovinFehler(datenmenge.Fehlermeldung());
}
