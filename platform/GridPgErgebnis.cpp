#include "platform/GridPgErgebnis.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstdlib>
#include <libpq-fe.h>
#include <limits>
#include <optional>

namespace {

using Art = GridPgErgebnis::Art;

constexpr Oid NumericOid = 1700;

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

// Converted as Qt's driver does it; `text` ends with a zero byte.
QVariant wertAus(Art art, const char *text, int laenge) {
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

} // namespace

std::unique_ptr<GridPgErgebnis> GridPgErgebnis::lesen(const QSqlQuery &query) {
    if (query.isForwardOnly() || query.at() != QSql::BeforeFirstRow || !query.result() ||
        !query.driver())
        return nullptr;
    const QVariant handle = query.result()->handle();
    const QVariant verbindung = query.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0 ||
        qstrcmp(verbindung.typeName(), "pg_conn*") != 0)
        return nullptr;
    const PGresult *ergebnis = *static_cast<PGresult *const *>(handle.constData());
    const PGconn *pg = *static_cast<PGconn *const *>(verbindung.constData());
    if (!ergebnis || !pg || PQresultStatus(ergebnis) != PGRES_TUPLES_OK ||
        qstrcmp(pg_encoding_to_char(PQclientEncoding(pg)), "UTF8") != 0)
        return nullptr;

    const QSqlRecord record = query.record();
    const int felder = PQnfields(ergebnis);
    if (felder != record.count())
        return nullptr;
    std::unique_ptr<GridPgErgebnis> aus(new GridPgErgebnis);
    aus->m_zeilen = PQntuples(ergebnis);
    const size_t n = size_t(aus->m_zeilen);
    aus->m_spalten.resize(size_t(felder));
    for (int f = 0; f < felder; ++f) {
        const QMetaType typ = record.field(f).metaType();
        const auto art = artVon(typ, PQftype(ergebnis, f), query.numericalPrecisionPolicy());
        if (!art)
            return nullptr;
        Spalte &s = aus->m_spalten[size_t(f)];
        s.art = *art;
        s.leer = QVariant(typ);
        s.ende.resize(n);
        s.null.resize(n);
    }
    // One pass over the result, row by row as libpq holds it. Each column's
    // buffer is sized from the first rows; the rest grows it now and then.
    // Each text keeps its zero byte, which the integer conversion relies on.
    constexpr int Probe = 256;
    for (int r = 0; r < aus->m_zeilen; ++r) {
        if (r == Probe)
            for (Spalte &s : aus->m_spalten)
                s.text.reserve(qsizetype(double(s.text.size()) / Probe * double(n) * 1.1) + 64);
        for (int f = 0; f < felder; ++f) {
            Spalte &s = aus->m_spalten[size_t(f)];
            // NULL has an empty text of its own.
            s.null[size_t(r)] = PQgetisnull(ergebnis, r, f);
            s.text.append(PQgetvalue(ergebnis, r, f), PQgetlength(ergebnis, r, f) + 1);
            if (quint64(s.text.size()) > std::numeric_limits<quint32>::max())
                return nullptr;
            s.ende[size_t(r)] = quint32(s.text.size());
        }
    }
    for (Spalte &s : aus->m_spalten)
        s.text.squeeze();
    return aus;
}

QByteArray GridPgErgebnis::text(const Spalte &s, int zeile) const {
    const quint32 anfang = zeile > 0 ? s.ende[size_t(zeile - 1)] : 0;
    return QByteArray::fromRawData(s.text.constData() + anfang,
                                   qsizetype(s.ende[size_t(zeile)] - anfang) - 1);
}

QVariant GridPgErgebnis::wert(int zeile, int spalte) const {
    const Spalte &s = m_spalten[size_t(spalte)];
    if (s.null[size_t(zeile)])
        return s.leer;
    const QByteArray t = text(s, zeile);
    if (s.art == Art::Datum || s.art == Art::Zeitpunkt) {
        auto it = s.gesehen.constFind(t);
        if (it == s.gesehen.cend())
            it = s.gesehen.insert(QByteArray(t.constData(), t.size()),
                                  wertAus(s.art, t.constData(), int(t.size())));
        return *it;
    }
    return wertAus(s.art, t.constData(), int(t.size()));
}

bool GridPgErgebnis::zahlTexte(int spalte) const {
    return m_spalten[size_t(spalte)].art == Art::Numeric;
}

QLatin1String GridPgErgebnis::zahlText(int zeile, int spalte) const {
    const Spalte &s = m_spalten[size_t(spalte)];
    if (s.null[size_t(zeile)])
        return {};
    const QByteArray t = text(s, zeile);
    return QLatin1String(t.constData(), t.size());
}

void GridPgErgebnis::vorladen(int zeile, int spalte, bool zeichen) const {
    const Spalte &s = m_spalten[size_t(spalte)];
    if (!zeichen)
        __builtin_prefetch(&s.ende[size_t(zeile)]);
    else if (zeile > 0)
        __builtin_prefetch(s.text.constData() + s.ende[size_t(zeile - 1)]);
    else
        __builtin_prefetch(s.text.constData());
}
