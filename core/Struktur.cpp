#include "core/Struktur.h"

#include "core/Data_Global.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// The resources live in the static library: the linker keeps them only when named.
static void initStrukturResources() {
    Q_INIT_RESOURCE(database);
}

namespace {

const QString Prozedur = QStringLiteral("sp_Struktur");
const QString Zeilenende = QStringLiteral("\r\n");
const QString Struktur_Sperre_Meldung =
    QStringLiteral("Ein anderer Arbeitsplatz aktualisiert die Datenbank und wird nicht fertig."
                   "\r\nBitte Merovin später noch einmal starten.");
const QString TempLoeschen = QStringLiteral("DROP TABLE IF EXISTS pg_temp.tstruktur_local;");
// A step of the upgrade may rewrite a large table; the start dialog shows meanwhile.
constexpr std::chrono::minutes Struktur_Antwortfrist{30};

QString resourceText(const QString &name) {
    initStrukturResources();
    QFile datei(QStringLiteral(":/") + name);
    if (!datei.open(QIODevice::ReadOnly))
        throw MerovinFehler(QStringLiteral("Die Ressource %1 ist nicht lesbar.").arg(name));
    // Text with or without byte-order mark.
    QString text = QString::fromUtf8(datei.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// A task of the upgrade: a failed call shows its box in the call layer; objects
// that failed inside a task that went on come back in its output "fehler".
// False when the call itself failed.
bool strukturTask(const QString &task) {
    const std::optional<QVariant> fehler =
        F_SP_Return(Prozedur, task, {}, {}, QString(), QStringLiteral("fehler"));
    if (fehler && !fehler->toString().isEmpty())
        Meldung_Fehler(Prozedur + Zeilenende + task + Zeilenende + fehler->toString());
    return fehler.has_value();
}

void ausfuehren(TStoredProc &sp, const QString &task) {
    sp.ParamByName(QStringLiteral("@Task"), task);
    sp.ExecProc();
}

void direktAusfuehren(const QString &sql) {
    QSqlQuery query = SQL_Neue_Abfrage();
    if (!SQL_Ausfuehren(query, sql))
        throw MerovinFehler(SQL_Fehlermeldung(query.lastError()));
}

// Serialises check and upgrade across every program copy on the database: a
// second copy waits here until the first is done and then finds the version
// current. The server drops the lock with the session, should the copy die; a
// copy that holds it and goes silent ends the wait of the others at its bound.
class StrukturSperre {
public:
    explicit StrukturSperre(const StrukturWarten &warten) {
        if (wert(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(Struktur_Sperrschluessel)))
            return;
        if (warten.anzeigen)
            warten.anzeigen();
        // The server bounds the wait; the bound ends with this statement.
        direktAusfuehren(QStringLiteral("SET lock_timeout = %1").arg(warten.frist.count()));
        QSqlQuery query = SQL_Neue_Abfrage();
        const bool ok = SQL_Ausfuehren(
            query, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Struktur_Sperrschluessel));
        const QSqlError fehler = query.lastError();
        direktAusfuehren(QStringLiteral("RESET lock_timeout"));
        if (!ok)
            throw MerovinFehler(fehler.nativeErrorCode() == QStringLiteral("55P03")
                                    ? Struktur_Sperre_Meldung
                                    : SQL_Fehlermeldung(fehler));
    }
    ~StrukturSperre() {
        // The server drops the lock with the session, should this fail.
        QSqlQuery query = SQL_Neue_Abfrage();
        static_cast<void>(SQL_Ausfuehren(
            query, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(Struktur_Sperrschluessel)));
    }
    StrukturSperre(const StrukturSperre &) = delete;
    StrukturSperre &operator=(const StrukturSperre &) = delete;

private:
    static bool wert(const QString &sql) {
        QSqlQuery query = SQL_Neue_Abfrage();
        if (!SQL_Ausfuehren(query, sql) || !query.next())
            throw MerovinFehler(SQL_Fehlermeldung(query.lastError()));
        return query.value(0).toBool();
    }
};

// Each step runs in a savepoint. The statement that ends a step travels to the
// server with the one that opens the next: one round trip less per step.
class Sicherungspunkte {
public:
    template <typename Schritt> void operator()(Schritt schritt) {
        direktAusfuehren(m_ende + QStringLiteral("SAVEPOINT struktur_schritt"));
        m_ende = schritt() ? QStringLiteral("RELEASE SAVEPOINT struktur_schritt")
                           : QStringLiteral("ROLLBACK TO SAVEPOINT struktur_schritt");
        m_ende += QStringLiteral("; ");
    }
    void abschliessen() {
        if (!m_ende.isEmpty())
            direktAusfuehren(m_ende);
        m_ende.clear();
    }

private:
    QString m_ende;
};

// The steps of an upgrade inside its transaction. The functions' parameters read
// before or during it may be gone once it is committed or rolled back.
void anwenden() {
    TStoredProc::ParameterVergessen();
    const auto vergessen = qScopeGuard(&TStoredProc::ParameterVergessen);
    Sicherungspunkte schritt;
    const QString skript = resourceText(QStringLiteral("Resource_SP_Struktur"));
    if (!skript.isEmpty())
        schritt([&] { return F_SQL_Script_Exec(skript); });
    schritt([] {
        const std::optional<QVariant> temp = F_SP_Return(
            Prozedur, QStringLiteral("makeTemp"), {}, {}, QString(), QStringLiteral("StrOutput"));
        return temp && F_SQL_Script_Exec(temp->toString());
    });
    for (const char *task : {"setMasterFromJSON", "set_Unterschied", "Abgleich_local"})
        schritt([&] { return strukturTask(QString::fromLatin1(task)); });
    schritt([] { return F_SQL_Script_Exec(TempLoeschen); });
    schritt([] { return strukturTask(QStringLiteral("Refresh_Views")); });
    schritt.abschliessen();
}

struct Parameterzeile {
    bool vorhanden = false;
    QVariant firma;
    QString version;
};

// The start's first query gets a bound: a parameter table that another session
// holds locked ends the start with a message instead of freezing it. SET LOCAL
// keeps the bound inside this transaction, so the upgrade after it is not limited.
// The row is read by position: a field looked up by name costs a further
// statement for its table's name.
Parameterzeile parameterLesen() {
    Transaktion transaktion;
    direktAusfuehren(QStringLiteral("SET LOCAL statement_timeout = %1")
                         .arg(TDM_Global::VerbindungsFrist * 1000));
    // Not the snapshot text: a start with nothing to upgrade needs only the version.
    QSqlQuery query = SQL_Abfrage(QStringLiteral("Select Firma, MRV_Version from MRV_Parameter"));
    Parameterzeile zeile;
    zeile.vorhanden = query.next();
    if (zeile.vorhanden) {
        zeile.firma = query.value(0);
        zeile.version = query.value(1).toString();
    }
    query.finish();
    transaktion.commit();
    return zeile;
}

class CursorZurueck {
public:
    CursorZurueck() { Setze_Cursor(1); }
    ~CursorZurueck() { Setze_Cursor(-1); }
    CursorZurueck(const CursorZurueck &) = delete;
    CursorZurueck &operator=(const CursorZurueck &) = delete;
};

} // namespace

QString Version_Normieren(const QString &version) {
    const QStringList teile = version.split(u'.');
    if (version.isEmpty() || teile.size() != 4)
        return QStringLiteral("000.000.000.000");
    QStringList normal;
    for (const QString &teil : teile) {
        bool ok = false;
        const int zahl = teil.toInt(&ok);
        if (!ok)
            throw MerovinFehler(
                QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert.").arg(teil));
        normal << QString::number(zahl + 100);
    }
    return normal.join(u'.');
}

QString Versions_Meldung(const QString &programm, const QString &datenbank) {
    if (Version_Normieren(datenbank) <= Version_Normieren(programm))
        return {};
    return QStringLiteral("Nicht die aktulle Merovin Version!") + Zeilenende +
           QStringLiteral("Ist: ") + programm + Zeilenende + QStringLiteral("Soll: ") + datenbank;
}

bool Struktur_Abgleich(bool force, const StrukturWarten &warten) {
    if (RGlobal.Development_Server) {
        RGlobal.Version_DB = RGlobal.Version;
        return true;
    }
    const QString programm = Version_Normieren(RGlobal.Version);

    const Antwortwache::Frist_Setzen frist(std::max<std::chrono::milliseconds>(
        Struktur_Antwortfrist, warten.frist + Antwortwache::Frist));
    StrukturSperre sperre(warten);
    const Parameterzeile zeile = parameterLesen();
    // Normalised before it is taken over: a version text that is no number fails
    // this step alone, and the start's version check after it stays quiet.
    const QString datenbank = Version_Normieren(zeile.version);
    RGlobal.Version_DB = zeile.version;

    if (force || programm > datenbank) {
        const QString snapshot = resourceText(QStringLiteral("Resource_Struktur"));
        if (!zeile.vorhanden)
            throw MerovinFehler(QStringLiteral("MRV_Parameter hat keine Zeile: Version und "
                                               "Struktur können nicht gespeichert werden."));
        Transaktion transaktion;
        static_cast<void>(SQL_Abfrage(QStringLiteral("UPDATE MRV_Parameter SET Struktur_JSON = "
                                                     ":json, MRV_Version = :version WHERE "
                                                     "Firma = :firma"),
                                      {{QStringLiteral("json"), snapshot},
                                       {QStringLiteral("version"), RGlobal.Version},
                                       {QStringLiteral("firma"), zeile.firma}}));
        anwenden();
        transaktion.commit();
        RGlobal.Version_DB = RGlobal.Version;
    }
    return true;
}

void Struktur_Anwenden() {
    const Antwortwache::Frist_Setzen frist(Struktur_Antwortfrist);
    Transaktion transaktion;
    anwenden();
    transaktion.commit();
}

bool Struktur_JSON_Export() {
    const QString pfad = Datei_Speichern_Dialog(QStringLiteral("Struktur.json"), QString());
    if (!pfad.isEmpty())
        Struktur_JSON_Export_Nach(pfad);
    return true;
}

QString Struktur_JSON_Export_Nach(const QString &pfad) {
    CursorZurueck cursor;
    std::unique_ptr<TStoredProc> sp = F_SP_Satz(QStringLiteral("SP_Struktur"), QString(), false);
    ausfuehren(*sp, QStringLiteral("makeTemp"));
    direktAusfuehren(sp->Ausgabe(QStringLiteral("StrOutput")).toString());
    ausfuehren(*sp, QStringLiteral("set_Unterschied_Master"));
    ausfuehren(*sp, QStringLiteral("setToMaster"));
    ausfuehren(*sp, QStringLiteral("getMasterJSON"));
    const QString dokument = sp->Ausgabe(QStringLiteral("ReturnJSON")).toString();
    Struktur_Datei_Schreiben(pfad, dokument + Zeilenende);
    direktAusfuehren(TempLoeschen);
    return dokument;
}

QString Struktur_SP_Skript(const QString &snapshot) {
    const QJsonArray objekte = QJsonDocument::fromJson(snapshot.toUtf8())
                                   .object()
                                   .value(QStringLiteral("Objekte"))
                                   .toArray();
    QString definition;
    for (const QJsonValue &wert : objekte) {
        const QJsonObject objekt = wert.toObject();
        if (objekt.value(QStringLiteral("type")).toString().trimmed() == QStringLiteral("P") &&
            objekt.value(QStringLiteral("name"))
                    .toString()
                    .compare(Prozedur, Qt::CaseInsensitive) == 0)
            definition = objekt.value(QStringLiteral("definition")).toString();
    }
    if (definition.isEmpty())
        throw MerovinFehler(QStringLiteral("Der Snapshot enthält sp_Struktur nicht."));
    if (definition.contains(QStringLiteral("$install$")) ||
        definition.contains(QStringLiteral("$definition$")))
        throw MerovinFehler(
            QStringLiteral("sp_Struktur enthält eine Marke des Installationsskripts."));
    // Dropping first lets a changed parameter list in; the one statement keeps the
    // old function when the new one cannot be created.
    return QStringLiteral("-- Installs sp_Struktur, replacing any older form of it.\n"
                          "DO $install$\n"
                          "DECLARE\n"
                          "    alt regprocedure;\n"
                          "BEGIN\n"
                          "    FOR alt IN SELECT p.oid::regprocedure FROM pg_proc p\n"
                          "               WHERE p.pronamespace = 'public'::regnamespace\n"
                          "                 AND lower(p.proname) = 'sp_struktur' LOOP\n"
                          "        EXECUTE format('DROP ROUTINE %s', alt);\n"
                          "    END LOOP;\n"
                          "    EXECUTE $definition$") +
           definition +
           QStringLiteral("$definition$;\n"
                          "END\n"
                          "$install$;\n");
}

void Struktur_Datei_Schreiben(const QString &pfad, const QString &text) {
    QString fehler;
    if (!Datei_Ersetzen(pfad, text.toUtf8(), &fehler))
        throw MerovinFehler(
            QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(pfad, fehler));
}
