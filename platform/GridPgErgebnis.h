#pragma once
// All rows of an executed, scrollable QPSQL query, read straight from the
// driver's libpq result without the per-cell cost of QSqlQuery. The fill
// copies the cells' texts into one buffer per column, sized exactly, with no
// heap block per cell, blocks of rows on several threads at once for a large
// result; a cell becomes the value Qt's driver delivers
// (numeric as exact text, dates and timestamps as QDate/QDateTime, NULL as a
// null value of the column's type) each time it is read, so a fill costs
// little more than the fetch and holds little more than the texts.

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;
struct pg_result;
typedef struct pg_result PGresult;

class GridPgErgebnis {
public:
    // Null when the query is no such query or holds a column type read only by Qt.
    // The rows stay readable after the query and its result are gone.
    static std::unique_ptr<GridPgErgebnis> lesen(const QSqlQuery &query);

    int zeilen() const { return m_zeilen; }
    int spalten() const { return int(m_spalten.size()); }
    QVariant wert(int zeile, int spalte) const;
    // Whether the column is numeric: its cells' exact machine texts can be
    // read without converting them.
    bool zahlTexte(int spalte) const;
    QLatin1String zahlText(int zeile, int spalte) const; // null for NULL
    // Asks the memory for a cell ahead of its use: first where its text
    // lies, some rows later (`zeichen`) for the text itself.
    void vorladen(int zeile, int spalte, bool zeichen) const;

    enum class Art { Text, Int, LongLong, Bool, Numeric, Datum, Zeitpunkt };

private:
    struct Spalte {
        Art art = Art::Text;
        QVariant leer; // NULL: a null value of the column's type
        // The cells' texts one after the other, each with its zero byte.
        std::unique_ptr<char[]> text;
        // Per row: where its text ends in `text`; the top bit marks NULL.
        std::unique_ptr<quint32[]> ende;
        // Where every text has one length (dates, flags, codes), the column
        // keeps that length with its zero byte instead of `ende`, and a bit
        // per row for NULL (none when no cell is NULL).
        int breite = 0;
        std::unique_ptr<quint64[]> null;
        // Dates and timestamps repeat in lists and cost much to convert: each
        // distinct text is converted once, when first read.
        mutable QHash<QByteArray, QVariant> gesehen;
    };

    static constexpr quint32 Null = 0x80000000u;

    static bool istNull(const Spalte &s, int zeile);
    QByteArray text(const Spalte &s, int zeile) const; // without a copy
    void kopieren(const PGresult *ergebnis, int von, int bis, const quint64 *anfang);

    int m_zeilen = 0;
    std::vector<Spalte> m_spalten;
};
