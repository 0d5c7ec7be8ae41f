/*
 * Checks the text, number, date and row helpers of StrUtils, largely by looping over local tables
 * of cases whose text or name is printed when an assertion fails. Literals pass through u() so
 * that the helpers receive QString text and not raw bytes. Tests that fix the decimal separator do
 * it with SeparatorScope, which puts the earlier one back when its block ends. The last two tests
 * open a small in-memory dataset, turn its rows into variants and compare or change single fields.
 */
#include "core/text/Bcd.h"
#include "core/data/DataSet.h"
#include "core/Exceptions.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Sets the decimal separator of the settings for one scope.
class SeparatorScope
{
public:
    // The setter returns the separator it replaces, so one call both installs the new one and
    // saves the old one.
    explicit SeparatorScope(QChar separator) : m_old(SetDecimalSeparator(separator)) {}
    // Also runs when an exception or a failed ASSERT leaves the block early, so later tests do not
    // inherit the changed setting.
    ~SeparatorScope() { SetDecimalSeparator(m_old); }

private:
    QChar m_old;
};

// Decoding gives one QChar for each Cyrillic letter used here, where the UTF-8 literal holds two
// bytes. Helpers that work character by character depend on that.
QString u(const char* text) { return QString::fromUtf8(text); }

TEST(StrUtils, CharacterTests)
{
    // The first two answers need every character of the text to be listed, the third needs just
    // one. For "abd" against "abc" the letter d spoils the first two, while a and b satisfy the
    // third. Empty text has no character that could fail or match, hence true, true, false.
    const struct { const char* text; const char* chars; bool inSet; bool in; bool any; } cases[] = {
        {"", "abc", true, true, false},
        {"abca", "abc", true, true, true},
        {"abd", "abc", false, false, true},
        {"xyz", "abc", false, false, false},
        {"ая", "абвя", false, true, true}, // letters above code 255 are never in a set
        {"é", "é", true, true, true},      // code 233 is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrCharsInSet(u(c.text), u(c.chars)), c.inSet) << c.text;
        EXPECT_EQ(StrCharsIn(u(c.text), u(c.chars)), c.in) << c.text;
        EXPECT_EQ(StrContainsAnyChar(u(c.text), u(c.chars)), c.any) << c.text;
    }
}

TEST(StrUtils, WordInList)
{
    // Each character of the delimiter text splits the list by itself, so "a b,c" cut at " ,"
    // yields a, b and c. Words must match as a whole but without regard to case, Cyrillic
    // included. An empty word is not found, even where two delimiters touch as in "a,,b".
    const struct { const char* value; const char* list; const char* delimiters; bool expected; } cases[] = {
        {"key2", "key1\r\nKEY2\r\nkey3", "\r\n", true},
        {"Ключ", "а;ключ;б", ";", true},
        {"key", "key1,key2", ",", false},
        {"b", "a b,c", " ,", true},
        {"", "a,,b", ",", false},
        {"a", "", ",", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordInList(u(c.value), u(c.list), u(c.delimiters)), c.expected) << c.value << " in " << c.list;
}

TEST(StrUtils, TextTransformations)
{
    // Each run shrinks to one character, at the ends too. Nothing is trimmed, so the final dash
    // stays.
    EXPECT_EQ(CollapseRepeatedChar(u("a--b---c-"), '-'), u("a-b-c-"));
    EXPECT_EQ(CollapseRepeatedChar(u("  a  "), ' '), u(" a "));
    // Both sides look alike on screen, but the input is Cyrillic and the expected letters are
    // Latin, except for the last two. Those have no Latin twin and must come back unchanged.
    // Retyping either literal in the wrong keyboard layout breaks the check.
    EXPECT_EQ(CyrToLatLookAlike(u("АВЕКМНОРСТХ аеорсх бБ")), u("ABEKMHOPCTX aeopcx бБ"));
    // Characters are paired by position: the first one searched for becomes the first replacement,
    // the second becomes the second. Both replacements are an underscore here.
    EXPECT_EQ(ReplaceChars(u("a/b\\c"), u("/\\"), u("__")), u("a__b__c"));
    // A character without a partner in the replacement text is removed, so an empty replacement
    // deletes.
    EXPECT_EQ(ReplaceChars(u("abc"), u("b"), QString()), u("ac"));
}

TEST(StrUtils, SwiftCharset)
{
    // Line breaks are accepted while a blank is not, so a text of several lines can pass where a
    // single line with a space fails. Empty text passes because no character breaks the rule.
    const struct { const char* text; bool expected; } cases[] = {
        {"", true},
        {"ABC-123.(x)'+:?,\r\n", true},
        {"with blank", false},
        {"a/b", false},
        {"Кириллица", false},
        {"a_b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSwiftCharset(u(c.text)), c.expected) << c.text;
}

TEST(StrUtils, QuoteEscapeAndNormalizeQuotes)
{
    // CR and LF are each turned into a blank, which is why two blanks stand before "ok".
    EXPECT_EQ(QuoteEscape(u("it's\r\nok")), u("it''s  ok"));
    // With both flags set, double quotes are doubled in place of apostrophes, and the two blanks
    // shrink to one.
    EXPECT_EQ(QuoteEscape(u("say \"hi\"  it's"), true, true), u("say \"\"hi\"\" it's"));

    // Angle quotes, backticks, angle brackets and paired apostrophes all end as a plain double
    // quote, and a run of quotes becomes a single one. The outer blanks and the tab go, and inner
    // runs of blanks shrink to one.
    const struct { const char* text; const char* expected; } cases[] = {
        {"\tЗАО  «КВБ»  ", "ЗАО \"КВБ\""},
        {"ООО ''Ромашка''", "ООО \"Ромашка\""},
        {"a `b` <c> \"\"\"d", "a \"b\" \"c\" \"d"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeQuotes(u(c.text)), u(c.expected)) << c.text;
}

TEST(StrUtils, XmlEscaping)
{
    // Only the ampersand and the angle brackets are escaped; both kinds of quote stay. The "&lt;"
    // case shows that an ampersand is escaped even where it already begins an entity, otherwise
    // the way back would yield "<".
    const struct { const char* text; const char* escaped; } cases[] = {
        {"a & b", "a &amp; b"},
        {"<tag>", "&lt;tag&gt;"},
        {"&lt;", "&amp;lt;"},
        {"plain \"text\" 'x'", "plain \"text\" 'x'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlEscape(u(c.text)), u(c.escaped)) << c.text;
        EXPECT_EQ(XmlUnescape(u(c.escaped)), u(c.text)) << c.escaped << ": unescaping undoes escaping";
    }
    // "&amp;gt;" must lose one level only and give "&gt;". Decoding the ampersand first and the
    // brackets afterwards would turn it into ">". The quote entity and a lone ampersand are left
    // as they are.
    EXPECT_EQ(XmlUnescape(u("&amp;gt; &gt;&lt; &quot; &")), u("&gt; >< &quot; &"));
    // Without the flag, tab, CR and LF each become a blank, so "b" is followed by two. With the
    // flag they are dropped. Escaping happens in both modes.
    EXPECT_EQ(XmlTextClean(u("a\tb\r\n<c>"), false), u("a b  &lt;c&gt;"));
    EXPECT_EQ(XmlTextClean(u("a\tb\r\n<c>"), true), u("ab&lt;c&gt;"));
}

TEST(StrUtils, VarToQuotedText)
{
    // Needed for the floating case, whose expected text "2,5" holds the current separator.
    SeparatorScope comma(',');
    // Empty text is written like a null value, as a bare NULL without quotes. Other values are
    // wrapped in double quotes after the text has had its apostrophes doubled and its line breaks
    // turned into blanks. Dates take the form day.month.year.
    const struct { const char* name; QVariant value; const char* expected; } cases[] = {
        {"null", QVariant(), "NULL"},
        {"empty text", QVariant(QString()), "NULL"},
        {"text", QVariant(u("it's\nfine")), "\"it''s fine\""},
        {"integer", QVariant(42), "\"42\""},
        {"floating", QVariant(2.5), "\"2,5\""},
        {"date", QVariant(QDate(2021, 3, 5)), "\"05.03.2021\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarToQuotedText(c.value), u(c.expected)) << c.name;
}

TEST(StrUtils, IsValidOrgName)
{
    // Letter case, extra blanks, the kind of quotes, a prefix and a trailing remark do not matter.
    // The legal form may be abbreviated or written out in full. The form alone is not enough, and
    // neither is an accepted form with a different name.
    const struct { const char* name; bool expected; } cases[] = {
        {"ЗАО «КВБ»", true},
        {"зао \"квб\"", true},
        {"  ЗАО   ''КВБ''  ", true},
        {"ЗАО `КВБ` (Москва)", true},
        {"НКО ЗАО «КВБ»", true},
        {"Закрытое акционерное общество «Орванта»", true},
        {"Небанковская кредитная организация закрытое акционерное общество \"Орванта\"", true},
        {"НП «КВБ»", true},
        {"ЗАО «Ромашка»", false},
        {"ЗАО", false},
        {"ООО КВБ", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidOrgName(u(c.name)), c.expected) << c.name;
}

TEST(StrUtils, PluralEnding)
{
    // The last two digits decide before the last one does: 21 and 1001 take no ending, but 11 and
    // 111 take "ов". In the same way 104 takes "а" while 14 does not. The negative counts -1 and
    // -2 take "ов", unlike 1 and 2, so the sign must be dropped first if it should not matter.
    const struct { int count; const char* expected; } cases[] = {
        {1, ""}, {2, "а"}, {5, "ов"}, {11, "ов"}, {12, "ов"}, {21, ""}, {22, "а"},
        {0, "ов"}, {14, "ов"}, {104, "а"}, {111, "ов"}, {1001, ""}, {-1, "ов"}, {-2, "ов"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluralEnding(c.count), u(c.expected)) << c.count;
}

TEST(StrUtils, FormatDateWords)
{
    // The flag pads the day to two digits, giving "05" here and "5" in the next check.
    EXPECT_EQ(FormatDateWords(QString(), u("нет"), true, QDate(2021, 3, 5)), u("05 марта 2021"));
    EXPECT_EQ(FormatDateWords(u(" г."), u("нет"), false, QDate(2021, 3, 5)), u("5 марта 2021 г."));
    EXPECT_EQ(FormatDateWords(QString(), u("нет"), true, QDate(1999, 12, 31)), u("31 декабря 1999"));
    // A null date returns the substitute text alone, without the suffix.
    EXPECT_EQ(FormatDateWords(u(" г."), u("без даты"), true, QDate()), u("без даты"));
    const char* months[] = {"января", "февраля", "марта", "апреля", "мая", "июня",
                            "июля", "августа", "сентября", "октября", "ноября", "декабря"};
    // Day 10 already has two digits, so the padding flag cannot influence these results.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(FormatDateWords(QString(), QString(), false, QDate(2020, m, 10)),
                  u("10 ") + u(months[m - 1]) + u(" 2020"));
}

TEST(StrUtils, FloatTexts)
{
    // The same table runs under both settings, because StrToFloatEx has to read comma and point
    // alike whichever one is current.
    for (QChar separator : {QChar('.'), QChar(',')}) {
        SeparatorScope scope(separator);
        // Blanks used for grouping are removed, but "1.234,5" holds two separators and is refused.
        // The value in rows marked invalid is a filler that no check reads.
        const struct { const char* text; double value; bool valid; } cases[] = {
            {"12,5", 12.5, true}, {"12.5", 12.5, true}, {"-0,25", -0.25, true}, {"1e3", 1000, true},
            {"1 234,5", 1234.5, true}, {"abc", 0, false}, {"", 0, false}, {"1.234,5", 0, false},
        };
        for (const auto& c : cases) {
            if (c.valid) {
                EXPECT_DOUBLE_EQ(StrToFloatEx(u(c.text)), c.value) << c.text << " with " << separator.toLatin1();
            } else {
                EXPECT_THROW(StrToFloatEx(u(c.text)), EConvertError) << c.text;
            }
        }
        EXPECT_DOUBLE_EQ(StrToFloatAny(u("12,5")), 12.5);
        // Unreadable text gives 0 instead of an exception, so a caller cannot tell it from a real
        // zero.
        EXPECT_DOUBLE_EQ(StrToFloatAny(u("abc")), 0);
        EXPECT_DOUBLE_EQ(StrToFloatAny(u("1 234,5")), 0) << "blanks are not removed";
    }
}

TEST(StrUtils, KeyFilters)
{
    SeparatorScope comma(',');
    // Codes 8 and 13 are Backspace and Enter, which an input field still needs. The comma passes
    // the numeric filter because it is the current separator, and the point does not. The last key
    // is an Arabic-Indic digit: QChar::isDigit would accept it, but the filters let only 0 to 9
    // through.
    const struct { QChar key; bool numeric; bool digit; } cases[] = {
        {QChar(8), true, true}, {QChar(13), true, true}, {QChar(' '), true, true}, {QChar('0'), true, true},
        {QChar('9'), true, true}, {QChar(','), true, false}, {QChar('.'), false, false}, {QChar('-'), false, false},
        {QChar('a'), false, false}, {QChar(u'٣'), false, false},
    };
    for (const auto& c : cases) {
        // A refused key comes back as code 0, an accepted one unchanged.
        EXPECT_EQ(NumericKeyFilter(c.key), c.numeric ? c.key : QChar(0)) << int(c.key.unicode());
        EXPECT_EQ(DigitKeyFilter(c.key), c.digit ? c.key : QChar(0)) << int(c.key.unicode());
    }
}

TEST(StrUtils, AmountTexts)
{
    // Grouping blanks and points vanish, and the last separator becomes the requested one:
    // "1.250.000,10" gives 1250000.1. Zeros are cut only from a fraction, along with a separator
    // left without digits, so "12,00" becomes 12 but "100" stays.
    const struct { const char* text; QChar separator; const char* expected; } cases[] = {
        {"12,50", '.', "12.5"},
        {"12,00", '.', "12"},
        {"1 200,00", ',', "1200"},
        {"100", '.', "100"},
        {"0,000", '.', "0"},
        {"1.250.000,10", '.', "1250000.1"},
        {"12.5", '0', "1205"}, // a "0" separator leaves the zeros alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeAmountText(u(c.text), c.separator), u(c.expected)) << c.text;
    }
    EXPECT_EQ(NormalizeNumberText2(u("1 234,50"), '.'), NormalizeNumberText(u("1 234,50"), '.'));
    EXPECT_EQ(FloatToStrDot2(0.1), FloatToStrDot(0.1));
    SeparatorScope comma(',');
    // Every point is replaced, not just the first, and the result need not be a valid number.
    EXPECT_EQ(DotToDecimalSeparator(u("1.5.2")), u("1,5,2"));
}

TEST(StrUtils, TextToBcd)
{
    for (QChar separator : {QChar('.'), QChar(',')}) {
        SeparatorScope scope(separator);
        // Empty and unreadable text count as zero and raise nothing. The last value has 29
        // significant digits, more than a double can hold, so it survives only if the conversion
        // never passes through one. Expected values use a point under both separators.
        const struct { const char* text; const char* value; bool negative; bool zero; } cases[] = {
            {"12,50", "12.5", false, false},
            {"-1 000.01", "-1000.01", true, false},
            {"0,00", "0", false, true},
            {"abc", "0", false, true},
            {"", "0", false, true},
            {"12345678901234567890,123456789", "12345678901234567890.123456789", false, false},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(TextToBcd(u(c.text)).toString(), u(c.value)) << c.text;
            EXPECT_EQ(IsNegativeNumberText(u(c.text)), c.negative) << c.text;
            EXPECT_EQ(IsZeroNumberText(u(c.text)), c.zero) << c.text;
        }
    }
    EXPECT_TRUE(BcdIsZero(TBcd::parse(u("0.000"))));
    EXPECT_FALSE(BcdIsZero(TBcd::parse(u("0.001"))));
}

TEST(StrUtils, RowVariants)
{
    // The layout is one value per field in field order, followed by a list of upper-case field
    // names. The position of a name in that list is the position of its value.
    const QVariant row = QVariantList{42, u("Иванов"), QVariant(), QDate(2021, 3, 5),
                                      QVariantList{u("ID"), u("NAME"), u("NOTE"), u("BORN")}};
    EXPECT_EQ(GetVarFieldValue(row, u("name")), QVariant(u("Иванов"))) << "found in lower case";
    EXPECT_EQ(GetVarFieldValue(row, u("Id")).toInt(), 42);
    EXPECT_TRUE(GetVarFieldValue(row, u("NOTE")).isNull());
    EXPECT_EQ(GetVarFieldValueStr(row, u("id")), u("42"));
    // A null field reads as empty text.
    EXPECT_EQ(GetVarFieldValueStr(row, u("note")), QString());
    EXPECT_EQ(GetVarFieldValueStr(row, u("born")), u("05.03.2021"));
    // An unknown field is an error, not a null result. The message carries the name in upper case
    // although it was asked for in lower case.
    try {
        GetVarFieldValue(row, u("phone"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u("GetVarFieldValue:: Поле PHONE не сохранялось в вариант!"));
    }
}

TEST(StrUtils, ValueInArrayComparesAsVariants)
{
    // The list mixes numbers and text on purpose: text "5" matches the number 5, and the number 7
    // matches the text "7". A null value matches none of them.
    const QVariantList codes{1, 5, u("7")};
    EXPECT_TRUE(ValueInArray(5, codes));
    EXPECT_TRUE(ValueInArray(u("5"), codes));
    EXPECT_TRUE(ValueInArray(7, codes));
    EXPECT_FALSE(ValueInArray(QVariant(), codes));
    EXPECT_FALSE(ValueInArray(1, QVariantList()));
}

// Two rows of people held in memory; posted rows are kept.
class PeopleDataSet_StrUtilsTest : public TDataSet
{
public:
    std::vector<TRowChange> posted;

protected:
    void InternalOpen() override
    {
        // The names differ in letter case, so the tests can show that variants store them in upper
        // case and that lookups ignore case. The values passed to AppendRow follow the order of
        // these definitions.
        std::vector<TFieldDef> defs(3);
        defs[0].name = u("id");
        defs[0].type = ftInteger;
        defs[1].name = u("Name");
        defs[1].type = ftString;
        defs[2].name = u("note");
        defs[2].type = ftString;
        DefineFields(defs);
        AppendRow({7, u("Иванов"), QVariant()});
        AppendRow({8, u("Петров"), u("x")});
    }
    void InternalPost(TRowChange& change) override { posted.push_back(change); }
};

TEST(StrUtils, DataSetRowsAsVariants)
{
    PeopleDataSet_StrUtilsTest ds;
    ds.Open();
    // Moves to the second row, so the checks below cannot pass by reading the first one.
    ds.Next();
    const QVariant row = DataSetRowToVariant(ds);
    // Three field values plus the list of names.
    EXPECT_EQ(row.toList().size(), 4);
    EXPECT_EQ(row.toList().last().toList(), (QVariantList{u("ID"), u("NAME"), u("NOTE")}));
    EXPECT_EQ(GetVarFieldValue(row, u("name")).toString(), u("Петров"));
    EXPECT_EQ(GetVarFieldValue(row, u("ID")).toInt(), 8);
    // This form carries the values alone, without the closing list that a lookup by name relies
    // on.
    EXPECT_EQ(ClientDataSetRowToVariant(ds).toList(), (QVariantList{8, u("Петров"), u("x")}));
}

TEST(StrUtils, SetFieldIfChanged)
{
    PeopleDataSet_StrUtilsTest ds;
    ds.Open();
    // All cases compare with the first row, whose note is NULL. Number and text are equal when
    // they stand for the same value, and empty text equals NULL.
    const struct { const char* name; const char* field; QVariant value; bool differs; } comparisons[] = {
        {"same text", "name", u("Иванов"), false},
        {"other text", "name", u("Сидоров"), true},
        {"number as text", "id", u("7"), false},
        {"other number", "id", 8, true},
        {"empty text on a NULL field", "note", u(""), false},
        {"NULL on a NULL field", "note", QVariant(), false},
        {"text on a NULL field", "note", u("a"), true},
    };
    for (const auto& c : comparisons) {
        // The last argument asks for a comparison only, so the row stays untouched and each case
        // meets the same values.
        EXPECT_EQ(SetFieldIfChanged(ds, u(c.field), c.value, true), c.differs) << c.name;
        EXPECT_EQ(ds.State(), dsBrowse) << c.name << ": comparing only changes nothing";
    }
    EXPECT_FALSE(SetFieldIfChanged(ds, u("name"), u("Иванов")));
    EXPECT_EQ(ds.State(), dsBrowse) << "an equal value leaves the row alone";
    // A differing value switches the dataset to edit mode and is written, but the row is not
    // posted. This must follow the equal-value check, which expects browse mode.
    EXPECT_TRUE(SetFieldIfChanged(ds, u("name"), u("Сидоров")));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.FieldByName(u("name")).AsString(), u("Сидоров"));
    EXPECT_THROW(SetFieldIfChanged(ds, u("phone"), 1), EDatabaseError);
}

} // namespace
