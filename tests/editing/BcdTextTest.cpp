// Exact decimals typed into the decimal edits: the typing rule, the check on
// leaving, the shown forms, and a value that goes to the database and back.
#include "editing/controls/BcdText.h"

#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"

#include "BcdTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include "QStringPrinter.h"

namespace {

// Checks the text rules behind the decimal edits without any widget. BcdKeyFilter judges each key
// as it is typed, CheckBcdText judges a whole text, and LeaveBcdText and LeaveBcdFieldText combine
// check and normalising for the free and the data-aware edit. The other functions turn values into
// plain or grouped text and back. Most tests are tables of cases run in a loop under a decimal
// comma; the last one passes typed text through these steps in order, into a numeric column and
// out again.
QString Text_BcdTextTest(const char* text)
{
    return QString::fromUtf8(text);
}

// Needs a full stop before the decimals even though the fixtures set a comma, because expected
// values are written in the form TBcd::parse reads.
TBcd Dec(const char* text)
{
    return TBcd::parse(QString::fromLatin1(text));
}

// The messages are compared character by character, so a change of wording in the checks has to be
// made here as well.
const QString kBadNumber = QStringLiteral("Неверное или слишком большое число");
const QString kPositiveOnly = QStringLiteral("Допускается ввод только положительных чисел.");
QString TooManyAfter(int scale)
{
    return QStringLiteral("Введено слишком много знаков после запятой (максимальное количество знаков - %1)").arg(scale);
}
// Precision in this message is the number of digits before the comma, not the total.
QString TooManyBefore(int precision)
{
    return QStringLiteral("Введено слишком много знаков до запятой (максимальное количество знаков - %1)")
        .arg(precision);
}

// The edits under a locale whose decimal separator is the comma.
class BcdText : public ::testing::Test
{
protected:
    // Keeps the separator that was in force, so that TearDown can restore it for later tests in
    // the process.
    void SetUp() override { m_previous = SetDecimalSeparator(QLatin1Char(',')); }
    void TearDown() override { SetDecimalSeparator(m_previous); }

private:
    QChar m_previous;
};

// Five digits before the comma and two after it, which is why "12345,67" with its seven digits
// passes.
const TBcdEditLimits k5x2{5, 2, false};
const TBcdEditLimits k5x2Positive{5, 2, true};
// The cases below pin these defaults: 18 digits before the comma pass and 19 fail, 14 after it
// pass and 15 fail.
const TBcdEditLimits kDefault{};

TEST_F(BcdText, TextsAreCheckedAgainstPrecisionScaleAndSign)
{
    const struct
    {
        const char* text;
        TBcdEditLimits limits;
        QString error; // empty: accepted
    } cases[] = {
        {"12345,67", k5x2, {}},
        {"000000,5", k5x2, {}}, // six digits before the comma, but all zeros
        {"123456", k5x2, TooManyBefore(5)},
        {"-123456", k5x2, TooManyBefore(5)},
        {"-12345", k5x2, {}}, // the sign is no digit
        {"1,234", k5x2, TooManyAfter(2)},
        {"0,000", k5x2, {}}, // zero in any form
        {"", k5x2, {}},
        {"-", k5x2, {}},
        {"-5", k5x2Positive, kPositiveOnly},
        {"-", k5x2Positive, {}},
        {"1,2,3", k5x2, kBadNumber},
        {"1.5", k5x2, kBadNumber}, // a full stop is no separator under this locale
        {"12a", k5x2, kBadNumber},
        {"123456789012345678,12345678901234", kDefault, {}},
        {"1234567890123456789", kDefault, TooManyBefore(18)},
        {"0,123456789012345", kDefault, TooManyAfter(14)},
    };
    for (const auto& c : cases) {
        // Starts with junk so that an accepted text is seen to clear the error: for "12345,67" the
        // string must come back empty, not "stale".
        QString error = QStringLiteral("stale");
        EXPECT_EQ(CheckBcdText(Text_BcdTextTest(c.text), c.limits, error), c.error.isEmpty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(BcdText, TypedKeysAreTakenTurnedOrDropped)
{
    const struct
    {
        const char* text;
        int selStart;
        int selLength;
        char key;
        TBcdEditLimits limits;
        bool dataAware;
        // An empty string sets no restriction: the data-aware edit still takes its separator with
        // it. The set "0123456789" makes the same edit refuse a comma that the limits would allow.
        const char* fieldValidChars;
        const char* result; // the text once the key is in; nullptr: dropped
    } cases[] = {
        {"1234", 4, 0, '5', k5x2, false, "", "12345"},
        {"12345", 5, 0, '6', k5x2, false, "", nullptr},      // a sixth digit before the comma
        {"12345", 5, 0, ',', k5x2, false, "", "12345,"},
        {"1,23", 4, 0, '4', k5x2, false, "", nullptr},       // a third decimal
        {"1,23", 3, 1, '9', k5x2, false, "", "1,29"},        // replacing the selection keeps two
        {"000000", 6, 0, ',', k5x2, false, "", "000000,"},
        {"12,5", 1, 0, ',', k5x2, false, "", nullptr},       // a second separator
        {"12", 1, 0, '-', k5x2, false, "", nullptr},         // a minus in the middle
        {"12", 0, 0, '-', k5x2, false, "", "-12"},
        {"-12", 0, 0, '-', k5x2, false, "", nullptr},        // a second minus
        {"-12", 0, 0, '3', k5x2, false, "", nullptr},        // before the minus
        {"-12", 0, 1, '3', k5x2, false, "", "312"},          // over the selected minus
        {"", 0, 0, '-', k5x2Positive, false, "", "-"},       // the free edit takes "-" alone
        {"-", 1, 0, '5', k5x2Positive, false, "", nullptr},  // but no digit after it
        {"", 0, 0, '-', k5x2Positive, true, "", nullptr},    // the data-aware edit takes no minus
        {"12", 2, 0, '.', k5x2, true, "", "12,"},            // a full stop is the separator there
        {"12", 2, 0, '.', k5x2, false, "", nullptr},         // but not on the free edit
        {"1,5", 3, 0, '.', k5x2, true, "", nullptr},         // and is a second separator
        {"12", 2, 0, 'x', k5x2, false, "", nullptr},
        {"12", 2, 0, 'x', k5x2, true, "", nullptr},
        {"12", 2, 0, '5', k5x2, true, "0123456789", "125"},
        {"12", 2, 0, ',', k5x2, true, "0123456789", nullptr}, // the field refuses it
        {"12", 2, 0, '\b', k5x2, false, "", "12\b"},          // control keys pass as they are
    };
    for (const auto& c : cases) {
        TBcdTyping typing;
        typing.text = Text_BcdTextTest(c.text);
        typing.selStart = c.selStart;
        typing.selLength = c.selLength;
        typing.dataAware = c.dataAware;
        typing.fieldValidChars = Text_BcdTextTest(c.fieldValidChars);
        // Gives back one character, either the key itself or the separator it was turned into, and
        // a null QChar when the key is dropped. It says nothing of where the character goes, so
        // the test puts it in itself.
        const QChar key = BcdKeyFilter(QLatin1Char(c.key), typing, c.limits);
        const QString at = QStringLiteral("%1 [%2+%3] '%4'%5")
                               .arg(typing.text)
                               .arg(c.selStart)
                               .arg(c.selLength)
                               .arg(QLatin1Char(c.key))
                               .arg(c.dataAware ? QStringLiteral(" data-aware") : QString());
        // Reported with the text, selection and key in the message, since many rows share the same
        // text.
        if (!c.result) {
            EXPECT_TRUE(key.isNull()) << at.toStdString();
            continue;
        }
        ASSERT_FALSE(key.isNull()) << at.toStdString();
        // Printable keys replace the selection: "1,23" with one character selected at 3 and the
        // key 9 gives "1,2" + "9" = "1,29". Control characters, below 32, are appended instead,
        // which shows that the backspace came through unchanged without acting it out.
        const QString result = key.unicode() < 32 ? typing.text + key
                                                  : typing.text.left(c.selStart) + key
                                                        + typing.text.mid(c.selStart + c.selLength);
        EXPECT_EQ(result, Text_BcdTextTest(c.result)) << at.toStdString();
    }
}

TEST_F(BcdText, ShownTextIsNormalised)
{
    const struct
    {
        const char* text;
        // Once there is a separator, at least one decimal stays, so "1,000" and "12," end in ",0"
        // while "100" gets no comma. A missing whole part becomes 0, and a minus survives even on
        // zero: "-" gives "-0".
        const char* normalised;
    } cases[] = {
        {"007,500", "7,5"}, {",5", "0,5"},   {"-,50", "-0,5"}, {"12,", "12,0"}, {"1,000", "1,0"},
        {"-0", "-0"},       {"0", "0"},      {"00", "0"},      {"000", "0"},     {"-", "-0"},
        {"", ""},           {"0005,100", "5,1"}, {"0,000", "0,0"}, {"100", "100"}, {"-0012,3400", "-12,34"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeBcdText(Text_BcdTextTest(c.text)), Text_BcdTextTest(c.normalised)) << c.text;
}

TEST_F(BcdText, ValuesShowGroupedOffFocusAndPlainOnIt)
{
    const struct
    {
        const char* value;
        int scale;
        // Rounded to the scale, halves away from zero in these cases: 1000.125 at scale 2 gives
        // "1,000.13" and 0.5 at scale 0 gives "1". Decimals are not padded, so 1234567.5 at scale
        // 2 keeps one.
        const char* grouped;
        // The plain form takes no scale and keeps every decimal, so it is the one that can be read
        // back.
        const char* plain;
    } cases[] = {
        {"1234567.5", 2, "1,234,567.5", "1234567,5"},
        {"-1234567.25", 2, "-1,234,567.25", "-1234567,25"},
        {"123", 2, "123", "123"},
        {"-123456", 0, "-123,456", "-123456"},
        {"0", 14, "0", "0"},
        {"0.5", 0, "1", "0,5"}, // no decimals at scale 0
        {"1000.125", 2, "1,000.13", "1000,125"},
        {"12345678901234567890.1234567890123456", 16, "12,345,678,901,234,567,890.1234567890123456",
         "12345678901234567890,1234567890123456"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BcdGroupedText(Dec(c.value), c.scale), Text_BcdTextTest(c.grouped)) << c.value;
        EXPECT_EQ(BcdPlainText(Dec(c.value)), Text_BcdTextTest(c.plain)) << c.value;
        TBcd back;
        // Reading the plain form back must give the exact value. That is what lets an edit swap
        // between the two forms without losing digits, as long as it starts from the value and not
        // from the grouped text.
        EXPECT_TRUE(BcdTextToValue(Text_BcdTextTest(c.plain), back)) << c.value;
        EXPECT_EQ(back, Dec(c.value)) << c.value;
    }
    // The third argument replaces the comma between thousands; the full stop before the decimals
    // stays.
    EXPECT_EQ(BcdGroupedText(Dec("1234567.5"), 2, QLatin1Char(' ')), QStringLiteral("1 234 567.5"));
}

TEST_F(BcdText, LeavingTheFreeEditTakesTheValueOrKeepsTheText)
{
    const struct
    {
        const char* text;
        bool grouped;
        // An accepted text is rebuilt from its value, so "-" ends as "0" here although
        // NormalizeBcdText alone makes it "-0". A refused text stays as typed, so that the user
        // can correct it.
        const char* shown; // the text after leaving
        const char* value; // nullptr: the value is left alone
        QString error;
    } cases[] = {
        {"1234567,5", true, "1,234,567.5", "1234567.5", {}},
        {"1234567,50", false, "1234567,5", "1234567.5", {}},
        {"00", false, "0", "0", {}},
        {"-", false, "0", "0", {}},
        {"", true, "", "0", {}}, // an empty text is zero but stays empty
        {"1234567890123456789,5", true, "1234567890123456789,5", nullptr, TooManyBefore(18)},
        {"1,234", true, "1,234", nullptr, TooManyAfter(2)},
    };
    const TBcdEditLimits limits{18, 2, false};
    for (const auto& c : cases) {
        QString text = Text_BcdTextTest(c.text);
        // A marker value: when the check fails, 42 must still be there, which proves that
        // LeaveBcdText did not write to the value.
        TBcd value = Dec("42");
        QString error;
        EXPECT_EQ(LeaveBcdText(text, value, limits, c.grouped, error), c.error.isEmpty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(text, Text_BcdTextTest(c.shown)) << c.text;
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.value ? c.value : "42")) << c.text;
    }
    // The grouped text goes back to its plain form when the edit is entered again.
    QString text = QStringLiteral("1234567,5");
    TBcd value;
    QString error;
    ASSERT_TRUE(LeaveBcdText(text, value, kDefault, true, error));
    EXPECT_EQ(text, QStringLiteral("1,234,567.5"));
    // Plain text comes from the value, since "1,234,567.5" would not pass as typed text under a
    // decimal comma.
    EXPECT_EQ(BcdPlainText(value), QStringLiteral("1234567,5"));
}

TEST_F(BcdText, LeavingTheDataAwareEditNormalisesThenChecks)
{
    const struct
    {
        const char* text;
        // The text after normalising, also in the rows that fail. Unlike the free edit, this one
        // rewrites the text before checking it: "000123456,1" becomes "123456,1" and is then
        // refused for its six digits before the comma.
        const char* stored;
        QString error;
    } cases[] = {
        {"0005,100", "5,1", {}},
        {"000", "0", {}}, // a typed zero is stored as zero, not as an empty value
        {"-,5", "-0,5", {}},
        {"", "", {}},
        {"000123456,1", "123456,1", TooManyBefore(5)},
        {"1,2345000", "1,2345", TooManyAfter(2)},
    };
    for (const auto& c : cases) {
        QString text = Text_BcdTextTest(c.text);
        QString error;
        // Zeros that normalising removes cannot cause an error. "0005,100" has three decimals
        // against a scale of 2, but is checked as "5,1" and passes.
        EXPECT_EQ(LeaveBcdFieldText(text, k5x2, error), c.error.isEmpty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(text, Text_BcdTextTest(c.stored)) << c.text;
    }
}

TEST_F(BcdText, TextFieldsAdmitOnlyTheCharactersOfTheLimits)
{
    // The minus depends on positiveOnly and the comma on a scale above 0. Precision adds nothing
    // to the set, because a set of characters cannot limit their number.
    EXPECT_EQ(BcdFieldValidChars({5, 2, false}), QStringLiteral("0123456789-,"));
    EXPECT_EQ(BcdFieldValidChars({5, 2, true}), QStringLiteral("0123456789,"));
    EXPECT_EQ(BcdFieldValidChars({32, 0, true}), QStringLiteral("0123456789"));
}

TEST_F(BcdEditDatabase, TypedDecimalsAreStoredAndReadBackUnchanged)
{
    // 22 and 16 digits fill the numeric(38,16) column exactly, so the first case has no digit to
    // spare on either side.
    const TBcdEditLimits limits{22, 16, false};
    const struct
    {
        const char* typed;
        // The column pads to 16 decimals, so "0,5" is stored as 0.5000000000000000.
        const char* stored; // the column's text; nullptr: NULL
    } cases[] = {
        {"1234567890123456789012,1234567890123456", "1234567890123456789012.1234567890123456"},
        {"-0000000000000000000001,0000000000000001", "-1.0000000000000001"},
        {"0,5", "0.5000000000000000"},
        {"00", "0.0000000000000000"},
        {"", nullptr},
    };
    int id = 0;
    for (const auto& c : cases) {
        // A fresh id for each case, as the rows stay in the table and id is its primary key.
        ++id;
        // Typed key by key at the end of the text, then left.
        TBcdTyping typing;
        typing.dataAware = true;
        // The set a text field would get from these limits, so the keys pass both the limits and
        // the field's own filter.
        typing.fieldValidChars = BcdFieldValidChars(limits);
        for (const QChar key : Text_BcdTextTest(c.typed)) {
            // The caret follows the growing text, so each key is judged against what was accepted
            // before it. This matters for a minus, which is taken only at the start.
            typing.selStart = int(typing.text.size());
            const QChar taken = BcdKeyFilter(key, typing, limits);
            ASSERT_FALSE(taken.isNull()) << c.typed << " at " << typing.text.toStdString();
            // Appends the character returned and not the key, as the filter may have turned it
            // into the separator.
            typing.text += taken;
        }
        QString text = typing.text;
        QString error;
        ASSERT_TRUE(LeaveBcdFieldText(text, limits, error)) << c.typed << ": " << error.toStdString();

        TKVBQuery query(db());
        query.SetSQLText(QStringLiteral("select * from bcd_edit_values"));
        query.Open();
        query.Append();
        query.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        TBcd value;
        // False for the empty text, which leaves n unset and so stores NULL. The assertion makes
        // sure that no other text ends up there.
        if (BcdTextToValue(text, value))
            query.FieldByName(QStringLiteral("n")).SetAsBCD(value);
        else
            ASSERT_TRUE(text.isEmpty()) << c.typed;
        query.Post();

        const QVariant stored = Scalar(QStringLiteral("select n::text from bcd_edit_values where id = %1").arg(id));
        // NULL comes back from Scalar as an invalid QVariant. The typed "00" must not end here: it
        // is stored as zero.
        if (!c.stored) {
            EXPECT_FALSE(stored.isValid()) << c.typed;
            continue;
        }
        EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored)) << c.typed;

        TKVBQuery back(db());
        back.SetSQLText(QStringLiteral("select n from bcd_edit_values where id = %1").arg(id));
        back.Open();
        // The padding zeros must be gone again: the plain form of the value read back has to equal
        // the text left in the edit, "0,5" for 0.5000000000000000.
        EXPECT_EQ(BcdPlainText(back.FBN_BCD(QStringLiteral("n"))), text) << c.typed;
    }
}

} // namespace
