// The creditors' pages of family 18 on a copy of the chain's database: the
// basket's name by its code, "Не публичная" hidden and from 18bask_2 locked,
// the criteria checked row by row (the later of two equal priorities, the
// ISIN, the discount, the identity); the creditor's threshold and switches;
// the selection's identifier, account and section, its quantities by the sum
// to cover and the same security twice; rows saved after the body, and a row
// refused at the database leaving the rows as they were.
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CustomList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order18BASKCriterionForm.h"
#include "pages/orders-operations/Order18CollateralPage.h"
#include "pages/orders-operations/OrderOperationPages.h"

#include "OrderPageTestSupport.h"

#include <QCheckBox>

#include <memory>

namespace {

// Fixture that opens single pages of the family without an editor window around them, on orders it
// writes with plain SQL. Bodies and rows go in first, then Open loads them, since a page shows
// what was stored when it was opened.
class Order18CollateralPageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or fatal failure in the base set-up ends that method but not this one, so it is
        // asked for here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The cases lean on these keys. Account MS0000000011 with section 00000000000000001 and
        // the identifier 10000001 name the same place, so a selection can give either. S18A and
        // S18B are two separate securities for the tests of repeated rows.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T18CR1', 'Кредитор', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T18CR1');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T18CR1', 'MS0000000011', '00000000000000001', '10000001');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S18A', 'Бумага А', 'RU000A0JX0J2', 'KVB', 'Y'), ('S18B', 'Бумага Б', 'RU000A0JX0J3', 'KVB', 'Y')"));
    }

    // Fills the parameters, creates the page registered under the id, and opens it on the
    // document. OnPageEnter comes last, when the body is loaded. The caller owns the page, which
    // keeps a pointer to the fixture's params and so must not outlive the fixture.
    std::unique_ptr<TfrmDescribedPage> Open(const QString& id, int docId)
    {
        // One store serves all the pages a test opens, so these values are set anew at each call;
        // the document id in particular changes from case to case.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T18CR1"));
        RegisterOrderOperationPages();
        const TOrderViewClass* registered = OrderEditorFactoryRegistry().FindEditor(id);
        EXPECT_NE(registered, nullptr) << id.toStdString();
        // The factory returns the general page type; the cast narrows it to the described page
        // whose controls and row the tests reach into.
        std::unique_ptr<TfrmDescribedPage> page(dynamic_cast<TfrmDescribedPage*>(registered->Create()));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Each result of the page's check as "text" or, for a row, "text @ row key";
    // the directory lookups' results aside.
    QStringList Check(TfrmDescribedPage& page, int docId)
    {
        // The checker is reached through a function and not owned by the page, so a run is begun
        // before the page registers its checks and performs them. The results are read from the
        // same checker afterwards.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // The cast gives null for a result without row keys, and its bare text is kept. A
            // row's result gets its first key value added: a fault in criterion 902 ends in "@
            // 902", which lets a test say which row was blamed.
            const auto* row = dynamic_cast<const TDefaultErrorInfo*>(&info);
            texts << (row && !row->KeyValues.isEmpty()
                          ? QStringLiteral("%1 @ %2").arg(info.Description, row->KeyValues.first().toString())
                          : info.Description);
        }
        // Sorted so that the order in which rules report doesn't matter; callers that compare
        // whole lists sort their expected texts as well.
        texts.sort();
        return texts;
    }

    // Stores a basket order for T18CR1 and returns its document id. The body is the text of an SQL
    // set list, such as "basket_code = 'B1'", applied by a second statement; an empty one leaves
    // the basket without a code.
    int Basket(const QString& body)
    {
        const int doc = AddEditOrder(532, QStringLiteral("18B"));
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T18CR1')").arg(doc));
        if (!body.isEmpty())
            Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(body).arg(doc));
        return doc;
    }

    // A criterion of the basket: its key, then the columns given.
    void Criterion(int doc, int key, const QString& columns, const QString& values)
    {
        // Each arg call fills the lowest marker still left, so the calls must keep this order:
        // columns, key, document, values. Columns and values enter the statement as they stand and
        // must agree in number and sequence.
        Exec(QStringLiteral("insert into order18m_markup (order_markup_id, doc_id, %1) values (%2, %3, %4)")
                 .arg(columns)
                 .arg(key)
                 .arg(doc)
                 .arg(values));
    }

    // Declared in the fixture because the pages hold its address; it has to live through the whole
    // test.
    TParamStore params;
    RecordingMessageService messages;
    // Must follow messages: members are built in this order and destroyed in reverse, so the scope
    // ends while the service it refers to still exists.
    ScopedMessageService messageScope{messages};
};

const QString kRequiredName_Order18CollateralPageTest =
    QStringLiteral("Обязательное поле \"Наименование корзины\" должно быть заполнено");

TEST_F(Order18CollateralPageTest, TheBasketsCriteriaAreCheckedRowByRowWithThePartsTexts)
{
    struct Case
    {
        const char* what;
        QString body;
        QStringList rows; // "columns|values" of each criterion, keyed 901, 902, ...
        QStringList expected;
    };
    // The row strings in the cases give eight values in exactly this sequence, with null for a
    // column left out.
    const QString columns = QStringLiteral("priority, rule, security_code, security_isin, issuer_code, "
                                           "security_type, discount, price_types_priority");
    // Most cases spoil one thing and keep the rest valid, so that a single text is expected. The
    // row with an ISIN of 11 characters, for example, has a priority, a rule and no security code.
    const Case cases[] = {
        {"a basket with its code and two criteria", QStringLiteral("basket_code = 'BASKET1'"),
         {QStringLiteral("'1', 'Y', 'S18A', null, null, null, '10', 'MARKET;CLOSE'"),
          QStringLiteral("'2', 'N', null, 'RU', null, null, null, null")},
         {}},
        {"no code: the name is required", QString(), {QStringLiteral("'1', 'Y', 'S18A', null, null, null, '0', null")},
         {kRequiredName_Order18CollateralPageTest}},
        {"equal priorities: the later row", QStringLiteral("basket_code = 'B1'"),
         {QStringLiteral("'5', 'Y', 'S18A', null, null, null, null, null"),
          QStringLiteral("'5', 'Y', 'S18B', null, null, null, null, null")},
         {QStringLiteral("Указано несколько записей с одинаковым приоритетом @ 902")}},
        {"an ISIN of 11", QStringLiteral("basket_code = 'B1'"),
         {QStringLiteral("'1', 'Y', null, 'RU000A0JX0J', null, null, null, null")},
         {QStringLiteral("Поле \"ISIN\" должно иметь длину 2 или 12 знаков @ 901")}},
        {"a discount of 100.5", QStringLiteral("basket_code = 'B1'"),
         {QStringLiteral("'1', 'Y', 'S18A', null, null, null, '100.5', null")},
         {QStringLiteral("Поле \"Дисконт\" должно быть от 0 до 100 @ 901")}},
        {"an issuer without a kind", QStringLiteral("basket_code = 'B1'"),
         {QStringLiteral("'1', 'Y', null, null, 'ISS1', null, null, null")},
         {QStringLiteral("Должен быть указан код ценной бумаги или код ISIN ценной бумаги или код эмитента и вид "
                         "ценной бумаги @ 901")}},
        {"four price types", QStringLiteral("basket_code = 'B1'"),
         {QStringLiteral("'1', 'Y', 'S18A', null, null, null, null, 'A;B;C;D'")},
         {QStringLiteral("Должно быть указано не более трех кодов для приоритета типа цен @ 901")}},
        {"a basket code with a blank", QStringLiteral("basket_code = 'B 1'"),
         {QStringLiteral("'1', 'Y', 'S18A', null, null, null, null, null")},
         {QStringLiteral("В поле \"Код корзины\" указаны недопустимые символы")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int doc = Basket(c.body);
        // Keys restart at 901 for each case, so the first row of a case is 901 and the second 902.
        // The equal priorities are blamed on 902, the later of the two.
        int key = 901;
        for (const QString& row : c.rows)
            Criterion(doc, key++, columns, row);
        auto page = Open(QStringLiteral("18bask_2"), doc);
        QStringList expected = c.expected;
        expected.sort();
        // Whole lists are compared, so an additional result fails a case just as a missing one
        // does, and the case with an empty list demands a clean check.
        EXPECT_EQ(Check(*page, doc), expected);
        // Frees the keys 901 and 902 for the next case, which inserts them again under another
        // document.
        Exec(QStringLiteral("delete from order18m_markup where doc_id = %1").arg(doc));
    }
}

TEST_F(Order18CollateralPageTest, NotPublicIsHiddenAndFrom18bask2LockedAndDefaultsToNo)
{
    const int doc = Basket(QStringLiteral("basket_code = 'B1'"));
    for (const char* id : {"18bask_1", "18bask_2"}) {
        SCOPED_TRACE(id);
        auto page = Open(QString::fromLatin1(id), doc);
        auto* flag = page->Control<QCheckBox>(QStringLiteral("NoPublicCheckBox"));
        ASSERT_NE(flag, nullptr);
        EXPECT_TRUE(flag->isHidden());
        // The flag is hidden in both formats; the difference is the lock, so it is enabled for
        // 18bask_1 and disabled for 18bask_2.
        EXPECT_EQ(flag->isEnabled(), QLatin1String(id) == QLatin1String("18bask_1"));
        // Defaults are written into the body's row, so the row has to be in edit state before
        // SetDefaultValue is called.
        ASSERT_TRUE(page->BeginEditBody());
        page->SetDefaultValue();
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("no_public")).AsString(), QStringLiteral("N"));
    }
}

TEST_F(Order18CollateralPageTest, AnExcludingCriterionClearsAndLocksItsDiscount)
{
    const int doc = Basket(QStringLiteral("basket_code = 'B1'"));
    // The row starts as an including criterion with a discount of 15, so both the clearing and the
    // lock can be seen when its rule changes.
    Criterion(doc, 901, QStringLiteral("priority, rule, security_code, discount"), QStringLiteral("'1', 'Y', 'S18A', '15'"));
    // Open returns the base page type, while Rows belongs to the derived one. The pointer is
    // released, cast and handed to a new owner on the next line.
    auto page = static_cast<TfrmOrder18RowsPage*>(Open(QStringLiteral("18bask_2"), doc).release());
    std::unique_ptr<TfrmOrder18RowsPage> owner(page);
    TKVBBatchQuery& rows = page->Rows();
    // Declared after the page's owner and therefore destroyed before it, since the form works on a
    // dataset that belongs to the page.
    TOrder18BASKCriterionForm form;
    form.SetDataSet(&rows);
    rows.Edit();
    EXPECT_TRUE(form.DiscountEdit->isEnabled());
    rows.FieldByName(QStringLiteral("rule")).SetAsString(QStringLiteral("N"));
    // The rule was changed on the dataset and not in the form, so the form is told to look again.
    // On "N" it disables the edit and also sets the discount to null in the row.
    form.UpdateDiscountState();
    EXPECT_FALSE(form.DiscountEdit->isEnabled());
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("discount")).IsNull());
    // Going back to "Y" unlocks the edit but doesn't bring the 15 back; the user has to enter a
    // discount again.
    rows.FieldByName(QStringLiteral("rule")).SetAsString(QStringLiteral("Y"));
    form.UpdateDiscountState();
    EXPECT_TRUE(form.DiscountEdit->isEnabled());
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("discount")).IsNull()) << "unlocked empty";
    // Drops the pending edit so that the row isn't left in edit state when the page is destroyed.
    rows.Cancel();
}

TEST_F(Order18CollateralPageTest, TheCreditorsThresholdAndSwitches)
{
    const int doc = AddEditOrder(250, QStringLiteral("18C"));
    Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T18CR1')").arg(doc));
    struct Case
    {
        QString change;
        QStringList expected;
    };
    // All cases update the same order, so a change stays in force for the cases after it. That is
    // why the last one restores deponent_c, which the one before spoiled with a slash. The first
    // two mark the limit: 100 passes and 100.00001 doesn't.
    const Case cases[] = {
        {QStringLiteral("threshold = 100"), {}},
        {QStringLiteral("threshold = 100.00001"), {QStringLiteral("Значение поля \"Трешхолд\" не должно превышать 100%")}},
        {QStringLiteral("threshold = 5, deponent_c = 'T18/CR1'"),
         {QStringLiteral("В поле \"Депонент\" указаны недопустимые символы")}},
        {QStringLiteral("threshold = 5, deponent_c = 'T18CR1', basket_code = 'b1'"),
         {QStringLiteral("В поле \"Код корзины ценных бумаг по умолчанию\" указаны недопустимые символы")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(c.change).arg(doc));
        auto page = Open(QStringLiteral("18car_1"), doc);
        const QStringList errors = Check(*page, doc);
        // The expected text has to be among the results, and others may stand beside it. Where no
        // text is expected, the list must be empty.
        for (const QString& error : c.expected)
            EXPECT_TRUE(errors.contains(error)) << error.toStdString() << "\n in: " << errors.join('\n').toStdString();
        if (c.expected.isEmpty())
            EXPECT_EQ(errors, QStringList());
    }
    // The switches default to "N" where the body has none; 18car_2 hides the first.
    Exec(QStringLiteral("update order18 set keep_bad_sec = null, search_sec = null, basket_code = null, deponent_c = "
                        "'T18CR1' where doc_id = %1")
             .arg(doc));
    auto page = Open(QStringLiteral("18car_2"), doc);
    // The row is put into edit state first, as the defaults for the two null switches are written
    // into it.
    ASSERT_TRUE(page->BeginEditBody());
    page->SetDefaultValue();
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("keep_bad_sec")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("search_sec")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(page->Control(QStringLiteral("pnKeepBad"))->isHidden());
    // The temporary page lives until the end of this statement, long enough for its panel to be
    // asked. The older format still shows the switch that 18car_2 hides.
    EXPECT_FALSE(Open(QStringLiteral("18car_1"), doc)->Control(QStringLiteral("pnKeepBad"))->isHidden());
}

TEST_F(Order18CollateralPageTest, TheSelectionsSourceQuantitiesAndSecurities)
{
    // One order serves all the cases below, which is why its body and rows are reset around each
    // of them.
    const int doc = AddEditOrder(235, QStringLiteral("18G"));
    Exec(QStringLiteral("insert into order18 (doc_id) values (%1)").arg(doc));
    const QString required = QStringLiteral("Обязательное поле \"Количество / лимит подбора\" должно быть заполнено");
    struct Case
    {
        const char* what;
        QString body;
        QStringList rows; // "key, code, quantity"
        QStringList expected;
    };
    // A quantity may be missing while a sum to cover is given: 0.01 is enough, while 0 counts as
    // no sum and the row is reported. Among the three rows of the last case, 901 and 903 share
    // S18A, and the report names 903 alone.
    const Case cases[] = {
        {"an identifier and a quantity", QStringLiteral("section_id = '10000001'"),
         {QStringLiteral("901, 'S18A', '10'")}, {}},
        {"an account with its section, a sum of 0.01 and no quantity",
         QStringLiteral("dep_acc_c = 'MS0000000011', sec_c = '00000000000000001', sum_required = '0.01'"),
         {QStringLiteral("901, 'S18A', null")}, {}},
        {"a sum of 0 behaves as none", QStringLiteral("section_id = '10000001', sum_required = '0'"),
         {QStringLiteral("901, 'S18A', null")}, {required + QStringLiteral(" @ 901")}},
        {"no sum", QStringLiteral("section_id = '10000001'"), {QStringLiteral("901, 'S18A', null")},
         {required + QStringLiteral(" @ 901")}},
        {"an identifier of 7", QStringLiteral("section_id = '1000000'"), {QStringLiteral("901, 'S18A', '1'")},
         {QStringLiteral("Поле \"Идентификатор раздела счёта депо\" должно содержать строго 8 символов")}},
        {"nothing to select from", QString(), {QStringLiteral("901, 'S18A', '1'")},
         {QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо")}},
        {"the same security twice", QStringLiteral("section_id = '10000001'"),
         {QStringLiteral("901, 'S18A', '1'"), QStringLiteral("902, 'S18B', '1'"), QStringLiteral("903, 'S18A', '2'")},
         {QStringLiteral("Указано несколько записей с данной ценной бумагой @ 903")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case set. A section_id left behind would give the case with
        // nothing to select from a source, and its error would not appear.
        Exec(QStringLiteral("update order18 set section_id = null, dep_acc_c = null, sec_c = null, sum_required = "
                            "null where doc_id = %1")
                 .arg(doc));
        if (!c.body.isEmpty())
            Exec(QStringLiteral("update order18 set %1 where doc_id = %2").arg(c.body).arg(doc));
        // The row string fills the first marker with three values at once, key, security and
        // quantity, and the document id takes the fourth column.
        for (const QString& row : c.rows)
            Exec(QStringLiteral("insert into order18g_sec (order18g_sec_id, security_c, security_q, doc_id) values "
                                "(%1, %2)")
                     .arg(row)
                     .arg(doc));
        auto page = Open(QStringLiteral("18get_1"), doc);
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(Check(*page, doc), expected);
        // The next case inserts key 901 again, and rows left here would also be checked as part of
        // its selection.
        Exec(QStringLiteral("delete from order18g_sec where doc_id = %1").arg(doc));
    }
}

TEST_F(Order18CollateralPageTest, CriteriaAreSavedAfterTheBodyAndARefusedRowLeavesTheRowsAsTheyWere)
{
    const int doc = Basket(QStringLiteral("basket_code = 'B1'"));
    // Shows the body and its criteria as one text, so a single comparison covers both tables. One
    // arg call fills both places of the marker. A null security code is turned into "-", because
    // joining a null with || would make the whole row null.
    const QString rows = QStringLiteral("select concat_ws('|', (select basket_name from order18 where doc_id = %1), "
                                        "(select string_agg(priority || ':' || coalesce(security_code, '-') || ':' || "
                                        "rule, ',' order by order_markup_id) from order18m_markup where doc_id = %1))")
                             .arg(doc);
    // Changes the body and adds one criterion on a page, leaving both unsaved. The rule isn't set
    // here, so the "Y" read back later comes from the page's own handling of a new row.
    const auto addRow = [&](TfrmOrder18RowsPage& page, const QString& name) {
        // A failed assertion returns from this lambda and not from the test; gtest allows it here
        // because the lambda returns nothing.
        ASSERT_TRUE(page.BeginEditBody());
        page.tblOrder().FieldByName(QStringLiteral("basket_name")).SetAsString(name);
        TfrmCustomList& list = *page.List();
        list.AddRecordWithKeys();
        page.Rows().FieldByName(QStringLiteral("priority")).SetAsString(QStringLiteral("1"));
        page.Rows().FieldByName(QStringLiteral("security_code")).SetAsString(QStringLiteral("S18A"));
        page.Rows().Post();
        // The row was posted on the dataset directly, so the list is marked as changed by hand.
        list.SetModified(true);
    };
    {
        std::unique_ptr<TfrmOrder18RowsPage> page(
            static_cast<TfrmOrder18RowsPage*>(Open(QStringLiteral("18bask_2"), doc).release()));
        addRow(*page, QStringLiteral("Корзина"));
        EXPECT_TRUE(page->IsModified());
        // The caller holds the transaction around UpdateEdit, so the body and its rows become
        // permanent together at Commit.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    EXPECT_EQ(Column(rows), QStringLiteral("Корзина|1:S18A:Y")) << "a new criterion includes";

    // The trigger refuses inserts into the criteria table alone. The update of the body can still
    // succeed, which makes the save fail halfway, the case this part is about. The function lives
    // in the session's temporary schema.
    Exec(QStringLiteral("create function pg_temp.t18c_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t18c_refuse before insert on order18m_markup for each row "
                        "execute function pg_temp.t18c_refuse()"));
    // Taken before the second save, so it holds the name "Корзина" and the one row saved above.
    const QString before = Column(rows);
    std::unique_ptr<TfrmOrder18RowsPage> page(
        static_cast<TfrmOrder18RowsPage*>(Open(QStringLiteral("18bask_2"), doc).release()));
    addRow(*page, QStringLiteral("Другая"));
    // The exception leaves the block before Commit, and the transaction object is destroyed on the
    // way out. The comparison below then shows that the new name "Другая" was undone along with
    // the row.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(rows), before);
    // After a refused save the page must still count as changed, or the user's input could be
    // dropped without a further attempt to store it.
    EXPECT_TRUE(page->IsModified());
    Exec(QStringLiteral("drop trigger t18c_refuse on order18m_markup"));
}

// Pictures to look at: the basket with its criterion editor and the selection.
TEST_F(Order18CollateralPageTest, PicturesOfThePages)
{
    // Nothing is compared here; without a folder in the variable the test has no work and is
    // skipped.
    const QString picture = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (picture.isEmpty())
        GTEST_SKIP() << "ZELT_SCREENSHOT_DIR names no folder";
    const int basket = Basket(QStringLiteral("basket_code = 'BASKET1', basket_name = 'Корзина один'"));
    // The two rows show both kinds of criterion: one includes a security with a discount, the
    // other excludes by issuer and kind and has no discount.
    Criterion(basket, 901, QStringLiteral("priority, rule, security_code, security_isin, discount"),
              QStringLiteral("'1', 'Y', 'S18A', 'RU000A0JX0J2', '10'"));
    Criterion(basket, 902, QStringLiteral("priority, rule, issuer_code, security_type"),
              QStringLiteral("'2', 'N', 'ISS1', 'ES'"));
    {
        std::unique_ptr<TfrmOrder18RowsPage> page(
            static_cast<TfrmOrder18RowsPage*>(Open(QStringLiteral("18bask_2"), basket).release()));
        page->resize(1100, 700);
        page->Showing();
        page->grab().save(picture + QStringLiteral("/order18bask_2.png"));
        TOrder18BASKCriterionForm form;
        // The form is shown on the page's own dataset, so the picture has the values of a row
        // loaded by the page.
        form.SetDataSet(&page->Rows());
        form.resize(700, 420);
        form.grab().save(picture + QStringLiteral("/order18bask-criterion.png"));
    }
    const int selection = AddEditOrder(235, QStringLiteral("18G"));
    // The single arg fills all three places of the document id. The sum to cover is given, which
    // allows S18B to stand without a quantity.
    Exec(QStringLiteral("insert into order18 (doc_id, section_id, sum_required) values (%1, '10000001', '1500000.50');"
                        "insert into order18g_sec (order18g_sec_id, doc_id, security_c, security_q) values "
                        "(901, %1, 'S18A', '100'), (902, %1, 'S18B', null)")
             .arg(selection));
    auto page = Open(QStringLiteral("18get_1"), selection);
    page->resize(1000, 600);
    page->Showing();
    page->grab().save(picture + QStringLiteral("/order18get_1.png"));
}

} // namespace
