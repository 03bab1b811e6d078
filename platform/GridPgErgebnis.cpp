#include "platform/GridPgErgebnis.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstring>
#include <libpq-fe.h>

namespace {

constexpr Oid NumericOid = 1700;

enum class Art { Text, Int, LongLong, Bool, Numeric, Datum, Zeitpunkt };

std::optional<Art> artVon(QMetaType typ, Oid oid, QSql::NumericalPrecisionPolicy genauigkeit) {
    switch (typ.id()) {
    case QMetaType::QString:
        return Art::Text;
    case QMetaType::Int:
        return Art::Int;
    case QMetaType::LongLong:
        return Art::LongLong;
    case QMetaType::Bool:
        return Art::Bool;
    case QMetaType::Double:
        if (oid == NumericOid && genauigkeit == QSql::HighPrecision)
            return Art::Numeric;
        return std::nullopt;
    case QMetaType::QDate:
        return Art::Datum;
    case QMetaType::QDateTime:
        return Art::Zeitpunkt;
    default:
        return std::nullopt;
    }
}

// Converted as Qt's driver does it.
QVariant umwandeln(Art art, const char *text, int laenge) {
    switch (art) {
    case Art::Text:
        return QString::fromUtf8(text, laenge);
    case Art::Int:
        return std::atoi(text);
    case Art::LongLong: {
        const QByteArray zahl = QByteArray::fromRawData(text, laenge);
        if (text[0] == '-')
            return zahl.toLongLong();
        return zahl.toULongLong();
    }
    case Art::Bool:
        return text[0] == 't';
    case Art::Numeric:
        return QString::fromLatin1(text, laenge);
    case Art::Datum:
        return QDate::fromString(QString::fromLatin1(text, laenge), Qt::ISODate);
    case Art::Zeitpunkt: {
        QString zeit = QString::fromLatin1(text, laenge);
        if (zeit.size() < 10)
            return QDateTime();
        const QChar zeichen = zeit[zeit.size() - 3];
        if (zeichen == u'-' || zeichen == u'+')
            zeit += QLatin1String(":00");
        return QDateTime::fromString(zeit, Qt::ISODate).toLocalTime();
    }
    }
    return {};
}

struct Spalte {
    Art art = Art::Text;
    QVariant leer; // NULL: a null value of the column's type
    // Dates and timestamps repeat in lists and cost much to convert: each
    // distinct text is converted once.
    QHash<QByteArray, QVariant> gesehen;
    // Other texts often repeat the row before (rates, kinds, a document's
    // positions): those cells share its value instead of a new copy.
    const char *vorher = nullptr;
    int vorherLaenge = -1;
    QVariant vorherWert;
};

} // namespace

std::optional<QVector<QVector<QVariant>>> gridPgZeilen(const QSqlQuery &query) {
    if (query.isForwardOnly() || query.at() != QSql::BeforeFirstRow || !query.result() ||
        !query.driver())
        return std::nullopt;
    const QVariant handle = query.result()->handle();
    const QVariant verbindung = query.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0 ||
        qstrcmp(verbindung.typeName(), "pg_conn*") != 0)
        return std::nullopt;
    const PGresult *ergebnis = *static_cast<PGresult *const *>(handle.constData());
    const PGconn *pg = *static_cast<PGconn *const *>(verbindung.constData());
    if (!ergebnis || !pg || PQresultStatus(ergebnis) != PGRES_TUPLES_OK ||
        qstrcmp(pg_encoding_to_char(PQclientEncoding(pg)), "UTF8") != 0)
        return std::nullopt;

    const QSqlRecord record = query.record();
    const int felder = PQnfields(ergebnis);
    if (felder != record.count())
        return std::nullopt;
    std::vector<Spalte> spalten;
    for (int f = 0; f < felder; ++f) {
        const QMetaType typ = record.field(f).metaType();
        const auto art = artVon(typ, PQftype(ergebnis, f), query.numericalPrecisionPolicy());
        if (!art)
            return std::nullopt;
        Spalte s;
        s.art = *art;
        s.leer = QVariant(typ);
        spalten.push_back(std::move(s));
    }

    const int anzahl = PQntuples(ergebnis);
    QVector<QVector<QVariant>> zeilen(anzahl);
    for (int r = 0; r < anzahl; ++r) {
        QVector<QVariant> &zeile = zeilen[r];
        zeile.resize(felder);
        for (int f = 0; f < felder; ++f) {
            Spalte &s = spalten[size_t(f)];
            if (PQgetisnull(ergebnis, r, f)) {
                zeile[f] = s.leer;
                continue;
            }
            const char *text = PQgetvalue(ergebnis, r, f);
            const int laenge = PQgetlength(ergebnis, r, f);
            if (s.art == Art::Text || s.art == Art::Numeric) {
                if (laenge != s.vorherLaenge || std::memcmp(text, s.vorher, size_t(laenge)) != 0) {
                    s.vorherWert = umwandeln(s.art, text, laenge);
                    s.vorher = text;
                    s.vorherLaenge = laenge;
                }
                zeile[f] = s.vorherWert;
                continue;
            }
            if (s.art != Art::Datum && s.art != Art::Zeitpunkt) {
                zeile[f] = umwandeln(s.art, text, laenge);
                continue;
            }
            const QByteArray schluessel = QByteArray::fromRawData(text, laenge);
            auto it = s.gesehen.constFind(schluessel);
            if (it == s.gesehen.cend())
                it = s.gesehen.insert(QByteArray(text, laenge), umwandeln(s.art, text, laenge));
            zeile[f] = *it;
        }
    }
    return zeilen;
}
