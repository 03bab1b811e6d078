/*
 * Exact decimal arithmetic on a 128-bit mantissa with a decimal scale, which parses machine text,
 * German text and QVariant values, rescales with halves rounded away from zero, formats, and
 * computes. ausDeutsch and aus both turn their input into machine text for ausText, the one digit
 * parser. Every scale change and every operator goes through aufSkala, and mal and plus throw
 * MerovinFehler where the mantissa would leave 128 bits instead of wrapping. Comparison brings
 * both values to the larger of their scales, so 1.50 equals 1.5.
 */
#include "core/Dezimal.h"

#include "core/Fehler.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// The largest 38-digit number stays below 2^127 (about 1.7e38), so parsing that stops at this
// count of significant digits cannot overflow the mantissa.
constexpr int MaxZiffern = 38; // what the mantissa holds for sure

__int128 zehnHoch(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Marked noreturn, so mal and plus need no value after calling it.
[[noreturn]] void ueberlauf() {
    throw MerovinFehler(QStringLiteral("Die Zahl liegt außerhalb des Wertebereichs."));
}

__int128 mal(__int128 a, __int128 b) {
    __int128 r;
    if (__builtin_mul_overflow(a, b, &r))
        ueberlauf();
    return r;
}

__int128 plus(__int128 a, __int128 b) {
    __int128 r;
    if (__builtin_add_overflow(a, b, &r))
        ueberlauf();
    return r;
}

// Builds the digits of a magnitude from the right; callers pass the absolute value and add the
// sign themselves.
QString ziffern(__int128 betrag) {
    if (betrag == 0)
        return QStringLiteral("0");
    QString s;
    while (betrag > 0) {
        s.prepend(QChar(u'0' + int(betrag % 10)));
        betrag /= 10;
    }
    return s;
}

// Zero has no digits, so a value below 1 needs no integer places in passtIn.
int stellenZahl(__int128 betrag) {
    int n = 0;
    for (; betrag > 0; betrag /= 10)
        ++n;
    return n;
}

// Drops `wegfallend` places of a magnitude, halves away from zero.
__int128 gerundetBetrag(__int128 betrag, int wegfallend) {
    const __int128 teiler = zehnHoch(wegfallend);
    const __int128 q = betrag / teiler;
    // Rounds the magnitude, so the sign put back afterwards makes it away from zero: 12345
    // dropping 2 places gives teiler 100, q 123 and remainder 45 (90 < 100), so 123; 12350 gives
    // 50 (100 >= 100), so 124.
    return betrag % teiler * 2 >= teiler ? q + 1 : q;
}

} // namespace

Dezimal Dezimal::ausGanzzahl(qint64 wert) {
    return Dezimal(wert, 0);
}

Dezimal Dezimal::ausSkaliert(qint64 mantisse, int skala) {
    Q_ASSERT(skala >= 0 && skala <= MaxSkala);
    return Dezimal(mantisse, skala);
}

// Values from sums or products may exceed 64 bits; those give nothing rather than a truncated
// mantissa.
std::optional<qint64> Dezimal::mantisse64() const {
    if (m_mantisse < std::numeric_limits<qint64>::min() ||
        m_mantisse > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(m_mantisse);
}

std::optional<Dezimal> Dezimal::ausText(const QString &maschinenText) {
    const QStringView t = QStringView(maschinenText).trimmed();
    qsizetype i = 0;
    bool negativ = false;
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
        negativ = t[0] == u'-';
        ++i;
    }
    // Digits gather in 64 bits and join the mantissa 18 at a time: a list
    // parses every amount of a column when it sums or sorts it.
    static constexpr quint64 Zehner[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL};
    // teil gathers up to 18 digits, which fit 64 bits since 10^18 - 1 < 1.8e19. gezaehlt counts
    // significant digits only, and skala counts the digits kept after the point.
    __int128 mantisse = 0;
    quint64 teil = 0;
    int teilStellen = 0;
    int skala = 0;
    int gezaehlt = 0;
    bool punkt = false;
    bool ziffer = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // A second point falls through to the digit check and rejects the text.
        if (c == u'.' && !punkt) {
            punkt = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ziffer = true;
        // Digits past the 18th decimal are cut off, not rounded.
        if (punkt && skala >= MaxSkala)
            continue; // digits beyond the scale limit are dropped
        // Leading zeros are not counted, so "0000.5" stays well within the limit.
        if (gezaehlt > 0 || c != u'0')
            ++gezaehlt;
        if (gezaehlt > MaxZiffern)
            return std::nullopt;
        teil = teil * 10 + (c - u'0');
        if (++teilStellen == 18) {
            mantisse = mantisse * __int128(Zehner[18]) + teil;
            teil = 0;
            teilStellen = 0;
        }
        if (punkt)
            ++skala;
    }
    // A bare sign, a bare point or an empty text holds no digit and gives nothing.
    if (!ziffer)
        return std::nullopt;
    // Flushes the last partial block: "12.5" leaves teil 125 with 3 places, so mantisse 125 at
    // skala 1.
    mantisse = mantisse * __int128(Zehner[teilStellen]) + teil;
    return Dezimal(negativ ? -mantisse : mantisse, skala);
}

std::optional<Dezimal> Dezimal::ausDeutsch(const QString &deutscherText) {
    // The integer part is either groups of three digits joined by dots or plain digits, and a
    // comma starts the fraction. "1.234,5" becomes "1234.5", and ",5" becomes "0.5".
    static const QRegularExpression muster(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?$"));
    const auto treffer = muster.match(deutscherText.trimmed());
    // Rejects "-" and "," alone, where the pattern matches but no digit stands.
    if (!treffer.hasMatch() || (treffer.captured(2).isEmpty() && treffer.captured(3).isEmpty()))
        return std::nullopt;
    QString ganz = treffer.captured(2).remove(u'.');
    if (ganz.isEmpty())
        ganz = QStringLiteral("0");
    const QString bruch = treffer.captured(3);
    return ausText(treffer.captured(1) + ganz + (bruch.isEmpty() ? QString() : u'.' + bruch));
}

std::optional<Dezimal> Dezimal::aus(const QVariant &wert) {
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
        // Goes through __int128 so that values above the qint64 maximum keep their value.
        return Dezimal(__int128(wert.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = wert.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Fixed text with ten places, so 0.1 arrives as 0.1000000000 at scale 10.
        return ausText(QString::number(d, 'f', 10));
    }
    case QMetaType::QString:
        return ausText(*static_cast<const QString *>(wert.constData()));
    case QMetaType::QByteArray:
        return ausText(wert.toString());
    default:
        return std::nullopt;
    }
}

Dezimal Dezimal::aufSkala(int skala) const {
    // Raising the scale is exact multiplication; lowering it rounds the magnitude.
    if (skala >= m_skala)
        return Dezimal(mal(m_mantisse, zehnHoch(skala - m_skala)), skala);
    const __int128 betrag =
        gerundetBetrag(m_mantisse < 0 ? -m_mantisse : m_mantisse, m_skala - skala);
    return Dezimal(m_mantisse < 0 ? -betrag : betrag, skala);
}

Dezimal Dezimal::gerundet(int stellen) const {
    // Never raises the scale, and negative places count as 0.
    return stellen >= m_skala ? *this : aufSkala(std::max(stellen, 0));
}

bool Dezimal::passtIn(int praezision, int skala) const {
    // First any places beyond skala fail. Then the integer digits are counted: 123.45 in
    // numeric(19,4) has 3 of the 15 allowed.
    if (gerundet(skala) != *this)
        return false;
    const __int128 ganz = (m_mantisse < 0 ? -m_mantisse : m_mantisse) / zehnHoch(m_skala);
    return stellenZahl(ganz) <= praezision - skala;
}

void Dezimal::pruefen(int praezision, int skala) const {
    if (gerundet(skala) != *this)
        throw MerovinFehler(QStringLiteral("Die Zahl %1 hat mehr als %2 Nachkommastellen.")
                                .arg(deutsch(m_skala))
                                .arg(skala));
    if (!passtIn(praezision, skala))
        throw MerovinFehler(QStringLiteral("Die Zahl %1 ist zu groß (höchstens %2 Stellen vor dem "
                                           "Komma).")
                                .arg(deutsch(m_skala))
                                .arg(praezision - skala));
}

QString Dezimal::text() const {
    QString s = ziffern(m_mantisse < 0 ? -m_mantisse : m_mantisse);
    if (m_skala > 0) {
        // Pads so a value below 1 gets its leading zero: mantissa 5 at scale 2 gives "005", then
        // "0.05".
        s = s.rightJustified(m_skala + 1, u'0');
        s.insert(s.size() - m_skala, u'.');
    }
    return m_mantisse < 0 ? u'-' + s : s;
}

QString Dezimal::deutsch(int dezimalen) const {
    const Dezimal r = aufSkala(dezimalen);
    // Example: mantissa 1234567 at scale 2 with deutsch(2) gives ganz "12345", grouped as
    // "12.345", then ",67".
    const QString s = ziffern(r.m_mantisse < 0 ? -r.m_mantisse : r.m_mantisse)
                          .rightJustified(dezimalen + 1, u'0');
    const QString ganz = s.left(s.size() - dezimalen);
    QString ergebnis;
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0)
            ergebnis += u'.';
        ergebnis += ganz[i];
    }
    if (dezimalen > 0)
        ergebnis += u',' + s.right(dezimalen);
    return r.m_mantisse < 0 ? u'-' + ergebnis : ergebnis;
}

double Dezimal::alsDouble() const {
    // A mantissa below 2^53 and a power of ten up to 10^22 are exact doubles,
    // and one division of exact doubles rounds correctly, as reading the text does.
    constexpr __int128 Exakt = __int128(1) << 53;
    if (m_mantisse > -Exakt && m_mantisse < Exakt && m_skala <= 22) {
        static constexpr double Zehner[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(qint64(m_mantisse)) / Zehner[m_skala];
    }
    return text().toDouble();
}

Dezimal Dezimal::operator+(const Dezimal &o) const {
    if (m_skala == o.m_skala) // the usual case in sums of one column
        return Dezimal(plus(m_mantisse, o.m_mantisse), m_skala);
    const int s = std::max(m_skala, o.m_skala);
    // Differing scales are aligned to the larger one, which is exact, before adding.
    return Dezimal(plus(aufSkala(s).m_mantisse, o.aufSkala(s).m_mantisse), s);
}

Dezimal Dezimal::operator-(const Dezimal &o) const {
    return *this + -o;
}

Dezimal Dezimal::operator-() const {
    return Dezimal(-m_mantisse, m_skala);
}

Dezimal Dezimal::operator*(const Dezimal &o) const {
    Dezimal p(mal(m_mantisse, o.m_mantisse), m_skala + o.m_skala);
    // The scales add up; beyond 18 the product is rounded, so 1e-10 * 1e-10 (scale 20) becomes 0.
    return p.m_skala > MaxSkala ? p.aufSkala(MaxSkala) : p;
}

std::optional<Dezimal> Dezimal::geteilt(const Dezimal &o) const {
    if (o.m_mantisse == 0)
        return std::nullopt;
    // a / b to ten places: scale the dividend so the integer quotient carries them.
    const int ziel = 10;
    // Both operands share one scale, so the ratio of the mantissas equals the ratio of the values.
    const Dezimal a = aufSkala(std::max(m_skala, o.m_skala));
    const Dezimal b = o.aufSkala(a.m_skala);
    // One extra place is computed, and integer division truncates it toward zero.
    __int128 q = mal(a.m_mantisse, zehnHoch(ziel + 1)) / b.m_mantisse;
    // Adding ±5 before dropping that extra place rounds halves away from zero: 2/3 gives
    // 66666666666, then 66666666671 / 10 = 6666666667, so 0.6666666667.
    q = (q + (q < 0 ? -5 : 5)) / 10;
    return Dezimal(q, ziel);
}

std::strong_ordering Dezimal::operator<=>(const Dezimal &o) const {
    const int s = std::max(m_skala, o.m_skala);
    const __int128 a = aufSkala(s).m_mantisse;
    const __int128 b = o.aufSkala(s).m_mantisse;
    return a < b ? std::strong_ordering::less
                 : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}
