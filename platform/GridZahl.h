#pragma once
// Exact decimal for grid values: sorting, comparing, summing and computed
// columns work on the numeric text the driver delivers, never through double.

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

class GridZahl {
public:
    GridZahl() = default;
    static GridZahl ausGanzzahl(qint64 wert);
    // Machine text ("-1234.5"), an integer, a Boolean or a double (rounded to 10 places).
    static std::optional<GridZahl> aus(const QVariant &wert);
    static std::optional<GridZahl> ausText(const QString &maschinenText);

    // Machine form with exactly the scale the value carries.
    QString text() const;
    // German display form with grouping and the given decimals, halves away from zero.
    QString deutsch(int dezimalen) const;
    double alsDouble() const;
    bool istNull() const { return m_mantisse == 0; }
    bool istNegativ() const { return m_mantisse < 0; }

    GridZahl operator+(const GridZahl &o) const;
    GridZahl operator-(const GridZahl &o) const;
    GridZahl operator*(const GridZahl &o) const;
    // Quotient to ten decimals; nothing for a zero divisor.
    std::optional<GridZahl> geteilt(const GridZahl &o) const;
    GridZahl &operator+=(const GridZahl &o) { return *this = *this + o; }

    std::strong_ordering operator<=>(const GridZahl &o) const;
    bool operator==(const GridZahl &o) const { return (*this <=> o) == 0; }

private:
    static constexpr int MaxSkala = 18;
    GridZahl(__int128 mantisse, int skala) : m_mantisse(mantisse), m_skala(skala) {}
    GridZahl aufSkala(int skala) const;
    GridZahl gekuerzt() const;

    __int128 m_mantisse = 0;
    int m_skala = 0;
};
