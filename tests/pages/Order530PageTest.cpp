// The order change pages on a copy of the chain's database: on the first the
// new status required for a replacement code and to stay empty for any
// other, the changed order's fields required and read-only, every error on
// the page's tab, and the body with its basis documents saved and read back;
// on the second the operation code and the changed parameters checked
// against the parameter directory (the chain's rows: the status of orders 16
// and 19, the priority of orders 36 and 37), and a save failing at the
// parameters leaving the order as it was.
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/OrderDocBases.h"
#include "core/data/DBLib.h"
#include "pages/orders-accounts/Order530Page.h"
#include "pages/orders-accounts/Order530Page2.h"
#include "pages/orders-accounts/Order530ParamForm.h"
#include "pages/orders-accounts/Order530ParamList.h"
#include "pages/orders-accounts/Order530Pages.h"
#include "pages/orders-accounts/Order530Rules.h"

#include "OrderPageTestSupport.h"

#include <memory>

namespace {

// Keeps one document for the whole test. A case changes it through StoreOrder and opens a new page
// on it, so nothing passes between cases except through the database.
class Order530PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Names "10/R" as the code that replaces an order. If the copy already has the variable,
        // its value is overwritten and it is put in use again, so a row switched off there does
        // not spoil the tests.
        Exec(QStringLiteral("insert into global_var (var_name, var_value) values ('OT_REPLACE_CODE', '10/R') "
                            "on conflict (var_name) do update set var_value = excluded.var_value, in_use = 'Y'"));
        docId = AddEditOrder(158, QStringLiteral("530"));
    }

    // Replaces the stored body, so a test can call it for several cases on one document. An empty
    // status is stored as null: ("10/R", "") gives a replacement without a status. The texts go
    // into the statement between quotes, so they must not hold an apostrophe.
    void StoreOrder(const QString& operationCode, const QString& status)
    {
        Exec(QStringLiteral("delete from order530 where doc_id = %1;"
                            "insert into order530 (doc_id, num_ord_mod, dat_ord_mod, oper_cod, ord_stat_new) "
                            "values (%1, 'R-10-1', timestamp '2026-11-30', '%2', nullif('%3', ''))")
                 .arg(docId)
                 .arg(operationCode, status));
    }

    std::unique_ptr<TOrder530View1Frame> Open()
    {
        // The store is shared by the pages a test opens, and the number and mode must be in it
        // before the page reads its body.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        auto page = std::make_unique<TOrder530View1Frame>(Order530Description(QStringLiteral("530_1")));
        page->DocParamStore = &params;
        // The tab number with which the errors of this page end, " @1" in the expected texts.
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TOrder530View1Frame& page)
    {
        // Begins the shared checker anew, so that a case compared with an exact list is not given
        // the errors of the case before it.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }

    int docId = 0;
    TParamStore params;
    // Declared before the scope that takes it: members are built in this order and destroyed in
    // reverse, so the scope is gone before the service it refers to.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order530PageTest, AReplacementCodeRequiresTheNewStatusAndAnotherCodeForbidsIt)
{
    const QString required = RequiredFieldMessage(QStringLiteral("Новый статус поручения")) + QStringLiteral(" @1");
    struct Case
    {
        const char* code;
        const char* status;
        QStringList errors;
    };
    // The replacement code passes with a status and fails without one, while the code "10" passes
    // without one. The error list is compared whole, so an extra error fails the case too.
    const Case cases[] = {
        {"10/R", "NEWM", {}},
        {"10/R", "", {required}},
        {"10", "", {}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure's output, since the three cases share the same lines.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.code, c.status).toStdString());
        StoreOrder(QString::fromLatin1(c.code), QString::fromLatin1(c.status));
        auto page = Open();
        EXPECT_EQ(Check(*page), c.errors);
    }
    // Another code forbids a status: the box is emptied and closed.
    StoreOrder(QStringLiteral("10"), QStringLiteral("PREA"));
    auto page = Open();
    auto* status = page->Control(QStringLiteral("NewOrderStatusComboBox"));
    EXPECT_FALSE(status->isEnabled());
    // The forbidden status is not an error for the user to correct: the page has dropped it, and
    // the check finds nothing to report.
    EXPECT_TRUE(Check(*page).isEmpty());
}

TEST_F(Order530PageTest, TheChangedOrdersFieldsAreRequiredAndReadOnlyAndReportedOnThePagesTab)
{
    // A body with nothing but its key, so the fields of the changed order are null. The new status
    // is missing from the expected errors because an empty operation code is not the replacement
    // code.
    Exec(QStringLiteral("insert into order530 (doc_id) values (%1)").arg(docId));
    auto page = Open();
    QStringList errors = Check(*page);
    // Both lists are sorted, so the test fixes which errors are reported and not their order.
    errors.sort();
    QStringList expected{RequiredFieldMessage(QStringLiteral("Регистрационный № поручения")) + QStringLiteral(" @1"),
                         RequiredFieldMessage(QStringLiteral("Дата регистрации")) + QStringLiteral(" @1"),
                         RequiredFieldMessage(QStringLiteral("Код операции")) + QStringLiteral(" @1")};
    expected.sort();
    EXPECT_EQ(errors, expected);
    // The code is required and yet closed to typing, so on this page the user cannot supply it by
    // hand.
    EXPECT_TRUE(page->Control(QStringLiteral("OperationCodeEdit"))->property("readOnly").toBool());
}

TEST_F(Order530PageTest, TheBodyAndItsBasisDocumentsAreSavedAndReadBack)
{
    StoreOrder(QStringLiteral("10"), QString());
    auto page = Open();
    // A dataset takes values only between Edit and Post. Post puts the row into the page's query;
    // the database gets it from UpdateEdit.
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("Изменение срока"));
    page->tblOrder().Post();
    // The document number is not set below, yet the stored row is found by it, so the row has to
    // be added through the frame, which fills the keys, and not by a plain Append.
    page->OrderDocBasesFrame->AddRecordWithKeys();
    TKVBBatchQuery& bases = page->DocBases();
    bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("Д-1"));
    bases.Post();
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // The save clears the page's mark, so a second save or a closing finds nothing pending.
    EXPECT_FALSE(page->IsModified());
    page.reset();
    EXPECT_EQ(Column(QStringLiteral("select add_info from order530 where doc_id = %1").arg(docId)),
              QStringLiteral("Изменение срока"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code || '/' || ddoc_num from order_doc_bases where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("DOG/Д-1"));
    // A new page reads the basis from the database. The temporary page lives to the end of this
    // statement, long enough for the count to be read.
    EXPECT_EQ(Open()->DocBases().RecordCount(), 1);
}

// --- the second page ---

class Order530Page2Test : public OrderPageTest
{
protected:
    // The second page has its own document of type "530-2". The parameter directory is taken from
    // the copy as it is, and the tests that need other rows in it change it themselves.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(261, QStringLiteral("530-2"));
    }

    // The body of the operation code and the parameter rows (code, value).
    void StoreOrder(const QString& operationCode, const QList<std::pair<QString, QString>>& rows)
    {
        // The parameter rows are deleted first, before the body they belong to.
        Exec(QStringLiteral("delete from order530_param_value_rel where doc_id = %1; delete from order530 where doc_id = %1")
                 .arg(docId));
        // Bound as parameters, unlike in the first page's fixture, because the tests store codes
        // with an apostrophe, such as "1'6", that have to arrive unchanged.
        ExecParamSQL(QStringLiteral("insert into order530 (doc_id, num_ord_mod, dat_ord_mod, oper_cod) "
                                    "values (:P0, 'R-1', timestamp '2026-11-30', :P1)"),
                     {docId, operationCode});
        // The rows are numbered 1, 2, 3 in the order given, and Rows() lists them by this number.
        int num = 0;
        for (const auto& [code, value] : rows)
            ExecParamSQL(QStringLiteral("insert into order530_param_value_rel (doc_id, param_code, param_value, "
                                        "param_num) values (:P0, :P1, :P2, :P3)"),
                         {docId, code, value, ++num});
    }

    std::unique_ptr<TOrder530View2Frame> Open()
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        auto page = std::make_unique<TOrder530View2Frame>(Order530Description(QStringLiteral("530_2")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TOrder530View2Frame& page)
    {
        // As on the first page, the shared checker must be begun anew before the errors are
        // compared with an exact list.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }

    // The stored order as one text, for example "16/ORD_STAT=NEWM". It reads the database and not
    // the page, so comparing it before and after a save shows what was really written. concat_ws
    // leaves nulls out: an order without parameters gives its code alone, without the slash.
    QString Rows() const
    {
        return Column(QStringLiteral("select concat_ws('/', (select oper_cod from order530 where doc_id = %1), "
                                     "(select string_agg(param_code || '=' || param_value, ',' order by param_num) "
                                     "from order530_param_value_rel where doc_id = %1))")
                          .arg(docId));
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order530Page2Test, TheOperationCodeMustHaveParametersInUseAndTheStatusIsNoLongerAsked)
{
    const QString status = QStringLiteral("Статус поручения");
    const QString priority = QStringLiteral("Приоритет исполнения поручения");
    // The only parameter of "OLD1" is out of use, so the code has a row in the directory and must
    // still be refused.
    Exec(QStringLiteral("insert into order530_params (order_type, param_code, param_name, in_use) values "
                        "('OLD1', 'ORD_STAT', 'Статус поручения', 'N')"));
    struct Case
    {
        const char* code;
        QList<std::pair<QString, QString>> rows;
        QStringList errors;
    };
    // With "ORD_STAT" under "36" there is one error, because "NEWM" is a proper value of that
    // parameter and only the operation is wrong. For "X'Y" neither the parameter nor the value is
    // known, so two errors are expected, the parameter's first: the lists are compared in order.
    const Case cases[] = {
        {"16", {{"ORD_STAT", "NEWM"}}, {}},
        {"36", {{"PRIOR_IND", "0001"}}, {}},
        // Only rows out of use, none at all, or a code that would break a statement written around it.
        {"OLD1", {}, {Order530BadOperationMessage(QStringLiteral("OLD1")) + QStringLiteral(" @1")}},
        {"10", {}, {Order530BadOperationMessage(QStringLiteral("10")) + QStringLiteral(" @1")}},
        {"1'6", {}, {Order530BadOperationMessage(QStringLiteral("1'6")) + QStringLiteral(" @1")}},
        // A parameter of another operation; a value out of the parameter's.
        {"36",
         {{"ORD_STAT", "NEWM"}},
         {Order530BadParameterMessage(QStringLiteral("36"), status) + QStringLiteral(" @1")}},
        {"36",
         {{"PRIOR_IND", "9'9"}},
         {Order530BadValueMessage(priority, QStringLiteral("9'9")) + QStringLiteral(" @1")}},
        // An unknown code is named by itself.
        {"16",
         {{"X'Y", "NEWM"}},
         {Order530BadParameterMessage(QStringLiteral("16"), QStringLiteral("X'Y")) + QStringLiteral(" @1"),
          Order530BadValueMessage(QStringLiteral("X'Y"), QStringLiteral("NEWM")) + QStringLiteral(" @1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StoreOrder(QString::fromUtf8(c.code), c.rows);
        auto page = Open();
        // The page is not shown in the test, so isVisible() would be false for any control.
        // isVisibleTo asks whether the panel would appear if the page were shown.
        EXPECT_FALSE(page->Control(QStringLiteral("pnStatus"))->isVisibleTo(page.get()));
        // The first page has a control of this name; here there is none, so code shared by the two
        // pages must reckon with a null.
        EXPECT_EQ(page->Control(QStringLiteral("OperationCodeEdit")), nullptr);
        EXPECT_EQ(Check(*page), c.errors);
        // The parameter list takes the operation code as it is stored, even one that the check
        // refuses.
        EXPECT_EQ(page->frmParams->OrderType, QString::fromUtf8(c.code));
    }
}

TEST_F(Order530Page2Test, ARepeatedParameterNameIsReportedOnceOnThePagesTab)
{
    // The first and third rows are equal and the second has another value. Repeats are counted by
    // the parameter's name, so the value makes no difference.
    StoreOrder(QStringLiteral("16"),
               {{"ORD_STAT", "NEWM"}, {"ORD_STAT", "PREA"}, {"ORD_STAT", "NEWM"}});
    auto page = Open();
    EXPECT_EQ(Check(*page),
              QStringList{Order530RepeatedMessage(QStringLiteral("Статус поручения")) + QStringLiteral(" @1")});
    // Three rows give the count 3 under the name, but one error, not one for each extra row.
    EXPECT_EQ(page->frmParams->ParamCounts.value(QStringLiteral("Статус поручения")), 3);
    EXPECT_EQ(page->frmParams->ParameterName(QStringLiteral("ORD_STAT")), QStringLiteral("Статус поручения"));
    // A code missing from the directory gets this text in place of a name, not an empty string.
    EXPECT_EQ(page->frmParams->ParameterName(QStringLiteral("NONE")), QStringLiteral("Значение в справочнике не найдено"));
}

// A value taken out of use fails in the row editor as in the page's check.
TEST_F(Order530Page2Test, AnInactiveValueFailsInTheEditorAndInThePagesCheck)
{
    // The value stays in the directory and is only put out of use, so the checks have to look at
    // in_use and not merely at whether the row exists.
    Exec(QStringLiteral("update order530_param_values set in_use = 'N' where param_code = 'PRIOR_IND' "
                        "and param_value = '0002'"));
    const QString refused = Order530BadValueMessage(QStringLiteral("Приоритет исполнения поручения"), QStringLiteral("0002"));
    StoreOrder(QStringLiteral("36"), {{"PRIOR_IND", "0002"}});
    auto page = Open();
    EXPECT_EQ(Check(*page), QStringList{refused + QStringLiteral(" @1")});

    TKVBBatchQuery& rows = page->Params();
    rows.First();
    // The editor writes into the current row, which must be in editing before it is attached.
    rows.Edit();
    // Declared after the page, so it is destroyed first, while the rows it is bound to still
    // exist.
    TfrmOrder530Param editor;
    editor.OrderType = QStringLiteral("36");
    editor.SetDataSet(&rows);
    EXPECT_EQ(editor.edParamName->text(), QStringLiteral("Приоритет исполнения поручения"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(editor.SyntaxCheck());
    // The editor is not a tab of the page, so the same message ends with -1 in place of the tab
    // number.
    EXPECT_EQ(Reported(), QStringList{refused + QStringLiteral(" @-1")});
    TypeIntoEdit(editor.edParamValue, QStringLiteral("0001"));
    // The typed value is in the row at once, without Post, and the next check already sees it.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("param_value")).AsString(), QStringLiteral("0001"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(editor.SyntaxCheck());
    EXPECT_EQ(editor.ValidCheck(), QString());
    rows.FieldByName(QStringLiteral("param_code")).Clear();
    rows.FieldByName(QStringLiteral("param_value")).Clear();
    // An empty text means that the row may be accepted. Otherwise each missing field adds its own
    // line ending with a line break, so two empty fields give two lines.
    EXPECT_EQ(editor.ValidCheck(),
              QStringLiteral(" - Не указан код параметра\r\n - Не указано новое значение параметра\r\n"));
    // Gives up the editing, so the cleared fields do not stay in the page's row.
    rows.Cancel();
}

// The edit window saves its pages in one transaction; the parameters, written
// after the body and the basis documents, fail at the database: nothing of
// the order changes, and the page keeps the new row.
TEST_F(Order530Page2Test, ASaveFailingAtTheParametersLeavesTheOrderAsItWas)
{
    StoreOrder(QStringLiteral("16"), {{"ORD_STAT", "NEWM"}});
    // The trigger refuses inserts into the parameter table alone, so the body and the basis are
    // written without hindrance and the failure comes after them. The function lives in the
    // session's temporary schema and is gone with the session; the trigger stands on the real
    // table and is dropped below.
    Exec(QStringLiteral("create function pg_temp.t530_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t530_refuse before insert on order530_param_value_rel for each row "
                        "execute function pg_temp.t530_refuse()"));
    // Taken before the page is opened, as the state the failed save must leave behind.
    const QString before = Rows();
    auto page = Open();
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("Изменение"));
    page->tblOrder().Post();
    page->OrderDocBasesFrame->AddRecordWithKeys();
    page->DocBases().FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
    page->DocBases().FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("Д-1"));
    page->DocBases().Post();
    // Added through the frame so that the row gets its document and number. ORD_STAT is now there
    // twice; this goes through because UpdateEdit is called here without the page's check.
    page->frmParams->AddRecordWithKeys();
    page->Params().FieldByName(QStringLiteral("param_code")).SetAsString(QStringLiteral("ORD_STAT"));
    page->Params().FieldByName(QStringLiteral("param_value")).SetAsString(QStringLiteral("PREA"));
    page->Params().Post();
    EXPECT_TRUE(page->IsModified());
    // string_agg over no rows is null, and the coalesce turns that into "-", so "no basis stored"
    // is a value that can be compared.
    const QString bases = QStringLiteral("select coalesce(string_agg(kvb_code || '/' || ddoc_num, ','), '-') from "
                                         "order_doc_bases where doc_id = %1")
                              .arg(docId);
    // The exception leaves the block before Commit, and the transaction object is destroyed
    // uncommitted. The comparisons below show that the body and the basis already written are
    // undone with it.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(before, QStringLiteral("16/ORD_STAT=NEWM"));
    EXPECT_EQ(Column(QStringLiteral("select coalesce(add_info, '-') from order530 where doc_id = %1").arg(docId)),
              QStringLiteral("-"));
    // The database has gone back to one row while the page keeps two: the rollback must not reach
    // the user's unsaved input.
    EXPECT_EQ(page->Params().RecordCount(), 2) << "the new row stays for the user";
    EXPECT_EQ(Column(bases), QStringLiteral("-"));
    EXPECT_EQ(page->DocBases().RecordCount(), 1) << "the basis written before the failure stays for the user";
    // The page must still count as changed. If the failed save had cleared the mark, the user
    // could close it and lose the rows.
    EXPECT_TRUE(page->IsModified());
    // Without this the second save would be refused as well.
    Exec(QStringLiteral("drop trigger t530_refuse on order530_param_value_rel"));

    // Without the fault the same rows are written.
    page->UpdateEdit();
    // Nothing was entered again: the rows were still pending after the failure, the basis
    // included, and one more call writes them.
    EXPECT_EQ(Rows(), QStringLiteral("16/ORD_STAT=NEWM,ORD_STAT=PREA"));
    EXPECT_EQ(Column(bases), QStringLiteral("DOG/Д-1"));
}

// The change made from a registered order numbers its status row 1 outside
// the counter; a row added while the counter is still below a stored row's
// number takes the next free number, so that no two rows of the document
// share one. The stored rows hold the counter's next two numbers.
TEST_F(Order530Page2Test, ANewRowPassesOverTheNumbersTheStoredRowsHold)
{
    StoreOrder(QStringLiteral("16"), {{"ORD_STAT", "NEWM"}, {"PRIOR_IND", "0001"}});
    // One past the counter's highest value, or 1 if the counter has no row yet.
    const int next = Scalar(QStringLiteral("select coalesce(max(counter_value), 0) + 1 from s_counters "
                                           "where upper(counter_id) = 'PARAM_NUM_530'"))
                         .toInt();
    // StoreOrder has numbered the rows 1 and 2, and adding next - 1 moves them to next and next +
    // 1. With the counter at 7, next is 8 and the rows hold 8 and 9, so the new row has to pass
    // over both and take 10.
    Exec(QStringLiteral("update order530_param_value_rel set param_num = param_num + %1 - 1 where doc_id = %2")
             .arg(next)
             .arg(docId));
    auto page = Open();
    page->frmParams->AddRecordWithKeys();
    page->Params().FieldByName(QStringLiteral("param_code")).SetAsString(QStringLiteral("PODBOR"));
    page->Params().FieldByName(QStringLiteral("param_value")).SetAsString(QStringLiteral("Y"));
    page->Params().Post();
    page->UpdateEdit();
    // The numbers are shown less next, so the expected text does not depend on the counter: 8, 9
    // and 10 read as 0, 1 and 2.
    EXPECT_EQ(Column(QStringLiteral("select string_agg((param_num - %1) || ':' || param_code, ',' order by param_num) "
                                    "from order530_param_value_rel where doc_id = %2")
                         .arg(next)
                         .arg(docId)),
              QStringLiteral("0:ORD_STAT,1:PRIOR_IND,2:PODBOR"));
}

// The editor's lookups offer the operation's parameters in use and the
// chosen parameter's values in use; a code with an apostrophe finds nothing.
TEST_F(Order530Page2Test, TheEditorsLookupsFollowTheOperationAndTheParameter)
{
    TfrmOrder530Param editor;
    // Opens the lookup of a field and lists its rows as "code/name". The list is sorted, so the
    // order in which the directory returns them does not matter.
    const auto codes = [](TDBCodeEdit& edit) {
        edit.DictionarySQLOpen();
        QStringList found;
        TDataSet& rows = *edit.DictionarySQL();
        for (rows.First(); !rows.Eof(); rows.Next())
            found << rows.FieldByName(QStringLiteral("param_code")).AsString() + QLatin1Char('/')
                         + rows.FieldByName(QStringLiteral("param_name")).AsString();
        found.sort();
        return found;
    };
    editor.OrderType = QStringLiteral("36");
    // The lookup is set up from the operation code at this call, so it has to be repeated after
    // OrderType changes, as is done for "3'6" below.
    editor.SetCodeLookup();
    EXPECT_EQ(codes(*editor.edParamCode), QStringList{QStringLiteral("PRIOR_IND/Приоритет исполнения поручения")});
    editor.OrderType = QStringLiteral("3'6");
    editor.SetCodeLookup();
    EXPECT_TRUE(codes(*editor.edParamCode).isEmpty());
    editor.edParamCode->SetCodeStr(QStringLiteral("PODBOR"));
    // Takes the parameter from the code field, which must be filled first. The operation is still
    // "3'6" here and the values are found all the same: they depend on the parameter alone.
    editor.SetValueLookup();
    editor.edParamValue->DictionarySQLOpen();
    QStringList values;
    TDataSet& rows = *editor.edParamValue->DictionarySQL();
    for (rows.First(); !rows.Eof(); rows.Next())
        values << rows.FieldByName(QStringLiteral("param_value")).AsString();
    values.sort();
    // Sorted above, so "N" comes before "Y". The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(values, (QStringList{QStringLiteral("N"), QStringLiteral("Y")}));
    editor.edParamCode->SetCodeStr(QStringLiteral("PODB'OR"));
    editor.SetValueLookup();
    editor.edParamValue->DictionarySQLOpen();
    // The apostrophe makes the code unknown and not a broken statement: the query opens and has no
    // rows.
    EXPECT_TRUE(editor.edParamValue->DictionarySQL()->IsEmpty());
}

} // namespace
