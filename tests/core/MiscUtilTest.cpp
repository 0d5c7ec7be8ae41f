/*
 * Checks number spelling, amount formatting, ISO XML dates, text helpers and the trace hook. Most
 * tests run a table of inputs and expected results through one loop and stream the input, so a
 * failure names its row. The decimal separator, the clock and the trace handlers are state that
 * outlives a test, so guards and fixtures put them back. Where the wording of an error matters,
 * the call stands in a try block with ADD_FAILURE after it, because EXPECT_THROW would check only
 * the type. The trace tests collect the handler's calls in a global list and inspect it
 * afterwards.
 */
#include "core/text/Bcd.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/MiscUtil.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "QStringPrinter.h"

namespace {

// Expected texts with Cyrillic must pass through here: fromLatin1, which the tests use for plain
// ASCII, would turn each byte of a two-byte letter into a character of its own.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Puts the program's decimal separator back after a test that changes it.
class DecimalSeparatorGuard
{
public:
    // SetDecimalSeparator hands back the separator it replaces, so one call both saves the old
    // value and sets the new one.
    explicit DecimalSeparatorGuard(QChar separator) : m_previous(SetDecimalSeparator(separator)) {}
    // Runs also when an assertion or an exception ends the test early, so later tests that spell
    // "12.50" still find the dot.
    ~DecimalSeparatorGuard() { SetDecimalSeparator(m_previous); }

private:
    QChar m_previous;
};

// ---------------------------------------------------------------- NumberToWords

struct Words { const char* number; int mode; const char* words; };

TEST(MiscUtil, NumberToWordsInEveryMode)
{
    // Zero is spelt without the closing blank. This is why "двенадцать  руб." has two blanks, one
    // from the number and one before the unit, while "ноль руб." has one. Trailing zeros of a
    // fraction go before the denominator is chosen: 12.50 gives 5/10, not 50/100, and 0.000 has no
    // fraction left. Digits beyond the kopecks differ by mode: mode 0 spells 0.001 as 1/10 of a
    // kopeck, mode 4 cuts 1.123 to 12 kopecks. Mode 4 also declines its units, so 21 takes "рубль"
    // but 111 takes "рублей".
    const Words cases[] = {
        // Plain numbers: masculine (1) and feminine (3) units; every spelt number ends with a blank.
        {"21", 1, "двадцать один "},
        {"21", 3, "двадцать одна "},
        {"2", 1, "два "},
        {"2", 3, "две "},
        {"2000", 1, "две тысячи "},
        {"1000", 1, "одна тысяча "},
        {"3000", 1, "три тысячи "},
        {"5000", 1, "пять тысяч "},
        {"11000", 1, "одиннадцать тысяч "},
        {"100000", 1, "сто тысяч "},
        {"20000", 3, "двадцать тысяч "},
        {"1000000", 1, "один миллион "},
        {"2000000", 1, "два миллиона "},
        {"1001000", 1, "один миллион одна тысяча "},
        {"5000000000", 1, "пять миллиардов "},
        {"10", 1, "десять "},
        {"115", 1, "сто пятнадцать "},
        {"40", 1, "сорок "},
        {"999", 1, "девятьсот девяносто девять "},
        {"007", 1, "семь "},
        {"123456789012345678", 1,
         "сто двадцать три квадриллиона четыреста пятьдесят шесть триллионов семьсот восемьдесят девять "
         "миллиардов двенадцать миллионов триста сорок пять тысяч шестьсот семьдесят восемь "},
        {"0", 1, "ноль"},
        {"0.000", 1, "ноль"},
        {"-5", 1, "- пять "},
        // Fractions: the words of the integer part, then digits over a power of ten.
        {"12.50", 1, "двенадцать и 5/10"},
        {"0.05", 1, "ноль и 5/100"},
        {"1.5", 3, "одна и 5/10"},
        {"-2.25", 3, "- две и 25/100"},
        {"1.1234567890123456", 1, "один и 1234567890123456/10000000000000000"},
        // More than 18 integer digits come back as digits.
        {"1234567890123456789", 1, "1234567890123456789"},
        {"1234567890123456789.5", 1, "1234567890123456789 и 5/10"},
        // Mode 0: roubles and kopecks in words (kopecks feminine).
        {"0.5", 0, "ноль руб. пятьдесят коп."},
        {"0.07", 0, "ноль руб. семь коп."},
        {"12.5", 0, "двенадцать  руб. пятьдесят коп."},
        {"21.01", 0, "двадцать один  руб. одна коп."},
        {"2.02", 0, "два  руб. две коп."},
        {"100", 0, "сто  руб. ноль коп."},
        {"-1.10", 0, "- один  руб. десять коп."},
        {"0.001", 0, "ноль руб. 1/10 коп."},
        // Mode 4: roubles in words, kopecks in digits.
        {"12.5", 4, "двенадцать  рублей 50 копеек"},
        {"21", 4, "двадцать один  рубль 00 копеек"},
        {"111.01", 4, "сто одиннадцать  рублей 01 копейка"},
        {"0.5", 4, "ноль рублей 50 копеек"},
        {"0.07", 4, "ноль рублей 07 копеек"},
        {"2.03", 4, "два  рубля 03 копейки"},
        {"1.123", 4, "один  рубль 12 копеек"},
        {"-3.21", 4, "- три  рубля 21 копейка"},
    };
    // The numbers are ASCII and the words are not, hence the two conversions. The mode is streamed
    // as well, because the same number occurs under several modes.
    for (const auto& c : cases)
        EXPECT_EQ(NumberToWords(QString::fromLatin1(c.number), c.mode), U(c.words)) << c.number << " mode " << c.mode;
}

TEST(MiscUtil, NumberToWordsRejectsWhatIsNotANumber)
{
    // "12,5" fails only because the dot is the separator in force here; the next test shows the
    // same form accepted once the comma is set. A leading plus and an exponent are refused,
    // although a leading minus is allowed.
    for (const char* text : {"12,5", "1a", "1.2.3", "+5", "1e3"})
        EXPECT_THROW(NumberToWords(QString::fromLatin1(text), 1), EConvertError) << text;
}

TEST(MiscUtil, TheDecimalSeparatorOfTheSettingsIsUsed)
{
    // The comma stays in force to the end of the test, so all the assertions below run under it.
    DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(NumberToWords(QStringLiteral("12,50"), 1), U("двенадцать и 5/10"));
    EXPECT_EQ(NumberToWords(QStringLiteral("0,07"), 0), U("ноль руб. семь коп."));
    // The new separator replaces the dot and is not an addition to it.
    EXPECT_THROW(NumberToWords(QStringLiteral("12.5"), 1), EConvertError);
    // Mode 2 puts a hyphen between roubles and kopecks, so the setting must not show in its
    // result.
    EXPECT_EQ(FormatAmount(2, QString(), QString(), 1234.56), QStringLiteral("1234-56"));
    // A double has to become text before it is spelt. If that text were written with one separator
    // and read with another, this call would throw instead of giving words.
    EXPECT_EQ(FormatAmount(1, QString(), QString(), 12.5), U("двенадцать и 5/10"));
    // TBcd::parse still takes the dot while the comma is set, and the spelling of the parsed value
    // must not stumble over the difference.
    EXPECT_EQ(BcdToText(TBcd::parse(QStringLiteral("0.07")), 0, QString(), QString()), U("ноль руб. семь коп."));
    // FloatToStrDot writes "." whatever the settings say.
    EXPECT_EQ(FloatToStrDot(2.5), QStringLiteral("2.5"));
}

// ---------------------------------------------------------------- amounts

struct Amount { int mode; const char* prefix; const char* suffix; double value; const char* text; };

TEST(MiscUtil, FormatAmountInEveryMode)
{
    // Mode 0 starts with a capital, ends with a full stop and folds runs of blanks; its suffix
    // goes between the number and the word for roubles. The nearest double to 1.005 lies just
    // below it, yet 01 kopeck is expected, so rounding must follow the decimal text and not the
    // binary value. Likewise 0.1 + 0.2, which is slightly more than 0.3, must come out as 3/10.
    // Mode 2 ignores prefix and suffix and closes a whole amount with "=". Modes 4 and 5 give an
    // empty text, not an error.
    const Amount cases[] = {
        {0, "", "", 1.01, "Один рубль 01 копейка."},
        {0, "", "", 0.07, "Ноль рублей 07 копеек."},
        {0, "", "", 11, "Одиннадцать рублей 00 копеек."},
        {0, "", "", 1234.56, "Одна тысяча двести тридцать четыре рубля 56 копеек."},
        {0, "", "", 1.005, "Один рубль 01 копейка."},
        {0, "Итого:  ", " (сумма)", 21.5, "Итого: Двадцать один (сумма) рубль 50 копеек."},
        {2, "x", "y", 1234.56, "1234-56"},
        {2, "", "", 1234, "1234="},
        {2, "", "", 1234.5, "1234-50"},
        {2, "", "", 0.07, "0-07"},
        {1, "", "", 12.5, "двенадцать и 5/10"},
        {1, "(", ")", 21, "(двадцать один )"},
        {1, "", "", 0.1 + 0.2, "ноль и 3/10"},
        {3, "", "", 0.07, "ноль и 7/100"},
        {3, "", "", 2, "две "},
        {4, "", "", 12.5, ""},
        {5, "a", "b", 1, ""},
    };
    // The mode numbers here are not those of NumberToWords: mode 0 writes kopecks in digits here
    // and in words there, and feminine units are mode 3 in both.
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmount(c.mode, U(c.prefix), U(c.suffix), c.value), U(c.text)) << c.value << " mode " << c.mode;
}

TEST(MiscUtil, BcdToTextSpellsTheExactValue)
{
    // Twenty integer digits are more than a double can hold exactly, so a detour through double
    // would change the last ones. They also exceed the 18 digits that are spelt, so the roubles
    // stay in digits while the kopecks are still put in words.
    const TBcd big = TBcd::parse(QStringLiteral("12345678901234567890.07"));
    EXPECT_EQ(BcdToText(big, 0, QString(), QString()), U("12345678901234567890 руб. семь коп."));
    // Prefix and suffix enclose the whole text here, unlike mode 0 of FormatAmount, where the
    // suffix precedes the rouble word. No capital and no full stop are added either.
    EXPECT_EQ(BcdToText(TBcd::parse(QStringLiteral("0.07")), 4, QStringLiteral("<"), QStringLiteral(">")),
              U("<ноль рублей 07 копеек>"));
    // The spelt number brings its own closing blank, so the suffix is given without a leading one.
    EXPECT_EQ(BcdToText(TBcd(21), 3, QString(), QStringLiteral("шт.")), U("двадцать одна шт."));
    EXPECT_EQ(BcdToText(TBcd::parse(QStringLiteral("12.50")), 1, QString(), QString()), U("двенадцать и 5/10"));
    // Mode 2 is valid for FormatAmount but refused here, and an unknown mode raises an error
    // instead of giving an empty text.
    for (int mode : {2, 5, -1}) {
        try {
            BcdToText(TBcd(1), mode, QString(), QString());
            ADD_FAILURE() << "mode " << mode << " accepted";
        } catch (const Exception& e) {
            // The handler catches the base Exception, so this comparison of the message is what
            // pins the error down.
            EXPECT_EQ(e.message(), U("Для TBCD параметр [с] (формат) может принимать значение только 0, 1, 3 или 4."));
        }
    }
}

// ---------------------------------------------------------------- ISO XML dates

TEST(MiscUtil, DatesAreWrittenInIsoXmlForm)
{
    // The 450 milliseconds are there to show that the written form drops them: the text ends at
    // the seconds.
    const QDateTime t(QDate(2019, 5, 1), QTime(7, 8, 9, 450));
    EXPECT_EQ(DateToIsoXml(t), QStringLiteral("2019-05-01"));
    // The year is padded to four digits, so year 33 becomes 0033; the readers below expect that
    // fixed width.
    EXPECT_EQ(DateToIsoXml(QDate(33, 1, 2)), QStringLiteral("0033-01-02"));
    EXPECT_EQ(DateTimeToIsoXml(t), QStringLiteral("2019-05-01T07:08:09"));
    EXPECT_EQ(DateTimeToIsoXml(QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59))), QStringLiteral("2020-12-31T23:59:59"));
    // An invalid date is written as an empty text without an error. The way back is not
    // symmetrical, because the readers refuse an empty text.
    EXPECT_EQ(DateToIsoXml(QDate()), QString());
    EXPECT_EQ(DateTimeToIsoXml(QDateTime()), QString());
    // A round trip holds for whole seconds only, since the writer leaves out the milliseconds.
    EXPECT_EQ(IsoXmlToDateTime(DateTimeToIsoXml(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)))),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
}

TEST(MiscUtil, IsoXmlToDateAcceptsItsForms)
{
    // A zone is checked for form but does not move the date: Z, +03:00 and -05:00 all leave 1 May.
    // Slashes may stand in place of both hyphens.
    const char* accepted[] = {"2019-05-01", "2019-05-01Z", "2019-05-01+03:00", "2019-05-01-05:00", "2019/05/01"};
    for (const char* text : accepted)
        EXPECT_EQ(IsoXmlToDate(QString::fromLatin1(text)), QDate(2019, 5, 1)) << text;
}

TEST(MiscUtil, IsoXmlToDateRejectsOtherForms)
{
    // Widths are fixed, so "2019-5-1" fails for its missing zeros and "+0300" for its missing
    // colon. Nothing may follow a complete form, which rules out a bare "T" and a third part of
    // the offset.
    const char* rejected[] = {"01.05.2019", "2019-5-1", "", "2019-05-01T", "2019-05-01Y", "2019-05-01+0300",
                              "2019-05-01 03:00", "2019-05-0a", "20x9-05-01", "2019-05-01+03:00:00"};
    for (const char* text : rejected) {
        try {
            IsoXmlToDate(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            // The message quotes the whole input as it was passed in, and not just the part that
            // failed.
            EXPECT_EQ(e.message(), U("Некорректный формат для даты ISO XML \"%1\"").arg(QString::fromLatin1(text)));
        }
    }
}

// Expected time of day; the date is 2019-05-01 in each row, so the struct has no field for it.
struct IsoDateTime { const char* text; int hour, minute, second, ms; };

TEST(MiscUtil, IsoXmlToDateTimeAcceptsItsForms)
{
    // The two fraction digits are hundredths of a second: .45 is 450 ms and .07 is 70 ms, not 7.
    // The zone is dropped without any shift, so 10:20:30+03:00 stays 10:20:30.
    const IsoDateTime cases[] = {
        {"2019-05-01T10:20:30", 10, 20, 30, 0},         {"2019-05-01T10:20:30Z", 10, 20, 30, 0},
        {"2019-05-01T10:20:30.45", 10, 20, 30, 450},    {"2019-05-01T10:20:30.45Z", 10, 20, 30, 450},
        {"2019-05-01T10:20:30+03:00", 10, 20, 30, 0},   {"2019-05-01T10:20:30-05:00", 10, 20, 30, 0},
        {"2019-05-01T10:20:30.07+03:00", 10, 20, 30, 70}, {"2019-05-01T00:00:00", 0, 0, 0, 0},
        {"2019-05-01T23:59:59.99", 23, 59, 59, 990},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoXmlToDateTime(QString::fromLatin1(c.text)), QDateTime(QDate(2019, 5, 1), QTime(c.hour, c.minute, c.second, c.ms)))
            << c.text;
}

TEST(MiscUtil, IsoXmlToDateTimeRejectsOtherForms)
{
    // A date alone or a time without seconds is not enough for this reader, and a single fraction
    // digit is refused too. In an offset both the sign and the colon are checked, so "*03:00" and
    // "+03-00" fail.
    const char* rejected[] = {
        "2019-05-01T10:20:30.450",    // three-digit fraction without a zone
        "2019-05-01",                 "2019-05-01T10:20",         "2019-05-01T10:20:30.4",
        "2019-05-01T10:20:30+0300",   "2019-05-01T10:20:30.45+0300", "2019-05-01T10:20:30*03:00",
        "2019-05-01T10:20:30+03-00",  "2019-05-01T1a:20:30",      "2019-05-01T10:20:30.4x",
        "2019-05-01T10:20:30Y",       "",
    };
    for (const char* text : rejected) {
        try {
            IsoXmlToDateTime(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), U("Некорректный формат для даты ISO XML \"%1\"").arg(QString::fromLatin1(text)));
        }
    }
}

// Only the written forms are read: a letter where a separator stands, or letters
// in the zone offset, is not a date of the exchange XML.
TEST(MiscUtil, IsoXmlDatesTestTheirSeparatorsAndZoneOffsets)
{
    // Both separators of a date must be the same, so "2021-03/05" fails although pure hyphens and
    // pure slashes pass. Offsets are range-checked: 24 hours and 60 minutes are each one too many.
    const char* dates[] = {"2021x03y05", "2021-03/05", "2021 03 05", "2021-03-05+zz:zz", "2021-03-05+03:6x",
                           "2021-03-05+24:00", "2021-03-05-03:60"};
    const char* dateTimes[] = {"2021x03y05T10:20:30", "2021-03-05x10:20:30", "2021-03-05T10x20y30",
                               "2021-03-05T10:20:30x45", "2021-03-05T10:20:30+zz:zz", "2021-03-05T10:20:30.45-zz:zz",
                               "2021-03-05 10:20:30", "2021-03-05T10:20:30+99:00"};
    // Taking the reader as a parameter lets both functions share one check of type and message.
    // The small lambdas passed in below drop the returned date.
    const auto rejects = [](const char* text, const std::function<void(const QString&)>& read) {
        try {
            read(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), U("Некорректный формат для даты ISO XML \"%1\"").arg(QString::fromLatin1(text)));
        }
    };
    for (const char* text : dates)
        rejects(text, [](const QString& t) { IsoXmlToDate(t); });
    for (const char* text : dateTimes)
        rejects(text, [](const QString& t) { IsoXmlToDateTime(t); });
    // These two guard against rejecting too much: half-hour offsets, an offset of 14 hours and
    // slashes before a time remain valid, and the offset still leaves the value unmoved.
    EXPECT_EQ(IsoXmlToDate(QStringLiteral("2021-03-05-12:30")), QDate(2021, 3, 5));
    EXPECT_EQ(IsoXmlToDateTime(QStringLiteral("2021/03/05T10:20:30+14:00")), QDateTime(QDate(2021, 3, 5), QTime(10, 20, 30)));
}

TEST(MiscUtil, ImpossibleIsoDatesRaiseTheirOwnError)
{
    // These have the right form but name no day in the calendar, so their message differs from the
    // one for a wrong form. QDate knows no year 0, which makes 0000-01-01 impossible too.
    const char* impossible[] = {"2019-02-30", "2019-13-01", "0000-01-01", "2019-00-10"};
    for (const char* text : impossible) {
        try {
            IsoXmlToDate(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            // Only the beginning is compared, so the wording after the quoted text may change
            // without breaking the test.
            EXPECT_TRUE(e.message().startsWith(U("Недопустимая дата \"%1\"").arg(QString::fromLatin1(text))))
                << e.what();
        }
    }
    // 2019 is not a leap year, so the date part fails before the time can matter.
    EXPECT_THROW(IsoXmlToDateTime(QStringLiteral("2019-02-29T10:00:00")), EConvertError);
    // ISO 8601 has known 24:00:00 as the end of a day, but QTime stops at 23:59:59.999, so this
    // reader reports an invalid time.
    try {
        IsoXmlToDateTime(QStringLiteral("2019-05-01T24:00:00"));
        ADD_FAILURE() << "hour 24 accepted";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().startsWith(U("Недопустимое время \"2019-05-01T24:00:00\""))) << e.what();
    }
}

struct StdText { const char* format; const char* text; int y, m, d, hh, mm, ss; };

TEST(MiscUtil, StdTextToDateTimeReadsDateInFormatAndTime)
{
    // Fixes today in 2025, because two-digit years are resolved against the clock and the rows
    // below would otherwise change their meaning as time passes. The clock is declared before its
    // scope object and is therefore destroyed after it.
    ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    ScopedClock scoped(clock);
    // Here "mm" in the format is the month, and upper-case letters mean the same as lower-case
    // ones. Day and month may lack their leading zero, and either a blank or a "T" may precede the
    // time. With today in 2025 the years run from 1975 to 2074: 74 is 49 years ahead and stays in
    // this century, while 75 would be 50 ahead and falls back to 1975.
    const StdText cases[] = {
        {"yyyy-mm-dd", "2019-05-01 10:20:30", 2019, 5, 1, 10, 20, 30},
        {"dd.mm.yyyy", "01.05.2019 10:20:30", 2019, 5, 1, 10, 20, 30},
        {"dd.mm.yyyy", "1.5.2019T00:00:00", 2019, 5, 1, 0, 0, 0},
        {"dd.mm.yy", "01.05.19 23:59:59", 2019, 5, 1, 23, 59, 59},
        {"dd.mm.yy", "01.05.80 00:00:00", 1980, 5, 1, 0, 0, 0},
        // Two-digit years fall within 50 years of today (2025 here).
        {"dd.mm.yy", "31.12.74 00:00:01", 2074, 12, 31, 0, 0, 1},
        {"dd.mm.yy", "01.01.75 00:00:01", 1975, 1, 1, 0, 0, 1},
        {"DD/MM/YYYY", "29/02/2024 01:02:03", 2024, 2, 29, 1, 2, 3},
    };
    for (const auto& c : cases) {
        const QDateTime expected(QDate(c.y, c.m, c.d), QTime(c.hh, c.mm, c.ss));
        EXPECT_EQ(StdTextToDateTime(QString::fromLatin1(c.format), QString::fromLatin1(c.text)), expected) << c.text;
        // Both functions must agree on these rows, so a change to the parsing of one has to be
        // carried over to the other.
        EXPECT_EQ(TextToDateTimeFmt(QString::fromLatin1(c.format), QString::fromLatin1(c.text)), expected) << c.text;
    }
}

struct BadStdText { const char* format; const char* text; const char* message; };

TEST(MiscUtil, StdTextToDateTimeRejectsBadDatesAndTimes)
{
    // The message names the piece that failed: the date part, the single field "1a", or the time
    // as a whole. A text with no date part at all is quoted in full as a bad date and time.
    const BadStdText cases[] = {
        {"dd.mm.yyyy", "32.05.2019 10:20:30", "'32.05.2019' is not a valid date"},
        {"dd.mm.yyyy", "01-05 10:20:30", "'01-05' is not a valid date"},
        {"dd.mm.yyyy", "01.05.2019x 10:20:30", "'01.05.2019x' is not a valid date"},
        {"dd.mm.yyyy", "01.05.2019 1a:20:30", "'1a' is not a valid integer value"},
        {"dd.mm.yyyy", "01.05.2019 25:00:00", "'25:00:00' is not a valid time"},
        {"dd.mm.yyyy", "10:20:30", "'10:20:30' is not a valid date and time"},
    };
    for (const auto& c : cases) {
        try {
            StdTextToDateTime(QString::fromLatin1(c.format), QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}

// ---------------------------------------------------------------- texts

struct Normalize { const char* text; char separator; const char* normalized; };

TEST(MiscUtil, NormalizeNumberTextKeepsOnlyTheDecimalSeparator)
{
    // A separator that occurs once is the decimal one, so "12,5" gives 12.5. One that repeats is
    // grouping and disappears, so "1,234,567" gives 1234567. When both kinds occur, the last one
    // is the decimal separator, so "1.234,56" gives 1234.56. Blanks are removed wherever they
    // stand.
    const Normalize cases[] = {
        {"1,234,567", '.', "1234567"},       {"1.234,56", '.', "1234.56"},     {"1,234.56", '.', "1234.56"},
        {" 12,5 ", '.', "12.5"},             {"12.5", ',', "12,5"},            {"1 234 567,89", '.', "1234567.89"},
        {"1.234.567,89", '.', "1234567.89"}, {"1,234,567,890", '.', "1234567890"}, {"1,234,567.5", '.', "1234567.5"},
        {"-0,5", '.', "-0.5"},               {"", '.', ""},                    {"100", '.', "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeNumberText(QString::fromLatin1(c.text), QChar(c.separator)), QString::fromLatin1(c.normalized))
            << c.text;
}

struct FloatText { double value; const char* text; };

TEST(MiscUtil, FloatToStrDotWritesTheGeneralForm)
{
    // At most 15 significant digits are written. That turns 0.1 + 0.2 into 0.3 and rounds the
    // 16-digit 1234567890123456 to 1.23456789012346E15, while 15 digits still appear in plain
    // form. The exponent has no plus sign and no padding.
    const FloatText cases[] = {
        {1.5, "1.5"},         {0.07, "0.07"},       {100, "100"},  {-2.25, "-2.25"}, {0.1 + 0.2, "0.3"},
        {0, "0"},             {1e20, "1E20"},       {1.5e-7, "1.5E-7"}, {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"}, {0.0001, "0.0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrDot(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(MiscUtil, ShiftStrIsUndoneByTheNegatedDelta)
{
    // The last three characters lie at the ends of the 16-bit range, so positive and negative
    // shifts both have to wrap round there and back.
    const QString text = U("Пароль: p@ss") + QChar(0x0001) + QChar(0xFFFF) + QChar(0x0000);
    // -128 is left out because its negation does not fit into a qint8: it would become -128 again
    // and shift further instead of back.
    for (int delta : {1, 5, -7, 127, -127}) {
        const QString shifted = ShiftStr(text, qint8(delta));
        EXPECT_NE(shifted, text) << delta;
        EXPECT_EQ(ShiftStr(shifted, qint8(-delta)), text) << delta;
    }
    EXPECT_EQ(ShiftStr(QStringLiteral("AB"), 1), QStringLiteral("BC"));
    // Wrapping runs through the full 16 bits: one past 0xFFFF is 0x0000, and the next line goes
    // the other way.
    EXPECT_EQ(ShiftStr(QString(QChar(0xFFFF)), 1), QString(QChar(0x0000)));
    EXPECT_EQ(ShiftStr(QString(QChar(0x0000)), -1), QString(QChar(0xFFFF)));
}

struct Escape { const char* text; bool doubleQuotes; bool collapse; const char* escaped; };

TEST(MiscUtil, EscapeQuotesDoublesOneKindAndFlattensLines)
{
    // The first flag chooses which kind of quote is doubled, and the other kind is left alone. A
    // carriage return and a line feed each become one blank, so a line end gives two blanks unless
    // collapsing folds them into one.
    const Escape cases[] = {
        {"O'Brien", false, false, "O''Brien"},
        {"say \"hi\"", true, false, "say \"\"hi\"\""},
        {"a'b\"c", true, false, "a'b\"\"c"},
        {"a'b\"c", false, false, "a''b\"c"},
        {"line1\r\nline2", false, false, "line1  line2"},
        {"line1\r\nline2", false, true, "line1 line2"},
        {"a    b", false, true, "a b"},
        {"a    b", false, false, "a    b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeQuotes(QString::fromLatin1(c.text), c.doubleQuotes, c.collapse), QString::fromLatin1(c.escaped)) << c.text;
}

struct Split { const char* text; const char* head; const char* tail; };

// Lock ids, temporary names and conversation ids take it: fresh each time,
// in the usual lower-case form without braces.
TEST(MiscUtil, NewGuidStringIsFreshAndLowerCase)
{
    // The anchors matter: without them a GUID in braces would still match by its inner part.
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"));
    const QString first = NewGuidString();
    const QString second = NewGuidString();
    EXPECT_NE(first, second);
    for (const QString& guid : {first, second})
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
}

TEST(MiscUtil, SplitAtCharSplitsAtTheFirstOccurrence)
{
    // A text without the separator goes entirely to the tail and leaves the head empty, so
    // "novalue" counts as a value without a key. Only the first "=" splits, and later ones stay in
    // the tail.
    const Split cases[] = {
        {"key=value", "key", "value"}, {"a=b=c", "a", "b=c"}, {"novalue", "", "novalue"},
        {"=x", "", "x"},               {"x=", "x", ""},       {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both start with a stale text, so an output that the function forgot to set would show up
        // as "old" in the rows that expect an empty part.
        QString head = QStringLiteral("old"), tail = QStringLiteral("old");
        SplitAtChar(QString::fromLatin1(c.text), u'=', head, tail);
        EXPECT_EQ(head, QString::fromLatin1(c.head)) << c.text;
        EXPECT_EQ(tail, QString::fromLatin1(c.tail)) << c.text;
    }
}

TEST(MiscUtil, JoinStringsStrFromAndRemoveCharA)
{
    const QStringList lines{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(JoinStrings(lines, true, u'\'', QStringLiteral(", ")), QStringLiteral("'a', 'b'"));
    EXPECT_EQ(JoinStrings(lines, false, u'\'', QStringLiteral(";")), QStringLiteral("a;b"));
    EXPECT_EQ(JoinStrings(QStringList(), true, u'"', QStringLiteral(",")), QString());
    // Positions count from 1, so 3 starts at "c". Zero is treated like 1, and a start past the end
    // gives an empty text.
    EXPECT_EQ(StrFrom(QStringLiteral("abcdef"), 3), QStringLiteral("cdef"));
    EXPECT_EQ(StrFrom(QStringLiteral("abcdef"), 1), QStringLiteral("abcdef"));
    EXPECT_EQ(StrFrom(QStringLiteral("abcdef"), 0), QStringLiteral("abcdef"));
    EXPECT_EQ(StrFrom(QStringLiteral("abc"), 9), QString());
    EXPECT_EQ(RemoveCharA(QByteArray("a-b--c-"), '-'), QByteArray("abc"));
    // The byte 0xE0 is negative where char is signed, so the comparison must treat the text and
    // the searched character alike.
    EXPECT_EQ(RemoveCharA(QByteArray("\xe0\xe1\xe0"), '\xe0'), QByteArray("\xe1"));
}

class MiscUtilMergeValues : public ::testing::Test
{
protected:
    // The source below tries one case per entry: a name that differs only in case, a new name, an
    // entry with no name, one with no "=" and one with an empty value.
    QStringList destination{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("plain")};
    const QStringList source{QStringLiteral("b=20"), QStringLiteral("C=3"), QStringLiteral("=skip"),
                             QStringLiteral("noeq"), QStringLiteral("A=")};
};

TEST_F(MiscUtilMergeValues, WithoutOverwriteOnlyMissingNamesAreAdded)
{
    MergeValues(destination, source, false);
    // "b=20" is not added, because names match regardless of case and B already exists. New names
    // go to the end, after "plain", which has no name and stays where it was.
    EXPECT_EQ(destination, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("plain"), QStringLiteral("C=3")}));
}

TEST_F(MiscUtilMergeValues, WithOverwriteEveryNamedValueIsTaken)
{
    MergeValues(destination, source, true);
    // The whole entry is replaced in its old place, so the name takes the spelling of the source
    // ("b") and an empty value wins over "1". Entries without a name or without "=" are still
    // skipped.
    EXPECT_EQ(destination, (QStringList{QStringLiteral("A="), QStringLiteral("b=20"), QStringLiteral("plain"), QStringLiteral("C=3")}));
}

struct TraceFormat { const char* format; QStringList args; const char* text; };

TEST(MiscUtil, FormatTraceArgsFillsTextDirectives)
{
    // In "%1:s %0:s %s" the last directive continues after the explicit index 0 and so takes
    // argument 1, giving "b a b". A width pads on the left unless a minus is given, a precision
    // cuts the text, and surplus arguments are ignored.
    const TraceFormat cases[] = {
        {"%s and %s", {"a", "b"}, "a and b"}, {"%1:s %0:s %s", {"a", "b"}, "b a b"}, {"%-4s|", {"ab"}, "ab  |"},
        {"%4s|", {"ab"}, "  ab|"},           {"%.2s", {"abcdef"}, "ab"},            {"100%%", {}, "100%"},
        {"plain", {"unused"}, "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTraceArgs(QString::fromLatin1(c.format), c.args), QString::fromLatin1(c.text)) << c.format;
    // Every argument is a text: a directive of another kind fails, as does a missing argument.
    for (const char* bad : {"%d", "%s %s", "50%", "%x"})
        EXPECT_THROW(FormatTraceArgs(QString::fromLatin1(bad), {QStringLiteral("1")}), EConvertError) << bad;
}

// ---------------------------------------------------------------- trace hook

struct TraceCall {
    void* userData;
    QString category, category2;
    int level;
    QString context;
    // Index of the last argument, not a count: 0 for one argument and -1 for none.
    int argHigh;
    QStringList args;
    QString format, moduleName;
};

// A trace handler is a plain function pointer and cannot carry a list of its own, hence the
// global. It has no lock, so calls from several threads must not overlap.
std::vector<TraceCall> g_calls;

void recordTrace(void* userData, const QString& category, const QString& category2, int level, const QString& context,
                 int argHigh, const QStringList& args, const QString& format, const QString& moduleName)
{
    // The braces fill TraceCall by position, so the order of its fields and this list have to
    // change together.
    g_calls.push_back({userData, category, category2, level, context, argHigh, args, format, moduleName});
}

// Leaves the process-wide hook as it found it and this thread without a handler.
class MiscUtilTraceHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returns the handler and stores its data pointer in the argument; both are needed to
        // reinstall it later.
        m_previous = GetTraceHandler(&m_previousData);
        // The list outlives the fixture, so calls left by the previous test have to be dropped
        // here.
        g_calls.clear();
    }
    void TearDown() override
    {
        // Also needed because the tests register addresses of fixture members, which cease to
        // exist soon after this.
        SetTraceHandler(m_previous, m_previousData);
        SetThreadTraceHandler(nullptr, nullptr);
        SetTraceConsoleEcho(false);
    }
    // Only the addresses serve, as user data that tells the two registrations apart; the numbers
    // are not read.
    int processTag = 1, threadTag = 2;

private:
    TTraceHandler m_previous = nullptr;
    void* m_previousData = nullptr;
};

TEST_F(MiscUtilTraceHook, TraceFmtReachesTheProcessHandlerWithTheCategoryTwice)
{
    SetTraceHandler(recordTrace, &processTag);
    void* data = nullptr;
    EXPECT_EQ(GetTraceHandler(&data), &recordTrace);
    EXPECT_EQ(data, &processTag);

    TraceFmt(QStringLiteral("VCERT"), 5, QStringLiteral("mod"), QStringLiteral("ctx"), {QStringLiteral("x")}, QStringLiteral("v=%s"));
    // The handler gets the format unexpanded. Expanding "100%" would fail on the unfinished
    // directive, so this call would not arrive intact if TraceFmt formatted first.
    TraceFmt(QStringLiteral("VCERT"), 5, QStringLiteral("mod"), QString(), {}, QStringLiteral("100%"));
    // Must be an ASSERT, since the lines below index the list.
    ASSERT_EQ(g_calls.size(), 2u);
    const TraceCall& c = g_calls[0];
    EXPECT_EQ(c.userData, &processTag);
    EXPECT_EQ(c.category, QStringLiteral("VCERT"));
    EXPECT_EQ(c.category2, QStringLiteral("VCERT"));
    EXPECT_EQ(c.level, 5);
    EXPECT_EQ(c.context, QStringLiteral("ctx"));
    EXPECT_EQ(c.argHigh, 0);
    EXPECT_EQ(c.args, QStringList{QStringLiteral("x")});
    EXPECT_EQ(c.format, QStringLiteral("v=%s"));
    EXPECT_EQ(c.moduleName, QStringLiteral("mod"));
    EXPECT_EQ(g_calls[1].argHigh, -1);
}

TEST_F(MiscUtilTraceHook, TheThreadHandlerTakesPrecedenceInItsThreadOnly)
{
    SetTraceHandler(recordTrace, &processTag);
    SetThreadTraceHandler(recordTrace, &threadTag);
    TraceMessage(QStringLiteral("A"), QStringLiteral("B"), 1, QString(), -1, {}, QStringLiteral("here"), QString());
    // This thread has set no handler of its own, so its message has to fall back to the
    // process-wide one.
    std::thread other([] {
        TraceMessage(QStringLiteral("A"), QStringLiteral("B"), 1, QString(), -1, {}, QStringLiteral("there"), QString());
    });
    // The list may be read only after the join, because the other thread appends to it without a
    // lock.
    other.join();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].userData, &threadTag);
    EXPECT_EQ(g_calls[0].category2, QStringLiteral("B"));
    EXPECT_EQ(g_calls[1].userData, &processTag);
    EXPECT_EQ(g_calls[1].format, QStringLiteral("there"));
}

TEST_F(MiscUtilTraceHook, WithoutHandlersNothingIsCalled)
{
    SetTraceHandler(nullptr, nullptr);
    TraceFmt(QStringLiteral("A"), 1, QString(), QString(), {}, QStringLiteral("lost"));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MiscUtilTraceHook, ConsoleEchoWritesTimeModuleAndMessage)
{
    // With no handler installed, the echo must work by itself.
    SetTraceHandler(nullptr, nullptr);
    ManualClock clock(QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30)));
    ScopedClock scoped(clock);
    SetTraceConsoleEcho(true);
    EXPECT_TRUE(TraceConsoleEcho());
    testing::internal::CaptureStdout();
    TraceFmt(QStringLiteral("VCERT"), 5, QStringLiteral("модуль"), QString(), {QStringLiteral("1")}, QStringLiteral("шаг %s"));
    // The argument is a text, so "%d" cannot be filled. Tracing must not throw at its caller; the
    // raw format is printed behind an error note instead.
    TraceFmt(QStringLiteral("VCERT"), 5, QStringLiteral("m"), QString(), {QStringLiteral("1")}, QStringLiteral("bad %d"));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(out, U("01.05.2019 10:20:30 модуль\tшаг 1\n01.05.2019 10:20:30 m\tОшибка форматирования: bad %d\n"));
}

} // namespace
