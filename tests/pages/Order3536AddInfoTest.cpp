// The additional parameters of the newest crediting and debiting pages on a
// copy of the chain's database: the row editor following its parameter, the
// rows weighed against the directory and each other, the list saved after the
// body and dropped with it; and 36_12's services of higher-level depositories.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/OrderOperationPages.h"
#include "pages/orders-operations/crediting/Order3536AddInfoForm.h"
#include "pages/orders-operations/crediting/Order3536AddInfoFrame.h"
#include "pages/orders-operations/crediting/Order3536AddInfoPages.h"

#include "OrderPageTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Takes the literal as UTF-8, since the values and messages passed through it hold Cyrillic
// letters and the sign "№", which a Latin-1 reading would break into several wrong characters.
QString S_AddInfo(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class Order3536AddInfoTest : public OrderPageTest
{
protected:
    // Adds five parameters to the directory and then creates the order under test, so each test
    // starts with a document whose list of parameters is still to be filled.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base's SetUp ends only that function, so it has to be
        // asked about here; otherwise the statements below would run on a fixture that was never
        // made ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Open looks its editor up in the registry, so the pages have to be registered before the
        // first test body runs.
        RegisterOrderOperationPages();
        // Each row serves a rule: T1FREE is limited to 5 characters and held to SWIFT's set,
        // T1CNTR takes a country, T1OWN has its own values with BETA out of use, T1LINK asks for
        // T1FREE and T1OLD, and T1OLD is inactive. The country RU is added only where the copy
        // lacks it, so an existing row does not disturb the setup.
        Exec(QStringLiteral(
            "insert into order35_add_param (code, item_name, f_active, param_type, f_multi, f_check_swift_symb, "
            "param_value_length, link_codes) values "
            "('T1FREE', 'Свободный', '1', '2', '0', '1', '5', null),"
            "('T1CNTR', 'Страна', '1', '3', '1', '0', '0', null),"
            "('T1OWN', 'Свои значения', '1', '1', '0', '0', '0', null),"
            "('T1LINK', 'Связанный', '1', '2', '0', '0', '0', 'T1FREE;T1OLD'),"
            "('T1OLD', 'Выведенный', '0', '2', '0', '0', '0', null);"
            "insert into order35_add_param_values (param_code, param_name, param_value, in_use) values "
            "('T1OWN', 'Свои значения', 'ALFA', 'Y'), ('T1OWN', 'Свои значения', 'BETA', 'N');"
            "insert into countries (country_code, short_name) select 'RU', 'Россия' where not exists "
            "(select 1 from countries where country_code = 'RU')"));
        docId = AddEditOrder(422, QStringLiteral("1177"));
    }

    // Makes the page by its registered id and opens it for editing on docId. The id must be known
    // to the registry, as the found editor is used at once; the result is null when the page made
    // is not a Page, so callers assert on it before use.
    template <class Page>
    std::unique_ptr<Page> Open(const char* id, const char* orderType)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), QString::fromLatin1(orderType));
        std::unique_ptr<TfrmBaseOrderView> made(
            OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(id))->Create());
        // The type is tested while the first pointer still owns the page, so on a mismatch the
        // early return destroys it.
        auto* page = dynamic_cast<Page*>(made.get());
        if (!page)
            return nullptr;
        // Ownership is given up only after the cast has succeeded and is taken again by the
        // pointer returned; both must not hold the page at once, or it would be deleted twice.
        made.release();
        // The page gets its id, parameters and index before its body is opened. It keeps only the
        // address of the fixture's store, so it must not outlive the fixture; the tests hold their
        // pages in local variables, which go first.
        page->UID = QString::fromLatin1(id);
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return std::unique_ptr<Page>(page);
    }

    // Writes a row straight into the list's data set, past the row editor, so that a test can
    // enter what the editor might alter or not offer, such as an inactive code or a country in
    // small letters. The name is filled with the code, not with the directory's name.
    static void AddRow(TOrder3536AddInfoFrame& frame, const QString& code, const QString& value)
    {
        frame.AddRecordWithKeys();
        TDataSet& rows = *frame.ds()->DataSet();
        rows.FieldByName(QStringLiteral("param_code")).SetAsString(code);
        rows.FieldByName(QStringLiteral("param_name")).SetAsString(code);
        rows.FieldByName(QStringLiteral("param_value")).SetAsString(value);
        rows.Post();
    }

    // Runs the page's check and returns the texts it left in the shared checker. Repeated texts
    // are kept, which lets a test count how often a message was given; the result of SyntaxCheck
    // itself is not looked at.
    QStringList Check(TfrmBaseOrderView& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << info.Description;
        return texts;
    }

    // Zero until SetUp has created the order; every statement and page of the tests uses this one
    // document.
    int docId = 0;
    TParamStore params;
    // The clock stands still at 16 December 2026. It is declared before the scope that refers to
    // it, since members are destroyed in reverse order and the scope must end while the clock
    // still exists; the message recorder and its scope below keep the same order.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// The rows are weighed against the directory and against each other.
TEST_F(Order3536AddInfoTest, TheListWeighsItsRows)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> rows;
        const char* fault; // empty: none of the list's
    };
    // T1FREE shows the limit: "ABCDE" has 5 characters and passes, "ABCDEF" has 6 and is refused,
    // while "AB№" has only 3 and so fails by its character alone. "RU" passes under a stored
    // length of 0, so zero sets no limit. T1LINK names T1FREE and T1OLD, but only T1FREE is
    // demanded, because T1OLD is inactive.
    const std::vector<Case> cases = {
        {"a value at the limit", {{"T1FREE", "ABCDE"}}, ""},
        {"a value above the limit", {{"T1FREE", "ABCDEF"}}, "Превышена максимальная длина значения параметра T1FREE"},
        {"a character outside SWIFT's", {{"T1FREE", "AB№"}}, "Недопустимый формат значения параметра T1FREE"},
        {"a country in capitals", {{"T1CNTR", "RU"}}, ""},
        {"a country in small letters", {{"T1CNTR", "ru"}}, "Указано недопустимое значение параметра T1CNTR"},
        {"an own value out of use still allowed", {{"T1OWN", "BETA"}}, ""},
        {"a repeated parameter",
         {{"T1FREE", "A"}, {"T1FREE", "B"}, {"T1FREE", "C"}},
         "Недопустимо многократное указание в поручении дополнительного параметра T1FREE"},
        {"a linked parameter, the inactive one not asked",
         {{"T1LINK", "X"}},
         "При указании в поручении параметра T1LINK обязательно должен быть указан параметр T1FREE"},
        {"an inactive parameter", {{"T1OLD", "X"}}, "Указан недопустимый дополнительный параметр"},
    };
    for (const Case& c : cases) {
        // All cases share one document, so its stored list is emptied before the page opens; a row
        // left there would be weighed together with the case's own and could add a repetition.
        Exec(QStringLiteral("delete from order35_36_add_info where doc_id = %1").arg(docId));
        auto page = Open<TfrmOrder35View11>("35_11", "35");
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->AddInfo().Frame(), nullptr);
        // The rows are posted to the page's data set and never saved here, so the check is seen to
        // work on what the user has entered, not on what the table holds.
        for (const auto& [code, value] : c.rows)
            AddRow(*page->AddInfo().Frame(), QString::fromLatin1(code), S_AddInfo(value));
        const QStringList faults = Check(*page);
        // This test stores no body for the order, so the check may also report the body's own
        // fields. The word picks out the list's messages; the filter minds the case, and each
        // expected text holds the word in small letters.
        const QStringList listFaults = faults.filter(QStringLiteral("параметр"));
        if (!*c.fault) {
            EXPECT_TRUE(listFaults.isEmpty()) << c.name << ": " << listFaults.join(QStringLiteral(" | ")).toStdString();
            continue;
        }
        // Exactly one message is wanted, also for the parameter given three times: a repetition is
        // reported per parameter, not per extra row.
        EXPECT_EQ(faults.count(S_AddInfo(c.fault)), 1) << c.name << ": " << faults.join(QStringLiteral(" | ")).toStdString();
    }
}

// The editor follows the parameter: another code empties the value, the same
// code keeps it; a country's value is chosen in capitals.
TEST_F(Order3536AddInfoTest, TheEditorFollowsTheParameter)
{
    auto page = Open<TfrmOrder35View11>("35_11", "35");
    ASSERT_NE(page, nullptr);
    TOrder3536AddInfoFrame& frame = *page->AddInfo().Frame();
    AddRow(frame, QStringLiteral("T1FREE"), QStringLiteral("ABC"));
    TDataSet& rows = *frame.ds()->DataSet();
    // The row is put into editing before the form is bound to it, because the form changes the
    // fields of this very row as the code is typed.
    rows.Edit();
    TOrder3536AddInfoForm form;
    form.SetDataSet(&rows);
    // T1FREE takes free text, so the form offers no list of values for it.
    EXPECT_FALSE(form.ListShown());
    // Entering the code the row already has must not count as a change; if it did, "ABC" would be
    // lost each time the user went through the field again.
    TypeIntoEdit(form.ceParamCode, QStringLiteral("T1FREE"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("param_value")).AsString(), QStringLiteral("ABC"));
    // A value belongs to its parameter: "ABC" means nothing as a country, so the change of code
    // empties it. The name now comes from the directory, where AddRow had put the bare code.
    TypeIntoEdit(form.ceParamCode, QStringLiteral("T1CNTR"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("param_value")).AsString(), QString());
    EXPECT_EQ(rows.FieldByName(QStringLiteral("param_name")).AsString(), S_AddInfo("Страна"));
    EXPECT_TRUE(form.ListShown());
    EXPECT_TRUE(form.dbcbParamDictValue->findText(QStringLiteral("RU")) >= 0);
    // The keys are sent to the line edit inside the combo box, as typing by hand would send them.
    // Small letters must come out as capitals here, since the list's check refuses "ru" as a
    // country.
    form.dbcbParamDictValue->lineEdit()->setFocus();
    QTest::keyClicks(form.dbcbParamDictValue->lineEdit(), QStringLiteral("ru"));
    EXPECT_EQ(form.dbcbParamDictValue->currentText(), QStringLiteral("RU"));
    // Leaves the editing state without keeping the half-made row, before the form and then the
    // page are destroyed.
    rows.Cancel();
}

// The rows are written after the body; a cancel drops the rows with the body.
TEST_F(Order3536AddInfoTest, TheListIsSavedAfterTheBodyAndCancelledWithIt)
{
    // Counts the stored rows of this document, so the test compares the table itself with what the
    // page shows.
    const QString count = QStringLiteral("select count(*) from order35_36_add_info where doc_id = %1").arg(docId);
    {
        // The inner block destroys the cancelled page before the second one is opened, so the save
        // below starts from a page that has seen none of these changes.
        auto page = Open<TfrmOrder35View11>("35_11", "35");
        ASSERT_NE(page, nullptr);
        // A field of the body is changed along with the list, so that the cancel has both to undo
        // and IsModified must turn false for both.
        page->tblOrder().FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("старое"));
        AddRow(*page->AddInfo().Frame(), QStringLiteral("T1FREE"), QStringLiteral("A"));
        AddRow(*page->AddInfo().Frame(), QStringLiteral("T1CNTR"), QStringLiteral("RU"));
        EXPECT_TRUE(page->IsModified());
        page->CancelEdit();
        // Nothing may reach the table before UpdateEdit, and after the cancel the page's own rows
        // must be gone too; otherwise a later save would write rows the user had dropped.
        EXPECT_EQ(Scalar(count).toInt(), 0);
        EXPECT_EQ(page->AddInfo().Frame()->Rows().size(), 0u);
        EXPECT_FALSE(page->IsModified());
    }
    auto page = Open<TfrmOrder35View11>("35_11", "35");
    ASSERT_NE(page, nullptr);
    AddRow(*page->AddInfo().Frame(), QStringLiteral("T1FREE"), QStringLiteral("A"));
    AddRow(*page->AddInfo().Frame(), QStringLiteral("T1CNTR"), QStringLiteral("RU"));
    {
        // UpdateEdit writes the body and the list inside the caller's transaction, and the caller
        // commits. Both belong in one transaction, so that a list cannot be stored without its
        // order.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    EXPECT_EQ(Scalar(count).toInt(), 2);
    // The two rows of the list stand beside exactly one body row, so the save neither left the
    // body out nor wrote it twice.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order35 where doc_id = %1").arg(docId)).toInt(), 1);
    EXPECT_FALSE(page->IsModified());
}

// Each page hands the list its own order type with the document, whatever
// order type the window was opened with.
TEST_F(Order3536AddInfoTest, EachPageHandsTheListItsOrderType)
{
    // In each case the window's order type differs from the page's own, so a page that merely
    // passed on the window's parameter would fail: "35_11" opened with "37" must still list for
    // "35".
    const struct
    {
        const char* id;
        const char* opened; // the window's order type
        const char* listed; // the list's
    } cases[] = {{"35_11", "37", "35"}, {"37_11", "35", "37"}, {"36_13", "35", "36"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The three pages are of different classes, so they are opened as their common base; the
        // list is then found by its object name among the children, since the base is all the test
        // knows of them.
        auto page = Open<TfrmBaseOrderView>(c.id, c.opened);
        ASSERT_NE(page, nullptr);
        auto* list = page->findChild<TOrder3536AddInfoFrame*>(QStringLiteral("frmOrder3536AddInfo"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->OrderType(), QString::fromLatin1(c.listed));
        page->CancelEdit();
    }
}

// 36_12: the pool identifier in SWIFT's characters, never beginning with "/"
// nor holding "//"; a section whose type is not found passes.
TEST_F(Order3536AddInfoTest, ThePoolIdentifierOfTheHigherLevelServices)
{
    struct Case
    {
        const char* pool;
        bool refused;
    };
    // "/ABC" fails by its first character and "AB//C" by the doubled slash, while the single inner
    // slash of "AB/C" is allowed. "AB№" has no slash at all and fails by its character set.
    const Case cases[] = {{"/ABC", true}, {"AB//C", true}, {"AB/C", false}, {"AB№", true}};
    for (const Case& c : cases) {
        // The body is stored anew for each case. The first arg fills every %1 with the document
        // and the second fills %2 with the identifier. The deponent, account and section are codes
        // made up to match nothing, so that no section type can be found.
        Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id, pack_reference, "
                            "deponent_c, dep_acc_c, sec_c) values (%1, '%2', 'NOSUCH', 'NOACC', 'NOSEC')")
                 .arg(docId)
                 .arg(S_AddInfo(c.pool)));
        auto page = Open<TfrmOrder36View12>("36_12", "36");
        ASSERT_NE(page, nullptr);
        const QStringList faults = Check(*page);
        EXPECT_EQ(faults.contains(S_AddInfo("Некорректное значение в поле Идентификатор пула ICSD")), c.refused)
            << c.pool;
        // Without a section type there is nothing to weigh the services against, so the message
        // about them must be absent even where the identifier itself is refused.
        EXPECT_TRUE(faults.filter(QStringLiteral("Сервисы вышестоящих депозитариев")).isEmpty()) << c.pool;
    }
}

// With the registrar given by its BIC only, the priority's messages name the BIC.
TEST_F(Order3536AddInfoTest, ThePrioritysMessagesNameTheBicWhenTheRegistrarIsGivenByIt)
{
    // The place has no person code, so its BIC is the only name a message can use. It allows no
    // additional fields and is given no priority P1, so the one order breaks two rules at once.
    Exec(QStringLiteral("insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use, "
                        "allow_additional_fields) values (91771, null, 'T177BICX', 'Место', 'Y', '0');"
                        "delete from order36 where doc_id = %1; insert into order36 (doc_id, reestr_bic, prior_ind) "
                        "values (%1, 'T177BICX', 'P1')")
             .arg(docId));
    auto page = Open<TfrmOrder36View12>("36_12", "36");
    ASSERT_NE(page, nullptr);
    const QStringList faults = Check(*page);
    EXPECT_TRUE(faults.contains(
        S_AddInfo("Для места расчетов T177BICX недопустимо заполнение поля «Приоритет исполнения поручения ICSD».")))
        << faults.join(QStringLiteral(" | ")).toStdString();
    // Both messages come together: the refusal of the field does not stop the check of its value.
    // The space at the end belongs to the text, and contains compares whole strings.
    EXPECT_TRUE(faults.contains(S_AddInfo("Указано недопустимое значение приоритета для места расчетов T177BICX ")));
}
