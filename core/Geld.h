#pragma once
// Exact money: a signed count of ten-thousandths, like the database's numeric(19,4).

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Geld {
public:
    constexpr Geld() = default;
    static constexpr Geld fromMinorUnits(std::int64_t zehntausendstel) {
        Geld g;
        g.m_wert = zehntausendstel;
        return g;
    }
    static constexpr Geld fromCents(std::int64_t cent) { return fromMinorUnits(cent * 100); }
    // Parses the machine form the driver delivers ("-1234.5", "12", "0.0050");
    // more than four decimals are rounded half away from zero. Empty or malformed: nothing.
    static std::optional<Geld> fromText(const QString &text);

    constexpr std::int64_t minorUnits() const { return m_wert; }
    // Machine form with four decimals, as numeric accepts it.
    QString toText() const;

    // The one rounding of every total: two places, halves away from zero.
    Geld gerundet2() const;
    // Rounds a product of an amount and a decimal factor given in ten-thousandths.
    Geld mal(std::int64_t faktorZehntausendstel) const;

    constexpr Geld operator+(Geld o) const { return fromMinorUnits(m_wert + o.m_wert); }
    constexpr Geld operator-(Geld o) const { return fromMinorUnits(m_wert - o.m_wert); }
    constexpr Geld operator-() const { return fromMinorUnits(-m_wert); }
    Geld &operator+=(Geld o) {
        m_wert += o.m_wert;
        return *this;
    }
    Geld &operator-=(Geld o) {
        m_wert -= o.m_wert;
        return *this;
    }
    constexpr auto operator<=>(const Geld &) const = default;

private:
    std::int64_t m_wert = 0;
};
