/*
 * Copies a PostgreSQL query result from libpq into compact per-column buffers and serves cell
 * values from them. lesen checks that the query really wraps a libpq result in UTF8 with supported
 * column types, then reads the rows in blocks in two parallel passes: one measures text lengths
 * per block and column, the other copies the texts to offsets taken from those measurements. A
 * column whose non-NULL texts all have one length is stored with a fixed width plus a NULL bit
 * array. Any other column stores packed texts plus one end offset per row with a NULL flag. wert,
 * zahlText and vorladen read back through istNull and text.
 */
#include "platform/GridPgErgebnis.h"

#include "platform/GridParallel.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <optional>

namespace {

using Art = GridPgErgebnis::Art;

constexpr Oid NumericOid = 1700;

// Below this many cells a block of rows is not worth a thread.
constexpr qint64 ZellenJeBlock = 50000;

// Maps a column's Qt type to the way its text is converted; nullopt for any other type makes lesen
// give up on the whole result.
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
        // A double is taken only as a numeric column under high precision, where its text is kept.
        // Other doubles are refused.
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
        // Texts without a minus sign are read as unsigned, so they convert even above the signed
        // range.
        if (text[0] == '-')
            return zahl.toLongLong();
        return zahl.toULongLong();
    }
    case Art::Bool:
        // The boolean text form starts with 't' for true.
        return text[0] == 't';
    case Art::Numeric:
        // Numeric values stay as their exact text under high-precision policy.
        return QString::fromLatin1(text, laenge);
    case Art::Datum:
        return QDate::fromString(QString::fromLatin1(text, laenge), Qt::ISODate);
    case Art::Zeitpunkt: {
        QString zeit = QString::fromLatin1(text, laenge);
        // Texts too short to hold a full date give an invalid QDateTime.
        if (zeit.size() < 10)
            return QDateTime();
        // An offset of hours only, such as "+02", gets ":00" appended so ISO parsing accepts it.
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
    // The query must be scrollable and not yet moved, since the rows are read here and not through
    // the query.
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
    // The encoding is checked because texts are decoded as UTF-8.
    if (!ergebnis || !pg || PQresultStatus(ergebnis) != PGRES_TUPLES_OK ||
        qstrcmp(pg_encoding_to_char(PQclientEncoding(pg)), "UTF8") != 0)
        return nullptr;

    const QSqlRecord record = query.record();
    const int felder = PQnfields(ergebnis);
    // A field count that differs from the record's is refused; so is any unsupported column type
    // below.
    if (felder != record.count())
        return nullptr;
    std::unique_ptr<GridPgErgebnis> aus(new GridPgErgebnis);
    aus->m_zeilen = PQntuples(ergebnis);
    const int n = aus->m_zeilen;
    aus->m_spalten.resize(size_t(felder));
    for (int f = 0; f < felder; ++f) {
        const QMetaType typ = record.field(f).metaType();
        const auto art = artVon(typ, PQftype(ergebnis, f), query.numericalPrecisionPolicy());
        if (!art)
            return nullptr;
        Spalte &s = aus->m_spalten[size_t(f)];
        s.art = *art;
        // A null QVariant of the column's type is what wert returns for NULL cells.
        s.leer = QVariant(typ);
    }

    // Blocks of rows, each read by a thread of its own: first the length of
    // its texts per column, then, at its place in the column's buffer, the
    // texts themselves. A small result stays on the calling thread. Blocks
    // begin at multiples of 64 rows, so that no two share a word of NULL bits.
    const int bloecke = gridTeile(qint64(n) * felder, ZellenJeBlock);
    const auto grenze = [&](int b) {
        // Example: n = 1000 and 4 blocks give bounds 0, 192, 448, 704 and 1000, each cut down to a
        // multiple of 64 except the last.
        return b == bloecke ? n : int(qint64(n) * b / bloecke) & ~63;
    };
    struct Mass {
        quint64 summe = 0; // of the lengths with their zero bytes
        int kuerzeste = std::numeric_limits<int>::max(), laengste = -1; // of cells not NULL
        bool null = false;
    };
    // Per block and column: the block's texts; then where they begin in the column.
    std::vector<Mass> masse(size_t(bloecke + 1) * size_t(felder));
    const auto mass = [&](int b, int f) -> Mass & {
        return masse[size_t(b) * size_t(felder) + size_t(f)];
    };
    gridParallel(bloecke, [&](int b) {
        QVarLengthArray<Mass, 64> block(felder);
        for (int r = grenze(b); r < grenze(b + 1); ++r)
            for (int f = 0; f < felder; ++f) {
                Mass &m = block[f];
                const int laenge = PQgetlength(ergebnis, r, f);
                m.summe += quint64(laenge) + 1;
                if (PQgetisnull(ergebnis, r, f)) {
                    m.null = true;
                } else {
                    m.kuerzeste = std::min(m.kuerzeste, laenge);
                    m.laengste = std::max(m.laengste, laenge);
                }
            }
        // Block b's measures are stored at row b + 1, so no two threads write the same entries.
        std::copy(block.begin(), block.end(), &mass(b + 1, 0));
    });
    std::vector<quint64> anfang(size_t(bloecke) * size_t(felder));
    for (int f = 0; f < felder; ++f) {
        Mass ganz;
        for (int b = 1; b <= bloecke; ++b) {
            const Mass &m = mass(b, f);
            // Each block's start in a column is the running sum of the earlier blocks' lengths.
            anfang[size_t(b - 1) * size_t(felder) + size_t(f)] = ganz.summe;
            ganz.summe += m.summe;
            ganz.kuerzeste = std::min(ganz.kuerzeste, m.kuerzeste);
            ganz.laengste = std::max(ganz.laengste, m.laengste);
            ganz.null = ganz.null || m.null;
        }
        Spalte &s = aus->m_spalten[size_t(f)];
        // Fixed width: every non-NULL text is as long as the longest, or all cells are NULL. With
        // texts of length 10 the width is 11, and a block starting at row 192 begins at byte 2112.
        if (ganz.laengste < 0 || ganz.kuerzeste == ganz.laengste) {
            s.breite = std::max(ganz.laengste, 0) + 1;
            for (int b = 0; b < bloecke; ++b)
                anfang[size_t(b) * size_t(felder) + size_t(f)] = quint64(grenze(b)) * s.breite;
            s.text = std::make_unique_for_overwrite<char[]>(size_t(n) * size_t(s.breite));
            if (ganz.null)
                s.null = std::make_unique<quint64[]>(size_t(n) / 64 + 1);
            continue;
        }
        // Offsets must stay below Null because it is OR-ed into each end offset as a flag bit.
        if (ganz.summe >= Null)
            return nullptr;
        s.text = std::make_unique_for_overwrite<char[]>(ganz.summe);
        // ende[r] holds the offset just past row r's zero byte.
        s.ende = std::make_unique_for_overwrite<quint32[]>(size_t(n));
    }
    GridPgErgebnis &ziel = *aus;
    gridParallel(bloecke, [&](int b) {
        // Each block writes only its own rows and its own slices of the buffers, so the threads
        // never overlap.
        ziel.kopieren(ergebnis, grenze(b), grenze(b + 1), &anfang[size_t(b) * size_t(felder)]);
    });
    return aus;
}

// Rows `von` to `bis`, whose texts begin at `anfang` (per column) in the buffers.
void GridPgErgebnis::kopieren(const PGresult *ergebnis, int von, int bis, const quint64 *anfang) {
    const int felder = spalten();
    // The write position per column, advanced by each copied text.
    QVarLengthArray<quint64, 64> stelle(felder);
    std::copy(anfang, anfang + felder, stelle.begin());
    for (int r = von; r < bis; ++r)
        for (int f = 0; f < felder; ++f) {
            Spalte &s = m_spalten[size_t(f)];
            const bool null = PQgetisnull(ergebnis, r, f);
            // NULL has an empty text of its own; the zero byte ends every
            // text, which the integer conversion relies on.
            const quint32 laenge =
                s.breite > 0 ? quint32(s.breite) : quint32(PQgetlength(ergebnis, r, f)) + 1;
            char *ziel = s.text.get() + stelle[f];
            if (null) {
                // A NULL is written as zeros, so it reads back as an empty text.
                std::memset(ziel, 0, laenge);
                if (s.null)
                    s.null[size_t(r) / 64] |= quint64(1) << (r % 64);
            } else {
                std::memcpy(ziel, PQgetvalue(ergebnis, r, f), laenge);
            }
            stelle[f] += laenge;
            if (s.ende)
                s.ende[size_t(r)] = quint32(stelle[f]) | (null ? Null : 0);
        }
}

bool GridPgErgebnis::istNull(const Spalte &s, int zeile) {
    // A fixed-width column without a NULL bit array has no NULL cells.
    if (s.breite > 0)
        return s.null && (s.null[size_t(zeile) / 64] >> (zeile % 64) & 1);
    return s.ende[size_t(zeile)] & Null;
}

QByteArray GridPgErgebnis::text(const Spalte &s, int zeile) const {
    if (s.breite > 0)
        return QByteArray::fromRawData(s.text.get() + size_t(zeile) * size_t(s.breite),
                                       s.breite - 1);
    // The text runs from the previous row's end to this row's end minus its zero byte: for the
    // ends 3 and 7, row 1 starts at 3 with length 3.
    const quint32 anfang = zeile > 0 ? s.ende[size_t(zeile - 1)] & ~Null : 0;
    return QByteArray::fromRawData(s.text.get() + anfang,
                                   qsizetype((s.ende[size_t(zeile)] & ~Null) - anfang) - 1);
}

QVariant GridPgErgebnis::wert(int zeile, int spalte) const {
    const Spalte &s = m_spalten[size_t(spalte)];
    if (istNull(s, zeile))
        return s.leer;
    const QByteArray t = text(s, zeile);
    if (s.art == Art::Datum || s.art == Art::Zeitpunkt) {
        // Date and time conversions are cached per distinct text; the key is a deep copy because t
        // only points into the buffer.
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
    // The result points into the column buffer and stays valid only while this object lives; NULL
    // yields an empty string.
    if (istNull(s, zeile))
        return {};
    const QByteArray t = text(s, zeile);
    return QLatin1String(t.constData(), t.size());
}

void GridPgErgebnis::vorladen(int zeile, int spalte, bool zeichen) const {
    const Spalte &s = m_spalten[size_t(spalte)];
    // With `zeichen` the text itself is prefetched, otherwise the end-offset entry of the row.
    if (s.breite > 0) // the text's place follows from the row
        __builtin_prefetch(s.text.get() + size_t(zeile) * size_t(s.breite));
    else if (!zeichen)
        __builtin_prefetch(&s.ende[size_t(zeile)]);
    else
        __builtin_prefetch(s.text.get() + (zeile > 0 ? s.ende[size_t(zeile - 1)] & ~Null : 0));
}
