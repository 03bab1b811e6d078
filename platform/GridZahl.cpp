/*
 * Implements a fixed-point decimal number held as a signed 128-bit mantissa and a decimal scale,
 * where the value is mantissa / 10^scale. Values come in through ausGanzzahl, ausText or aus; aus
 * turns QVariant numbers and strings into this form, and doubles pass through a ten-place text
 * rendering. Sums, differences and comparisons first align both operands to the larger scale with
 * aufSkala. Products are cut back to MaxSkala, and quotients are fixed at ten places. text gives a
 * machine form with a point; deutsch gives dot-grouped thousands and a decimal comma.
 */
#include "platform/GridZahl.h"

#include <cmath>

namespace {

// Multiplies up from 1, so any n of zero or below yields 1.
__int128 zehnHoch(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Callers pass the magnitude and add the sign themselves; digits are prepended, most significant
// last.
QString ziffern(__int128 wert) {
    if (wert == 0)
        return QStringLiteral("0");
    QString s;
    while (wert > 0) {
        s.prepend(QChar(u'0' + int(wert % 10)));
        wert /= 10;
    }
    return s;
}

// Rounds the magnitude to fewer places, halves away from zero.
__int128 gerundet(__int128 betrag, int wegfallend) {
    // A negative count widens instead: gerundet(5, -2) gives 500. Otherwise half the divisor is
    // added first, so gerundet(125, 1) gives (125+5)/10 = 13.
    if (wegfallend <= 0)
        return betrag * zehnHoch(-wegfallend);
    const __int128 teiler = zehnHoch(wegfallend);
    return (betrag + teiler / 2) / teiler;
}

} // namespace

GridZahl GridZahl::ausGanzzahl(qint64 wert) {
    return GridZahl(wert, 0);
}

// Accepts an optional sign, digits and at most one point; a second point fails the digit check.
// "-12.50" gives mantissa -1250 at scale 2.
std::optional<GridZahl> GridZahl::ausText(const QString &maschinenText) {
    const QString t = maschinenText.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negativ = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negativ = t[0] == u'-';
        ++i;
    }
    __int128 mantisse = 0;
    int skala = 0;
    bool punkt = false;
    bool ziffer = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !punkt) {
            punkt = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ziffer = true;
        // Excess fractional digits are truncated, not rounded.
        if (punkt && skala >= MaxSkala)
            continue; // digits beyond the scale limit are dropped
        // Refuses another digit once the mantissa passes 10^30, which keeps it far inside the
        // __int128 range.
        if (mantisse > zehnHoch(30))
            return std::nullopt;
        mantisse = mantisse * 10 + (c.unicode() - u'0');
        if (punkt)
            ++skala;
    }
    // Input such as "+" or "." has no digit and is rejected.
    if (!ziffer)
        return std::nullopt;
    return GridZahl(negativ ? -mantisse : mantisse, skala);
}

std::optional<GridZahl> GridZahl::aus(const QVariant &wert) {
    if (!wert.isValid() || wert.isNull())
        return std::nullopt;
    switch (wert.typeId()) {
    case QMetaType::Bool:
        return ausGanzzahl(wert.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ausGanzzahl(wert.toLongLong());
    case QMetaType::ULongLong:
        // Goes straight to 128 bits so values above the qint64 range stay exact.
        return GridZahl(__int128(wert.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = wert.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Keeps the double's decimal expansion cut at ten places, e.g. 0.1 becomes "0.1000000000".
        return ausText(QString::number(d, 'f', 10));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ausText(wert.toString());
    default:
        return std::nullopt;
    }
}

GridZahl GridZahl::aufSkala(int skala) const {
    if (skala >= m_skala)
        return GridZahl(m_mantisse * zehnHoch(skala - m_skala), skala);
    // Rounds the magnitude, so negative halves also go away from zero: -1.25 to one place gives
    // -1.3.
    const __int128 betrag = gerundet(m_mantisse < 0 ? -m_mantisse : m_mantisse, m_skala - skala);
    return GridZahl(m_mantisse < 0 ? -betrag : betrag, skala);
}

GridZahl GridZahl::gekuerzt() const {
    GridZahl z = *this;
    while (z.m_skala > MaxSkala) // keep products within the mantissa
        z = z.aufSkala(MaxSkala);
    return z;
}

QString GridZahl::text() const {
    const __int128 betrag = m_mantisse < 0 ? -m_mantisse : m_mantisse;
    QString s = ziffern(betrag);
    if (m_skala > 0) {
        // Padding guarantees a digit before the point: mantissa 5 at scale 3 becomes "0005", then
        // "0.005".
        s = s.rightJustified(m_skala + 1, u'0');
        s.insert(s.size() - m_skala, u'.');
    }
    return m_mantisse < 0 ? u'-' + s : s;
}

QString GridZahl::deutsch(int dezimalen) const {
    const GridZahl r = aufSkala(dezimalen);
    const __int128 betrag = r.m_mantisse < 0 ? -r.m_mantisse : r.m_mantisse;
    QString s = ziffern(betrag).rightJustified(dezimalen + 1, u'0');
    const QString bruch = s.right(dezimalen);
    const QString ganz = s.left(s.size() - dezimalen);
    QString gruppiert;
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        // A dot goes before each digit that starts a group of three from the right: 1234567.891 at
        // two places gives "1.234.567,89".
        if (i > 0 && (ganz.size() - i) % 3 == 0)
            gruppiert += u'.';
        gruppiert += ganz[i];
    }
    QString ergebnis = dezimalen > 0 ? gruppiert + u',' + bruch : gruppiert;
    // A result that rounds to zero shows no minus sign, since its mantissa is no longer negative.
    return r.m_mantisse < 0 ? u'-' + ergebnis : ergebnis;
}

double GridZahl::alsDouble() const {
    return text().toDouble();
}

GridZahl GridZahl::operator+(const GridZahl &o) const {
    const int s = std::max(m_skala, o.m_skala);
    return GridZahl(aufSkala(s).m_mantisse + o.aufSkala(s).m_mantisse, s);
}

GridZahl GridZahl::operator-(const GridZahl &o) const {
    const int s = std::max(m_skala, o.m_skala);
    return GridZahl(aufSkala(s).m_mantisse - o.aufSkala(s).m_mantisse, s);
}

GridZahl GridZahl::operator*(const GridZahl &o) const {
    // Scales add: 1.5 * 2.25 is 15 * 225 = 3375 at scale 3, i.e. 3.375.
    return GridZahl(m_mantisse * o.m_mantisse, m_skala + o.m_skala).gekuerzt();
}

std::optional<GridZahl> GridZahl::geteilt(const GridZahl &o) const {
    if (o.m_mantisse == 0)
        return std::nullopt;
    // a / b to ten places: scale the dividend so the integer quotient carries them.
    const int ziel = 10;
    const GridZahl a = aufSkala(std::max(m_skala, o.m_skala));
    const GridZahl b = o.aufSkala(a.m_skala);
    // One extra place is kept for rounding: 1/3 gives 33333333333, then (q+5)/10 = 3333333333 at
    // scale 10.
    const __int128 zaehler = a.m_mantisse * zehnHoch(ziel + 1);
    __int128 q = zaehler / b.m_mantisse;
    q = (q + (q < 0 ? -5 : 5)) / 10;
    return GridZahl(q, ziel);
}

// Aligning first makes 1.50 and 1.5 compare equal.
std::strong_ordering GridZahl::operator<=>(const GridZahl &o) const {
    const int s = std::max(m_skala, o.m_skala);
    const __int128 a = aufSkala(s).m_mantisse;
    const __int128 b = o.aufSkala(s).m_mantisse;
    return a < b ? std::strong_ordering::less
                 : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}
