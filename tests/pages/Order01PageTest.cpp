// The page of the order opening a depo account (order 01) on a copy of the
// chain's database: the depositor lookup by the receiver and the
// participant's own code by default, the sections saved with the body and the
// transfer mark never sent, a questionnaire the order no longer sends
// dropped, the questionnaire's findings in one line and the investor-code
// rule of the third version.
#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/SecList.h"
#include "pages/orders-accounts/Order01Page.h"
#include "pages/orders-accounts/Order01Pages.h"

#include "OrderPageTestSupport.h"

#include <QPushButton>

#include <memory>

namespace {

// Its first seven characters, MC00012, are what the investor-code cases below compare with.
const QString kInitiator_Order01PageTest = QStringLiteral("MC0001200000");

class Order01PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(118, QStringLiteral("01"));
        // The order sends a new questionnaire (change 1) and has one section. Two values are set
        // so that the tests can see them change: person_c is left out, which leaves room for the
        // default, and trans_not is Y, which saving must turn into N. A single arg call fills each
        // %1.
        Exec(QStringLiteral("insert into order01 (doc_id, change, account_t, trans_not) values (%1, '1', 'S', 'Y');"
                            "insert into ankets (doc_id, anket_id, person_c, f_or_p) values (%1, 1, 'MC0001200001', 'I');"
                            "insert into order_sec (doc_id, section_code, sec_id) values (%1, 'MS0000000011A0001', 1)")
                 .arg(docId));
    }

    // Opens the page the way the tests need it: parameters first, then the store, the index and
    // the body, and last the page entry. The page keeps a pointer to params, which is a fixture
    // member and so outlives a page held by a test.
    std::unique_ptr<TfrmOrder01Page> Open(const QString& id, const QString& receiver)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        params.SetPBNS(QStringLiteral("Initiator"), kInitiator_Order01PageTest);
        auto page = std::make_unique<TfrmOrder01Page>(Order01Description(id));
        page->DocParamStore = &params;
        // The findings of this page are reported with this index, which is the "@1" in the
        // expected texts.
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    void SetPerson(TfrmOrder01Page& page, const QString& code)
    {
        // The row is put into edit mode before the field is written. This goes through the dataset
        // and not the control, so the code arrives exactly as given, without any handling of typed
        // keys.
        page.tblOrder().Edit();
        page.tblOrder().FieldByName(QStringLiteral("PERSON_C")).SetAsString(code);
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order01PageTest, AnOrderToTheDepositoryNamesTheParticipantItselfByDefault)
{
    // The receiver here is what brings in the default: for this one the page fills the depositor
    // with the participant's own code.
    auto page = Open(QStringLiteral("01_3"), QStringLiteral("KVB000000000"));
    EXPECT_EQ(page->edPersonCode->Text(), GetOwnCode());
    EXPECT_EQ(page->rbAnketType->Value(), QStringLiteral("I"));
    EXPECT_TRUE(page->BitBtnAnketa->isEnabled());
    // Drops the unsaved default before the page is released, so the second half starts from what
    // is stored in the table.
    page->CancelEdit();
    page.reset();

    // A depositor already named is kept.
    Exec(QStringLiteral("update order01 set person_c = 'MC0001200001' where doc_id = %1").arg(docId));
    page = Open(QStringLiteral("01_3"), QStringLiteral("KVB000000000"));
    EXPECT_EQ(page->edPersonCode->Text(), QStringLiteral("MC0001200001"));
}

TEST_F(Order01PageTest, SavingWritesTheSectionsWithTheBodyInLatinWithoutTheTransferMark)
{
    auto page = Open(QStringLiteral("01_3"), QStringLiteral("MC0001300000"));
    // A fatal assertion: the expected numbering 1, 2 below holds only if the seeded section was
    // loaded.
    ASSERT_EQ(page->frmSecList1->CountRec(), 1);
    TKVBBatchQuery& sections = page->frmSecList1->tblSecList();
    // The new row gets no sec_id here. The check after saving expects 2, so the number is assigned
    // on the way to the table, following the existing 1.
    sections.Append();
    sections.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(docId);
    sections.FieldByName(QStringLiteral("SECTION_CODE")).SetAsString(QStringLiteral("MS0000000011A0002"));
    sections.Post();
    // The row was added straight to the dataset, so the list is told of the change explicitly
    // before the page is asked whether it is modified.
    page->frmSecList1->SetModified();
    EXPECT_TRUE(page->IsModified());
    // A Cyrillic "М" and "С" typed.
    SetPerson(*page, QStringLiteral("МС0001200001"));
    page->UpdateEdit();
    // Reads three columns in one go. Joining with a null gives null in SQL, so a column left unset
    // fails the comparison as well. The transfer mark was seeded as Y, and dp_is_oper is not set
    // by this test at all, so both values come from saving.
    EXPECT_EQ(Scalar(QStringLiteral("select person_c || ':' || trans_not || ':' || dp_is_oper from order01 "
                                    "where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("MC0001200001:N:1"));
    // Sorting inside string_agg makes the text independent of the order in which the rows are
    // stored.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(sec_id || '=' || section_code, ',' order by sec_id) from order_sec "
                                    "where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("1=MS0000000011A0001,2=MS0000000011A0002"));
    // The questionnaire is sent: it stays.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ankets where doc_id = %1").arg(docId)).toInt(), 1);
    EXPECT_FALSE(page->IsModified());

    // Referring to the existing questionnaire sends none.
    page->tblOrder().Edit();
    // Change 0 means the order refers to an existing questionnaire. The row kept by the first save
    // must therefore be gone after this one.
    page->tblOrder().FieldByName(QStringLiteral("CHANGE")).SetAsString(QStringLiteral("0"));
    page->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ankets where doc_id = %1").arg(docId)).toInt(), 0);
}

TEST_F(Order01PageTest, TheThirdVersionTestsTheInvestorsCodeFromJune2009)
{
    struct Case
    {
        const char* id;
        QString code;
        QDate today;
        bool refused;
    };
    // A code is accepted if its first seven characters match the initiator's (MC00012) or the
    // receiver's (MC00013); XX00099 matches neither. A blank code is not tested. The fifth case
    // repeats the refused code on 31 May 2009, the last day before the rule applies, and the sixth
    // repeats it under the second version, which does not have the rule.
    const Case cases[] = {
        {"01_3", QStringLiteral("MC0001299999"), QDate(2026, 12, 1), false}, // the initiator's seven characters
        {"01_3", QStringLiteral("MC0001399999"), QDate(2026, 12, 1), false}, // the receiver's
        {"01_3", QStringLiteral("XX0009999999"), QDate(2026, 12, 1), true},
        {"01_3", QString(), QDate(2026, 12, 1), false},
        {"01_3", QStringLiteral("XX0009999999"), QDate(2009, 5, 31), false},
        {"01_2", QStringLiteral("XX0009999999"), QDate(2026, 12, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.code.toStdString() << " "
                                        << c.today.toString(Qt::ISODate).toStdString());
        ManualClock clock(QDateTime(c.today, QTime(10, 0)));
        // Installed before the page opens, so opening and checking see the same date.
        Clock::install(&clock);
        auto page = Open(QString::fromLatin1(c.id), QStringLiteral("MC0001300000"));
        SetPerson(*page, c.code);
        // Starts a new run for each case, so that a refusal from the case before is not taken for
        // one of this case.
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(docId);
        const QString message =
            QStringLiteral("Депозитарный код %1 инвестора не соответствует правилу кодирования анкет участников.")
                .arg(c.code);
        // Looks for this one message among the findings. Others may be present, because the order
        // is otherwise incomplete and this test is not about them.
        EXPECT_EQ(Reported().contains(message + QStringLiteral(" @1")), c.refused)
            << Reported().join(QLatin1Char('\n')).toStdString();
        page->CancelEdit();
        // The clock is a local of the loop body and was installed by address, so it has to be
        // taken out before the body ends. A fatal assertion added above would return early and
        // leave the pointer dangling.
        Clock::install(nullptr);
    }
}

TEST_F(Order01PageTest, TheQuestionnairesFindingsBecomeOneLineWhileAnotherPagesErrorStays)
{
    auto page = Open(QStringLiteral("01_3"), QStringLiteral("MC0001300000"));
    SetPerson(*page, QStringLiteral("MC0001200001"));
    OrderSyntaxChecker().BeginChecking();
    // Put in before the page is checked, under index 0. Folding the questionnaire's findings into
    // one line must remove only those findings and leave this one in its place at the front.
    OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Ошибка другой страницы"), 0, nullptr);
    page->SyntaxCheck(docId);
    const QStringList reported = Reported();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.front(), QStringLiteral("Ошибка другой страницы @0"));
    // An empty questionnaire has findings of its own: one line on the button.
    EXPECT_EQ(reported.count(QStringLiteral("В анкете есть ошибки. @1")), 1)
        << reported.join(QLatin1Char('\n')).toStdString();
    page->CancelEdit();

    // The existing questionnaire is not tested.
    page->tblOrder().Edit();
    // With change 0 the same empty questionnaire is passed over, so the summary line must not
    // appear, whatever else is reported.
    page->tblOrder().FieldByName(QStringLiteral("CHANGE")).SetAsString(QStringLiteral("0"));
    OrderSyntaxChecker().BeginChecking();
    page->SyntaxCheck(docId);
    EXPECT_FALSE(Reported().contains(QStringLiteral("В анкете есть ошибки. @1")));
}

// Needs no fixture, as the descriptions are built without a database. The page finds its controls
// by these names, and Field returns null for a name the description does not have.
TEST(Order01PagesTest, EveryVersionReadsTheOrderAndItsSections)
{
    for (const QString& id : Order01PageIds()) {
        const TPageDescription description = Order01Description(id);
        EXPECT_EQ(description.table, QStringLiteral("order01")) << id.toStdString();
        for (const char* name : {"edPersonCode", "edAccountType", "frmSecList1", "RBChange", "cbTransNot"})
            EXPECT_NE(description.Field(QString::fromLatin1(name)), nullptr) << id.toStdString() << " " << name;
    }
}

} // namespace
