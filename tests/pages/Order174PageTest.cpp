// The 17/4 and 17/5 page on a copy of the chain's database: two securities
// lists, the first never empty, both written with the body and dropped with
// it; the third depositor from the initiator (17/4) or the counterparty
// (17/5); the depositors' dictionary by the order's receiver.
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/Order174Page.h"
#include "pages/orders-accounts/Order174Pages.h"

#include "OrderPageTestSupport.h"

namespace {

// Each test works on one order at a time, whose number is kept in docId, and the pages opened on
// it read and write the fixture's params. A page must therefore be gone before the fixture is.
class Order174PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, so it has to be
        // asked about here before the inserts run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T174INI', 'Инициатор', 'Y', 'Y', 'N'), ('T174CON', 'Контрагент', 'Y', 'N', 'N');"
            "insert into securities (security_c, short_name, dc, isactive) values ('S174A', 'Бумага А', 'KVB', 'Y')"));
        docId = AddEditOrder(102, QStringLiteral("174"));
    }

    // The parameters are filled before the page opens, because the defaults, such as the third
    // depositor, are drawn from them. Each call opens the current docId, so a test can switch
    // orders by assigning it.
    std::unique_ptr<TfrmOrder174BaseView> Open(const char* id,
                                               const QString& receiver = QStringLiteral("KVB000000000"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T174INI"));
        auto page = std::make_unique<TfrmOrder174BaseView>(Order174Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        // The index comes back as the "@1" after each reported text.
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Writes a line straight into the list's own query, with the direction taken from the list, so
    // the same helper serves both. Post does not reach the stored order: that waits for
    // UpdateEdit, and CancelEdit drops the line.
    void AddLine(TfrmSecList& list, const char* code)
    {
        TKVBBatchQuery& lines = list.tblSecList();
        lines.Append();
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
        lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(list.SecDir());
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QString::fromLatin1(code));
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("3"));
        lines.Post();
        // The line bypasses the grid, so the list is told of the change by hand.
        list.SetModified();
    }

    // Joins the deal number and the lines into one text. concat_ws skips nulls, so an order with
    // neither body nor lines gives an empty string without a slash. Sorting by direction makes the
    // result stable: C with S174A, then D with S174A, reads "CS174A,DS174A".
    QString Stored()
    {
        return Column(QStringLiteral("select concat_ws('/', (select deal_num from order174 where doc_id = %1), "
                                     "(select string_agg(sec_dir || sec_code, ',' order by sec_dir) from order_sec "
                                     "where doc_id = %1))")
                          .arg(docId));
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after the service it refers to, so it is destroyed first and never outlives it.
    ScopedMessageService messageScope{messages};
};

TEST_F(Order174PageTest, AnEmptyFirstListIsRefusedAtItsGrid)
{
    auto page = Open("174_1");
    // Only the second list gets a line, which shows that it cannot stand in for the first.
    AddLine(*page->frmSecList2, "S174A");
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(page->CheckTabular(OrderSyntaxChecker().ListError()));
    const QStringList reported = Reported();
    EXPECT_EQ(reported.count(QStringLiteral("Список бумаг не должен быть пустым @1")), 1)
        << reported.join(QLatin1Char('\n')).toStdString();
    AddLine(*page->frmSecList1, "S174A");
    // Starts the check afresh, so the error of the first run does not linger in the list.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(page->CheckTabular(OrderSyntaxChecker().ListError()));
}

TEST_F(Order174PageTest, BothListsAreSavedWithTheBodyAndCancelDropsAll)
{
    {
        // The block destroys the cancelled page before another is opened on the same order.
        auto page = Open("174_1");
        TypeIntoEdit(page->Control(QStringLiteral("DBDeadNum")), QStringLiteral("CANCELLED"));
        AddLine(*page->frmSecList1, "S174A");
        AddLine(*page->frmSecList2, "S174A");
        page->CancelEdit();
        EXPECT_FALSE(page->IsModified());
    }
    EXPECT_EQ(Stored(), QString());
    auto page = Open("174_1");
    // A change of the second list alone is a change of the page.
    AddLine(*page->frmSecList2, "S174A");
    // Asked before the first list or the deal number is touched, otherwise those would hide
    // whether the second list counts.
    EXPECT_TRUE(page->IsModified());
    AddLine(*page->frmSecList1, "S174A");
    TypeIntoEdit(page->Control(QStringLiteral("DBDeadNum")), QStringLiteral("D174"));
    page->UpdateEdit();
    EXPECT_EQ(Stored(), QStringLiteral("D174/CS174A,DS174A"));
    // Saving alone leaves the count at 0; leaving the page sets it. It then reads 1 although two
    // lines are stored, so it is not their total.
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 0);
    page->OnPageExit();
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 1);
}

TEST_F(Order174PageTest, TheThirdDepositorComesFromTheInitiatorOrTheCounterparty)
{
    {
        auto page = Open("174_1");
        EXPECT_EQ(page->ceDeponent3->Text(), QStringLiteral("T174INI"));
    }
    // A second order of the other type replaces the first in docId, and the next Open picks it up.
    docId = AddEditOrder(102, QStringLiteral("175"));
    auto page = Open("175_1");
    // The initiator is given here too, but this page does not take it and waits for the
    // counterparty.
    EXPECT_TRUE(page->ceDeponent3->Text().isEmpty());
    TypeIntoEdit(page->CEKontrAgent, QStringLiteral("T174CON"));
    EXPECT_EQ(page->ceDeponent3->Text(), QStringLiteral("T174CON"));
    // A filled depositor is never overwritten.
    TypeIntoEdit(page->CEKontrAgent, QStringLiteral("T174INI"));
    EXPECT_EQ(page->ceDeponent3->Text(), QStringLiteral("T174CON"));
}

TEST_F(Order174PageTest, TheDepositorsDictionaryFollowsTheReceiver)
{
    auto depository = Open("174_1");
    EXPECT_EQ(depository->ceDEPONENT1->CaptionDialog, QStringLiteral("Депоненты"));
    EXPECT_TRUE(depository->ceDEPONENT1->SQLText().contains(QStringLiteral("q_deponents")));
    // Closes the first page before the same order is opened for another receiver.
    depository.reset();
    auto other = Open("174_1", QStringLiteral("OTHER0000001"));
    for (TDBCodeEdit* edit : {other->ceDEPONENT1, other->ceDEPONENT2, other->ceDeponent3})
        EXPECT_TRUE(edit->SQLText().isEmpty());
    // Without a dictionary query a code that exists nowhere in the test's rows is accepted as
    // typed and reaches the body field unchanged, space included.
    TypeIntoEdit(other->ceDEPONENT1, QStringLiteral("ANY CODE"));
    EXPECT_EQ(other->tblOrder().FieldByName(QStringLiteral("DEPONENT1")).AsString(), QStringLiteral("ANY CODE"));
}

} // namespace
