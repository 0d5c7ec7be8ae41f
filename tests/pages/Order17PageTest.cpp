// The 17 family's pages with the deal questionnaire on a copy of the chain's
// database: a receiving section of type 37 switches the questionnaire on and
// the form variant to "2", another switches it off, emptying the credit
// columns and the collateral but keeping the basis; a new order saved takes
// the credit columns; without the questionnaire page nothing is written;
// 17/6 takes form "2"; the fourth format's amount and currency go together.
#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DateEdits.h"
#include "pages/orders-accounts/AnkOfDealPage.h"

#include "Order170TestSupport.h"

#include <QComboBox>

namespace {

// All the tests below create their order with this descriptor, those of 17/2 and 17/6 too: the
// page under test is picked by the two names given to Open.
constexpr int kDescriptor170 = 102;

class Order17PageTest : public Order170PageTest
{
protected:
    // Builds the questionnaire by hand on the parameters and document the order page uses, and
    // opens it at once. Open must have run first: with no order page in the list, OpenBodyOrder
    // throws, as a test below shows.
    std::unique_ptr<TfrmAnkOfDealView> OpenQuestionnaire()
    {
        auto page = std::make_unique<TfrmAnkOfDealView>(AnkOfDealDescription());
        page->DocParamStore = &params;
        page->PageIndex = 2;
        // The message expected when an order is saved without this page quotes the same UID, so
        // the two texts have to change together.
        page->UID = QStringLiteral("ANK_DEAL_1");
        page->BodyList = &pages;
        // The list gets a bare pointer while the caller gets the ownership, so the returned page
        // has to stay alive as long as the list is used.
        pages.Add(page.get());
        page->OpenBodyOrder(docId);
        return page;
    }
};

TEST_F(Order17PageTest, ASectionOfType37SwitchesTheQuestionnaireOnAnotherOffKeepingTheBasis)
{
    NewOrder(kDescriptor170);
    // A line stored before the pages open gives the count of 0 at the end of the test something to
    // have been emptied.
    AddLine(QStringLiteral("S17B"), QStringLiteral("Y"));
    auto page = Open("170_4", "17/0");
    auto questionnaire = OpenQuestionnaire();
    // No section has been entered yet, so the questionnaire starts switched off although its page
    // exists.
    EXPECT_TRUE(questionnaire->IsDisabled());
    EXPECT_EQ(questionnaire->TabName, QStringLiteral("Анкета сделки"));

    // The number begins with "37", and that alone enables the page and its controls and turns
    // REP_FORM to "2".
    TypeIntoEdit(page->CESchetIn, QStringLiteral("37000000000000003"));
    EXPECT_FALSE(questionnaire->IsDisabled());
    EXPECT_EQ(Field(*page, "REP_FORM"), QStringLiteral("2"));
    EXPECT_TRUE(questionnaire->Control(QStringLiteral("edSUM_CREDIT"))->isEnabled());

    // The questionnaire's controls edit the order page's row.
    TypeIntoEdit(questionnaire->Control(QStringLiteral("edCURR_CREDI")), QStringLiteral("RUB"));
    // The amount goes straight into the row. With the currency typed above, two credit columns now
    // hold values, so finding them empty later proves that they were cleared.
    page->tblOrder().FieldByName(QStringLiteral("SUM_CREDIT")).SetAsString(QStringLiteral("1000"));
    TypeIntoEdit(page->edBase, QStringLiteral("Договор займа"));
    EXPECT_EQ(Field(*page, "CURR_CREDI"), QStringLiteral("RUB"));

    // "37" elsewhere than at the start is another section.
    TypeIntoEdit(page->CESchetIn, QStringLiteral("00370000000000003"));
    EXPECT_TRUE(questionnaire->IsDisabled());
    EXPECT_EQ(Field(*page, "REP_FORM"), QStringLiteral("1"));
    // Switching off empties the columns themselves, not just the controls, so a later save can't
    // carry credit data left from the former section.
    EXPECT_TRUE(Field(*page, "CURR_CREDI").isEmpty());
    EXPECT_TRUE(Field(*page, "SUM_CREDIT").isEmpty());
    EXPECT_EQ(Field(*page, "BASE_ON"), QStringLiteral("Договор займа")) << "the basis is the order's own";
    EXPECT_EQ(questionnaire->frmSecList1->CountRec(), 0) << "the collateral goes with the questionnaire";
    EXPECT_FALSE(questionnaire->Control(QStringLiteral("edSUM_CREDIT"))->isEnabled());
}

TEST_F(Order17PageTest, ANewOrderSavedTakesTheCreditColumnsAndZeroForAnEmptyAmountAndRate)
{
    NewOrder(kDescriptor170);
    auto page = Open("170_4", "17/0");
    auto questionnaire = OpenQuestionnaire();
    TypeIntoEdit(page->CESchetIn, QStringLiteral("37000000000000003"));
    TypeIntoEdit(questionnaire->Control(QStringLiteral("edCURR_CREDI")), QStringLiteral("USD"));
    TypeIntoEdit(questionnaire->Control(QStringLiteral("edCR_DATE_OU")), QStringLiteral("02.12.2026"));
    TypeIntoEdit(page->edBase, QStringLiteral("Договор"));
    // Both pages are saved, the order page first. The row read back then mixes their input: the
    // section and the basis come from the order page, the currency and the date from the
    // questionnaire.
    page->UpdateEdit();
    questionnaire->UpdateEdit();
    // concat_ws leaves nulls out, so a null amount or rate would shorten the text. The "0/0" in
    // the middle therefore proves that zeros were stored for the two values nobody typed. The date
    // typed as 02.12.2026 is read day first and comes back as 2026-12-02.
    EXPECT_EQ(Body(QStringLiteral("concat_ws('/', cor_sec_c, rep_form, curr_credi, to_char(cr_date_ou, "
                                  "'YYYY-MM-DD'), sum_credit, rate_credi, base_on)")),
              QStringLiteral("37000000000000003/2/USD/2026-12-02/0/0/Договор"));
}

TEST_F(Order17PageTest, SavingANewOrderWithoutItsQuestionnairePageWritesNothing)
{
    for (const char* id : {"170_1", "176_4"}) {
        SCOPED_TRACE(id);
        // The page of the previous pass died with its scope, so each pass starts from an empty
        // list.
        pages = TOrderViewList();
        NewOrder(kDescriptor170);
        auto page = Open(id, QByteArray(id).startsWith("176") ? "17/6" : "17/0");
        TypeIntoEdit(page->Control(QStringLiteral("DBDeadNum")), QStringLiteral("D-1"));
        TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
        // A line can be appended just where the page has its securities list open; the test goes
        // on without one otherwise.
        if (lines.Active()) {
            lines.Append();
            lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
            lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("S17A"));
            lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("1"));
            lines.Post();
        }
        // The throw is the expected outcome. If UpdateEdit returns, the next line records a
        // failure, and the counts below are still checked.
        try {
            page->UpdateEdit();
            ADD_FAILURE() << "saved without the questionnaire page";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Форма \"ANK_DEAL_1\" не найдена"));
        }
        // Neither the body nor the line may be in the database: the missing page has to stop the
        // save as a whole, not after the first table.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order170 where doc_id = %1").arg(docId)).toInt(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_sec where doc_id = %1").arg(docId)).toInt(), 0);
    }
}

// The interest and deal-state lists offer their codes' descriptions and
// write the chosen code into the order's row.
TEST_F(Order17PageTest, TheQuestionnaireListsOfferTheirCodesAndWriteTheChosenOne)
{
    // The codes are stored before the pages open, so that the lists can be filled from them: two
    // for the interest and one for the deal state.
    Exec(QStringLiteral("insert into o_add_percent (add_percent, description) values ('1', 'Начисляются'), "
                        "('2', 'Не начисляются');"
                        "insert into o_state_deal (state_deal, description) values ('1', 'Исполняется')"));
    NewOrder(kDescriptor170);
    auto page = Open("170_4", "17/0");
    auto questionnaire = OpenQuestionnaire();
    TypeIntoEdit(page->CESchetIn, QStringLiteral("37000000000000003"));
    auto* interest = questionnaire->Control<QComboBox>(QStringLiteral("cbADD_PERCEN"));
    auto* state = questionnaire->Control<QComboBox>(QStringLiteral("cbSTATE_DEAL"));
    QStringList offered;
    // The interest list is read first, then the state list. Each begins with an empty item, which
    // gives 1 + 2 and 1 + 1, five texts in this order.
    for (const QComboBox* box : {interest, state})
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("Начисляются"), QStringLiteral("Не начисляются"),
                                    QString(), QStringLiteral("Исполняется")}));
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it
    // itself. Index 2 comes after the empty item and code "1", hence the "2" expected in the row.
    interest->setCurrentIndex(2);
    emit interest->activated(2);
    EXPECT_EQ(Field(*page, "ADD_PERCEN"), QStringLiteral("2"));
}

TEST_F(Order17PageTest, TheQuestionnaireStandsOnlyBesideAnOrderPage)
{
    NewOrder(kDescriptor170);
    try {
        // Open is left out on purpose, so the questionnaire finds no order page in its list and
        // refuses to open.
        OpenQuestionnaire();
        ADD_FAILURE() << "opened alone";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Анкета сделки не может соседствовать c поручением."));
    }
}

TEST_F(Order17PageTest, Order176TakesFormTwoUnlessReadOnlyAndChecksNoSecurities)
{
    NewOrder(kDescriptor170);
    // The stored "1" differs from the "2" an editable page sets, so the two openings below can be
    // told apart.
    StoreBody(QStringLiteral("rep_form = '1'"));
    {
        // The third argument opens the page read-only, and the stored form variant must then stay
        // untouched. The inner scope destroys this page before the list is replaced.
        auto page = Open("176_1", "17/6", true);
        EXPECT_EQ(Field(*page, "REP_FORM"), QStringLiteral("1"));
    }
    pages = TOrderViewList();
    auto page = Open("176_1", "17/6");
    EXPECT_EQ(Field(*page, "REP_FORM"), QStringLiteral("2"));
    EXPECT_TRUE(page->Control(QStringLiteral("gbOut"))->isHidden());
    // The order has no lines at all, so a check for an empty securities list would report it here
    // if 17/6 had one.
    EXPECT_FALSE(Check(*page).contains(QStringLiteral("Список бумаг не должен быть пустым")));
}

TEST_F(Order17PageTest, TheFourthFormatsAmountAndCurrencyAreRequiredTogether)
{
    NewOrder(kDescriptor170);
    auto page = Open("172_4", "17/2");
    // With neither an amount nor a currency given, the pair may stay empty.
    EXPECT_FALSE(page->Checks().CheckIsDefine(QStringLiteral("PAY_CURR"), ctRequired));
    // The amount is written into the row without the control, so the method that reacts to a
    // change is called by hand. After it both fields are required, the filled one as well.
    page->tblOrder().FieldByName(QStringLiteral("PAY_SUM")).SetAsString(QStringLiteral("100"));
    page->AmountWithCurrencyChanged();
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("PAY_CURR"), ctRequired));
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("PAY_SUM"), ctRequired));
    // The amount is removed from both the row and its control before the rule runs again, so that
    // neither still shows 100.
    page->tblOrder().FieldByName(QStringLiteral("PAY_SUM")).Clear();
    page->DBSum->clear();
    page->AmountWithCurrencyChanged();
    EXPECT_FALSE(page->Checks().CheckIsDefine(QStringLiteral("PAY_CURR"), ctRequired));
}

// Pictures to look at: the 16/2 page of the newest format and the deal
// questionnaire beside a 17/0 into a section of type 37.
TEST_F(Order17PageTest, PicturesOfThePages)
{
    // This test checks nothing and just writes images, so it is skipped unless the variable names
    // a folder.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (picture.isEmpty())
        GTEST_SKIP() << "ZELT_SCREENSHOT_DIR names no folder";
    NewOrder(182);
    StoreBody(QStringLiteral("con_code = 'T17CON', deponent1 = 'T17DEP1', dep_acc_c = 'MS0000000011', "
                             "sec_c = '00000000000000001', deponent2 = 'T17DEP2', corr_sec_id = '17000003', "
                             "deal_num = 'D-17', pay_sum = 1500.5, pay_curr = 'RUB'"));
    AddLine(QStringLiteral("S17A"));
    {
        auto page = Open("162_9", "16/2");
        page->resize(1000, 900);
        page->Showing();
        page->grab().save(picture + QStringLiteral("/order162_9.png"));
    }
    pages = TOrderViewList();
    NewOrder(kDescriptor170);
    // The section beginning with "37" is already stored when the pages open, whereas the tests
    // above type it into an open page.
    StoreBody(QStringLiteral("cor_sec_c = '37000000000000003', curr_credi = 'RUB', sum_credit = 1000"));
    AddLine(QStringLiteral("S17B"), QStringLiteral("Y"));
    auto page = Open("170_4", "17/0");
    auto questionnaire = OpenQuestionnaire();
    questionnaire->resize(1000, 700);
    questionnaire->Showing();
    questionnaire->grab().save(picture + QStringLiteral("/ank_deal_1.png"));
}

} // namespace
