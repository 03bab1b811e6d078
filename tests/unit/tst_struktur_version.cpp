/*
 * Checks two version helpers with table-driven rows. Version_Normieren turns a four-part dotted
 * version into a fixed-width form, and Versions_Meldung compares a program version with a database
 * version. Each data slot feeds its matching test slot row by row through QFETCH.
 */
#include "core/Fehler.h"
#include "core/Struktur.h"

#include <QTest>

class TestStrukturVersion : public QObject {
    Q_OBJECT

private slots:
    // Each of the four parts gains 100, so "10" becomes "110" and "0" becomes "100". Any part
    // count other than four, including the empty text, gives all zeros instead of an error.
    void normieren_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("normal");
        QTest::newRow("vier Teile") << "1.2.3.4"
                                    << "101.102.103.104";
        QTest::newRow("zweistellig") << "1.0.10.0"
                                     << "101.100.110.100";
        QTest::newRow("leer") << ""
                              << "000.000.000.000";
        QTest::newRow("drei Teile") << "1.2.3"
                                    << "000.000.000.000";
        QTest::newRow("fünf Teile") << "1.2.3.4.5"
                                    << "000.000.000.000";
    }
    void normieren() {
        QFETCH(QString, version);
        QFETCH(QString, normal);
        QCOMPARE(Version_Normieren(version), normal);
    }

    // A letter, or an empty part between two dots, throws MerovinFehler. A wrong number of parts
    // only yields zeros.
    void keineZahl() {
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, Version_Normieren(QStringLiteral("1.x.0.0")));
        QVERIFY_THROWS_EXCEPTION(MerovinFehler, Version_Normieren(QStringLiteral("1..0.0")));
    }

    // The check refuses only a database that is newer than the program.
    void meldung_data() {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QString>("datenbank");
        QTest::addColumn<bool>("abgelehnt");
        QTest::newRow("gleich") << "1.0.0.1"
                                << "1.0.0.1" << false;
        QTest::newRow("Programm neuer") << "1.0.10.0"
                                        << "1.0.9.0" << false;
        QTest::newRow("Datenbank neuer") << "1.0.9.0"
                                         << "1.0.10.0" << true;
        // An empty database version normalizes to all zeros, so it is never newer than the
        // program.
        QTest::newRow("Datenbank leer") << "1.0.0.1"
                                        << "" << false;
        // The program "1.0" normalizes to all zeros, so any real database version counts as newer
        // and is refused.
        QTest::newRow("Programm ohne vier Teile") << "1.0"
                                                  << "1.0.0.0" << true;
    }
    void meldung() {
        QFETCH(QString, programm);
        QFETCH(QString, datenbank);
        QFETCH(bool, abgelehnt);
        const QString text = Versions_Meldung(programm, datenbank);
        // A refusal shows the raw strings, program as Ist and database as Soll, joined by CRLF. An
        // accepted pair must give empty text, and QVERIFY2 prints any unexpected message.
        if (abgelehnt)
            QCOMPARE(text,
                     QStringLiteral("Nicht die aktulle Merovin Version!\r\nIst: %1\r\nSoll: %2")
                         .arg(programm, datenbank));
        else
            QVERIFY2(text.isEmpty(), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestStrukturVersion)
#include "tst_struktur_version.moc"
