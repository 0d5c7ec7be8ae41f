#pragma once

#include "core/Exceptions.h"

#include <QString>

#include <compare>
#include <concepts>

// A result that does not fit 38 significant digits or 38 decimals.
ZELT_DECLARE_EXCEPTION(EBcdOverflowException, EConvertError);
// A division by a zero decimal.
ZELT_DECLARE_EXCEPTION(EBcdZeroDivide, EConvertError);

// The program's exact decimal (amounts, quantities, prices): a signed mantissa
// of up to 38 digits and a decimal scale of 0 to 38, so that PostgreSQL's
// numeric(38,16) and the like are carried without ever passing through a
// binary floating value. Sums, differences and products are exact or raise
// EBcdOverflowException; division and rounding round half away from zero.
class TBcd
{
public:
    __extension__ typedef __int128 Mantissa;
    static constexpr int MaxDigits = 38;
    static constexpr int MaxScale = 38;

    TBcd() = default;
    template <std::integral T>
    TBcd(T value) : m_mantissa(static_cast<Mantissa>(value)) {}
    // Floating values go through fromDouble, never silently.
    TBcd(double) = delete;
    TBcd(float) = delete;

    // A plain decimal text: optional sign, digits, optional "." and digits
    // ("-123.4500", "+1", ".5", "1."), blanks around it allowed; no exponent.
    // Anything else, or more than 38 digits, gives 0 with *ok false.
    static TBcd fromString(const QString& text, bool* ok = nullptr);
    // As fromString, raising EConvertError on a bad text.
    static TBcd parse(const QString& text);
    // The double's general form with 15 significant digits (so 0.07 is 0.07, not
    // its binary neighbour); NaN, infinities and magnitudes of 1e38 and more raise.
    static TBcd fromDouble(double value);

    // The value with "." and no trailing zeros after the point ("12.5", "0", "-0.07").
    QString toString() const;
    // The value rounded half away from zero to the given decimals, with exactly
    // that many digits after the "." (none and no point for 0).
    QString toString(int decimals) const;
    // The nearest double.
    double toDouble() const;

    bool isZero() const { return m_mantissa == 0; }
    // -1, 0 or 1.
    int sign() const { return m_mantissa < 0 ? -1 : (m_mantissa > 0 ? 1 : 0); }
    // The number of decimals kept (1.50 has scale 2).
    int scale() const { return m_scale; }

    // Compares the values, not their forms: 1.50 equals 1.5.
    int compare(const TBcd& other) const;
    friend bool operator==(const TBcd& a, const TBcd& b) { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const TBcd& a, const TBcd& b) { return a.compare(b) <=> 0; }

    TBcd operator-() const;
    friend TBcd operator+(const TBcd& a, const TBcd& b);
    friend TBcd operator-(const TBcd& a, const TBcd& b);
    friend TBcd operator*(const TBcd& a, const TBcd& b);
    TBcd& operator+=(const TBcd& other) { return *this = *this + other; }
    TBcd& operator-=(const TBcd& other) { return *this = *this - other; }
    TBcd& operator*=(const TBcd& other) { return *this = *this * other; }

    // This value divided by the other, rounded half away from zero to the given
    // decimals (0..38); a zero divisor raises EBcdZeroDivide.
    TBcd divide(const TBcd& other, int decimals) const;
    // Rounded half away from zero to the given decimals (0..38).
    TBcd round(int decimals) const;
    // Cut (towards zero) to the given decimals (0..38).
    TBcd truncate(int decimals) const;
    // The integer part, towards zero (-2.7 gives -2).
    TBcd integerPart() const { return truncate(0); }
    // The value less its integer part, with its sign (-2.7 gives -0.7).
    TBcd fractionPart() const { return *this - integerPart(); }

private:
    friend class TBcdAccess;
    Mantissa m_mantissa = 0;
    int m_scale = 0;
};
