// The deals information page ("deals_info") on a copy of the chain's
// database: the heading row made on opening, the sums typed and shown, the
// liabilities checked through their editor, and the stored liabilities
// changed only by a save.
#include "pages/transit/dealsinfo/DealsInfoPage.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "core/text/StrUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FltPanel.h"
#include "pages/transit/dealsinfo/DealsInfoItem.h"

#include "RegistrarPageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test seeds a transit document of descriptor 321, opens the page on it and compares what the
// page's datasets hold with what the tables hold. Edits are made on the dataset behind the
// liabilities list; UpdateEdit writes them out, CancelEdit drops them, and Stored reads the table
// past the page to tell the two states apart. Checks run through SyntaxCheck, whose messages are
// collected by the shared checker and read back as text, so a new round has to begin before each
// check.
class DealsInfoPageTest : public RegistrarPageTest
{
protected:
    // A deals information (descriptor 321) with a heading and two liabilities.
    TransitDoc StoredDealsInfo()
    {
        const TransitDoc doc = AddTransitDoc(321);
        Exec(QStringLiteral("insert into clc_di_header (tranzit_doc_id, participant_code) values (%1, 'MC0001200000')")
                 .arg(doc.tranzitId));
        // The ids are fixed so that tests can look for 990001 and 990002 in the stored text. The
        // first credit sum is null and the second is 2.5, which covers both cases of the optional
        // field.
        Exec(QStringLiteral("insert into clc_di_liability (id, tranzit_doc_id, depo_acc_code, section_code, pay_sum, "
                            "credit_sum) values (990001, %1, 'ACC-1', '36000000000000017', 1500.25, null), "
                            "(990002, %1, 'ACC-2', '36000000000000018', 10, 2.5)")
                 .arg(doc.tranzitId));
        return doc;
    }

    std::unique_ptr<TFrameDealsInfo> Open(const TransitDoc& doc, bool readOnly = false)
    {
        return OpenPage<TFrameDealsInfo>(DealsInfoPageDescription(), doc, readOnly);
    }

    QString Stored(const TransitDoc& doc)
    {
        // Gives one line ordered by id, such as "990002|ACC-2|36000000000000018|10|2.5". A null
        // credit sum becomes "-", because concat_ws skips nulls and the column would vanish from
        // the line. With no rows the outer coalesce yields an empty string.
        return Scalar(QStringLiteral("select coalesce(string_agg(concat_ws('|', id, depo_acc_code, section_code, "
                                     "f_dec_to_str(pay_sum), coalesce(f_dec_to_str(credit_sum), '-')), ',' order by id), "
                                     "'') from clc_di_liability where tranzit_doc_id = %1")
                          .arg(doc.tranzitId))
            .toString();
    }

    // A new liability in the list, as the editor leaves it.
    int AddLiability(TFrameDealsInfo& page, const char* sum, const char* account, const char* section)
    {
        page.frmLiabilities->AddRecordWithKeys();
        TKVBBatchQuery& rows = page.Liabilities();
        // SetText takes the sum as a user would type it; the two codes are set as plain values.
        rows.FieldByName(QStringLiteral("pay_sum")).SetText(QString::fromUtf8(sum));
        rows.FieldByName(QStringLiteral("depo_acc_code")).SetAsString(QString::fromUtf8(account));
        rows.FieldByName(QStringLiteral("section_code")).SetAsString(QString::fromUtf8(section));
        rows.Post();
        page.frmLiabilities->SetModified(true);
        // After Post the dataset still stands on the new row, so this is the id of the liability
        // just added.
        return rows.FieldByName(QStringLiteral("id")).AsInteger();
    }
};

TEST_F(DealsInfoPageTest, AVersionWithoutHeadingGetsItsRowOnOpeningUnlessReadOnly)
{
    const TransitDoc doc = AddTransitDoc(321);
    {
        // The read-only page lives in its own block, so it is gone before the editable one opens.
        // It must find no heading and make none.
        auto page = Open(doc, true);
        EXPECT_TRUE(page->tblOrder().IsEmpty());
    }
    auto page = Open(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Обязательства"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
    EXPECT_TRUE(page->Checks().CheckIsDefine(QStringLiteral("participant_code"), ctRequired));
    // the parties are the document's parameters, shown only
    params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("MC0001200000"));
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("NDC000000000"));
    // The two parameters were set after the page had opened, so the page is entered again before
    // its boxes are read.
    page->OnPageEnter();
    EXPECT_EQ(page->edSender->CodeStr(), QStringLiteral("MC0001200000"));
    EXPECT_EQ(page->edRecipient->CodeStr(), QStringLiteral("NDC000000000"));
    EXPECT_TRUE(Closed(page->edSender));
    TypeIntoEdit(page->Control(QStringLiteral("edParticipantCode")), QStringLiteral("MC0009900000"));
    page->UpdateEdit();
    // string_agg would join the codes of two heading rows with a comma, so equality with one code
    // also proves that the save left a single row.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(participant_code, ',') from clc_di_header where tranzit_doc_id = %1")
                         .arg(doc.tranzitId))
                  .toString(),
              QStringLiteral("MC0009900000"));
}

TEST_F(DealsInfoPageTest, ASumTypedWithBlanksAndACommaIsStoredWithAPointAndShownWithTheLocalSeparator)
{
    const TransitDoc doc = StoredDealsInfo();
    auto page = Open(doc);
    TKVBBatchQuery& rows = page->Liabilities();
    rows.First();
    // The expected text is built with the local separator, so the test holds whether the machine
    // uses a comma or a point.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("pay_sum")).DisplayText(), DotToDecimalSeparator(QStringLiteral("1500.25")));
    // A null credit sum is shown as an empty text, not as zero.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("credit_sum")).DisplayText(), QString());
    // the filter boxes stand under the list's grid
    EXPECT_EQ(page->pnlFilter->Grid(), page->frmLiabilities->GetGrid());
    rows.Edit();
    // The blank between the thousands is dropped and the comma becomes a point: "1 234,5" is
    // stored as 1234.5.
    rows.FieldByName(QStringLiteral("pay_sum")).SetText(QStringLiteral("1 234,5"));
    rows.Post();
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // The whole table text is compared, so the untouched null and the second liability must come
    // through the save unchanged.
    EXPECT_EQ(Stored(doc), QStringLiteral("990001|ACC-1|36000000000000017|1234.5|-,990002|ACC-2|36000000000000018|10|2.5"));
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("pay_sum")).DisplayText(), DotToDecimalSeparator(QStringLiteral("1234.5")));
}

TEST_F(DealsInfoPageTest, ALiabilityWithoutSumAccountOrSectionIsRefusedAndTheCreditPositionMayStayEmpty)
{
    const TransitDoc doc = StoredDealsInfo();
    auto page = Open(doc);
    // The page index is the number after "@" in the reported messages, hence the "@3" looked for
    // below.
    page->PageIndex = 3;
    const int added = AddLiability(*page, "", "", "");
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(page->SyntaxCheck(doc.docId), etError);
    const QString reported = Reported().join(QLatin1Char('\n'));
    for (const char* caption : {"Сумма", "Счет", "Раздел"})
        EXPECT_TRUE(reported.contains(QString::fromUtf8(caption))) << caption << "\n" << reported.toStdString();
    // The credit sum of the added row is empty as well, yet no message may carry this caption.
    EXPECT_FALSE(reported.contains(QStringLiteral("Нетто"))) << reported.toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("@3"))) << reported.toStdString();

    // Edit works on the current row, so the cursor is first put on the added liability. The assert
    // stops the test before a stored row could be changed by mistake.
    ASSERT_TRUE(page->Liabilities().Locate(QStringLiteral("id"), added));
    page->Liabilities().Edit();
    page->Liabilities().FieldByName(QStringLiteral("pay_sum")).SetText(QStringLiteral("7"));
    page->Liabilities().FieldByName(QStringLiteral("depo_acc_code")).SetAsString(QStringLiteral("ACC-3"));
    page->Liabilities().FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("36000000000000019"));
    page->Liabilities().Post();
    OrderSyntaxChecker().BeginChecking();
    // Only etError counts as a refusal here; a milder result still passes.
    EXPECT_NE(page->SyntaxCheck(doc.docId), etError) << Reported().join('\n').toStdString();
}

TEST_F(DealsInfoPageTest, ADeletedLiabilityLeavesTheStoredOnesOnlyOnSaveAndCancelKeepsThemAsTheyWere)
{
    const TransitDoc doc = StoredDealsInfo();
    const QString before = Stored(doc);
    auto page = Open(doc);
    page->Liabilities().First();
    page->Liabilities().Delete();
    AddLiability(*page, "5", "ACC-3", "36000000000000019");
    EXPECT_TRUE(page->IsModified());
    // One liability is deleted and one added on the page, but the table must not change before a
    // save.
    EXPECT_EQ(Stored(doc), before);
    page->CancelEdit();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Stored(doc), before);
    EXPECT_EQ(page->Liabilities().RecordCount(), 2);

    // The cancel brought 990001 back as the first row, so the same two changes can be made again,
    // this time to be saved.
    page->Liabilities().First();
    page->Liabilities().Delete();
    AddLiability(*page, "5", "ACC-3", "36000000000000019");
    page->UpdateEdit();
    const QString after = Stored(doc);
    EXPECT_FALSE(after.contains(QStringLiteral("990001"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("990002|ACC-2"))) << after.toStdString();
    // The new row's id is not known in advance, so the match starts at the separator after it. The
    // "-" at the end is the credit sum that was never entered.
    EXPECT_TRUE(after.contains(QStringLiteral("|ACC-3|36000000000000019|5|-"))) << after.toStdString();
}

TEST_F(DealsInfoPageTest, TheEditorOffersTheOwnCodesAccountsAndTheSectionsOfTheAccountEntered)
{
    const TransitDoc doc = StoredDealsInfo();
    auto page = Open(doc);
    // Declared after the page, the editor is destroyed before it, while the dataset it was given
    // still exists.
    TfrmDealsInfoItem editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Обязательство"));
    page->Liabilities().First();
    page->Liabilities().Edit();
    editor.SetDataSet(&page->Liabilities());
    EXPECT_TRUE(editor.edAccountCode->CaptionDialog.startsWith(QStringLiteral("Счета депонента ")));
    // The apostrophe would end an SQL literal early if it were pasted in as it is; the caption
    // must show it unchanged.
    editor.edAccountCode->SetCodeStr(QStringLiteral("ACC-'1"));
    // The enter handler is called by hand, as no focus moves in the test. The account has to be
    // set before it, because the caption of the sections names that account.
    editor.edSectionCodeEnter();
    EXPECT_TRUE(editor.edSectionCode->CaptionDialog.startsWith(QStringLiteral("Разделы депонента ")));
    EXPECT_TRUE(editor.edSectionCode->CaptionDialog.endsWith(QStringLiteral(", на счете ACC-'1")));
    page->Liabilities().Cancel();
}

} // namespace
