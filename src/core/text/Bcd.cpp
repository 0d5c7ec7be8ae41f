/*
 * Implements decimal numbers held as a 128-bit integer mantissa and a count of decimal places, so
 * 1.25 is 125 with scale 2. Calculations widen the mantissas to 512-bit integers, bring them to a
 * suitable power of ten and work there exactly. Sums, products, quotients and shortened values
 * then return through TBcdAccess::make, which enforces the limits on digits and scale. Texts and
 * doubles share one parser, which reports its outcome as a ParseResult that the public functions
 * turn into a flag or an exception.
 */
#include "core/text/Bcd.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Wide enough for a 38-digit mantissa shifted by 76 decimal places (division).
using Big = boost::multiprecision::int512_t;
__extension__ typedef unsigned __int128 UMantissa;

// The table of powers is built once, on first use. An index outside it makes at() throw, so
// callers bound their shifts beforehand.
const Big& pow10(int n)
{
    static const std::vector<Big> table = [] {
        std::vector<Big> t(2 * TBcd::MaxScale + TBcd::MaxDigits + 3);
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table.at(static_cast<size_t>(n));
}

Big toBig(TBcd::Mantissa m)
{
    const bool negative = m < 0;
    // Negating in unsigned arithmetic is defined for every mantissa, even the most negative one,
    // where signed negation would overflow.
    const UMantissa u = negative ? UMantissa(0) - static_cast<UMantissa>(m) : static_cast<UMantissa>(m);
    Big r = Big(static_cast<std::uint64_t>(u >> 64));
    r <<= 64;
    r += static_cast<std::uint64_t>(u);
    return negative ? Big(-r) : r;
}

// |v| must be below 10^38.
TBcd::Mantissa fromBig(const Big& v)
{
    // The two 64-bit halves are cut from the magnitude and the sign is put back last. A value
    // below 10^38 fits, as a signed 128-bit integer reaches about 1.7 * 10^38.
    const Big magnitude = abs(v);
    const Big mask = (Big(1) << 64) - 1;
    const auto lo = static_cast<std::uint64_t>(magnitude & mask);
    const auto hi = static_cast<std::uint64_t>((magnitude >> 64) & mask);
    const auto u = (static_cast<UMantissa>(hi) << 64) | lo;
    const auto m = static_cast<TBcd::Mantissa>(u);
    return v < 0 ? -m : m;
}

// n / d rounded half away from zero.
Big roundDiv(const Big& n, const Big& d)
{
    Big q = n / d;
    const Big r = n % d;
    // Division truncates, so a remainder of at least half the divisor moves the quotient one step
    // outward: 7 / 2 gives 3, then 4. The sign comes from the operands because the quotient may be
    // 0, as in -1 / 2, which becomes -1.
    if (2 * abs(r) >= abs(d))
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

QString digitsOf(TBcd::Mantissa m)
{
    UMantissa u = m < 0 ? UMantissa(0) - static_cast<UMantissa>(m) : static_cast<UMantissa>(m);
    char buf[48];
    int pos = sizeof buf;
    // The loop body runs at least once, so zero yields "0" and not an empty text.
    do {
        buf[--pos] = char('0' + int(u % 10));
        u /= 10;
    } while (u != 0);
    return QString::fromLatin1(buf + pos, int(sizeof buf) - pos);
}

QString overflowText()
{
    return QStringLiteral("Переполнение десятичного числа: больше %1 значащих цифр или знаков после точки")
        .arg(TBcd::MaxDigits);
}

void checkDecimals(int decimals)
{
    if (decimals < 0)
        throw EAssertionFailed(QStringLiteral("Недопустимое число знаков после точки: %1").arg(decimals));
}

enum class ParseResult { Ok, Bad, Overflow };

} // namespace

class TBcdAccess
{
public:
    // The value v * 10^-scale, with trailing fraction zeros dropped only as far
    // as it must be to fit; raises when it cannot fit without losing digits.
    static TBcd make(Big v, int scale)
    {
        const Big& limit = pow10(TBcd::MaxDigits);
        // Each turn removes one fraction zero: 10^38 with scale 1 becomes 10^37 with scale 0. A
        // nonzero last digit, or no fraction left, means the value cannot be kept exactly. Zeros
        // that fit are left in place.
        while (scale > TBcd::MaxScale || abs(v) >= limit) {
            if (scale == 0 || v % 10 != 0)
                throw EBcdOverflowException(overflowText());
            v /= 10;
            --scale;
        }
        TBcd r;
        r.m_mantissa = fromBig(v);
        r.m_scale = scale;
        return r;
    }

    static Big big(const TBcd& v) { return toBig(v.m_mantissa); }

    // A decimal text, with an exponent when allowed; too many fraction digits
    // are rounded away when roundExcess is set, otherwise they are an overflow.
    static ParseResult parse(const QString& source, bool allowExponent, bool roundExcess, TBcd& out)
    {
        const QString text = source.trimmed();
        int i = 0;
        const int n = int(text.size());
        bool negative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        Big mantissa = 0;
        int digits = 0, significant = 0, fractionDigits = 0;
        bool point = false;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (c == u'.' && !point) {
                point = true;
            } else if (c >= u'0' && c <= u'9') {
                ++digits;
                if (point)
                    ++fractionDigits;
                // Leading zeros do not count as significant, yet those after the point still raise
                // the scale: "0.0015" gives mantissa 15 with four fraction digits.
                if (significant > 0 || c != u'0') {
                    // Far beyond what can fit: stop before the wide integer does.
                    if (++significant > 2 * TBcd::MaxDigits + 2)
                        return ParseResult::Overflow;
                    mantissa = mantissa * 10 + (c.unicode() - u'0');
                }
            } else {
                break;
            }
        }
        if (digits == 0)
            return ParseResult::Bad;
        int exponent = 0;
        if (i < n && allowExponent && (text[i] == u'e' || text[i] == u'E')) {
            ++i;
            bool negativeExponent = false;
            if (i < n && (text[i] == u'-' || text[i] == u'+'))
                negativeExponent = text[i++] == u'-';
            int expDigits = 0;
            for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
                // Four exponent digits at most keep the int arithmetic here and in the scale far
                // from overflow.
                if (++expDigits > 4)
                    return ParseResult::Overflow;
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            }
            if (expDigits == 0)
                return ParseResult::Bad;
            if (negativeExponent)
                exponent = -exponent;
        }
        // Anything left over, such as a second point or an exponent that is not allowed, makes the
        // whole text bad.
        if (i != n)
            return ParseResult::Bad;
        int scale = fractionDigits - exponent;
        // A zero keeps its written scale within the limits, so "0.00" has scale 2. It never
        // carries a sign.
        if (mantissa == 0) {
            out = TBcd();
            out.m_scale = std::clamp(scale, 0, TBcd::MaxScale);
            return ParseResult::Ok;
        }
        if (scale < 0) {
            // The digit count after the shift is checked first, which also keeps the pow10 index
            // in range. For "1.5e3" the scale is -2, so 15 becomes 1500 with scale 0.
            if (significant - scale > TBcd::MaxDigits)
                return ParseResult::Overflow;
            mantissa *= pow10(-scale);
            scale = 0;
        }
        if (roundExcess && scale > TBcd::MaxScale) {
            // Only fromDouble asks for rounding, with at most 15 digits, so a shift this long
            // leaves far less than half a unit: 1e-300 becomes 0.
            if (scale - TBcd::MaxScale > TBcd::MaxDigits + 2) {
                mantissa = 0;
            } else {
                mantissa = roundDiv(mantissa, pow10(scale - TBcd::MaxScale));
            }
            scale = TBcd::MaxScale;
        }
        if (negative)
            mantissa = -mantissa;
        // Turning the exception into a result lets fromString report failure through its flag
        // without throwing.
        try {
            out = make(mantissa, scale);
        } catch (const EBcdOverflowException&) {
            return ParseResult::Overflow;
        }
        return ParseResult::Ok;
    }
};

TBcd TBcd::fromString(const QString& text, bool* ok)
{
    TBcd r;
    const bool good = TBcdAccess::parse(text, false, false, r) == ParseResult::Ok;
    if (ok)
        *ok = good;
    return good ? r : TBcd();
}

TBcd TBcd::parse(const QString& text)
{
    TBcd r;
    switch (TBcdAccess::parse(text, false, false, r)) {
    case ParseResult::Ok:
        return r;
    case ParseResult::Overflow:
        throw EBcdOverflowException(overflowText());
    case ParseResult::Bad:
        break;
    }
    throw EConvertError(QStringLiteral("\"%1\" не является десятичным числом").arg(text));
}

TBcd TBcd::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("Значение %1 не может быть десятичным числом").arg(value));
    TBcd r;
    // Fifteen significant digits hide the binary noise, so 0.1 + 0.2 becomes 0.3. This format may
    // write "1e+20", hence the exponent is allowed.
    if (TBcdAccess::parse(QString::number(value, 'g', 15), true, true, r) != ParseResult::Ok)
        throw EBcdOverflowException(overflowText());
    return r;
}

QString TBcd::toString() const
{
    QString digits = digitsOf(m_mantissa);
    if (m_scale > 0) {
        // Zeros are added until one digit stands before the point: mantissa 5 with scale 3 becomes
        // "0005", then "0.005".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        if (digits.endsWith(u'.'))
            digits.chop(1);
    }
    if (m_mantissa < 0)
        digits.prepend(u'-');
    return digits;
}

QString TBcd::toString(int decimals) const
{
    const TBcd r = round(decimals);
    QString digits = digitsOf(r.m_mantissa);
    if (digits.size() <= r.m_scale)
        digits.prepend(QString(r.m_scale - digits.size() + 1, u'0'));
    if (r.m_scale > 0)
        digits.insert(digits.size() - r.m_scale, u'.');
    // Rounding never lengthens the fraction, so missing places are filled here: 1.5 with three
    // decimals gives "1.500", and 15 with two gives "15.00".
    if (decimals > r.m_scale)
        digits.append((r.m_scale == 0 ? QStringLiteral(".") : QString()) + QString(decimals - r.m_scale, u'0'));
    // The sign is taken from the rounded value, so -0.004 with two decimals prints "0.00" without
    // a minus.
    if (r.m_mantissa < 0)
        digits.prepend(u'-');
    return digits;
}

double TBcd::toDouble() const
{
    return toString().toDouble();
}

int TBcd::compare(const TBcd& other) const
{
    if (m_scale == other.m_scale)
        return m_mantissa < other.m_mantissa ? -1 : (m_mantissa > other.m_mantissa ? 1 : 0);
    // Both mantissas are raised to the larger scale, making 1.5 and 1.50 equal (150 and 150). The
    // wide type is needed because the raised mantissa may exceed 128 bits.
    const int scale = std::max(m_scale, other.m_scale);
    const Big a = TBcdAccess::big(*this) * pow10(scale - m_scale);
    const Big b = TBcdAccess::big(other) * pow10(scale - other.m_scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}

TBcd TBcd::operator-() const
{
    TBcd r = *this;
    r.m_mantissa = -m_mantissa;
    return r;
}

TBcd operator+(const TBcd& a, const TBcd& b)
{
    // The operands are aligned to the larger scale: 1.5 + 0.25 is 150 + 25 = 175 with scale 2.
    const int scale = std::max(a.m_scale, b.m_scale);
    return TBcdAccess::make(TBcdAccess::big(a) * pow10(scale - a.m_scale) + TBcdAccess::big(b) * pow10(scale - b.m_scale),
                            scale);
}

TBcd operator-(const TBcd& a, const TBcd& b)
{
    return a + (-b);
}

TBcd operator*(const TBcd& a, const TBcd& b)
{
    // Scales add up: 1.5 * 1.5 is 225 with scale 2. A product with too many nonzero digits raises
    // an overflow and is not rounded.
    return TBcdAccess::make(TBcdAccess::big(a) * TBcdAccess::big(b), a.m_scale + b.m_scale);
}

TBcd TBcd::divide(const TBcd& other, int decimals) const
{
    checkDecimals(decimals);
    if (other.isZero())
        throw EBcdZeroDivide(QStringLiteral("Деление десятичного числа на ноль"));
    // The cap keeps the shift below inside the power table.
    decimals = std::min(decimals, MaxScale);
    // Both scales are moved into the integers, so the quotient comes out with the wanted decimals:
    // 1.5 / 0.25 to one place is 15000 / 250 = 60, that is 6.0.
    const Big n = TBcdAccess::big(*this) * pow10(decimals + other.m_scale);
    const Big d = TBcdAccess::big(other) * pow10(m_scale);
    return TBcdAccess::make(roundDiv(n, d), decimals);
}

TBcd TBcd::round(int decimals) const
{
    checkDecimals(decimals);
    // A value with no excess places is returned with its own scale, not padded. Otherwise halves
    // go away from zero: 2.345 to two places is 2.35.
    if (decimals >= m_scale)
        return *this;
    return TBcdAccess::make(roundDiv(TBcdAccess::big(*this), pow10(m_scale - decimals)), decimals);
}

TBcd TBcd::truncate(int decimals) const
{
    checkDecimals(decimals);
    if (decimals >= m_scale)
        return *this;
    // Integer division drops the remainder, which cuts toward zero for both signs: -2.349 to two
    // places is -2.34.
    return TBcdAccess::make(TBcdAccess::big(*this) / pow10(m_scale - decimals), decimals);
}
