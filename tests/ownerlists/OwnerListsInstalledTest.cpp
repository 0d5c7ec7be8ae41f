// The document manager's owner-list steps with the owner-list model installed
// behind its port: a new order 62 takes a registered list, an amending order
// the named shareholders, a copy every row, and an erased order leaves none.
#include "ownerlists/OwnerListsPort.h"

#include "../documents/DocManagerTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "documents/ports/OwnerLists.h"

#include <QSqlQuery>

namespace {

class OwnerListsInstalled : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        CreatingDocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallOwnerLists();
        Exec(QStringLiteral("update order_descriptors set body_table = 'ol_order62' where order_desc_id = %1")
                 .arg(ActiveDescriptor(QStringLiteral("62"))));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("MC0077"));
        GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, reference, corp_action_code) "
                            "values (%1, 'REF''1', 'INTR')")
                 .arg(kCorpAction));
    }

    // A register list of the document with a shareholder of the code, his
    // phone, and a balance with a storage-place row.
    void AddList(int docId, const QString& account, const QString& code)
    {
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c, register_list_category) "
                            "values (%1, %2, '%3', 'ADD');"
                            "insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "shareholder_code, sh_dtl_code, name) values (%4, %1, 'ADD', '%5', '%5', 'Holder %5');"
                            "insert into phones (phone_id, person_id, person_type, phone_num) values (%6, %4, 'O2', '1');"
                            "insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, total_quantity) "
                            "values (%7, %4, '10.5');"
                            "insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                            "blocked_quantity) values (%8, %7, 'SPB', '2')")
                 .arg(list)
                 .arg(docId)
                 .arg(account)
                 .arg(holder)
                 .arg(code)
                 .arg(NextId(QStringLiteral("phones"), QStringLiteral("phone_id")))
                 .arg(balance)
                 .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id"))));
    }

    int NextId(const QString& table, const QString& column)
    {
        return Scalar(QStringLiteral("select greatest(coalesce(max(%2), 0), 1000000) + 1 from %1").arg(table, column))
            .toInt();
    }

    // The document's shareholders as "code:name" with his phones, balances
    // and storage rows counted, and the ids of every row of his tree.
    QString Holders(int docId)
    {
        return Scalar(QStringLiteral(
                          "select coalesce(string_agg(sh.shareholder_code || ':' || coalesce(sh.old_shareholder_code, '') "
                          "|| ':' || (select count(*) from phones p where p.person_type = 'O2' and p.person_id = "
                          "sh.ol_shareholder_id) || ':' || (select count(*) from ol_sec_balances b join ol_blocked bl "
                          "using (ol_sec_balance_id) where b.ol_shareholder_id = sh.ol_shareholder_id and "
                          "bl.blocked_category = 'SPB'), ',' order by sh.ol_shareholder_id), '') "
                          "from ol_shareholders sh join ol_register_list rl using (ol_register_id) where rl.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    QString Ids(int docId)
    {
        return Scalar(QStringLiteral("select string_agg(rl.ol_register_id || '/' || sh.ol_shareholder_id || '/' || "
                                     "b.ol_sec_balance_id, ',') from ol_register_list rl join ol_shareholders sh "
                                     "using (ol_register_id) join ol_sec_balances b using (ol_shareholder_id) "
                                     "where rl.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    QString OwnerListRows()
    {
        QStringList counts;
        for (const char* table : {"ol_order62", "ol_register_list", "ol_shareholders", "ol_sec_balances", "ol_blocked",
                                  "phones", "documents"})
            counts << QString::number(Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt());
        return counts.join(QLatin1Char(','));
    }

    static constexpr int kCorpAction = 990001;
};

TEST_F(OwnerListsInstalled, NewAmendingCopiedAndErasedOrdersCarryTheirOwnerLists)
{
    // The corporate action's registered list of two accounts.
    const int corpDoc = AddDocument(QStringLiteral("CORPACT"));
    Exec(QStringLiteral("update ol_corp_actions set doc_id = %1 where corp_action_id = %2").arg(corpDoc).arg(kCorpAction));
    AddList(corpDoc, QStringLiteral("ML0001"), QStringLiteral("A"));
    AddList(corpDoc, QStringLiteral("ML0002"), QStringLiteral("B"));

    const int order = manager.CreateOrder62(kCorpAction, QStringLiteral("ML0001"), QString());
    ASSERT_GT(order, 0);
    manager.MoveRegisterList(corpDoc, order, QStringLiteral("ML0001"), QString());
    // Only the account's shareholder, with a code renewed from his new id;
    // every list comes (the other account's empty), an order's lists of no
    // account.
    const QString moved = Holders(order);
    ASSERT_TRUE(moved.startsWith(QStringLiteral("A_"))) << moved.toStdString();
    EXPECT_TRUE(moved.endsWith(QStringLiteral("::1:1"))) << moved.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_register_list where doc_id = %1 and depo_acc_c is null")
                         .arg(order))
                  .toInt(),
              2);
    EXPECT_EQ(Holders(corpDoc), QStringLiteral("A::1:1,B::1:1"));
    EXPECT_NE(Ids(order).section(QLatin1Char('/'), 0, 0), Ids(corpDoc).section(QLatin1Char('/'), 0, 0));

    // The amending order copies the shareholders named that the old one has.
    const QString code = moved.section(QLatin1Char(':'), 0, 0);
    const int amending = manager.CreateOrder62FromErrors(kCorpAction, order, code + QStringLiteral(";NOBODY"));
    ASSERT_GT(amending, 0);
    const QString amended = Holders(amending);
    EXPECT_EQ(amended.section(QLatin1Char(':'), 1), code + QStringLiteral(":1:1")) << amended.toStdString();

    // A copy takes every row with ids of its own.
    QString number;
    int copy = 0;
    manager.CopyDocumentRows(order, dtOrder, number, copy);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(Holders(copy).section(QLatin1Char(':'), 1), QStringLiteral(":1:1"));
    EXPECT_NE(Ids(copy), Ids(order));

    // Erasing the abandoned copy leaves no owner-list row of it.
    manager.EraseAbandonedDocument(copy);
    EXPECT_EQ(Holders(copy), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_register_list where doc_id = %1").arg(copy)).toInt(), 0);
    EXPECT_EQ(Holders(order), moved);
}

TEST_F(OwnerListsInstalled, ACopyRefusedHalfWayLeavesEveryTableAsItWas)
{
    const int order = manager.CreateOrder62(kCorpAction, QStringLiteral("ML0001"), QString());
    ASSERT_GT(order, 0);
    AddList(order, QStringLiteral("ML0001"), QStringLiteral("A"));
    // The database refuses every new shareholder row, so the copy fails
    // after its header, rests and register list are written.
    Exec(QStringLiteral("alter table ol_shareholders add constraint test_refuse_copies "
                        "check (shareholder_code not like 'A\\_%')"));
    const QString before = OwnerListRows();
    QString number;
    int copy = 0;
    try {
        manager.CopyDocumentRows(order, dtOrder, number, copy);
        FAIL() << "copied";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось скопировать документ. \r\n"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Проблемы с обновлением CDS данных."))) << e.message().toStdString();
    }
    EXPECT_EQ(OwnerListRows(), before);
}

} // namespace
