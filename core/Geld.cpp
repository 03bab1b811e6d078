/*
 * Converts between the driver's decimal text and Geld's count of ten-thousandths and does Geld's
 * rounding arithmetic, all through teileGerundet, which rounds halves away from zero. fromText
 * rejects more than fifteen integer digits.
 */
#include "core/Geld.h"

#include <QRegularExpression>

namespace {

// Divides with rounding of halves away from zero.
std::int64_t teileGerundet(__int128 zaehler, std::int64_t nenner) {
    const __int128 q = zaehler / nenner;
    const __int128 r = zaehler % nenner;
    // Comparing twice the remainder with the divisor finds halves without floating point: -15 / 10
    // gives q -1 and r -5, and 10 >= 10, so the result is -2.
    const __int128 doppelRest = (r < 0 ? -r : r) * 2;
    if (doppelRest >= nenner)
        return static_cast<std::int64_t>(zaehler < 0 ? q - 1 : q + 1);
    return static_cast<std::int64_t>(q);
}

} // namespace

std::optional<Geld> Geld::fromText(const QString &text) {
    static const QRegularExpression muster(QStringLiteral("^([+-]?)(\\d+)(?:\\.(\\d*))?$"));
    const auto treffer = muster.match(text.trimmed());
    if (!treffer.hasMatch() || treffer.captured(2).size() > 15)
        return std::nullopt;
    const bool negativ = treffer.captured(1) == QStringLiteral("-");
    QString nachkomma = treffer.captured(3);
    __int128 wert = treffer.captured(2).toLongLong();
    std::int64_t skala = 1;
    // At most eighteen decimals are folded in, so with fifteen integer digits wert stays within
    // __int128 and skala within int64.
    for (QChar c : nachkomma.left(18)) {
        wert = wert * 10 + c.digitValue();
        skala *= 10;
    }
    // wert / skala is the amount; bring it to ten-thousandths.
    __int128 zehntausendstel;
    if (skala <= 10000)
        zehntausendstel = wert * (10000 / skala);
    else
        zehntausendstel = teileGerundet(wert, skala / 10000);
    return fromMinorUnits(static_cast<std::int64_t>(negativ ? -zehntausendstel : zehntausendstel));
}

QString Geld::toText() const {
    const std::int64_t betrag = m_wert < 0 ? -m_wert : m_wert;
    return QStringLiteral("%1%2.%3")
        .arg(m_wert < 0 ? QStringLiteral("-") : QString())
        .arg(betrag / 10000)
        .arg(betrag % 10000, 4, 10, QLatin1Char('0'));
}

Geld Geld::gerundet2() const {
    return fromMinorUnits(teileGerundet(m_wert, 100) * 100);
}

Geld Geld::mal(std::int64_t faktorZehntausendstel) const {
    return fromMinorUnits(
        teileGerundet(static_cast<__int128>(m_wert) * faktorZehntausendstel, 10000));
}
