// Register lists and shareholders of the owner list in memory: adding,
// copying, locating, the snapshots and the manual-edit marks.
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/ManualEdit.h"

#include <QSqlQuery>

#include <set>

namespace {

// The tests open an order as a TDBOrder62, change its linked data sets in memory and check them
// there; UpdateChange then writes the result, and DocumentCounts or plain SQL confirms what was
// stored. The detail sets follow the current shareholder and list, so moving, adding or deleting a
// row changes what later reads return. Snapshots are plain QVariants taken from one state of the
// order and put back into a later one, or into another document.
class DBOrder62Lists : public OwnerListModelTest
{
protected:
    // An order 62 (it has its header row).
    int AddOrder62()
    {
        const int docId = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into ol_order62 (doc_id) values (%1)").arg(docId));
        return docId;
    }

    // Reads the current row of the set, so the caller must have positioned it first.
    static QString Text(TDataSet& set, const char* field) { return set.FieldByName(QLatin1String(field)).AsString(); }

    // The keys of the set's rows in the database under the document.
    std::set<int> StoredIds(const QString& sql)
    {
        // A set drops repeated keys, which the joins could produce. A failed query is recorded as
        // a test failure and gives an empty set, so the caller must check the size before reading
        // an element.
        std::set<int> ids;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            ids.insert(q.value(0).toInt());
        return ids;
    }
};

TEST_F(DBOrder62Lists, ARegisterListFromAnotherDocumentComesWithNewIdsRelinkedStorageRowsIncluded)
{
    const int source = AddOrder62();
    // The returned ids identify the source's rows and are compared with those of the copy further
    // down.
    const THolderTree tree = AddHolderTree(source, QStringLiteral("ACC-1"), QStringLiteral("DIRECTORY-CODE-19CH"));
    const int target = AddOrder62();
    AddHolderTree(target, QString(), QStringLiteral("OLD")); // replaced by the restore

    QVariant saved;
    {
        // The inner block closes the source order before the restore, so the snapshot has to carry
        // its data without help from the object that made it.
        TDBOrder62 from(source);
        saved = from.SaveRegisterList();
    }
    TDBOrder62 to(target);
    // Switched on ahead of the restore, which gives the rows their new ids and with them the new
    // shareholder codes checked at the end.
    to.SetChangeShareholderCode(true);
    to.RestoreRegisterList(saved);
    to.UpdateChange();

    // Comparing with the source alone would also pass if both were empty; the literal counts on
    // the next line rule that out. They also show that the target's old tree is gone, not added
    // to.
    EXPECT_EQ(DocumentCounts(target), DocumentCounts(source));
    EXPECT_EQ(DocumentCounts(target), QStringLiteral("1,1,1,1,2,1,1,1,1,1,1,1,1,1"));
    // Every row of the copy has an id of its own, the source's rows stay.
    const std::pair<const char*, int> keys[] = {
        {"select ol_register_id from ol_register_list where doc_id = %1", tree.list},
        {"select sh.ol_shareholder_id from ol_shareholders sh join ol_register_list rl using (ol_register_id) "
         "where rl.doc_id = %1", tree.holder},
        {"select sb.ol_sec_balance_id from ol_sec_balances sb join ol_shareholders sh using (ol_shareholder_id) "
         "join ol_register_list rl using (ol_register_id) where rl.doc_id = %1", tree.balance},
        {"select bt.ol_block_type_id from ol_block_type bt join ol_blocked bl using (ol_blocked_id) "
         "join ol_sec_balances sb using (ol_sec_balance_id) join ol_shareholders sh using (ol_shareholder_id) "
         "join ol_register_list rl using (ol_register_id) where rl.doc_id = %1", tree.blockType},
    };
    // The queries reach from the document down through shareholder and balance to block type.
    // Finding a row at the deepest level proves that the links between parents and children follow
    // the new ids.
    for (const auto& [sql, sourceId] : keys) {
        SCOPED_TRACE(sql);
        const std::set<int> ids = StoredIds(QString::fromUtf8(sql).arg(target));
        // Fatal by intent of the next line, which reads the first element and would be undefined
        // on an empty set.
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_NE(*ids.begin(), sourceId);
    }
    EXPECT_EQ(DocumentCounts(source), QStringLiteral("1,1,1,1,2,1,1,1,1,1,1,1,1,1"));
    // An order 62's list belongs to no account; the code is renewed from the
    // directory code and the new id.
    auto& holders = to.tblShareholders();
    EXPECT_EQ(Text(to.tblRegisterList(), "depo_acc_c"), QString());
    EXPECT_EQ(Text(to.tblRegisterList(), "register_list_category"), QStringLiteral("ADD"));
    const QString id = Text(holders, "ol_shareholder_id");
    // The code is cut to make room for the id and stays at 20 characters. The directory code has
    // 19, so with an id of 1234 the first 15 are kept, giving DIRECTORY-CODE-_1234.
    EXPECT_EQ(Text(holders, "shareholder_code"), QStringLiteral("DIRECTORY-CODE-19CH").left(19 - id.size()) + QLatin1Char('_') + id);
    // This number has 31 digits, more than a double can hold, so it comes through intact only if
    // no step of the copy passes it through floating point.
    EXPECT_EQ(Text(to.tbl(o62SecBalances), "total_quantity"), QStringLiteral("12345678901234567.12345678901234"));
}

TEST_F(DBOrder62Lists, TheQuestionnaireComesBackWithoutTheBalancesAccountAndRubleRequisites)
{
    const int docId = AddOrder62();
    AddHolderTree(docId);
    TDBOrder62 order(docId);
    auto& holders = order.tblShareholders();
    // Taken before the edits. The same snapshot is used twice, first for the questionnaire alone
    // and then for the whole shareholder, so the first restore must not use it up.
    const QVariant saved = order.SaveShareholder();
    holders.Edit();
    // One field from each part: name belongs to the questionnaire, account_code and pay_name do
    // not. After the partial restore the first is back and the other two still read "edited".
    for (const char* field : {"name", "account_code", "pay_name"})
        holders.FieldByName(QLatin1String(field)).SetValue(QStringLiteral("edited"));
    holders.Post();
    auto& balances = order.tblSecBalances();
    balances.Edit();
    balances.FieldByName(QStringLiteral("total_quantity")).SetValue(QStringLiteral("5"));
    balances.Post();
    // A detail table of the questionnaire is emptied as well, to show that its rows return along
    // with the shareholder's fields.
    DeleteAllRecords(order.tbl(o62Phones));

    order.RestoreSavedShareholderAnket(saved);
    EXPECT_EQ(Text(holders, "name"), QStringLiteral("Holder"));
    EXPECT_EQ(Text(holders, "account_code"), QStringLiteral("edited"));
    EXPECT_EQ(Text(holders, "pay_name"), QStringLiteral("edited"));
    EXPECT_EQ(Text(balances, "total_quantity"), QStringLiteral("5"));
    EXPECT_EQ(order.tbl(o62Phones).RecordCount(), 1);

    // The whole shareholder comes back, balances with their trees.
    order.RestoreSavedShareholder(saved);
    EXPECT_EQ(Text(holders, "account_code"), QStringLiteral("ACC1"));
    EXPECT_EQ(Text(holders, "pay_name"), QStringLiteral("Payee"));
    EXPECT_EQ(Text(balances, "total_quantity"), QStringLiteral("12345678901234567.12345678901234"));
    EXPECT_EQ(order.tbl(o62StoragePlace).RecordCount(), 1);
    EXPECT_EQ(order.tbl(o62PledgeeEmails).RecordCount(), 1);
    // Two restores have gone over the same shareholder by now. Unchanged counts show that they
    // replaced the detail rows and did not pile up second copies.
    order.UpdateChange();
    EXPECT_EQ(DocumentCounts(docId), QStringLiteral("1,1,1,1,2,1,1,1,1,1,1,1,1,1"));

    // The requisites alone.
    const QVariant requisites = order.SaveBankProp();
    // This snapshot is newer than the first one and holds "Payee", which the whole restore has
    // just put back. Of the two fields edited next, pay_name returns and name keeps "other".
    holders.Edit();
    holders.FieldByName(QStringLiteral("pay_name")).SetValue(QStringLiteral("other"));
    holders.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("other"));
    holders.Post();
    order.RestoreBankProp(requisites);
    EXPECT_EQ(Text(holders, "pay_name"), QStringLiteral("Payee"));
    EXPECT_EQ(Text(holders, "name"), QStringLiteral("other"));
    EXPECT_EQ(Text(order.tbl(o62BankProps), "currency_c"), QStringLiteral("USD"));
}

TEST_F(DBOrder62Lists, AddingAndCopyingShareholders)
{
    const int docId = AddOrder62();
    // Both NextId calls run before anything is inserted and so give the same number; the + 1 keeps
    // the two keys apart.
    Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, state_regi) "
                        "values (%1, %2, 'SEC1', 'R1'), (%3, %2, 'SEC2', 'R2')")
             .arg(NextId(QStringLiteral("ol_order62_rest"), QStringLiteral("ol_order62_rest_id")))
             .arg(docId)
             .arg(NextId(QStringLiteral("ol_order62_rest"), QStringLiteral("ol_order62_rest_id")) + 1));
    TDBOrder62 order(docId);
    int events = 0;
    order.OnShareholdersCountChange = [&events] { ++events; };
    auto& holders = order.tblShareholders();
    // The inner catch checks the message and throws again, because EXPECT_THROW has to see the
    // exception itself. The copy is tried while the order has no shareholder to copy from.
    EXPECT_THROW(
        {
            try {
                order.CopyShareholder(scAdd);
            } catch (const Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("TDBOrder62.CopyShareholder: Отсутствуе исходная запись"));
                throw;
            }
        },
        Exception);
    // A copy that fails must not announce a changed count.
    EXPECT_EQ(events, 0);

    order.AddRegisterList(rlcAdd);
    // With false the new shareholder gets no balances, though the order has two rest rows. The row
    // is left in insert state, and the caller must fill and post it.
    order.AddShareholder(scAdd, false);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(holders.State(), dsInsert);
    EXPECT_TRUE(order.tblSecBalances().IsEmpty());
    holders.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Typed"));
    holders.Post();

    order.AddShareholder(scDel);
    EXPECT_EQ(events, 2);
    // Without the second argument the balances are made from the order's rest rows: two rows give
    // two balances, and the first carries R1 over from state_regi.
    EXPECT_EQ(order.tblSecBalances().RecordCount(), 2);
    order.tblSecBalances().First();
    EXPECT_EQ(Text(order.tblSecBalances(), "state_reg_num"), QStringLiteral("R1"));
    EXPECT_EQ(Text(order.tblSecBalances(), "ps_issuer"), QStringLiteral("TESK"));
    EXPECT_EQ(Text(holders, "shareholder_category"), QStringLiteral("DEL"));
    holders.Edit();
    holders.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Source"));
    holders.Post();
    const int sourceId = holders.FBNI(QStringLiteral("ol_shareholder_id"));

    // The copy takes its category from the argument, not from the source: the source is DEL and
    // the copy becomes ADD. It is left in edit state with an id of its own, the source's name and
    // two balances.
    order.CopyShareholder(scAdd);
    EXPECT_EQ(holders.State(), dsEdit);
    EXPECT_EQ(Text(holders, "name"), QStringLiteral("Source"));
    EXPECT_EQ(Text(holders, "shareholder_category"), QStringLiteral("ADD"));
    EXPECT_NE(holders.FBNI(QStringLiteral("ol_shareholder_id")), sourceId);
    EXPECT_EQ(order.tblSecBalances().RecordCount(), 2);
    EXPECT_EQ(events, 3);
    EXPECT_TRUE(order.ShareHolderExists());
    order.UpdateChange();
    // The four are the two balances of "Source" and the two of its copy; the first shareholder was
    // added without any.
    EXPECT_EQ(Count(QStringLiteral("ol_sec_balances")), 4);
}

TEST_F(DBOrder62Lists, TheDefaultListIsTheFirstOfItsCategoryOrANewOne)
{
    const int docId = AddOrder62();
    TDBOrder62 order(docId);
    EXPECT_FALSE(order.ShareHolderExists());
    // The document has no list yet, so locating creates one of the wanted category and makes it
    // current.
    order.LocateToDefaultRegisterList(rlcAdd);
    EXPECT_EQ(order.tblRegisterList().RecordCount(), 1);
    EXPECT_EQ(order.CurrentRegisterListCategory(), rlcAdd);

    order.DeleteRegisterList();
    // Three lists in this order: one for replacement, an ADD list that receives the shareholder,
    // and a second ADD list. A shareholder is added to the list that is current at that moment.
    order.AddRegisterList(rlcReplace);
    order.AddRegisterList(rlcAdd);
    const int addList = order.tblRegisterList().FBNI(QStringLiteral("ol_register_id"));
    order.AddShareholder(scAdd);
    order.AddRegisterList(rlcAdd);
    order.tblRegisterList().First();
    // The search starts from the replacement list and must stop at the first of the two ADD lists.
    // The count staying at 3 shows that nothing was created.
    order.LocateToDefaultRegisterList(rlcAdd);
    EXPECT_EQ(order.tblRegisterList().FBNI(QStringLiteral("ol_register_id")), addList);
    EXPECT_EQ(order.tblRegisterList().RecordCount(), 3);
    // The list the user stood on stays current.
    order.tblRegisterList().First();
    // The current list has no shareholder; the one that exists is in the second list. So the
    // question covers the whole document, and answering it must not move the current list.
    EXPECT_TRUE(order.ShareHolderExists());
    EXPECT_EQ(order.CurrentRegisterListCategory(), rlcReplace);
}

TEST_F(DBOrder62Lists, AManualEditCountsWhileItsShareholderIsThere)
{
    const int docId = AddOrder62();
    AddHolderTree(docId);
    TDBOrder62 order(docId);
    // A reference to the order's own object, so the answers below follow the order's changes
    // without fetching it again.
    TManualEdit& marks = order.ManualEdit();
    EXPECT_FALSE(marks.IsManualEdit());
    marks.MakeManualEdit();
    // Marking the same shareholder twice leaves one mark, so a single UnMakeManualEdit is enough
    // later.
    marks.MakeManualEdit();
    EXPECT_EQ(marks.Marks().size(), 1);
    EXPECT_TRUE(marks.IsManualEdit());
    // Under another list the shareholder is still the document's.
    order.AddRegisterList(rlcAdd);
    EXPECT_TRUE(marks.IsManualEdit());
    // Adding the list made it current, and DeleteShareholder works on the current row, so the
    // order has to return to the list that holds the marked shareholder.
    order.tblRegisterList().First();
    order.DeleteShareholder();
    // UnMakeManualEdit has not been called here: the answer turns false because marks are weighed
    // against the shareholders still present.
    EXPECT_FALSE(marks.IsManualEdit());
    // The deletion is undone first, and then the mark is removed explicitly; the list of marks
    // itself must end up empty, not merely stop counting.
    order.CancelChange();
    marks.UnMakeManualEdit();
    EXPECT_TRUE(marks.Marks().isEmpty());
}

} // namespace
