// Orders the document manager makes from other documents: the status change
// of a registered order, the owner-list orders and the consent notice of a
// corporate action, and the beneficiary disclosure of a tax report.
#include "core/data/DBLib.h"
#include "documents/manager/DocManager.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/ports/OwnerLists.h"

#include "DocManagerTestSupport.h"
#include "ErrorOf.h"
#include "fakes/FakeCorpActionLookups.h"
#include "fakes/FakeDocViewHost.h"

#include <functional>
#include <optional>

namespace {

// Stored as OWN_CODE in SetUp and expected back as the contragent in the head of the new orders.
const QString kOwnCode = QStringLiteral("MC0077");

// The creating tests share one pattern: note the last document and the counter, call the manager,
// then compare the head, the body table and the counter. Failures are provoked in the database
// itself, so what is tested is the real undoing of the writes.
class DerivedOrdersTest : public CreatingDocManagerTest
{
protected:
    void SetUp() override
    {
        CreatingDocManagerTest::SetUp();
        // A return from the base SetUp does not stop this one. After a skip or a fatal failure
        // there may be no database to work on, so nothing more may be prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order types the manager creates in these tests need an active descriptor, as the
        // head of an order points to one.
        for (const char* type : {"530", "62", "63", "ASADVICE", "65/3"})
            ActiveDescriptor(QLatin1String(type));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kOwnCode);
        // Both counters exist, so that a number given back shows in their values.
        for (const char* counter : {"ORDER_NUM", "ASADVICE_NUM"})
            GetCounterList()->GetCounter(QLatin1String(counter));
        // The current order 62 is kept outside the fixture, so an id left by an earlier test would
        // break the checks that expect -1.
        SetCurrentOrder62(-1);
    }

    // Takes away all the user's permission rows, not just the one for creating orders.
    void RevokeRights() { Exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId)); }

    // A corporate action whose texts carry apostrophes.
    int AddCorpAction(int id = 990001)
    {
        // The id is also part of the reference: 990001 gives REF'990001. The doubled quotes are
        // SQL escapes, so single apostrophes are stored and have to survive the copy into the
        // orders.
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, reference, corp_action_code, fixing_dat, "
                            "issuer_cod, issuer_nam) values (%1, 'REF''%1', 'INTR', timestamp '2024-05-06 00:00:00', "
                            "'ISS''1', 'Эмитент ''Север''')")
                 .arg(id));
        return id;
    }

    // A registered order of the type in its active descriptor.
    int AddRegisteredOrder(const QString& orderType)
    {
        const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EXECUTE"));
        // The registration number is built from the id, R- and the document id, and the date is
        // fixed, so that an order pointing back to this one can be compared exactly.
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, contrag_c, reg_n, reg_dt) "
                            "values (%1, %2, 'KVB000000000', 'R-%1', timestamp '2024-03-02 10:15:00')")
                 .arg(docId)
                 .arg(ActiveDescriptor(orderType)));
        return docId;
    }

    // An order 62 with the account and section (SQL literals).
    int AddOrder62(const QString& account, const QString& section)
    {
        const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EXECUTE"));
        // Each old order gets a corporate action of its own: document 1234 gives 990100 + 234 =
        // 990334. The range 990100 to 991099 stays clear of the default 990001. Account and
        // section go into the statement as they are, so callers pass null or a quoted text.
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, account_code, section_code) "
                            "values (%1, %2, %3, %4)")
                 .arg(docId)
                 .arg(AddCorpAction(990100 + docId % 1000))
                 .arg(account, section));
        return docId;
    }

    // Used as a mark before and after a call: an equal value means that no newer document was left
    // behind. On an empty table it is 0.
    int LastDocument() { return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt(); }

    // The new order's documents row, head and creation entry.
    QString Head(int docId)
    {
        // Everything is joined into one text, and a null in any part makes the whole text null, so
        // a column left unfilled cannot pass. The inner joins do the same for a missing order row
        // or descriptor. The comparisons come out as true or false, and the last part counts the
        // creation entries written by this user.
        return Column(QStringLiteral(
                          "select d.doc_type || '/' || d.doc_status || '/' || d.keep_status || '/' || d.doc_read || '/' || "
                          "d.user_created || '|' || od.order_type_id || '|' || o.deposit_c || '|' || o.contrag_c || '|' || "
                          "(o.contr_d_id = d.doc_num) || '|' || to_char(d.doc_date, 'YYYY-MM-DD HH24:MI') || '|' || "
                          "to_char(o.createdate, 'YYYY-MM-DD HH24:MI') || '|' || to_char(o.execute_dt, 'YYYY-MM-DD HH24:MI') "
                          "|| '|' || to_char(o.expirat_dt, 'YYYY-MM-DD HH24:MI') || '|' || (o.created_by = %2) || '|' || "
                          "(select count(*) from s_change_log l where l.doc_id = d.doc_id and l.event_id = 'CREATEDOC' "
                          "and l.user_id = %2) "
                          "from documents d join orders o on o.doc_id = d.doc_id "
                          "join order_descriptors od on od.order_desc_id = o.order_desc_id where d.doc_id = %1")
                          .arg(docId)
                          .arg(userId));
    }

    // The counterpart of Head: only the type and the depository vary between the orders, the rest
    // is the same for all of them.
    static QString ExpectedHead(const QString& orderType, const QString& depository = QStringLiteral("KVB000000000"))
    {
        const QString today = Today().toString(QStringLiteral("yyyy-MM-dd"));
        // The marker %4 is filled four times with today's date. The document, creation and
        // execution times stand at 00:00, and the expiry is the end of the same day, 23:59.
        return QStringLiteral("ORDER/EDIT/WORK/N/Y|%1|%2|%3|true|%4 00:00|%4 00:00|%4 00:00|%4 23:59|true|1")
            .arg(orderType, depository, kOwnCode, today);
    }

    // Supplies the account and the security of a corporate action, which the order 63 test expects
    // in the new order.
    FakeCorpActionLookups corpActions;
    FakeDocViewHost viewHost;
};

// --- order 530 ---

TEST_F(DerivedOrdersTest, Order530AsksForTheOtherStatusAtTheDepositoryOfItsSource)
{
    // The order asks for the opposite of the current status. A text that begins with NEWM gives
    // PREA; the others, among them the empty text and the shorter NEW, give NEWM. The depository
    // follows the source type: 19/4, 19/0 and 19/5 go to KVBCLR000000, but 19/2 goes to
    // KVB000000000 like type 30.
    const struct
    {
        const char* status;
        const char* sourceType;
        const char* asked;
        const char* depository;
    } cases[] = {
        {"NEWM - для исполнения", "19/4", "PREA", "KVBCLR000000"},
        {"PREA - для сверки", "30", "NEWM", "KVB000000000"},
        {"", "19/0", "NEWM", "KVBCLR000000"},
        {"NEW", "19/5", "NEWM", "KVBCLR000000"},
        {"NEWM", "19/2", "PREA", "KVB000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const int source = AddRegisteredOrder(QLatin1String(c.sourceType));
        // The status may carry a description in Cyrillic after the code, hence the conversion from
        // UTF-8.
        const int id = manager.CreateOrder530(source, QString::fromUtf8(c.status));
        EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("530"), QLatin1String(c.depository)));
        // The order points to its source by registration number and date, not by document id, and
        // takes the source's type as the operation code.
        EXPECT_EQ(Column(QStringLiteral("select num_ord_mod || '|' || to_char(dat_ord_mod, 'YYYY-MM-DD HH24:MI') || '|' || "
                                        "oper_cod || '|' || created_automatically from order530 where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("R-%1|2024-03-02 10:15|%2").arg(source).arg(QLatin1String(c.sourceType)) +
                      QStringLiteral("|Y"));
        // The asked status is kept apart from the order, as a numbered parameter row, so a missing
        // row would not show in the check above.
        EXPECT_EQ(Column(QStringLiteral("select param_value || '|' || param_code || '|' || param_num "
                                        "from order530_param_value_rel where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("%1|ORD_STAT|1").arg(QLatin1String(c.asked)));
    }
}

TEST_F(DerivedOrdersTest, Order530FailuresLeaveNothingBehind)
{
    const int source = AddRegisteredOrder(QStringLiteral("30"));
    // The document exists but has no row in orders, so it is the reading of the source that fails.
    const int notAnOrder = AddDocument(QStringLiteral("REPORT"));
    const int before = LastDocument();
    // Taken before both failures, so the comparison at the end covers the two of them together.
    const int number = CounterValue(QStringLiteral("ORDER_NUM"));
    EXPECT_EQ(ErrorOf([&] { manager.CreateOrder530(notAnOrder, QStringLiteral("NEWM")); }),
              QStringLiteral("Не удалось получить информацию об исходном поручении (doc_id = %1)").arg(notAnOrder));

    // A failure while writing: the whole order goes, its number back.
    Exec(QStringLiteral("alter table order530_param_value_rel add constraint never_written check (doc_id < 0)"));
    // The added constraint accepts negative ids only, so the insert of the parameter row must
    // fail. The database error is wrapped in a text of the manager's own.
    const QString error = ErrorOf([&] { manager.CreateOrder530(source, QStringLiteral("NEWM")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка при создании 530 поручения:\r\n"))) << error.toStdString();
    // The rest of the message is the database's wording, so only the name of the constraint is
    // looked for.
    EXPECT_TRUE(error.contains(QStringLiteral("never_written"))) << error.toStdString();
    EXPECT_EQ(LastDocument(), before);
    // The last document id says nothing about this table, so its rows are counted on their own.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order530")).toInt(), 0);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), number);
}

// --- refusals ---

TEST_F(DerivedOrdersTest, WithoutTheCreateRightOnlyTheConsentNoticeIsMade)
{
    const int corpAction = AddCorpAction();
    const int source = AddRegisteredOrder(QStringLiteral("30"));
    const int report = AddDocument(QStringLiteral("REPORT"));
    RevokeRights();
    const QString noRight = QStringLiteral("У Вас нет прав для совершения этой операции.");
    // There are two ways to refuse. Orders 62 and 63 return -1 and leave the text in LastError,
    // while 530 and 65/3 throw. Callers have to handle each in its own way.
    const struct
    {
        const char* name;
        std::function<int()> create;
        bool raises;
    } cases[] = {
        {"62", [&] { return manager.CreateOrder62(corpAction, QString(), QString()); }, false},
        {"63", [&] { return manager.CreateOrder63(corpAction, QString(), QString()); }, false},
        {"530", [&] { return manager.CreateOrder530(source, QStringLiteral("NEWM")); }, true},
        {"65/3", [&] { return manager.CreateOrder653(report); }, true},
    };
    const int before = LastDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Orders 62 and 63 leave the same text, so without this the second would pass on what the
        // first one left.
        manager.ClearLastError();
        int result = 0;
        // Asks for ENoPermission by type, as a refusal has to be distinguishable from other
        // errors. When nothing is thrown, result holds what the manager returned.
        const QString error = ErrorOf<ENoPermission>([&] { result = c.create(); });
        if (c.raises) {
            EXPECT_EQ(error, noRight);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(manager.LastError(), noRight);
        }
        EXPECT_EQ(LastDocument(), before);
    }
    // The rights are still revoked at this point, so the notice is made without them.
    const int notice = manager.CreateAsAdvice(corpAction);
    EXPECT_EQ(Head(notice), ExpectedHead(QStringLiteral("ASADVICE")));
}

// --- order 62 and its kin: the corporate action first, then all or nothing ---

TEST_F(DerivedOrdersTest, Order62StoresNoCodeAsNullAndTextsAsTheyAre)
{
    const int corpAction = AddCorpAction();
    // An empty code must become null and not an empty text, and an apostrophe must arrive single,
    // neither doubled nor cut.
    const struct
    {
        const char* account;
        const char* section;
        const char* stored;
    } cases[] = {{"", "", "NULL|NULL"}, {"ML'001", "S'1", "ML'001|S'1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const int id = manager.CreateOrder62(corpAction, QString::fromUtf8(c.account), QString::fromUtf8(c.section));
        EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("62")));
        // The coalesce writes NULL as a word, so a stored empty text, which would give nothing
        // between the bars, cannot be mistaken for a null.
        EXPECT_EQ(Column(QStringLiteral("select coalesce(account_code, 'NULL') || '|' || coalesce(section_code, 'NULL') "
                                        "from ol_order62 where doc_id = %1")
                             .arg(id)),
                  QLatin1String(c.stored));
        // NEWM marks a first order; the amending one made from an old order carries AMND in the
        // same column. The reference and the id come from the corporate action.
        EXPECT_EQ(Column(QStringLiteral("select message_function || '|' || corporate_action_reference_kvb || '|' || "
                                        "corp_action_id from ol_order62 where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("NEWM|REF'%1|%1").arg(corpAction));
        // The owner-list pages work on the new order.
        EXPECT_EQ(CurrentOrder62(), id);
    }
}

// A missing corporate action is found before a number is taken; a failure
// after the head is written takes the whole order back with its number.
TEST_F(DerivedOrdersTest, CorporateActionOrdersAreMadeWhollyOrNotAtAll)
{
    const int corpAction = AddCorpAction();
    // The creation takes the action id as a parameter, so that the same call can be run with a
    // missing action and with a real one.
    const struct
    {
        const char* name;
        const char* counter;
        const char* bodyTable;
        std::function<int(int)> create;
    } cases[] = {
        {"62", "ORDER_NUM", "ol_order62",
         [&](int id) { return manager.CreateOrder62(id, QStringLiteral("ML0001"), QString()); }},
        {"63", "ORDER_NUM", "order63", [&](int id) { return manager.CreateOrder63(id, QStringLiteral("ML0001"), QString()); }},
        {"ASADVICE", "ASADVICE_NUM", "as_advice", [&](int id) { return manager.CreateAsAdvice(id); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LastDocument();
        const int number = CounterValue(QLatin1String(c.counter));
        // No corporate action has this id, so the call must fail before anything is written.
        EXPECT_EQ(ErrorOf([&] { c.create(424242); }), QStringLiteral("Недействительный corp_action_id (424242)"));
        EXPECT_EQ(LastDocument(), before);
        EXPECT_EQ(CounterValue(QLatin1String(c.counter)), number);

        // Blocks the body table only. The documents and orders tables still accept rows, so there
        // is a head to take back when the body fails.
        Exec(QStringLiteral("alter table %1 add constraint never_written check (doc_id < 0)").arg(QLatin1String(c.bodyTable)));
        EXPECT_TRUE(ErrorOf([&] { c.create(corpAction); }).contains(QStringLiteral("never_written")));
        Exec(QStringLiteral("alter table %1 drop constraint never_written").arg(QLatin1String(c.bodyTable)));
        EXPECT_EQ(LastDocument(), before);
        // The orders table is checked separately, because a head row could be left there even when
        // the documents row is gone.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from orders where doc_id > %1").arg(before)).toInt(), 0);
        // The failed creation had a number in hand, so an equal value means that it was returned
        // and the numbering has no hole.
        EXPECT_EQ(CounterValue(QLatin1String(c.counter)), number);
    }
    // A failed order 62 must not become the current one, or the owner-list pages would work on an
    // order that does not exist.
    EXPECT_EQ(CurrentOrder62(), -1);
}

TEST_F(DerivedOrdersTest, Order63TakesTheSingleAccountWhenNoneIsGiven)
{
    const int corpAction = AddCorpAction();
    // The account and the security come from the lookup, not from the row of the corporate action,
    // which has neither in this test.
    corpActions.accounts[corpAction] = QStringLiteral("ML0009");
    corpActions.securities[corpAction] = QStringLiteral("BOND01");
    // The looked-up account is a default only: with an empty one ML0009 is stored, while a given
    // MD0001 wins over it.
    const struct
    {
        const char* account;
        const char* stored;
    } cases[] = {{"", "ML0009"}, {"MD0001", "MD0001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const int id = manager.CreateOrder63(corpAction, QLatin1String(c.account), QStringLiteral("S1"));
        EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("63")));
        // Reference, type, fixing date and issuer are copies from the corporate action; security
        // comes from the lookup, and account and section from the call or the lookup.
        EXPECT_EQ(Column(QStringLiteral("select reference || '|' || corp_type_code || '|' || "
                                        "to_char(fixing_date, 'YYYY-MM-DD') || '|' || security_code || '|' || "
                                        "depo_acc_code || '|' || section_code || '|' || issuer_code || '|' || issuer_name "
                                        "from order63 where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("REF'%1|INTR|2024-05-06|BOND01|%2|S1|ISS'1|Эмитент 'Север'").arg(corpAction).arg(
                      QLatin1String(c.stored)));
    }
}

TEST_F(DerivedOrdersTest, TheConsentNoticeIsNumberedByItsOwnCounter)
{
    const int corpAction = AddCorpAction();
    const int orderNumber = CounterValue(QStringLiteral("ORDER_NUM"));
    const int id = manager.CreateAsAdvice(corpAction);
    EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("ASADVICE")));
    // The counter holds the last number handed out, so after the creation its value equals the
    // number of the new document.
    EXPECT_EQ(Column(QStringLiteral("select doc_num from documents where doc_id = %1").arg(id)),
              QString::number(CounterValue(QStringLiteral("ASADVICE_NUM"))));
    // If the notice took its number from the orders' counter, this value would have moved.
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), orderNumber);
    EXPECT_EQ(Column(QStringLiteral("select corp_action_id || '|' || reference from as_advice where doc_id = %1").arg(id)),
              QStringLiteral("%1|REF'%1").arg(corpAction));
}

// --- the amending order 62 ---

TEST_F(DerivedOrdersTest, AnAmendingOrderNeedsTheOldOrdersAccountBeforeAnythingIsMade)
{
    const int corpAction = AddCorpAction();
    // The three ways to have no account: null, an empty text, and an order without a row in
    // ol_order62. All of them must end in the same message.
    const struct
    {
        const char* name;
        std::function<int()> oldOrder;
    } cases[] = {
        {"no account", [&] { return AddOrder62(QStringLiteral("null"), QStringLiteral("'S1'")); }},
        {"an empty account", [&] { return AddOrder62(QStringLiteral("''"), QStringLiteral("null")); }},
        {"no order 62", [&] { return AddDocument(QStringLiteral("ORDER")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int old = c.oldOrder();
        // Taken after the old order is made, as that order is a new document itself.
        const int before = LastDocument();
        const int number = CounterValue(QStringLiteral("ORDER_NUM"));
        EXPECT_EQ(ErrorOf([&] { manager.CreateOrder62FromErrors(corpAction, old, QStringLiteral("A")); }),
                  QStringLiteral("неудалось определить счет для формирования распоряжения"));
        EXPECT_EQ(LastDocument(), before);
        EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), number);
    }
    // Shareholder code A was passed each time, so the owner lists would have been called if the
    // account were checked later.
    EXPECT_TRUE(ownerLists.calls.isEmpty());
}

TEST_F(DerivedOrdersTest, AnAmendingOrderTakesTheOldAccountAndTheNamedShareholdersItHas)
{
    const int corpAction = AddCorpAction();
    const int old = AddOrder62(QStringLiteral("'ML0001'"), QStringLiteral("'S1'"));
    // The old order has B and C, and the call names A and B. A is left out because the old order
    // lacks it, C because it was not named, so only B is carried over.
    ownerLists.shareholders[old] = QStringList{QStringLiteral("B"), QStringLiteral("C")};
    const int id = manager.CreateOrder62FromErrors(corpAction, old, QStringLiteral("A;B"));
    EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("62")));
    // The account and the section are those of the old order, but the corporate action is the one
    // passed in; the old order has a different one.
    EXPECT_EQ(Column(QStringLiteral("select message_function || '|' || account_code || '|' || section_code || '|' || "
                                    "corp_action_id from ol_order62 where doc_id = %1")
                         .arg(id)),
              QStringLiteral("AMND|ML0001|S1|%1").arg(corpAction));
    // The order of the calls matters: the register list has to exist before a shareholder can be
    // added to it, and UpdateChange follows each of the two steps.
    EXPECT_EQ(ownerLists.calls,
              (QStringList{QStringLiteral("AddRegisterList %1").arg(id), QStringLiteral("UpdateChange %1").arg(id),
                           QStringLiteral("AddShareholder %1 B").arg(id), QStringLiteral("UpdateChange %1").arg(id)}));
    EXPECT_EQ(ownerLists.shareholders.value(id), QStringList{QStringLiteral("B")});
    EXPECT_EQ(CurrentOrder62(), id);

    // Without codes the owner lists are not asked.
    ownerLists.calls.clear();
    // A greater id shows that a further order was made, and that only the copying of shareholders
    // was left out.
    EXPECT_GT(manager.CreateOrder62FromErrors(corpAction, old, QString()), id);
    EXPECT_TRUE(ownerLists.calls.isEmpty());
}

TEST_F(DerivedOrdersTest, WithoutTheOwnerListsAnAmendingOrderWithShareholdersIsNotMade)
{
    const int corpAction = AddCorpAction();
    const int old = AddOrder62(QStringLiteral("'ML0001'"), QStringLiteral("null"));
    const int before = LastDocument();
    const int number = CounterValue(QStringLiteral("ORDER_NUM"));
    // The setter hands back the model that was connected, which is kept to be put back before the
    // checks.
    IOwnerLists* fake = SetOwnerLists(nullptr);
    const QString error = ErrorOf([&] { manager.CreateOrder62FromErrors(corpAction, old, QStringLiteral("A")); });
    SetOwnerLists(fake);
    // The missing model is reported as an error, not passed over, because an order without the
    // named shareholders would be incomplete.
    EXPECT_EQ(error, QStringLiteral("Модель списков владельцев (TDBOrder62) не подключена к документам"));
    EXPECT_EQ(LastDocument(), before);
    // Whether the number was never taken or was given back, the counter must read as it did
    // before.
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), number);
    EXPECT_EQ(CurrentOrder62(), -1);
}

TEST_F(DerivedOrdersTest, MovingARegisterListShowsEachStageAndAlwaysClosesTheProgress)
{
    // The stages in the order they are shown. The failed case expects a leading part of this list.
    const QStringList stages{QStringLiteral("-1% Открытие данных по исходному списку"),
                             QStringLiteral("-1% Загрузка данных в память"),
                             QStringLiteral("-1% Перенос данных в новый документ"),
                             QStringLiteral("-1% Сохранение данных нового документа")};
    const struct
    {
        const char* name;
        // No value means that the move runs to its end.
        std::optional<TRegisterListMove> failAt;
        QString error;
        QStringList shown;
    } cases[] = {
        {"moved", std::nullopt, QStringLiteral("(no error)"), stages},
        {"failed", TRegisterListMove::Transfer, QStringLiteral("сбой переноса списка"), stages.mid(0, 3)},
    };
    // With the failure at Transfer the first three stages are shown, the third being the one that
    // fails, and the saving stage is never reached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress.calls.clear();
        ownerLists.calls.clear();
        // Set for each case, so that a failure asked for earlier does not carry over into the next
        // one.
        ownerLists.failAt = c.failAt;
        EXPECT_EQ(ErrorOf([&] { manager.MoveRegisterList(5, 6, QStringLiteral("ML0001"), QStringLiteral("S1")); }),
                  c.error);
        EXPECT_EQ(ownerLists.calls, QStringList{QStringLiteral("MoveRegisterList 5 -> 6 [ML0001/S1]")});
        // The closing entry comes last in both cases, so the progress window cannot stay open
        // after an error.
        EXPECT_EQ(progress.calls, c.shown + QStringList{QStringLiteral("hide")});
    }
}

// --- order 65/3 ---

TEST_F(DerivedOrdersTest, Order653TakesTheReportsRowAndOpensInItsCategoryWhenAsked)
{
    // Ties the account to its deponent. The report does not carry the deponent, so the new order
    // can get DEP653 only through this row.
    Exec(QStringLiteral("insert into accounts (account_code, person_code) values ('ML0653', 'DEP653')"));
    // The category is looked up by its code, because its id belongs to the database and may
    // differ.
    const int category =
        Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbCorpTaxOrders'")).toInt();
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opened" : "not opened");
        // TX-17 is the document number of the report, and it comes back as the outgoing number of
        // the order.
        const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("EDIT"), QStringLiteral("WORK"),
                                       QStringLiteral("TX-17"));
        // The values all differ from each other, so two columns swapped in the copy would show in
        // the comparison.
        Exec(QStringLiteral("insert into tax_disclosure_reports (doc_id, section_id, account_code, section, "
                            "account_euroclear, action_type, reference, fixation_date, security_code, isin, "
                            "option_number, option_type) values (%1, '12345678', 'ML0653', 'S17', 'EC1', 'INTR', "
                            "'REF''653', timestamp '2024-04-05 00:00:00', 'US0001', 'US1234567890', '001', 'CASH')")
                 .arg(report));
        viewHost.calls.clear();
        // The question is asked inside the creation, so the answer has to be ready before the
        // call.
        messages.Answer(open ? IDYES : IDNO);
        const int id = manager.CreateOrder653(report);
        EXPECT_EQ(Head(id), ExpectedHead(QStringLiteral("65/3")));
        // The twelve values are compared in one text. The first comes from the documents row, the
        // others from the report's own table.
        EXPECT_EQ(Column(QStringLiteral("select outgoing_number || '|' || section_id || '|' || account || '|' || section "
                                        "|| '|' || account_euroclear || '|' || action_type || '|' || reference || '|' || "
                                        "to_char(fixation_date, 'YYYY-MM-DD') || '|' || security_code || '|' || isin || "
                                        "'|' || option_number || '|' || option_type from beneficiary_order where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("TX-17|12345678|ML0653|S17|EC1|INTR|REF'653|2024-04-05|US0001|US1234567890|001|CASH"));
        // The list's columns: the deponent of the account.
        EXPECT_EQ(Column(QStringLiteral("select deponent from beneficiary_order where doc_id = %1").arg(id)),
                  QStringLiteral("DEP653"));
        // Stops the test when nothing was asked, since the next lines read the last message.
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().back().kind, TMessageKind::YesNo);
        EXPECT_EQ(messages.Messages().back().text,
                  QStringLiteral("Поручение на раскрытие бенефициаров по US-бумагам создано.\r\n"
                                 "Перейти к его редактированию?"));
        // On yes the new order is shown first, in its category, and the toolbar form is closed
        // after that. On no the order is kept just the same, but the view is left alone.
        if (open) {
            EXPECT_EQ(viewHost.calls, (QStringList{QStringLiteral("ShowDocInMainView %1 %2").arg(id).arg(category),
                                                   QStringLiteral("CloseToolBarForm tbOrder653")}));
        } else {
            EXPECT_TRUE(viewHost.calls.isEmpty());
        }
    }
}

TEST_F(DerivedOrdersTest, Order653WithoutItsReportLeavesNothing)
{
    // A report without a row in tax_disclosure_reports, so there is nothing to fill the order
    // from.
    const int report = AddDocument(QStringLiteral("REPORT"));
    const int before = LastDocument();
    const int number = CounterValue(QStringLiteral("ORDER_NUM"));
    // The inner cause is kept after the general text, on a line of its own, and names the report
    // by its document id.
    EXPECT_EQ(ErrorOf([&] { manager.CreateOrder653(report); }),
              QStringLiteral("Ошибка при создании поручения 65/3:\r\n"
                             "Не удалось получить информацию об исходном отчете (doc_id = %1)")
                  .arg(report));
    EXPECT_EQ(LastDocument(), before);
    EXPECT_EQ(CounterValue(QStringLiteral("ORDER_NUM")), number);
    // The question about opening the order belongs to a successful creation, so none may appear
    // here.
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace
