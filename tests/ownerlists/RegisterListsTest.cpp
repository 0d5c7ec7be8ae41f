// Deleting the register lists of a document takes every row that hangs on
// them and nothing else.
#include "ownerlists/services/RegisterLists.h"

#include "OwnerListTestSupport.h"

namespace {

// Deletes register lists through DeleteRegisterLists, first for one account and then for the whole
// document, and counts what is left in the dependent tables. The helper that adds a list returns
// its shareholder's id, by which the rows are found.
class RegisterLists : public OwnerListTest
{
};

TEST_F(RegisterLists, TheListsOfTheDocumentGoWithTheirRowsOnlyTheAccountsWhenOneIsGiven)
{
    const int doc = AddDocument(QStringLiteral("CORPACT"));
    const int other = AddDocument(QStringLiteral("CORPACT"));
    const int first = AddRegisterList(doc, QStringLiteral("ML0001"));
    const int second = AddRegisterList(doc, QStringLiteral("ML0'02"));
    const int elsewhere = AddRegisterList(other, QStringLiteral("ML0001"));
    // A directory person whose id happens to equal a shareholder's.
    AddPhone(first, QStringLiteral("P"));
    const auto holderRows = [&](int holder) {
        return Count(QStringLiteral("ol_shareholders where ol_shareholder_id = %1").arg(holder)) +
               Count(QStringLiteral("ol_sec_balances where ol_shareholder_id = %1").arg(holder)) +
               Count(QStringLiteral("ol_blocked bl join ol_sec_balances sb on sb.ol_sec_balance_id = bl.ol_sec_balance_id "
                                    "where sb.ol_shareholder_id = %1")
                         .arg(holder)) +
               Count(QStringLiteral("phones where person_type = 'O2' and person_id = %1").arg(holder));
    };
    // One shareholder, one balance, one blocked row and one O2 phone make 4; the P phone under the
    // same id is not counted.
    ASSERT_EQ(holderRows(first), 4);

    // The apostrophe in the account would break an SQL text built without quoting it.
    DeleteRegisterLists(doc, QStringLiteral("ML0'02"));
    EXPECT_EQ(holderRows(second), 0);
    EXPECT_EQ(holderRows(first), 4);
    EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(doc)), 1);

    DeleteRegisterLists(doc);
    EXPECT_EQ(holderRows(first), 0);
    EXPECT_EQ(Count(QStringLiteral("ol_register_list where doc_id = %1").arg(doc)), 0);
    // The other document's list has the same account, ML0001, so deleting by account alone would
    // show here.
    EXPECT_EQ(holderRows(elsewhere), 4);
    EXPECT_EQ(Count(QStringLiteral("phones where person_type = 'P' and person_id = %1").arg(first)), 1);
}

} // namespace
