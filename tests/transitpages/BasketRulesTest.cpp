// What the REPO basket calculator decides without a window: the balances of
// the web service's answer, the bound of a quantity, the grouping of the
// stored basket lines into orders, their validity and their exchange text.
#include "pages/transit/basket/BasketRules.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Numbers arrive with a space between thousands and a decimal comma; codes arrive as plain text.
// The parser cleans the former and leaves the latter alone, the apostrophe included.
TEST(BasketRulesTest, TheAnswersBalancesAreEveryRestOfTheRootWithTheirNumbersNormalised)
{
    const std::vector<TRepoRest> rests = ParseRepoRests(QStringLiteral(
        "<?xml version=\"1.0\"?><rests><rest><security_code>SEC-1</security_code>"
        "<security_reg_num>1-01-O'Brien</security_reg_num><depo_acc_num>ACC-1</depo_acc_num>"
        "<section_num>36000000000000017</section_num><value>1 500,25</value><price>99,5</price></rest>"
        "<other/><rest><security_code>SEC-2</security_code><depo_acc_num>ACC-1</depo_acc_num>"
        "<section_num>36000000000000018</section_num><value>3</value></rest></rests>"));
    // ParseRepoRests passes over the other element between the two balances. The check is fatal
    // because the lines below index both entries.
    ASSERT_EQ(rests.size(), 2u);
    EXPECT_EQ(rests[0].securityRegNum, QStringLiteral("1-01-O'Brien"));
    EXPECT_EQ(rests[0].depoAccCode, QStringLiteral("ACC-1"));
    // A section number must stay text. It has 17 digits, more than a double can hold exactly, so
    // 36000000000000017 would come back as 36000000000000016.
    EXPECT_EQ(rests[0].sectionCode, QStringLiteral("36000000000000017"));
    // The space is dropped and the comma becomes a point, so "1 500,25" turns into 1500.25, a form
    // the database can read.
    EXPECT_EQ(rests[0].value, QStringLiteral("1500.25"));
    EXPECT_EQ(rests[0].price, QStringLiteral("99.5"));
    EXPECT_EQ(rests[1].securityCode, QStringLiteral("SEC-2"));
    // The second balance has no price element. Qt compares a null and an empty string as equal, so
    // this line accepts either.
    EXPECT_EQ(rests[1].price, QString());
}

TEST(BasketRulesTest, AnAnswerThatIsNotXmlIsAWrongFormat)
{
    // The first text breaks off with its elements unclosed, the second holds no markup; both must
    // end in the same exception.
    for (const char* answer : {"<rests><rest>", "not xml at all"}) {
        SCOPED_TRACE(answer);
        try {
            ParseRepoRests(QString::fromLatin1(answer));
            // Reached when the parser returns normally. Without it an answer wrongly accepted
            // would let the test pass, as there would be no exception to inspect.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // The body page shows this wording to the user unchanged, so the text itself is part
            // of what callers rely on.
            EXPECT_EQ(e.message(), QStringLiteral("Формат остатков неверен!"));
        }
    }
}

TEST(BasketRulesTest, AQuantityIsRefusedEmptyOrZeroOrAboveItsBound)
{
    const QString empty = QStringLiteral("Количество не может быть пустым!");
    const QString above = QStringLiteral("Количество не может превышать допустимого остатка!");
    // An empty refusal means the quantity is accepted, and an empty bound means there is no upper
    // limit. The bound itself is allowed: 10 of 10 passes. The case 10,0000000000000001 needs
    // exact decimals, since a double would round it to 10 and let it through. With 9 against 10 a
    // text comparison would fail, because "9" sorts after "10".
    const struct
    {
        const char *entered, *bound;
        QString refusal;
    } cases[] = {
        {"", "10", empty},
        {"0", "10", empty},
        {"0,000", "10", empty},
        {"10", "10", QString()},
        {"10,0000000000000001", "10", above},
        {"11", "10", above},
        // decimal, not textual, comparison
        {"9", "10", QString()},
        {"1 000", "999,5", above},
        // "<" has no bound
        {"1000000", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entered) + " / " + c.bound);
        EXPECT_EQ(QuantityRefusal(QString::fromUtf8(c.entered), QString::fromUtf8(c.bound)), c.refusal);
    }
}

// Builds a basket line from the four codes that matter for grouping. Quantity 1, document DI-1 and
// the date 1 December 2026 are the same for each line, and the exchange text below repeats them.
TBasketLine Line(const char* account, const char* section, const char* corSection, const char* security)
{
    // The values are positional and six of the seven are strings, so a changed field order in
    // TBasketLine would still compile and put codes in the wrong fields.
    return TBasketLine{QString::fromUtf8(account), QString::fromUtf8(section), QString::fromUtf8(corSection),
                       QString::fromUtf8(security), QStringLiteral("1"), QStringLiteral("DI-1"), QDate(2026, 12, 1)};
}

// The key is the account, the section and the liability's section. The third line differs from the
// first in the liability's section and the fourth from the third in the account, so four lines
// give groups of 2, 1 and 1.
TEST(BasketRulesTest, ConsecutiveLinesOfOneAccountSectionAndLiabilitySectionMakeOneOrder)
{
    const std::vector<std::vector<TBasketLine>> groups = GroupBasketLines({
        Line("ACC-1", "36A", "36L1", "SEC-1"),
        Line("acc-1", "36a", "36l1", "SEC-2"),
        Line("ACC-1", "36A", "36L2", "SEC-1"),
        Line("ACC-2", "36A", "36L2", "SEC-1"),
    });
    ASSERT_EQ(groups.size(), 3u);
    // The first two lines differ in letter case and in security. Case does not split a group, and
    // the security is not part of the key.
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].front().corSectionCode, QStringLiteral("36L2"));
    EXPECT_EQ(groups[2].front().depoAccCode, QStringLiteral("ACC-2"));
    // No lines give no groups, not one empty group, so a caller looping over the result makes no
    // order.
    EXPECT_TRUE(GroupBasketLines({}).empty());
}

TEST(BasketRulesTest, AnOrderLastsItsPeriodCountingToday)
{
    const QDate today(2026, 12, 30);
    EXPECT_EQ(BasketOrderExpiry(today, 1), QDateTime(today, QTime(23, 59, 59)));
    // Today counts as the first day, so the last day is today plus the period less one: 30
    // December plus 4 days is 3 January, across the year's end.
    EXPECT_EQ(BasketOrderExpiry(today, 5), QDateTime(QDate(2027, 1, 3), QTime(23, 59, 59)));
    // never before the day it is executed
    EXPECT_EQ(BasketOrderExpiry(today, 0), QDateTime(today, QTime(23, 59, 59)));
}

TEST(BasketRulesTest, AnOrdersTextIsOneBatchWithEveryValueEscaped)
{
    // The period of 3 days from 17 December gives the expiry of 19 December in the header below.
    // The last value becomes the version attribute of the document.
    const TBasketOrderCommon common{QStringLiteral("MC0001200000"), QDate(2026, 12, 17), 3, QStringLiteral("3")};
    // Both lines share the account and sections, as a group from GroupBasketLines does, so they
    // must end up as two securities inside one MF020 block.
    std::vector<TBasketLine> group = {Line("ACC<1>", "36A", "36L1", "SEC&1"), Line("ACC<1>", "36A", "36L1", "SEC-2")};
    // A quantity typed with a space and a comma must leave as 1234.5.
    group[1].quantity = QStringLiteral("1 234,5");
    const QString text = BasketOrderXml(common, QStringLiteral("1001"), group);
    EXPECT_TRUE(text.contains(QStringLiteral("encoding=\"Windows-1251\""))) << text.toStdString();
    // The two fragments are looked up separately. Markup characters in codes must appear as
    // entities, or the text would no longer be well-formed XML.
    for (const char* part :
         {"<Documents_amount>1</Documents_amount><Document DOC_ID=\"1\" version=\"3\"><ORDER_HEADER>"
          "<deposit_c>KVB000000000</deposit_c><contrag_c>MC0001200000</contrag_c><contr_d_id>1001</contr_d_id>"
          "<createdate>2026-12-17</createdate><order_t_id>20</order_t_id><execute_dt>2026-12-17 00:00:00</execute_dt>"
          "<expirat_dt>2026-12-19 23:59:59</expirat_dt></ORDER_HEADER>",
          "<MF020><dep_acc_c>ACC&lt;1&gt;</dep_acc_c><deponent_c>MC0001200000</deponent_c><sec_c>36A</sec_c>"
          "<corr_sec_c>36L1</corr_sec_c><securities><security><security_c>SEC&amp;1</security_c>"
          "<security_q>1</security_q></security><security><security_c>SEC-2</security_c>"
          "<security_q>1234.5</security_q></security></securities><based_on>Сведения от СПВБ</based_on>"
          "<based_numb>DI-1</based_numb><based_date>2026-12-01</based_date></MF020></Document>"}) {
        // Line breaks are removed first, so the check does not depend on how the writer breaks
        // lines; indentation would still count. The removal works on a copy because remove changes
        // the string in place.
        EXPECT_TRUE(QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).contains(QString::fromUtf8(part)))
            << text.toStdString();
    }
}

} // namespace
