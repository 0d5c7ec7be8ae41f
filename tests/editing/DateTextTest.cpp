// Reading a typed date and writing it into a field, without a window.
#include "editing/controls/DateText.h"

#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Checks the functions that read, translate and write typed dates. Today, the two-digit-year basis
// and the layout are passed in as arguments, so no clock or locale needs to be set up. A table of
// texts covers the parser, which returns no value for a wrong date. A helper then puts texts
// through a one-field dataset, where DateTextFieldValue combines the new date with the stored
// value and throws EConvertError for a wrong one.
const QString kDotted = QStringLiteral("dd.MM.yyyy");

QDate Day(int year, int month, int day)
{
    return QDate(year, month, day);
}

TEST(DateText, ParsesTypedDates)
{
    // The tests for a missing month or year depend on these days. On 15 March 2025 a lone 15 is
    // today, while 16 is still ahead and becomes 16 February.
    const QDate midMarch = Day(2025, 3, 15);
    const QDate earlyJanuary = Day(2025, 1, 10);
    // In a leap year a lone 29 on 15 March falls back to 29 February 2024; in 2025 the same text
    // is refused, because the fallback goes back one month and no further.
    const QDate leapMarch = Day(2024, 3, 15);
    const QDate refused;
    const struct
    {
        const char* text;
        QDate today;
        QDate expected; // invalid: refused
        // Two-digit years up to and including the basis belong to the 2000s, higher ones to the
        // 1900s: with 50, 45 gives 2045 and 51 gives 1951. A year word of three or more digits is
        // not shifted, so 030 is the year 30.
        int basis = DefaultTwoDigitYearBasis;
        // The format decides which word is the day, month or year, not which separators are
        // accepted: 24.2.1 reads as 1 February 2024 under yyyy-MM-dd. With a day and a month only,
        // the months alone are compared, so on 10 March 15.03 stays in 2025 although that day is
        // still to come.
        QString format = kDotted;
    } cases[] = {
        // Two-digit years around the basis; longer year words stand as typed.
        {"5.3.24", midMarch, Day(2024, 3, 5)},
        {"5.3.31", midMarch, Day(1931, 3, 5)},
        {"30.06.30", midMarch, Day(2030, 6, 30)},
        {"30.06.31", midMarch, Day(1931, 6, 30)},
        {"01.02.00", midMarch, Day(2000, 2, 1)},
        {"5.3.030", midMarch, Day(30, 3, 5)},
        {"30.06.0031", midMarch, Day(31, 6, 30)},
        {"5.3.45", midMarch, Day(2045, 3, 5), 50},
        {"5.3.51", midMarch, Day(1951, 3, 5), 50},
        // Every typed separator splits the words.
        {"01/02/24", midMarch, Day(2024, 2, 1)},
        {"1-2-2024", midMarch, Day(2024, 2, 1)},
        {"1 2,2024", midMarch, Day(2024, 2, 1)},
        {"1\\2\\2024", midMarch, Day(2024, 2, 1)},
        {"  7..8..2023 ", midMarch, Day(2023, 8, 7)},
        // The mask's underscores count as nothing typed.
        {"05.__.____", midMarch, Day(2025, 3, 5)},
        // A day alone: this month from today's day on, else the month before.
        {"15", midMarch, Day(2025, 3, 15)},
        {"16", midMarch, Day(2025, 2, 16)},
        {"10", earlyJanuary, Day(2025, 1, 10)},
        {"11", earlyJanuary, Day(2024, 12, 11)},
        {"29", leapMarch, Day(2024, 2, 29)},
        {"29", midMarch, refused}, // February 2025 has no 29th
        {"31", midMarch, refused},
        // A day and month without a year: this year unless the month is still to come.
        {"15.03", Day(2025, 3, 10), Day(2025, 3, 15)},
        {"15.06", midMarch, Day(2024, 6, 15)},
        {"15.12", earlyJanuary, Day(2024, 12, 15)},
        {"15.1", earlyJanuary, Day(2025, 1, 15)},
        // No calendar date.
        {"31.02.2024", midMarch, refused},
        {"29.02.2023", midMarch, refused},
        {"29.02.2024", midMarch, Day(2024, 2, 29)},
        {"31.04.2024", midMarch, refused},
        {"0.05.2024", midMarch, refused},
        {"00.05.2024", midMarch, refused},
        {"xx.05.2024", midMarch, refused},
        {"01.13.2024", midMarch, refused},
        {"01.00.2024", midMarch, refused},
        {"01.01.0000", midMarch, refused},
        {"01.01.0001", midMarch, Day(1, 1, 1)},
        {"31.12.9999", midMarch, Day(9999, 12, 31)},
        {"01.01.10000", midMarch, refused},
        {"", midMarch, refused},
        {" . . ", midMarch, refused},
        // Other short formats place day, month and year elsewhere.
        {"02/01/24", midMarch, Day(2024, 2, 1), DefaultTwoDigitYearBasis, QStringLiteral("MM/dd/yyyy")},
        {"2/1/24", midMarch, Day(2024, 2, 1), DefaultTwoDigitYearBasis, QStringLiteral("M/d/yy")},
        {"2024-02-01", midMarch, Day(2024, 2, 1), DefaultTwoDigitYearBasis, QStringLiteral("yyyy-MM-dd")},
        {"24.2.1", midMarch, Day(2024, 2, 1), DefaultTwoDigitYearBasis, QStringLiteral("yyyy-MM-dd")},
        {"2024-02", midMarch, refused, DefaultTwoDigitYearBasis, QStringLiteral("yyyy-MM-dd")},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<QDate> parsed =
            ParseDateText(text, c.today, c.basis, TDateTextLayout::FromFormat(c.format));
        // Names the row in a failure message. The three strings go in together and the second arg
        // call fills the remaining place with the basis.
        const QString context = QStringLiteral("\"%1\" on %2 as %3, basis %4")
                                    .arg(text, c.today.toString(Qt::ISODate), c.format)
                                    .arg(c.basis);
        if (c.expected.isValid()) {
            // Tested before the value is read below. A refused date is reported and the loop goes
            // on, so one bad row does not hide the others.
            if (!parsed) {
                ADD_FAILURE() << context.toStdString() << " was refused";
                continue;
            }
            EXPECT_EQ(*parsed, c.expected) << context.toStdString() << " gave " << parsed->toString(Qt::ISODate).toStdString();
        } else {
            // The message reads the parsed date only when the check fails, and then there is one,
            // so an empty result is not dereferenced.
            EXPECT_FALSE(parsed.has_value()) << context.toStdString() << " gave " << parsed->toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(DateText, TypedSeparatorsBecomeTheLocalesAndOnlySeparatorsMakeAnEmptyText)
{
    const TDateTextLayout dotted = TDateTextLayout::FromFormat(kDotted);
    const TDateTextLayout slashed = TDateTextLayout::FromFormat(QStringLiteral("M/d/yy"));
    // Each separator a user may type becomes the layout's own, including the one that is already
    // right.
    for (const QChar typed : QStringLiteral(" ,-./\\")) {
        EXPECT_EQ(DateTypedChar(typed, dotted), QLatin1Char('.')) << int(typed.unicode());
        EXPECT_EQ(DateTypedChar(typed, slashed), QLatin1Char('/')) << int(typed.unicode());
    }
    // Digits, the mask's blank, letters and the colon pass through unchanged; a wrong letter is
    // left for the parser to refuse.
    for (const QChar kept : QStringLiteral("07_a:"))
        EXPECT_EQ(DateTypedChar(kept, dotted), kept) << int(kept.unicode());

    EXPECT_TRUE(DateTextIsEmpty(QString(), dotted));
    EXPECT_TRUE(DateTextIsEmpty(QStringLiteral(" .,-/\\__.____"), dotted));
    // A null character counts as nothing typed, just like a space.
    EXPECT_TRUE(DateTextIsEmpty(QString(QChar(0)) + QStringLiteral("  "), dotted));
    // The last argument is the mask's blank character; where it is left out, the underscore plays
    // that part.
    EXPECT_TRUE(DateTextIsEmpty(QStringLiteral("##.##"), dotted, QLatin1Char('#')));
    // One digit among the blanks is enough for the text to be treated as a date, and so to be
    // refused instead of stored as NULL.
    EXPECT_FALSE(DateTextIsEmpty(QStringLiteral("__.__.___1"), dotted));
    EXPECT_FALSE(DateTextIsEmpty(QStringLiteral("x"), dotted));
}

TEST(DateText, TheExitWarningHasNoFullStopAndTheWriteErrorHasOne)
{
    EXPECT_EQ(DateExitMessage(QStringLiteral("31.02.2024")), QStringLiteral("Дата \"31.02.2024\" указана неверно"));
    const TDateTextLayout dotted = TDateTextLayout::FromFormat(kDotted);
    try {
        // The text contains %1 on purpose: the message must quote it as typed and not take it for
        // a place to fill in.
        DateTextFieldValue(QStringLiteral("31.02.%1"), QVariant(), Day(2025, 3, 15), DefaultTwoDigitYearBasis, dotted);
        FAIL() << "a wrong date was accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Дата \"31.02.%1\" указана неверно."));
    }
}

// Writes the typed text into the one field of a row that holds `stored`, as
// the data-aware edit does, and reads the field back.
QVariant WriteThroughField(TFieldType type, const QVariant& stored, const QString& text)
{
    TKVBClientDataSet data;
    TFieldDef def;
    def.name = QStringLiteral("op_date");
    def.type = type;
    data.FieldDefs().push_back(def);
    data.CreateDataSet();
    data.Append();
    data.Fields(0).SetValue(stored);
    // Posting and then editing again gives the situation of a user changing a saved row, with the
    // stored value already in the field.
    data.Post();
    data.Edit();
    TField& field = data.Fields(0);
    // The old value is read as an argument before SetValue replaces it; this is where the time of
    // day to keep comes from.
    field.SetValue(DateTextFieldValue(text, field.Value(), Day(2025, 3, 15), DefaultTwoDigitYearBasis,
                                      TDateTextLayout::FromFormat(kDotted)));
    data.Post();
    return data.Fields(0).Value();
}

TEST(DateText, WritingKeepsTheStoredTimeOfDayAndClearingStoresNull)
{
    // The same 10:30 appears in the stored and the expected value, so only the date may change: 2
    // November 2023 becomes 7 May 2024. Over NULL there is no time to keep and a date-time field
    // gets midnight.
    const QDateTime halfPastTen(Day(2023, 11, 2), QTime(10, 30));
    const QDateTime newDayHalfPastTen(Day(2024, 5, 7), QTime(10, 30));
    const struct
    {
        TFieldType type;
        QVariant stored;
        const char* text;
        QVariant expected; // invalid: NULL
    } cases[] = {
        {ftDateTime, halfPastTen, "7.5.24", newDayHalfPastTen},
        {ftDateTime, QVariant(), "7.5.24", QDateTime(Day(2024, 5, 7), QTime(0, 0))},
        {ftDate, Day(2023, 11, 2), "7.5.24", Day(2024, 5, 7)},
        {ftDate, QVariant(), "07.05.2024", Day(2024, 5, 7)},
        // Clearing a date that carried a time of day leaves no time on a zero day.
        {ftDateTime, halfPastTen, "", QVariant()},
        {ftDateTime, halfPastTen, " __.__.____", QVariant()},
        {ftDate, Day(2023, 11, 2), " . . ", QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant written = WriteThroughField(c.type, c.stored, QString::fromUtf8(c.text));
        // NULL is compared through validity alone; the values are compared only where one is
        // expected.
        EXPECT_EQ(written.isValid(), c.expected.isValid()) << c.text << " over " << c.stored.toString().toStdString();
        if (c.expected.isValid()) {
            EXPECT_EQ(written, c.expected) << c.text << " over " << c.stored.toString().toStdString() << " wrote "
                                           << written.toString().toStdString();
        }
    }
    // What the edit shows of a stored value is its date part.
    EXPECT_EQ(DateOfFieldValue(halfPastTen), Day(2023, 11, 2));
    EXPECT_EQ(DateOfFieldValue(QVariant(Day(2023, 11, 2))), Day(2023, 11, 2));
    // NULL gives an invalid date, not today or a zero day.
    EXPECT_FALSE(DateOfFieldValue(QVariant()).isValid());
}

} // namespace
