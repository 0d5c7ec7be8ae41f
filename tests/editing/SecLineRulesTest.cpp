// The rules of the securities line editor that need neither its window nor
// the database: the parameter's value editor, what may be typed, and the
// uniqueness of a line among the others.
#include "editing/frames/SecLineChecks.h"

#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// The length test compares the whole message with this text, so any change of wording in the
// checked code fails there.
const QString kBadlyDescribed =
    QStringLiteral("В справочнике \"Изменяемые параметры пассивного счета депо\" неверно описан параметр");

// Runs the action and turns a thrown Exception into its message, so that a table row can hold the
// expected error as plain text. Success gives a null string, which Qt treats as equal to "", the
// value used in the tables. An exception of another type is not caught here and fails the test.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// The code is matched with regard to case, and before the type is looked at: "ACC_US_INTERMED"
// with type 9 gives pveCode and no error, while "acc_us_intermed" with type 1 falls through to the
// type and gives pveText.
TEST(SecLineRulesTest, AParameterPicksItsValueEditorByTypeUnlessItTakesAnIntermediary)
{
    const struct
    {
        const char* code;
        int type;
        TParamValueEditor editor;
        const char* error;
    } cases[] = {
        {"NAME_ADD", 0, pveNone, ""},
        {"NAME_ADD", 1, pveText, ""},
        {"NAME_ADD", 3, pveText, ""},
        {"OPEN_DATE", 2, pveDate, ""},
        {"KIND", 4, pveCode, ""},
        {"KIND", 5, pveCode, ""},
        {"KIND", 6, pveNone, "Не поддерживаемый тип параметра: 6"},
        {"KIND", -1, pveNone, "Не поддерживаемый тип параметра: -1"},
        // The intermediary is a code whatever the type says.
        {"ACC_US_INTERMED", 1, pveCode, ""},
        {"ACC_US_INTERMED", 9, pveCode, ""},
        {"acc_us_intermed", 1, pveText, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " type " << c.type);
        // Reset for each case, because a throw skips the assignment: type 6 must leave pveNone
        // here. Type 0 also ends as pveNone, and only the empty error tells the two apart.
        TParamValueEditor editor = pveNone;
        EXPECT_EQ(ErrorOf([&] { editor = ParamValueEditorOf(QString::fromLatin1(c.code), c.type); }),
                  QString::fromUtf8(c.error));
        EXPECT_EQ(editor, c.editor);
    }
}

// A leading letter is optional and outer blanks are ignored, so "C120", "35" and " C20 " give 120,
// 35 and 20. With no number at all, as in "" or "C", the length falls back to 120. Anything else
// after the letter, such as a fraction or a minus sign, is an error.
TEST(SecLineRulesTest, AParametersFormatGivesTheLongestValue)
{
    const struct
    {
        const char* format;
        int length; // -1: badly described
    } cases[] = {
        {"C120", 120}, {"N12", 12}, {"35", 35}, {"", 120}, {"C", 120}, {" C20 ", 20}, {"Cxx", -1}, {"C1.5", -1},
        {"D-3", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        int length = -1;
        const QString error = ErrorOf([&] { length = ParamValueLength(QString::fromLatin1(c.format)); });
        if (c.length < 0) {
            EXPECT_EQ(error, kBadlyDescribed);
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(length, c.length);
        }
    }
}

// The result is 0 without an account, 1 for an account alone and 2 for an account with a section.
// Blanks count as empty, and a section without an account still gives 0.
TEST(SecLineRulesTest, TheParameterAppliesToTheAccountOrItsSection)
{
    EXPECT_EQ(CalcParamObjectType(QString(), QStringLiteral("S1")), 0);
    EXPECT_EQ(CalcParamObjectType(QStringLiteral("  "), QString()), 0);
    EXPECT_EQ(CalcParamObjectType(QStringLiteral("ACC000000001"), QStringLiteral(" ")), 1);
    EXPECT_EQ(CalcParamObjectType(QStringLiteral("ACC000000001"), QStringLiteral("S1")), 2);
}

// A date value is stored as "yyyy-mm-dd" and must read back as the same date.
TEST(SecLineRulesTest, AStoredDateReadsBackAsTheDateWritten)
{
    // A one-digit day and month show that both are padded with zeros, and 5 March would come back
    // as 3 May if they were swapped.
    const QDate date(2026, 3, 5);
    EXPECT_EQ(ParamDateToStored(date), QStringLiteral("2026-03-05"));
    EXPECT_EQ(ParamDateFromStored(ParamDateToStored(date)), date);
    EXPECT_EQ(ParamDateFromStored(QStringLiteral("05.03.2026")), date);
    EXPECT_FALSE(ParamDateFromStored(QStringLiteral("завтра")).isValid());
    // An invalid date is stored as an empty string and raises no error.
    EXPECT_EQ(ParamDateToStored(QDate()), QString());
}

// Empty text passes both checks. A discount runs from 0 to 100 and may have a fraction after a
// comma or a point, so "55,25" passes and "100,5" does not. A cost is a whole number that may be
// negative and must fit in 32 signed bits: 2147483647 passes, one more is refused. A lone "-"
// passes as a cost because it is the first keystroke of "-1".
TEST(SecLineRulesTest, TypedDiscountsAndCostsOutsideTheirRangeAreRefused)
{
    const struct
    {
        const char* text;
        bool discount;
        bool cost;
    } cases[] = {
        {"", true, true},        {"0", true, true},       {"100", true, true},    {"100.0", true, false},
        {"100,5", false, false}, {"100.5", false, false}, {"55,25", true, false}, {"-1", false, true},
        {"-", false, true},      {"12a", false, false},   {"2147483647", false, true},
        {"2147483648", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DiscountPercentAccepted(QString::fromLatin1(c.text)), c.discount);
        EXPECT_EQ(MaxCostAccepted(QString::fromLatin1(c.text)), c.cost);
    }
}

// Backspace and both line-end characters must pass along with the visible ones, or the fields
// could not be edited normally. The priority takes Latin letters only: the Cyrillic letter 0x0416
// is refused.
TEST(SecLineRulesTest, OnlyTheirOwnCharactersCanBeTypedIntoTheNumberAndThePriority)
{
    const struct
    {
        QChar key;
        bool regNo;
        bool priority;
    } cases[] = {
        {QLatin1Char('7'), true, true},   {QLatin1Char('A'), false, true}, {QLatin1Char('z'), false, true},
        {QLatin1Char(';'), false, true},  {QLatin1Char('?'), false, true}, {QLatin1Char('\''), false, true},
        {QLatin1Char('*'), false, false}, {QLatin1Char('_'), false, false}, {QChar(0x0416), false, false},
        {QLatin1Char('\b'), true, true},  {QLatin1Char('\r'), true, true}, {QLatin1Char('\n'), true, true},
    };
    for (const auto& c : cases) {
        // Traced as a number because some keys are control characters that would not show in the
        // output.
        SCOPED_TRACE(int(c.key.unicode()));
        EXPECT_EQ(RegNoKeyAllowed(c.key), c.regNo);
        EXPECT_EQ(PriceTypesPriorityKeyAllowed(c.key), c.priority);
    }
}

// Types "11" and "13/1" restrict the securities even with the receiver for which "01" does not, so
// for "01" the receiver decides. The warning depends on the order type alone.
TEST(SecLineRulesTest, TheOrderTypeDecidesTheSecuritiesAndTheUnknownCodeWarning)
{
    const QString depository = QStringLiteral("KVB000000000");
    const struct
    {
        const char* orderType;
        const char* receiver;
        bool restricted;
        bool warns;
    } cases[] = {
        {"11", "KVB000000000", true, true},   {"13/1", "KVB000000000", true, true},
        {"01", "KVB000000000", false, true},  {"01", "DCC000000001", true, true},
        {"", "KVB000000000", false, true},    {"18/Z", "KVB000000000", false, false},
        {"18/Y", "KVB000000000", false, false}, {"19/4", "KVB000000000", false, false},
        {"19/5", "KVB000000000", false, false}, {"18/4", "KVB000000000", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orderType << " to " << c.receiver);
        EXPECT_EQ(RestrictsSecurities(QString::fromLatin1(c.orderType), QString::fromLatin1(c.receiver)),
                  c.restricted);
        EXPECT_EQ(WarnsUnknownSecurity(QString::fromLatin1(c.orderType)), c.warns);
    }
    // The marker may stand in the middle of a parameter's code, but the bare word is not enough.
    EXPECT_TRUE(IsIntmParam(QStringLiteral("X_US_INTERMED_2")));
    EXPECT_FALSE(IsIntmParam(QStringLiteral("INTERMED")));
}

// The lines of a document in memory: code, account, section.
std::unique_ptr<TKVBClientDataSet> Lines_SecLineRulesTest(const std::vector<QStringList>& rows)
{
    auto lines = std::make_unique<TKVBClientDataSet>();
    // The order of these names matters, since the rows below are written by field index.
    for (const char* name : {"sec_code", "depo_acc_c", "section_code"}) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 20;
        lines->FieldDefs().push_back(def);
    }
    lines->CreateDataSet();
    for (const QStringList& row : rows) {
        lines->Append();
        // A null string leaves its field unset, while "" is written as a value. The "empty and
        // missing" case relies on this difference.
        for (int i = 0; i < row.size(); ++i)
            if (!row.at(i).isNull())
                lines->Fields(i).SetAsString(row.at(i));
        lines->Post();
    }
    return lines;
}

TEST(SecLineRulesTest, ALineIsUniqueUnlessAnotherLineHoldsItsKeyIgnoringCase)
{
    const QString key = QStringLiteral("sec_code;depo_acc_c;section_code");
    const struct
    {
        const char* name;
        std::vector<QStringList> rows;
        int current; // from 1
        bool unique;
    } cases[] = {
        {"alone", {{"SEC1", "ACC1", "S1"}}, 1, true},
        {"other section", {{"SEC1", "ACC1", "S1"}, {"SEC1", "ACC1", "S2"}}, 2, true},
        {"same but case", {{"SEC1", "ACC1", "S1"}, {"sec1", "acc1", "s1"}}, 2, false},
        {"Cyrillic case", {{"БУМАГА", "ACC1", "S1"}, {"бумага", "ACC1", "S1"}}, 2, false},
        // The duplicate after the row itself counts as much as one before it.
        {"duplicate after the row", {{"SEC1", "ACC1", "S1"}, {"SEC1", "ACC1", "S1"}}, 1, false},
        {"empty and missing", {{"SEC1", "", "S1"}, {"SEC1", QString(), "S1"}}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = Lines_SecLineRulesTest(c.rows);
        // Filling the set leaves it on the last row added, so the row under test has to be
        // selected explicitly.
        lines->SetRecNo(c.current);
        EXPECT_EQ(CheckUniqueKey(*lines, key), c.unique);
        // The check has to look at other rows, yet it must leave the caller on the row where it
        // started.
        EXPECT_EQ(lines->RecNo(), c.current);
    }

    // A new line not posted yet is compared with what it holds so far.
    auto lines = Lines_SecLineRulesTest({{"SEC1", "ACC1", "S1"}});
    lines->Append();
    lines->FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("sec1"));
    lines->FieldByName(QStringLiteral("depo_acc_c")).SetAsString(QStringLiteral("ACC1"));
    // The section is still unset and so differs from "S1", which keeps the line unique although
    // the other two fields already match, ignoring case.
    EXPECT_TRUE(CheckUniqueKey(*lines, key));
    lines->FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("S1"));
    EXPECT_FALSE(CheckUniqueKey(*lines, key));
    // The check must neither post nor cancel the line being entered, or the user's unfinished
    // input would be saved or lost.
    EXPECT_EQ(lines->State(), dsInsert);
}

} // namespace
