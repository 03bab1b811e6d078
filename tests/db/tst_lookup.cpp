/*
 * Checks the lookup lists that TDM_Lookup builds from the test database: their order, their
 * key-to-text mapping, how they behave when a view is missing, and the combo box and grid delegate
 * that show them. initTestCase seeds users, one of them inactive, and payment terms; each test
 * builds its own TDM_Lookup, whose Rep returns the LookupListe of the given name.
 */
#include "core/Data_Lookup.h"
#include "platform/LookupCombo.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

class TestLookup : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;

    // Collects the display texts in list order, so an order can be compared as one string list.
    static QStringList texts(const LookupListe &l) {
        QStringList t;
        for (const LookupEintrag &e : l.eintraege())
            t << e.text;
        return t;
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_lookup");
        QVERIFY(m_db.isOpen());
        // Özdemir is inactive to show the all-users list includes inactive users; the payment
        // terms are inserted out of name order so the sort can be seen.
        QVERIFY(TestDatabase::runSql(m_db, R"(
            insert into benutzer (aktiv, name, vorname, benutzername) values
              (1, 'Zander', 'Anna', 'z'), (0, 'Özdemir', 'Ali', 'o'), (1, 'Ober', 'Paul', 'p');
            insert into zahlungsbedingung (anzeigename, tagenetto, aktiv) values
              ('30 Tage netto', 30, 1), ('10 Tage 2 %', 10, 1), ('Sofort', 0, 1);)"));
    }

    void deutscheOrdnung() {
        MessageRecorder rec;
        TDM_Lookup lookup(nullptr);
        const QStringList laender = texts(lookup.Rep("Rep_Land"));
        // German order files Ö with O, so Österreich falls between Niederlande and Polen.
        QVERIFY(laender.indexOf("Niederlande") < laender.indexOf("Österreich"));
        QVERIFY(laender.indexOf("Österreich") < laender.indexOf("Polen"));
        QCOMPARE(lookup.Rep("Rep_Land").text("DE"), QString("Deutschland"));
        // Every user, active or not, by full name.
        const QStringList users = texts(lookup.Rep("Rep_User_All"));
        QVERIFY(users.contains("Ali Özdemir"));
        // Sorted by full name with the first name first, so Ali comes before Anna.
        QVERIFY(users.indexOf("Ali Özdemir") < users.indexOf("Anna Zander"));
        // Sorted by display text, not by days: by days Sofort with 0 would come first.
        QCOMPARE(texts(lookup.Rep("Rep_ZB")),
                 QStringList({"10 Tage 2 %", "30 Tage netto", "Sofort"}));
        QCOMPARE(texts(lookup.Rep("Rep_RE_Art")),
                 QStringList({"Fehlrechnung", "Korrektur", "Rechnung", "Sonderrechnung"}));
        QCOMPARE(lookup.Rep("Rep_MwSt").text(2), QString("2 - ohne (EU)"));
        QCOMPARE(texts(lookup.Rep("Rep_MRV_Anrede")),
                 QStringList({"Firma", "Herr", "Frau", "Familie"})); // fixed order
        QVERIFY(rec.messages.isEmpty());
    }

    void ohneStatusSicht() {
        // The view is renamed only while the lookup is built and restored before the checks; lists
        // read from it must come out empty, the others still fill, and no message box may appear.
        QVERIFY(TestDatabase::runSql(m_db, "alter view v_status rename to v_status_weg"));
        MessageRecorder rec;
        TDM_Lookup lookup(nullptr);
        QVERIFY(TestDatabase::runSql(m_db, "alter view v_status_weg rename to v_status"));
        for (const char *name :
             {"Rep_MwSt", "Rep_AT_Art", "Rep_AT_Status", "Rep_RE_Status", "Rep_RE_Art"})
            QVERIFY2(lookup.Rep(name).isEmpty(), name);
        QVERIFY(!lookup.Rep("Rep_ZB").isEmpty());
        QVERIFY(!lookup.Rep("Rep_Land").isEmpty());
        QVERIFY(!lookup.Rep("Rep_User_All").isEmpty());
        QVERIFY(rec.messages.isEmpty());
    }

    void comboEditor() {
        TDM_Lookup lookup(nullptr);
        LookupCombo combo;
        combo.setListe(lookup.Rep("Rep_Land"));
        combo.show();
        combo.setWert("AT");
        QCOMPARE(combo.currentText(), QString("Österreich"));
        // Text outside the list is refused: the value stays.
        combo.lineEdit()->setText("Atlantis");
        // Emitted directly so the combo commits the typed text without a focus change.
        emit combo.lineEdit()->editingFinished();
        QCOMPARE(combo.wert().toString(), QString("AT"));
        QCOMPARE(combo.currentText(), QString("Österreich"));
        // A list text in other letter case is taken.
        combo.lineEdit()->setText("polen");
        emit combo.lineEdit()->editingFinished();
        QCOMPARE(combo.wert().toString(), QString("PL"));
        // Delete clears to NULL.
        QTest::keyClick(&combo, Qt::Key_Delete);
        QVERIFY(combo.wert().isNull());
        QCOMPARE(combo.currentText(), QString());
    }

    void gitterDelegat() {
        TDM_Lookup lookup(nullptr);
        LookupDelegate delegate(lookup.Rep("Rep_MwSt"));
        QCOMPARE(delegate.displayText(1, QLocale()), QString("1 - volle MwSt."));
        // A null value shows as empty text rather than any list entry.
        QCOMPARE(delegate.displayText(QVariant(), QLocale()), QString());
    }
};

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
