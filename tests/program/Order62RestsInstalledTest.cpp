// An order 62 made by the program's document manager for a corporate action,
// as InstallProgram() assembles the program: its owner list takes the rests
// of the corporate action, totals the balances against them, writes the
// header's total rest and saves; opened again, everything is there.
#include "ProgramWalkSupport.h"

#include "core/data/DU.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"
#include "ownerlists/model/DBOrder62.h"

namespace {

// Plants a corporate action and its rests by SQL, then lets the running program build an owner
// list on them. The body inside Walk() makes the order, fills and totals its list through one
// TDBOrder62, saves it, and reads it back through a second one. Rests() turns either list into one
// line of text, so the state before saving and the state after reopening can be compared directly.
class Order62RestsInstalled : public ProgramWalk
{
protected:
    // Ties the ol_corp_actions row, the rests of AddRest() and the CreateOrder62() call together;
    // a different id in one of them would leave the order without rests.
    static constexpr int kCorpAction = 990101;

    // Adds one rest on the account ML0001. The two amounts go into the SQL unquoted, so "null"
    // passed as text becomes a database null.
    void AddRest(const char* type, const char* security, const char* rest, const char* openRest)
    {
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, short_name, rest, open_rest) values ((select coalesce(max(ol_carest_id), 0) "
                            "+ 1 from ol_corp_action_rests), %1, '%2', 'ML0001', '%3', 'Бумага %3', %4, %5)")
                 .arg(kCorpAction)
                 .arg(QLatin1String(type), QLatin1String(security), QLatin1String(rest), QLatin1String(openRest)));
    }

    // "code rest/opened/rested/added/total" of every rest, by code.
    static QString Rests(TDBOrder62& order)
    {
        // Collected and sorted as text, so the result does not depend on the order in which the
        // clone yields its rows.
        QStringList rows;
        TDataSetClone& rests = order.tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next()) {
            QStringList row;
            for (const char* field : {"rest", "opened", "rested", "added", "total"}) {
                // An empty field stays empty between its slashes and is not parsed, so a missing
                // value cannot pass for 0.
                const QString text = rests.FieldByName(QLatin1String(field)).AsString().trimmed();
                row << (text.isEmpty() ? QString() : TBcd::parse(text).toString());
            }
            rows << rests.FieldByName(QStringLiteral("security_code")).AsString() + QLatin1Char(' ') +
                        row.join(QLatin1Char('/'));
        }
        rows.sort();
        return rows.join(QStringLiteral(", "));
    }
};

TEST_F(Order62RestsInstalled, ANewOrder62TakesTheRestsOfItsCorporateActionAndKeepsItsTotals)
{
    // The corporate action hangs on a documents row of its own, so that row comes first and its
    // generated id is carried into the next insert.
    const int corpDoc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'CORPACT', "
                                              "'CA-62', 'OLNEW', 'WORK', 'N', 'Y') returning doc_id"))
                            .toInt();
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code) "
                        "values (%1, %2, 'REF-62', 'INTR')")
             .arg(kCorpAction)
             .arg(corpDoc));
    // The order 62 descriptor as the owner-list unloaders register it: the
    // chain's latest one active, its body in ol_order62.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                        "select (select max(order_desc_id) + 1 from order_descriptors), '62', 'N' "
                        "where not exists (select 1 from order_descriptors where order_type_id = '62');"
                        "update order_descriptors set isactive = 'Y', body_table = 'ol_order62' where order_desc_id = "
                        "(select max(order_desc_id) from order_descriptors where order_type_id = '62')"));
    // SEC1 gets two rows, type 1 with 100 in rest and type 5 with 30 in open_rest, which the list
    // must join into one rest. SEC2 has no type 5 row, and its opened amount is still expected as
    // 0, not blank.
    AddRest("1", "SEC1", "100", "null");
    AddRest("5", "SEC1", "0", "30");
    AddRest("1", "SEC2", "40", "null");

    // Kept outside the walk so the checks can run after it. An ASSERT inside leaves only the
    // lambda, and the texts it did not reach stay empty and fail the comparisons below.
    int order = 0;
    QString saved;
    QString reopened;
    QString totalRest;
    Walk([&](TfrmMain&) {
        order = DocManager().CreateOrder62(kCorpAction, QStringLiteral("ML0001"), QString());
        ASSERT_GT(order, 0) << DocManager().LastError().toStdString();
        {
            // The order's header, as its page holds it.
            TKVBADOClientDataSet header;
            TKVBADOQuery& query = header.Source()->Query();
            query.SetConnection(ThreadDU().prior());
            query.SetSQLText(QStringLiteral("select * from ol_order62 where doc_id = :doc"));
            query.ParamByName(QStringLiteral("doc")).Value = order;
            // The unique table and the key field tell the data set where the header's edits belong
            // when ApplyClientUpdates() sends them.
            query.SetUniqueTable(QStringLiteral("ol_order62"));
            header.SetKeyFields({QStringLiteral("doc_id")});
            header.Open();
            ASSERT_FALSE(header.IsEmpty());

            TDBOrder62 list(order, QStringLiteral("ML0001"));
            // The list works on this header through a pointer; the header is declared first and so
            // outlives the list.
            list.SettblOrder62(&header);
            list.SetDestinationStr(header.FieldByName(QStringLiteral("message_function")).AsString());
            ASSERT_TRUE(list.ThereIsCorpAction());
            list.RefreshRestsFromCorpActions(QStringLiteral("ML0001"), QString(), false);
            // One owner of 50 of the first security.
            list.AddRegisterList(rlcAdd);
            list.AddShareholder(scAdd);
            // The edit below writes to the current row of the balances, so the search has to
            // succeed before the quantity is set.
            ASSERT_TRUE(list.FindSecurityFromSecBalances(QStringLiteral("SEC1"), QString(), QString(), QString()));
            TKVBADOClientDataSet& balances = list.tblSecBalances();
            balances.Edit();
            balances.FieldByName(QStringLiteral("total_quantity")).SetValue(QStringLiteral("50"));
            balances.Post();
            int countAdd = 0, countDel = 0, addWithoutChn = 0, delWithoutChn = 0;
            list.CalcTotal(countAdd, countDel, addWithoutChn, delWithoutChn);
            EXPECT_EQ(countAdd, 1);
            EXPECT_EQ(list.GetSecurityName(QStringLiteral("SEC2")), QStringLiteral("Бумага SEC2"));
            saved = Rests(list);
            // Saving follows CalcTotal(), so the computed figures are what gets stored. The header
            // is a separate data set and needs its own update, or total_rest would not reach
            // ol_order62.
            list.UpdateChange();
            ApplyClientUpdates({&header}, 1);
        }
        // The first list and its header are already destroyed, so this list, built from the id
        // alone, depends on what was saved.
        TDBOrder62 again(order);
        reopened = Rests(again);
        totalRest = Scalar(QStringLiteral("select total_rest from ol_order62 where doc_id = %1").arg(order)).toString();
    });
    // For SEC1 the rested amount is 100 - 30 = 70, and the total of 50 agrees with the rest less
    // the owner's 50. SEC2 has nothing opened or added, so its 40 stays whole. The header's total
    // rest repeats these two totals.
    EXPECT_EQ(saved, QStringLiteral("SEC1 100/30/70/50/50, SEC2 40/0/40/0/40"))
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(reopened, saved);
    EXPECT_EQ(totalRest, QStringLiteral("SEC1 50, SEC2 40"));
}

} // namespace
