/*
 * Spells amounts in Russian words, converts dates and numbers to and from text, edits strings and
 * hands trace messages to an installed handler. Amounts are first brought to a decimal text
 * through TBcd, given the configured decimal separator and passed to NumberToWords, which spells
 * the digits from the highest down while a small state travels from digit to digit. The date
 * readers check the shape of the text before they build a date, and raise EConvertError for a text
 * they cannot read. State shared between calls is the decimal separator and the trace settings: a
 * process-wide hook under a mutex, a hook per thread that takes precedence over it, and an echo
 * switch.
 */
#include "core/text/MiscUtil.h"

#include "core/text/Bcd.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

// Atomic, so it can be read and changed from different threads without a lock. NumberToWords
// splits its text at this character, so a number text has to be built with the same one.
std::atomic<char16_t> g_decimalSeparator{u'.'};

// ---------------------------------------------------------------- numbers in words

const QString& stem(int digit)
{
    // Indexed by the digit. The stems stop before the ending, so that one entry serves several
    // words: "пят" gives "пять", "пятнадцать", "пятьдесят" and "пятьсот".
    static const QString stems[] = {
        QStringLiteral("ноль"), QStringLiteral("оди"),  QStringLiteral("два"),   QStringLiteral("три"),
        QStringLiteral("четыр"), QStringLiteral("пят"), QStringLiteral("шест"), QStringLiteral("сем"),
        QStringLiteral("восем"), QStringLiteral("девят"),
    };
    // The index is not checked: the digit must be 0 to 9, which NumberToWords ensures by testing
    // the text with allDigits before it spells.
    return stems[digit];
}

// Groups of thousands, millions, billions, trillions and quadrillions.
constexpr int GroupCount = 5;

// The group whose tens or hundreds digit stands at position p, or -1.
int groupOfInnerPosition(int p)
{
    switch (p) {
    case 5: case 6: return 0;
    case 8: case 9: return 1;
    case 11: case 12: return 2;
    case 14: case 15: return 3;
    case 17: case 18: return 4;
    default: return -1;
    }
}

// The group closed by the units digit at position p (4, 7, 10, 13, 16), or -1.
int groupClosedAt(int p)
{
    // Position 1 is a units digit too, but no group word follows it, so it gives -1. Position 10
    // gives (10 - 4) / 3 = 2, the billions.
    return (p >= 4 && p <= 16 && (p - 1) % 3 == 0) ? (p - 4) / 3 : -1;
}

// The group word in its forms for 1, for 2 to 4 and for 5 and more (or none).
QString groupWord(int group, int form)
{
    // Group 0 has no stem here because the word for thousand is feminine and takes its own
    // endings; it must be answered before the stem is used.
    static const char* const stems[GroupCount] = {nullptr, "миллион", "миллиард", "триллион", "квадриллион"};
    if (group == 0) {
        static const QString thousand[] = {QStringLiteral("тысяча "), QStringLiteral("тысячи "), QStringLiteral("тысяч ")};
        return thousand[form];
    }
    static const char* const endings[] = {" ", "а ", "ов "};
    return QString::fromUtf8(stems[group]) + QString::fromUtf8(endings[form]);
}

// What one digit has to tell the digits after it. A number needs a fresh state, and its digits
// must be passed from the highest position down to 1.
struct SpellState {
    // Set by a tens digit of 1, which yields no word itself: the next digit decides between
    // "десять", "одиннадцать" and the rest.
    bool teen = false;
    // Whether the hundreds or tens of a group held a digit other than 0. It decides if a units
    // digit of 0 still needs the group word: 20000 ends in "тысяч", while the empty thousands of
    // 1000000 are passed over.
    bool groupHasDigits[GroupCount] = {};
};

// The words for digit d at position p (1 = units), as the pieces of a spelt
// number: each ends with one blank.
QString spellDigit(int d, int p, int mode, SpellState& st)
{
    QString text;
    const int inner = groupOfInnerPosition(p);
    // Noted before the teen branch and the switch, so that it is known by the time the group's
    // units digit arrives.
    if (d != 0 && inner >= 0)
        st.groupHasDigits[inner] = true;
    const int closed = groupClosedAt(p);

    // The tens digit before was 1, so this is a units digit that forms one word with it. 12345
    // runs as: 1 yields nothing and sets the flag, 2 gives "двенадцать тысяч ", then come "триста
    // ", "сорок " and "пять ".
    if (st.teen) {
        if (d == 0)
            text = QStringLiteral("десять ");
        else if (d == 1)
            text = QStringLiteral("одиннадцать ");
        else if (d == 2)
            text = QStringLiteral("двенадцать ");
        else
            text = stem(d) + QStringLiteral("надцать ");
        // From 10 to 19 the group word takes the form for 5 and more whatever the last digit is:
        // "одиннадцать тысяч", not "тысяча".
        if (closed >= 0)
            text += groupWord(closed, 2);
        st.teen = false;
        // Flags of the two highest groups may stay set: a flag is read only at its own group's
        // units position, which has been passed by then.
        st.groupHasDigits[0] = st.groupHasDigits[1] = st.groupHasDigits[2] = false;
        return text;
    }

    // Positions count from 1 at the units, so the remainder is 1 for units, 2 for tens and 0 for
    // hundreds.
    switch (p % 3) {
    case 2: // tens
        if (d == 1)
            st.teen = true;
        else if (d == 2 || d == 3)
            text = stem(d) + QStringLiteral("дцать ");
        else if (d == 4)
            text = QStringLiteral("сорок ");
        else if (d >= 5 && d <= 8)
            text = stem(d) + QStringLiteral("ьдесят ");
        else if (d == 9)
            text = QStringLiteral("девяносто ");
        break;
    case 0: { // hundreds
        static const char* const hundreds[] = {"", "сто ", "двести ", "триста ", "четыреста "};
        if (d >= 1 && d <= 4)
            text = QString::fromUtf8(hundreds[d]);
        else if (d >= 5)
            text = stem(d) + QStringLiteral("ьсот ");
        break;
    }
    default: // units
        // Mode 3 gives the feminine "одна" and "две", and only in the last position, where the
        // digit agrees with the counted noun, such as kopecks. Digits before a group word agree
        // with that word instead.
        if (d == 1)
            text = (p == 1 && mode == 3) ? QStringLiteral("одна ") : QStringLiteral("один ");
        else if (d == 2)
            text = (p == 1 && mode == 3) ? QStringLiteral("две ") : stem(d) + u' ';
        else if (d == 3)
            text = stem(d) + u' ';
        else if (d == 4)
            text = QStringLiteral("четыре ");
        else if (d >= 5)
            text = stem(d) + QStringLiteral("ь ");

        // Thousand is feminine in every mode, so for 1 and 2 the word chosen above is replaced as
        // a whole; from 3 on the group word is appended.
        if (closed == 0) {
            if (d == 0) {
                if (st.groupHasDigits[0])
                    text = groupWord(0, 2);
            } else if (d == 1) {
                text = QStringLiteral("одна тысяча ");
            } else if (d == 2) {
                text = QStringLiteral("две тысячи ");
            } else {
                text += groupWord(0, d <= 4 ? 1 : 2);
            }
            st.groupHasDigits[0] = false;
        } else if (closed > 0) {
            // A zero units digit closes the group without a word of its own: 20000000 gives
            // "двадцать " and then "миллионов ", but a group of three zeros gives nothing.
            if (d == 0) {
                if (st.groupHasDigits[closed])
                    text = groupWord(closed, 2);
            } else {
                // The form follows the units digit, as 10 to 19 have already returned above: 21
                // million gives "двадцать один миллион ", 22 million "двадцать два миллиона ".
                text += groupWord(closed, d == 1 ? 0 : (d <= 4 ? 1 : 2));
            }
            st.groupHasDigits[closed] = false;
        }
        break;
    }
    return text;
}

// True for an empty text, so NumberToWords accepts a number with no integer part or no fraction.
// Only "0" to "9" pass, since the caller turns each character into a digit by subtraction.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The rouble word for an integer part of at least one character.
QString roubleWord(const QString& integerPart)
{
    const int n = int(integerPart.size());
    // A tens digit of 1 is tested first, because 11 to 14 would otherwise take the forms of 1 to
    // 4: "11 рублей", but "21 рубль".
    if (n >= 2 && integerPart[n - 2] == u'1')
        return QStringLiteral(" рублей");
    const QChar last = n > 0 ? integerPart[n - 1] : QChar(u'0');
    if (last == u'1')
        return QStringLiteral(" рубль");
    if (last >= u'2' && last <= u'4')
        return QStringLiteral(" рубля");
    return QStringLiteral(" рублей");
}

// The kopeck word for two kopeck digits.
QString kopeckWord(const QString& kopecks)
{
    // Both characters are read without a check, so exactly two digits are expected. The first one
    // decides for 10 to 19, as in roubleWord.
    if (kopecks[0] == u'1')
        return QStringLiteral(" копеек");
    if (kopecks[1] == u'1')
        return QStringLiteral(" копейка");
    if (kopecks[1] >= u'2' && kopecks[1] <= u'4')
        return QStringLiteral(" копейки");
    return QStringLiteral(" копеек");
}

// Needed because spelt words end with a blank while the rouble words begin with one, so joining
// them leaves two in a row. Blanks at either end are reduced to one, not removed.
QString collapseBlanks(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (!(c == u' ' && r.endsWith(u' ')))
            r += c;
    return r;
}

// A decimal with the settings' separator in place of ".".
QString withSeparator(QString decimalText)
{
    return decimalText.replace(u'.', DecimalSeparator());
}

// ---------------------------------------------------------------- dates

// The integer of `length` characters at the 1-based position; digits only.
bool readNumber(const QString& text, int position, int length, int& value)
{
    // Callers may pass a position past the end: it gives false rather than a read outside the
    // text. On false the value may hold the digits read so far and must not be used.
    if (position < 1 || position - 1 + length > text.size())
        return false;
    value = 0;
    for (int i = position - 1; i < position - 1 + length; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

// Declared as not returning, so callers can go on using the parsed numbers after it without a
// return of their own.
[[noreturn]] void badIsoDate(const QString& text)
{
    throw EConvertError(QStringLiteral("Некорректный формат для даты ISO XML \"%1\"").arg(text));
}

// The date of the first 10 characters: year, month and day separated by two
// hyphens (or, as written by hand, two slashes); false for any other form.
bool readIsoDatePart(const QString& text, int& year, int& month, int& day)
{
    // The length is tested first so that the indexes after it are valid. Comparing the second
    // separator with the first refuses a mix such as "2024-01/05".
    if (text.size() < 10 || (text[4] != u'-' && text[4] != u'/') || text[7] != text[4])
        return false;
    return readNumber(text, 1, 4, year) && readNumber(text, 6, 2, month) && readNumber(text, 9, 2, day);
}

// A zone offset "+hh:mm" or "-hh:mm" at the 0-based position; it is read only
// to be checked, the time stays as written.
bool isZoneOffsetAt(const QString& text, qsizetype at)
{
    int hours = 0, minutes = 0;
    // The length comparison comes first and guards the indexes after it. The offset must be the
    // very end of the text, and both numbers are read from 1-based positions, hence 2 and 5 for
    // offsets 1 and 4.
    return at + 6 == text.size() && (text[at] == u'+' || text[at] == u'-') && text[at + 3] == u':'
           && readNumber(text, int(at) + 2, 2, hours) && readNumber(text, int(at) + 5, 2, minutes) && hours <= 23
           && minutes <= 59;
}

// The form was right but the day may not exist, such as February 30, so this has its own message
// with the parts as read. Four digits can also spell the year 0, which is refused.
QDate encodeDate(int year, int month, int day, const QString& text)
{
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        throw EConvertError(QStringLiteral("Недопустимая дата \"%1\": год %2, месяц %3, день %4")
                                .arg(text).arg(year).arg(month).arg(day));
    return date;
}

// Accepts hours 0 to 23, minutes and seconds 0 to 59; "24:00:00" is therefore refused.
QTime encodeTime(int hours, int minutes, int seconds, int ms, const QString& text)
{
    const QTime time(hours, minutes, seconds, ms);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Недопустимое время \"%1\": %2 ч %3 мин %4 с")
                                .arg(text).arg(hours).arg(minutes).arg(seconds));
    return time;
}

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A date text read in the order of year, month and day of a format such as
// "dd.mm.yyyy" or "yyyy-mm-dd": three numbers, each two separated by one
// character; a year of one or two digits falls within 50 years of today.
QDate readDateInFormat(const QString& format, const QString& text)
{
    const QString lower = format.toLower();
    // Only the first place of each letter counts, and lower case makes "MM" equal to "mm". The
    // separators and digit counts of the format play no part in reading.
    struct Part { qsizetype at; char kind; } parts[] = {{lower.indexOf(u'y'), 'y'}, {lower.indexOf(u'm'), 'm'}, {lower.indexOf(u'd'), 'd'}};
    const auto invalid = [&] { return EConvertError(QStringLiteral("'%1' is not a valid date").arg(text)); };
    for (const auto& p : parts)
        if (p.at < 0)
            throw invalid();
    // After sorting, parts[k] tells what the k-th number of the text is: for "dd.mm.yyyy" day,
    // month, year.
    std::sort(std::begin(parts), std::end(parts), [](const Part& a, const Part& b) { return a.at < b.at; });

    const QString s = text.trimmed();
    int values[3] = {};
    int yearDigits = 0;
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            // Any one character that is not a digit separates, so "05/03/2024" is read under
            // "dd.mm.yyyy" too.
            if (i >= s.size() || s[i].isDigit())
                throw invalid();
            ++i;
        }
        const qsizetype start = i;
        // Stops after four digits. A fifth is then found where a separator or the end of the text
        // should be, and the text is refused.
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i - start < 4)
            values[k] = values[k] * 10 + (s[i++].unicode() - u'0');
        if (i == start)
            throw invalid();
        if (parts[k].kind == 'y')
            yearDigits = int(i - start);
    }
    if (i != s.size())
        throw invalid();
    int year = 0, month = 0, day = 0;
    for (int k = 0; k < 3; ++k)
        (parts[k].kind == 'y' ? year : parts[k].kind == 'm' ? month : day) = values[k];
    // With today in 2025 the base is 1975 and its century 1900: "24" gives 1924, which lies below
    // the base and becomes 2024, while "80" stays 1980. A year of three or four digits is taken as
    // written.
    if (yearDigits <= 2) {
        const int centuryBase = Clock::now().date().year() - 50;
        year += centuryBase / 100 * 100;
        if (year < centuryBase)
            year += 100;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        throw invalid();
    return date;
}

// ---------------------------------------------------------------- trace hook

struct TraceHook {
    // Handler and userData belong together and are set and copied as one, so that a handler is not
    // called with another's data.
    TTraceHandler handler = nullptr;
    void* userData = nullptr;
};

// Guards g_processTrace. It is not held while a handler runs.
std::mutex g_traceMutex;
TraceHook g_processTrace;
// Seen by its own thread only, so it needs no lock. While its handler is null, messages go to the
// process-wide hook.
thread_local TraceHook t_threadTrace;
std::atomic<bool> g_traceEcho{false};

} // namespace

QChar DecimalSeparator()
{
    return QChar(g_decimalSeparator.load());
}

// Returns the separator that was in force, so a caller can put it back afterwards. The change
// holds for all threads.
QChar SetDecimalSeparator(QChar separator)
{
    return QChar(g_decimalSeparator.exchange(separator.unicode()));
}

// Modes 1 and 3 spell the number, 3 with a feminine last digit; mode 0 adds "руб." and "коп.",
// mode 4 the declined rouble word and the kopecks as two digits. Another mode gives no words.
// Modes 0 and 4 call it again in mode 1 for the integer part. Anything but digits, one leading
// minus and one separator raises EConvertError.
QString NumberToWords(const QString& numberText, int mode)
{
    QString text = numberText;
    // The sign is taken off here and put back once at the end, so the inner calls work on unsigned
    // digits.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);

    const QChar separator = DecimalSeparator();
    QString integerPart = text;
    QString fraction;
    bool hasFraction = false;
    const qsizetype point = text.indexOf(separator);
    if (point >= 0) {
        // Runs only when there is a separator, which stops it at the latest: "10.00" becomes "10."
        // and keeps the zero of its integer part. The fraction is then empty and the number counts
        // as whole.
        while (text.endsWith(u'0'))
            text.chop(1);
        const qsizetype at = text.indexOf(separator);
        integerPart = text.left(at);
        fraction = text.mid(at + 1);
        hasFraction = !fraction.isEmpty();
    }
    if (!allDigits(integerPart) || !allDigits(fraction))
        throw EConvertError(QStringLiteral("\"%1\" не является числом").arg(numberText));

    QString result;
    if (mode == 1 || mode == 3) {
        if (integerPart.isEmpty() || integerPart == u"0") {
            result = QStringLiteral("ноль");
        } else if (integerPart.size() > 18) {
            // The group words reach to quadrillions, which is 18 digits; a longer integer part is
            // left as digits.
            result = integerPart;
        } else {
            SpellState state;
            const int n = int(integerPart.size());
            for (int i = 0; i < n; ++i)
                result += spellDigit(integerPart[i].unicode() - u'0', n - i, mode, state);
        }
        if (hasFraction) {
            // The numerator as the digits themselves: a fraction may be longer
            // than any machine integer holds.
            QString numerator = fraction;
            // Leading zeros leave the numerator, but the denominator still counts the full length:
            // 2.05 gives "два и 5/100".
            while (numerator.size() > 1 && numerator.startsWith(u'0'))
                numerator.remove(0, 1);
            result = QStringLiteral("%1 и %2/1%3")
                         .arg(result.trimmed(), numerator, QString(fraction.size(), u'0'));
        }
    } else if (mode == 0) {
        // Kopecks are taken in decimal: a binary "× 100" would turn 0.07 into 7.000000000000001.
        const TBcd kopecks = TBcd::parse(QStringLiteral("0.") + fraction) * TBcd(100);
        // Fractions of a kopeck survive: 0.125 makes 12.5 kopecks, "двенадцать и 5/10". For 0.005
        // the "ноль и " is cut off below, leaving "5/10". The result needs the configured
        // separator, as the inner call looks for no other.
        QString kopeckText = NumberToWords(withSeparator(kopecks.toString()), 3);
        const QString zeroAnd = QStringLiteral("ноль и ");
        if (kopeckText.startsWith(zeroAnd))
            kopeckText.remove(0, zeroAnd.size());
        result = NumberToWords(integerPart, 1) + QStringLiteral(" руб. ") + kopeckText.trimmed() + QStringLiteral(" коп.");
    } else if (mode == 4) {
        // Digits past the second are cut, not rounded: 1.999 has 99 kopecks. Trailing zeros were
        // removed above, so 1.50 arrives as "5" and gets its zero back.
        QString kopecks = fraction.left(2);
        if (kopecks.isEmpty())
            kopecks = QStringLiteral("00");
        else if (kopecks.size() == 1)
            kopecks += u'0';
        result = NumberToWords(integerPart, 1) + roubleWord(integerPart) + u' ' + kopecks + kopeckWord(kopecks);
    }
    if (negative)
        result.prepend(QStringLiteral("- "));
    return result;
}

QString FormatAmount(int mode, const QString& prefix, const QString& suffix, double value)
{
    switch (mode) {
    case 0: {
        // Two decimals always end the text, so the last three characters are the separator and the
        // kopecks; the cuts below rely on this.
        const QString text = withSeparator(TBcd::fromDouble(value).toString(2));
        const QString integerPart = text.left(text.size() - 3);
        const QString kopecks = text.right(2);
        QString words = NumberToWords(integerPart, 1);
        if (!words.isEmpty())
            words[0] = words[0].toUpper();
        const QString padded = integerPart.rightJustified(2, u'0');
        return collapseBlanks(prefix + words + suffix + roubleWord(padded) + u' ' + kopecks + kopeckWord(kopecks) + u'.');
    }
    case 2: {
        // 12.34 is written "12-34", and a whole amount such as 12.00 as "12=". No words, prefix or
        // suffix are used in this mode.
        QString text = withSeparator(TBcd::fromDouble(value).toString(2));
        if (!text.endsWith(QStringLiteral("00")))
            text[text.size() - 3] = u'-';
        else
            text = text.left(text.size() - 3) + u'=';
        return collapseBlanks(text);
    }
    case 1:
    case 3: {
        // Rounding to 14 decimals drops the remainder of the binary form, which would otherwise be
        // spelt as a long fraction.
        const QString text = withSeparator(TBcd::fromDouble(value).round(14).toString());
        return collapseBlanks(prefix + NumberToWords(text, mode) + suffix);
    }
    default:
        return QString();
    }
}

QString BcdToText(const TBcd& value, int mode, const QString& prefix, const QString& suffix)
{
    // Checked here because NumberToWords would answer an unlisted mode with an empty text instead
    // of an error.
    if (mode != 0 && mode != 1 && mode != 3 && mode != 4)
        throw Exception(QStringLiteral("Для TBCD параметр [с] (формат) может принимать значение только 0, 1, 3 или 4."));
    return prefix + NumberToWords(withSeparator(value.toString()), mode) + suffix;
}

// An invalid date gives an empty text rather than an error.
QString DateToIsoXml(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return pad(date.year(), 4) + u'-' + pad(date.month(), 2) + u'-' + pad(date.day(), 2);
}

QString DateToIsoXml(const QDateTime& dateTime)
{
    return DateToIsoXml(dateTime.date());
}

// Whole seconds without a zone: milliseconds are dropped and the time is written as held, with no
// conversion. IsoXmlToDateTime reads this 19-character form back.
QString DateTimeToIsoXml(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QTime t = dateTime.time();
    return DateToIsoXml(dateTime.date()) + u'T' + pad(t.hour(), 2) + u':' + pad(t.minute(), 2) + u':' + pad(t.second(), 2);
}

QDate IsoXmlToDate(const QString& text)
{
    const auto n = text.size();
    // Three lengths are accepted: the bare date, the date with "Z" and the date with an offset. A
    // date with a time is refused. The zone does not move the day.
    const bool accepted = n == 10 || (n == 11 && text[10] == u'Z') || (n == 16 && isZoneOffsetAt(text, 10));
    int year = 0, month = 0, day = 0;
    if (!accepted || !readIsoDatePart(text, year, month, day))
        badIsoDate(text);
    return encodeDate(year, month, day, text);
}

QDateTime IsoXmlToDateTime(const QString& text)
{
    const int n = int(text.size());
    bool accepted = false;
    bool hasFraction = false;
    // The length alone selects the form: 19 is the bare date and time, 22 adds a point and two
    // digits, and each may be followed by "Z" (20, 23) or a zone offset (25, 28). Other lengths,
    // such as one with three fraction digits and an offset, are refused.
    switch (n) {
    case 19:
        accepted = true;
        break;
    case 22:
        accepted = hasFraction = true;
        break;
    case 20:
        accepted = text[19] == u'Z';
        break;
    case 23:
        accepted = hasFraction = text[22] == u'Z';
        break;
    case 25:
    case 28:
        accepted = isZoneOffsetAt(text, n - 6);
        hasFraction = n == 28;
        break;
    default:
        break;
    }
    // Indexing is within the text here: accepted is true only for 19 characters or more, and a
    // fraction means at least 22.
    accepted = accepted && text[10] == u'T' && text[13] == u':' && text[16] == u':'
               && (!hasFraction || text[19] == u'.');
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    if (!accepted || !readIsoDatePart(text, year, month, day) || !readNumber(text, 12, 2, hours)
        || !readNumber(text, 15, 2, minutes) || !readNumber(text, 18, 2, seconds)
        || (hasFraction && !readNumber(text, 21, 2, hundredths)))
        badIsoDate(text);
    const QDate date = encodeDate(year, month, day, text);
    // The two fraction digits are hundredths, so ".25" becomes 250 ms.
    return QDateTime(date, encodeTime(hours, minutes, seconds, hundredths * 10, text));
}

QDateTime StdTextToDateTime(const QString& dateFormat, const QString& text)
{
    // Eight characters of time and one before them; with exactly nine the date part is empty and
    // readDateInFormat refuses it.
    if (text.size() < 9)
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    const QString timeText = text.right(8);
    int parts[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Pairs are taken at offsets 0, 3 and 6; the characters between them are not looked at.
        // Trimming lets an hour padded with a blank, " 9:05:00", be read as 9.
        const QString part = timeText.mid(k * 3, 2);
        bool ok = false;
        parts[k] = part.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
    }
    // Leaves off the time and the one character before it: of the 19 characters of "05.03.2024
    // 10:20:30" the first 10 are the date.
    const QDate date = readDateInFormat(dateFormat, text.left(text.size() - 9));
    const QTime time(parts[0], parts[1], parts[2]);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(timeText));
    return QDateTime(date, time);
}

QDateTime TextToDateTimeFmt(const QString& dateFormat, const QString& text)
{
    return StdTextToDateTime(dateFormat, text);
}

// Positions count from 1 and anything lower is taken as 1; a position past the end gives an empty
// text.
QString StrFrom(const QString& text, int position)
{
    return text.mid(std::max(position, 1) - 1);
}

// The last comma or point is the decimal separator unless the same character occurs again further
// left. "1,234,567.89" gives "1234567.89" and "1,234,567" gives "1234567", but "1,234" gives
// "1.234" when the separator is a point. The text is not checked to be a number.
QString NormalizeNumberText(const QString& text, QChar decimalSeparator)
{
    QString s = text.trimmed();
    bool seenFirst = false;
    QChar remembered;
    qsizetype rememberedAt = -1;
    // From the right, so the candidate for the decimal separator is met first. Characters are
    // replaced one for one, with blanks for the unwanted ones, which keeps the remembered index
    // valid until all blanks are removed at the end.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c != u',' && c != u'.')
            continue;
        if (!seenFirst) {
            seenFirst = true;
            remembered = c;
            rememberedAt = i;
            s[i] = decimalSeparator;
            continue;
        }
        if (rememberedAt >= 0 && c == remembered) {
            // Met twice: it was a group separator, not the decimal one.
            s[rememberedAt] = u' ';
            rememberedAt = -1;
        }
        s[i] = u' ';
    }
    s.remove(u' ');
    return s;
}

// Uses a point whatever DecimalSeparator says. Fifteen significant digits hide binary noise, 0.1 +
// 0.2 gives "0.3", so reading the text back may not give the identical double.
QString FloatToStrDot(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e < 0)
        return s;
    // "1.5e-07" is written "1.5E-7", "1e+20" as "1E20".
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    if (negative || exponent.startsWith(u'+'))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return s.left(e) + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// Shifts each UTF-16 unit and wraps around at 65536, so a second call with the negated delta
// restores the text. For -128 there is no such delta, as 128 does not fit the type.
QString ShiftStr(const QString& text, qint8 delta)
{
    QString r = text;
    for (QChar& c : r)
        c = QChar(char16_t((c.unicode() + delta) & 0xFFFF));
    return r;
}

// Only the chosen kind of quote is doubled. CR and LF each become a blank, so a CR LF pair leaves
// two unless collapse is set, which also shortens runs of blanks that were in the text before.
QString EscapeQuotes(const QString& text, bool doubleQuotes, bool collapse)
{
    QString r = text;
    if (doubleQuotes)
        r.replace(u'"', QStringLiteral("\"\""));
    else
        r.replace(u'\'', QStringLiteral("''"));
    r.replace(u'\n', u' ');
    r.replace(u'\r', u' ');
    return collapse ? collapseBlanks(r) : r;
}

// Splits at the first occurrence: "a=b=c" at "=" gives "a" and "b=c". Without the character
// everything goes to tail. head must not be the same object as text, because it is written before
// tail is cut from text.
void SplitAtChar(const QString& text, QChar ch, QString& head, QString& tail)
{
    const qsizetype at = text.indexOf(ch);
    if (at < 0) {
        head.clear();
        tail = text;
        return;
    }
    head = text.left(at);
    tail = text.mid(at + 1);
}

// Quote characters inside a line are left as they are; a caller who needs them doubled does that
// first.
QString JoinStrings(const QStringList& lines, bool quote, QChar quoteChar, const QString& separator)
{
    QString r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            r += separator;
        if (quote)
            r += quoteChar + lines[i] + quoteChar;
        else
            r += lines[i];
    }
    return r;
}

QByteArray RemoveCharA(const QByteArray& text, char ch)
{
    QByteArray r;
    r.reserve(text.size());
    for (char c : text)
        if (c != ch)
            r += c;
    return r;
}

// Works on "name=value" lines, with names compared regardless of case. Since appended lines are
// searched too, for a name new to the destination but repeated in the source the last line wins
// with overwrite and the first without.
void MergeValues(QStringList& destination, const QStringList& source, bool overwrite)
{
    for (const QString& line : source) {
        const qsizetype eq = line.indexOf(u'=');
        // Lines without "=" or with nothing before it carry no name and are skipped.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        qsizetype found = -1;
        for (qsizetype i = 0; i < destination.size() && found < 0; ++i) {
            const qsizetype deq = destination[i].indexOf(u'=');
            if (deq > 0 && QStringView(destination[i]).left(deq).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0)
            destination.append(line);
        else if (overwrite)
            destination[found] = name + u'=' + line.mid(eq + 1);
    }
}

QString FormatTraceArgs(const QString& format, const QStringList& args)
{
    QVariantList values;
    values.reserve(args.size());
    for (const QString& arg : args)
        values.append(arg);
    return FormatText(format, values);
}

// A message already under way may still call the previous handler after this returns, so its
// userData has to outlive the change.
void SetTraceHandler(TTraceHandler handler, void* userData)
{
    std::lock_guard lock(g_traceMutex);
    g_processTrace = {handler, userData};
}

// Gives the process-wide hook even when the calling thread has its own. userData may be null if
// only the handler is wanted.
TTraceHandler GetTraceHandler(void** userData)
{
    std::lock_guard lock(g_traceMutex);
    if (userData)
        *userData = g_processTrace.userData;
    return g_processTrace.handler;
}

void SetThreadTraceHandler(TTraceHandler handler, void* userData)
{
    t_threadTrace = {handler, userData};
}

void SetTraceConsoleEcho(bool on)
{
    g_traceEcho = on;
}

bool TraceConsoleEcho()
{
    return g_traceEcho;
}

// The echo and the handler are independent: either, both or neither may be on. The handler
// receives the format and the arguments unformatted, so with the echo off no formatting is done
// here.
void TraceMessage(const QString& category, const QString& category2, int level, const QString& context, int argHigh,
                  const QStringList& args, const QString& format, const QString& moduleName)
{
    if (g_traceEcho) {
        QString message;
        try {
            // A format that does not fit its arguments must not stop the traced code, so the raw
            // format is shown instead. Other exceptions pass through to the caller.
            message = FormatTraceArgs(format, args);
        } catch (const EConvertError&) {
            message = QStringLiteral("Ошибка форматирования: ") + format;
        }
        const QString line = Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + u' ' + moduleName + u'\t'
                             + message + u'\n';
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    // Works on a copy, and the lock below ends with its block, so the handler runs unlocked and
    // may itself trace or install another handler.
    TraceHook hook = t_threadTrace;
    if (!hook.handler) {
        std::lock_guard lock(g_traceMutex);
        hook = g_processTrace;
    }
    if (hook.handler)
        hook.handler(hook.userData, category, category2, level, context, argHigh, args, format, moduleName);
}

// The category is passed for both category parameters, and argHigh is the index of the last
// argument: 2 for three arguments, -1 for none.
void TraceFmt(const QString& category, int level, const QString& moduleName, const QString& context,
              const QStringList& args, const QString& format)
{
    TraceMessage(category, category, level, context, int(args.size()) - 1, args, format, moduleName);
}

QString NewGuidString()
{
    // A random (version 4) UUID in the usual form; callers store and compare
    // it as it is, never with regard to case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
