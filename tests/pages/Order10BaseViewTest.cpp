// The transfer order base page on an order of the chain's database: body and
// lines opened, saved and cancelled together, the number of lines for the
// other pages, the lines' and the depo accounts' checks, and the account and
// section dictionaries narrowed to the depositor chosen.
#include "Order10TestSupport.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/DataSource.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/SecList.h"

namespace {

using Order10BaseViewTest = Order10PageTest;

// The order has no body row beforehand, so the single record with its DOC_ID was appended by
// opening the page. With no lines either, the empty list is the one report expected. The number
// after @ in a text follows the page's PageIndex: the deal block test below sets 3 and gets @3.
TEST_F(Order10BaseViewTest, ANewOrderGetsItsBodyRowAndWithoutLinesFailsItsCheck)
{
    auto page = Open("10");
    EXPECT_EQ(page->TableName, QStringLiteral("order10"));
    EXPECT_EQ(page->tblOrder().RecordCount(), 1);
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("DOC_ID")).AsInteger(), docId);
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 0);
    EXPECT_FALSE(page->Checks().MarkInnerFrames);
    EXPECT_EQ(Check(*page), QStringList{QStringLiteral("Список бумаг не должен быть пустым @1")});
    EXPECT_EQ(page->SyntaxCheck(docId), etError);
}

TEST_F(Order10BaseViewTest, AReadOnlyOrderAppendsNothingAndItsLinesAreReadOnly)
{
    // The lines must exist before Open, because CountRecDTL is expected to hold 2 straight after
    // opening, with no call to OnPageExit.
    AddLines({QStringLiteral("SEC1"), QStringLiteral("SEC2")});
    auto page = Open("10", true);
    EXPECT_TRUE(page->tblOrder().IsEmpty());
    EXPECT_TRUE(page->frmSecList1->ReadOnly());
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 2);
    // The dataset being empty would not prove that nothing was written, so the table itself is
    // counted as well.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order10 where doc_id = %1").arg(docId)).toInt(), 0);
}

TEST_F(Order10BaseViewTest, LeavingThePageTellsTheOtherPagesTheNumberOfLines)
{
    AddLines({QStringLiteral("SEC1")});
    auto page = Open("10");
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 1);
    TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
    // The line goes through the page's own dataset and UpdateEdit is not called, so the count of 2
    // must include lines that have not been saved through the page.
    lines.Append();
    lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("SEC2"));
    lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("5"));
    lines.Post();
    page->OnPageExit();
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CountRecDTL")), 2);
}

TEST_F(Order10BaseViewTest, EachDepoAccountEditHoldingAWrongCodeIsReportedHiddenOrNot)
{
    // One line keeps the empty list report away. The expected lists are compared whole, so one
    // extra text would fail every case.
    AddLines({QStringLiteral("SEC1")});
    struct Case
    {
        const char* code;
        bool reported;
    };
    const Case cases[] = {
        {"", false},
        {"MS0000000011", false},
        {"MS000000001", true},   // 11 characters
        {"MS00000000123", true}, // 13 characters: the edit keeps 12, a wrong check character then
        {"MS0000000012", true},  // a wrong check character
        {"MS00000000A1", true},
    };
    auto page = Open("10");
    // Hiding this panel must not change the result: a wrong code still has to give four messages,
    // one for each edit.
    page->pnSource1->hide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        for (TDBCodeEdit* edit : {page->edDeponent1, page->edDeponent2, page->edSource1, page->edTarget1})
            edit->SetCodeStr(code);
        // The message is built from what the edit holds, not from the case's code. MS00000000123
        // is cut to MS0000000012, and that shorter code is the one named. All four edits receive
        // the same code, so one text serves for all of them.
        const QString message =
            QStringLiteral("Неверно указан счет депо \"%1\" @1").arg(page->edDeponent1->Text());
        const QStringList expected = c.reported ? QStringList{message, message, message, message} : QStringList();
        EXPECT_EQ(Check(*page), expected);
        EXPECT_EQ(page->SyntaxCheck(docId), c.reported ? etError : etSuccess);
    }
    // The reports name their edits, in the order account from, account to, sub-depositary from, to.
    page->edDeponent1->SetCodeStr(QStringLiteral("X1"));
    // An empty code is no error, so the second account drops out and the list closes up: index 1
    // is edSource1, not edDeponent2.
    page->edDeponent2->SetCodeStr(QString());
    page->edSource1->SetCodeStr(QStringLiteral("X3"));
    page->edTarget1->SetCodeStr(QStringLiteral("X4"));
    // The returned texts are not needed here. The run leaves its items in
    // OrderSyntaxChecker().ListError(), where the edit behind each report can be read.
    Check(*page);
    const QList<QWidget*> expected{page->edDeponent1, page->edSource1, page->edTarget1};
    // ASSERT rather than EXPECT, so that a shorter list ends the test before GetItem asks for an
    // item that is not there.
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // A cast to a reference throws std::bad_cast if the item is of another type, which fails
        // the test instead of giving a null pointer.
        const auto& info = dynamic_cast<const TDefaultErrorInfo&>(OrderSyntaxChecker().ListError().GetItem(i));
        ASSERT_EQ(info.ResponsibleControls().size(), 1);
        EXPECT_EQ(info.ResponsibleControls().first().data(), expected[i]) << i;
    }
}

TEST_F(Order10BaseViewTest, EnteringTheAccountAndSectionEditsOffersOnlyTheDepositorsOwn)
{
    struct Case
    {
        const char* what;
        const char* depositor;
        const char* account;
        const char* section;
        bool accountFound;
        bool sectionFound;
    };
    // The rows lean on each other. Section 2 is found under account MS0000000022 but not under
    // MS0000000011, though both accounts belong to T10DEP1. A quote is part of the code's value:
    // T10'QUOTE finds its own account, while the last code matches no depositor and so finds
    // nothing.
    const Case cases[] = {
        {"its own account and section", "T10DEP1", "MS0000000022", "00000000000000002", true, true},
        {"another's account", "T10DEP1", "MS0000000033", "00000000000000003", false, false},
        {"another account's section", "T10DEP1", "MS0000000011", "00000000000000002", true, false},
        {"no depositor lists nothing", "", "MS0000000011", "00000000000000001", false, false},
        {"an apostrophe in the code", "T10'QUOTE", "MS0000000044", "00000000000000004", true, true},
        {"a code that would widen the statement", "X' or '1'='1", "MS0000000011", "00000000000000001", false,
         false},
    };
    auto page = Open("10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of steps matters: each lookup is narrowed on entering its edit, by what the
        // edits before it hold. The depositor is therefore set before the account is entered, and
        // the account before the section.
        page->edDeponent1_code->SetCodeStr(QString::fromUtf8(c.depositor));
        Enter(*page->edDeponent1);
        page->edDeponent1->SetCodeStr(QString::fromLatin1(c.account));
        Enter(*page->edAccount1_part2);
        page->edAccount1_part2->SetCodeStr(QString::fromLatin1(c.section));
        EXPECT_EQ(page->edDeponent1->Found(), c.accountFound);
        EXPECT_EQ(page->edAccount1_part2->Found(), c.sectionFound);
        // The dialogs name the codes as the edits hold them (in capitals).
        const QString depositor = QString::fromUtf8(c.depositor).toUpper();
        EXPECT_EQ(page->edDeponent1->CaptionDialog, QStringLiteral("Счета депонента %1").arg(depositor));
        EXPECT_EQ(page->edAccount1_part2->CaptionDialog,
                  QStringLiteral("Разделы депонента %1, на счете %2").arg(depositor, QString::fromLatin1(c.account)));
    }
    // The target side is narrowed by its own depositor and account.
    page->edDeponent2_code->SetCodeStr(QStringLiteral("T10DEP2"));
    // Here the narrowing methods are called directly instead of entering the edits, in the same
    // order: depositor, account, section.
    page->SetDeponent2AccountLookup();
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000033"));
    page->SetAccount2SectionLookup();
    page->edAccount2_part2->SetCodeStr(QStringLiteral("00000000000000003"));
    EXPECT_TRUE(page->edDeponent2->Found());
    EXPECT_TRUE(page->edAccount2_part2->Found());
    // This account was found for T10DEP1 on the source side. Under T10DEP2 it must not be, which
    // shows that the two sides do not share a filter.
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000011"));
    EXPECT_FALSE(page->edDeponent2->Found());
}

TEST_F(Order10BaseViewTest, TheDealBlockShownIsBoundToTheBodyAndReportsOnThisPage)
{
    AddLines({QStringLiteral("SEC1")});
    // The row is written by SQL so that both pages open on the same stored faults: a deal date far
    // in the future and a reference that the check rejects.
    Exec(QStringLiteral("insert into order10 (doc_id, date_deal, deal_reference) values (%1, timestamp "
                        "'2999-01-01', 'bad ref')")
             .arg(docId));
    auto hidden = Open("10");
    EXPECT_TRUE(Check(*hidden).isEmpty()) << "a hidden block is not checked";

    // This page is built by hand instead of through Open, so that the block can be shown and the
    // page index set before the body is opened.
    TfrmOrder10Page shown(Order10Description(QStringLiteral("10")));
    shown.pnlOrderDealInfo->show();
    shown.DocParamStore = &params;
    shown.PageIndex = 3;
    shown.OpenBodyOrder(docId);
    EXPECT_EQ(shown.FrameOrderDealInfo->ds()->DataSet(), &shown.tblOrder());
    QStringList reported = Check(shown);
    // Sorting makes the comparison independent of the order in which the two checks run.
    reported.sort();
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Дата сделки не должна превышать текущую дату @3"),
                                     QStringLiteral("Поле референс содержит недопустимые символы @3")}));
}

// Adds a probe to the common fixture: a trigger on order10 that notes how many lines the order has
// in the database each time its body row is inserted or updated.
class Order10SaveTest : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the order's lines were when its body row was written.
        Exec(QStringLiteral(
            "create temporary table t10_seen (lines integer);"
            "create function pg_temp.t10_seen() returns trigger language plpgsql as $$ begin "
            "insert into t10_seen select count(*) from order_sec where doc_id = new.doc_id; return new; end $$;"
            "create trigger t10_seen before insert or update on order10 for each row "
            "execute function pg_temp.t10_seen()"));
    }

    // Posts a line to the page's dataset as an edit still pending: UpdateEdit saves it and
    // CancelEdit discards it.
    static void AddLine(TfrmOrder10Page& page, int doc, const QString& code)
    {
        TKVBBatchQuery& lines = page.frmSecList1->tblSecList();
        lines.Append();
        lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
        lines.FieldByName(QStringLiteral("sec_code")).SetAsString(code);
        lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("5"));
        lines.Post();
    }
};

TEST_F(Order10SaveTest, SavingWritesTheLinesBeforeTheBody)
{
    auto page = Open("10");
    page->edBase->SetCodeStr(QStringLiteral("Договор"));
    page->tblOrder().FieldByName(QStringLiteral("BASE_ON")).SetAsString(QStringLiteral("Договор"));
    AddLine(*page, docId, QStringLiteral("SEC1"));
    AddLine(*page, docId, QStringLiteral("SEC2"));
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // The single "2" proves two things at once. Writing the body first would give "0", and writing
    // it twice would give a list such as "2,2".
    EXPECT_EQ(Column(QStringLiteral("select string_agg(lines::text, ',') from t10_seen")), QStringLiteral("2"));
    EXPECT_EQ(Column(QStringLiteral("select base_on from order10 where doc_id = %1").arg(docId)),
              QStringLiteral("Договор"));
    EXPECT_FALSE(page->IsModified());
}

TEST_F(Order10SaveTest, CancellingDiscardsTheLinesAndTheBody)
{
    AddLines({QStringLiteral("SEC1")});
    Exec(QStringLiteral("insert into order10 (doc_id, base_on) values (%1, 'Старое')").arg(docId));
    Exec(QStringLiteral("delete from t10_seen"));
    auto page = Open("10");
    page->tblOrder().FieldByName(QStringLiteral("BASE_ON")).SetAsString(QStringLiteral("Новое"));
    AddLine(*page, docId, QStringLiteral("SEC2"));
    EXPECT_TRUE(page->IsModified());
    page->CancelEdit();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(page->frmSecList1->CountRec(), 1);
    // Saving after the cancel shows that the edits are really gone and not merely out of sight:
    // the old basis and the single line must still be in the database.
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select base_on from order10 where doc_id = %1").arg(docId)),
              QStringLiteral("Старое"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_sec where doc_id = %1").arg(docId)).toInt(), 1);
}

} // namespace
