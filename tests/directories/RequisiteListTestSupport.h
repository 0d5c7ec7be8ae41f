#pragma once

#include "core/MsgDialogs.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"

#include "../editing/CheckResultsSupport.h"
#include "CheckedMessages.h"
#include "../documents/CountersTestSupport.h"
#include "DialogAnswers.h"

#include <functional>
#include <utility>
#include <vector>

// The requisite lists on a copy of the program's database: the counter list
// numbers new rows, the depository's dictionaries hold the codes a test adds,
// messages are recorded and the error list starts empty.
class RequisiteListTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        OrderSyntaxChecker().BeginChecking();
    }
    void TearDown() override
    {
        EXPECT_EQ(messages.PendingAnswers(), 0) << "answers queued that no box took";
        OrderSyntaxChecker().BeginChecking();
        CountersDocumentsTest::TearDown();
    }

    // Codes with their names in a dictionary of the depository, in this order.
    void AddDictionaryRows(const char* dictionary, const std::vector<std::pair<const char*, const char*>>& rows)
    {
        int order = 0;
        for (const auto& [code, name] : rows) {
            const QString dict = QString::fromUtf8(dictionary), kvbCode = QString::fromUtf8(code);
            Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = '%1' and kvb_code = '%2'")
                     .arg(dict, kvbCode));
            Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                "display_order, in_use, schema_type, version) values ('%1', '%2', '%2', '%3', %4, 'Y', "
                                "'PARTAD', 'FRD_11_01')")
                     .arg(dict, kvbCode, QString::fromUtf8(name))
                     .arg(++order));
        }
    }

    // The rows of person 7 in the table, as an owner opens them for its list:
    // a batch query that writes them when the owner saves.
    std::unique_ptr<TKVBBatchQuery> PersonRows(const QString& table, const QString& key)
    {
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetSQLText(QStringLiteral("select * from %1 where person_id = 7 order by %2").arg(table, key));
        q->Open();
        return q;
    }

    static QStringList Reported() { return ReportedDescriptions(); }

    TIndexList keys;
    CheckedMessages messages;
    ScopedMessageService messageScope{messages};
};
