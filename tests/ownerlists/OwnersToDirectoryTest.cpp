// Shareholders of an owner list written into the directory of owners and
// refreshed from it with the report, manual edits written back, and the
// directory-edit lock of another workstation respected.
#include "ownerlists/directory/OwnersFromDirectory.h"
#include "ownerlists/directory/OwnersToDirectory.h"

#include "DirectoryExchangeSupport.h"

#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/locks/CounterList.h"
#include "documents/codes/BankPropUtil.h"
#include "editing/LogViewer.h"
#include "ownerlists/model/ManualEdit.h"

#include "../documents/DocumentsTestSupport.h"

namespace {

// Runs the exchange between an order's shareholders and the rd_ directory tables in both
// directions: the put inserts or updates owners, the get refreshes shareholders and reports
// through the action log, and marked manual edits are saved back. Tests seed rows by SQL, open a
// TDBOrder62 on the document after that, run the exchange and compare tables, log lines or edit
// marks. The action log, progress service and message service are shared by the process, so what a
// test leaves in them has to be cleared or put back.
const char kUpdatedTitle[] = "Обновлены данные по следующим клиентам из Справочника: ";
const char kClientMissingTitle[] = "[Предупреждение]НЕ обновлены данные по следующим клиентам по причине отсутствия "
                                   "клиента в справочнике: ";
const char kAccountMissingTitle[] = "[Предупреждение]НЕ обновлены данные по СЧЕТАМ следующих клиентов по причине "
                                    "отсутствия счета клиента в справочнике: ";
const char kUnchangedTitle[] = "Данные по следующим владельцам не были обновлены из Справочника, т.к. они совпадают "
                               "с данными в Справочнике: ";

class OwnersToDirectory : public DirectoryExchangeTest
{
protected:
    void TearDown() override
    {
        // The log outlives a test, so its lines are dropped here, before the base fixture takes
        // its own state down.
        ClearActionLog();
        DirectoryExchangeTest::TearDown();
    }

    // The directory's owners, "code:name" in code order.
    QString Owners()
    {
        // string_agg over no rows gives null; the outer coalesce turns an empty directory into an
        // empty string, and the inner one keeps an owner without a name from dropping out of the
        // list.
        return Scalar(QStringLiteral("select coalesce(string_agg(person_code || ':' || coalesce(name, ''), ',' "
                                     "order by person_code), '') from rd_owner_list"))
            .toString();
    }

    QString DirectoryCounts()
    {
        // Joining the counts into one string lets a single comparison catch a row added to or
        // removed from any of these tables. One owner with one account and nothing else reads
        // "1,1,0,0,0,0"; the last number counts directory phones alone, since the phones table is
        // shared with shareholders.
        QStringList counts;
        for (const char* table : {"rd_owner_list", "rd_owner_account", "rd_tax_exemption", "rd_bank_prop",
                                  "rd_bank_prop_acc"})
            counts << QString::number(Count(QLatin1String(table)));
        counts << QString::number(Count(QStringLiteral("phones where person_type = 'DO'")));
        return counts.join(QLatin1Char(','));
    }
};

TEST_F(OwnersToDirectory, ACodeDifferingByCaseOrBlanksUpdatesTheOwnerAndANewOwnerTakesCounterIds)
{
    // The directory's "AbC" and the shareholder's " abc " must meet as one owner. The directory's
    // own spelling survives the update, which is why "AbC" is expected in the owners below.
    const int existing = AddDirOwner(QStringLiteral("AbC"));
    const int boundBankProp = AddDirBankProp(existing, BankPropTypeToCode(bptRuble), QString(), QStringLiteral("01"),
                                             QStringLiteral("A1"), QStringLiteral("Старый банк"));
    const int docId = AddOrder62();
    const int list = AddList(docId);
    const QStringList payment{QStringLiteral("pay_account_code='40817'"), QStringLiteral("bank_name='Новый банк'")};
    const int known = AddShareholder(list, QStringLiteral(" abc "), payment);
    const int fresh = AddShareholder(list, QStringLiteral("NEW1"), payment + QStringList{QStringLiteral("account_code='N1'")});
    AddPhone(fresh, QStringLiteral("O2"));
    Exec(QStringLiteral("insert into ol_tax_exempts (ol_tax_exempt_id, ol_shareholder_id, tax_document_type_code) "
                        "values (%1, %2, 'T1')")
             .arg(NextId(QStringLiteral("ol_tax_exempts"), QStringLiteral("ol_tax_exempt_id")))
             .arg(fresh));
    // Lists of other categories and deleted rows stay out.
    AddShareholder(AddList(docId, QStringLiteral("CHN")), QStringLiteral("CHN1"));
    // This row is not written, yet it counts in the progress total: the list holds known, fresh
    // and DEL1, so the steps are thirds.
    AddShareholder(list, QStringLiteral("DEL1"), {}, QStringLiteral("DEL"));
    RecordingProgressService progress;
    // The recorder is a local object, so the previous service is kept here and has to be set back
    // before the recorder goes out of scope.
    IProgressService* before = SetProgressService(&progress);

    TDBOrder62 order(docId);
    // A manual edit marks the row the order stands on, so the cursor moves first. The put writes
    // this shareholder anyway and must clear his mark, or a later save would write him again.
    GoTo(order, fresh);
    order.ManualEdit().MakeManualEdit();
    ASSERT_TRUE(PutOwnersToDirectory(order));
    SetProgressService(before);

    EXPECT_EQ(Owners(), QStringLiteral("AbC:Держатель,NEW1:Держатель"));
    EXPECT_TRUE(order.ManualEdit().Marks().isEmpty());
    // The known owner's requisites were found by kind and account and updated.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(bank_prop_id || ':' || bank_name || ':' || pay_accoun, ',') "
                                    "from rd_bank_prop where owner_list_id = %1")
                         .arg(existing))
                  .toString(),
              QStringLiteral("%1:Новый банк:40817").arg(boundBankProp));
    // The new owner, his account and requisites took the counters' ids.
    const int ownerId = Scalar(QStringLiteral("select owner_list_id from rd_owner_list where person_code = 'NEW1'")).toInt();
    const int accountId =
        Scalar(QStringLiteral("select owner_account_id from rd_owner_account where owner_list_id = %1 and "
                              "account_type = '01' and account_code = 'N1'")
                   .arg(ownerId))
            .toInt();
    // The next id is one past the new owner's only if the put drew it from the counter. An id
    // worked out from the table would leave the counter behind, and it would hand out the same
    // number again.
    EXPECT_EQ(GetCounterList()->GetNextID(QStringLiteral("owner_list_id")), ownerId + 1);
    EXPECT_EQ(GetCounterList()->GetNextID(QStringLiteral("owner_account_id")), accountId + 1);
    // The exemption hangs on the owner's account, not on the owner, so it can be written only once
    // the account has its id.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rd_tax_exemption where owner_account_id = %1 and "
                                    "tax_exemption = 'T1'")
                         .arg(accountId))
                  .toInt(),
              1);
    // The shareholder's phone of type O2 becomes a directory phone of type DO, keyed by the new
    // owner's id.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from phones where person_type = 'DO' and person_id = %1").arg(ownerId))
                  .toInt(),
              1);
    EXPECT_EQ(Scalar(QStringLiteral("select bp.bank_prop_type || ':' || bp.bank_name || ':' || bpa.account_type || "
                                    "bpa.account_code from rd_bank_prop bp join rd_bank_prop_acc bpa using "
                                    "(bank_prop_id) where bp.owner_list_id = %1")
                         .arg(ownerId))
                  .toString(),
              BankPropTypeToCode(bptRuble) + QStringLiteral(":Новый банк:01N1"));
    // Progress by the list's shareholders, rounded up: 1 of 3, 2 of 3.
    QList<int> percents;
    // Events that hide the progress carry no step of interest and are skipped; the last event must
    // be such a one, so the window does not stay open after the put.
    for (const auto& event : progress.Events())
        if (event.shown)
            percents << event.percent;
    EXPECT_EQ(percents, (QList<int>{0, 34, 67}));
    EXPECT_FALSE(progress.Events().back().shown);
    Q_UNUSED(known);
}

TEST_F(OwnersToDirectory, ACurrencyRequisiteIsFoundByKindCurrencyAndAccountOrCreatedWithItsAccountRow)
{
    const int owner = AddDirOwner(QStringLiteral("C1"));
    // Both requisites share kind and account and differ in currency alone, so a match that ignored
    // the currency could update the wrong one.
    const int usd = AddDirBankProp(owner, BankPropTypeToCode(bptCurrency), QStringLiteral("USD"), QStringLiteral("01"),
                                   QStringLiteral("A1"));
    const int eur = AddDirBankProp(owner, BankPropTypeToCode(bptCurrency), QStringLiteral("EUR"), QStringLiteral("01"),
                                   QStringLiteral("A1"));
    const struct
    {
        const char* currency;
        const char* account;
        // The first two rows hit existing requisites and leave the table's count alone; the last
        // two miss by account or by currency and each add one, so the count goes from 2 to 4 over
        // the loop.
        int expected; // 0: a new requisite
    } cases[] = {{"USD", "A1", usd}, {"EUR", "A1", eur}, {"USD", "A2", 0}, {"GBP", "A1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + c.account);
        // A1 comes with the owner. A2 has to be added as an account, so that the missing requisite
        // is the sole difference this case tests.
        if (QLatin1String(c.account) != QLatin1String("A1"))
            AddDirAccount(owner, QStringLiteral("01"), QLatin1String(c.account));
        const int docId = AddOrder62(QLatin1String(c.currency));
        const int holder = AddShareholder(AddList(docId), QStringLiteral("C1"),
                                          {QStringLiteral("account_code=") + Quoted(QLatin1String(c.account)),
                                           QStringLiteral("authorization_info='Доверенность'")});
        // The shareholder's currency requisites are his rows in bank_props. The currency is worked
        // into the bank's name, so the query below can tell which case wrote the directory row.
        Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_id, person_type, proper_cod, prop_curr, "
                            "currency_c, bank_name) values (%1, %2, 'O2', '', 'C', '%3', 'Bank %3')")
                 .arg(NextId(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
                 .arg(holder)
                 .arg(QLatin1String(c.currency)));
        // Counted afresh in each pass, because the cases that create a requisite leave it for the
        // later ones.
        const int before = Count(QStringLiteral("rd_bank_prop"));
        TDBOrder62 order(docId);
        ASSERT_TRUE(PutOwnersToDirectory(order));
        // The joined account row and the authorization text are part of the search, so a requisite
        // written without either is not found, and the id reads as 0.
        const QString sql = QStringLiteral(
            "select bp.bank_prop_id from rd_bank_prop bp join rd_bank_prop_acc bpa using (bank_prop_id) where "
            "bp.owner_list_id = %1 and bp.currency_c = '%2' and bpa.account_code = '%3' and bp.bank_name = 'Bank %2' "
            "and bp.authorization_info = 'Доверенность'");
        const int written = Scalar(sql.arg(owner).arg(QLatin1String(c.currency), QLatin1String(c.account))).toInt();
        if (c.expected) {
            EXPECT_EQ(written, c.expected);
            EXPECT_EQ(Count(QStringLiteral("rd_bank_prop")), before);
        } else {
            EXPECT_GT(written, 0);
            EXPECT_EQ(Count(QStringLiteral("rd_bank_prop")), before + 1);
        }
    }
}

TEST_F(OwnersToDirectory, TheReportShowsItsSectionsInOrderAndOnlyTheFourthWhenAllAreEqual)
{
    // C1 differs from the shareholder by the address, which gives the first get something to take
    // over. C2 is in the directory, but under an account other than the shareholder's A1.
    AddDirOwner(QStringLiteral("C1"), QStringLiteral("01"), QStringLiteral("A1"),
                {QStringLiteral("reg_address='Москва'")});
    AddDirOwner(QStringLiteral("C2"), QStringLiteral("01"), QStringLiteral("OTHER"));
    const int docId = AddOrder62();
    AddShareholder(AddList(docId), QStringLiteral("C1"));
    TDBOrder62 order(docId);
    GetOwnersFromDirectory(order);
    EXPECT_EQ(GetActionLogLines(), (QStringList{QString::fromUtf8(kUpdatedTitle), QStringLiteral("C1 C1")}));
    EXPECT_EQ(HolderText(order, "address"), QStringLiteral("Москва"));
    // Taken once, the shareholder equals the directory.
    GetOwnersFromDirectory(order);
    // The whole log is compared, so the lines of the first run must be gone: a get reports its own
    // run and does not append to the previous one.
    EXPECT_EQ(GetActionLogLines(),
              (QStringList{QString::fromUtf8(kUnchangedTitle), QStringLiteral("C1 C1 счет № A1")}));

    // One shareholder for each of the first three sections: C1 still lacks the address in this
    // order, NOBODY has no directory owner, and C2 is found by code but not by account. With
    // nobody unchanged, the fourth title must not appear.
    const int other = AddOrder62();
    const int list = AddList(other);
    AddShareholder(list, QStringLiteral("C1"));
    AddShareholder(list, QStringLiteral("NOBODY"));
    AddShareholder(list, QStringLiteral("C2"));
    TDBOrder62 mixed(other);
    GetOwnersFromDirectory(mixed);
    EXPECT_EQ(GetActionLogLines(),
              (QStringList{QString::fromUtf8(kUpdatedTitle), QStringLiteral("C1 C1"), QString::fromUtf8(kClientMissingTitle),
                           QStringLiteral("NOBODY NOBODY счет № A1"), QString::fromUtf8(kAccountMissingTitle),
                           QStringLiteral("C2 C2 счет № A1")}));
}

TEST_F(OwnersToDirectory, ManualEditsOfChangeOrDeleteListsAreDroppedUnwritten)
{
    const int docId = AddOrder62();
    const int added = AddShareholder(AddList(docId), QStringLiteral("M-ADD"));
    const int changed = AddShareholder(AddList(docId, QStringLiteral("CHN")), QStringLiteral("M-CHN"));
    const int deleted = AddShareholder(AddList(docId, QStringLiteral("DEL")), QStringLiteral("M-DEL"));
    const int replaced = AddShareholder(AddList(docId, QStringLiteral("REP")), QStringLiteral("M-REP"));
    TDBOrder62 order(docId);
    // The mark on the change list is made first, so a save that stopped at the first row it does
    // not write would lose M-ADD and M-REP. Dropping the other two is not a failure: the save
    // returns true and no mark remains.
    for (const int holder : {changed, added, deleted, replaced}) {
        GoTo(order, holder);
        order.ManualEdit().MakeManualEdit();
    }
    ASSERT_TRUE(order.ManualEdit().SaveMakeManualEdit());
    EXPECT_EQ(Owners(), QStringLiteral("M-ADD:Держатель,M-REP:Держатель"));
    EXPECT_TRUE(order.ManualEdit().Marks().isEmpty());
}

// Adds nothing to the fixture; it gives the lock test a suite name of its own.
class OwnersToDirectoryLocked : public OwnersToDirectory
{
};

// Directory windows of two workstations may be open together; the directory's
// update from a file (DICT_UPDATE) on another workstation refuses the lock.
TEST_F(OwnersToDirectoryLocked, AnotherWorkstationUpdatingTheDirectoryMakesThePutRefuseAndWriteNothing)
{
    // C1 would be updated and C2 inserted if the put went through, so both kinds of write would
    // show against the snapshot.
    AddDirOwner(QStringLiteral("C1"));
    const int docId = AddOrder62();
    const int holder = AddShareholder(AddList(docId), QStringLiteral("C1"), {QStringLiteral("pay_account_code='408'")});
    AddShareholder(AddList(docId), QStringLiteral("C2"));
    const QString before = DirectoryCounts() + Owners();
    const OtherWorkstationLock other(Other(), AddUser(QStringLiteral("other")), ltDictUpdate);
    // Without the lock really held elsewhere, the refusals below would test nothing. The lock
    // object stays alive to the end of the test, covering both calls.
    ASSERT_TRUE(other.Taken());
    RecordingMessageService messages;
    const ScopedMessageService scoped(messages);
    TDBOrder62 order(docId);
    GoTo(order, holder);
    order.ManualEdit().MakeManualEdit();
    EXPECT_FALSE(PutOwnersToDirectory(order));
    EXPECT_FALSE(order.ManualEdit().SaveMakeManualEdit());
    EXPECT_EQ(DirectoryCounts() + Owners(), before);
    // A refused save keeps the mark, so the edit can still be written once the lock is gone; a
    // successful save would have cleared it.
    EXPECT_EQ(order.ManualEdit().Marks().size(), 1);
    // One message for each refused call. The size is asserted before front() is read, as an empty
    // container has no first element.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_FALSE(messages.Messages().front().text.isEmpty());
}

} // namespace
