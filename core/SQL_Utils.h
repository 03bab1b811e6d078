#pragma once
// Database routines on the one connection RGlobal.SQL_Server. Failed statements
// are shown in an error box (first line the routine's name) and answered with
// the routine's failure value; the errors listed with each routine reach the
// caller as MerovinFehler.

#include "core/Antwortwache.h"
#include "core/Data_Global.h"

#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;

// The server's message reduced to its main text; formats only. A lock wait, a
// deadlock and a serialization failure are said in German alone. A lost
// connection gets a German line above the server's words and, below, whether
// the connection is back.
QString Server_Meldung(const QSqlError &fehler, Verbindungsstand stand = Verbindungsstand::Besteht);
// The message of a failed statement on the connection: a lost connection is
// noticed and opened anew (Verbindung_Bereit), and the message says so.
QString SQL_Fehlermeldung(const QSqlError &fehler);

// Brackets every round trip on the connection: a connection lost before is
// opened anew first, and the wait for the answer is bounded (Antwortwache).
class SQL_Anweisung {
public:
    SQL_Anweisung();

private:
    Antwortwache m_wache;
};

// What a statement does to the data. A read whose connection was lost (a server
// restarted, a link that died) goes once more on the connection opened anew;
// anything that may write is never sent twice, since it may have been done.
enum class SQL_Art { Schreibend, Lesend };

// After a read failed with `fehler`: true when it may go once more, because it
// lost the connection, no transaction went with it and the connection is open
// again. Otherwise the verdict on the connection is kept for the message.
[[nodiscard]] bool SQL_Nochmal_Lesen(const QSqlError &fehler);
// Whether a transaction of Transaktion is open on the connection.
bool SQL_In_Transaktion();

// Named values for a statement's placeholders: key "name" fills ":name". Values
// reach the server bound, never as text of the statement.
using SQL_Werte = QVariantMap;

// A query handed out to a caller: it keeps its text and its bound values until
// it is opened, so a faulty text shows up only then.
class TQuery {
public:
    explicit TQuery(const QString &sql = {});

    QString SQL;
    void ParamByName(const QString &name, const QVariant &wert);
    void Params(const SQL_Werte &werte) { m_werte.insert(werte); }

    // Runs the statement; throws MerovinFehler with the server's message.
    void Open(SQL_Art art = SQL_Art::Schreibend);
    void Close();
    bool Active() const { return m_aktiv; }
    bool Eof() const { return !m_aktiv || !m_query.isValid(); }
    void Next();
    QVariant FieldByName(const QString &name) const;
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    QMap<QString, QVariant> m_werte;
    bool m_aktiv = false;
};

// Runs a statement on `query`, prepared with the values bound (unprepared when
// there are none); false on failure, the error in query.lastError().
[[nodiscard]] bool SQL_Ausfuehren(QSqlQuery &query, const QString &sql, const SQL_Werte &werte = {},
                                  SQL_Art art = SQL_Art::Schreibend);
// A query on the connection with exact numerics, prepared with the values bound
// (unprepared when there are none); throws MerovinFehler with the server's message.
QSqlQuery SQL_Abfrage(const QString &sql, const SQL_Werte &werte = {},
                      SQL_Art art = SQL_Art::Schreibend);
// A query on the connection with exact numerics, not yet run.
QSqlQuery SQL_Neue_Abfrage();

// A transaction on the connection: begun by the constructor, rolled back by the
// destructor unless committed. A failed begin or commit throws MerovinFehler
// (after a failed commit the server has rolled back).
class Transaktion {
public:
    Transaktion();
    ~Transaktion();
    void commit();
    Transaktion(const Transaktion &) = delete;
    Transaktion &operator=(const Transaktion &) = delete;

private:
    bool m_offen = true;
};

// Runs `arbeit` in one Transaktion: committed when it returns, rolled back when
// it throws (the exception goes on).
void SQL_Transaktion(const std::function<void()> &arbeit);

// Inside a Transaktion: locks `tabelle` in `modus` (a LOCK TABLE mode) until it
// ends; the wait is bounded as every statement's. Throws MerovinFehler.
void Tabelle_Sperren(const QString &tabelle, const QString &modus);
// The value that this connection's last insert into `tabelle` drew for its
// serial column `spalte`. Throws MerovinFehler.
int Letzter_Schluessel(const QString &tabelle, const QString &spalte);

// The fragments are pasted as given; what comes from outside goes into `werte`
// and is named in the fragments by its placeholder.
[[nodiscard]] QVariant F_Query_ReturnVar(const QString &felder, const QString &tabelle,
                                         const QString &bedingung, const QVariant &vorgabe,
                                         const SQL_Werte &werte = {});
[[nodiscard]] QString F_Query_ReturnStr(const QString &felder, const QString &tabelle,
                                        const QString &bedingung, const QString &vorgabe,
                                        const SQL_Werte &werte = {});
// The number of rows changed, or nothing when the statement failed (its box has been shown).
[[nodiscard]] std::optional<int> F_Query_Update_Anzahl(const QString &tabelle,
                                                       const QString &zuweisungen,
                                                       const QString &bedingung,
                                                       const SQL_Werte &werte = {});
[[nodiscard]] bool F_Query_Update(const QString &tabelle, const QString &zuweisungen,
                                  const QString &bedingung, const SQL_Werte &werte = {});
// The new row's value of `ausgabeSpalte` (through RETURNING), 0 without one or on failure.
[[nodiscard]] int F_Query_Append(const QString &tabelle, const QString &felder,
                                 const QString &werte, const QString &ausgabeSpalte,
                                 const SQL_Werte &gebunden = {});
[[nodiscard]] std::unique_ptr<TQuery> F_Query_Satz(const QString &sql, bool oeffnen,
                                                   const SQL_Werte &werte = {});
void F_Query_Free(std::unique_ptr<TQuery> &query);
// Batches split at lines holding only GO, each sent unchanged and unprepared.
[[nodiscard]] bool F_SQL_Script_Exec(const QString &script);
QStringList SQL_Script_Batches(const QString &script);

// One declared parameter of a database function.
struct TSPParameter {
    QString name;     // lower case, as the database keeps it
    char modus = 'i'; // i in, o out, b inout, t table column
    QString typ;      // format_type of the declared type
    bool eingabe() const { return modus == 'i' || modus == 'b'; }
    bool ausgabe() const { return modus != 'i'; }
};

// A stored-procedure component: a database function called by named
// parameters. Outputs are the columns of its one result row; an output of type
// refcursor is fetched into `Daten` inside the call's transaction.
class TStoredProc {
public:
    TStoredProc() = default;

    QString StoredProcName;
    // The catalogue query of Prepare, with the function's name bound as :name.
    static const QString &ParameterAbfrage();
    // Reads the declared parameters, from the catalogue at the first call of the function;
    // throws MerovinFehler when there is no such function.
    void Prepare();
    // Drops the parameters read so far: the next Prepare of each function asks the
    // catalogue again. For a change of the structure.
    static void ParameterVergessen();
    bool Prepared() const { return m_vorbereitet; }
    bool HatParameter(const QString &name) const;
    const TSPParameter *Parameter(const QString &name) const;
    void ParamByName(const QString &name, const QVariant &wert);
    // Executes the call; throws MerovinFehler with the server's message.
    void ExecProc();
    // As ExecProc, and fetches every refcursor output into Daten.
    void Open();
    QVariant Ausgabe(const QString &name) const;
    const QList<QSqlRecord> &Daten() const { return m_daten; }
    void ParameterLeeren() { m_werte.clear(); }

private:
    void ausfuehren(bool cursorLesen);

    QList<TSPParameter> m_parameter;
    QMap<QString, QVariant> m_werte; // lower-case name -> value
    QSqlRecord m_ausgabe;
    QList<QSqlRecord> m_daten;
    bool m_vorbereitet = false;
};

[[nodiscard]] std::unique_ptr<TStoredProc> F_SP_Satz(const QString &prozedur, const QString &task,
                                                     bool oeffnen);
void Setze_SP_Name(TStoredProc &sp, const QString &prozedur, bool vorbereiten);
void Setze_CodeID(TStoredProc &sp);

// Calls `prozedur` with `task`, CodeID and the values named in `namen`
// (comma-separated, at most ten; a name the function does not declare is
// skipped). Returns the output `rueckgabe` ("ReturnStr" trimmed, "ReturnInt", …),
// `vorgabe` for "keinReturn", "Record", an empty or an undeclared name, and no
// value at all when the call failed (its three-line box has been shown).
[[nodiscard]] std::optional<QVariant> F_SP_Return(const QString &prozedur, const QString &task,
                                                  const QString &namen, const QVariantList &werte,
                                                  const QVariant &vorgabe,
                                                  const QString &rueckgabe);
[[nodiscard]] bool F_SP_Exec(const QString &prozedur, const QString &task,
                             const QString &namen = {}, const QVariantList &werte = {});

struct RSP_RetrunValues {
    QString ReturnSTR;
    int ReturnINT = 0;
};
extern RSP_RetrunValues SP_ReturnValues;

class TDatenmenge;

// Stamps updated_at (client time) and updated_by into a row of an editable
// dataset, each only when the dataset has that field.
void Setze_Updated_Felder(TDatenmenge &datenmenge, int zeile);
// With `abbrechen`: drops pending changes. Without: writes them to the
// database, each edited row by its key, edits kept from a rolled-back write
// first put back on the rows read anew; a refused write, one that meets no row,
// or rows that cannot be read throw MerovinFehler and keep the changes in the
// dataset, SatzGeaendert when another workstation changed a written column
// since it was read.
void F_DataSet_Post_Cancel(TDatenmenge &datenmenge, bool abbrechen);
