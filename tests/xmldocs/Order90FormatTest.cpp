// The exchange file of the special-type section opening (order 90/ECS) on the
// chain's database: written by the catalog's statement over the step's
// templates, with its section, the section's new questionnaire once and
// each bank account once, checked against the depository orders' schema that
// the closing step gives its descriptor, which refuses what the format does
// not allow; the loader does not take the order back, and its refusal leaves
// the tables as they were.

#include "XmlDocsTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QRegularExpression>

namespace {

// The descriptor of order 90/ECS.
constexpr int kOrder90Ecs = 178;

class Order90FormatTest : public OrderFormatTest
{
protected:
    Order90FormatTest() : OrderFormatTest(kOrder90Ecs) {}
};

TEST_F(Order90FormatTest, TheWrittenOrderHoldsItsSectionItsQuestionnaireAndItsBankAccountsOnce)
{
    const int doc = AddFixtureOrder(QStringLiteral("order90ecs"));
    const QString body = Body(WrittenAs(doc));
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<AF090><depo_acc_c>MS0000000011</depo_acc_c><deponent_c>MC0001200000</deponent_c>"
        "<based_on>Договор о расчётном обслуживании</based_on><action>1</action>"
        "<sections><section><sec_c>CA0000000011A0001</sec_c><person_c>MC0001200009</person_c><f_or_p>J</f_or_p>"
        "<change>1</change></section></sections>"
        "<bank_accounts><bank_account><bank_acc>40702810000000000001</bank_acc></bank_account>"
        "<bank_account><bank_acc>40702810000000000002</bank_acc></bank_account></bank_accounts></AF090><ankets><AA001>")))
        << body.toStdString();
    EXPECT_EQ(body.count(QStringLiteral("<AA001>")), 1) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<AA001><person_c>MC0001200009</person_c><short_name>ООО Ромашка</short_name>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<inn>7701234567</inn>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<kpp>770101001</kpp>"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("<AA006>"))) << body.toStdString();
}

TEST_F(Order90FormatTest, TheSchemaTakesTheWrittenOrderAndRefusesWhatTheFormatDoesNotAllow)
{
    EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors "
                                    "where order_desc_id = %1")
                         .arg(kOrder90Ecs)),
              QStringLiteral("1"));
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order90ecs")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 16-character section", "<sec_c>CA0000000011A0001</sec_c>", "<sec_c>CA0000000011A001</sec_c>", "sec_c"},
        {"a KPP with a letter", "<kpp>770101001</kpp>", "<kpp>77010100A</kpp>", "kpp"},
        {"a bank account of 19 digits", "<bank_acc>40702810000000000001</bank_acc>",
         "<bank_acc>4070281000000000000</bank_acc>", "bank_acc"},
        {"an INN of 11 digits", "<inn>7701234567</inn>", "<inn>77012345678</inn>", "inn"},
        {"another action", "<action>1</action>", "<action>3</action>", "action"},
        {"no section", "<sections>.*</sections>", "<sections/>", "sections"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

TEST_F(Order90FormatTest, TheLoaderRefusesTheOrderAndLeavesTheTablesAsTheyWere)
{
    const int doc = AddFixtureOrder(QStringLiteral("order90ecs"));
    const QString file = WrittenAs(doc);
    const QString counts = QStringLiteral(
        "select concat_ws(':', (select count(*) from orders), (select count(*) from order90), "
        "(select count(*) from o90_sections), (select count(*) from ankets), "
        "(select count(*) from o90ecs_bank_accounts))");
    const QString before = Column(counts);
    EXPECT_ANY_THROW(LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()));
    EXPECT_EQ(Column(counts), before);
}

} // namespace
