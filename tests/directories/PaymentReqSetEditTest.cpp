// One opening of a payment requisite set: lines numbered past every number
// given before, OK keeping what was done, Cancel taking a new set away with
// its lines and giving an existing one back exactly its values and lines,
// also as the batch writes them to the database.
#include "directories/requisites/PaymentReqSetEdit.h"

#include "../editing/PayReqSecSupport.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"

#include <gtest/gtest.h>

namespace {

class PaymentReqSetEditTest : public PayReqSecDatabaseTest
{
protected:
    void SetUp() override
    {
        PayReqSecDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into o07_payment_req (doc_id, pay_req_id, prop_curr, bank_name) values (990001, 1, 'R', 'Банк');"
            "insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c, security_c) values "
            "(990001, 1, 1, 'MS0000000011', 'TSEC1'), (990001, 1, 2, 'MS0000000022', 'TSEC2')"));
        sets = Open(QStringLiteral("select * from o07_payment_req where doc_id = 990001"));
        lines = Open(QStringLiteral("select * from o07_pay_req_sec where doc_id = 990001 order by pay_req_sec_id"));
    }

    std::unique_ptr<TKVBBatchQuery> Open(const QString& sql)
    {
        auto query = std::make_unique<TKVBBatchQuery>(db());
        query->SetSQLText(sql);
        query->Open();
        return query;
    }

    // The stored lines as "set/line account security", in order.
    QStringList StoredLines()
    {
        auto stored = Open(QStringLiteral("select * from o07_pay_req_sec where doc_id = 990001 "
                                          "order by pay_req_id, pay_req_sec_id"));
        QStringList rows;
        for (stored->First(); !stored->Eof(); stored->Next())
            rows << QStringLiteral("%1/%2 %3 %4")
                        .arg(stored->FieldByName(QStringLiteral("pay_req_id")).AsInteger())
                        .arg(stored->FieldByName(QStringLiteral("pay_req_sec_id")).AsInteger())
                        .arg(stored->FieldByName(QStringLiteral("depo_acc_c")).AsString(),
                             stored->FieldByName(QStringLiteral("security_c")).AsString());
        return rows;
    }

    void SetText(TDataSet& rows, const char* field, const QString& value)
    {
        if (rows.State() == dsBrowse)
            rows.Edit();
        rows.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }

    std::unique_ptr<TKVBBatchQuery> sets;
    std::unique_ptr<TKVBBatchQuery> lines;
    const QStringList before{QStringLiteral("1/1 MS0000000011 TSEC1"), QStringLiteral("1/2 MS0000000022 TSEC2")};
};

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
