#pragma once
// What the grid derives from the cells of its columns, kept from one fill of
// the source to the next: the display texts as a dictionary per column (each
// cell an index into the column's distinct texts, which also carry their
// case-folded form for searching) and the exact numbers, each a 64-bit
// mantissa with its scale (no decimal object per cell). Each is built for a
// column on its first use, so a column nobody searches, sorts or sums costs
// nothing, and no cell is formatted or parsed twice.

#include "platform/GridColumn.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

class GridAusdruck;
class GridRowsModel;

class GridZellen {
public:
    struct Texte {
        QVector<int> id;  // per source row: the index of its display text
        QStringList text; // distinct display texts, in order of first appearance
    };

    // Numbers given to the distinct values of a lookup column's cells, whose
    // shown text follows from the value alone. Only whole numbers and strings
    // are told apart by value; other cells get no number.
    class WertNummern {
    public:
        int nummer(const QVariant &wert) const;        // -1 when unknown or not told apart
        bool merken(const QVariant &wert, int nummer); // false when not told apart

    private:
        QHash<qint64, int> m_zahl;
        QHash<QString, int> m_text;
    };

    explicit GridZellen(const QVector<GridColumn> &spalten);

    void setQuelle(QAbstractItemModel *quelle);
    QAbstractItemModel *quelle() const { return m_quelle; }
    // Maps the columns' fields to source columns; drops what a changed mapping
    // or a changed column definition makes stale.
    void zuordnen();
    void verwerfen(); // the source's cells changed
    // Changes whenever something built is dropped, so that users of the
    // dictionaries know when to build their own derived data again.
    quint64 stand() const { return m_stand; }

    int zeilen() const;
    int quellSpalte(int spalte) const;
    int feldSpalte(const QString &feld) const; // -1 when the source lacks the field

    // A cell's value.
    class Wert {
    public:
        const QVariant &operator*() const { return m_wert; }
        const QVariant *operator->() const { return &m_wert; }

    private:
        friend class GridZellen;
        QVariant m_wert;
    };
    Wert zelle(int zeile, int spalte) const;
    QVariant wert(int zeile, int spalte) const { return *zelle(zeile, spalte); }
    QString anzeige(int zeile, int spalte) const;
    // Asks the memory for a cell ahead of its use (its value, and its number
    // and text index once built): the rows lie apart, so a pass down a column
    // waits at every row unless the cells ahead are on their way. With
    // `zeichen`, for the characters of a string cell, whose value must have
    // been asked for some rows earlier.
    void vorladen(int zeile, int spalte, bool zeichen) const;
    // For a pass at position `i` of `n` down `spalte`: asks for the cell some rows
    // ahead and, half as far ahead, for a string's characters (searched or hashed)
    // once its cell is at hand. `zeileBei` gives the row at a position.
    template <typename ZeileBei>
    void vorausLaden(qsizetype i, qsizetype n, int spalte, ZeileBei zeileBei) const {
        constexpr qsizetype Voraus = 16;
        if (i + Voraus < n)
            vorladen(zeileBei(i + Voraus), spalte, false);
        if (i + Voraus / 2 < n)
            vorladen(zeileBei(i + Voraus / 2), spalte, true);
    }
    // The display text of a text column's cell that holds a string: the string
    // itself, without a copy; null for every other cell.
    const QString *textDirekt(const QVariant &wert, int spalte) const;
    std::optional<GridZahl> zahl(int zeile, int spalte) const;
    // A column's numbers: per row a mantissa and its scale; the rare value
    // beyond 64 bits is kept apart.
    class Zahlen {
    public:
        explicit Zahlen(int zeilen);
        void anhaengen(const std::optional<GridZahl> &zahl);
        void anhaengen(qint64 mantisse, int skala);
        void wiederholen(); // the row before's number once more
        std::optional<GridZahl> zahl(int zeile) const {
            const qint8 skala = m_skala[size_t(zeile)];
            if (skala >= 0)
                return GridZahl::ausSkaliert(m_mantisse[size_t(zeile)], skala);
            return skala == Breit ? std::optional<GridZahl>(m_breit.value(zeile)) : std::nullopt;
        }
        // The number as mantissa and scale, when it is one of 64 bits.
        bool skaliert(int zeile, qint64 *mantisse, int *skala) const {
            *skala = m_skala[size_t(zeile)];
            *mantisse = m_mantisse[size_t(zeile)];
            return *skala >= 0;
        }
        void vorladen(int zeile) const { __builtin_prefetch(&m_mantisse[size_t(zeile)]); }

    private:
        static constexpr qint8 Keine = -1, Breit = -2;
        std::vector<qint64> m_mantisse;
        std::vector<qint8> m_skala;
        QHash<int, GridZahl> m_breit;
    };

    // A column's numbers, for a pass down the column.
    const Zahlen &zahlen(int spalte) const;
    // Builds the numbers of these columns ahead of their use, those of the
    // fill's numeric texts side by side on several threads.
    void zahlenVorbereiten(const QList<int> &spalten) const;
    const GridZahlenFormat &format(int spalte) const;
    const Texte &texte(int spalte) const;
    // The column's distinct texts case-folded, in the order of texte().text:
    // folded on the first search, since sorting and grouping need none.
    const QStringList &gefaltet(int spalte) const;
    bool hatTexte(int spalte) const; // whether the dictionary is built already
    // False when no shown text of the column can contain the case-folded text,
    // because numbers and dates are written with few characters.
    bool kannEnthalten(int spalte, const QString &gefaltet) const;

private:
    struct Spalte {
        GridColumn definition; // what the cache was built from
        GridZahlenFormat format;
        std::optional<Zahlen> zahlen;
        bool alleZahlen = true; // every non-empty cell parsed as a number
        std::unique_ptr<Texte> texte;
        std::optional<QStringList> gefaltet; // of texte's texts
    };

    Spalte &spalte(int spalte) const;
    Zahlen zahlenNeu(int spalte, int zeilen, bool *alleZahlen) const;
    std::optional<GridZahl> berechnet(int zeile, const GridAusdruck &ausdruck,
                                      const QVector<int> &quellen) const;
    // One cell's number: the column's when built, else the cell's alone, so
    // that the rows a paint shows never parse every row of their column.
    std::optional<GridZahl> zahlDerZelle(int zeile, int spalte) const;
    QString anzeigeNeu(int zeile, int spalte) const;

    const QVector<GridColumn> &m_spalten;
    QPointer<QAbstractItemModel> m_quelle;
    const GridRowsModel *m_zeilenModell = nullptr; // the usual source, read without copies
    QVector<int> m_quellSpalte;
    QHash<QString, int> m_feldSpalte; // lower-case field -> source column
    mutable std::vector<std::unique_ptr<Spalte>> m_cache;
    quint64 m_stand = 0;
};

// The case-folded form that QString's case-insensitive comparisons use, so
// that a case-sensitive search in folded texts finds the same places.
QString gridGefaltet(const QString &text);
// Whether the text contains the case-folded `gefaltet` without regard to
// case: the same answer as gridGefaltet(text).contains(gefaltet), without
// building the folded copy.
bool gridEnthaelt(QStringView text, QStringView gefaltet);
