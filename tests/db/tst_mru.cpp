/*
 * Checks MRU_Laden and MRU_Speichern, which keep named most-recently-used lists in the table
 * mrv_mru. The database is created at bootstrap level and the table is then made from the
 * project's own SQL script; rows counts the rows stored under a name, to show how many a load
 * creates.
 */
#include "core/MRU.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QtTest>

class TestMru : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;

    int rows(const QString &name) {
        QSqlQuery q(m_db);
        q.prepare("select count(*) from mrv_mru where name = :n");
        q.bindValue(":n", name);
        q.exec();
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_mru", TestDatabase::Level::Bootstrap);
        QVERIFY(m_db.isOpen());
        QFile f(MEROVIN_SOURCE_DIR "/database/tables/MRV_MRU.sql");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(TestDatabase::runSql(m_db, QString::fromUtf8(f.readAll())));
    }

    void ersterUndZweiterLaden() {
        MessageRecorder rec;
        QCOMPARE(MRU_Laden("Einheit_Artikel"), QStringList());
        // The first load of an unknown name adds its row; the second finds it and adds none.
        QCOMPARE(rows("Einheit_Artikel"), 1);
        QCOMPARE(MRU_Laden("Einheit_Artikel"), QStringList());
        QCOMPARE(rows("Einheit_Artikel"), 1);
        QVERIFY(rec.messages.isEmpty());
    }

    void rundreise() {
        // Quotes and SQL text in both the entries and the list name must come back unchanged, with
        // still one row for the name.
        const QStringList list{"Stück", "lfd. m", "O'Neil's", "Robert'); drop table mrv_mru;--"};
        MRU_Laden("Liste'; --");
        MRU_Speichern(list, "Liste'; --");
        QCOMPARE(MRU_Laden("Liste'; --"), list);
        QCOMPARE(rows("Liste'; --"), 1);

        QComboBox combo;
        MRU_Laden(combo, "Liste'; --");
        QCOMPARE(combo.count(), 4);
        combo.addItem("neu");
        // The saved list follows the combo's order, so the newly added item comes last.
        MRU_Speichern(combo, "Liste'; --");
        QCOMPARE(MRU_Laden("Liste'; --").last(), QString("neu"));
    }

    void fehlgeschlagenesLesenLegtNichtsAn() {
        MessageRecorder rec;
        // With the column renamed the read fails: one error message, an empty list, and no row
        // created for the new name; the column is restored before the checks.
        QVERIFY(TestDatabase::runSql(m_db, "alter table mrv_mru rename column mru to mru_alt"));
        QCOMPARE(MRU_Laden("Neu"), QStringList());
        QVERIFY(TestDatabase::runSql(m_db, "alter table mrv_mru rename column mru_alt to mru"));
        QCOMPARE(rec.messages.size(), 1);
        QVERIFY(rec.texts().first().startsWith("F_Query_ReturnVar\r\n"));
        QCOMPARE(rows("Neu"), 0);
    }
};

QTEST_MAIN(TestMru)
#include "tst_mru.moc"
