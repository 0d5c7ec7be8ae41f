// The basket calculator's work tables on a copy of the chain's database: the
// balances fetched and tied to the liabilities they may serve, the usable
// part of each balance, the baskets filled and emptied through the stored
// routines, and the basket lines whose balance went stale.
#include "pages/transit/basket/BasketWorkTables.h"

#include "core/Exceptions.h"

#include "BsktCalcTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with work tables freshly created for the basket document and drops them
// afterwards. The helper methods read the tables through the product's own queries, so the
// expected rows also check those queries.
class BasketWorkTablesTest : public BsktCalcTest
{
protected:
    void SetUp() override
    {
        BsktCalcTest::SetUp();
        // A return from the base SetUp does not stop this method, so a skip or a fatal failure
        // there has to be checked before the tables are created.
        if (IsSkipped() || HasFatalFailure())
            return;
        TBasketWorkTables::Create(basketDoc);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, and in that case the work tables
        // were not created.
        if (!IsSkipped())
            TBasketWorkTables::Drop();
        BsktCalcTest::TearDown();
    }

    QStringList RestsOf(int liability)
    {
        // Each row comes back as its fields joined by a bar in the order named here. The expected
        // strings therefore read: security, section, whole balance, usable part, sum of the usable
        // part, warning.
        return Rows(TBasketWorkTables::RestsSql(), liability,
                    {"security_code", "section_code", "rest_full", "rest_for_use", "rest_sum", "is_warning"});
    }
    QStringList BasketOf(int liability)
    {
        return Rows(TBasketWorkTables::BasketSql(), liability, {"security_code", "quantity", "cost", "is_warning"});
    }
    QStringList Liabilities()
    {
        // The liabilities belong to the deals information document, so its id is the parameter
        // here, not that of the basket document.
        return Rows(TBasketWorkTables::LiabilitiesSql(), dealsInfo.docId, {"id", "pay_sum", "bskt_sum", "is_warning"});
    }
};

// A liability cannot be served by a balance on its own section. L1 lies on section
// 36000000000000017, where SEC-A is held, so it is offered SEC-B alone, while L2 is offered both.
TEST_F(BasketWorkTablesTest, ABalanceIsTiedOnlyToLiabilitiesOfItsAccountAndSectionTypeOnAnotherSection)
{
    const TBasketWorkTables::TRefreshResult result = TBasketWorkTables::RefreshRests(basketDoc, Source());
    // The count is of balances, not of ties: SEC-B is tied to two liabilities but counted once.
    EXPECT_EQ(result.rests, 2);
    EXPECT_EQ(result.staleLines, 0);
    // one question per account and section type; the empty answer for "37" is skipped
    EXPECT_EQ(asked, QStringList({QStringLiteral("ACC-1|36"), QStringLiteral("ACC-1|37")}));
    // SEC-A lies on L1's own section
    EXPECT_EQ(RestsOf(L1), QStringList({QStringLiteral("SEC-B|36000000000000099|50|50|250|0")}));
    // The sum is the usable part times the price: 100 at 10 gives 1000, 50 at 5 gives 250.
    EXPECT_EQ(RestsOf(L2), QStringList({QStringLiteral("SEC-A|36000000000000017|100|100|1000|0"),
                                        QStringLiteral("SEC-B|36000000000000099|50|50|250|0")}));
    // L3 is the liability behind the question for "37", and the answer to that one was empty.
    EXPECT_TRUE(RestsOf(L3).isEmpty());

    // a refresh starts again: the same balances, tied once
    TBasketWorkTables::RefreshRests(basketDoc, Source());
    EXPECT_EQ(RestsOf(L2).size(), 2);
}

TEST_F(BasketWorkTablesTest, TheUsablePartIsTheValueLessWhatAnyBasketHoldsAndFillingTakesTheCheapestFirst)
{
    TBasketWorkTables::RefreshRests(basketDoc, Source());
    // What one basket holds is taken off the balance for the other liabilities as well. L1 takes
    // 20 of the 50, so L2 sees 30 usable, worth 150, while the full balance stays 50.
    TBasketWorkTables::AddToBasket(RestId("SEC-B"), L1, QStringLiteral("20"));
    EXPECT_EQ(BasketOf(L1), QStringList({QStringLiteral("SEC-B|20|100|0")}));
    // the same balance seen from the other liability
    EXPECT_TRUE(RestsOf(L2).contains(QStringLiteral("SEC-B|36000000000000099|50|30|150|0"))) << RestsOf(L2).join('\n').toStdString();

    // 500 to cover: all 30 left of SEC-B at 5, then 35 of SEC-A at 10
    TBasketWorkTables::FillBasket(L2);
    EXPECT_EQ(BasketOf(L2), QStringList({QStringLiteral("SEC-B|30|150|0"), QStringLiteral("SEC-A|35|350|0")}));
    // The columns are the sum to cover and the sum in the basket. L2 is covered exactly, 150 + 350
    // = 500, and the filling leaves L1 at its 100 and L3 at 0.
    EXPECT_EQ(Liabilities(), QStringList({QStringLiteral("%1|1000|100|0").arg(L1), QStringLiteral("%1|500|500|0").arg(L2),
                                          QStringLiteral("%1|10|0|0").arg(L3)}));

    // The first argument is the id of the basket line, unlike AddToBasket, which takes the id of
    // the balance. That is why the id is looked up in the temporary basket table.
    TBasketWorkTables::TakeFromBasket(Scalar(QStringLiteral("select id from pg_temp.tmp_rmm_basket_liability "
                                                            "where link_di_liability = %1 and security_code = 'SEC-A'")
                                                 .arg(L2))
                                          .toInt(),
                                      L2, QStringLiteral("5"));
    // Taking out 5 of 35 leaves the line with 30, worth 300. The other line is untouched.
    EXPECT_EQ(BasketOf(L2), QStringList({QStringLiteral("SEC-B|30|150|0"), QStringLiteral("SEC-A|30|300|0")}));
    TBasketWorkTables::ClearBasket(L2);
    EXPECT_TRUE(BasketOf(L2).isEmpty());
    // Clearing is limited to the given liability, so the basket of L1 keeps its line.
    EXPECT_EQ(BasketOf(L1).size(), 1);
}

TEST_F(BasketWorkTablesTest, SavingStoresTheBasketsAndReopeningReadsThemBack)
{
    TBasketWorkTables::RefreshRests(basketDoc, Source());
    TBasketWorkTables::AddToBasket(RestId("SEC-B"), L1, QStringLiteral("20"));
    // Until this call the basket lives in the temporary tables; committing writes it to the
    // document's stored lines, which the next query reads.
    TBasketWorkTables::CommitBaskets(basketDoc);
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(security_code || ':' || f_dec_to_str(quantity), ',') "
                                    "from clc_rmm_basket_liability where doc_id = %1")
                         .arg(basketDoc))
                  .toString(),
              QStringLiteral("SEC-B:20"));
    TBasketWorkTables::Create(basketDoc);
    // Creating the tables again loads the stored basket but no balances. The line keeps its
    // quantity and cost, and its warning is 1 because no balance backs it until the next refresh.
    EXPECT_EQ(BasketOf(L1), QStringList({QStringLiteral("SEC-B|20|100|1")}));
}

// A line goes stale in two ways, and both are set up at once: its balance is missing from the new
// answer, or the baskets hold more than the balance now has.
TEST_F(BasketWorkTablesTest, ABasketLineWhoseBalanceVanishedOrIsOverUsedIsStale)
{
    TBasketWorkTables::RefreshRests(basketDoc, Source());
    TBasketWorkTables::AddToBasket(RestId("SEC-B"), L1, QStringLiteral("20"));
    TBasketWorkTables::AddToBasket(RestId("SEC-A"), L2, QStringLiteral("10"));
    TBasketWorkTables::CommitBaskets(basketDoc);
    // SEC-B is gone from the answer, SEC-A now holds less than its basket takes
    answers[QStringLiteral("ACC-1|36")] = Rests({"<security_code>SEC-A</security_code><depo_acc_num>ACC-1</depo_acc_num>"
                                                 "<section_num>36000000000000017</section_num><value>4</value>"
                                                 "<price>10</price>"});
    const TBasketWorkTables::TRefreshResult result = TBasketWorkTables::RefreshRests(basketDoc, Source());
    // One line for each of the two causes.
    EXPECT_EQ(result.staleLines, 2);
    // The cost still shows 20 at 5 although the balance is gone, so the line does not depend on
    // the balance for its price.
    EXPECT_EQ(BasketOf(L1), QStringList({QStringLiteral("SEC-B|20|100|1")}));
    // A refresh marks an over-used line but does not cut its quantity down; the correction is left
    // to the user.
    EXPECT_EQ(BasketOf(L2), QStringList({QStringLiteral("SEC-A|10|100|1")}));
    // The usable part may go below zero: 4 less the 10 in the basket is -6, worth -60 at a price
    // of 10. The row stays listed and carries the warning.
    EXPECT_EQ(RestsOf(L2), QStringList({QStringLiteral("SEC-A|36000000000000017|4|-6|-60|1")}));
    // The warning of a basket line also reaches its liability, so it shows in the upper grid
    // without opening the basket.
    EXPECT_TRUE(Liabilities().contains(QStringLiteral("%1|500|100|1").arg(L2))) << Liabilities().join('\n').toStdString();
}

TEST_F(BasketWorkTablesTest, TheServicesValuesAreBoundSoAnApostropheIsKeptAndAWrongAnswerRaises)
{
    // The registration number carries a quote and SQL text that would end a statement if it were
    // pasted into one. It must be stored character for character.
    answers[QStringLiteral("ACC-1|36")] =
        Rests({"<security_code>SEC-'Q</security_code><security_reg_num>O'Brien'); drop table x; --"
               "</security_reg_num><depo_acc_num>ACC-1</depo_acc_num><section_num>36000000000000099</section_num>"
               "<value>1,5</value><price></price>"});
    EXPECT_EQ(TBasketWorkTables::RefreshRests(basketDoc, Source()).rests, 1);
    // An empty price is stored as null, not as zero. The coalesce is needed because joining a null
    // with || would make the whole result null.
    EXPECT_EQ(Scalar(QStringLiteral("select security_reg_num || '|' || f_dec_to_str(value) || '|' || "
                                    "coalesce(f_dec_to_str(price), 'null') from pg_temp.repo_rest"))
                  .toString(),
              QStringLiteral("O'Brien'); drop table x; --|1.5|null"));
    // The liability's table still answers and holds its row, so the text was taken as data and not
    // run.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from clc_di_liability where id = %1").arg(L1)).toInt(), 1);

    // Well-formed values are not enough: a broken document must raise the parser's exception out
    // of RefreshRests, not count as an empty answer.
    answers[QStringLiteral("ACC-1|36")] = QStringLiteral("<rests><rest>");
    try {
        TBasketWorkTables::RefreshRests(basketDoc, Source());
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Формат остатков неверен!"));
    }
}

} // namespace
