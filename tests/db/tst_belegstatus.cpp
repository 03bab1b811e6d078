// Which commands a document allows in each state, and the codes and names against
// the database's own list of them.

#include "DbTest.h"
#include "records/BelegStatus.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {
// Used only by namenWieDieDatenbank; the other tests need no database.
const QString kDatenbank = QStringLiteral("t_belegstatus");

// One letter per command in the order of BelegBefehl; '-' where it is refused.
constexpr BelegBefehl Befehle[] = {
    BelegBefehl::Bearbeiten,    BelegBefehl::Speichern,     BelegBefehl::Positionen,
    BelegBefehl::Erstellen,     BelegBefehl::Korrigieren,   BelegBefehl::Zuruecksetzen,
    BelegBefehl::BezahltSetzen, BelegBefehl::BezahltLoeschen, BelegBefehl::Loeschen,
    BelegBefehl::PdfOeffnen,
};
// Letter i stands for Befehle[i]; both hold ten entries.
const QString Alle = QStringLiteral("BSpEKZbnLP");
} // namespace

class TstBelegStatus : public QObject {
    Q_OBJECT

private slots:
    void erlaubt_data() {
        // Art, R_Art, Status, Nummer, R_Bezahlt, R_Fibu as the row holds them.
        QTest::addColumn<QVariantList>("zeile");
        QTest::addColumn<QString>("erlaubt");

        QTest::newRow("quote") << QVariantList{"Q", "", 1, 2610001, 0, 0} << "BSpE----LP";
        QTest::newRow("order, invoiced") << QVariantList{"A", "", 20, 2610002, 0, 0} << "BSpE----LP";
        QTest::newRow("invoice draft")
            << QVariantList{"R", "R", 1, QVariant(), 0, 0} << "BSpE----L-";
        // A draft that kept its number from a reset can be neither deleted nor opened as a PDF.
        QTest::newRow("draft of a reset invoice keeps its number")
            << QVariantList{"R", "R", 1, 2630001, 0, 0} << "BSpE------";
        QTest::newRow("paid draft can only lose its flag")
            << QVariantList{"R", "R", 1, 2630001, 1, 0} << "BSpE---n--";
        // A created invoice allows correcting, resetting, setting paid and the PDF, but no editing
        // or deleting.
        QTest::newRow("created invoice") << QVariantList{"R", "R", 4, 2630001, 0, 0} << "----KZb--P";
        QTest::newRow("created invoice, paid")
            << QVariantList{"R", "R", 4, 2630001, 1, 0} << "----KZ-n-P";
        // Handed to accounting (R_Fibu 1), it loses only the reset.
        QTest::newRow("created invoice with accounting")
            << QVariantList{"R", "R", 4, 2630001, 0, 1} << "----K-b--P";
        // The kind "s " still reads as a special invoice: same commands as a created invoice.
        QTest::newRow("special invoice, padded code")
            << QVariantList{"R", "s ", 4, 2630002, 0, 0} << "----KZb--P";
        // A correction and a corrected invoice allow only the PDF.
        QTest::newRow("correction") << QVariantList{"R", "K", 4, 2630003, 1, 0} << "---------P";
        QTest::newRow("corrected invoice")
            << QVariantList{"R", "F", 4, 2630001, 1, 0} << "---------P";
        QTest::newRow("correction draft")
            << QVariantList{"R", "K", 1, QVariant(), 0, 0} << "BSpE----L-";
    }

    void erlaubt() {
        QFETCH(QVariantList, zeile);
        QFETCH(QString, erlaubt);
        const auto zustand =
            BelegZustand::aus(zeile[0], zeile[1], zeile[2], zeile[3], zeile[4], zeile[5]);
        QVERIFY(zustand);
        QString ist;
        for (int i = 0; i < Alle.size(); ++i)
            ist += Beleg_Erlaubt(*zustand, Befehle[i]) ? Alle[i] : u'-';
        QCOMPARE(ist, erlaubt);
    }

    // A state the client cannot read allows nothing: checks that guard money fail closed.
    void unbekannt_data() {
        QTest::addColumn<QVariantList>("zeile");
        QTest::newRow("no row") << QVariantList{QVariant(), QVariant(), QVariant()};
        QTest::newRow("unknown kind") << QVariantList{"X", "R", 1};
        QTest::newRow("invoice in an order's status") << QVariantList{"R", "R", 20};
        QTest::newRow("invoice without its kind") << QVariantList{"R", "", 1};
        QTest::newRow("status not a number") << QVariantList{"R", "R", "vier"};
    }

    void unbekannt() {
        QFETCH(QVariantList, zeile);
        // Nummer, R_Bezahlt and R_Fibu are passed empty or zero; only kind, invoice kind and
        // status vary.
        const auto zustand = BelegZustand::aus(zeile[0], zeile[1], zeile[2], {}, 0, 0);
        QVERIFY(!zustand);
        // Beleg_Erlaubt accepts the empty optional itself and must refuse every command.
        for (BelegBefehl befehl : Befehle)
            QVERIFY(!Beleg_Erlaubt(zustand, befehl));
    }

    // The names are those v_Status gives, for every code it lists.
    void namenWieDieDatenbank() {
        TESTDB_REQUIRE();
        QSqlDatabase db = TestDatabase::create(kDatenbank);
        QVERIFY(db.isOpen());
        // btrim drops any padding of the task column; sorting makes a failing row easy to find.
        QSqlQuery q = dbtest::run(db, "SELECT btrim(task), status, cstatus, name FROM v_status "
                                      "WHERE task IN ('AT_Art', 'AT_Status', 'RE_Status', "
                                      "'RE_Art') ORDER BY 1, 2, 3");
        int zeilen = 0;
        while (q.next()) {
            ++zeilen;
            const QString task = q.value(0).toString();
            const QString name = q.value(3).toString();
            if (task == QLatin1String("AT_Art")) {
                // Kind codes are read from cstatus, status codes from the status column.
                const auto art = BelegArt_aus(q.value(2));
                QVERIFY2(art, qPrintable(name));
                QCOMPARE(Name(*art), name);
                QCOMPARE(QString(Code(*art)), q.value(2).toString());
            } else if (task == QLatin1String("RE_Art")) {
                const auto art = RechnungsArt_aus(q.value(2));
                QVERIFY2(art, qPrintable(name));
                QCOMPARE(Name(*art), name);
                QCOMPARE(QString(Code(*art)), q.value(2).toString());
            } else {
                const BelegArt art =
                    task == QLatin1String("RE_Status") ? BelegArt::Rechnung : BelegArt::Auftrag;
                const auto status = BelegStatus_aus(art, q.value(1));
                QVERIFY2(status, qPrintable(name));
                QCOMPARE(Name(art, *status), name);
            }
        }
        // The total of 15 rows fails when v_status gains or loses a code for these four tasks.
        QCOMPARE(zeilen, 2 + 7 + 2 + 4);
        // The handle is released before the database is dropped.
        db = QSqlDatabase();
        TestDatabase::drop(kDatenbank);
    }
};

QTEST_GUILESS_MAIN(TstBelegStatus)
#include "tst_belegstatus.moc"
