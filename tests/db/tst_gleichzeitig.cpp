// Two workstations, each with its own connection, save one record that both read
// before either saved, the way every record editor writes it: a column that both
// changed keeps the first save and refuses the second, different columns merge.
// One row per kind of record, over the column types each table really has.

#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "tests/db/DbTest.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

const QString kDb = QStringLiteral("t_gleichzeitig");

// A workstation: its connection and the record as it read it.
struct Arbeitsplatz {
    QSqlDatabase db;
    std::unique_ptr<TDatenmenge> satz;

    void lesen(const QString &tabelle, const QString &schluessel, int wert) {
        RGlobal.SQL_Server = db;
        satz = std::make_unique<TDatenmenge>(tabelle, schluessel);
        QVERIFY(schluessel == "lfdnr" ? satz->Oeffnen(wert) : satz->select());
        QCOMPARE(satz->rowCount(), 1);
    }
    void aendern(const QString &feld, const QVariant &wert) {
        QVERIFY(satz->setData(satz->index(0, satz->fieldIndex(feld)), wert));
    }
    // Stamps and writes the row like an editor's OK; the refusal's message, empty when saved.
    QString speichern() {
        RGlobal.SQL_Server = db;
        Setze_Updated_Felder(*satz, 0);
        try {
            F_DataSet_Post_Cancel(*satz, false);
            return {};
        } catch (const MerovinFehler &fehler) {
            return fehler.meldung();
        }
    }
};

} // namespace

class TestGleichzeitig : public QObject {
    Q_OBJECT

    QSqlDatabase m_a, m_b;

    // The column as stored; the one row of a table not keyed by lfdnr.
    QString gespeichert(const QString &tabelle, const QString &schluessel, int wert,
                        const QString &feld) {
        const QString bedingung =
            schluessel == "lfdnr" ? "lfdnr = " + QString::number(wert) : QString("true");
        return dbtest::value(
                   m_a, QString("SELECT %1::text FROM %2 WHERE %3").arg(feld, tabelle, bedingung))
            .toString();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_a = TestDatabase::create(kDb);
        QVERIFY(m_a.isOpen());
        m_b = TestDatabase::connect(kDb, "arbeitsplatz_b");
        QVERIFY(m_b.isOpen());
        RCode.User_ID = 1;
    }

    void cleanupTestCase() {
        m_b = QSqlDatabase();
        QSqlDatabase::removeDatabase("arbeitsplatz_b");
        m_a = QSqlDatabase();
        TestDatabase::drop(kDb);
    }

    void zweiSpeichern_data() {
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("anlegen"); // answers the new row's key, NULL for the one row
        QTest::addColumn<QString>("feldA");
        QTest::addColumn<QVariant>("wertA");
        QTest::addColumn<QString>("feldB");
        QTest::addColumn<QVariant>("wertB");
        QTest::addColumn<bool>("abgelehnt");
        struct Art {
            const char *name, *tabelle, *schluessel, *anlegen, *feld, *anderes;
            QVariant a, b, c; // A's value, B's value of the same column, B's of the other
        };
        const Art arten[] = {
            {"Kunde", "kunden", "lfdnr",
             "INSERT INTO kunden (aktiv, name, ort, str) VALUES (1, 'Arzt', 'Köln', 'Weg 1') "
             "RETURNING lfdnr",
             "ort", "str", "Bonn", "Jena", "Gasse 2"},
            {"Artikel", "artikel", "lfdnr",
             "INSERT INTO artikel (aktiv, bezeichnung, preisvk) VALUES (1, 'Dübel', 7.35) "
             "RETURNING lfdnr",
             "preisvk", "bezeichnung", "42.5000", "10.0000", "Schraube"},
            {"Artikel ohne Preis", "artikel", "lfdnr",
             "INSERT INTO artikel (aktiv, bezeichnung, preisvk) VALUES (1, 'Dübel', NULL) "
             "RETURNING lfdnr",
             "bezeichnung", "preisvk", "Schraube", "Mutter", "0.3000"},
            {"Benutzer", "benutzer", "lfdnr",
             "INSERT INTO benutzer (aktiv, name, vorname) VALUES (1, 'Meier', NULL) "
             "RETURNING lfdnr",
             "vorname", "name", "Anna", "Berta", "Maier"},
            {"Zahlungsbedingung", "zahlungsbedingung", "lfdnr",
             "INSERT INTO zahlungsbedingung (anzeigename, tagenetto, skonto, tageskonto, aktiv, "
             "standard) VALUES ('30 Tage', 30, 2.5, 10, 1, 0) RETURNING lfdnr",
             "skonto", "anzeigename", "3.00", "2.00", "30 Tage netto"},
            {"Einstellungen", "mrv_parameter", "firma",
             "INSERT INTO mrv_parameter (firma, plz, ort, mwstsatz) VALUES ('Muster Bau', "
             "'12345', 'Ulm', 19.0) RETURNING NULL",
             "plz", "mwstsatz", "54321", "99999", "7.0"},
        };
        for (const Art &art : arten) {
            QTest::addRow("%s, dasselbe Feld", art.name)
                << art.tabelle << art.schluessel << art.anlegen << art.feld << art.a << art.feld
                << art.b << true;
            QTest::addRow("%s, andere Felder", art.name)
                << art.tabelle << art.schluessel << art.anlegen << art.feld << art.a << art.anderes
                << art.c << false;
        }
    }

    void zweiSpeichern() {
        QFETCH(QString, tabelle);
        QFETCH(QString, schluessel);
        QFETCH(QString, anlegen);
        QFETCH(QString, feldA);
        QFETCH(QVariant, wertA);
        QFETCH(QString, feldB);
        QFETCH(QVariant, wertB);
        QFETCH(bool, abgelehnt);
        dbtest::run(m_a, "DELETE FROM " + tabelle);
        const int schluesselWert = dbtest::value(m_a, anlegen).toInt();
        Arbeitsplatz a{m_a, {}}, b{m_b, {}};
        a.lesen(tabelle, schluessel, schluesselWert);
        b.lesen(tabelle, schluessel, schluesselWert);
        a.aendern(feldA, wertA);
        b.aendern(feldB, wertB);
        QCOMPARE(a.speichern(), QString());
        QCOMPARE(b.speichern(), abgelehnt ? TDatenmenge::FehlerGeaendert() : QString());
        QCOMPARE(b.satz->isDirty(), abgelehnt); // a refused save keeps B's edit until shown
        RGlobal.SQL_Server = m_a;
        QCOMPARE(gespeichert(tabelle, schluessel, schluesselWert, feldA), wertA.toString());
        if (!abgelehnt)
            QCOMPARE(gespeichert(tabelle, schluessel, schluesselWert, feldB), wertB.toString());
    }
};

QTEST_MAIN(TestGleichzeitig)
#include "tst_gleichzeitig.moc"
