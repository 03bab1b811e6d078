#pragma once
// The one exact decimal of the system: amounts, quantities, rates and every
// computed grid value. A 128-bit mantissa with a decimal scale holds any
// numeric(19,4) value, and the exact product of two of them, without loss;
// arithmetic that would leave the mantissa throws instead of wrapping.

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

class Dezimal {
public:
    // numeric(19,4), the money columns of the database.
    static constexpr int GeldPraezision = 19;
    static constexpr int GeldSkala = 4;

    Dezimal() = default;
    static Dezimal ausGanzzahl(qint64 wert);
    // The value mantisse / 10^skala, skala from 0 to 18.
    static Dezimal ausSkaliert(qint64 mantisse, int skala);
    // Machine text ("-1234.5"), an integer, a Boolean or a double (rounded to 10 places).
    static std::optional<Dezimal> aus(const QVariant &wert);
    // The machine form the driver delivers; more than 38 digits or anything else: nothing.
    static std::optional<Dezimal> ausText(const QString &maschinenText);
    // The form a person types: "1.234,5", "-0,25", "12"; grouping dots optional.
    static std::optional<Dezimal> ausDeutsch(const QString &deutscherText);

    // Machine form with exactly the scale the value carries.
    QString text() const;
    // German display form with grouping and the given decimals, halves away from zero.
    QString deutsch(int dezimalen) const;
    double alsDouble() const;
    int skala() const { return m_skala; }
    // The mantissa at skala() when it fits 64 bits: with the scale, the value exactly.
    std::optional<qint64> mantisse64() const;
    bool istNull() const { return m_mantisse == 0; }
    bool istNegativ() const { return m_mantisse < 0; }

    // The one rounding: to `stellen` places, halves away from zero, as the server's round().
    Dezimal gerundet(int stellen) const;
    // Whether the value fits numeric(praezision, skala) without rounding.
    bool passtIn(int praezision, int skala) const;
    // Throws MerovinFehler with a German message when the value does not fit.
    void pruefen(int praezision, int skala) const;

    Dezimal operator+(const Dezimal &o) const;
    Dezimal operator-(const Dezimal &o) const;
    Dezimal operator-() const;
    // Exact up to 18 decimals; beyond, the product is rounded to 18.
    Dezimal operator*(const Dezimal &o) const;
    // Quotient to ten decimals; nothing for a zero divisor.
    std::optional<Dezimal> geteilt(const Dezimal &o) const;
    Dezimal &operator+=(const Dezimal &o) { return *this = *this + o; }
    Dezimal &operator-=(const Dezimal &o) { return *this = *this - o; }

    std::strong_ordering operator<=>(const Dezimal &o) const;
    bool operator==(const Dezimal &o) const { return (*this <=> o) == 0; }

private:
    static constexpr int MaxSkala = 18;
    Dezimal(__int128 mantisse, int skala) : m_mantisse(mantisse), m_skala(skala) {}
    Dezimal aufSkala(int skala) const;

    __int128 m_mantisse = 0;
    int m_skala = 0;
};
