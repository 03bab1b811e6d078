// A list's rows read from the driver's libpq result hold exactly what Qt's
// driver delivers cell by cell: same type, same value, same null, for every
// column type of the lists and for the types only Qt reads.

#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "tests/support/Speicherausfall.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <new>

namespace {

// Repeats, NULLs and empty texts in every column, beside each other, so that
// cells sharing the row above's value are read in every order.
const QString Gemischt = QStringLiteral(
    "select * from (values "
    "(1, 'Müller', 19.0::numeric, date '2024-02-29', timestamp '2024-03-31 02:30:00'), "
    "(2, 'Müller', 19.0, date '2024-02-29', timestamp '2024-03-31 02:30:00'), "
    "(3, 'Müll', 19.00, null, null), (4, null, null, date '2024-03-01', null), "
    "(5, '', 'NaN', date '2024-03-01', timestamp '2024-07-01 10:00:00'), "
    "(6, '', 'NaN', date '2024-02-29', timestamp '2024-07-01 10:00:00'), "
    "(7, 'Müllerin', -1234.5678, null, timestamp '1999-12-31 23:59:59'), "
    "(8, 'Müller', 19.0, date '2024-02-29', timestamp '2024-03-31 02:30:00')) "
    "v(n, t, z, d, ts) order by n");

QSqlQuery abfrage(QSqlDatabase db, bool scrollbar) {
    QSqlQuery query(db);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.setForwardOnly(!scrollbar);
    return query;
}

// What Qt's driver delivers cell by cell.
QList<QVariantList> wieQtGelesen(QSqlDatabase db, const QString &sql) {
    QSqlQuery qt = abfrage(db, false);
    QList<QVariantList> zeilen;
    if (!qt.exec(sql))
        return zeilen;
    while (qt.next()) {
        QVariantList zeile;
        for (int f = 0; f < qt.record().count(); ++f)
            zeile << qt.value(f);
        zeilen << zeile;
    }
    return zeilen;
}

// The rows of `sql` read from libpq into `gelesen` and, as Qt reads them, given to `gegeben`.
bool beideGelesen(QSqlDatabase db, const QString &sql, const QStringList &felder,
                  GridRowsModel &gelesen, GridRowsModel &gegeben) {
    QVector<QVector<QVariant>> zeilen;
    for (const QVariantList &z : wieQtGelesen(db, sql))
        zeilen << QVector<QVariant>(z.cbegin(), z.cend());
    gegeben.setRows(felder, zeilen);
    QSqlQuery query = abfrage(db, true);
    if (!query.exec(sql))
        return false;
    gelesen.fill(query);
    return gelesen.rowCount() == zeilen.size();
}

// A statement of one numeric column z over the values listed as "1.5, null, 'NaN'".
QString zahlenAbfrage(const QString &werte) {
    QString liste;
    for (const QString &w : werte.split(", "))
        liste += (liste.isEmpty() ? "(" : ", (") + w + "::numeric)";
    return "select * from (values " + liste + ") v(z)";
}

// Where two grids show a column differently, its footer or a cell; empty when nowhere.
QString gleichGezeigt(const GridView &a, const GridView &b, int spalte) {
    if (a.proxy()->footerText(spalte) != b.proxy()->footerText(spalte))
        return QString("footer of column %1: %2, not %3")
            .arg(spalte)
            .arg(a.proxy()->footerText(spalte), b.proxy()->footerText(spalte));
    for (int r = 0; r < a.proxy()->cells().zeilen(); ++r)
        if (a.proxy()->displayText(r, spalte) != b.proxy()->displayText(r, spalte))
            return QString("row %1, column %2: %3, not %4")
                .arg(r)
                .arg(spalte)
                .arg(a.proxy()->displayText(r, spalte), b.proxy()->displayText(r, spalte));
    return {};
}

QString unterschied(const GridRowsModel &model, const QList<QVariantList> &soll, int r, int f) {
    const QVariant &wert = model.value(r, f);
    const QVariant &s = soll[r][f];
    if (wert.metaType() == s.metaType() && wert.isNull() == s.isNull() && wert == s &&
        wert.toString() == s.toString())
        return {};
    return QString("row %1, field %2: %3 (%4), not %5 (%6)")
        .arg(r)
        .arg(f)
        .arg(wert.toString(), wert.metaType().name(), s.toString(), s.metaType().name());
}

} // namespace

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

    // Cells are converted on first read: in any order, some before and the
    // rest after the query and its libpq result are gone.
    void spaeterGelesen_data() {
        QTest::addColumn<bool>("rueckwaerts");
        QTest::addColumn<int>("vorher"); // cells read while the result still stands
        QTest::newRow("in order, all after") << false << 0;
        QTest::newRow("backwards, all after") << true << 0;
        QTest::newRow("first rows before") << false << 12;
        QTest::newRow("backwards, last rows before") << true << 17;
    }

    void spaeterGelesen() {
        QFETCH(bool, rueckwaerts);
        QFETCH(int, vorher);
        const QList<QVariantList> soll = wieQtGelesen(m_db, Gemischt);
        QCOMPARE(soll.size(), 8);
        const int felder = int(soll[0].size());
        std::vector<std::pair<int, int>> zellen;
        for (int r = 0; r < int(soll.size()); ++r)
            for (int f = 0; f < felder; ++f)
                zellen.emplace_back(r, f);
        if (rueckwaerts)
            std::reverse(zellen.begin(), zellen.end());

        GridRowsModel model;
        {
            QSqlQuery query = abfrage(m_db, true);
            QVERIFY(query.exec(Gemischt));
            model.fill(query);
            for (int i = 0; i < vorher; ++i) {
                const auto [r, f] = zellen[size_t(i)];
                QVERIFY2(unterschied(model, soll, r, f).isEmpty(),
                         qPrintable(unterschied(model, soll, r, f)));
            }
            QVERIFY(query.exec("select 'anderes Ergebnis'"));
        }
        QCOMPARE(model.rowCount(), int(soll.size()));
        for (const auto &[r, f] : zellen)
            QVERIFY2(unterschied(model, soll, r, f).isEmpty(),
                     qPrintable(unterschied(model, soll, r, f)));
    }

    // A second fill replaces every cell of the first, read or not, and so do
    // given rows; a fill after given rows reads the database again.
    void zweiteFuellung() {
        GridRowsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSqlQuery query = abfrage(m_db, true);
        QVERIFY(query.exec(Gemischt));
        model.fill(query);
        QCOMPARE(model.value(0, 1), QVariant("Müller"));
        QCOMPARE(model.value(7, 2), QVariant("19.0"));

        const QString zweite = "select * from (values ('b'::text, 2.5::numeric), ('c', null)) "
                               "v(t, z) order by t";
        QVERIFY(query.exec(zweite));
        model.fill(query);
        const QList<QVariantList> soll = wieQtGelesen(m_db, zweite);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.fieldIndex("z"), 1);
        for (int r = 0; r < 2; ++r)
            for (int f = 0; f < 2; ++f)
                QVERIFY2(unterschied(model, soll, r, f).isEmpty(),
                         qPrintable(unterschied(model, soll, r, f)));
        QVERIFY(!model.hasNumericText(0));
        QVERIFY(model.hasNumericText(1));
        QCOMPARE(model.numericText(0, 1), QLatin1String("2.5"));
        QVERIFY(model.numericText(1, 1).isNull());

        model.setRows({"eins"}, {{1}, {2}, {3}});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.value(1, 0), QVariant(2));
        QVERIFY(!model.hasNumericText(0));
        QVERIFY(query.exec(zweite));
        model.fill(query);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.value(0, 0), QVariant("b"));
    }

    // A grid over a libpq fill shows what it shows over the same rows read by
    // Qt: the texts of every cell, the sums (of which numeric texts are parsed
    // without their values), a computed column and a find.
    void gitterWieQt() {
        const QString sql = Gemischt + QStringLiteral(" limit 7");
        GridRowsModel gelesen, gegeben;
        QVERIFY(beideGelesen(m_db, sql, {"n", "t", "z", "d", "ts"}, gelesen, gegeben));
        QVERIFY(gelesen.hasNumericText(2));

        const auto gitter = [](GridRowsModel &model) {
            auto view = std::make_unique<GridView>();
            view->addColumn({.name = "n",
                             .fieldName = "n",
                             .art = GridSpaltenArt::Zahl,
                             .footerSumme = GridSumme::Summe});
            view->addColumn({.name = "t", .fieldName = "t"});
            view->addColumn({.name = "z",
                             .fieldName = "z",
                             .art = GridSpaltenArt::Zahl,
                             .displayFormat = ",0.00 €;-,0.00 €",
                             .footerSumme = GridSumme::Summe});
            view->addColumn({.name = "d", .fieldName = "d", .art = GridSpaltenArt::Datum});
            view->addColumn({.name = "ts", .fieldName = "ts", .art = GridSpaltenArt::DatumZeit});
            view->addColumn({.name = "doppelt",
                             .caption = "Doppelt",
                             .expression = "z*2+n",
                             .art = GridSpaltenArt::Zahl,
                             .footerSumme = GridSumme::Summe});
            view->setSourceModel(&model);
            return view;
        };
        const auto a = gitter(gelesen), b = gitter(gegeben);
        for (int c = 0; c < 6; ++c)
            QVERIFY2(gleichGezeigt(*a, *b, c).isEmpty(), qPrintable(gleichGezeigt(*a, *b, c)));
        QCOMPARE(a->proxy()->footerText(2), QString("-1.177,57 €"));
        for (const QString &suche : {QString("19,00"), QString("nan"), QString("MÜLL")}) {
            a->setFindText(suche);
            b->setFindText(suche);
            QCOMPARE(a->proxy()->records(), b->proxy()->records());
        }
    }

    // Numeric texts of a libpq fill are read as mantissa and scale where they
    // fit 64 bits: every shown value, sum and order stays that of the same
    // rows read by Qt, wide values and repeats of them included.
    void zahlenWieQt_data() {
        QTest::addColumn<QString>("werte");
        QTest::newRow("gewöhnlich") << "1.5, -0.25, 0.0000, 12.5000, -1234.5678";
        QTest::newRow("breit wiederholt") << "12345678901234567890.5, 12345678901234567890.5, "
                                             "12345678901234567890.5, 1";
        QTest::newRow("19 Stellen") << "9999999999999999999, -9999999999999999999, 1, 1";
        QTest::newRow("18 Stellen") << "999999999999999999, 0.000000000000000001, "
                                       "-99999999999999999.9";
        QTest::newRow("NaN dazwischen") << "1.5, 'NaN', 'NaN', 2";
        QTest::newRow("NULL") << "null, 3, null, null, 3";
    }

    void zahlenWieQt() {
        QFETCH(QString, werte);
        GridRowsModel gelesen, gegeben;
        QVERIFY(beideGelesen(m_db, zahlenAbfrage(werte), {"z"}, gelesen, gegeben));
        QVERIFY(gelesen.hasNumericText(0));
        const auto gitter = [](GridRowsModel &model) {
            auto view = std::make_unique<GridView>();
            view->addColumn({.name = "betrag",
                             .fieldName = "z",
                             .art = GridSpaltenArt::Zahl,
                             .displayFormat = ",0.00 €;-,0.00 €",
                             .footerSumme = GridSumme::Summe});
            view->addColumn({.name = "roh",
                             .fieldName = "z",
                             .art = GridSpaltenArt::Zahl,
                             .footerSumme = GridSumme::Summe});
            view->setSourceModel(&model);
            return view;
        };
        const auto a = gitter(gelesen), b = gitter(gegeben);
        for (int c = 0; c < 2; ++c) {
            QVERIFY2(gleichGezeigt(*a, *b, c).isEmpty(), qPrintable(gleichGezeigt(*a, *b, c)));
            a->sortBy(c, Qt::DescendingOrder);
            b->sortBy(c, Qt::DescendingOrder);
            QCOMPARE(a->proxy()->records(), b->proxy()->records());
        }
    }

    // A number column that nothing sums shows each cell from that cell alone
    // until sorting builds the column's numbers: the same texts before and
    // after, over the libpq fill as over Qt's rows.
    void zahlenEinzelnWieGebaut_data() { zahlenWieQt_data(); }

    void zahlenEinzelnWieGebaut() {
        QFETCH(QString, werte);
        GridRowsModel gelesen, gegeben;
        QVERIFY(beideGelesen(m_db, zahlenAbfrage(werte), {"z"}, gelesen, gegeben));
        QStringList erste;
        for (GridRowsModel *model : {&gelesen, &gegeben}) {
            GridView view;
            const int c = view.addColumn({.name = "betrag",
                                          .fieldName = "z",
                                          .art = GridSpaltenArt::Zahl,
                                          .displayFormat = ",0.00 €;-,0.00 €"});
            view.setSourceModel(model);
            const auto gezeigt = [&] {
                QStringList texte;
                for (int r = 0; r < model->rowCount(); ++r)
                    texte << view.proxy()->displayText(r, c);
                return texte;
            };
            const QStringList einzeln = gezeigt();
            view.sortBy(c, Qt::DescendingOrder);
            QCOMPARE(gezeigt(), einzeln);
            if (erste.isEmpty())
                erste = einzeln;
            QCOMPARE(einzeln, erste);
        }
    }

    // A long result is read in blocks of rows on several threads: every
    // cell, on either side of each block's edge, reads as Qt reads it (texts
    // of many lengths and of one, with and without NULL, all NULL), and
    // the footers over all rows (numbers built on several threads) stay those
    // of Qt's rows.
    void vieleZeilen_data() {
        QTest::addColumn<int>("zeilen");
        QTest::newRow("some blocks") << 20011;
        QTest::newRow("many blocks") << 100003;
    }

    void vieleZeilen() {
        QFETCH(int, zeilen);
        const QString sql =
            QString("select g, case when g % 7 = 0 then null else repeat('ä', g % 13) end t, "
                    "case when g % 11 = 0 then null else (g * 0.37)::numeric(12, 2) end z, "
                    "case when g % 5 = 0 then null else date '2024-01-01' + g % 400 end d, "
                    "g % 3 = 0 b, null::text e from generate_series(1, %1) g order by g")
                .arg(zeilen);
        const QList<QVariantList> soll = wieQtGelesen(m_db, sql);
        QCOMPARE(soll.size(), zeilen);
        GridRowsModel gelesen, gegeben;
        QVERIFY(beideGelesen(m_db, sql, {"g", "t", "z", "d", "b", "e"}, gelesen, gegeben));
        for (int r = 0; r < zeilen; ++r)
            for (int f = 0; f < 6; ++f)
                if (const QString u = unterschied(gelesen, soll, r, f); !u.isEmpty())
                    QFAIL(qPrintable(u));
        const auto gitter = [](GridRowsModel &model) {
            auto view = std::make_unique<GridView>();
            for (const auto &[feld, art] :
                 {std::pair{"g", GridSumme::Summe}, std::pair{"z", GridSumme::Summe},
                  std::pair{"z", GridSumme::Minimum}, std::pair{"z", GridSumme::Maximum},
                  std::pair{"z", GridSumme::Durchschnitt}})
                view->addColumn({.name = QString::number(view->proxy()->columns().size()),
                                 .fieldName = feld,
                                 .art = GridSpaltenArt::Zahl,
                                 .footerSumme = art});
            view->setSourceModel(&model);
            return view;
        };
        const auto a = gitter(gelesen), b = gitter(gegeben);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(a->proxy()->footerText(c), b->proxy()->footerText(c));
    }

    // Once the rows are held, the query holds none: read from libpq or, for a
    // column type only Qt reads, through the driver.
    void fuellungLeertAbfrage_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("scrollbar");
        QTest::newRow("libpq") << Gemischt << true;
        QTest::newRow("time, scrollable") << "select time '10:15', 'x'::text" << true;
        QTest::newRow("time, forward only") << "select time '10:15', 'x'::text" << false;
    }

    void fuellungLeertAbfrage() {
        QFETCH(QString, sql);
        QFETCH(bool, scrollbar);
        QSqlQuery query = abfrage(m_db, scrollbar);
        QVERIFY(query.exec(sql));
        GridRowsModel model;
        model.fill(query);
        QVERIFY(model.rowCount() > 0);
        QVERIFY(!query.isActive());
        QVERIFY(!query.isSelect());
    }

    // Memory that runs out while a large result is read, as the grid takes
    // its rows: the reset ends and the model and the grid over it hold no
    // rows (the rows before are gone by then), and the next fill reads again.
    void ausfallEndetZuruecksetzen() {
        GridRowsModel model;
        model.setRows({"n"}, {{1}, {2}});
        GridView view;
        view.addColumn({.name = "n", .fieldName = "n", .art = GridSpaltenArt::Zahl});
        view.setSourceModel(&model);
        QAbstractItemModelTester pruefer(&model);
        QSignalSpy ende(&model, &QAbstractItemModel::modelReset);
        QSqlQuery query = abfrage(m_db, true);
        // 4 MB of texts, copied into one block of the column
        QVERIFY(query.exec("select n, repeat('x', 1000) as t from generate_series(1, 4000) n"));
        {
            const Speicherausfall ausfall(Speicherausfall::Wo::Ueberall, 1 << 20);
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, model.fill(query));
        }
        QCOMPARE(ende.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        QCOMPARE(view.proxy()->rowCount(), 0);

        QVERIFY(query.exec("select 7 as n"));
        model.fill(query);
        QCOMPARE(ende.size(), 2);
        QCOMPARE(view.proxy()->rowCount(), 1);
        QCOMPARE(view.proxy()->displayText(0, 0), QString("7"));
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
