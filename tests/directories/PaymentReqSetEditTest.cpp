// One opening of a payment requisite set: lines numbered past every number
// given before, OK keeping what was done, Cancel taking a new set away with
// its lines and giving an existing one back exactly its values and lines,
// also as the batch writes them to the database.
#include "directories/requisites/PaymentReqSetEdit.h"

#include "PaymentReqSetSupport.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"

#include <gtest/gtest.h>

namespace {

using PaymentReqSetEditTest = PaymentReqSetTest;

TEST_F(PaymentReqSetEditTest, CancellingANewSetTakesItAwayWithItsLines)
{
    sets->Append();
    sets->FieldByName(QStringLiteral("doc_id")).SetAsInteger(990001);
    sets->FieldByName(QStringLiteral("pay_req_id")).SetAsInteger(2);
    TPaymentReqSetEdit edit(*sets, *lines, 990001, 2, 2);
    edit.AppendLine();
    SetText(*lines, "security_c", QStringLiteral("TSEC8"));
    edit.AppendLine();
    edit.Cancel();
    EXPECT_EQ(edit.LineCounter(), 4);
    EXPECT_EQ(sets->RecordCount(), 1);
    EXPECT_EQ(lines->RecordCount(), 2);
    sets->UpdateBatch();
    lines->UpdateBatch();
    EXPECT_EQ(StoredLines(), before);
}

TEST_F(PaymentReqSetEditTest, CancellingAnExistingSetGivesBackItsValuesAndExactlyItsLines)
{
    sets->First();
    TPaymentReqSetEdit edit(*sets, *lines, 990001, 1, 2);
    SetText(*sets, "bank_name", QStringLiteral("Другой банк"));
    lines->First();
    SetText(*lines, "depo_acc_c", kBranchAccount);
    lines->Post();
    lines->Last();
    lines->Delete();
    edit.AppendLine();
    SetText(*lines, "security_c", QStringLiteral("TSEC8"));
    edit.Cancel();

    EXPECT_EQ(sets->State(), dsBrowse);
    EXPECT_EQ(sets->FieldByName(QStringLiteral("bank_name")).AsString(), QStringLiteral("Банк"));
    sets->UpdateBatch();
    lines->UpdateBatch();
    EXPECT_EQ(StoredLines(), before);
    auto stored = Open(QStringLiteral("select bank_name from o07_payment_req where doc_id = 990001"));
    EXPECT_EQ(stored->FieldByName(QStringLiteral("bank_name")).AsString(), QStringLiteral("Банк"));
}

// The counter handed back goes on into the next opening: a line added in a
// second opening never takes the number of one added (or dropped) before.
TEST_F(PaymentReqSetEditTest, TwoOpeningsNumberTheirLinesApart)
{
    sets->First();
    int counter = 2;
    {
        TPaymentReqSetEdit first(*sets, *lines, 990001, 1, counter);
        first.AppendLine();
        SetText(*lines, "security_c", QStringLiteral("TSEC8"));
        first.Confirm();
        counter = first.LineCounter();
    }
    {
        TPaymentReqSetEdit dropped(*sets, *lines, 990001, 1, counter);
        dropped.AppendLine();
        dropped.Cancel();
        counter = dropped.LineCounter();
    }
    {
        TPaymentReqSetEdit second(*sets, *lines, 990001, 1, counter);
        second.AppendLine();
        SetText(*lines, "security_c", QStringLiteral("TSEC1"));
        second.Confirm();
        counter = second.LineCounter();
    }
    EXPECT_EQ(counter, 5);
    lines->UpdateBatch();
    EXPECT_EQ(StoredLines(), (QStringList{before[0], before[1], QStringLiteral("1/3  TSEC8"),
                                          QStringLiteral("1/5  TSEC1")}));
}

} // namespace
