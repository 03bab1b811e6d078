// "Neu" in the customer, article and user lists when the master-data procedure
// cannot create the record: its error box is the one message, no editor opens
// on a record that was never made, and the list stays as it was.

#include "../support/MessageRecorder.h"
#include "StammFixture.h"

#include "records/Artikel.h"
#include "records/Benutzer.h"
#include "records/Kunden.h"

class TestNeuanlage : public QObject {
    Q_OBJECT
    stamm::Modul m_modul;

    void sql(const QString &text) { QVERIFY(m_modul.sql(text)); }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        QVERIFY(m_modul.starten("t_neuanlage"));
        sql(R"(create function t_anlegen_gesperrt() returns trigger language plpgsql as
               $$ begin raise exception 'Anlegen gesperrt'; end $$;)");
    }

    void fehlgeschlagen_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("spalte"); // holds the marker row's text in the list
        QTest::newRow("Kunden") << "Button_Kunden"
                                << "kunden"
                                << "name";
        QTest::newRow("Artikel") << "Button_Artikel"
                                 << "artikel"
                                 << "bezeichnung";
        QTest::newRow("Benutzer") << "Button_Benutzer"
                                  << "benutzer"
                                  << "name";
    }
    void fehlgeschlagen() {
        QFETCH(QString, knopf);
        QFETCH(QString, tabelle);
        QFETCH(QString, spalte);
        auto *liste = m_modul.liste<TForm_Stammliste>(knopf);
        QVERIFY(liste);
        liste->MyRefreshForm(false);
        // Written after the list was read: a list read again would show it.
        sql(QString("insert into %1 (%2, aktiv) values ('Zwischendurch', 1);"
                    "create trigger t_gesperrt before insert on %1 "
                    "for each row execute function t_anlegen_gesperrt();")
                .arg(tabelle, spalte));
        const int vorher = stamm::zahl(m_modul.db, "select count(*) from " + tabelle);

        MessageRecorder boxen;
        const bool editorGezeigt =
            stamm::oeffnetEditor([liste] { liste->BarButton_Neu->trigger(); });
        sql("drop trigger t_gesperrt on " + tabelle);

        QVERIFY(!editorGezeigt);
        QCOMPARE(boxen.messages.size(), 1);
        QCOMPARE(boxen.messages[0].art, MeldungsArt::Fehler);
        QVERIFY2(boxen.texts()[0].contains("Anlegen gesperrt"), qPrintable(boxen.texts()[0]));
        QCOMPARE(stamm::zahl(m_modul.db, "select count(*) from " + tabelle), vorher);
        QVERIFY(!stamm::werte(*liste, spalte).contains("Zwischendurch"));
        QVERIFY(m_modul.fensterSchliessen());
    }

    void cleanupTestCase() {
        m_modul.haupt.reset();
        ShowModal_Freigeben(tDetailTyp::tdt_kunden);
        ShowModal_Freigeben(tDetailTyp::tdt_Artikel);
        m_modul.beenden("t_neuanlage", tDetailTyp::tdt_Ohne);
    }
};

QTEST_MAIN(TestNeuanlage)
#include "tst_neuanlage.moc"
