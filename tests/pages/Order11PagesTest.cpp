// The one-version transfer pages 102_1, 11_1, 12_1, 13_1, 130_1, 131_1, 30_1,
// 31_1 and 85_1 on orders of the chain's database: the defaults a new order
// takes, kept values and a read-only order; the receiving accounts of 12_1
// narrowed by a typed sub-depositary code, and an account chosen through its
// button naming its owner; the beneficiary's edits of 11_1 and 12_1 typed only.
#include "Order10TestSupport.h"
#include "OrderPageTestSupport.h"

#include "core/data/DBLib.h"
#include "editing/controls/SelectCode.h"
#include "pages/orders-accounts/Order11Pages.h"
#include "pages/orders-accounts/Order12Page.h"
#include "pages/orders-accounts/Order13Pages.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The base fixture supplies the order docId and the parameter store; this one adds two accounts of
// T10DEP2 and an opener for the pages, so a test just prepares the body row and opens a page on
// it.
class Order11PagesTest : public Order10PageTest
{
protected:
    // A skip or a fatal assertion inside the base SetUp returns from that function alone, so both
    // are asked about here before any statement is executed.
    void SetUp() override
    {
        Order10PageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The accounts share an owner and differ in type, so the default shows which type a page
        // picks: 11_1 is expected to take MS0000000055 of type L, 12_1 MS0000000066 of type S. The
        // type row may already exist; the account codes must not.
        Exec(QStringLiteral("insert into account_types (account_type, description) values ('L', 'Междепозитарный') "
                            "on conflict do nothing;"
                            "insert into accounts (account_code, person_code, account_type) values "
                            "('MS0000000055', 'T10DEP2', 'L'), ('MS0000000066', 'T10DEP2', 'S')"));
        // The own code, the Initiator given in OpenPage and the owner of both accounts are all
        // T10DEP2, so the expected defaults agree with one another.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("T10DEP2"));
    }

    // Writes the parameters first, then binds the store, opens the body and enters the page, so
    // that both steps find the parameters in place. The page keeps the address of params and must
    // not outlive the fixture.
    std::unique_ptr<TfrmOrder10Page> OpenPage(const QString& id, bool readOnly)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T10DEP2"));
        // An id listed by Order13PageIds takes its description from there, another from
        // Order11Description.
        const bool other = Order13PageIds().contains(id);
        std::unique_ptr<TfrmOrder10Page> page;
        // Page 12_1 needs its own class: the tests cast the returned page to TfrmOrder12Page to
        // ask Locked, which is valid just for pages made in this branch.
        if (id == QLatin1String("12_1"))
            page = std::make_unique<TfrmOrder12Page>(Order11Description(id));
        else
            page = std::make_unique<TfrmOrder10Page>(other ? Order13Description(id) : Order11Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }
};

// Each row rebuilds the body from nothing, opens the page and compares the listed columns; a
// column missing from the list is not compared.
TEST_F(Order11PagesTest, ANewOrderTakesItsDefaultsAStoredOneKeepsItsValuesAReadOnlyOneNothing)
{
    const QString zeros = QStringLiteral("00000000000000000");
    using Values = QList<std::pair<const char*, QString>>;
    // Shared by 130_1 and 131_1, which must start from the same values.
    const Values fixed{{"COR_ACC_C", QStringLiteral("MZ9403170585")},
                       {"COR_SEC_C", QStringLiteral("22000000000000000")},
                       {"CORR_CODE", QStringLiteral("MS0003000000")},
                       {"BASE_ON", QStringLiteral("Договор об отступном")},
                       {"DEPONENT_C", QStringLiteral("T10DEP2")},
                       {"DEP_ACC_C", QStringLiteral("MS0000000055")}};
    struct Case
    {
        const char* id;
        // Goes as it stands into the set clause of an update, so it has to be valid SQL.
        const char* stored; // columns = values of a stored body, or null for a new one
        bool readOnly;
        Values expected;
    };
    // Defaults are decided column by column. The stored 11_1 row keeps its SEC_C ending in 9,
    // while COR_SEC_C, left null in that body, still becomes zeros; the stored 130_1 row likewise
    // keeps its account and basis yet gains CORR_CODE.
    const Case cases[] = {
        {"102_1", nullptr, false, {{"DEPONENT_C", QStringLiteral("T10DEP2")}, {"COR_ACC_C", QString()}}},
        {"11_1", nullptr, false,
         {{"DEP_ACC_C", QStringLiteral("MS0000000055")}, {"DEPONENT_C", QStringLiteral("T10DEP2")},
          {"SEC_C", zeros}, {"COR_SEC_C", zeros}}},
        {"11_1", "sec_c = '00000000000000009'", false,
         {{"SEC_C", QStringLiteral("00000000000000009")}, {"COR_SEC_C", zeros}}},
        {"12_1", nullptr, false,
         {{"DEP_ACC_C", QStringLiteral("MS0000000066")}, {"DEPONENT_C", QStringLiteral("T10DEP2")}}},
        {"12_1", nullptr, true, {{"DEP_ACC_C", QString()}, {"DEPONENT_C", QString()}}},
        {"13_1", nullptr, false,
         {{"DEPONENT_C", QStringLiteral("T10DEP2")}, {"DEP_ACC_C", QStringLiteral("MS0000000055")},
          {"COR_ACC_C", QString()}}},
        {"130_1", nullptr, false, fixed},
        {"131_1", nullptr, false, fixed},
        {"130_1", "cor_acc_c = 'MS0000000033', base_on = 'Договор'", false,
         {{"COR_ACC_C", QStringLiteral("MS0000000033")}, {"BASE_ON", QStringLiteral("Договор")},
          {"CORR_CODE", QStringLiteral("MS0003000000")}}},
        {"130_1", nullptr, true, {{"COR_ACC_C", QString()}, {"BASE_ON", QString()}, {"DEPONENT_C", QString()}}},
        {"30_1", nullptr, false, {{"DEPONENT_C", QString()}, {"COR_ACC_C", QString()}}},
        {"31_1", nullptr, false, {{"DEPONENT_C", QString()}}},
        {"85_1", nullptr, false, {{"DEPONENT_C", QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.stored ? " stored" : " new") << (c.readOnly ? " read-only" : ""));
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        // A new order has no body row at all, while a read-only one gets an empty row. Its fields
        // must stay empty even though OpenPage sets SetDefaultValue to true.
        if (c.stored)
            Exec(QStringLiteral("insert into order10 (doc_id) values (%1); update order10 set %2 where doc_id = %1")
                     .arg(docId)
                     .arg(QString::fromUtf8(c.stored)));
        else if (c.readOnly)
            Exec(QStringLiteral("insert into order10 (doc_id) values (%1)").arg(docId));
        auto page = OpenPage(QString::fromLatin1(c.id), c.readOnly);
        for (const auto& [column, value] : c.expected)
            EXPECT_EQ(Field(*page, column), value) << column;
        page->CancelEdit();
    }
}

// The wrong account comes from the stored body, since these pages hide the edits of the receiving
// side. The sending account must stay unreported, which shows that the message concerns cor_acc_c.
TEST_F(Order11PagesTest, AOneAccountPageStillReportsAWrongReceivingAccountItDoesNotShow)
{
    Exec(QStringLiteral("insert into order10 (doc_id, deponent_c, dep_acc_c, cor_acc_c) values (%1, 'T10DEP1', "
                        "'MS0000000011', 'MS0000000012')")
             .arg(docId));
    for (const char* id : {"30_1", "31_1", "85_1"}) {
        SCOPED_TRACE(id);
        auto page = OpenPage(QString::fromLatin1(id), false);
        // isHidden tells whether the widget itself was hidden; isVisible would also be false
        // merely because a parent is not on screen.
        EXPECT_TRUE(page->edDeponent2->parentWidget()->isHidden());
        const QStringList reported = Check(*page);
        EXPECT_TRUE(reported.contains(QStringLiteral("Неверно указан счет депо \"MS0000000012\" @1")))
            << reported.join('\n').toStdString();
        EXPECT_FALSE(reported.contains(QStringLiteral("Неверно указан счет депо \"MS0000000011\" @1")));
        page->CancelEdit();
    }
}

// Follows one page through a typed code, a cleared one and one with an apostrophe, asking after
// the last two that the page is not left locked.
TEST_F(Order11PagesTest, ATypedSubDepositaryNarrowsTheReceivingAccountsOf12AndClearingListsAllAgain)
{
    auto page = OpenPage(QStringLiteral("12_1"), false);
    page->Showing();
    TypeIntoEdit(page->edTarget1_code, QStringLiteral("T10DEP2"));
    EXPECT_TRUE(page->edTarget1->SQLText().contains(QStringLiteral("account_type = 'L' and person_code")))
        << page->edTarget1->SQLText().toStdString();
    // Of the two accounts of T10DEP2 only MS0000000055 has type L, and it is filled in without
    // being typed. MS0000000066 has type S and falls outside the condition.
    EXPECT_EQ(page->edTarget1->Text(), QStringLiteral("MS0000000055"));
    EXPECT_EQ(page->edAccount2_part1->CaptionDialog, QStringLiteral("Разделы счета T10DEP2"));

    TypeIntoEdit(page->edTarget1_code, QString());
    // The whole text is compared, trailing space included, so no part of the person_code condition
    // may remain.
    EXPECT_EQ(page->edTarget1->SQLText(), QStringLiteral("select * from accounts where account_type = 'L' "));
    EXPECT_FALSE(static_cast<TfrmOrder12Page&>(*page).Locked());

    // A code holding an apostrophe finds nothing and breaks nothing.
    TypeIntoEdit(page->edTarget1_code, QStringLiteral("T10'QUOTE"));
    // An apostrophe put unescaped into an SQL literal would end it early; the page must also come
    // out of the failed search unlocked.
    EXPECT_FALSE(static_cast<TfrmOrder12Page&>(*page).Locked());
}

// The edit's lookup button pressed; the dialog, when it opens, answered with
// the row of the account given. True when the dialog opened.
bool ChoseThroughButton(TDBCodeEdit& edit, const QString& account)
{
    bool opened = false;
    // The click below does not return while a modal dialog runs, so the answer has to come from a
    // timer that fires inside the dialog's own event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before OK is pressed, so no further tick can answer the same dialog twice.
        poll.stop();
        opened = true;
        edit.DictionarySQL()->Locate(QStringLiteral("account_code"), account);
        dialog->btnOk->click();
        // When OK leaves the dialog open, rejecting it lets the click return instead of hanging
        // the test; the result is still true, because the dialog did open.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    edit.Button()->click();
    poll.stop();
    QApplication::processEvents();
    return opened;
}

// The new owner T10SUB differs from T10DEP2, so CORR_CODE shows whether it came from the chosen
// account or from the typed code.
TEST_F(Order11PagesTest, AnAccountChosenThroughThe12ButtonWithNoCodeNamesItsOwnerAsTheSubDepositary)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('T10SUB', "
                        "'Субдепозитарий', 'Y'); insert into accounts (account_code, person_code, account_type) "
                        "values ('MS0000000077', 'T10SUB', 'L')"));
    struct Case
    {
        const char* what;
        const char* code; // typed first; empty: none
        const char* expected; // CORR_CODE after the choice
    };
    const Case cases[] = {
        {"no code: the owner", "", "T10SUB"},
        {"a code given: kept", "T10DEP2", "T10DEP2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from order10 where doc_id = %1").arg(docId));
        auto page = OpenPage(QStringLiteral("12_1"), false);
        page->Showing();
        // An empty code skips the typing altogether, leaving the edit untouched rather than typed
        // and cleared.
        if (*c.code)
            TypeIntoEdit(page->edTarget1_code, QString::fromLatin1(c.code));
        // Both rows ask for the account of T10SUB. In the second, the typed T10DEP2 has already
        // narrowed the list to its own accounts, and CORR_CODE must remain T10DEP2.
        const bool opened = ChoseThroughButton(*page->edTarget1, QStringLiteral("MS0000000077"));
        EXPECT_TRUE(opened);
        EXPECT_EQ(Field(*page, "CORR_CODE"), QString::fromLatin1(c.expected));
        EXPECT_FALSE(static_cast<TfrmOrder12Page&>(*page).Locked());
        page->CancelEdit();
    }
    // A read-only order: the button fills nothing.
    Exec(QStringLiteral("delete from order10 where doc_id = %1; insert into order10 (doc_id, cor_acc_c) values "
                        "(%1, 'MS0000000077')")
             .arg(docId));
    auto readOnly = OpenPage(QStringLiteral("12_1"), true);
    readOnly->Showing();
    // The result is ignored, as the rule concerns the field and not whether a dialog opens:
    // CORR_CODE stays empty although the stored account has an owner.
    ChoseThroughButton(*readOnly->edTarget1, QStringLiteral("MS0000000077"));
    EXPECT_EQ(Field(*readOnly, "CORR_CODE"), QString());
}

// The three beneficiary edits behave alike within a page; between the pages just FastFind differs,
// on for 11_1 and off for 12_1.
TEST_F(Order11PagesTest, TheBeneficiaryIsTypedWithoutALookupButtonAndOn12WithoutFastFind)
{
    for (const char* id : {"11_1", "12_1"}) {
        SCOPED_TRACE(id);
        auto page = OpenPage(QString::fromLatin1(id), false);
        for (TDBCodeEdit* edit : {page->edDeponent2, page->edDeponent2_code, page->edAccount2_part2}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            EXPECT_TRUE(edit->TableReadOnly());
            EXPECT_TRUE(edit->Button()->isHidden());
            EXPECT_EQ(edit->FastFind(), QLatin1String(id) == QLatin1String("11_1"));
        }
        EXPECT_FALSE(page->edTarget1->TableReadOnly()) << "the receiving account keeps its button";
        page->CancelEdit();
    }
}

} // namespace
