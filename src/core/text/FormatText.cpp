/*
 * Expands a format text in one pass from left to right: plain stretches are copied, while a
 * directive is parsed, matched with an argument, turned into text by its type letter and padded to
 * its width. The position i is shared with the number reader, which moves it past the digits it
 * takes. The argument position carries over between directives, so an explicit index also shifts
 * the directives after it. A directive that cannot be satisfied raises EConvertError, and the text
 * built so far is dropped.
 */
#include "core/text/FormatText.h"

#include "core/Exceptions.h"

#include <cmath>

namespace {

// The widest field, longest precision and highest argument index a format may
// ask for: beyond any message, and small enough that no number overflows and
// no directive allocates more than a few kilobytes.
constexpr int MaxFormatNumber = 4096;

[[noreturn]] void invalidFormat(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

bool isSignedInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::SChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isUnsignedInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::ULong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The bits of a negative integer as an unsigned number of the argument's own width.
quint64 asUnsigned(const QVariant& v)
{
    if (isUnsignedInteger(v))
        return v.toULongLong();
    const qint64 n = v.toLongLong();
    // A negative Int or Short passes through 32 bits, so -1 under %x gives FFFFFFFF; LongLong and
    // Long go through 64 bits and give FFFFFFFFFFFFFFFF.
    if (n < 0 && v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Long)
        return quint64(quint32(qint32(n)));
    return quint64(n);
}

QString padDigits(QString digits, int precision)
{
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
    return digits;
}

// Scientific text with a mantissa of `digits` significant digits and an exponent of
// at least three digits: 1.50000000000000E+003.
QString scientific(double value, int digits, bool stripZeros)
{
    // One digit stands before the point, so one decimal fewer is requested: 1500 with 3 digits
    // gives "1.50e+03" here and 1.50E+003 in the result.
    QString text = QString::number(value, 'e', qMax(digits, 1) - 1);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    if (stripZeros && mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    return mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
}

// Chooses the notation by the decimal exponent: from -5 to precision - 1 the value is written
// plain, otherwise by scientific, both without trailing zeros. With precision 4, 0.5 stays 0.5 and
// 12340 becomes 1.234E+004.
QString general(double value, int precision)
{
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QString::number(value);
    // The exponent is read from the rounded text, so a digit gained by rounding is counted: 9.9996
    // with precision 4 becomes 1.000e+01, exponent 1, then keeps 2 decimals and ends as "10".
    const QString e = QString::number(value, 'e', precision - 1);
    const int exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
    if (exponent >= precision || exponent < -5)
        return scientific(value, precision, true);
    QString text = QString::number(value, 'f', qMax(0, precision - 1 - exponent));
    // Zeros are stripped only when there is a point; otherwise 100 with precision 3 would shrink
    // to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString FormatText(const QString& format, const QVariantList& args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype next = 0; // the argument taken by a specifier without an index
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        if (format.at(i) != QLatin1Char('%')) {
            // The text up to the next directive goes over in one piece.
            qsizetype to = format.indexOf(QLatin1Char('%'), i);
            if (to < 0)
                to = n;
            out += QStringView(format).sliced(i, to - i);
            i = to;
            continue;
        }
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        auto readNumber = [&](int& value) {
            bool any = false;
            value = 0;
            while (i < n && format.at(i).unicode() >= '0' && format.at(i).unicode() <= '9') {
                value = value * 10 + (format.at(i).unicode() - '0');
                // Checked after each digit, so value never exceeds 40969 and the multiplication
                // cannot overflow.
                if (value > MaxFormatNumber)
                    invalidFormat(format);
                any = true;
                ++i;
            }
            return any;
        };
        int number = 0;
        const qsizetype specStart = i;
        // Digits are an index only when a colon follows; otherwise the position goes back and they
        // are read again as the width. "%1:5d" takes argument 1 with width 5, "%5d" takes the next
        // argument with width 5.
        if (readNumber(number) && i < n && format.at(i) == QLatin1Char(':'))
            next = number, ++i;
        else
            i = specStart;
        bool left = false;
        if (i < n && format.at(i) == QLatin1Char('-'))
            left = true, ++i;
        int width = 0;
        readNumber(width);
        // -1 marks a precision that was not given, so that "%.0f" prints no decimals while "%f"
        // gets its default of 2.
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (!readNumber(precision))
                invalidFormat(format);
        }
        if (i >= n)
            invalidFormat(format);
        const char16_t typeChar = format.at(i).toLower().unicode();
        // Must come before the narrowing to char: U+0173 would otherwise lose its high byte and
        // pass as 0x73, the letter s.
        if (typeChar > 127)
            invalidFormat(format);
        const char type = char(typeChar);
        ++i;
        // An explicit index beyond the list is caught here as well, since next already holds it.
        if (next >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        const QVariant& arg = args.at(next++);

        QString piece;
        switch (type) {
        case 'd':
            if (isSignedInteger(arg)) {
                const qint64 v = arg.toLongLong();
                // Negating as unsigned gives the magnitude even of the lowest qint64, which has no
                // positive counterpart. Zeros are added before the sign, so -5 under "%.3d"
                // becomes -005.
                piece = padDigits(QString::number(v < 0 ? -quint64(v) : quint64(v)), precision);
                if (v < 0)
                    piece.prepend(QLatin1Char('-'));
            } else if (isUnsignedInteger(arg)) {
                piece = padDigits(QString::number(arg.toULongLong()), precision);
            } else {
                invalidFormat(format);
            }
            break;
        case 'u':
            if (!isSignedInteger(arg) && !isUnsignedInteger(arg))
                invalidFormat(format);
            piece = padDigits(QString::number(asUnsigned(arg)), precision);
            break;
        case 'x':
            if (!isSignedInteger(arg) && !isUnsignedInteger(arg))
                invalidFormat(format);
            piece = padDigits(QString::number(asUnsigned(arg), 16).toUpper(), precision);
            break;
        case 's':
            piece = arg.isValid() ? arg.toString() : QString();
            if (precision >= 0 && piece.size() > precision)
                piece.truncate(precision);
            break;
        case 'f': case 'e': case 'g': {
            if (!isFloating(arg) && !isSignedInteger(arg) && !isUnsignedInteger(arg))
                invalidFormat(format);
            // Integers are accepted too, but beyond 2^53 the double may not hold their last
            // digits.
            const double v = arg.toDouble();
            if (type == 'f')
                piece = QString::number(v, 'f', precision < 0 ? 2 : precision);
            else if (type == 'e')
                piece = scientific(v, precision < 0 ? 15 : precision, false);
            else
                piece = general(v, precision <= 0 ? 15 : precision);
            break;
        }
        default:
            invalidFormat(format);
        }
        // The width is a minimum: a longer piece is never cut.
        if (piece.size() < width) {
            const QString blanks(width - piece.size(), QLatin1Char(' '));
            piece = left ? piece + blanks : blanks + piece;
        }
        out += piece;
    }
    return out;
}
