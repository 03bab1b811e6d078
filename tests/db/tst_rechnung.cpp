// The invoice procedure against a real server: life cycle, refusals, numbering,
// paid flag, deletion and the guards that hold when two connections act at once; a
// created invoice against every task that writes documents, and the position tasks
// meeting an editor's save or a finalisation from other connections.

#include "DbTest.h"
#include "tests/support/TestDatabase.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>

using namespace dbtest;

namespace {

const QString kDb = QStringLiteral("t_sp_rechnung");
const int kBenutzer = 7;

const QString kEntwurf =
    QStringLiteral("Es gibt noch eine Rechnung im Entwurfsmodus für diesen Auftrag!");
const QString kSchluss = QStringLiteral("Es gibt schon eine Schlussrechnung für diesen Auftrag!");
const QString kStatus4 = QStringLiteral("Nur für Rechnungen im Status 4 möglich!");
const QString kKorrektur = QStringLiteral("Für Rechnungskorrekturen nicht möglich!");
const QString kKorrigiert = QStringLiteral("Für bereits korrigierte Rechnungen nicht möglich!");
const QString kFibu = QStringLiteral("Rechnung wurde bereits an FiBu übertragen!");
const QString kLoeschen = QStringLiteral("Nur Rechnungen im Status 1 können gelöscht werden!");
const QString kKorrekturDa =
    QStringLiteral("Es gibt schon eine Rechnungskorrektur für diese Rechnung!");
const QString kGeaendert =
    QStringLiteral("Die korrigierte Rechnung wurde inzwischen geändert (Status oder Beträge). "
                   "Die Korrektur wird nicht erstellt!");
const QString kErstellt = QStringLiteral("ist erstellt und kann nicht mehr geändert werden!");
const QString kKeinAuftrag =
    QStringLiteral("Der Beleg ist kein Angebot oder Auftrag. Löschen hier nicht möglich!");
const QString kHatNummer = QStringLiteral(
    "Die Rechnung %1 hat schon eine Nummer und kann nicht gelöscht werden! Eine erstellte "
    "Rechnung wird mit einer Rechnungskorrektur aufgehoben.");

constexpr int kVerbindungen = 8;
constexpr int kRunden = 20;

// The source document and the invoice a case works on (0 when none).
struct Szenario {
    int quelle = 0;
    int rechnung = 0;
};

} // namespace

class tst_rechnung : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    int jahr = 0;
    QString heute; // the server's date as German text

    static int ersteNummer(int j) { return 10000 * ((j - 2000) * 10 + 3); }

    Antwort re(const QString &task, const Werte &werte, const QSqlDatabase &verbindung = {}) {
        return call(verbindung.isValid() ? verbindung : db, QStringLiteral("sp_rechnung"), task,
                    werte);
    }

    QSqlRecord beleg(int id) {
        QSqlQuery q = run(db, QStringLiteral("SELECT * FROM auftrag WHERE lfdnr = ?"), {id});
        return q.next() ? q.record() : QSqlRecord();
    }

    // Every row the procedure may touch, as text: equal texts mean nothing changed.
    QString stand() {
        return value(db,
                     QStringLiteral(
                         "SELECT coalesce((SELECT string_agg(a::text, E'\\n' ORDER BY a.lfdnr) "
                         "FROM auftrag a), '')"
                         " || '|' || coalesce((SELECT string_agg(p::text, E'\\n' ORDER BY p.lfdnr)"
                         " FROM auftrag_posi p), '')"
                         " || '|' || coalesce((SELECT string_agg(d::text, E'\\n' ORDER BY d.lfdnr)"
                         " FROM dokumente d), '')"))
            .toString();
    }

    // An order of customer 1 with one position of 1,000.00 net.
    int auftrag() {
        const int id = call(db, QStringLiteral("sp_auftrag"), QStringLiteral("new_Auftrag"),
                            {{"kunde", 1}, {"codeid", kBenutzer}})
                           .returnInt.toInt();
        call(db, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_add_Posi"),
             {{"auflfdnr", id}, {"arlfdnr", 1}, {"codeid", kBenutzer}});
        return id;
    }

    int neu(int quelle, const QString &rArt = QStringLiteral("R")) {
        const Antwort a = re(QStringLiteral("new_Rechnung"), {{"kunde", quelle > 0 ? 0 : 1},
                                                              {"auflfdnr", quelle},
                                                              {"art", "R"},
                                                              {"rart", rArt},
                                                              {"codeid", kBenutzer}});
        if (!a.ok)
            QTest::qFail(qPrintable(a.fehler), __FILE__, __LINE__);
        return a.returnInt.toInt();
    }

    int erstellt(int quelle, const QString &rArt = QStringLiteral("R")) {
        const int id = neu(quelle, rArt);
        erstellen(id);
        return id;
    }

    void erstellen(int id) { re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", id}}); }

    int korrektur(int id) {
        return re(QStringLiteral("Rechnung_Korrektur"), {{"relfdnr", id}, {"codeid", kBenutzer}})
            .returnInt.toInt();
    }

    void setze(int id, const QString &zuweisung) {
        run(db, QStringLiteral("UPDATE auftrag SET %1 WHERE lfdnr = ?").arg(zuweisung), {id});
    }

    // Builds the documents a case needs; invoices without a source are for customer 1.
    Szenario baue(const QString &name) {
        static const QString kFibuZusatz = QStringLiteral(" at accounting");
        if (name.endsWith(kFibuZusatz)) {
            const Szenario s = baue(name.chopped(kFibuZusatz.size()));
            setze(s.rechnung, QStringLiteral("R_Fibu = 1"));
            return s;
        }
        Szenario s;
        if (name.startsWith("order") || name.startsWith("quote"))
            s.quelle = auftrag();
        if (name == "no invoice") {
            s.rechnung = 999999;
        } else if (name == "order") {
            s.rechnung = s.quelle;
        } else if (name == "order with draft") {
            neu(s.quelle);
        } else if (name == "order with created final") {
            s.rechnung = erstellt(s.quelle);
        } else if (name == "quote with created final") {
            setze(s.quelle, QStringLiteral("Art = 'Q'"));
            erstellt(s.quelle);
        } else if (name == "order with draft beside created special") {
            s.rechnung = erstellt(s.quelle, QStringLiteral("S"));
            neu(s.quelle);
        } else if (name == "order with draft and corrected final") {
            s.rechnung = erstellt(s.quelle);
            erstellen(korrektur(s.rechnung));
            neu(s.quelle);
        } else if (name == "draft") {
            s.rechnung = neu(0);
        } else if (name == "created") {
            s.rechnung = erstellt(0);
        } else if (name == "created special") {
            s.rechnung = erstellt(0, QStringLiteral("S"));
        } else if (name == "created with correction draft") {
            s.rechnung = erstellt(0);
            korrektur(s.rechnung);
        } else if (name == "reset") {
            s.rechnung = erstellt(0);
            re(QStringLiteral("Rechnung_Reset"), {{"relfdnr", s.rechnung}});
        } else if (name == "correction draft") {
            s.rechnung = korrektur(erstellt(0));
        } else if (name == "correction") {
            s.rechnung = korrektur(erstellt(0));
            erstellen(s.rechnung);
        } else if (name == "corrected") {
            s.rechnung = erstellt(0);
            erstellen(korrektur(s.rechnung));
        } else {
            QTest::qFail(qPrintable("unknown case " + name), __FILE__, __LINE__);
        }
        return s;
    }

    // The acting task that "Rechnung_kann" guards for the checked kind.
    Antwort handle(const Szenario &s, const QString &art, const QSqlDatabase &verbindung = {}) {
        if (art == "K")
            return re(QStringLiteral("Rechnung_Korrektur"),
                      {{"relfdnr", s.rechnung}, {"codeid", kBenutzer}}, verbindung);
        if (art == "Z")
            return re(QStringLiteral("Rechnung_Reset"),
                      {{"relfdnr", s.rechnung}, {"codeid", kBenutzer}}, verbindung);
        return re(QStringLiteral("new_Rechnung"),
                  {{"auflfdnr", s.quelle}, {"art", "R"}, {"rart", art}, {"codeid", kBenutzer}},
                  verbindung);
    }

    QString pruefe(const Szenario &s, const QString &art) {
        const bool neueRechnung = art == "R" || art == "S";
        return re(QStringLiteral("Rechnung_kann"), {{"auflfdnr", s.quelle},
                                                    {"relfdnr", neueRechnung ? 0 : s.rechnung},
                                                    {"art", neueRechnung ? "R" : art},
                                                    {"rart", neueRechnung ? art : QString()}})
            .returnStr;
    }

    // Runs handelnA on connection A inside an open transaction, then handelnB on
    // connection B in a thread of its own; once B waits for a lock, A runs weiterA, if
    // given, and commits. Returns B's answer.
    template <typename HandelnA, typename HandelnB>
    Antwort zweiVerbindungen(HandelnA handelnA, HandelnB handelnB,
                             const std::function<Antwort(const QSqlDatabase &)> &weiterA = {}) {
        Antwort ergebnisB;
        {
            QSqlDatabase a = TestDatabase::connect(kDb, QStringLiteral("verbindung_a"));
            a.transaction();
            const Antwort ergebnisA = handelnA(a);
            if (!ergebnisA.ok)
                QTest::qFail(qPrintable("A: " + ergebnisA.fehler), __FILE__, __LINE__);
            std::atomic<int> pidB{0};
            std::unique_ptr<QThread> b(QThread::create([&] {
                {
                    QSqlDatabase verbindung =
                        TestDatabase::connect(kDb, QStringLiteral("verbindung_b"));
                    QSqlQuery q(verbindung);
                    if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                        pidB = q.value(0).toInt();
                    ergebnisB = handelnB(verbindung);
                }
                QSqlDatabase::removeDatabase(QStringLiteral("verbindung_b"));
            }));
            b->start();
            QDeadlineTimer frist(30000);
            bool wartet = false;
            while (!wartet && !frist.hasExpired() && !b->isFinished()) {
                QThread::msleep(20);
                wartet = pidB != 0 &&
                         value(db,
                               QStringLiteral(
                                   "SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted"),
                               {pidB.load()})
                                 .toInt() > 0;
            }
            if (!wartet)
                QTest::qFail("B did not wait for A's lock", __FILE__, __LINE__);
            if (weiterA) {
                const Antwort weiter = weiterA(a);
                if (!weiter.ok)
                    QTest::qFail(qPrintable("A: " + weiter.fehler), __FILE__, __LINE__);
            }
            a.commit();
            b->wait();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("verbindung_a"));
        return ergebnisB;
    }

    // Runs `arbeit(verbindung, i)` on kVerbindungen connections of their own, started
    // together once all are open; returns what each one noted, by i.
    static QList<QStringList>
    gleichzeitig(const std::function<QStringList(const QSqlDatabase &, int)> &arbeit) {
        QThreadPool pool;
        pool.setMaxThreadCount(kVerbindungen);
        std::latch start(kVerbindungen);
        QList<QFuture<QStringList>> laeufe;
        for (int i = 0; i < kVerbindungen; ++i)
            laeufe << QtConcurrent::run(&pool, [&arbeit, &start, i] {
                const QString name = QStringLiteral("gleichzeitig_%1").arg(i);
                QStringList notiz;
                {
                    const QSqlDatabase verbindung = TestDatabase::connect(kDb, name);
                    start.arrive_and_wait();
                    notiz = arbeit(verbindung, i);
                }
                QSqlDatabase::removeDatabase(name);
                return notiz;
            });
        QList<QStringList> ergebnis;
        for (auto &lauf : laeufe)
            ergebnis << lauf.result();
        return ergebnis;
    }

    // The list's and the dialog's calls for a correction: check, create, finalise.
    static QString korrigieren(const QSqlDatabase &v, int rechnung) {
        const auto sp = [&v](const QString &task, const Werte &werte) {
            return call(v, QStringLiteral("sp_rechnung"), task, werte);
        };
        const QString kann =
            sp(QStringLiteral("Rechnung_kann"), {{"relfdnr", rechnung}, {"art", "K"}}).returnStr;
        if (kann != "ok")
            return kann;
        const Antwort neu = sp(QStringLiteral("Rechnung_Korrektur"),
                               {{"relfdnr", rechnung}, {"codeid", kBenutzer}});
        if (!neu.ok || neu.returnInt.toInt() <= 0)
            return QStringLiteral("refused");
        return sp(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", neu.returnInt}}).returnStr;
    }

    // The list's reset; answers "ok" when the invoice is a draft again.
    static QString zuruecksetzen(const QSqlDatabase &v, int rechnung) {
        const QString kann = call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_kann"),
                                  {{"relfdnr", rechnung}, {"art", "Z"}})
                                 .returnStr;
        if (kann != "ok")
            return kann;
        return call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_Reset"),
                    {{"relfdnr", rechnung}, {"codeid", kBenutzer}})
                       .ok
                   ? QStringLiteral("ok")
                   : QStringLiteral("refused");
    }

    void berechnen(int id) {
        call(db, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_berechnen"),
             {{"auflfdnr", id}, {"codeid", kBenutzer}});
    }

    // Two more positions of different content: the article twice, the second as another.
    void zweiPositionen(int id) {
        for (int i = 0; i < 2; ++i)
            call(db, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_add_Posi"),
                 {{"auflfdnr", id}, {"arlfdnr", 1}, {"codeid", kBenutzer}});
        run(db,
            QStringLiteral("UPDATE auftrag_posi SET Preis = 250, Bezeichnung = 'Mutter' WHERE "
                           "lfdnr = (SELECT max(lfdnr) FROM auftrag_posi WHERE AUFLFDNR = ?)"),
            {id});
        berechnen(id);
    }

    // The key of the document's first or last position.
    QVariant position(int id, bool letzte) {
        return value(db,
                     QStringLiteral("SELECT lfdnr FROM auftrag_posi WHERE AUFLFDNR = ? "
                                    "ORDER BY PosNr %1 LIMIT 1")
                         .arg(letzte ? "DESC" : "ASC"),
                     {id});
    }

    // A created invoice of the kind named, with positions; "Schluss" is a final
    // invoice whose special invoice was reset and changed after it deducted it.
    int erstellteRechnung(const QString &art) {
        if (art == "S") {
            const int s = neu(0, art);
            zweiPositionen(s);
            erstellen(s);
            return s;
        }
        if (art == "Schluss") {
            const int o = auftrag();
            zweiPositionen(o);
            const int s = neu(o, QStringLiteral("S"));
            run(db, QStringLiteral("UPDATE auftrag_posi SET Preis = 300 WHERE AUFLFDNR = ?"), {s});
            berechnen(s);
            erstellen(s);
            const int schluss = erstellt(o);
            re(QStringLiteral("Rechnung_Reset"), {{"relfdnr", s}});
            run(db, QStringLiteral("UPDATE auftrag_posi SET Preis = 500 WHERE AUFLFDNR = ?"), {s});
            berechnen(s);
            return schluss;
        }
        const int r = neu(0);
        zweiPositionen(r);
        erstellen(r);
        if (art == "R")
            return r;
        const int k = korrektur(r);
        erstellen(k);
        return art == "K" ? k : r;
    }

    // The document as printed: its row less the columns named, and its positions.
    static QString inhalt(const QSqlDatabase &v, int id, const QStringList &frei = {}) {
        return sqlValue(v,
                        QStringLiteral(
                            "SELECT (to_jsonb(a) - ?::text[])::text || '|' || coalesce((SELECT "
                            "string_agg(p::text, E'\\n' ORDER BY p.lfdnr) FROM auftrag_posi p "
                            "WHERE p.AUFLFDNR = a.lfdnr), '') FROM auftrag a WHERE a.lfdnr = ?"),
                        {QStringLiteral("{%1}").arg(frei.join(u',')), id})
            .toString();
    }

    // A statement as an answer: ok, or the server's message.
    static Antwort sql(const QSqlDatabase &v, const QString &text, const QVariantList &werte) {
        QSqlQuery q(v);
        bool ok = q.prepare(text);
        for (const QVariant &w : werte)
            q.addBindValue(w);
        ok = ok && q.exec();
        return {ok, q.lastError().databaseText(), {}, {}};
    }

    // How the editor's save begins: an invoice's state is read under its row lock, and
    // every save stamps the document row before it writes a position.
    static Antwort belegSperren(const QSqlDatabase &v, int id, bool rechnung) {
        if (rechnung) {
            const Antwort a = sql(v,
                                  QStringLiteral("SELECT Art, R_Art, Status, Nummer, R_Bezahlt, "
                                                 "R_Fibu FROM Auftrag WHERE lfdnr = ? FOR UPDATE"),
                                  {id});
            if (!a.ok)
                return a;
        }
        return sql(v,
                   QStringLiteral("UPDATE auftrag SET updated_at = localtimestamp, updated_by = ? "
                                  "WHERE lfdnr = ?"),
                   {kBenutzer, id});
    }

    // The editor's save of a new price of one position, in one transaction.
    static Antwort speichern(const QSqlDatabase &v, int id, bool rechnung, const QVariant &posi) {
        QSqlDatabase verbindung = v;
        verbindung.transaction();
        Antwort a = belegSperren(v, id, rechnung);
        if (a.ok)
            a = sql(v,
                    QStringLiteral("UPDATE auftrag_posi SET Preis = 11, gPreis = 11 WHERE "
                                   "lfdnr = ?"),
                    {posi});
        if (a.ok)
            a = call(v, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_berechnen"),
                     {{"auflfdnr", id}, {"codeid", kBenutzer}});
        if (a.ok && !verbindung.commit())
            a = {false, verbindung.lastError().databaseText(), {}, {}};
        if (!a.ok)
            verbindung.rollback();
        return a;
    }

    // A press of the creation dialog: the row locked, the call, the commit; a refused
    // commit answers with the server's message.
    static Antwort imDialogErstellen(const QSqlDatabase &v, int id) {
        QSqlDatabase verbindung = v;
        verbindung.transaction();
        Antwort a =
            sql(v, QStringLiteral("SELECT Status FROM auftrag WHERE lfdnr = ? FOR UPDATE"), {id});
        if (a.ok)
            a = call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_erstellen"),
                     {{"relfdnr", id}});
        const bool festgeschrieben = a.ok && verbindung.commit();
        if (a.ok && !festgeschrieben)
            a = {false, verbindung.lastError().databaseText(), {}, {}};
        if (!festgeschrieben)
            verbindung.rollback();
        return a;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        jahr = value(db, QStringLiteral("SELECT extract(year FROM current_date)::integer")).toInt();
        heute = value(db, QStringLiteral("SELECT to_char(current_date, 'DD.MM.YYYY')")).toString();
    }
    void cleanupTestCase() { TestDatabase::drop(kDb); }

    void init() {
        run(db, QStringLiteral(
                    "TRUNCATE auftrag, auftrag_posi, dokumente, kunden, artikel RESTART IDENTITY"));
        run(db, QStringLiteral("DELETE FROM mrv_parameter"));
        run(db, QStringLiteral(
                    "INSERT INTO mrv_parameter (Firma, MwstSatz) VALUES ('Muster GmbH', 19)"));
        run(db, QStringLiteral(
                    "INSERT INTO kunden (Name, Vorname, Str, PLZ, Ort, Land, MWST, ZahlBed, aktiv)"
                    " VALUES ('Meier', 'Hans', 'Weg 2', '10115', 'Berlin', 'DE', 1, 1, 1)"));
        run(db, QStringLiteral("INSERT INTO artikel (Bezeichnung, Einheit, PreisVK) VALUES "
                               "('Schraube', 'Stück', 1000)"));
    }

    void lifeOfAnOrder() {
        const int o = auftrag();
        QCOMPARE(pruefe({o, 0}, "R"), QStringLiteral("ok"));
        const int r = neu(o);
        QVERIFY(r > o);
        QSqlRecord b = beleg(r);
        QCOMPARE(b.value("Art").toString(), QStringLiteral("R"));
        QCOMPARE(b.value("R_Art").toString(), QStringLiteral("R"));
        QCOMPARE(b.value("Status").toInt(), 1);
        QVERIFY(b.value("Nummer").isNull());
        QCOMPARE(b.value("AUFLFDNR").toInt(), o);
        QCOMPARE(b.value("Name").toString(), QStringLiteral("Meier"));
        QCOMPARE(b.value("Brutto").toString(), QStringLiteral("1190.0000"));
        QCOMPARE(b.value("updated_by").toInt(), kBenutzer);
        QCOMPARE(value(db,
                       QStringLiteral(
                           "SELECT string_agg(Bezeichnung || '=' || gPreis, ',') FROM auftrag_posi"
                           " WHERE AUFLFDNR = ?"),
                       {r})
                     .toString(),
                 QStringLiteral("Schraube=1000.0000"));

        QCOMPARE(re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", r}}).returnStr,
                 QStringLiteral("ok"));
        b = beleg(r);
        const int nummer = ersteNummer(jahr) + 1;
        QCOMPARE(b.value("Status").toInt(), 4);
        QCOMPARE(b.value("Nummer").toInt(), nummer);
        QCOMPARE(b.value("SubNr").toInt(), 1);
        QCOMPARE(b.value("Jahr").toInt(), jahr);
        QCOMPARE(b.value("R_Datum").toDate().toString("dd.MM.yyyy"), heute);
        QCOMPARE(b.value("R_Leistungsdatum").toDate().toString("dd.MM.yyyy"), heute);
        QCOMPARE(b.value("R_Bezahlt").toInt(), 0);
        QCOMPARE(pruefe({o, 0}, "R"), kSchluss);
        QCOMPARE(pruefe({o, r}, "K"), QStringLiteral("ok"));

        const int k = korrektur(r);
        b = beleg(k);
        QCOMPARE(b.value("R_Art").toString(), QStringLiteral("K"));
        QCOMPARE(b.value("Status").toInt(), 1);
        QCOMPARE(b.value("R_Basis_LFDNR").toInt(), r);
        QCOMPARE(b.value("AUFLFDNR").toInt(), o);
        QCOMPARE(b.value("Brutto").toString(), QStringLiteral("-1190.0000"));
        QCOMPARE(b.value("Netto").toString(), QStringLiteral("-1000.0000"));
        QCOMPARE(b.value("MwSt_Satz").toString(), QStringLiteral("19.0"));
        QVERIFY(b.value("Nummer").isNull());
        QSqlQuery posi =
            run(db,
                QStringLiteral("SELECT PosNr, gPreis, Bezeichnung, Menge, Preis FROM auftrag_posi"
                               " WHERE AUFLFDNR = ?"),
                {k});
        QVERIFY(posi.next());
        QCOMPARE(posi.value(0).toInt(), 1);
        QCOMPARE(posi.value(1).toString(), QStringLiteral("-1000.0000"));
        QCOMPARE(
            posi.value(2).toString(),
            QStringLiteral("Rechnungskorrektur zur Rechnung %1 vom %2").arg(nummer).arg(heute));
        QVERIFY(posi.value(3).isNull() && posi.value(4).isNull());
        QVERIFY(!posi.next());
        QCOMPARE(pruefe({o, 0}, "R"), kEntwurf);

        erstellen(k);
        b = beleg(k);
        QCOMPARE(b.value("Nummer").toInt(), nummer + 1);
        QCOMPARE(b.value("Status").toInt(), 4);
        QCOMPARE(b.value("R_Bezahlt").toInt(), 1);
        b = beleg(r);
        QCOMPARE(b.value("R_Art").toString(), QStringLiteral("F"));
        QCOMPARE(b.value("R_Bezahlt").toInt(), 1);
        QCOMPARE(value(db, QStringLiteral("SELECT R_Netto FROM v_auftrag WHERE lfdnr = ?"), {o})
                     .toString(),
                 QStringLiteral("0.0000"));

        QCOMPARE(pruefe({o, 0}, "R"), QStringLiteral("ok"));
        const int neuR = neu(o);
        QCOMPARE(beleg(neuR).value("Netto").toString(), QStringLiteral("1000.0000"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("szenario");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("second invoice beside a draft") << "order with draft"
                                                       << "R" << kEntwurf;
        QTest::newRow("special invoice beside a draft") << "order with draft"
                                                        << "S" << kEntwurf;
        QTest::newRow("correction beside a draft") << "order with draft beside created special"
                                                   << "K" << kEntwurf;
        QTest::newRow("reset beside a draft") << "order with draft beside created special"
                                              << "Z" << kEntwurf;
        QTest::newRow("draft check before the kind") << "order with draft and corrected final"
                                                     << "K" << kEntwurf;
        QTest::newRow("second final invoice") << "order with created final"
                                              << "R" << kSchluss;
        QTest::newRow("special invoice after the final one") << "order with created final"
                                                             << "S" << kSchluss;
        QTest::newRow("a quote can be invoiced again") << "quote with created final"
                                                       << "R"
                                                       << "ok";
        QTest::newRow("correction of a draft") << "draft"
                                               << "K" << kStatus4;
        QTest::newRow("reset of a draft") << "draft"
                                          << "Z" << kStatus4;
        QTest::newRow("second correction beside a correction draft")
            << "created with correction draft"
            << "K" << kKorrekturDa;
        QTest::newRow("reset beside a correction draft") << "created with correction draft"
                                                         << "Z" << kKorrekturDa;
        QTest::newRow("correction of a correction draft") << "correction draft"
                                                          << "K" << kStatus4;
        QTest::newRow("correction of a correction") << "correction"
                                                    << "K" << kKorrektur;
        QTest::newRow("reset of a correction") << "correction"
                                               << "Z" << kKorrektur;
        QTest::newRow("correction of a corrected invoice") << "corrected"
                                                           << "K" << kKorrigiert;
        QTest::newRow("reset of a corrected invoice") << "corrected"
                                                      << "Z" << kKorrigiert;
        QTest::newRow("reset at accounting") << "created at accounting"
                                             << "Z" << kFibu;
        QTest::newRow("correction at accounting") << "created at accounting"
                                                  << "K"
                                                  << "ok";
        QTest::newRow("kind before accounting") << "correction at accounting"
                                                << "Z" << kKorrektur;
        QTest::newRow("correction of a special invoice") << "created special"
                                                         << "K"
                                                         << "ok";
        QTest::newRow("reset of a created invoice") << "created"
                                                    << "Z"
                                                    << "ok";
        QTest::newRow("no such invoice") << "no invoice"
                                         << "K"
                                         << "ok";
    }
    // The check answers; the acting task refuses with the same text and changes nothing.
    void refusals() {
        QFETCH(QString, szenario);
        QFETCH(QString, art);
        QFETCH(QString, antwort);
        const Szenario s = baue(szenario);
        QCOMPARE(pruefe(s, art), antwort);
        const QString vorher = stand();
        const Antwort a = handle(s, art);
        if (antwort == "ok") {
            QVERIFY2(a.ok, qPrintable(a.fehler));
        } else {
            QVERIFY(!a.ok);
            QVERIFY2(a.fehler.contains(antwort), qPrintable(a.fehler));
            QCOMPARE(stand(), vorher);
        }
    }

    void finalisingACorrectionChecksItsInvoice_data() {
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("unchanged") << ""
                                   << "ok";
        QTest::newRow("paid meanwhile") << "R_Bezahlt = 1"
                                        << "ok";
        QTest::newRow("reset meanwhile") << "Status = 1" << kGeaendert;
        QTest::newRow("created again at another price")
            << "Netto = 2500, Brutto = 2975" << kGeaendert;
        QTest::newRow("corrected by a second correction") << "second" << kKorrigiert;
    }
    // The invoice changes by a path the check of the correction no longer sees.
    void finalisingACorrectionChecksItsInvoice() {
        QFETCH(QString, aenderung);
        QFETCH(QString, antwort);
        const int r = erstellt(0);
        const int k = korrektur(r);
        if (aenderung == "second") {
            const int zweite =
                value(db,
                      QStringLiteral("INSERT INTO auftrag (Art, R_Art, Status, Kunde, "
                                     "R_Basis_LFDNR, Netto, Brutto) SELECT Art, R_Art, "
                                     "Status, Kunde, R_Basis_LFDNR, Netto, Brutto FROM "
                                     "auftrag WHERE lfdnr = ? RETURNING lfdnr"),
                      {k})
                    .toInt();
            erstellen(zweite);
        } else if (!aenderung.isEmpty()) {
            setze(r, aenderung);
        }
        const QString basis = value(db,
                                    QStringLiteral("SELECT a::text FROM auftrag a "
                                                   "WHERE lfdnr = ?"),
                                    {r})
                                  .toString();
        QCOMPARE(re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", k}}).returnStr, antwort);
        if (antwort == "ok") {
            QCOMPARE(beleg(k).value("Status").toInt(), 4);
            QCOMPARE(beleg(r).value("R_Art").toString(), QStringLiteral("F"));
            return;
        }
        QCOMPARE(beleg(k).value("Status").toInt(), 1);
        QVERIFY(beleg(k).value("Nummer").isNull());
        QCOMPARE(value(db, QStringLiteral("SELECT a::text FROM auftrag a WHERE lfdnr = ?"), {r})
                     .toString(),
                 basis);
    }

    // Created, reset, deleted, and a new invoice created: the number stays with the first.
    void aNumberNamesOneInvoice() {
        const int r = erstellt(0);
        const int nummer = beleg(r).value("Nummer").toInt();
        QCOMPARE(zuruecksetzen(db, r), QStringLiteral("ok"));
        QCOMPARE(re(QStringLiteral("delete_Rechnung"), {{"relfdnr", r}}).returnStr,
                 kHatNummer.arg(nummer));
        QCOMPARE(beleg(r).value("Nummer").toInt(), nummer);
        QCOMPARE(beleg(erstellt(0)).value("Nummer").toInt(), nummer + 1);
    }

    void resetKeepsNumberAndDates() {
        const int r = neu(0);
        setze(r, QStringLiteral("R_Datum = '2026-01-15', R_Leistungsdatum = NULL"));
        erstellen(r);
        const int nummer = beleg(r).value("Nummer").toInt();
        QCOMPARE(beleg(r).value("R_Leistungsdatum").toDate(), QDate(2026, 1, 15));
        run(db,
            QStringLiteral(
                "INSERT INTO dokumente (ObjektArt, ObjektID, Name) VALUES ('R', ?, 'r.pdf'),"
                " ('A', ?, 'a.pdf')"),
            {r, r});
        re(QStringLiteral("Rechnung_bezahlt"), {{"relfdnr", r}});

        const Antwort a = re(QStringLiteral("Rechnung_Reset"), {{"relfdnr", r}, {"codeid", 9}});
        QCOMPARE(a.returnStr, QStringLiteral("ok"));
        QSqlRecord b = beleg(r);
        QCOMPARE(b.value("Status").toInt(), 1);
        QCOMPARE(b.value("R_Bezahlt").toInt(), 0);
        QCOMPARE(b.value("updated_by").toInt(), 9);
        QCOMPARE(b.value("Nummer").toInt(), nummer);
        QCOMPARE(value(db, QStringLiteral("SELECT string_agg(ObjektArt, ',') FROM dokumente"))
                     .toString(),
                 QStringLiteral("A"));

        const int weitere = erstellt(0);
        QCOMPARE(beleg(weitere).value("Nummer").toInt(), nummer + 1);
        erstellen(r);
        b = beleg(r);
        QCOMPARE(b.value("Status").toInt(), 4);
        QCOMPARE(b.value("Nummer").toInt(), nummer);
        QCOMPARE(b.value("R_Datum").toDate(), QDate(2026, 1, 15));
        QCOMPARE(b.value("R_Leistungsdatum").toDate(), QDate(2026, 1, 15));
    }

    // A draft of last December finalised now: numbered in the current year.
    void newYearNumbering() {
        const int vorjahr = jahr - 1;
        run(db,
            QStringLiteral("INSERT INTO auftrag (Art, R_Art, Status, Jahr, SubNr, Nummer) VALUES "
                           "('R', 'R', 4, ?, 57, ?)"),
            {vorjahr, ersteNummer(vorjahr) + 57});
        const int r = neu(0);
        setze(
            r,
            QStringLiteral(
                "Jahr = %1, created_at = '%1-12-20', R_Datum = '%1-12-31', R_Leistungsdatum = NULL")
                .arg(vorjahr));
        erstellen(r);
        QSqlRecord b = beleg(r);
        QCOMPARE(b.value("Nummer").toInt(), ersteNummer(jahr) + 1);
        QCOMPARE(b.value("SubNr").toInt(), 1);
        QCOMPARE(b.value("Jahr").toInt(), jahr);
        QCOMPARE(b.value("R_Datum").toDate(), QDate(vorjahr, 12, 31));
        QCOMPARE(b.value("R_Leistungsdatum").toDate(), QDate(vorjahr, 12, 31));
        QCOMPARE(
            value(db, QStringLiteral("SELECT Jahr FROM v_rechnung WHERE lfdnr = ?"), {r}).toInt(),
            vorjahr);
        QCOMPARE(beleg(erstellt(0)).value("Nummer").toInt(), ersteNummer(jahr) + 2);
    }

    void paidFlag_data() {
        QTest::addColumn<QString>("szenario");
        QTest::addColumn<int>("vorher");
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("aendert");
        QTest::addColumn<QString>("antwort");
        const QString ok = QStringLiteral("ok");
        QTest::newRow("paid: created invoice")
            << "created" << 0 << "Rechnung_bezahlt" << true << ok;
        QTest::newRow("paid: created special invoice")
            << "created special" << 0 << "Rechnung_bezahlt" << true << ok;
        QTest::newRow("paid: draft") << "draft" << 0 << "Rechnung_bezahlt" << false << kStatus4;
        QTest::newRow("paid: reset invoice")
            << "reset" << 0 << "Rechnung_bezahlt" << false << kStatus4;
        QTest::newRow("paid: correction")
            << "correction" << 0 << "Rechnung_bezahlt" << false << kKorrektur;
        QTest::newRow("paid: corrected invoice")
            << "corrected" << 0 << "Rechnung_bezahlt" << false << kKorrigiert;
        QTest::newRow("paid: already paid") << "created" << 1 << "Rechnung_bezahlt" << false << ok;
        QTest::newRow("not paid: created invoice")
            << "created" << 1 << "Rechnung_bezahlt_Reset" << true << ok;
        QTest::newRow("not paid: any status")
            << "draft" << 1 << "Rechnung_bezahlt_Reset" << true << ok;
        QTest::newRow("not paid: correction")
            << "correction" << 1 << "Rechnung_bezahlt_Reset" << false << kKorrektur;
        QTest::newRow("not paid: corrected invoice")
            << "corrected" << 1 << "Rechnung_bezahlt_Reset" << false << kKorrigiert;
    }
    void paidFlag() {
        QFETCH(QString, szenario);
        QFETCH(int, vorher);
        QFETCH(QString, task);
        QFETCH(bool, aendert);
        QFETCH(QString, antwort);
        const int r = baue(szenario).rechnung;
        setze(r, QStringLiteral("R_Bezahlt = %1").arg(vorher));
        const QString davor = stand();
        QCOMPARE(re(task, {{"relfdnr", r}, {"codeid", 9}}).returnStr, antwort);
        if (!aendert) {
            QCOMPARE(stand(), davor);
            return;
        }
        const QSqlRecord b = beleg(r);
        QCOMPARE(b.value("R_Bezahlt").toInt(), 1 - vorher);
        QCOMPARE(b.value("updated_by").toInt(), 9);
    }

    void deleteInvoice_data() {
        QTest::addColumn<QString>("szenario");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("draft") << "draft"
                               << "ok" << true;
        QTest::newRow("created") << "created" << kLoeschen << false;
        QTest::newRow("reset, with its number")
            << "reset" << kHatNummer.arg(ersteNummer(jahr) + 1) << false;
        QTest::newRow("an order is no invoice")
            << "order"
            << "Der Beleg ist keine Rechnung. Löschen hier nicht möglich!" << false;
        QTest::newRow("no such key") << "no invoice"
                                     << "ok" << false;
    }
    void deleteInvoice() {
        QFETCH(QString, szenario);
        QFETCH(QString, antwort);
        QFETCH(bool, geloescht);
        const int r = baue(szenario).rechnung;
        run(db, QStringLiteral("INSERT INTO auftrag_posi (AUFLFDNR, PosNr) VALUES (?, 9)"), {r});
        run(db,
            QStringLiteral("INSERT INTO dokumente (ObjektArt, ObjektID) VALUES ('R', ?), ('A', ?)"),
            {r, r});
        const QString vorher = stand();
        QCOMPARE(re(QStringLiteral("delete_Rechnung"), {{"relfdnr", r}}).returnStr, antwort);
        if (!geloescht) {
            QCOMPARE(stand(), vorher);
            return;
        }
        QVERIFY(beleg(r).isEmpty());
        QCOMPARE(
            value(db, QStringLiteral("SELECT count(*) FROM auftrag_posi WHERE AUFLFDNR = ?"), {r})
                .toInt(),
            0);
        QCOMPARE(value(db, QStringLiteral("SELECT string_agg(ObjektArt, ',') FROM dokumente"))
                     .toString(),
                 QStringLiteral("A"));
    }

    void finaliseOnlyDrafts() {
        const int o = auftrag();
        QString vorher = stand();
        QCOMPARE(re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", o}}).returnStr,
                 QStringLiteral("Der Beleg ist keine Rechnung. Erstellen hier nicht möglich!"));
        QCOMPARE(stand(), vorher);

        const int r = erstellt(0);
        vorher = stand();
        QCOMPARE(re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", r}}).returnStr,
                 QStringLiteral("ok"));
        QCOMPARE(stand(), vorher);
    }

    void specialAndFinalInvoice() {
        const int o = auftrag();
        setze(o, QStringLiteral(
                     "Bauvorhaben = 'Haus', Rabatt_Satz = 5, Nachtext = 'N', Bemerkung = 'B'"));
        const int s = neu(o, QStringLiteral("S"));
        QSqlRecord b = beleg(s);
        QCOMPARE(b.value("BelegName").toString(), QStringLiteral("Abschlagsrechnung"));
        QCOMPARE(b.value("Bauvorhaben").toString(), QStringLiteral("Haus"));
        QVERIFY(b.value("Rabatt_Satz").isNull() && b.value("Nachtext").isNull() &&
                b.value("Bemerkung").isNull());
        QCOMPARE(b.value("Summe").toString(), QStringLiteral("0.0000"));
        QSqlQuery posi =
            run(db,
                QStringLiteral("SELECT PosNr, Einheit, Bezeichnung, Preis, ARLFDNR, Menge"
                               " FROM auftrag_posi WHERE AUFLFDNR = ?"),
                {s});
        QVERIFY(posi.next());
        QCOMPARE(posi.record().value("Bezeichnung").toString(), QStringLiteral("Abschlag"));
        QCOMPARE(posi.record().value("Einheit").toString(), QString(""));
        QCOMPARE(posi.record().value("Preis").toString(), QStringLiteral("0.0000"));
        QCOMPARE(posi.record().value("Menge").toString(), QStringLiteral("1.00"));
        QVERIFY(!posi.next());

        run(db, QStringLiteral("UPDATE auftrag_posi SET Preis = 300 WHERE AUFLFDNR = ?"), {s});
        call(db, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_berechnen"),
             {{"auflfdnr", s}});
        erstellen(s);
        const int r = neu(o);
        b = beleg(r);
        QCOMPARE(b.value("Abschlag").toString(), QStringLiteral("300.0000"));
        QCOMPARE(b.value("Netto").toString(), QStringLiteral("700.0000"));
    }

    void invoiceWithoutSource_data() {
        QTest::addColumn<int>("kunde");
        QTest::addColumn<int>("quelle");
        QTest::addColumn<bool>("angelegt");
        QTest::newRow("for a customer") << 1 << 0 << true;
        QTest::newRow("unknown customer") << 42 << 0 << false;
        QTest::newRow("unknown source") << 1 << 4711 << false;
    }
    void invoiceWithoutSource() {
        QFETCH(int, kunde);
        QFETCH(int, quelle);
        QFETCH(bool, angelegt);
        const QString vorher = stand();
        const Antwort a = re(QStringLiteral("new_Rechnung"),
                             {{"kunde", kunde}, {"auflfdnr", quelle}, {"rart", " "}});
        QVERIFY(a.ok);
        if (!angelegt) {
            QVERIFY(a.returnInt.isNull());
            QCOMPARE(stand(), vorher);
            return;
        }
        const QSqlRecord b = beleg(a.returnInt.toInt());
        QCOMPARE(b.value("R_Art").toString(), QStringLiteral("R"));
        QCOMPARE(b.value("AUFLFDNR").toInt(), 0);
        QCOMPARE(b.value("MwSt_Satz").toString(), QStringLiteral("19.0"));
        QCOMPARE(b.value("Bauvorhaben").toString(), QString(""));
        QVERIFY(b.value("Summe").isNull() && b.value("Netto").isNull() &&
                b.value("Brutto").isNull());
        QCOMPARE(b.value("Abschlag").toString(), QStringLiteral("0.0000"));
    }

    void overtaken_data() {
        QTest::addColumn<QString>("szenario");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("two final invoices of one order") << "order"
                                                         << "R" << kEntwurf;
        QTest::newRow("two corrections of one invoice") << "order with created final"
                                                        << "K" << kEntwurf;
        QTest::newRow("two resets of one invoice") << "created"
                                                   << "Z" << kStatus4;
    }
    // Connection A acts inside an open transaction; B, started meanwhile, must wait
    // for A's commit and then be refused by the repeated check.
    void overtaken() {
        QFETCH(QString, szenario);
        QFETCH(QString, art);
        QFETCH(QString, antwort);
        const Szenario s = baue(szenario);
        const Antwort b =
            zweiVerbindungen([&](const QSqlDatabase &v) { return handle(s, art, v); },
                             [&](const QSqlDatabase &v) { return handle(s, art, v); });
        QVERIFY(!b.ok);
        QVERIFY2(b.fehler.contains(antwort), qPrintable(b.fehler));
        QCOMPARE(
            value(db, QStringLiteral("SELECT count(*) FROM auftrag WHERE Status = 1 AND Art = 'R'"))
                .toInt(),
            1);
    }

    void concurrentFinalisation() {
        const int d1 = neu(0), d2 = neu(0);
        const Antwort b = zweiVerbindungen(
            [&](const QSqlDatabase &v) {
                return re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", d1}}, v);
            },
            [&](const QSqlDatabase &v) {
                return re(QStringLiteral("Rechnung_erstellen"), {{"relfdnr", d2}}, v);
            });
        QVERIFY2(b.ok, qPrintable(b.fehler));
        QCOMPARE(beleg(d1).value("Nummer").toInt(), ersteNummer(jahr) + 1);
        QCOMPARE(beleg(d2).value("Nummer").toInt(), ersteNummer(jahr) + 2);
    }

    void numberAtCommit_data() {
        QTest::addColumn<bool>("aufgebraucht");
        QTest::newRow("next number") << false;
        QTest::newRow("numbers of the year used up") << true;
    }
    // Workstation A holds the number's lock: B's finalisation leaves its number to its
    // commit, which draws it then, or is refused with the text of the call.
    void numberAtCommit() {
        QFETCH(bool, aufgebraucht);
        if (aufgebraucht)
            run(db,
                QStringLiteral("INSERT INTO auftrag (art, r_art, status, jahr, subnr, nummer) "
                               "VALUES ('R', 'R', 4, ?, 9999, ?)"),
                {jahr, ersteNummer(jahr) + 9999});
        const int naechste = value(db,
                                   QStringLiteral("SELECT coalesce(max(SubNr), 0) + 1 FROM "
                                                  "auftrag WHERE Art = 'R' AND Jahr = ?"),
                                   {jahr})
                                 .toInt();
        const int d = neu(0);
        const Antwort b = zweiVerbindungen(
            [&](const QSqlDatabase &v) {
                return sql(v, QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                           {ersteNummer(jahr)});
            },
            [&](const QSqlDatabase &v) { return imDialogErstellen(v, d); });
        const QSqlRecord r = beleg(d);
        if (aufgebraucht) {
            QVERIFY(!b.ok);
            QVERIFY2(b.fehler.contains(QStringLiteral("Die Nummern der Rechnungen des Jahres %1 "
                                                      "sind aufgebraucht (höchstens 9999).")
                                           .arg(jahr)),
                     qPrintable(b.fehler));
            QCOMPARE(r.value("Status").toInt(), 1);
            QVERIFY(r.value("Nummer").isNull());
        } else {
            QVERIFY2(b.ok, qPrintable(b.fehler));
            QCOMPARE(r.value("Status").toInt(), 4);
            QCOMPARE(r.value("SubNr").toInt(), naechste);
            QCOMPARE(r.value("Nummer").toInt(), ersteNummer(jahr) + naechste);
        }
    }

    // Workstations finalise drafts as the dialog does while one resets an invoice and
    // creates it again and another finalises a correction: the numbers drawn at commit
    // follow each other without gap or repeat, the reset invoice keeps its number.
    void numbersAtCommitBesideResetsAndCorrections() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const int x = erstellt(0);
            const int y = erstellt(0);
            const int xNummer = beleg(x).value("Nummer").toInt();
            QList<int> entwuerfe;
            for (int i = 2; i < kVerbindungen; ++i)
                entwuerfe << neu(0);
            const QList<QStringList> antworten =
                gleichzeitig([&](const QSqlDatabase &v, int i) -> QStringList {
                    if (i == 0) {
                        const QString reset = zuruecksetzen(v, x);
                        return {reset == "ok" ? imDialogErstellen(v, x).fehler : reset};
                    }
                    if (i == 1) {
                        const Antwort k = call(v, QStringLiteral("sp_rechnung"),
                                               QStringLiteral("Rechnung_Korrektur"),
                                               {{"relfdnr", y}, {"codeid", kBenutzer}});
                        return {k.ok ? imDialogErstellen(v, k.returnInt.toInt()).fehler : k.fehler};
                    }
                    return {imDialogErstellen(v, entwuerfe.at(i - 2)).fehler};
                });
            for (const QStringList &a : antworten)
                QVERIFY2(a.value(0).isEmpty(), qPrintable(a.value(0)));
            QCOMPARE(beleg(x).value("Nummer").toInt(), xNummer);
            QCOMPARE(beleg(y).value("R_Art").toString(), QStringLiteral("F"));
            QSqlQuery q = run(db,
                              QStringLiteral("SELECT count(*) FILTER (WHERE Status <> 4 OR "
                                             "coalesce(SubNr, 0) = 0), count(Nummer) - "
                                             "count(DISTINCT Nummer), max(SubNr) - count(DISTINCT "
                                             "SubNr) FROM auftrag WHERE Art = 'R' AND Jahr = ?"),
                              {jahr});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            QCOMPARE(q.value(1).toInt(), 0);
            QCOMPARE(q.value(2).toInt(), 0);
        }
    }

    // A created invoice of old data that has no number keeps it so when marked paid.
    void oldCreatedInvoiceWithoutNumber() {
        QSqlQuery q = run(db,
                          QStringLiteral("INSERT INTO auftrag (Art, R_Art, Status, Jahr, SubNr, "
                                         "Kunde) VALUES ('R', 'R', 4, ?, 0, 1) RETURNING lfdnr"),
                          {jahr});
        QVERIFY(q.next());
        const int r = q.value(0).toInt();
        QCOMPARE(re(QStringLiteral("Rechnung_bezahlt"), {{"relfdnr", r}}).returnStr,
                 QStringLiteral("ok"));
        const QSqlRecord b = beleg(r);
        QCOMPARE(b.value("R_Bezahlt").toInt(), 1);
        QCOMPARE(b.value("SubNr").toInt(), 0);
        QVERIFY(b.value("Nummer").isNull());
    }

    // Workstation B marks an invoice paid while A's reset of it is being committed.
    void paidAfterAResetElsewhere() {
        const int r = erstellt(0);
        const Antwort b = zweiVerbindungen(
            [&](const QSqlDatabase &v) {
                return re(QStringLiteral("Rechnung_Reset"), {{"relfdnr", r}}, v);
            },
            [&](const QSqlDatabase &v) {
                return re(QStringLiteral("Rechnung_bezahlt"), {{"relfdnr", r}}, v);
            });
        QCOMPARE(b.returnStr, kStatus4);
        QCOMPARE(beleg(r).value("R_Bezahlt").toInt(), 0);
    }

    // Every workstation corrects one invoice at once: one correction, credited once.
    void parallelCorrections() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const int r = erstellt(0);
            const QList<QStringList> antworten = gleichzeitig(
                [r](const QSqlDatabase &v, int) { return QStringList{korrigieren(v, r)}; });
            int erstellte = 0;
            for (const QStringList &a : antworten)
                erstellte += a.value(0) == "ok";
            QCOMPARE(erstellte, 1);
            QCOMPARE(value(db,
                           QStringLiteral("SELECT count(*) FROM auftrag WHERE R_Art = 'K' AND "
                                          "R_Basis_LFDNR = ?"),
                           {r})
                         .toInt(),
                     1);
            QCOMPARE(beleg(r).value("R_Art").toString(), QStringLiteral("F"));
        }
    }

    // Half the workstations correct an invoice, the other half reset it, change its price
    // and create it again: a finalised correction credits what the invoice then charges.
    void parallelResetsAndCorrections() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const int r = erstellt(0);
            gleichzeitig([r](const QSqlDatabase &v, int i) {
                if (i % 2 == 0)
                    return QStringList{korrigieren(v, r)};
                const QString antwort = zuruecksetzen(v, r);
                if (antwort == "ok") {
                    sqlValue(v,
                             QStringLiteral("UPDATE auftrag_posi SET Preis = 2500 WHERE "
                                            "AUFLFDNR = ?"),
                             {r});
                    call(v, QStringLiteral("sp_auftrag"), QStringLiteral("Auftrag_berechnen"),
                         {{"auflfdnr", r}});
                    call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_erstellen"),
                         {{"relfdnr", r}});
                }
                return QStringList{antwort};
            });
            QSqlQuery q =
                run(db,
                    QStringLiteral("SELECT count(*), coalesce(bool_and(k.Brutto = -r.Brutto "
                                   "AND r.Status = 4 AND r.R_Art = 'F'), true) "
                                   "FROM auftrag k JOIN auftrag r ON r.lfdnr = k.R_Basis_LFDNR "
                                   "WHERE k.R_Art = 'K' AND k.Status = 4 AND r.lfdnr = ?"),
                    {r});
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() <= 1, qPrintable(q.value(0).toString()));
            QVERIFY2(q.value(1).toBool(), qPrintable(QStringLiteral("round %1").arg(runde)));
        }
    }

    // While some workstations reset and delete the newest created invoice, others create
    // new ones: no number ever names a second invoice.
    void parallelNumbersNameOneInvoice() {
        QMap<int, QSet<int>> benannt; // number -> the invoices that carried it
        for (int runde = 0; runde < kRunden; ++runde) {
            const int x = erstellt(0);
            benannt[beleg(x).value("Nummer").toInt()] << x;
            const QList<QStringList> neue = gleichzeitig([x](const QSqlDatabase &v, int i) {
                if (i < kVerbindungen / 2) {
                    if (zuruecksetzen(v, x) == "ok")
                        call(v, QStringLiteral("sp_rechnung"), QStringLiteral("delete_Rechnung"),
                             {{"relfdnr", x}});
                    return QStringList();
                }
                const int d = call(v, QStringLiteral("sp_rechnung"), QStringLiteral("new_Rechnung"),
                                   {{"kunde", 1}, {"rart", "R"}})
                                  .returnInt.toInt();
                call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_erstellen"),
                     {{"relfdnr", d}});
                return QStringList{
                    QString::number(d),
                    sqlValue(v, QStringLiteral("SELECT Nummer FROM auftrag WHERE lfdnr = ?"), {d})
                        .toString()};
            });
            for (const QStringList &n : neue)
                if (n.size() == 2)
                    benannt[n.at(1).toInt()] << n.at(0).toInt();
        }
        for (auto it = benannt.cbegin(); it != benannt.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(QString::number(it.key())));
    }

    // Half the workstations mark an invoice paid, the others reset and create it again:
    // each paid flag is set or refused in words, and a draft is never paid.
    void parallelPaidFlagsAndResets() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const int r = erstellt(0);
            const QList<QStringList> antworten = gleichzeitig([r](const QSqlDatabase &v, int i) {
                if (i % 2 == 0)
                    return QStringList{call(v, QStringLiteral("sp_rechnung"),
                                            QStringLiteral("Rechnung_bezahlt"), {{"relfdnr", r}})
                                           .returnStr};
                if (zuruecksetzen(v, r) == "ok")
                    call(v, QStringLiteral("sp_rechnung"), QStringLiteral("Rechnung_erstellen"),
                         {{"relfdnr", r}});
                return QStringList();
            });
            for (const QStringList &a : antworten)
                if (!a.isEmpty())
                    QVERIFY2(a.at(0) == "ok" || a.at(0) == kStatus4, qPrintable(a.at(0)));
            const QSqlRecord b = beleg(r);
            QVERIFY(b.value("Status").toInt() == 4 || b.value("R_Bezahlt").toInt() == 0);
        }
    }

    // Every task that writes a document or its positions, on a created invoice of each
    // kind. A reset of kinds R and S is left out: it is the one way back to a draft.
    void erstellteRechnungBleibt_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("prozedur");
        QTest::addColumn<QString>("task");
        // name=value; "beleg", "erste" and "letzte" stand for the invoice and its positions
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QStringList>("frei"); // columns that the task may change
        QTest::addColumn<QString>("antwort");  // "ok" or the refusal
        const QString ok = QStringLiteral("ok");
        const QStringList flagge{"r_bezahlt", "updated_at", "updated_by"};
        struct Art {
            const char *name;
            QString korrektur, bezahlt;
        };
        const Art arten[] = {{"R", ok, ok},
                             {"S", ok, ok},
                             {"K", kKorrektur, kKorrektur},
                             {"F", kKorrigiert, kKorrigiert},
                             {"Schluss", kEntwurf, ok}};
        for (const Art &art : arten) {
            const auto zeile = [&art](const char *prozedur, const char *task,
                                      const QStringList &werte, const QString &antwort,
                                      const QStringList &frei = {}) {
                QTest::addRow("%s: %s", art.name, task)
                    << QString(art.name) << prozedur << task << werte << frei << antwort;
            };
            const QStringList beleg{"auflfdnr=beleg"}, rechnung{"relfdnr=beleg"};
            zeile("sp_auftrag", "Auftrag_add_Posi", beleg + QStringList{"arlfdnr=1"}, kErstellt);
            zeile("sp_auftrag", "Auftrag_delete_Posi", beleg + QStringList{"lfdnr=erste"},
                  kErstellt);
            zeile("sp_auftrag", "Auftrag_Move_Posi", beleg + QStringList{"lfdnr=letzte", "step=-1"},
                  kErstellt);
            zeile("sp_auftrag", "Auftrag_Posi_Sort", beleg, kErstellt);
            zeile("sp_auftrag", "Auftrag_berechnen", beleg, kErstellt);
            zeile("sp_auftrag", "Auftrag_after_Druck", beleg, kErstellt);
            zeile("sp_auftrag", "delete_Auftrag", beleg, kKeinAuftrag);
            zeile("sp_rechnung", "delete_Rechnung", rechnung, kLoeschen);
            zeile("sp_rechnung", "Rechnung_erstellen", rechnung, ok);
            zeile("sp_rechnung", "new_Rechnung", beleg + QStringList{"art=R", "rart=R"}, ok);
            zeile("sp_rechnung", "Rechnung_Korrektur", rechnung, art.korrektur);
            zeile("sp_rechnung", "Rechnung_bezahlt", rechnung, art.bezahlt, flagge);
            zeile("sp_rechnung", "Rechnung_bezahlt_Reset", rechnung, art.bezahlt, flagge);
            if (art.korrektur != ok)
                zeile("sp_rechnung", "Rechnung_Reset", rechnung, art.korrektur);
        }
    }
    void erstellteRechnungBleibt() {
        QFETCH(QString, art);
        QFETCH(QString, prozedur);
        QFETCH(QString, task);
        QFETCH(QStringList, werte);
        QFETCH(QStringList, frei);
        QFETCH(QString, antwort);
        const int r = erstellteRechnung(art);
        QCOMPARE(beleg(r).value("Status").toInt(), 4);
        if (art == "Schluss")
            QCOMPARE(beleg(r).value("Abschlag").toString(), QStringLiteral("300.0000"));
        const QHash<QString, QVariant> platzhalter{
            {"beleg", r}, {"erste", position(r, false)}, {"letzte", position(r, true)}};
        Werte aufruf{{"codeid", kBenutzer}};
        for (const QString &w : werte) {
            const QString name = w.section(u'=', 0, 0), wert = w.section(u'=', 1);
            aufruf << qMakePair(name, platzhalter.value(wert, wert));
        }
        const QString vorher = inhalt(db, r, frei);
        const Antwort a = call(db, prozedur, task, aufruf);
        QCOMPARE(inhalt(db, r, frei), vorher);
        if (antwort == "ok") {
            QVERIFY2(a.ok, qPrintable(a.fehler));
            QVERIFY2(a.returnStr.isEmpty() || a.returnStr == "ok", qPrintable(a.returnStr));
        } else {
            QVERIFY2(a.ok ? a.returnStr == antwort : a.fehler.contains(antwort),
                     qPrintable(a.ok ? a.returnStr : a.fehler));
        }
    }

    void positionWartetAufSpeichern_data() {
        QTest::addColumn<bool>("rechnung"); // an invoice draft, else an order
        QTest::addColumn<QString>("task");
        for (const bool rechnung : {false, true}) {
            const char *art = rechnung ? "invoice draft" : "order";
            QTest::addRow("%s: delete the position being saved", art)
                << rechnung << "Auftrag_delete_Posi";
            QTest::addRow("%s: move the position being saved", art)
                << rechnung << "Auftrag_Move_Posi";
        }
    }
    // A's editor has begun its save when B's position task arrives; A then writes the
    // position. B waits for A's save instead of deadlocking with it, then acts.
    void positionWartetAufSpeichern() {
        QFETCH(bool, rechnung);
        QFETCH(QString, task);
        const int d = rechnung ? neu(0) : auftrag();
        zweiPositionen(d);
        const QVariant p = position(d, true);
        const Antwort b = zweiVerbindungen(
            [&](const QSqlDatabase &v) { return belegSperren(v, d, rechnung); },
            [&](const QSqlDatabase &v) {
                return call(v, QStringLiteral("sp_auftrag"), task,
                            {{"auflfdnr", d}, {"lfdnr", p}, {"step", -1}, {"codeid", kBenutzer}});
            },
            [&](const QSqlDatabase &v) {
                return sql(v, QStringLiteral("UPDATE auftrag_posi SET Preis = 11 WHERE lfdnr = ?"),
                           {p});
            });
        QVERIFY2(b.ok, qPrintable(b.fehler));
        const QString rest = value(db,
                                   QStringLiteral("SELECT string_agg(Preis::text, ',' ORDER BY "
                                                  "PosNr) FROM auftrag_posi WHERE AUFLFDNR = ?"),
                                   {d})
                                 .toString();
        const int vorne = rechnung ? 1 : 2; // the order's own position stands first
        QCOMPARE(rest, task == "Auftrag_delete_Posi"
                           ? QStringList(vorne, "1000.0000").join(u',')
                           : (QStringList(vorne - 1, "1000.0000") << "11.0000"
                                                                  << "1000.0000")
                                 .join(u','));
        if (task == "Auftrag_delete_Posi") // a move recalculates nothing
            QCOMPARE(beleg(d).value("Summe").toString(), QString::number(vorne * 1000) + ".0000");
    }

    // Four workstations save a new price of a position while four others delete those
    // positions, each a different one: they take turns, none deadlocks.
    void positionenSpeichernUndLoeschen() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const bool rechnung = runde % 2 == 1;
            const int d = rechnung ? neu(0) : auftrag();
            zweiPositionen(d);
            zweiPositionen(d);
            QList<QVariant> posi;
            QSqlQuery q = run(db,
                              QStringLiteral("SELECT lfdnr FROM auftrag_posi WHERE AUFLFDNR = ? "
                                             "ORDER BY PosNr LIMIT 4"),
                              {d});
            while (q.next())
                posi << q.value(0);
            QCOMPARE(posi.size(), kVerbindungen / 2);
            const QList<QStringList> fehler =
                gleichzeitig([d, rechnung, &posi](const QSqlDatabase &v, int i) {
                    const QVariant p = posi.at(i / 2);
                    const Antwort a =
                        i % 2 == 0 ? speichern(v, d, rechnung, p)
                                   : call(v, QStringLiteral("sp_auftrag"),
                                          QStringLiteral("Auftrag_delete_Posi"),
                                          {{"auflfdnr", d}, {"lfdnr", p}, {"codeid", kBenutzer}});
                    return a.ok ? QStringList() : QStringList{a.fehler};
                });
            for (const QStringList &f : fehler)
                QVERIFY2(f.isEmpty(),
                         qPrintable(QStringLiteral("round %1: ").arg(runde) + f.join(u'\n')));
            QCOMPARE(value(db,
                           QStringLiteral("SELECT count(*) || '/' || (SELECT coalesce(Summe::text, "
                                          "'null') FROM auftrag WHERE lfdnr = ?) FROM "
                                          "auftrag_posi WHERE AUFLFDNR = ?"),
                           {d, d})
                         .toString(),
                     QString(rechnung ? "0/null" : "1/250.0000"));
        }
    }

    // One workstation creates a draft invoice while the others add, move and delete its
    // positions: the numbered invoice keeps the positions and totals it had then.
    void positionenGegenErstellen() {
        for (int runde = 0; runde < kRunden; ++runde) {
            const int r = neu(0);
            zweiPositionen(r);
            const QList<QStringList> notizen = gleichzeitig([r](const QSqlDatabase &v, int i) {
                if (i == 0) {
                    // What stands in the invoice the moment it gets its number.
                    QSqlDatabase verbindung = v;
                    verbindung.transaction();
                    const Antwort a = call(v, QStringLiteral("sp_rechnung"),
                                           QStringLiteral("Rechnung_erstellen"), {{"relfdnr", r}});
                    const QString damals = inhalt(v, r);
                    verbindung.commit();
                    return QStringList{a.ok ? damals : a.fehler};
                }
                const auto letzte = [&v, r] {
                    return sqlValue(v,
                                    QStringLiteral("SELECT max(lfdnr) FROM auftrag_posi WHERE "
                                                   "AUFLFDNR = ?"),
                                    {r});
                };
                const auto posi = [&v, r](const QString &task, const Werte &werte) {
                    return call(v, QStringLiteral("sp_auftrag"), task,
                                Werte{{"auflfdnr", r}, {"codeid", kBenutzer}} + werte);
                };
                QStringList fehler;
                for (int n = 0; n < 3; ++n)
                    for (const Antwort &a :
                         {posi(QStringLiteral("Auftrag_add_Posi"), {{"arlfdnr", 1}}),
                          posi(QStringLiteral("Auftrag_Move_Posi"),
                               {{"lfdnr", letzte()}, {"step", -1}}),
                          posi(QStringLiteral("Auftrag_delete_Posi"), {{"lfdnr", letzte()}})})
                        if (!a.ok && !a.fehler.contains(kErstellt))
                            fehler << a.fehler;
                return fehler;
            });
            QCOMPARE(beleg(r).value("Status").toInt(), 4);
            QCOMPARE(inhalt(db, r), notizen.at(0).value(0));
            for (int i = 1; i < notizen.size(); ++i)
                QVERIFY2(notizen.at(i).isEmpty(), qPrintable(notizen.at(i).join(u'\n')));
        }
    }
};

QTEST_GUILESS_MAIN(tst_rechnung)
#include "tst_rechnung.moc"
