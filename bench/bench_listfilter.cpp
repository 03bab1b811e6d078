// The quick filter of a customer list at 10,000, 100,000 and 1,000,000 rows: from
// the typed value and Enter to the grid showing the result, for a few kinds of
// value, beside a raw libpq fetch of the same statement (every value read as
// text) and the statement's time on the server alone.

#include "../tests/support/TestDatabase.h"

#include "core/Global.h"
#include "framework/FilterUtil.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace {

const QString Vorlage = "and k.Name ~likeV~ ";
const QString Basis = "Select k.* from V_Kunden k\r\nwhere 1 = 1";
const QString Reihenfolge = "order by k.Name nulls first"; // as the customer list sorts

class KundenListe : public TForm_Basis_MDI_Grid {
public:
    KundenListe() : TForm_Basis_MDI_Grid("Form_Kunden", nullptr) {
        View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort"});
        FormCreate();
        datenlesen();
    }
    void datenlesen() override {
        SetzteSchnellFilter(FilterText_1, Vorlage, {}, 'T', 0);
        FormRecord.SQL_BasisGrid = Basis;
        FormRecord.SQL_OrderBy = Reihenfolge;
    }
};

double ms(const QElapsedTimer &uhr) {
    return double(uhr.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> werte) {
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

// The window's statement for a value, with libpq's numbered placeholders.
struct Abfrage {
    QByteArray sql;
    std::vector<QByteArray> werte;
};

Abfrage abfrage(const QString &wert) {
    TParameterNummern nummern;
    const TFilterBedingung b = Filter_ErzeugeBedingung(Vorlage, wert, nummern);
    QString sql = Basis + "\r\n" + b.text + "\r\n" + Reihenfolge;
    Abfrage a;
    for (qsizetype i = b.parameter.size(); i > 0; --i)
        sql.replace(QRegularExpression(b.parameter[i - 1].first + "\\b"), "$" + QString::number(i));
    a.sql = sql.toUtf8();
    for (const auto &p : b.parameter)
        a.werte.push_back(p.second.toUtf8());
    return a;
}

PGresult *ausfuehren(PGconn *verbindung, const QByteArray &sql, const Abfrage &a) {
    std::vector<const char *> werte;
    for (const QByteArray &w : a.werte)
        werte.push_back(w.constData());
    return PQexecParams(verbindung, sql.constData(), int(werte.size()), nullptr, werte.data(),
                        nullptr, nullptr, 0);
}

// Runs the statement and reads every value as text, as any client must.
double rohAbruf(PGconn *verbindung, const Abfrage &a) {
    QElapsedTimer uhr;
    uhr.start();
    PGresult *ergebnis = ausfuehren(verbindung, a.sql, a);
    const int zeilen = PQntuples(ergebnis), felder = PQnfields(ergebnis);
    qint64 laenge = 0;
    for (int r = 0; r < zeilen; ++r)
        for (int f = 0; f < felder; ++f)
            laenge += PQgetisnull(ergebnis, r, f) ? 0 : std::strlen(PQgetvalue(ergebnis, r, f));
    PQclear(ergebnis);
    const double zeit = ms(uhr);
    if (zeilen > 0 && laenge == 0)
        std::printf("raw fetch read nothing\n");
    return zeit;
}

// The statement's execution time as the server reports it.
double serverZeit(PGconn *verbindung, const Abfrage &a) {
    PGresult *ergebnis = ausfuehren(verbindung, "explain (analyze, timing off) " + a.sql, a);
    double zeit = -1;
    for (int r = 0; r < PQntuples(ergebnis); ++r) {
        const QString zeile = QString::fromUtf8(PQgetvalue(ergebnis, r, 0));
        if (zeile.startsWith("Execution Time:"))
            zeit = zeile.section(' ', 2, 2).toDouble();
    }
    PQclear(ergebnis);
    return zeit;
}

bool fuellen(QSqlDatabase db, int anzahl) {
    return TestDatabase::runSql(
        db, QString("truncate kunden; insert into kunden (aktiv, name, ort) "
                    "select 1, 'Kunde ' || g || case when g % 10 = 0 then ' Müller' else '' end, "
                    "'Ort ' || (g % 500) from generate_series(1, %1) g; analyze kunden;")
                .arg(anzahl));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("no test database cluster\n");
        return 1;
    }
    const QString name = "b_listfilter";
    QSqlDatabase db = TestDatabase::create(name);
    PGconn *verbindung =
        PQconnectdb(("dbname=" + name + " application_name=bench_listfilter").toUtf8().constData());
    if (!db.isValid() || PQstatus(verbindung) != CONNECTION_OK) {
        std::printf("no database: %s\n", PQerrorMessage(verbindung));
        PQfinish(verbindung);
        return 1;
    }
    QTemporaryDir ordner;
    RLWL.INI = ordner.path() + "/";
    Farben_Init();

    std::printf("%-30s %9s %9s %14s %8s %10s\n", "quick filter: typed to shown", "rows",
                "window ms", "raw libpq ms", "ratio", "server ms");
    for (int anzahl : {10000, 100000, 1000000}) {
        if (!fuellen(db, anzahl))
            return 1;
        KundenListe w;
        w.resize(1000, 700);
        w.show();
        const int laeufe = anzahl > 100000 ? 1 : 5;
        for (const char *text : {"", "müller", "Kunde 9", "&kunde&99", "%123%456", "zzz"}) {
            const QString wert = QString::fromUtf8(text);
            const Abfrage a = abfrage(wert);
            std::vector<double> fenster, roh;
            for (int i = 0; i < laeufe; ++i) {
                roh.push_back(rohAbruf(verbindung, a));
                QElapsedTimer uhr;
                uhr.start();
                w.FilterText_1->setText(wert);
                QTest::keyClick(w.FilterText_1, Qt::Key_Return);
                QApplication::processEvents(); // the grid paints its first rows
                fenster.push_back(ms(uhr));
            }
            const double f = median(fenster), r = median(roh);
            std::printf("%9d %-20s %9d %9.0f %14.0f %7.2fx %10.0f\n", anzahl,
                        ('"' + std::string(text) + '"').c_str(), w.View_Basis_->recordCount(), f, r,
                        f / r, serverZeit(verbindung, a));
            std::fflush(stdout);
        }
    }
    PQfinish(verbindung);
    db.close();
    TestDatabase::drop(name);
    return 0;
}
