// The crediting and debiting orders' pages of format versions 1 to 3 and
// order 38's versions 4 and 5 on a copy of the chain's database: what the
// registry holds, the defaults, the sender's account, the pledge, the amount's
// digits, the rules of versions 2 and 3 and what 38_2 and 38_4 keep.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FieldColouring.h"
#include "editing/frames/RegistratorCode.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/PageNotFoundView.h"
#include "pages/orders-operations/OrderOperationPages.h"
#include "pages/orders-operations/crediting/CreditingPage.h"
#include "pages/orders-operations/crediting/CreditingPages.h"
#include "pages/orders-operations/crediting/Order38Page.h"

#include "OrderPageTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// The expected Cyrillic texts sit in the case tables as plain char pointers holding UTF-8, so they
// are decoded here before being compared with a QString. fromLatin1, used for the codes, would
// turn every byte of a Cyrillic letter into a character of its own.
QString S_CreditingEarly(const char* text)
{
    return QString::fromUtf8(text);
}

// Painted required: a code edit by its flag, another edit by its colour.
bool Painted_CreditingEarly(QWidget* control)
{
    // The code edit is asked first: its Required flag is the answer whatever its palette shows,
    // and the colour comparison below is reached by other widgets.
    if (auto* code = dynamic_cast<TDBCodeEdit*>(control))
        return code->Required();
    // A null control fails both casts and tests and gives false, so a control the page lacks reads
    // as not painted instead of crashing the test.
    return control && control->palette().color(QPalette::Base) == RequiredFieldColour();
}

} // namespace

// The identifiers of both families are the registration table's; the
// versions it leaves out have no page.
TEST(CreditingRegistration, TheRegisteredIdentifiersAreTheTables)
{
    // The registry is filled here before it is asked. The other tests repeat the call so that each
    // can be run alone, which means it has to stand being called several times in one process.
    RegisterOrderOperationPages();
    const TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    // The class names cannot be derived from the identifiers, which is why they are written out:
    // "35_1" gives TfrmOrder35View without a number, while "352_1" gives TfrmOrder352View1 with
    // one.
    const std::pair<const char*, const char*> table[] = {
        {"35_1", "TfrmOrder35View"},     {"35_2", "TfrmOrder35View2"},    {"35_3", "TfrmOrder35View3"},
        {"35_4", "TfrmOrder35View4"},    {"35_10", "TfrmOrder35View10"},  {"35_11", "TfrmOrder35View11"},
        {"351_1", "TfrmOrder351View"},   {"351_3", "TfrmOrder351View3"},  {"351_4", "TfrmOrder351View4"},
        {"351_7", "TfrmOrder351View7"},  {"352_1", "TfrmOrder352View1"},  {"37_1", "TfrmOrder37View"},
        {"37_2", "TfrmOrder37View2"},    {"37_3", "TfrmOrder37View3"},    {"37_10", "TfrmOrder37View10"},
        {"37_11", "TfrmOrder37View11"},  {"36_1", "TfrmOrder36View"},     {"36_2", "TfrmOrder36View2"},
        {"36_11", "TfrmOrder36View11"},  {"36_12", "TfrmOrder36View12"},  {"36_13", "TfrmOrder36View13"},
        {"362_1", "TfrmOrder362View1"},  {"3635_1", "TfrmOrder3635View1"}, {"38_1", "TfrmOrder38View"},
        {"38_2", "TfrmOrder38View2"},    {"38_4", "TfrmOrder38View4"},    {"38_5", "TfrmOrder38View5"},
        {"381_1", "TfrmOrder381View"},   {"3536_request_1", "TfrmOrder3536RequestView1"},
    };
    for (const auto& [uid, className] : table) {
        const TOrderViewClass* page = registry.FindEditor(QString::fromLatin1(uid));
        // A missing page stops the test because the next line reads ClassName through the pointer;
        // a wrong name is reported and the loop goes on to the next row.
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
    // These numbers fall between registered versions, "351_2" between "351_1" and "351_3" for
    // instance. The lookup has to give null for them and not the nearest version.
    for (const char* uid : {"351_2", "36_3", "38_3"})
        EXPECT_EQ(registry.FindEditor(QString::fromLatin1(uid)), nullptr) << uid;
}

// The fixture holds one order, docId, for the whole test. A test puts the body row it wants into
// order35 or order36 by SQL, calls Open to get a live page on it, and then reads fields, runs
// Check or CheckWithControls, or calls Save and reads the columns back.
class CreditingEarlyPagesTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // has to be asked about here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // T177DEP is the initiator that Open hands to every page. The two securities differ in
        // kvb_dcc_bridge, N against Y, which is what the 38_4 test tells apart. The mode row gives
        // way to an existing one with the same key.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T177DEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into securities (security_c, short_name, dc, isactive, kvb_dcc_bridge) values "
            "('T177OFF', 'Вне моста', 'KVB', 'Y', 'N'), ('T177ON', 'На мосту', 'KVB', 'Y', 'Y');"
            "insert into o_oper_mode (oper_mode, description) values ('T', 'Режим') on conflict do nothing;"));
        docId = AddEditOrder(422, QStringLiteral("177"));
    }

    // The page of the identifier on the order, opened and entered as the edit window does.
    template <class Page = TfrmCreditingPage>
    std::unique_ptr<Page> Open(const char* id, const char* orderType, bool readOnly = false)
    {
        // One store serves all the pages of a test, so every call writes all five values anew: a
        // page opened read-only would otherwise leave ReadOnly set for the next one. They are set
        // before the page gets the store's address.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("OrderType"), QString::fromLatin1(orderType));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T177DEP"));
        const QString uid = QString::fromLatin1(id);
        // The result of FindEditor is used at once, so the identifier has to be registered before
        // Open is called.
        std::unique_ptr<TfrmBaseOrderView> made(OrderEditorFactoryRegistry().FindEditor(uid)->Create());
        // A page of another class than the caller named gives null. At that point the base pointer
        // still owns it and deletes it on return.
        auto* page = dynamic_cast<Page*>(made.get());
        if (!page)
            return nullptr;
        // Ownership leaves the base pointer only after the cast has succeeded and is taken up by
        // the typed pointer returned at the end, so the page has one owner and is deleted once.
        made.release();
        page->UID = uid;
        page->DocParamStore = &params;
        page->PageIndex = 1;
        // The identifier, the parameters and the page index are in place before the body is
        // opened, and the body is opened before the page is entered. The tests of defaults look at
        // the result of both calls together.
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return std::unique_ptr<Page>(page);
    }

    // Gives the descriptions the page's syntax check has left in the shared checker. Warnings come
    // in the same list as errors: the bridge warning of 38_4 is looked for here.
    QStringList Check(TfrmBaseOrderView& page)
    {
        // The checker is shared and keeps its list between calls. Starting a new round keeps an
        // earlier result out: in the 38_4 test a case that warns is followed by three that must
        // not.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << info.Description;
        return texts;
    }

    // The errors with their controls' names.
    QStringList CheckWithControls(TfrmBaseOrderView& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            // Entries of the list are looked at by their real class. One that is not a
            // TDefaultErrorInfo, or that names no control, is kept with a null control and is not
            // left out.
            const auto* withControls = dynamic_cast<const TDefaultErrorInfo*>(&info);
            // When a fault names several controls the first one stands for it.
            QWidget* control = withControls && !withControls->ResponsibleControls().isEmpty()
                                   ? withControls->ResponsibleControls().front().data()
                                   : nullptr;
            // The mark is added even without a control, so an expected text then ends in a bare "
            // @"; with a control it ends as in " @edCURR_CODE". Expected faults in the tables must
            // be written in this form.
            texts << info.Description + QStringLiteral(" @") + (control ? control->objectName() : QString());
        }
        return texts;
    }

    // Writes the page's edits inside one transaction and commits it. The tests then read the
    // columns back by SQL, so they see what reached the table and not what the page still holds in
    // memory.
    void Save(TfrmBaseOrderView& page)
    {
        TBatchTransaction transaction(db());
        page.UpdateEdit();
        transaction.Commit();
    }

    // Zero until SetUp has added the order.
    int docId = 0;
    // The pages keep the address of this store. They are local to the test bodies and are
    // destroyed before the fixture, so the address stays valid for them.
    TParamStore params;
    // Time stands at 16 December 2026, 10:00, for the length of a test, so nothing depends on the
    // day it is run.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    // Members are built in the order they are declared and destroyed in reverse, so the clock must
    // stand before the scope that refers to it. The message service and its scope below follow the
    // same order.
    ScopedClock clockScope{clock};
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// Every row of the unit's table makes its page, of the class it names, grown from its base.
TEST_F(CreditingEarlyPagesTest, EveryRowOfTheTableMakesItsPage)
{
    RegisterOrderOperationPages();
    // The loop runs over the unit's own table, so a row added there is covered without a change
    // here. The page is created and not opened, hence no parameters and no order are needed.
    for (const TCreditingRegistration& row : CreditingRegistrations()) {
        std::unique_ptr<TfrmBaseOrderView> page(OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(row.id))->Create());
        ASSERT_NE(page, nullptr) << row.id;
        // The name comes from the meta-object, so a page class without Q_OBJECT would answer with
        // its base's name and fail here.
        EXPECT_STREQ(page->metaObject()->className(), row.pageClass) << row.id;
        EXPECT_TRUE(page->inherits(row.base)) << row.id << " grows from " << row.base;
    }
}

// A new order takes the initiator as participant where its order allows, and
// the bridge's registrar where its order asks for it.
TEST_F(CreditingEarlyPagesTest, NewOrdersTakeTheirDefaults)
{
    RegisterOrderOperationPages();
    struct Case
    {
        const char* id;
        const char* orderType;
        const char* table;
        const char* deponent;
        const char* registrar;
    };
    // 36_1 and 35_1 take the initiator and no registrar, 381_1 takes the registrar and no
    // participant, and the rest take both. The order type of 381_1 is written with a slash,
    // "38/1".
    const Case cases[] = {
        {"35_1", "35", "order35", "T177DEP", ""},
        {"37_1", "37", "order35", "T177DEP", "MC0079900000"},
        {"37_3", "37", "order35", "T177DEP", "MC0079900000"},
        {"36_1", "36", "order36", "T177DEP", ""},
        {"38_1", "38", "order36", "T177DEP", "MC0079900000"},
        {"381_1", "38/1", "order36", "", "MC0079900000"},
    };
    for (const Case& c : cases) {
        // All cases share one order number, so a row left by the case before would be opened in
        // place of a new one. Both tables are cleared because the cases pass from order35 to
        // order36. The single arg fills both %1 marks.
        Exec(QStringLiteral("delete from order35 where doc_id = %1; delete from order36 where doc_id = %1").arg(docId));
        auto page = Open(c.id, c.orderType);
        ASSERT_NE(page, nullptr) << c.id;
        // Where nothing is expected the table has "", which QString compares equal to a null
        // string, so an empty field and a NULL one both pass.
        EXPECT_EQ(page->BodyText(QStringLiteral("deponent_c")), QString::fromLatin1(c.deponent)) << c.id;
        EXPECT_EQ(page->BodyText(QStringLiteral("reestr_cod")), QString::fromLatin1(c.registrar)) << c.id;
    }
}

// 37_2: a BIC of the settlement place typed before the page is entered: no registrar beside it.
TEST_F(CreditingEarlyPagesTest, ABicTypedBeforeEntryLeavesTheRegistrarEmpty)
{
    RegisterOrderOperationPages();
    // The body row exists before the page is opened and carries just the BIC, with no participant
    // and no registrar.
    Exec(QStringLiteral("insert into order35 (doc_id, reestr_bic) values (%1, 'MICEXRUMM')").arg(docId));
    auto page = Open("37_2", "37");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->BodyText(QStringLiteral("reestr_cod")), QString());
    // The participant is still filled in, so its default does not depend on the row being new: the
    // BIC holds back the registrar alone.
    EXPECT_EQ(page->BodyText(QStringLiteral("deponent_c")), QStringLiteral("T177DEP"));
}

// The sender's single account fills an empty account; two accounts or one given leave it.
TEST_F(CreditingEarlyPagesTest, TheSendersSingleAccountFillsAnEmptyAccount)
{
    RegisterOrderOperationPages();
    // T177ONE has the one account ACC1; T177TWO has ACC2 and ACC3, so no single account can be
    // picked for it.
    Exec(QStringLiteral(
        "insert into contragents (contragent_id, person_code, name) values (91771, 'T177ONE', 'Один счет'), "
        "(91772, 'T177TWO', 'Два счета');"
        "insert into contragentaccounts (contragent_acc_id, person_code, contragent_id, account_code) values "
        "(91771, 'T177ONE', 91771, 'ACC1'), (91772, 'T177TWO', 91772, 'ACC2'), (91773, 'T177TWO', 91772, 'ACC3')"));
    struct Case
    {
        const char* sender;
        const char* stored;
        const char* account;
        const char* name;
    };
    // The sender's name is looked up apart from the account: T177TWO gets its name while the
    // account stays empty, and an account already GIVEN is kept while the name is filled beside
    // it.
    const Case cases[] = {
        {"T177ONE", "", "ACC1", "Один счет"},
        {"T177TWO", "", "", "Два счета"},
        {"T177ONE", "GIVEN", "GIVEN", "Один счет"},
        // A typed code with an apostrophe finds nothing and breaks nothing.
        {"T177'X", "", "", ""},
    };
    for (const Case& c : cases) {
        Exec(QStringLiteral("delete from order35 where doc_id = %1").arg(docId));
        // An empty stored value means no body row at all, so those cases start from a new order
        // and not from a row with a blank account.
        if (*c.stored)
            Exec(QStringLiteral("insert into order35 (doc_id, sr_acc_c) values (%1, '%2')").arg(docId).arg(
                QLatin1String(c.stored)));
        auto page = Open("35_1", "35");
        ASSERT_NE(page, nullptr);
        // The code goes in through the edit, as a user would type it, so that it is the page's
        // reaction to the edit that fills the account and the name.
        TypeIntoEdit(page->Control(QStringLiteral("edSENDER_COD")), QString::fromLatin1(c.sender));
        EXPECT_EQ(page->BodyText(QStringLiteral("sr_acc_c")), QString::fromLatin1(c.account)) << c.sender << c.stored;
        EXPECT_EQ(page->BodyText(QStringLiteral("full_name")), S_CreditingEarly(c.name)) << c.sender;
    }
}

// The pledge question answers "not encumbered" for an empty or "N" value and stores "N".
TEST_F(CreditingEarlyPagesTest, AnUnansweredPledgeShowsNotEncumberedAndIsStoredAsN)
{
    RegisterOrderOperationPages();
    // The values are pieces of SQL pasted into the insert as they are, which is why N carries its
    // own quotes and null has none.
    for (const char* stored : {"null", "'N'"}) {
        Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id, promise_ch) values "
                            "(%1, %2)")
                 .arg(docId)
                 .arg(QLatin1String(stored)));
        auto page = Open("36_1", "36");
        ASSERT_NE(page, nullptr);
        auto* promise = page->Control<TDBRadioGroup>(QStringLiteral("rgPROMISE"));
        ASSERT_NE(promise, nullptr);
        EXPECT_EQ(promise->Value(), QStringLiteral("N")) << stored;
        // The children come in the order they were added, so the first button is the answer "N" is
        // expected to show.
        EXPECT_EQ(promise->findChildren<QAbstractButton*>().front()->text(),
                  QStringLiteral("Не обременены никакими обязательствами"));
        // Nothing is clicked before the save. In the null case the column must still become N, so
        // the answer shown has to be written and not merely displayed.
        Save(*page);
        EXPECT_EQ(Scalar(QStringLiteral("select promise_ch from order36 where doc_id = %1").arg(docId)).toString(),
                  QStringLiteral("N"))
            << stored;
    }
}

// The amount takes thirteen digits before the separator and two after it.
TEST_F(CreditingEarlyPagesTest, TheAmountKeepsItsDigits)
{
    RegisterOrderOperationPages();
    auto page = Open("35_1", "35");
    ASSERT_NE(page, nullptr);
    // findChild looks among the children and never at the widget itself, so the amount's control
    // is tried first as a holder of a line edit and then as the line edit.
    auto* line = page->Control(QStringLiteral("edSEC_PRICE"))->findChild<QLineEdit*>();
    if (!line)
        line = dynamic_cast<QLineEdit*>(page->Control(QStringLiteral("edSEC_PRICE")));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->clear();
    // The digits are sent as key presses because setText would pass by the edit's validator and
    // prove nothing about what a user can enter.
    QTest::keyClicks(line, QStringLiteral("1234567890123"));
    EXPECT_EQ(line->text(), QStringLiteral("1234567890123"));
    // The fourteenth digit is refused and the thirteen before it stay as they were.
    QTest::keyClicks(line, QStringLiteral("4"));
    EXPECT_EQ(line->text(), QStringLiteral("1234567890123"));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("1,234"));
    // Five keys are pressed and four characters stay: the 1, the separator and two digits. The
    // length is compared and not the text, so either separator sign is accepted.
    EXPECT_EQ(line->text().size(), 4) << line->text().toStdString();
}

// The rules of versions 2 and 3 on the page: the first fault, its exact text and its control.
TEST_F(CreditingEarlyPagesTest, VersionsTwoAndThreeReportTheirFaultsOnTheirControls)
{
    RegisterOrderOperationPages();
    struct Case
    {
        const char* id;
        const char* orderType;
        const char* body; // columns = values of order35
        const char* fault;
    };
    // The body is the SET list of an update, and the fault is the text followed by " @" and the
    // control's name. The two [Оплата перевода получателем] rows are opposites: 351_3 refuses N,
    // 37_3 refuses Y, and neither names a control.
    const Case cases[] = {
        {"35_2", "35", "reestr_cod = 'R1', reestr_bic = 'MICEXRUMM'",
         "Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут быть заполнены одновременно "
         "@edREESTR_COD"},
        {"37_2", "37", "reestr_cod = null, reestr_bic = null",
         "Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут быть пустыми одновременно "
         "@edREESTR_COD"},
        {"351_3", "35/1", "reestr_cod = 'R1', reciv_payment = 'N'",
         "Параметр [Оплата перевода получателем] должен быть установлен @"},
        {"37_3", "37", "reestr_cod = 'R1', reciv_payment = 'Y'",
         "Параметр [Оплата перевода получателем] не должен быть установлен @"},
        {"35_3", "35", "reestr_cod = 'R1', sec_price = 100, curr_code = null",
         "\"Сумма (цена) сделки\" и \"Валюта сделки\" должны заполняться одновременно @edCURR_CODE"},
    };
    for (const Case& c : cases) {
        // The bare row is inserted first so that each case can be written as a SET list naming
        // just the columns it cares about.
        Exec(QStringLiteral("delete from order35 where doc_id = %1; insert into order35 (doc_id) values (%1);"
                            "update order35 set %2 where doc_id = %1")
                 .arg(docId)
                 .arg(QLatin1String(c.body)));
        auto page = Open(c.id, c.orderType);
        ASSERT_NE(page, nullptr) << c.id;
        // The registrar the order took by default, taken away by the user.
        if (QLatin1String(c.id) == QLatin1String("37_2"))
            page->tblOrder().FieldByName(QStringLiteral("reestr_cod")).Clear();
        const QStringList faults = CheckWithControls(*page);
        // The list is searched for the fault, so other faults on a sparsely filled order do not
        // matter; they are printed when the search fails.
        EXPECT_TRUE(faults.contains(S_CreditingEarly(c.fault)))
            << c.id << ": " << faults.join(QStringLiteral(" | ")).toStdString();
        // The colours are looked at after the check has run. The amount is filled and still
        // painted, since the rule joins the two fields.
        if (QLatin1String(c.id) == QLatin1String("35_3")) {
            // The amount without its currency paints both required.
            EXPECT_TRUE(Painted_CreditingEarly(page->Control(QStringLiteral("edSEC_PRICE"))));
            EXPECT_TRUE(Painted_CreditingEarly(page->Control(QStringLiteral("edCURR_CODE"))));
        }
    }
}

// A stored mode of execution is dropped from an editable order, with a word to
// the user; a read-only order keeps it.
TEST_F(CreditingEarlyPagesTest, AStoredModeOfExecutionIsDroppedFromAnEditableOrderOnly)
{
    RegisterOrderOperationPages();
    const QString told = S_CreditingEarly(
        "Значение поля \"Режим исполнения операции\" было приведено\nв соответствие с действующим порядком");
    for (const bool readOnly : {false, true}) {
        Exec(QStringLiteral("delete from order35 where doc_id = %1; insert into order35 (doc_id, oper_mode) values "
                            "(%1, 'T')")
                 .arg(docId));
        // The recorder gathers messages through the whole test. Counting from here keeps the
        // message of the editable pass out of the read-only pass, which expects none.
        const int before = int(messages.Texts().size());
        auto page = Open("35_3", "35", readOnly);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->BodyText(QStringLiteral("oper_mode")), readOnly ? QStringLiteral("T") : QString());
        EXPECT_EQ(messages.Texts().mid(before).contains(told), !readOnly) << readOnly;
        // Dropping the mode counts as a change of the order although the user has typed nothing.
        EXPECT_EQ(page->IsModified(), !readOnly);
        // The mode is chosen in a box of the directory's modes by their descriptions, and not by the user here.
        auto* mode = page->Control<TDBComboBox>(QStringLiteral("DBLookupComboBox1"));
        ASSERT_NE(mode, nullptr);
        EXPECT_FALSE(mode->isEnabled());
        // findText gives -1 for a text the box lacks, so the directory's modes must be loaded even
        // into a closed box. That is how the stored T can be shown as its description.
        EXPECT_GE(mode->findText(QStringLiteral("Режим")), 0);
        EXPECT_EQ(mode->currentText(), readOnly ? QStringLiteral("Режим") : QString());
    }
    // The debiting orders' box is shown and closed the same way.
    Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id, oper_mode) values "
                        "(%1, 'T')")
             .arg(docId));
    // The page is opened read-only so that the stored mode is there to be shown.
    auto debiting = Open("36_2", "36", true);
    ASSERT_NE(debiting, nullptr);
    auto* mode = debiting->Control<TDBComboBox>(QStringLiteral("DBLookupComboBox1"));
    ASSERT_NE(mode, nullptr);
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(mode->currentText(), QStringLiteral("Режим"));
}

// 38_2 keeps no receiver's document, place or execution: those columns are NULL after a save.
TEST_F(CreditingEarlyPagesTest, Order38InVersionTwoSavesNullInTheColumnsItDoesNotShow)
{
    RegisterOrderOperationPages();
    // Every column the version does not show is given a value beforehand; otherwise a NULL after
    // the save would prove nothing.
    Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id, recv_num, recv_part, "
                        "recv_date, recv_organ, reestr_bic, oper_date, need_cvit, oper_mode) values (%1, '1', '2', "
                        "date '2020-01-01', 'ОВД', 'MICEXRUMM', date '2026-12-01', 'Y', 'T')")
             .arg(docId));
    auto page = Open("38_2", "38");
    ASSERT_NE(page, nullptr);
    page->tblOrder().FieldByName(QStringLiteral("recv_name")).SetAsString(QStringLiteral("Паспорт"));
    Save(*page);
    // concat_ws skips NULLs but keeps empty strings, so the name alone means the other eight
    // columns are NULL. An empty string in one of them would leave a slash, as in "Паспорт/".
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('/', recv_name, recv_num, recv_part, recv_date, recv_organ, "
                                    "reestr_bic, oper_date, need_cvit, oper_mode) from order36 where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("Паспорт"));
}

// 38_4: the bridge's registrar, fixed; no counter order; the warning of a
// security off the bridge only for that registrar and a known security.
TEST_F(CreditingEarlyPagesTest, Order38InVersionFourKeepsTheBridgesRegistrar)
{
    RegisterOrderOperationPages();
    Exec(QStringLiteral("delete from order36 where doc_id = %1; insert into order36 (doc_id, need_cvit) values "
                        "(%1, 'Y')")
             .arg(docId));
    // The page's own class is asked for because RegistrarCode and FrameRegistratorCode are read
    // from it below.
    auto page = Open<TfrmOrder38View4>("38_4", "38");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->RegistrarCode(), QStringLiteral("MC0079900000"));
    // The stored Y is already gone from the field after opening, before any save.
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("need_cvit")).IsNull());
    auto* cvit = page->Control<QCheckBox>(QStringLiteral("cbNeedCvit"));
    ASSERT_NE(cvit, nullptr);
    EXPECT_FALSE(cvit->isEnabled());
    EXPECT_FALSE(cvit->isChecked());
    // Either way of closing the edit counts as fixed: disabled, or enabled and read-only.
    EXPECT_TRUE(!page->FrameRegistratorCode->edReestrCode->isEnabled() || page->FrameRegistratorCode->edReestrCode->ReadOnly());
    const QString warning = S_CreditingEarly("Указанный код ценной бумаги не участвует в операциях по мосту КВБ-ДКК. "
                                             "Рекомендуем обновить справочник «Ценные бумаги»");
    struct Case
    {
        const char* registrar;
        const char* security;
        bool warned;
    };
    // T177NONE is not in the directory, so it gives no warning. R1 with T177OFF shows that the
    // security alone is not enough.
    const Case cases[] = {
        {"MC0079900000", "T177OFF", true},
        {"MC0079900000", "T177ON", false},
        {"MC0079900000", "T177NONE", false},
        {"R1", "T177OFF", false},
    };
    for (const Case& c : cases) {
        // The registrar is written straight into the field because the edit is closed to typing in
        // this version.
        page->tblOrder().FieldByName(QStringLiteral("reestr_cod")).SetAsString(QString::fromLatin1(c.registrar));
        page->tblOrder().FieldByName(QStringLiteral("security_c")).SetAsString(QString::fromLatin1(c.security));
        EXPECT_EQ(Check(*page).contains(warning), c.warned) << c.registrar << " " << c.security;
    }
}

// The pages laid out: each shows its blocks with their controls; with
// ZELT_SCREENSHOT_DIR set their pictures are kept there to be looked at.
TEST_F(CreditingEarlyPagesTest, ThePagesAreLaidOut)
{
    RegisterOrderOperationPages();
    const std::pair<const char*, const char*> pages[] = {{"35_3", "35"}, {"36_2", "36"}, {"38_4", "38"}, {"37_11", "37"}};
    for (const auto& [id, orderType] : pages) {
        auto page = Open<TfrmBaseOrderView>(id, orderType);
        ASSERT_NE(page, nullptr) << id;
        // The width is fixed, and the height is the larger of 700 and what the page asks for, so a
        // tall page is not cut off in its picture.
        page->resize(900, qMax(700, page->sizeHint().height()));
        page->show();
        // The pending layout and paint events are handled before the picture is taken.
        QApplication::processEvents();
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        // Saving does not create the folder, so one that does not exist fails the test. Without
        // the variable no picture is taken.
        if (!folder.isEmpty())
            EXPECT_TRUE(page->grab().save(QStringLiteral("%1/crediting-%2.png").arg(folder, QLatin1String(id))));
        page->hide();
    }
}
