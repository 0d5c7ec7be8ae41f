// The conversions of values that both directions of the template language share.

#include "xml/docs/TemplateValues.h"

#include "core/text/MiscUtil.h"
#include "xml/LoadExceptions.h"

#include "XmlDocsTestSupport.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(TemplateValues, ReplaceListsTranslateBothWays)
{
    // Each entry is the file's text, "=", then the stored value. With false the stored value is
    // looked up and the file's text returned, so N gives 0; with true it goes the other way, so 1
    // gives Y. The last entry is empty on both sides.
    const QString list = QStringLiteral("1=Y;0=N;=");
    EXPECT_EQ(GetReplaceVal(list, QStringLiteral("N"), false), QStringLiteral("0"));
    EXPECT_EQ(GetReplaceVal(list, QStringLiteral("Y"), false), QStringLiteral("1"));
    EXPECT_EQ(GetReplaceVal(list, QStringLiteral("1"), true), QStringLiteral("Y"));
    EXPECT_EQ(GetReplaceVal(list, QString(), false), QString());
    EXPECT_EQ(GetReplaceVal(list, QString(), true), QString());
    // Writing takes the last entry of the value, reading the first of the file value.
    EXPECT_EQ(GetReplaceVal(QStringLiteral("0=C;1=I;2=C"), QStringLiteral("C"), false), QStringLiteral("2"));
    // Two entries share the left side "a", and the first one answers.
    EXPECT_EQ(GetReplaceVal(QStringLiteral("a=1;a=2"), QStringLiteral("a"), true), QStringLiteral("1"));
    // "5" stands on neither side of the list, so both directions refuse it, quoting the list and
    // the value.
    for (bool reverse : {false, true})
        EXPECT_EQ(ErrorOf<ELoadOrder>([&] { GetReplaceVal(list, QStringLiteral("5"), reverse); }),
                  QStringLiteral("Несоответствие значения. GetReplaceVal(\"1=Y;0=N;=\", 5)"));
}

TEST(TemplateValues, FileTextsBecomeTheValuesBoundToTheirColumns)
{
    // The separator is shared by the whole process. It is set here so that the results do not
    // depend on the machine's settings, and the previous one is put back at the end.
    const QChar previous = SetDecimalSeparator(QLatin1Char(','));
    // An empty text becomes a null value whatever the type, even for ISODATETIME, which is refused
    // once there is text. Numbers come back as text with a dot and without blanks, and keep their
    // digits: "12.50" stays "12.50". The CR and LF each become a blank, and STRING10 cuts twelve
    // characters to ten.
    const struct
    {
        const char* text;
        const char* type;
        QVariant value;
    } cases[] = {
        {"", "", QVariant()},
        {"", "NUMBER", QVariant()},
        {"", "ISODATETIME", QVariant()},
        {"a &lt; b &amp; c\r\nd", "", QStringLiteral("a < b & c  d")},
        {"O'Neil", "", QStringLiteral("O'Neil")},
        {"2024-03-01", "DATE", QDate(2024, 3, 1)},
        {"2024-03-01 10:20:30", "DATETIME", QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30))},
        {" 1 500,5", "NUMBER", QStringLiteral("1500.5")},
        {"1.234.567", "NUMBER", QStringLiteral("1234567")},
        {"12.50", "NUMBER_BCD", QStringLiteral("12.50")},
        {"-0,000001", "NUMBER_BCD", QStringLiteral("-0.000001")},
        {"abcdefghijkl", "STRING10", QStringLiteral("abcdefghij")},
        {"short", "STRING10", QStringLiteral("short")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToSQL(QString::fromUtf8(c.text), QString::fromUtf8(c.type)), c.value) << c.text << " " << c.type;
    SetDecimalSeparator(previous);
}

TEST(TemplateValues, TextsThatAreNotTheirTypeAreRefused)
{
    // The messages below show the number with this separator, so it has to be set before they are
    // compared: "1,2.3" is reported as "1,2,3".
    const QChar previous = SetDecimalSeparator(QLatin1Char(','));
    // Type names are matched exactly, so "date" is unknown although "DATE" is not, and STRING
    // needs a number after it. The limits of NUMBER_BCD are passed by one digit each: 15 after the
    // separator where 14 are allowed, and 19 before it where 18 are.
    const struct
    {
        const char* text;
        const char* type;
        const char* error;
    } cases[] = {
        {"2024-03-01", "ISODATETIME",
         "Тип тега <ISODATETIME> не опознан, невозможно преобразовать значение <2024-03-01>"},
        {"x", "date", "Тип тега <date> не опознан, невозможно преобразовать значение <x>"},
        {"x", "STRINGx", "Тип тега <STRINGx> не опознан, невозможно преобразовать значение <x>"},
        {"1); delete from orders; --", "NUMBER",
         "Неправильный формат числа [1); delete from orders; --]. Неверное или слишком большое число"},
        {"1.123456789012345", "NUMBER_BCD",
         "Неправильный формат числа [1,123456789012345]. Введено слишком много знаков после запятой "
         "(максимальное количество знаков - 14)"},
        {"1,2.3", "NUMBER_BCD", "Неправильный формат числа [1,2,3]. Неверное или слишком большое число"},
        {"1234567890123456789", "NUMBER_BCD",
         "Неправильный формат числа [1234567890123456789]. Введено слишком много знаков до запятой "
         "(максимальное количество знаков - 18)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<ELoadOrder>([&] { ValueToSQL(QString::fromUtf8(c.text), QString::fromUtf8(c.type)); }),
                  QString::fromUtf8(c.error))
            << c.text;
    // Dates fail with another exception type than the table's, so they are checked apart: first a
    // date in another order, then an hour of 25.
    EXPECT_THROW(ValueToSQL(QStringLiteral("01.03.2024"), QStringLiteral("DATE")), EConvertError);
    EXPECT_THROW(ValueToSQL(QStringLiteral("2024-03-01 25:00:00"), QStringLiteral("DATETIME")), EConvertError);
    // Puts the shared separator back for the tests that follow.
    SetDecimalSeparator(previous);
}

} // namespace
