// The plain account orders' pages on a copy of the chain's database: the
// depo account order (02) and the trustee's account order (91) take the
// initiator as their depositor only for a new order, offer the chosen
// depositor's accounts and refuse an account whose check character is wrong;
// the order cancelling an earlier one (70) looks its operation up among the
// active descriptors and leaves the registration number to the descriptor's
// rules; the trading-system participant's questionnaire (04) stores its choice
// and fields.
#include "pages/orders-accounts/AccountOrderPages.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbPgQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/DepAccSec.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderTabLines.h"
#include "pages/orders-accounts/Order901Page.h"
#include "pages/orders-accounts/OrderTabsPage.h"

#include "OrderPageTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Each test inserts its own descriptor, adds an order to it, opens the page through Open and
// changes fields in the page's dataset or controls. What it then compares is the dataset value,
// the texts the syntax checker reported or the row saved in the body table. Rows a page should
// find as stored must be inserted before Open, because the page reads its body there.
class AccountOrderPagesTest : public OrderPageTest
{
protected:
    // The persons and accounts are chosen for the lookups: AODEP1 owns two accounts, AODEP2 owns
    // one and the initiator AOINIT owns none. A new account for one of them changes the lists the
    // tests compare.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked about here, or the inserts would run without the base's preparation.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, "
                            "is_entrustor) values "
                            "('AODEP1', 'Депонент один', 'Y', 'Y', 'Y'), ('AODEP2', 'Депонент "
                            "два', 'Y', 'Y', 'Y'), "
                            "('AOINIT', 'Инициатор', 'Y', 'Y', 'Y');"
                            "insert into accounts (account_code, person_code) values "
                            "('MS0000000011', 'AODEP1'), ('MS0000000022', 'AODEP1'), "
                            "('MS0000000033', 'AODEP2')"));
    }

    // A picture of the page to look at, when asked for.
    static void Picture(QWidget& page, const char* name)
    {
        // An unset variable reads as an empty string, so an ordinary run writes no picture. The
        // result of the save is not looked at and cannot change the outcome of a test.
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        page.resize(900, 600);
        page.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    // A descriptor of the order type over the body table, active or not; its id.
    int AddDescriptor(int id, const QString& type, const QString& table, bool active = true)
    {
        // The code may already be there, from the database copy or from an earlier call: the
        // registration number test adds type 70 twice, under 9051 and 9052. The descriptor insert
        // below has no such clause, so the ids must differ between calls.
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) "
                            "values ('%1', 'Поручение %1') "
                            "on conflict do nothing")
                 .arg(type));
        // The id fills %1 first; the call with three strings then fills %2, %3 and %4 in one pass,
        // so a percent sign inside one value is not taken for another place.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, "
                            "order_type_id, body_table, isactive) "
                            "values (%1, '%2', '%3', '%4')")
                 .arg(id)
                 .arg(type, table, active ? QStringLiteral("Y") : QStringLiteral("N")));
        return id;
    }

    // The parameters are filled before the page is built, then the page gets the store, its index
    // and document, opens the body and is entered, in that order. The order row must exist
    // already, since its descriptor is read from orders. The page class is a template argument for
    // the tests that need members of a particular page.
    template <class Page = TfrmDescribedPage>
    std::unique_ptr<Page> Open(const char* id, int doc)
    {
        // One store serves all pages of a test, so a second Open overwrites the document number
        // that a page still open also sees. Finish with the first page before opening the next.
        params.SetPBNI(QStringLiteral("DocID"), doc);
        params.SetPBNI(QStringLiteral("OrderDescID"),
            Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(doc)).toInt());
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        // Defaults are asked for on stored orders too. That is what makes the reopened order's
        // test meaningful: its depositor has to survive although defaults are switched on.
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("AOINIT"));
        auto page = std::make_unique<Page>(AccountOrderDescription(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->DocID = doc;
        page->OpenBodyOrder(doc);
        page->OnPageEnter();
        return page;
    }

    // This reads the page's dataset and not the table, so changes that have not been saved are
    // seen as well.
    static QString Field(TfrmDescribedPage& page, const char* column)
    {
        return page.tblOrder().FieldByName(QString::fromLatin1(column)).AsString();
    }

    // Starts a new checking run, lets the page check itself and returns the reported texts without
    // their tail. The tail begins at the first space followed by an at sign, so "Text @edit"
    // becomes "Text", and a text without one is returned whole.
    QStringList Checked(TfrmDescribedPage& page, int doc)
    {
        // The same checker serves one call after another, in loops and twice on one page, so a run
        // has to be begun before the page adds its errors.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(doc);
        QStringList texts;
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    // The control the error of the text points at.
    static QWidget* ControlOf(const QString& text)
    {
        // The description must equal the text exactly. Errors of another info class or without
        // controls are passed over, and the first control of the first match is returned, or null
        // when nothing matches.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            if (const auto* shown = dynamic_cast<const TDefaultErrorInfo*>(&info);
                shown && info.Description == text && !shown->ResponsibleControls().isEmpty())
                return shown->ResponsibleControls().front();
        return nullptr;
    }

    // Sends the focus event straight to the widget, so the window need not be active. In a code
    // edit the inner edit receives it. Tests call this after changing the depositor and before
    // reading the account lookup, as a user would enter the field.
    static void Enter(QWidget* edit)
    {
        QWidget* target = edit;
        if (auto* code = dynamic_cast<TCodeEdit*>(edit))
            target = code->Edit();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(target, &in);
    }

    // The codes a code edit's lookup finds, run as its dialog runs it.
    QStringList Offered(TDBCodeEdit& edit)
    {
        // The dataset is closed first, so that the rows come from the statement as it stands now
        // and not from an earlier opening. The codes are returned in the order of the rows.
        QStringList codes;
        TDataSet* rows = edit.DictionarySQL();
        rows->Close();
        edit.DictionarySQLOpen();
        // A lookup that did not open must not look like one that found nothing. The apostrophe
        // case expects an empty list, and this marker makes a statement that failed to open break
        // that expectation.
        if (!rows->Active())
            return {QStringLiteral("(not opened)")};
        for (rows->First(); !rows->Eof(); rows->Next())
            codes << rows->FieldByName(edit.FieldCode()).AsString();
        return codes;
    }

    // Pages keep a pointer to this store. As a member of the fixture it outlives the pages, which
    // are local to the test bodies.
    TParamStore params;
};

// The depositor's place on each page: 02 its code edit, 91 the frame's.
struct DepositorPage
{
    const char* id;
    const char* type;
    const char* table;
};
// The loops over this table raise the descriptor number once a row, so in the first test 9002
// stands for type 02 and 9003 for type 91.
const DepositorPage kDepositorPages[] = {{"02_1", "02", "order02"}, {"91_1", "91", "order91"}};

// The frame is tried first; a page without it falls through to its own edit. The tests can
// therefore run the same steps on both pages.
TDBCodeEdit* DepositorEdit(TfrmDescribedPage& page)
{
    if (auto* frame = page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec")))
        return frame->ceDeponent;
    return page.Control<TDBCodeEdit>(QStringLiteral("edDeponentC"));
}

TDBCodeEdit* AccountEdit(TfrmDescribedPage& page)
{
    if (auto* frame = page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec")))
        return frame->ceAccount;
    return page.Control<TDBCodeEdit>(QStringLiteral("edDepoAccC"));
}

// The fresh order has no body row, so its depositor comes from the Initiator parameter. The second
// order gets a row with AODEP2 before it is opened and must still show AODEP2, not AOINIT.
TEST_F(AccountOrderPagesTest, ANewOrderTakesTheInitiatorAndAReopenedOneKeepsItsDepositor)
{
    int descriptor = 9002;
    for (const DepositorPage& p : kDepositorPages) {
        SCOPED_TRACE(p.id);
        AddDescriptor(descriptor, QString::fromLatin1(p.type), QString::fromLatin1(p.table));
        const int fresh = AddEditOrder(descriptor, QStringLiteral("1"));
        auto page = Open(p.id, fresh);
        EXPECT_EQ(Field(*page, "DEPONENT_C"), QStringLiteral("AOINIT"));
        // The field and the edit are compared separately, because a default could reach the
        // dataset without being shown in the control.
        EXPECT_EQ(DepositorEdit(*page)->Text(), QStringLiteral("AOINIT"));

        const int stored = AddEditOrder(descriptor, QStringLiteral("2"));
        Exec(QStringLiteral("insert into %1 (doc_id, deponent_c) values (%2, 'AODEP2')")
                 .arg(QString::fromLatin1(p.table))
                 .arg(stored));
        auto reopened = Open(p.id, stored);
        EXPECT_EQ(Field(*reopened, "DEPONENT_C"), QStringLiteral("AODEP2"));
        ++descriptor;
    }
}

TEST_F(AccountOrderPagesTest, TheAccountLookupOffersOnlyTheChosenDepositorsAccounts)
{
    int descriptor = 9012;
    for (const DepositorPage& p : kDepositorPages) {
        SCOPED_TRACE(p.id);
        AddDescriptor(descriptor, QString::fromLatin1(p.type), QString::fromLatin1(p.table));
        // The number is raised after its use here, so the descriptor just added and this order
        // share it: 9012 on the first pass, 9013 on the second.
        auto page = Open(p.id, AddEditOrder(descriptor++, QStringLiteral("1")));
        page->tblOrder().FieldByName(QStringLiteral("DEPONENT_C")).SetAsString(QStringLiteral("AODEP1"));
        Enter(AccountEdit(*page));
        // List equality also compares the order. MS0000000033 belongs to AODEP2, and its presence
        // would fail the comparison.
        EXPECT_EQ(Offered(*AccountEdit(*page)),
            (QStringList{QStringLiteral("MS0000000011"), QStringLiteral("MS0000000022")}));
        // A code with an apostrophe is a value, never statement text.
        page->tblOrder().FieldByName(QStringLiteral("DEPONENT_C")).SetAsString(QStringLiteral("AO'DEP"));
        Enter(AccountEdit(*page));
        EXPECT_TRUE(Offered(*AccountEdit(*page)).isEmpty());
    }
    // Descriptor 9012 was added by the first pass of the loop for type 02, so it is used again
    // here and not inserted a second time.
    auto page = Open("02_1", AddEditOrder(9012, QStringLiteral("3")));
    page->tblOrder().FieldByName(QStringLiteral("DEPONENT_C")).SetAsString(QStringLiteral("AODEP2"));
    Enter(AccountEdit(*page));
    EXPECT_EQ(AccountEdit(*page)->CaptionDialog, QStringLiteral("Счета депонента AODEP2"));
}

// MS0000000021 differs from the good MS0000000011 in one digit, which is enough to make the check
// character wrong. The descriptors added here get no rows in order_checks, so nothing requires the
// account and an empty one must pass without an error.
TEST_F(AccountOrderPagesTest, AnAccountWithAWrongCheckCharacterFailsAndAnEmptyOneIsLeftToTheDescriptor)
{
    struct Case
    {
        const char* account;
        bool fails;
    };
    // A lower-case prefix is not typed: the account's edit turns typed letters
    // into capitals.
    const Case cases[] = {{"MS0000000011", false}, {"MS0000000021", true}, {"", false}};
    int descriptor = 9022;
    for (const DepositorPage& p : kDepositorPages) {
        AddDescriptor(descriptor, QString::fromLatin1(p.type), QString::fromLatin1(p.table));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << p.id << " '" << c.account << "'");
            const int doc = AddEditOrder(descriptor, QStringLiteral("1"));
            auto page = Open(p.id, doc);
            page->tblOrder().FieldByName(QStringLiteral("DEPO_ACC_C")).SetAsString(QString::fromLatin1(c.account));
            const QStringList texts = Checked(*page, doc);
            // The expected text quotes the account itself, so an error about another field or
            // another account is not counted.
            const QString fault = QStringLiteral("Неверно указан счет депо \"%1\"").arg(QString::fromLatin1(c.account));
            EXPECT_EQ(texts.filter(fault).size(), c.fails ? 1 : 0) << texts.join(QLatin1Char('\n')).toStdString();
            // The overall result is compared as well: in the two passing cases no other rule may
            // raise the run to an error either.
            EXPECT_EQ(OrderSyntaxChecker().CheckResult() == etError, c.fails);
            // Nothing is saved in this test, so the edit is given up before the page goes and the
            // next case adds its own order.
            page->CancelEdit();
        }
        ++descriptor;
    }
}

TEST_F(AccountOrderPagesTest, TheTrusteeFrameNamesItsPartsAndSavesThemWithTheBasis)
{
    AddDescriptor(9031, QStringLiteral("91"), QStringLiteral("order91"));
    const int doc = AddEditOrder(9031, QStringLiteral("1"));
    auto page = Open("91_1", doc);
    auto* frame = page->Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"));
    // The frame is dereferenced right below, so a missing one must end the test here.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->lbDep->text(), QStringLiteral("Депонента"));
    EXPECT_EQ(frame->lbAcc->text(), QStringLiteral("Счет депо"));
    EXPECT_EQ(frame->lbSec->text(), QStringLiteral("Раздел счета депо"));
    EXPECT_EQ(frame->ceDeponent->CaptionDialog, QStringLiteral("Филиалы и доверители"));
    page->tblOrder().FieldByName(QStringLiteral("DEPO_ACC_C")).SetAsString(QStringLiteral("MS0000000011"));
    page->tblOrder().FieldByName(QStringLiteral("SECTION_CO")).SetAsString(QStringLiteral("00000000000000001"));
    page->tblOrder().FieldByName(QStringLiteral("BASE_ON")).SetAsString(QStringLiteral("Договор"));
    page->UpdateEdit();
    // The test does not set the depositor, so AOINIT in the result shows that the default is saved
    // along with the typed fields. Joining with || gives NULL if one part is NULL, so a single
    // lost column fails the whole comparison.
    EXPECT_EQ(Scalar(QStringLiteral("select deponent_c || '/' || depo_acc_c || "
                                    "'/' || section_co || '/' || base_on "
                                    "from order91 where doc_id = %1")
                         .arg(doc))
                  .toString(),
        QStringLiteral("AOINIT/MS0000000011/00000000000000001/Договор"));
}

// A1 and A2 are set up alike except for the active flag, so that flag alone decides which one is
// offered. The test asks for these two codes and not for the full list, because the database copy
// can hold other active descriptors and the page's own type 70 is active too.
TEST_F(AccountOrderPagesTest, TheCancelledOperationIsLookedUpAmongActiveDescriptorsOnly)
{
    AddDescriptor(9041, QStringLiteral("70"), QStringLiteral("order70"));
    AddDescriptor(9042, QStringLiteral("A1"), QStringLiteral("order10"), true);
    AddDescriptor(9043, QStringLiteral("A2"), QStringLiteral("order10"), false);
    auto page = Open("70_1", AddEditOrder(9041, QStringLiteral("1")));
    auto* undoType = page->Control<TDBCodeEdit>(QStringLiteral("edUndoType"));
    const QStringList offered = Offered(*undoType);
    EXPECT_TRUE(offered.contains(QStringLiteral("A1")));
    EXPECT_FALSE(offered.contains(QStringLiteral("A2")));
    EXPECT_EQ(undoType->CaptionDialog, QStringLiteral("Тип отменяемой операции"));
}

// Both descriptors have type 70 and open the same page with the field left empty. They differ in
// one order_checks row, which makes UNDO_REG_N required for 9052, so a fault there and none for
// 9051 shows that the rule comes from the descriptor.
TEST_F(AccountOrderPagesTest, TheRegistrationNumberIsRequiredOnlyWhereTheDescriptorSaysSo)
{
    AddDescriptor(9051, QStringLiteral("70"), QStringLiteral("order70"));
    AddDescriptor(9052, QStringLiteral("70"), QStringLiteral("order70"));
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, "
                        "length, caption) "
                        "values (9052, '1', 'UNDO_REG_N', 'Y', 16, 'Рег. номер поручения')"));
    for (const auto& [descriptor, faults] : {std::pair{9051, 0}, std::pair{9052, 1}}) {
        SCOPED_TRACE(descriptor);
        const int doc = AddEditOrder(descriptor, QStringLiteral("1"));
        auto page = Open("70_1", doc);
        const QStringList texts = Checked(*page, doc);
        // The reported texts are searched for the caption stored in order_checks, so the wording
        // around it does not matter here.
        EXPECT_EQ(texts.filter(QStringLiteral("Рег. номер поручения")).size(), faults)
            << texts.join(QLatin1Char('\n')).toStdString();
        page->CancelEdit();
    }
}

TEST_F(AccountOrderPagesTest, TheParticipantsQuestionnaireStoresItsChoiceAndFields)
{
    // The status and service place rows must exist before the page uses the codes: the name shown
    // beside status R is read from the description inserted here.
    Exec(QStringLiteral("insert into o_status (status, description) values ('R', 'Ограничен');"
                        "insert into o_serv_place (servplace, description) values ('M', "
                        "'Москва') "
                        "on conflict do nothing"));
    AddDescriptor(9061, QStringLiteral("04"), QStringLiteral("order04"));
    const int doc = AddEditOrder(9061, QStringLiteral("1"));
    auto page = Open("04_1", doc);
    auto* choice = page->Control<TDBRadioGroup>(QStringLiteral("rgChange"));
    ASSERT_NE(choice, nullptr);
    // The button is found by its caption and clicked, so the choice reaches the field through the
    // control. The saved row below shows that this caption stands for the value 0 in the change
    // column.
    for (QRadioButton* button : choice->findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("Изменение анкеты участника"))
            button->click();
    const std::pair<const char*, const char*> values[] = {
        {"trsys_code", "AODEP1"},
        {"person_c", "AODEP2"},
        {"npartic_c", "P-17"},
        {"name", "ООО \"Ромашка\""},
        {"inn", "7701234567"},
        {"swift", "ROMAKZMM"},
        {"serv_place", "M"},
        {"status", "R"},
    };
    // Column names are plain Latin, but the values are read as UTF-8, since the name contains
    // Cyrillic letters.
    for (const auto& [column, value] : values)
        page->tblOrder().FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromUtf8(value));
    // The code was set in the dataset and not typed, yet the name beside it must follow. This is
    // checked before saving, so it does not depend on the page being reopened.
    EXPECT_EQ(page->Control<TDBCodeEdit>(QStringLiteral("edStatus"))->NameEdit()->text(), QStringLiteral("Ограничен"));
    Picture(*page, "order04-page.png");
    page->UpdateEdit();
    // concat_ws leaves out NULL columns together with their separator. A field that was not stored
    // therefore shortens the string and fails the comparison.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', change, trsys_code, person_c, "
                                    "npartic_c, name, inn, swift, "
                                    "serv_place, status) from order04 where doc_id = %1")
                         .arg(doc))
                  .toString(),
        QStringLiteral("0|AODEP1|AODEP2|P-17|ООО \"Ромашка\"|7701234567|ROMAKZMM|M|R"));
}

// The blocking order's second version: which code makes which reason
// available and required, and when the lifted blocking's basis is asked for.
TEST_F(AccountOrderPagesTest, EachBlockingCodeMakesItsReasonAvailableOrClearsIt)
{
    AddDescriptor(9071, QStringLiteral("84"), QStringLiteral("order84"));
    struct Case
    {
        const char* code;
        bool reasonEnabled;
        bool basisRequired;
    };
    // Codes 1 and 2 leave the reason editable with its stored R1, and only 2 also asks for the
    // number and date of the lifted basis. Code 3 and an empty code make the reason read-only and
    // clear it.
    const Case cases[] = {{"1", true, false}, {"2", true, true}, {"3", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int doc = AddEditOrder(9071, QStringLiteral("1"));
        // A reason under a code that keeps it, so that opening the order keeps it too.
        Exec(QStringLiteral("insert into order84 (doc_id, permit_oper_da, rule_code_da) values (%1, '1', 'R1')").arg(doc));
        auto page = Open<TfrmOrderTabsPage>("84_2", doc);
        auto* code = page->Control<TDBCodeEdit>(QStringLiteral("edPermitOperDa"));
        // The code is typed into the edit and not set in the dataset, so the page reacts as it
        // does to a user. For code 1 the typed value equals the stored one, and R1 has to remain.
        TypeIntoEdit(code, QString::fromLatin1(c.code));
        auto* reason = page->Control<TDBCodeEdit>(QStringLiteral("edRuleCodeDa"));
        EXPECT_EQ(!reason->ReadOnly(), c.reasonEnabled);
        EXPECT_EQ(Field(*page, "rule_code_da"), c.reasonEnabled ? QStringLiteral("R1") : QString());
        const QStringList texts = Checked(*page, doc);
        EXPECT_EQ(texts.filter(QStringLiteral("Номер основания снимаемой блокировки")).size(), c.basisRequired ? 1 : 0)
            << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texts.filter(QStringLiteral("Дата основания снимаемой блокировки")).size(), c.basisRequired ? 1 : 0);
        page->CancelEdit();
    }
}

// Two blocking codes are stored as 1 and both of their reasons are empty, yet one run reports one
// reason. Filling edRuleCodeDa with R1 moves the error to edRuleCode, and filling that with R2
// ends the errors.
TEST_F(AccountOrderPagesTest, EmptyRequiredReasonsAreReportedOneARun)
{
    AddDescriptor(9081, QStringLiteral("84"), QStringLiteral("order84"));
    const int doc = AddEditOrder(9081, QStringLiteral("1"));
    Exec(QStringLiteral("insert into order84 (doc_id, depo_acc_c, "
                        "permit_oper_da, permit_oper) "
                        "values (%1, 'MS0000000011', '1', '1')")
             .arg(doc));
    auto page = Open<TfrmOrderTabsPage>("84_2", doc);
    // Both reasons produce this same text, so the text alone cannot tell which one is missing. The
    // control attached to the error does.
    const QString reasonText = QStringLiteral("Обязательное поле 'Причина блокировки' должно быть заполнено");
    QStringList texts = Checked(*page, doc);
    // The count is asserted before the control is compared, because without a matching error
    // ControlOf would give null and hide the real reason of the failure.
    ASSERT_EQ(texts.filter(reasonText).size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ControlOf(reasonText), page->Control(QStringLiteral("edRuleCodeDa")));
    TypeIntoEdit(page->Control(QStringLiteral("edRuleCodeDa")), QStringLiteral("R1"));
    texts = Checked(*page, doc);
    ASSERT_EQ(texts.filter(reasonText).size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ControlOf(reasonText), page->Control(QStringLiteral("edRuleCode")));
    TypeIntoEdit(page->Control(QStringLiteral("edRuleCode")), QStringLiteral("R2"));
    EXPECT_TRUE(Checked(*page, doc).filter(reasonText).isEmpty());
}

// The list of where sections are opened: a new order opens them everywhere,
// the depositories' list belongs to sub-depositories, and saving with another
// choice drops the depository lines, read in this window or not.
TEST_F(AccountOrderPagesTest, ANewListOpensEverywhereAndOnlySubDepositoriesShowTheDepositories)
{
    AddDescriptor(9091, QStringLiteral("90/1"), QStringLiteral("order901"));
    auto page = Open<TfrmOrder901Page>("90_1_1", AddEditOrder(9091, QStringLiteral("1")));
    // isVisible is false for a child of a window that is not shown, so without this call the
    // button would count as hidden for either choice.
    page->show();
    EXPECT_EQ(Field(*page, "open_sections"), QStringLiteral("3"));
    EXPECT_FALSE(page->btDeposits->isVisible());
    for (QRadioButton* button : page->rgOpenSections->findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("Субдепозитарии"))
            button->click();
    EXPECT_EQ(Field(*page, "open_sections"), QStringLiteral("2"));
    EXPECT_TRUE(page->btDeposits->isVisible());
    Picture(*page, "order901-page.png");
}

TEST_F(AccountOrderPagesTest, SavingAnotherChoiceDropsTheDepositoryLinesWhetherReadOrNot)
{
    AddDescriptor(9101, QStringLiteral("90/1"), QStringLiteral("order901"));
    struct Case
    {
        const char* choice;
        bool readFirst;
        const char* kept;
    };
    // Choice 3 is saved without reading the lines and choice 1 after reading them; both must drop
    // the two DP lines and keep the AT line. Choice 2 equals the stored value, so its three lines
    // stay.
    const Case cases[] = {{"3", false, "AT"}, {"1", true, "AT"}, {"2", false, "AT,DP,DP"}};
    // Each case uses three line ids, 91000 to 91002 first and 91003 to 91005 next, so the cases do
    // not collide in o84_tabs.
    int tab = 91000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << (c.readFirst ? " read" : ""));
        const int doc = AddEditOrder(9101, QStringLiteral("1"));
        Exec(QStringLiteral("insert into order901 (doc_id, open_sections) values (%1, '2');"
                            "insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values "
                            "(%1, %2, 'DP', 'DEPO1'), (%1, %3, 'DP', 'DEPO2'), (%1, %4, 'AT', "
                            "'S')")
                 .arg(doc)
                 .arg(tab)
                 .arg(tab + 1)
                 .arg(tab + 2));
        tab += 3;
        auto page = Open<TfrmOrder901Page>("90_1_1", doc);
        // Once opened, the lines are also held by the page's own line set; otherwise they exist
        // just in the table. Saving has to remove them in both situations.
        if (c.readFirst)
            page->TabLines().Open(doc, false);
        page->tblOrder().Edit();
        page->tblOrder().FieldByName(QStringLiteral("open_sections")).SetAsString(QString::fromLatin1(c.choice));
        page->UpdateEdit();
        // The aggregate is ordered by type, so the result does not depend on the order in which
        // the rows are stored.
        EXPECT_EQ(Scalar(QStringLiteral("select string_agg(tab_type, ',' order by "
                                        "tab_type) from o84_tabs "
                                        "where doc_id = %1")
                             .arg(doc))
                      .toString(),
            QString::fromLatin1(c.kept));
    }
}

} // namespace
