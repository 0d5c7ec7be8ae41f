// The tag syntax of the stored templates.

#include "xml/docs/TemplateTags.h"

#include "XmlDocsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The tags as "name{key=value|...}" joined by blanks.
QString Tags(const QString& text)
{
    // Flattens the scan into one string so that a case can be compared at a glance. Parameters
    // keep the order of the scan, and a tag without any is written as "a{}".
    QStringList tags;
    for (const TTemplateTag& tag : ScanTemplateTags(text)) {
        QStringList params;
        for (const auto& p : tag.params)
            params << p.key + QLatin1Char('=') + p.value;
        tags << tag.name + QLatin1Char('{') + params.join(QLatin1Char('|')) + QLatin1Char('}');
    }
    return tags.join(QLatin1Char(' '));
}

TEST(TemplateTags, ReadsNamesAndParameters)
{
    // Only the first "=" separates a key from its value, so replaceval keeps "1=Y;0=N;=" whole.
    // Quotes are dropped while the blanks inside them stay, a line break separates parameters as a
    // blank does, and "< #" does not begin a tag.
    const struct
    {
        const char* text;
        const char* tags;
    } cases[] = {
        {"<a><#dep_acc_c></a>", "dep_acc_c{}"},
        {"<#rule replaceval=1=Y;0=N;=>", "rule{replaceval=1=Y;0=N;=}"},
        {"<#TEMPLATE name=SIDE1 group=\"seller_or_buyer\" filter=\"seller_or_buyer!=2\" node=side1>",
         "TEMPLATE{name=SIDE1|group=seller_or_buyer|filter=seller_or_buyer!=2|node=side1}"},
        {"<#x default=\"a b  c\"\r\n tag=y>", "x{default=a b  c|tag=y}"},
        {"<#x filter=\"\">", "x{filter=}"},
        {"<#поле тег=имя>", "поле{тег=имя}"},
        {"no tags < # here", ""},
        {"<#a><#b type=DATE>", "a{} b{type=DATE}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tags(QString::fromUtf8(c.text)), QString::fromUtf8(c.tags)) << c.text;
}

TEST(TemplateTags, KeysAreFoundWithoutRegardToCaseAndPositionsCoverTheTag)
{
    const auto tags = ScanTemplateTags(QStringLiteral("ab<#f Tag=t SKIP=true>cd"));
    // Stops the test before tags[0] is read from an empty list.
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].Value(QStringLiteral("tag")), QStringLiteral("t"));
    EXPECT_TRUE(tags[0].IsTrue(QStringLiteral("skip")));
    EXPECT_FALSE(tags[0].Has(QStringLiteral("type")));
    // Positions count from 0 and the length includes both brackets: "<#f Tag=t SKIP=true>" begins
    // after "ab" at 2 and is 20 characters long, so the tag can be cut out of the text with these
    // two numbers.
    EXPECT_EQ(tags[0].start, 2);
    EXPECT_EQ(tags[0].length, 20);
}

TEST(TemplateTags, BrokenTagsAreRefusedNamingTheTag)
{
    // The message quotes the tag alone and not the text before it: "<a><#x" is reported as "<#x".
    // An open quote is reported as such even though a ">" follows, since that ">" belongs to the
    // quoted value.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a><#x", "Неправильный тег шаблона <#x: нет закрывающего символа «>»"},
        {"<#x-y>", "Неправильный тег шаблона <#x-y>: недопустимое имя тега"},
        {"<# x>", "Неправильный тег шаблона <# x>: недопустимое имя тега"},
        {"<#x tag>", "Неправильный тег шаблона <#x tag>: у параметра «tag» нет знака «=»"},
        {"<#x t.g=1>", "Неправильный тег шаблона <#x t.g=1>: недопустимое имя параметра «t.g»"},
        {"<#x tag=\"a b>", "Неправильный тег шаблона <#x tag=\"a b>: не закрыта кавычка"},
        {"<#x tag=a\"b\">", "Неправильный тег шаблона <#x tag=a\"b\">: неправильные кавычки в значении параметра «tag»"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<ETemplateTagError>([&] { ScanTemplateTags(QString::fromUtf8(c.text)); }),
                  QString::fromUtf8(c.error))
            << c.text;
}

TEST(TemplateTags, ConditionsSplitAtTheirFirstOperator)
{
    // "==" is looked for before "!=", wherever they stand: "a!=b==c" gives the column "a!=b" and
    // the value "c". The value may be empty, and a single "=" is no operator.
    const struct
    {
        const char* text;
        bool parsed;
        const char* column;
        bool equal;
        const char* value;
    } cases[] = {
        {"person_type==O", true, "person_type", true, "O"},
        {"order_doc_base_id!=", true, "order_doc_base_id", false, ""},
        {"a!=b==c", true, "a!=b", true, "c"},
        {"a=b", false, "", true, ""},
    };
    for (const auto& c : cases) {
        TTemplateCondition condition;
        EXPECT_EQ(ParseTemplateCondition(QString::fromUtf8(c.text), condition), c.parsed) << c.text;
        // For a text that is not parsed, the remaining columns of the table are only fillers and
        // are not compared.
        if (!c.parsed)
            continue;
        EXPECT_EQ(condition.column, QString::fromUtf8(c.column)) << c.text;
        EXPECT_EQ(condition.equal, c.equal) << c.text;
        EXPECT_EQ(condition.value, QString::fromUtf8(c.value)) << c.text;
    }
}

} // namespace
