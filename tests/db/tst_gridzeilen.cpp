// A list's rows read from the driver's libpq result hold exactly what Qt's
// driver delivers cell by cell: same type, same value, same null, for every
// column type of the lists and for the types only Qt reads.

#include "platform/GridRowsModel.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TstGridZeilen : public QObject {
    Q_OBJECT
    QSqlDatabase m_db;

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        // Local time with summer time: 2024-03-31 02:30 does not exist in Berlin.
        qputenv("TZ", "Europe/Berlin");
        m_db = TestDatabase::create("t_gridzeilen", TestDatabase::Level::Bootstrap);
        QVERIFY(m_db.isOpen());
    }
    void cleanupTestCase() {
        m_db.close();
        TestDatabase::drop("t_gridzeilen");
    }

    void wieQt_data() {
        // One column of the type, three rows: a value, NULL, another value.
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const auto zeile = [](const char *name, const char *typ, const char *a, const char *b) {
            QTest::newRow(name) << QString(typ) << QString(a) << QString(b);
        };
        zeile("numeric(19,4)", "numeric(19,4)", "-1234.5", "0");
        zeile("numeric without scale", "numeric", "12345678901234567890.123456789", "NaN");
        zeile("smallint", "smallint", "-7", "1");
        zeile("integer", "integer", "2147483647", "-2147483648");
        zeile("bigint", "bigint", "-9223372036854775808", "9223372036854775807");
        zeile("boolean", "boolean", "true", "false");
        zeile("text", "text", "Ärztehaus Nord 𝄞", "");
        zeile("varchar", "varchar(20)", "Müller", " ");
        zeile("char", "char(3)", "R", "abc");
        zeile("date", "date", "2024-02-29", "infinity");
        zeile("timestamp", "timestamp", "2024-03-31 02:30:00.123", "1999-12-31 23:59:59");
        zeile("timestamptz", "timestamptz", "2024-07-01 10:00:00+02", "2024-01-01 00:00:00-05:30");
        zeile("timestamp infinity", "timestamp", "infinity", "-infinity");
        zeile("double (read by Qt)", "float8", "2.5", "-Infinity");
        zeile("time (read by Qt)", "time", "09:30:01", "23:59:59.5");
        zeile("interval", "interval", "1 day", "-2 hours");
    }

    void wieQt() {
        QFETCH(QString, typ);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QString sql = QString("select * from (values (1, '%2'::%1), (2, null::%1), "
                                    "(3, '%3'::%1)) v(n, wert) order by n")
                                .arg(typ, a, b);
        QVERIFY(TestDatabase::runSql(m_db, "set time zone 'Asia/Kolkata'"));

        QSqlQuery qt(m_db);
        qt.setNumericalPrecisionPolicy(QSql::HighPrecision);
        qt.setForwardOnly(true);
        QVERIFY2(qt.exec(sql), qPrintable(sql));
        QList<QVariant> erwartet;
        while (qt.next())
            erwartet << qt.value(1);
        QCOMPARE(erwartet.size(), 3);

        QSqlQuery query(m_db);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        query.setForwardOnly(false);
        QVERIFY(query.exec(sql));
        GridRowsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fill(query);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("wert"));
        for (int r = 0; r < 3; ++r) {
            const QVariant &wert = model.value(r, 1);
            const QString zeile = QString::number(r);
            QCOMPARE(wert.metaType(), erwartet[r].metaType());
            QVERIFY2(wert.isNull() == erwartet[r].isNull(), qPrintable(zeile));
            QCOMPARE(wert, erwartet[r]);
            QCOMPARE(wert.toString(), erwartet[r].toString());
            if (wert.typeId() == QMetaType::QDateTime) {
                QCOMPARE(wert.toDateTime().timeSpec(), erwartet[r].toDateTime().timeSpec());
                QCOMPARE(wert.toDateTime().offsetFromUtc(),
                         erwartet[r].toDateTime().offsetFromUtc());
            }
        }
        QCOMPARE(model.value(0, 0), QVariant(1));
    }

    // Cells that repeat the row above share its value; a shorter, longer or
    // NULL neighbour must still read as itself.
    void wiederholteWerte() {
        const QString sql = QStringLiteral(
            "select * from (values (1, 'Müller', 19.0), (2, 'Müller', 19.0), (3, 'Müll', 19.00), "
            "(4, 'Müllerin', 1.9), (5, null, null), (6, 'Müllerin', 1.9), (7, '', 0), "
            "(8, '', 0), (9, 'x', -0.5), (10, 'y', -0.7)) v(n, t, z) order by n");
        QSqlQuery qt(m_db);
        qt.setNumericalPrecisionPolicy(QSql::HighPrecision);
        qt.setForwardOnly(true);
        QVERIFY(qt.exec(sql));
        QList<QVariantList> erwartet;
        while (qt.next())
            erwartet << QVariantList{qt.value(1), qt.value(2)};

        QSqlQuery query(m_db);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        query.setForwardOnly(false);
        QVERIFY(query.exec(sql));
        GridRowsModel model;
        model.fill(query);
        QCOMPARE(model.rowCount(), int(erwartet.size()));
        for (int r = 0; r < model.rowCount(); ++r)
            for (int f = 1; f <= 2; ++f) {
                const QVariant &wert = model.value(r, f);
                const QVariant &soll = erwartet[r][f - 1];
                QVERIFY2(
                    wert.metaType() == soll.metaType() && wert.isNull() == soll.isNull() &&
                        wert.toString() == soll.toString(),
                    qPrintable(QString("row %1, field %2: %3").arg(r).arg(f).arg(wert.toString())));
            }
    }

    // An empty result still names its fields.
    void leeresErgebnis() {
        QSqlQuery query(m_db);
        query.setForwardOnly(false);
        QVERIFY(query.exec("select 1 as eins, 'x'::text as zwei where false"));
        GridRowsModel model;
        model.fill(query);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.fieldIndex("ZWEI"), 1);
    }
};

QTEST_MAIN(TstGridZeilen)
#include "tst_gridzeilen.moc"
