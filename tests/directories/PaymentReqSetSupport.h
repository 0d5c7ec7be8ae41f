/*
 * Seeds one payment set with two securities lines in the database and opens a batch query over
 * each of the two tables. A test changes the rows in memory through sets and lines, sends them
 * with UpdateBatch, and then compares StoredLines, which reads the table back through a query of
 * its own, with before.
 */
#pragma once

// One ruble set of document 990001 with two securities lines on the
// program's database, opened as the order page opens its sets and lines.

#include "../editing/PayReqSecSupport.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"

class PaymentReqSetTest : public PayReqSecDatabaseTest
{
protected:
    void SetUp() override
    {
        PayReqSecDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that call, so it is tested
        // here before anything is inserted.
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
        // A row being edited or just appended keeps its state; only a browsing one is put into
        // edit. Nothing is posted here, so the value stays pending.
        if (rows.State() == dsBrowse)
            rows.Edit();
        rows.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }

    std::unique_ptr<TKVBBatchQuery> sets;
    std::unique_ptr<TKVBBatchQuery> lines;
    // Must match the lines inserted in SetUp, in the form StoredLines gives them. A line without
    // an account shows two spaces, as in "1/3  TSEC8".
    const QStringList before{QStringLiteral("1/1 MS0000000011 TSEC1"), QStringLiteral("1/2 MS0000000022 TSEC2")};
};

