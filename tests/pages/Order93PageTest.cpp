// The pages of order 93 on a copy of the chain's database, each format by
// its description: the empty list in every format, the second format's
// section rules, the line checks with their texts stopping at the first
// failing line, the third format's own line checks and its depositor handed
// to the line editor, the value descriptions and dates as the list shows
// them, and the lookups with a code holding an apostrophe.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "pages/orders-accounts/Order93Page.h"
#include "pages/orders-accounts/Order93Pages.h"
#include "pages/orders-accounts/Order93ParamsFrame.h"

#include "OrderPageTestSupport.h"

#include <QHeaderView>

#include <memory>

namespace {

// Compared in full with what the check reports, so the double space inside the text counts:
// changing it here or in the page's text alone would break the comparison.
const QString kEmptyList_Order93Test =
    QStringLiteral("должен быть заполнен блок «Изменяемые параметры  счета/раздела(субсчета) депо");
// Expected from the second format when the body names a section on an account that is not of type
// "L".
const QString kOnlyL = QStringLiteral("Раздел счета депо указывается только для счетов типа L");

// Store writes rows straight into the tables and Open loads a page from them, so Store has to come
// before Open or Check. Rows a test adds through a page exist just in that page until UpdateEdit,
// and a later Check would not see them, as it opens a page of its own.
class Order93PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends that function but not this one. Without
        // this return the inserts below would run with no usable database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows are chosen so that each rule has a passing and a failing side. Type L is put
        // into the PASS group and S is not, value C of T93LST exists but is out of use, and T93SEC
        // has object type 2 where the other T93 parameters have 1. A parameter already in the
        // database keeps its name but gets the object type and required flag given here, because
        // the tests depend on both.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client) values "
            "('T93DEP', 'Депонент', 'Y', 'N'), ('T93''Q', 'С апострофом', 'Y', 'N');"
            "insert into accounts (account_code, person_code, account_type) values ('MS9300000001', 'T93DEP', 'L'), "
            "('MS9300000002', 'T93DEP', 'S'), ('MS9300000044', 'T93''Q', 'S');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('L', 'PASS', 'Y');"
            "insert into sections (person_code, account_code, section_code) values "
            "('T93DEP', 'MS9300000001', '93000000000000001'), ('T93DEP', 'MS9300000002', '93000000000000002');"
            "insert into intermediaries (intm_code, intm_name) values ('INTM1', 'Посредник');"
            "insert into o93_change_params (field_code, name_param, param_type, is_required, change_object_type) "
            "values ('T93P', 'Адрес', '1', 'N', 1), ('T93REQ', 'Телефон', '1', 'Y', 1), "
            "('T93LST', 'Способ', '1', 'N', 1), ('T93DATE', 'Дата', '2', 'N', 1), "
            "('T93_US_INTERMED', 'Посредник', '1', 'N', 1), ('T93SEC', 'Раздельный', '1', 'N', 2), "
            "('CLIENT_COD', 'Анкета клиента', '1', 'N', 2) on conflict (field_code) do update set "
            "change_object_type = excluded.change_object_type, is_required = excluded.is_required;"
            "insert into o93_change_param_values (field_code, im_value, user_value, in_use) values "
            "('T93LST', 'A', 'Первое', 'Y'), ('T93LST', 'B', 'Второе', 'Y'), ('T93LST', 'C', 'Прежнее', 'N')"));
        docId = AddEditOrder(199, QStringLiteral("93"));
    }

    // The body (depositor, account, section) and the lines (account,
    // section, code, value each, "|" between them).
    void Store(const QString& account, const QString& section, const QStringList& lines)
    {
        // Old rows go first, so a test can call Store again and again for the same order. An empty
        // section becomes null through nullif. The account and section are pasted between SQL
        // quotes and must hold no apostrophe.
        Exec(QStringLiteral("delete from order_sec where doc_id = %1; delete from order93 where doc_id = %1;"
                            "insert into order93 (doc_id, deponent_c, depo_acc_c, section_co) values "
                            "(%1, 'T93DEP', '%2', nullif('%3', ''))")
                 .arg(docId)
                 .arg(account, section));
        for (const QString& line : lines) {
            // Empty parts are kept, so the positions stay fixed: "MS9300000001||T93P|x" gives the
            // account, an empty section, the code and the value. Parts missing at the end read as
            // empty, and the insert below turns each empty part into null.
            const QStringList v = line.split(QLatin1Char('|'));
            Exec(QStringLiteral("insert into order_sec (doc_id, depo_acc_c, section_code, field_code, field_value) "
                                "values (%1, nullif('%2', ''), nullif('%3', ''), nullif('%4', ''), nullif('%5', ''))")
                     .arg(docId)
                     .arg(v.value(0), v.value(1), v.value(2), v.value(3)));
        }
    }

    // Returns a page that is loaded and entered, ready to be read, edited or checked. The formats
    // 93_2 and 93_3 have classes of their own, derived from the first format's, which is why one
    // pointer type serves all three; every other id gets the first format's page.
    std::unique_ptr<TfrmOrder93View1> Open(const QString& id)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        std::unique_ptr<TfrmOrder93View1> page;
        const TPageDescription description = Order93Description(id);
        if (id == QLatin1String("93_3"))
            page = std::make_unique<TfrmOrder93View3>(description);
        else if (id == QLatin1String("93_2"))
            page = std::make_unique<TfrmOrder93View2>(description);
        else
            page = std::make_unique<TfrmOrder93View1>(description);
        // The page keeps a pointer to the fixture's store, so the store must outlive the page.
        // That holds because each test drops its page before the fixture's members are destroyed.
        page->DocParamStore = &params;
        // This index comes back in the error info, where the line check test expects 1.
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Opens a new page on the stored rows, checks it and returns the bare texts in the order
    // reported. The page is gone on return, while the errors stay in the order checker for a test
    // that wants more than their texts.
    QStringList Check(const QString& id)
    {
        auto page = Open(id);
        // Several checks follow one another in one test and each must answer for its own errors
        // alone, so a new run is begun every time.
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(docId);
        QStringList texts;
        // A reported entry is the text followed by " @" and a suffix. The part before the first "
        // @" is kept, so "text @1" becomes "text".
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    int docId = 0;
    TParamStore params;
    // Must stay declared before the scope below, which refers to it: members are built in this
    // order and destroyed in reverse, so the service outlives its scope.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

const QString kFormats[] = {QStringLiteral("93_1"), QStringLiteral("93_2"), QStringLiteral("93_3")};

// The order is stored twice per format, first with a body alone and then with one complete line.
// The pair shows that a single line is enough to clear the error, and the exact comparison that
// the empty list brings no second error with it.
TEST_F(Order93PageTest, AnOrderWithoutParametersFailsInEveryFormat)
{
    for (const QString& id : kFormats) {
        SCOPED_TRACE(id.toStdString());
        Store(QStringLiteral("MS9300000001"), QString(), {});
        EXPECT_EQ(Check(id), QStringList{kEmptyList_Order93Test});
        Store(QStringLiteral("MS9300000001"), QString(), {QStringLiteral("MS9300000001||T93P|новый")});
        // The text after << is evaluated only when the comparison fails, so the second Check costs
        // nothing in a passing run.
        EXPECT_EQ(Check(id), QStringList{}) << Check(id).join(QLatin1Char('\n')).toStdString();
    }
}

// Every case is stored once and checked in all three formats over the same rows, so a difference
// in the results comes from the format and not from the data.
TEST_F(Order93PageTest, TheSecondFormatsSectionRulesHoldOnItsOwnPageOnly)
{
    struct Case
    {
        // The account and section here go into the order's body, while the line carries an account
        // and section of its own. The two may differ: the second case has an S account in the body
        // and an L account in the line, which keeps the third format's account type check quiet.
        const char* account;
        const char* section;
        const char* line;
        QStringList second;
        QStringList third;
    };
    // The rule looks at the section of the body. In the third case the line does name section
    // 93000000000000001, yet the error comes because the body has none; the fourth case fills the
    // body's section and passes.
    const QString questionnaire = QStringLiteral("Для анкеты клиента обязательно указание раздела счета депо");
    const Case cases[] = {
        // A section on an account of type "L" passes.
        {"MS9300000001", "93000000000000001", "MS9300000001||T93P|x", {}, {}},
        // On another type it fails the second format only (the third refuses the line's account type).
        {"MS9300000002", "93000000000000002", "MS9300000001||T93P|x", {kOnlyL}, {}},
        // The client's questionnaire wants the section.
        {"MS9300000001", "", "MS9300000001|93000000000000001|CLIENT_COD|1", {questionnaire}, {}},
        {"MS9300000001", "93000000000000001", "MS9300000001|93000000000000001|CLIENT_COD|1", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.section + "/" + c.line);
        Store(QString::fromLatin1(c.account), QString::fromLatin1(c.section), {QString::fromLatin1(c.line)});
        EXPECT_EQ(Check(QStringLiteral("93_2")), c.second);
        EXPECT_EQ(Check(QStringLiteral("93_3")), c.third);
        // The first format knows neither rule, so it expects no error in any of the cases.
        EXPECT_EQ(Check(QStringLiteral("93_1")), QStringList{});
    }
}

// The second and third formats share these checks and their texts, so each case is run in both
// with one expected list. T93LST refuses C, which is stored with in_use 'N', and takes B, which is
// in use.
TEST_F(Order93PageTest, TheLinesAreCheckedWithTheirTextsUntilTheFirstThatFails)
{
    const QString codeRequired = QStringLiteral("Обязательное поле \"Код параметра\" должно быть заполнено");
    const QString valueRequired =
        QStringLiteral("Для параметра «Телефон» поле «Новое значение параметра» должно быть заполнено");
    const QString outside =
        QStringLiteral("В поле «Новое значение параметра» указано значение, не соответствующее справочнику");
    struct Case
    {
        QStringList lines;
        QStringList errors;
    };
    const Case cases[] = {
        {{QStringLiteral("MS9300000001||T93REQ|")}, {valueRequired}},
        {{QStringLiteral("MS9300000001||T93LST|C")}, {outside}},
        {{QStringLiteral("MS9300000001||T93LST|B"), QStringLiteral("MS9300000001||T93REQ|123")}, {}},
        {{QStringLiteral("MS9300000001|||x")}, {codeRequired}},
        // The first failing line stops the walk: the second is not reported.
        {{QStringLiteral("MS9300000001||T93P|x"), QStringLiteral("MS9300000001||T93REQ|"),
          QStringLiteral("MS9300000001|||x")},
         {valueRequired}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(',')).toStdString());
        Store(QStringLiteral("MS9300000001"), QString(), c.lines);
        for (const QString& id : {QStringLiteral("93_2"), QStringLiteral("93_3")})
            EXPECT_EQ(Check(id), c.errors) << id.toStdString();
    }
    // The error names its line by its keys.
    Store(QStringLiteral("MS9300000001"), QString(), {QStringLiteral("MS9300000001||T93REQ|")});
    // The returned texts are dropped on purpose. The call is made to fill the order checker's
    // error list, which outlives the page opened inside Check.
    Check(QStringLiteral("93_2"));
    // An assertion rather than an expectation, because GetItem(0) below needs an entry to return.
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
    // Cast as a pointer, so an error of another class gives null and a plain failure below instead
    // of an exception.
    const auto* info = dynamic_cast<const TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
    ASSERT_NE(info, nullptr);
    // All four columns together point to the line, the value included; the order's own number is
    // not among them.
    EXPECT_EQ(info->KeyFields, QStringLiteral("depo_acc_c;section_code;field_code;field_value"));
    EXPECT_EQ(info->PageIndex, 1);
}

// The body stays on the L account throughout and only the line changes, so what is weighed is the
// line's own account and section. T93SEC with object type 2 fails while its line has no section
// and passes once the line names one, although the body's section is empty in both cases.
TEST_F(Order93PageTest, TheThirdFormatWeighsTheAccountTypeTheIntermediaryAndTheObjectKind)
{
    struct Case
    {
        const char* line;
        QStringList errors;
    };
    const Case cases[] = {
        {"MS9300000002||T93P|x", {QStringLiteral("Тип счета депо \"MS9300000002\" недопустим для изменения 93 операцией")}},
        {"MS9300000001||T93_US_INTERMED|NOPE",
         {QStringLiteral("Для параметра \"Посредник\" нет такого посредника \"NOPE\" в справочнике «Посредников»")}},
        {"MS9300000001||T93_US_INTERMED|INTM1", {}},
        {"MS9300000001||T93SEC|x",
         {QStringLiteral("Данный параметр \"T93SEC - Раздельный\" не допустим для данного сочетания \"Счёт депо\" и "
                         "\"Раздел\"")}},
        {"MS9300000001|93000000000000001|T93SEC|x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Store(QStringLiteral("MS9300000001"), QString(), {QString::fromUtf8(c.line)});
        EXPECT_EQ(Check(QStringLiteral("93_3")), c.errors);
        EXPECT_EQ(Check(QStringLiteral("93_2")), QStringList{}) << "the second format does not weigh them";
    }
}

// The rows are stored once before the loop. The edits made further down on the third format's page
// are never saved, so every format starts from the same two lines.
TEST_F(Order93PageTest, TheListShowsDatesAndValueDescriptionsAndTheThirdFormatHandsOnTheDepositor)
{
    Store(QStringLiteral("MS9300000001"), QString(),
          {QStringLiteral("MS9300000001||T93DATE|2024-03-01"), QStringLiteral("MS9300000001||T93LST|B")});
    for (const QString& id : kFormats) {
        SCOPED_TRACE(id.toStdString());
        auto page = Open(id);
        TKVBBatchQuery& lines = page->frmo93_changeParams1->tblSecList();
        // The test counts on the rows coming back as Store wrote them: the date line first, the
        // listed value after Next.
        lines.First();
        EXPECT_EQ(lines.FieldByName(QStringLiteral("field_value")).DisplayText(), QStringLiteral("01.03.2024"));
        // Only the display is converted. The field still holds 2024-03-01, which is what a save
        // would write back.
        EXPECT_EQ(lines.FieldByName(QStringLiteral("field_value")).AsString(), QStringLiteral("2024-03-01"));
        lines.Next();
        // The first format has no such column, so the field is looked up with FindField, whose
        // null answer is tested before use.
        TField* useValue = lines.FindField(QStringLiteral("use_value"));
        EXPECT_EQ(useValue != nullptr, id != QLatin1String("93_1"));
        if (useValue)
            EXPECT_EQ(useValue->DisplayText(), QStringLiteral("Второе"));
        EXPECT_EQ(page->ceSection != nullptr, id != QLatin1String("93_1"));
        // The first two formats leave the frame without a depositor; the third passes on the one
        // from the body.
        EXPECT_EQ(page->frmo93_changeParams1->DeponentCode(),
                  id == QLatin1String("93_3") ? QStringLiteral("T93DEP") : QString());
        if (id == QLatin1String("93_3")) {
            // Typed with a space on either side to show that the frame receives the code trimmed,
            // with its apostrophe intact.
            TypeIntoEdit(page->ceDeponent, QStringLiteral(" T93'Q "));
            EXPECT_EQ(page->frmo93_changeParams1->DeponentCode(), QStringLiteral("T93'Q"));
            // The section lookup offers the sections of the chosen account.
            TypeIntoEdit(page->ceDeponent, QStringLiteral("T93DEP"));
            page->ceAccount->SetText(QStringLiteral("MS9300000002"));
            page->ceSection->SetText(QStringLiteral("93000000000000002"));
            // Both sections belong to T93DEP, so the depositor alone would admit either. With
            // account MS9300000002 chosen, the section ending in 2 is found and the one ending in
            // 1, which lies on MS9300000001, is not.
            EXPECT_TRUE(page->ceSection->Find());
            page->ceSection->SetText(QStringLiteral("93000000000000001"));
            EXPECT_FALSE(page->ceSection->Find());
            page->resize(900, 500);
            // A picture is written only when the variable names a folder. The result of the save
            // is ignored, so a missing folder does not fail the test.
            const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                page->grab().save(folder + QStringLiteral("/order93-3-page.png"));
        }
    }
}

// Find is tried on both sides of a change of depositor. MS9300000001 belongs to T93DEP and is
// found first, then refused once T93'Q is typed, whose own account is MS9300000044. An apostrophe
// pasted into the SQL would break the statement instead.
TEST_F(Order93PageTest, TheLookupsBindTheDepositorAndACodeWithAnApostropheFindsOnlyItsOwn)
{
    Store(QStringLiteral("MS9300000001"), QString(), {QStringLiteral("MS9300000001||T93P|x")});
    auto page = Open(QStringLiteral("93_2"));
    page->ceAccount->SetText(QStringLiteral("MS9300000001"));
    EXPECT_TRUE(page->ceAccount->Find());
    TypeIntoEdit(page->ceDeponent, QStringLiteral("T93'Q"));
    EXPECT_EQ(page->ceAccount->CaptionDialog, QStringLiteral("Счета депонента T93'Q"));
    page->ceAccount->SetText(QStringLiteral("MS9300000044"));
    EXPECT_TRUE(page->ceAccount->Find());
    page->ceAccount->SetText(QStringLiteral("MS9300000001"));
    EXPECT_FALSE(page->ceAccount->Find());
    // An account chosen with the depositor empty brings its depositor.
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("deponent_c")).Clear();
    TypeIntoEdit(page->ceDeponent, QString());
    TypeIntoEdit(page->ceAccount, QStringLiteral("MS9300000002"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("deponent_c")).AsString(), QStringLiteral("T93DEP"));
}

TEST_F(Order93PageTest, AFilledOrderIsSavedBodyThenLines)
{
    Store(QStringLiteral("MS9300000001"), QString(), {});
    auto page = Open(QStringLiteral("93_3"));
    TKVBBatchQuery& lines = page->frmo93_changeParams1->tblSecList();
    // The line is added on the query itself, without the line editor, so its order number and
    // account have to be set by hand.
    lines.Append();
    lines.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(docId);
    lines.FieldByName(QStringLiteral("DEPO_ACC_C")).SetAsString(QStringLiteral("MS9300000001"));
    lines.FieldByName(QStringLiteral("field_code")).SetAsString(QStringLiteral("T93P"));
    lines.FieldByName(QStringLiteral("field_value")).SetAsString(QStringLiteral("Москва"));
    lines.Post();
    EXPECT_TRUE(page->IsModified());
    // The fixture's Check is not used here: it would open another page from the database, where
    // the new line is not yet stored.
    OrderSyntaxChecker().BeginChecking();
    page->SyntaxCheck(docId);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join(QLatin1Char('\n')).toStdString();
    page->UpdateEdit();
    // string_agg would list further lines after a comma, so the exact match also proves that one
    // line was written. The section is left out, since a null joined with || would turn the whole
    // text into null.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(depo_acc_c || ':' || field_code || ':' || field_value, ',') "
                                    "from order_sec where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("MS9300000001:T93P:Москва"));
}

} // namespace
