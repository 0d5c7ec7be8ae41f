// The basket calculation's body page ("bsktcalc_body") and its orders on a
// copy of the chain's database: the refresh of the balances with its notices,
// the painting of stale rows, the commands of a processed calculation, the
// staleness notice, and the collateral orders made from the stored baskets.
#include "pages/transit/basket/BsktCalcBodyPage.h"
#include "pages/transit/basket/BsktCalcPages.h"
#include "pages/transit/basket/FormQuantityEdit.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/KVBADOQuery.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/transit/basket/BasketOrderMaker.h"
#include "pages/transit/basket/BasketWorkTables.h"
#include "pages/transit/basket/WarningRowDelegate.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "xml/XMLDocHelper.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include "BsktCalcTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the real page widgets against the test database, with the web service replaced by the
// answers map. Messages to the user are collected in a list instead of being waited on.
class BsktCalcBodyPageTest : public BsktCalcTest
{
protected:
    // Opens the page as the program would for an editable document. The balances' source, the
    // parameter store and the page index are set first, since OpenBodyOrder loads the page with
    // them. The page keeps a pointer to params, which belongs to the fixture and so outlives a
    // page local to a test.
    std::unique_ptr<TFrameBsktCalcBody> OpenBody()
    {
        auto page = std::make_unique<TFrameBsktCalcBody>(BsktCalcBodyPageDescription());
        page->SetRestsSource(Source());
        page->DocParamStore = &params;
        params.SetPBNI(QStringLiteral("DocID"), basketDoc);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        page->PageIndex = 1;
        page->OpenBodyOrder(basketDoc);
        return page;
    }

    // A stored basket line of the liability.
    void StoreLine(int liability, const char* security, const char* section, const char* quantity)
    {
        // Writes directly to the stored lines, past the work tables, so a test can have a basket
        // without fetching balances. The account is ACC-1 and the price 10 throughout, so a
        // quantity of 3 costs 30.
        Exec(QStringLiteral("insert into clc_rmm_basket_liability (doc_id, link_di_liability, security_code, "
                            "depo_acc_code, section_code, quantity, price) values (%1, %2, '%3', 'ACC-1', '%4', %5, 10)")
                 .arg(basketDoc)
                 .arg(liability)
                 .arg(QString::fromLatin1(security), QString::fromLatin1(section), QString::fromLatin1(quantity)));
    }

    // to_regclass gives null for a missing table, where a plain select from it would raise an
    // error and spoil the transaction.
    bool TempTableExists() { return Scalar(QStringLiteral("select to_regclass('pg_temp.repo_rest') is not null")).toBool(); }
};

TEST_F(BsktCalcBodyPageTest, ARefreshWithoutBalancesGivesTheNoPricesNoticeAndAWrongAnswerKeepsTheGrids)
{
    auto page = OpenBody();
    EXPECT_TRUE(TempTableExists());
    EXPECT_EQ(page->TabName, QStringLiteral("Обязательства и корзина"));
    EXPECT_EQ(page->qLiability().RecordCount(), 3);

    // With no answers the refresh succeeds but finds no balances, which earns a notice rather than
    // an error.
    answers.clear();
    page->btnGetRepoRest->click();
    // Fatal, because the next line takes the first message and the list could be empty.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().front().startsWith(
        QStringLiteral("Отсутствуют данные по ценам для остатков ц.б. на ваших счетах.\n\rЭто может быть в случае")));

    // The section differs from those of L1 and L2, so this balance may serve either of them.
    answers[QStringLiteral("ACC-1|36")] = Rests({"<security_code>SEC-A</security_code><depo_acc_num>ACC-1</depo_acc_num>"
                                                 "<section_num>36000000000000099</section_num><value>5</value>"
                                                 "<price>1</price>"});
    page->btnGetRepoRest->click();
    // The balances grid follows the current liability, so the cursor has to be moved before its
    // rows are counted.
    page->qLiability().Locate(QStringLiteral("id"), L2);
    EXPECT_EQ(page->qRest().RecordCount(), 1);
    answers[QStringLiteral("ACC-1|36")] = QStringLiteral("<rests><rest>");
    page->btnGetRepoRest->click();
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("Формат остатков неверен!"));
    EXPECT_EQ(page->qLiability().RecordCount(), 3);
    // A failed refresh must keep the user's place as well as the rows: the cursor is still on L2.
    EXPECT_EQ(page->qLiability().FieldByName(QStringLiteral("id")).AsInteger(), L2);

    page.reset();
    // The temporary tables live as long as the page; destroying it drops them, so the next opening
    // on the same connection can create them again.
    EXPECT_FALSE(TempTableExists());
}

// The warning flag and the painting are separate. A stored line has no balance right after opening
// and is flagged, yet colouring it would mislead until balances have been fetched.
TEST_F(BsktCalcBodyPageTest, AStaleBasketLineIsCountedAndPaintedOnceBalancesWereRefreshed)
{
    // Stored before the page opens, because opening is what loads the basket. No answer contains
    // this security, so the line is still stale after the refresh.
    StoreLine(L1, "SEC-GONE", "36000000000000099", "3");
    auto page = OpenBody();
    page->qLiability().Locate(QStringLiteral("id"), L1);
    ASSERT_EQ(page->qBasket().RecordCount(), 1);
    auto* delegate = dynamic_cast<TWarningRowDelegate*>(page->grdBasket->itemDelegate());
    // The cast gives null when the grid has another delegate, and the calls below would then go
    // through a null pointer.
    ASSERT_NE(delegate, nullptr);
    const QModelIndex line = page->grdBasket->model()->index(0, 0);
    EXPECT_TRUE(delegate->Warned(line));
    EXPECT_FALSE(page->PaintBasketGrid());

    page->btnGetRepoRest->click();
    // The first successful refresh turns the painting on; from then on a warning means the balance
    // was really looked for.
    EXPECT_TRUE(page->PaintBasketGrid());
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral(
        "По некоторым из выпусков в корзине остатки уже не актуальны. Соответствующие строки выделены цветом.")))
        << messages.Texts().join('\n').toStdString();
    page->qLiability().Locate(QStringLiteral("id"), L1);
    // The index is asked for anew because a refresh reloads the grid, and a model index must not
    // be kept over a reload.
    EXPECT_TRUE(delegate->Warned(page->grdBasket->model()->index(0, 0)));
}

TEST_F(BsktCalcBodyPageTest, PuttingIntoTheBasketIsBoundedByTheUsablePartAndTakingOutIsNot)
{
    auto page = OpenBody();
    page->btnGetRepoRest->click();
    ASSERT_TRUE(page->qLiability().Locate(QStringLiteral("id"), L2));
    ASSERT_TRUE(page->qRest().Locate(QStringLiteral("security_code"), QStringLiteral("SEC-B")));
    EXPECT_FALSE(page->IsModified());
    // The starting text differs from an empty bound, so a dialog that was not shown cannot be
    // mistaken for one without a limit.
    QString bound = QStringLiteral("(not shown)");
    // The handler is set before the click because the click itself opens the dialog.
    WhenShown<TFormQuantityEdit>([&](TFormQuantityEdit& dialog) {
        bound = dialog.MaxQuantity();
        dialog.edQuantity->setText(QStringLiteral("20"));
    });
    page->btnAddToBasket->click();
    // The bound is the usable part of the current balance, here the whole 50 of SEC-B.
    EXPECT_EQ(bound, QStringLiteral("50"));
    EXPECT_TRUE(page->IsModified());
    ASSERT_EQ(page->qBasket().RecordCount(), 1);
    EXPECT_EQ(page->qBasket().FieldByName(QStringLiteral("quantity")).AsString(), QStringLiteral("20"));
    // Both grids are reread after the change: 50 less 20 leaves 30 usable.
    EXPECT_EQ(page->qRest().FieldByName(QStringLiteral("rest_for_use")).AsString(), QStringLiteral("30"));

    WhenShown<TFormQuantityEdit>([&](TFormQuantityEdit& dialog) {
        bound = dialog.MaxQuantity();
        dialog.edQuantity->setText(QStringLiteral("5"));
    });
    page->btnDeleteFromBasket->click();
    // An empty bound means no limit to QuantityRefusal, so taking out is not checked against the
    // balance. The value was 50 before, so this also shows the second dialog appeared.
    EXPECT_EQ(bound, QString());
    // The entered quantity is taken off the line, 20 - 5 = 15; it does not replace it.
    EXPECT_EQ(page->qBasket().FieldByName(QStringLiteral("quantity")).AsString(), QStringLiteral("15"));

    // saved, the basket is the document's
    page->UpdateEdit();
    // Reads the document's stored lines, not the temporary ones, to show that UpdateEdit carried
    // the basket over.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(security_code || ':' || f_dec_to_str(quantity), ',') "
                                    "from clc_rmm_basket_liability where doc_id = %1")
                         .arg(basketDoc))
                  .toString(),
              QStringLiteral("SEC-B:15"));
    EXPECT_FALSE(page->IsModified());
}

TEST_F(BsktCalcBodyPageTest, AProcessedCalculationOpensWithItsCommandsDisabled)
{
    // The status is changed before opening because the page decides on its commands while it
    // loads.
    Exec(QStringLiteral("update documents set doc_status = 'PRCSD' where doc_id = %1").arg(basketDoc));
    auto page = OpenBody();
    // The casts give the list one element type. The put and take buttons are covered through their
    // panel, since Qt disables the children of a disabled widget.
    for (QWidget* control : {static_cast<QWidget*>(page->btnGetRepoRest), static_cast<QWidget*>(page->btnCreateOrder),
                             page->pnlBasketButtons})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(BsktCalcBodyPageTest, ACalculationOfAnEarlierDayStillInEditIsNoticedOncePerOpening)
{
    // The document is made today, so a clock set one day ahead makes it a calculation of an
    // earlier day without touching its stored date.
    const ManualClock clock(QDateTime(QDate::currentDate().addDays(1), QTime(9, 0)));
    Clock::install(&clock);
    const QString notice = QStringLiteral("Данный документ был сформирован не сегодня и, возможно, уже потерял актуальность!");
    // Entering the page twice gives one notice, and a new page object gives another, so the count
    // is 1 after the first round and 2 after the second. The memory of having shown it belongs to
    // the page object.
    for (int opening = 0; opening < 2; ++opening) {
        auto page = OpenBody();
        page->OnPageEnter();
        page->OnPageEnter();
        EXPECT_EQ(messages.Texts().count(notice), opening + 1);
    }
    Exec(QStringLiteral("update documents set doc_status = 'PRCSD' where doc_id = %1").arg(basketDoc));
    auto page = OpenBody();
    page->OnPageEnter();
    // Still 2: a processed calculation is finished, so its age no longer concerns the user.
    EXPECT_EQ(messages.Texts().count(notice), 2);
    // The installed pointer refers to a local object and must be withdrawn before that object goes
    // out of scope, or later tests would read a dead clock.
    Clock::install(nullptr);
}

TEST_F(BsktCalcBodyPageTest, OrdersNeedEveryRightOfTheUser)
{
    StoreLine(L1, "SEC-A", "36000000000000099", "3");
    // Holding some of the rights is not enough: these three leave the command refused, and no
    // order or link is begun.
    Grant({"CREATE", "DONEEDIT", "DONECHECKING"});
    auto page = OpenBody();
    page->btnCreateOrder->click();
    EXPECT_EQ(messages.Texts(), QStringList({QStringLiteral("У Вас нет прав для совершения этой операции.")}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_doc where doc1_id = %1").arg(basketDoc)).toInt(), 0);
}

TEST_F(BsktCalcBodyPageTest, TheHeadingShowsTheCalculationAndItsDealsInformationReadOnly)
{
    // The sender and recipient come from the transit record of the deals information, so they are
    // written there before the page opens.
    Exec(QStringLiteral("update tranzit_docs set originator_code = 'MC0001200000', recipient_code = 'NDC000000000' "
                        "where tranzit_doc_id = %1")
             .arg(dealsInfo.tranzitId));
    TFrameBsktCalcHeader page(BsktCalcHeaderPageDescription());
    page.DocParamStore = &params;
    params.SetPBNB(QStringLiteral("ReadOnly"), false);
    page.OpenBodyOrder(basketDoc);
    EXPECT_EQ(page.TabName, QStringLiteral("Рег.форма"));
    // Code fields are tried first because their value is read with CodeStr. The rest are taken for
    // line edits without a check, so a name passed here must belong to one of the two kinds.
    const auto shown = [&](const char* name) {
        QWidget* control = page.Control(QString::fromLatin1(name));
        if (auto* code = dynamic_cast<TCodeEdit*>(control))
            return code->CodeStr();
        return static_cast<QLineEdit*>(control)->text();
    };
    EXPECT_EQ(shown("edBasketNum"), QStringLiteral("B-1"));
    // Opening the heading also publishes the number in the shared parameters, where other pages of
    // the document can read it.
    EXPECT_EQ(params.GetPBNS(QStringLiteral("DocNum")), QStringLiteral("B-1"));
    EXPECT_EQ(shown("edDealsInfoNum"), QStringLiteral("DI-7"));
    EXPECT_EQ(shown("edDealsInfoDate"), QStringLiteral("01.12.2026"));
    EXPECT_EQ(shown("edSender"), QStringLiteral("MC0001200000"));
    EXPECT_EQ(shown("edRecipient"), QStringLiteral("NDC000000000"));
    EXPECT_EQ(shown("edDocType"), QStringLiteral("2001"));
    // The store says the document is editable, yet these fields stay closed: the heading shows
    // data that belongs to other records.
    for (const char* name : {"edBasketNum", "edDealsInfoNum", "edSender", "edDocType"})
        EXPECT_TRUE(Closed(page.Control(QString::fromLatin1(name)))) << name;
}

// Tests the order maker without a page. It works from the stored basket lines, so no work tables
// are created here.
class BasketOrderMakerTest : public BsktCalcTest
{
protected:
    // A fresh copy: the orders' transaction is the program's own, not the test's.
    bool sharesDatabase() const override { return false; }

    void StoreLine(int liability, const char* security, const char* section, const char* quantity)
    {
        Exec(QStringLiteral("insert into clc_rmm_basket_liability (doc_id, link_di_liability, security_code, "
                            "depo_acc_code, section_code, quantity, price) values (%1, %2, '%3', 'ACC-1', '%4', %5, 10)")
                 .arg(basketDoc)
                 .arg(liability)
                 .arg(QString::fromLatin1(security), QString::fromLatin1(section), QString::fromLatin1(quantity)));
    }

    QStringList Orders()
    {
        // Gives one text per linked order: account, section, liability's section, base document,
        // securities with quantities, status. Sorting by document id keeps the orders in the
        // sequence of their making, and sorting inside string_agg makes the list of securities
        // stable.
        return Rows(QStringLiteral("select concat_ws('|', b.dep_acc_c, b.sec_c, b.cor_sec_c, b.based_numb, "
                                   "(select string_agg(s.sec_code || ':' || s.quantity, ',' order by "
                                   "s.sec_code) from order_sec s where s.doc_id = d.doc_id), d.doc_status) as line "
                                   "from doc_doc dd join documents d on d.doc_id = dd.doc2_id join order10 b "
                                   "on b.doc_id = d.doc_id where dd.doc1_id = :P0 and dd.relation_type = 'BSKT_ORD' "
                                   "order by d.doc_id"),
                    basketDoc, {"line"});
    }
};

// The lines of L1 share account and sections and become one order with two securities. The line of
// L2 lies on the same section but serves another liability section, so it gets its own order.
TEST_F(BasketOrderMakerTest, LinesOfOneAccountSectionAndLiabilitySectionMakeOneOrderEachValidAndSigned)
{
    StoreLine(L1, "SEC-A", "36000000000000099", "3");
    StoreLine(L1, "SEC-B", "36000000000000099", "4");
    StoreLine(L2, "SEC-A", "36000000000000099", "5");
    TBasketOrderMaker maker(basketDoc);
    // The baskets are worth 70 and 50, well below what L1 and L2 have to cover, and L3 has
    // nothing. The method reports this, but MakeOrders below still goes ahead.
    EXPECT_TRUE(maker.HasUnfilledLiabilities());
    QList<int> signedOrders;
    // The signing is replaced by a step that notes the order's id, so no key is needed and the
    // sequence can be compared later.
    maker.SetSignStep([&](int order) { signedOrders << order; });

    // each order's text is one the depository's schema takes
    const std::vector<std::vector<TBasketLine>> groups = GroupBasketLines(maker.StoredLines());
    ASSERT_EQ(groups.size(), 2u);
    QTemporaryDir dir;
    for (const auto& group : groups) {
        const QString file = dir.filePath(QStringLiteral("order.xml"));
        TXMLDocHelper xml;
        // The version is asked from the program for order type 20, so the text is checked in the
        // form the program currently sends, not a fixed one.
        xml.LoadFromString(BasketOrderXml({QStringLiteral("MC0001200000"), QDate(2026, 12, 17), 3,
                                           GetActiveXmlVersion(QStringLiteral("20"))},
                                          QStringLiteral("1001"), group));
        xml.SaveToFile(file);
        try {
            // Validation reports a mismatch by throwing. It is caught inside the loop, so the
            // second group is checked even when the first one fails.
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(1, true));
        } catch (const EValidateErorr& e) {
            ADD_FAILURE() << e.Reason.toStdString();
        }
    }

    const QList<int> orders = maker.MakeOrders(QDate::currentDate());
    // Equal lists mean that the orders returned were signed once each and in the same sequence.
    EXPECT_EQ(orders, signedOrders);
    EXPECT_EQ(Orders(), QStringList({QStringLiteral("ACC-1|36000000000000099|36000000000000017|DI-7|SEC-A:3,SEC-B:4|SIGN"),
                                     QStringLiteral("ACC-1|36000000000000099|36000000000000018|DI-7|SEC-A:5|SIGN")}));
    // Making the orders also closes the calculation, which is what disables the page's commands at
    // the next opening.
    EXPECT_EQ(GetDocStatus(basketDoc), TDocStatus::dsPRCSD);
    const int period = GetOrderPeriod(QStringLiteral("20"));
    // The same rule as BasketOrderExpiry: the current day counts, and a period below 1 is treated
    // as 1. The distinct folds equal dates, so one date in the result proves that both orders
    // expire together.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(distinct to_char(expirat_dt, 'YYYY-MM-DD HH24:MI:SS'), ',') "
                                    "from orders where doc_id in (select doc2_id from doc_doc where doc1_id = %1)")
                         .arg(basketDoc))
                  .toString(),
              QDate::currentDate().addDays(std::max(period, 1) - 1).toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(" 23:59:59"));
}

TEST_F(BasketOrderMakerTest, AFailureInTheSecondOrderLeavesNoOrderNoLinkAndTheCalculationInEdit)
{
    StoreLine(L1, "SEC-A", "36000000000000099", "3");
    StoreLine(L2, "SEC-A", "36000000000000099", "5");
    // Counted beforehand because the database copy may hold orders of its own; the test compares
    // the difference, not an absolute number.
    const int ordersBefore = Scalar(QStringLiteral("select count(*) from orders")).toInt();
    TBasketOrderMaker maker(basketDoc);
    int signs = 0;
    // The step succeeds for the first order and throws for the second, so the failure comes when
    // one order is already made and signed.
    maker.SetSignStep([&](int) {
        if (++signs == 2)
            throw Exception(QStringLiteral("подпись не удалась"));
    });
    QString error;
    try {
        maker.MakeOrders(QDate::currentDate());
    } catch (const Exception& e) {
        error = e.message();
    }
    // The exception reaches the caller with its own message, so the user can be told the real
    // cause.
    EXPECT_EQ(error, QStringLiteral("подпись не удалась"));
    // Two calls confirm that the first order had been through signing, so its absence below is the
    // result of a rollback.
    EXPECT_EQ(signs, 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from orders")).toInt(), ordersBefore);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_doc where doc1_id = %1").arg(basketDoc)).toInt(), 0);
    // Orders, links and status change together or not at all. A calculation left in edit can be
    // run again without making the first order twice.
    EXPECT_EQ(GetDocStatus(basketDoc), TDocStatus::dsEdit);
}

} // namespace
