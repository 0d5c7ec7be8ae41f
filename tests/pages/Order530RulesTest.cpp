// The rules of the order change pages over plain values: the new status by
// the operation code, the parameters a change names twice, and the texts of
// the parameter editor.
#include "pages/orders-accounts/Order530Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(Order530RulesTest, AReplacementCodeRequiresTheNewStatusAndAnyOtherCodeForbidsIt)
{
    // The replacement codes are passed in by the caller, so the rule itself holds no list of them.
    const QStringList replace{QStringLiteral("10/R"), QStringLiteral("16/R")};
    // The code is trimmed but compared with its case: " 16/R " still matches 16/R, while "10/r"
    // does not match 10/R and must leave the status empty. A blank code gives None, not
    // MustStayEmpty, so an operation not yet chosen puts no demand on the status.
    const std::pair<const char*, TOrder530StatusRule> cases[] = {
        {"10/R", TOrder530StatusRule::Required},
        {" 16/R ", TOrder530StatusRule::Required},
        {"10", TOrder530StatusRule::MustStayEmpty},
        {"10/r", TOrder530StatusRule::MustStayEmpty},
        {"", TOrder530StatusRule::None},
        {"  ", TOrder530StatusRule::None},
    };
    for (const auto& [code, rule] : cases)
        EXPECT_EQ(Order530StatusRule(QString::fromLatin1(code), replace), rule) << code;
    // Without a replacement code every code forbids the status.
    EXPECT_EQ(Order530StatusRule(QStringLiteral("10"), {}), TOrder530StatusRule::MustStayEmpty);
    // The apostrophe in the code must reach the text as typed, neither doubled nor dropped.
    EXPECT_EQ(Order530BadOperationMessage(QStringLiteral("1'0")),
              QStringLiteral("Недопустимый код операции \"1'0\" изменяемого поручения"));
}

TEST(Order530RulesTest, ARepeatedParameterIsReportedOnceHoweverOftenItRepeats)
{
    struct Case
    {
        QStringList names;
        // Ordered by where a name is first seen again, not by where it first stands. In Цена,
        // Срок, Срок, Цена the second Срок comes at index 2 and the second Цена at index 3, so
        // Срок is listed first.
        QStringList repeated;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("Срок")}, {}},
        {{QStringLiteral("Срок"), QStringLiteral("Цена")}, {}},
        {{QStringLiteral("Срок"), QStringLiteral("Срок"), QStringLiteral("Срок")}, {QStringLiteral("Срок")}},
        {{QStringLiteral("Цена"), QStringLiteral("Срок"), QStringLiteral("Срок"), QStringLiteral("Цена")},
         {QStringLiteral("Срок"), QStringLiteral("Цена")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order530RepeatedParameters(c.names), c.repeated) << c.names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Order530RepeatedMessage(QStringLiteral("Срок")), QStringLiteral("Параметр 'Срок' повторяется в поручении"));
}

TEST(Order530RulesTest, TheEditorNamesWhatARowLacksAfterTheBasesText)
{
    struct Case
    {
        const char* base;
        const char* code;
        const char* value;
        const char* text;
    };
    // The base text is kept unchanged in front, even with its lone \r. What is lacking follows,
    // the code before the value, each on its own line ended by \r\n. A value of one space counts
    // as lacking, and a complete row adds nothing.
    const Case cases[] = {
        {"", "PRICE", "10", ""},
        {"", "", "10", " - Не указан код параметра\r\n"},
        {"", "PRICE", " ", " - Не указано новое значение параметра\r\n"},
        {"Ключ повторяется\r", "", "",
         "Ключ повторяется\r - Не указан код параметра\r\n - Не указано новое значение параметра\r\n"},
    };
    // The Russian texts are char literals here, so they are read as UTF-8; fromLatin1 would garble
    // them.
    for (const Case& c : cases)
        EXPECT_EQ(Order530ParamValidText(QString::fromUtf8(c.base), QString::fromUtf8(c.code),
                                         QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.text))
            << c.code << "/" << c.value;
    EXPECT_EQ(Order530BadParameterMessage(QStringLiteral("10"), QStringLiteral("Срок")),
              QStringLiteral("Для кода операции '10' указан недопустимый изменяемый параметр поручения 'Срок'"));
    EXPECT_EQ(Order530BadValueMessage(QStringLiteral("Срок"), QStringLiteral("X'1")),
              QStringLiteral("Для параметра 'Срок' указано недопустимое значение 'X'1'"));
}

TEST(Order530RulesTest, AParameterWithoutANameIsNamedByItsCode)
{
    EXPECT_EQ(Order530ShownParameterName(QStringLiteral("Срок"), QStringLiteral("TERM")), QStringLiteral("Срок"));
    // A name of spaces only counts as no name, so the code is shown in its place.
    EXPECT_EQ(Order530ShownParameterName(QStringLiteral(" "), QStringLiteral("TERM")), QStringLiteral("TERM"));
}
