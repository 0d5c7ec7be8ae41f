// The order-97 page on a copy of the chain's database, with report
// configuration and SWIFT types seeded: a new rule's defaults and the address
// rule of MAIL; what the action and the send mode clear, require and delete;
// the first failing check of a rule with its text; priorities after a copy and
// after moving a rule up (keys and addresses stay with their rules); the
// addresses a cancelled editor puts back; the SWIFT settings' defaults and
// checks; everything saved after the body.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/orderlist/ProxyQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/OrderOperationPages.h"
#include "pages/orders-operations/reports97/Order97ChangeRuleForm.h"
#include "pages/orders-operations/reports97/Order97ChangeRulesFrame.h"
#include "pages/orders-operations/reports97/Order97Page.h"
#include "pages/orders-operations/reports97/Order97SwiftReportForm.h"
#include "pages/orders-operations/reports97/Order97SwiftReportsFrame.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"

#include "OrderPageTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

#include <memory>

namespace {

// Drives the order page and its two editor forms against a database: a test inserts an order,
// opens the page, acts through its datasets and widgets, then reads back check results, field
// values or saved rows. SetUp seeds the reference rows that the checks compare with, and rows
// added by Order and Rule must exist before Open loads them. Check results go to one shared
// collection, restarted through BeginChecking and turned into strings by Texts. The forms work on
// the page's own datasets, so their edits reach the page before anything is saved.
class Order97PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this test the inserts below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Report T9701 for orders T1 (its SWIFT message may be replaced) and T2,
        // report T9702 for no order; T9703 is configured but not in use.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T97INI', 'Инициатор', 'Y', 'N', 'Y'), ('T97RCV', 'Получатель', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000097', 'T97INI');"
            "insert into o97_swift_type (code, name) values ('MT535', 'Выписка'), ('MT536', 'Движение'), "
            "('MT540', 'Поставка');"
            "insert into o97_report_config (report_group_code, report_group_name, order_type_code, report_type_code, "
            "swift_type_code, in_use, f_replace_swift, report_type_code_name) values "
            "('2', 'указанные типы отчетов', 'T1', 'T9701', 'MT535', 'Y', 1, 'Поручение T1'), "
            "('2', 'указанные типы отчетов', 'T2', 'T9701', 'MT535', 'Y', 0, 'Поручение T2'), "
            "('2', 'указанные типы отчетов', null, 'T9702', 'MT536', 'Y', 0, null), "
            "('2', 'указанные типы отчетов', 'T3', 'T9703', 'MT540', 'N', 1, 'Поручение T3')"));
    }

    // Adds an order and its body row, whose receiver is one of the persons inserted by SetUp. The
    // returned doc_id is what Rule and Open take.
    int Order()
    {
        const int doc = AddEditOrder(513, QStringLiteral("97"));
        Exec(QStringLiteral("insert into order97 (doc_id, reciv_code) values (%1, 'T97RCV')").arg(doc));
        return doc;
    }

    // A rule: its key, the columns given, and its addresses (keys key*10, key*10+1 ...).
    void Rule(int doc, int key, const QString& columns, const QString& values, const QStringList& emails = {})
    {
        // Columns and values are pasted in as SQL lists, so they must match in number and order,
        // and text values must bring their own quotes.
        Exec(QStringLiteral("insert into order97_change_rule (order_change_rule_id, doc_id, %1) values (%2, %3, %4)")
                 .arg(columns)
                 .arg(key)
                 .arg(doc)
                 .arg(values));
        // Key 901 gives 9010, 9011 and so on. An eleventh address would get 9020, the first key of
        // rule 902, so a rule can hold ten at most when its neighbour has addresses too.
        int id = key * 10;
        for (const QString& email : emails)
            Exec(QStringLiteral("insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values "
                                "(%1, %2, %3, '%4')")
                     .arg(id++)
                     .arg(key)
                     .arg(doc)
                     .arg(email));
    }

    // The page keeps a pointer to the fixture's params, which therefore has to outlive it. A
    // second page opened in the same test shares that store, and its DocID replaces the first
    // one's.
    std::unique_ptr<TfrmOrder97View1> Open(int docId, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T97INI"));
        RegisterOrderOperationPages();
        // Creating the page through the registry also tests that it is registered under this name.
        // Registration runs at each Open, so it has to bear being repeated.
        const TOrderViewClass* registered = OrderEditorFactoryRegistry().FindEditor(QStringLiteral("order97"));
        EXPECT_NE(registered, nullptr);
        std::unique_ptr<TfrmOrder97View1> page(dynamic_cast<TfrmOrder97View1*>(registered->Create()));
        EXPECT_NE(page, nullptr);
        // The parameter store is attached before the body is opened, so the values put in above
        // are already there during the load.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Each result of the page's check as "text" or, for a row, "text @ row key", in the order found.
    QStringList Check(TfrmOrder97View1& page, int docId)
    {
        // Without a fresh start, results of an earlier check would stay in the shared list, and a
        // caller reading the first text could get an old one.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        return Texts();
    }

    static QStringList Texts()
    {
        QStringList texts;
        // The reference keeps the element's real type. A copy into TErrorInfo would lose the
        // derived part, and the cast below would no longer find the row's key.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            const auto* row = dynamic_cast<const TDefaultErrorInfo*>(&info);
            // Only the first key value is appended, so an error on rule 901 reads "text @ 901". A
            // result without key values stays plain text.
            texts << (row && !row->KeyValues.isEmpty()
                          ? QStringLiteral("%1 @ %2").arg(info.Description, row->KeyValues.first().toString())
                          : info.Description);
        }
        return texts;
    }

    // The editor's own check: its errors in their order.
    static QStringList FormCheck(TfrmDirectoryItemBase& form)
    {
        OrderSyntaxChecker().BeginChecking();
        form.SyntaxCheck();
        return Texts();
    }

    // The first column of the statement's rows, as text.
    QStringList Column(const QString& sql)
    {
        QSqlQuery q(db());
        // A failing statement marks the test as failed but does not stop it: next() then returns
        // false and the caller gets an empty list.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // Reads the current row as text, so numbers are compared as strings, such as "2" for a
    // priority.
    static QString Value(TDataSet& d, const char* field)
    {
        return d.FieldByName(QString::fromLatin1(field)).AsString();
    }

    // Writes to the current row only. The callers first put that row into an editing state, with
    // Edit or AddRecordWithKeys.
    static void Set(TDataSet& d, const char* field, const char* value)
    {
        d.FieldByName(QString::fromLatin1(field)).SetAsString(QString::fromUtf8(value));
    }

    TParamStore params;
    RecordingMessageService messages;
    // Must stay declared after messages: members are destroyed in reverse order, so the scope ends
    // before the service it refers to is gone.
    ScopedMessageService messageScope{messages};
};

const QString kMailText_Order97PageTest =
    QStringLiteral("Для способа отправки MAIL блок «Адреса отправки» должен быть заполнен");

TEST_F(Order97PageTest, ANewRuleComesLastWithMailAndNeedsAnAddress)
{
    const int doc = Order();
    // The existing rule has priority 1 and prolong Y. The expected 2 and N therefore show that the
    // new row takes the next number and its own default, not a copy of its neighbour.
    Rule(doc, 901, QStringLiteral("priority, prolong, report_group, oper_type, send_mode"),
         QStringLiteral("1, 'Y', '1', '1', '1'"), {"a@example.ru"});
    auto page = Open(doc);
    TKVBBatchQuery& rules = page->RulesQr();
    // The new row must be current before the form is bound to it below; it also gets the rule key
    // here that the address added later refers to.
    page->RulesFrame()->AddRecordWithKeys();
    TOrder97ChangeRuleForm form;
    // Called before SetDataSet wherever this form is used. It hands over the page's own address
    // dataset, so what the form does to the addresses is what the page later saves.
    form.SetInitiator(QStringLiteral("T97INI"), &page->EmailsQr());
    form.SetDataSet(&rules);
    EXPECT_EQ(Value(rules, "priority"), "2");
    EXPECT_EQ(Value(rules, "prolong"), "N");
    EXPECT_EQ(Value(rules, "report_group"), "1");
    EXPECT_EQ(Value(rules, "oper_type"), "1");
    EXPECT_EQ(Value(rules, "send_mode"), "1");
    EXPECT_EQ(Value(rules, "reciv_bic"), "");
    EXPECT_EQ(Value(rules, "doc_id"), QString::number(doc));
    // With MAIL the BIC is not just empty by default: the field is registered as disabled.
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("reciv_bic"), ctDisabled));
    EXPECT_TRUE(form.PriorityEdit->isReadOnly());
    EXPECT_FALSE(form.OrderEmailFrame->ReadOnly()) << "MAIL: the addresses are edited";
    EXPECT_EQ(form.windowTitle(), "Изменение стандартного порядка формирования и отправки отчетов");
    EXPECT_EQ(form.HelpIndex(), "O97_RULE");
    // Rule 901 of the same order does have an address, so the error also shows that the check
    // looks only at the addresses of the rule being edited.
    EXPECT_EQ(FormCheck(form), QStringList{kMailText_Order97PageTest});

    // An address added through the rule's list takes the rule's key; the rule passes then.
    page->EmailsQr().Append();
    // Any key will do as long as it differs from 9010, which Rule gave to the address of rule 901.
    page->EmailsQr().FieldByName(QStringLiteral("email_id")).SetAsInteger(99901);
    page->EmailsQr().FieldByName(QStringLiteral("order_change_rule_id"))
        .SetAsInteger(rules.FieldByName(QStringLiteral("order_change_rule_id")).AsInteger());
    page->EmailsQr().FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
    page->EmailsQr().FieldByName(QStringLiteral("email_name")).SetAsString(QStringLiteral("new@example.ru"));
    page->EmailsQr().Post();
    EXPECT_EQ(FormCheck(form), QStringList());

    // Services bills: SWIFT refused; MAIL, the web service and SWIFT FileAct (with its BIC) pass.
    struct Case
    {
        const char* mode;
        const char* bic;
        bool addresses;
        QStringList expected;
    };
    const Case cases[] = {
        {"2", "ABCDEFGH", false,
         {"Счета за услуги могут быть направлены только способом MAIL, WEB-сервис или SWIFT FileAct"}},
        {"1", "", true, {}},
        {"4", "", false, {}},
        {"3", "ABCDEFGH", false, {}},
    };
    Set(rules, "report_group", "11");
    const int ruleId = rules.FieldByName(QStringLiteral("order_change_rule_id")).AsInteger();
    // The cases share one row and one address, and run in order on the state the previous case
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Set(rules, "send_mode", c.mode);
        Set(rules, "reciv_bic", c.bic);
        // The second case expects an address right after the first one filtered them all out, so
        // the row has to be bound afresh between the cases.
        form.SetDataSet(&rules);
        // No address has the key -1, so this hides the rows without deleting them, and a later
        // case can still use them.
        if (!c.addresses)
            page->EmailsQr().SetFilter(QStringLiteral("order_change_rule_id = %1 and email_id = -1").arg(ruleId));
        EXPECT_EQ(FormCheck(form), c.expected);
    }
    // Drops the new row, which was never posted, before the form and the page go out of scope.
    rules.Cancel();
}

TEST_F(Order97PageTest, TheActionAndTheSendModeClearRequireAndDeleteAsTheirRulesSay)
{
    struct Case
    {
        const char* what;
        const char* action;  // after
        const char* mode;    // after
        bool leaveAction;    // the action combo is left, else the send-mode combo
        const char* cleared; // of reciv_new, send_mode, reciv_bic, no_encrypt: the columns emptied
        const char* required;
        int addressesAfter;
    };
    // Before: action 1, MAIL, receiver T97RCV, BIC empty, no encryption "Y", two addresses.
    const Case cases[] = {
        {"do not send", "2", "1", true, "reciv_new send_mode no_encrypt", "", 0},
        {"send a copy", "3", "1", true, "", "reciv_new send_mode", 2},
        {"reserve sending", "4", "1", true, "", "send_mode", 2},
        {"MAIL to SWIFT", "1", "2", false, "", "send_mode reciv_bic", 0},
        {"MAIL to the web service", "1", "4", false, "", "send_mode", 0},
        {"MAIL stays", "1", "1", false, "", "send_mode", 2},
    };
    // The results are joined in this order and compared as one string, so the words in the cases
    // must follow it too: "reciv_new send_mode no_encrypt".
    const QStringList watched = {"reciv_new", "send_mode", "reciv_bic", "no_encrypt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int doc = Order();
        Rule(doc, 901, QStringLiteral("priority, prolong, report_group, oper_type, reciv_new, send_mode, no_encrypt"),
             QStringLiteral("1, 'N', '1', '1', 'T97RCV', '1', 'Y'"), {"a@example.ru", "b@example.ru"});
        auto page = Open(doc);
        TKVBBatchQuery& rules = page->RulesQr();
        ASSERT_TRUE(rules.Locate(QStringLiteral("order_change_rule_id"), 901));
        rules.Edit();
        TOrder97ChangeRuleForm form;
        form.SetInitiator(QStringLiteral("T97INI"), &page->EmailsQr());
        form.SetDataSet(&rules);
        // Values holds the stored codes by list position, so the code is first turned into an
        // index.
        form.OperTypeComboBox->setCurrentIndex(form.OperTypeComboBox->Values.indexOf(QString::fromLatin1(c.action)));
        // Qt sends activated only when a user picks an entry, not after setCurrentIndex, so the
        // choice has to be signalled by hand.
        emit form.OperTypeComboBox->activated(form.OperTypeComboBox->currentIndex());
        // The first case expects send_mode to end up empty, so no mode is picked after action 2,
        // and the mode given in that row is not used.
        if (QString::fromLatin1(c.action) != QLatin1String("2")) {
            form.SendModeComboBox->setCurrentIndex(form.SendModeComboBox->Values.indexOf(QString::fromLatin1(c.mode)));
            emit form.SendModeComboBox->activated(form.SendModeComboBox->currentIndex());
        }
        // Nothing moves the focus in this test, so the exit handler is called directly, and only
        // for the combo that the case leaves.
        if (c.leaveAction)
            form.OperTypeExit();
        else
            form.SendModeExit();
        QStringList cleared, required;
        for (const QString& field : watched) {
            // The BIC was empty from the start, so finding it empty would not prove that the
            // handler cleared it.
            if (rules.FieldByName(field).AsString().isEmpty() && field != QLatin1String("reciv_bic"))
                cleared << field;
            // Asked after the exit handler has run, because the required fields change with it:
            // the BIC becomes required on going from MAIL to SWIFT, but not to the web service.
            if (form.Checks().CheckIsDefine(field, ctRequired))
                required << field;
        }
        EXPECT_EQ(cleared.join(' '), QString::fromLatin1(c.cleared));
        EXPECT_EQ(required.join(' '), QString::fromLatin1(c.required));
        // Counted in the page's dataset before any save: both addresses remain while the mode is
        // still MAIL, and none once the rule is no longer sent or uses another mode.
        EXPECT_EQ(page->EmailsQr().RecordCount(), c.addressesAfter);
        rules.Cancel();
        // The page is closed first, so it no longer works on the address rows when they are
        // deleted below.
        page.reset();
        // The next case inserts addresses with the same keys 9010 and 9011, so these rows must be
        // gone by then. Rule key 901 is repeated as well, but under another doc_id.
        Exec(QStringLiteral("delete from order_emails where doc_id = %1").arg(doc));
    }
}

TEST_F(Order97PageTest, TheFirstFailingCheckOfARuleIsReportedWithItsText)
{
    struct Case
    {
        const char* what;
        const char* values; // priority, report_group, report_type, instr_type, send_mode, reciv_bic
        bool address;
        const char* first;  // empty: the rule passes
    };
    // T9703 is configured with in_use N, so it counts as unknown: with order type T1 the mismatch
    // text comes first, without one the text about the missing directory value. T9702 is in use
    // but configured for no order type, so T1 does not fit it either. The BIC cases try lengths 8,
    // 9 and 10, of which only the last is refused.
    const Case cases[] = {
        {"a sound rule", "1, '2', 'T9701', 'T1', '1', null", true, ""},
        {"priority 0", "0, '1', null, null, '1', null", true, "Поле «Приоритет» должно быть не менее 1"},
        {"a report type no row in use has, with an order type", "1, '2', 'T9703', 'T1', '1', null", true,
         "Тип отчета <T9703> не соответствует типу поручения <T1>"},
        {"a report type no row in use has, without an order type", "1, '2', 'T9703', null, '1', null", true,
         "Значение \"T9703\" поля \"Тип отчета/документа\" отсутствует в справочнике"},
        {"a report type that does not fit the order type", "1, '2', 'T9702', 'T1', '1', null", true,
         "Тип отчета <T9702> не соответствует типу поручения <T1>"},
        {"group 2 without a report type", "1, '2', null, null, '1', null", true,
         "Обязательное поле \"Тип отчета/документа\" должно быть заполнено"},
        {"an empty BIC with MAIL", "1, '1', null, null, '1', null", true, ""},
        {"a BIC of eight characters", "1, '1', null, null, '2', 'ABCDEF2X'", false, ""},
        {"a BIK of nine digits", "1, '1', null, null, '3', '044525225'", false, ""},
        {"ten characters", "1, '1', null, null, '2', 'ABCDEFGHIJ'", false,
         "Поле \"BIC получателя\" должно содержать 8 или 9 или 11 символов"},
        {"SWIFT without a BIC", "1, '1', null, null, '2', null", false,
         "Обязательное поле \"BIC получателя\" должно быть заполнено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int doc = Order();
        // The case's values fill the first six columns, and the fixed tail fills prolong and
        // oper_type. The row goes straight into the table, past the editor, so the page's check
        // has to find bad values by itself.
        Rule(doc, 901,
             QStringLiteral("priority, report_group, report_type, instr_type, send_mode, reciv_bic, prolong, oper_type"),
             QString::fromUtf8(c.values) + QStringLiteral(", 'N', '1'"),
             c.address ? QStringList{"a@example.ru"} : QStringList{});
        auto page = Open(doc);
        const QStringList got = Check(*page, doc);
        const QString first = QString::fromUtf8(c.first);
        // A sound rule must give no result at all, while for a failing one only the first text is
        // compared and others may follow. On an empty list value(0) returns an empty string, so a
        // missing error fails the comparison instead of crashing.
        if (first.isEmpty())
            EXPECT_EQ(got, QStringList());
        else
            EXPECT_EQ(got.value(0), first + QStringLiteral(" @ 901")) << got.join('\n').toStdString();
        page.reset();
        Exec(QStringLiteral("delete from order_emails where doc_id = %1").arg(doc));
    }
}

TEST_F(Order97PageTest, ACopyHoldsItsSourcesPriorityUntilThePrioritiesAreSet)
{
    const int doc = Order();
    const QString columns = QStringLiteral("priority, prolong, report_group, oper_type, send_mode");
    Rule(doc, 901, columns, QStringLiteral("1, 'N', '1', '1', '1'"), {"a@example.ru", "b@example.ru"});
    Rule(doc, 902, columns, QStringLiteral("2, 'N', '1', '1', '1'"), {"c@example.ru"});
    auto page = Open(doc);
    TOrder97ChangeRulesFrame& list = *page->RulesFrame();
    TKVBBatchQuery& rules = page->RulesQr();
    ASSERT_TRUE(rules.Locate(QStringLiteral("order_change_rule_id"), 901));
    // The copy becomes the current row, which is why its key can be read from the dataset below.
    // It also takes priority 1 from its source, so the priorities are now 1, 1 and 2.
    list.CopyRecord();
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(rules.RecordCount(), 3);
    const int copy = rules.FieldByName(QStringLiteral("order_change_rule_id")).AsInteger();
    EXPECT_NE(copy, 901);
    EXPECT_EQ(list.EmailsText(copy, doc), "a@example.ru, b@example.ru");
    const QString duplicate = QStringLiteral("Указано несколько записей с одинаковым приоритетом (1)");
    // The list's own check is called here instead of the page's, so the collection has to be
    // restarted by hand.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(list.SyntaxCheck());
    // Searched anywhere in the results, because the position of this error among others is not
    // part of the rule.
    EXPECT_TRUE(Texts().contains(duplicate)) << Texts().join('\n').toStdString();

    // Renumbers the rules without gaps or repeats: 1, 1, 2 becomes 1, 2, 3, and the same check
    // passes.
    list.SetPriorities();
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(list.SyntaxCheck()) << Texts().join('\n').toStdString();
    EXPECT_EQ(list.Priorities(), QStringList({"1", "2", "3"}));
    ASSERT_TRUE(page->IsModified());
    EXPECT_EQ(Check(*page, doc), QStringList());
    // Up to here the changes exist only in the page's datasets. Column reads the tables, so it
    // would not find the copy before this save.
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select priority from order97_change_rule where doc_id = %1 order by priority")
                         .arg(doc)),
              QStringList({"1", "2", "3"}));
    // The copy's addresses are its own rows under new keys.
    EXPECT_EQ(Column(QStringLiteral("select email_name from order_emails where order_change_rule_id = %1 order by "
                                    "email_name")
                         .arg(copy)),
              QStringList({"a@example.ru", "b@example.ru"}));
    // Three addresses were inserted, 9010, 9011 and 9020, and the copy adds two. A count below 5
    // would mean that a copied address had reused a key or was not saved.
    EXPECT_EQ(Column(QStringLiteral("select count(distinct email_id) from order_emails where doc_id = %1").arg(doc)),
              QStringList{"5"});
}

TEST_F(Order97PageTest, MovingARuleUpExchangesPrioritiesAndKeepsKeysAndAddresses)
{
    const int doc = Order();
    // Only the first rule gets an account, so the saved rows show whether the other columns stayed
    // with their rule when the priorities changed.
    const QString columns = QStringLiteral("priority, prolong, report_group, oper_type, send_mode, depo_acc_c");
    Rule(doc, 901, columns, QStringLiteral("1, 'N', '1', '1', '1', 'MS0000000097'"), {"first@example.ru"});
    Rule(doc, 902, columns, QStringLiteral("2, 'N', '1', '1', '1', null"), {"second@example.ru", "third@example.ru"});
    auto page = Open(doc);
    TOrder97ChangeRulesFrame& list = *page->RulesFrame();
    TKVBBatchQuery& rules = page->RulesQr();
    ASSERT_TRUE(rules.Locate(QStringLiteral("order_change_rule_id"), 902));
    // The current rule is the last of two, so it can only go up; after the move it is first and
    // the up button is off.
    EXPECT_TRUE(list.btUp->isEnabled());
    EXPECT_FALSE(list.btDown->isEnabled());
    list.MoveUp();
    // The moved rule stays selected, now first.
    EXPECT_EQ(rules.RecNo(), 1);
    EXPECT_EQ(Value(rules, "order_change_rule_id"), "902");
    EXPECT_FALSE(list.btUp->isEnabled());
    // The priorities are exchanged, not carried along, so the list still reads 1, 2 from the top
    // although the rules have changed places.
    EXPECT_EQ(list.Priorities(), QStringList({"1", "2"}));
    page->UpdateEdit();
    // Joining text with a null gives null in SQL, so coalesce puts "-" for the missing account;
    // otherwise the whole line for rule 902 would be lost.
    EXPECT_EQ(Column(QStringLiteral("select order_change_rule_id || ':' || priority || ':' || coalesce(depo_acc_c, '-') "
                                    "from order97_change_rule where doc_id = %1 order by priority")
                         .arg(doc)),
              QStringList({"902:1:-", "901:2:MS0000000097"}));
    // Sorted by email_id, the addresses come out as they were inserted, which shows that the move
    // left both their keys and their rule keys alone.
    EXPECT_EQ(Column(QStringLiteral("select order_change_rule_id || ':' || email_name from order_emails where doc_id = "
                                    "%1 order by email_id")
                         .arg(doc)),
              QStringList({"901:first@example.ru", "902:second@example.ru", "902:third@example.ru"}));

    // A cancelled editor puts back the addresses that leaving MAIL deleted.
    ASSERT_TRUE(rules.Locate(QStringLiteral("order_change_rule_id"), 902));
    // The rule is put into edit before the form is bound, because the send mode is then changed
    // through the dataset and not through the combo.
    rules.Edit();
    {
        TOrder97ChangeRuleForm form;
        form.SetInitiator(QStringLiteral("T97INI"), &page->EmailsQr());
        form.SetDataSet(&rules);
        Set(rules, "send_mode", "2");
        form.SendModeExit();
        // Rule 901 still has its address, as the last saved rows show, so a count of 0 means that
        // the form has narrowed the dataset to the rule being edited.
        EXPECT_EQ(page->EmailsQr().RecordCount(), 0);
        EXPECT_TRUE(form.OrderEmailFrame->ReadOnly());
        // Has to be called while the form still exists, since the form is what puts the deleted
        // addresses back.
        form.CancelEdit();
    }
    // Undoes only the rule's own columns, here the send mode. The addresses are rows of another
    // dataset and have already come back through CancelEdit.
    rules.Cancel();
    EXPECT_EQ(list.EmailsText(902, doc), "second@example.ru, third@example.ru");
    // Saved once more to show that the delete and the restore cancel out in the table too: the
    // addresses keep the keys 9020 and 9021 and do not come back under new ones.
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select email_id || ':' || order_change_rule_id from order_emails where doc_id = "
                                    "%1 order by email_id")
                         .arg(doc)),
              QStringList({"9010:901", "9020:902", "9021:902"}));

    // The document list's columns of the saved order: its accounts and each rule's addresses.
    FillOrderListFields(doc);
    // Rule 902 has no account, so the order's column holds just the one of rule 901, with no empty
    // entry or separator for the other.
    EXPECT_EQ(Column(QStringLiteral("select depo_acc_code from orders where doc_id = %1").arg(doc)),
              QStringList{"MS0000000097"});
    // Rule 902 comes first because it holds priority 1 since the move.
    EXPECT_EQ(Column(QStringLiteral("select order_change_rule_id || ':' || email_list from order97_change_rule where "
                                    "doc_id = %1 order by priority")
                         .arg(doc)),
              QStringList({"902:second@example.ru, third@example.ru", "901:first@example.ru"}));
}

TEST_F(Order97PageTest, SwiftSettingsStartWithTheirDefaultsAndAreCheckedInOrder)
{
    const int doc = Order();
    auto page = Open(doc);
    TKVBBatchQuery& settings = page->SwiftQr();
    // The defaults are expected on a row of an order that has no SWIFT settings yet, so its
    // priority starts at 1.
    page->SwiftFrame()->AddRecordWithKeys();
    TOrder97SwiftReportForm form;
    form.SetInitiator(QStringLiteral("T97INI"));
    form.SetDataSet(&settings);
    EXPECT_EQ(Value(settings, "s_priority"), "1");
    EXPECT_EQ(Value(settings, "s_prolong"), "N");
    EXPECT_EQ(Value(settings, "s_oper_type"), "1");
    EXPECT_EQ(form.HelpIndex(), "O97_SWIFT");
    // The only error of a fresh row is the missing SWIFT type: an empty report type or order type
    // is accepted at this point.
    EXPECT_EQ(FormCheck(form), QStringList{"Обязательное поле \"Тип SWIFT сообщения\" должно быть заполнено"});
    settings.Cancel();

    struct Case
    {
        const char* what;
        const char* values; // s_report_type, s_instr_type, s_swift_type, s_sabst_swift_type
        const char* first;
    };
    // The outcomes follow from the rows in SetUp. T9701 allows a substitute for T1, where
    // f_replace_swift is 1, but not for T2, where it is 0. T9703 is not in use and so counts as
    // missing, and T9702 is configured with MT536, so MT535 does not fit it.
    const Case cases[] = {
        {"sound", "'T9701', 'T1', 'MT535', 'MT535'", ""},
        {"a substitute with the report type only", "'T9701', null, 'MT535', 'MT535'",
         "При заполнении поля «Тип замещающего SWIFT сообщения» должны быть заполнены поля «Тип поручения» и «Тип "
         "отчета»"},
        {"a substitute where the configuration does not let it", "'T9701', 'T2', 'MT535', 'MT535'",
         "Поле «Тип замещающего SWIFT сообщения» должно быть пустым для указанного типа поручения <T2> и типа отчета "
         "<T9701>"},
        {"a report type missing from the configuration, before any SWIFT error", "'T9703', null, 'MT540', null",
         "Значение \"T9703\" поля \"Тип отчета/документа\" отсутствует в справочнике"},
        {"a SWIFT type that does not fit the report", "'T9702', null, 'MT535', null",
         "Тип SWIFT сообщения <MT535> не соответствует указанному типу отчета <T9702>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new order for each case lets the settings key 801 be used again under another doc_id.
        // No rows need deleting between the cases, as no addresses with fixed keys are inserted.
        const int order = Order();
        Exec(QStringLiteral("insert into order97_swift_report (order_swift_report_id, doc_id, s_priority, s_prolong, "
                            "s_oper_type, s_report_type, s_instr_type, s_swift_type, s_sabst_swift_type) values "
                            "(801, %1, 1, 'N', '1', %2)")
                 .arg(order)
                 .arg(QString::fromUtf8(c.values)));
        // The first page stays open meanwhile, so this one has its own name and its own datasets.
        auto swiftPage = Open(order);
        const QStringList got = Check(*swiftPage, order);
        const QString first = QString::fromUtf8(c.first);
        if (first.isEmpty())
            EXPECT_EQ(got, QStringList());
        else
            EXPECT_EQ(got.value(0), first + QStringLiteral(" @ 801")) << got.join('\n').toStdString();
    }
}

} // namespace
