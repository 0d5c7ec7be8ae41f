// The copies request's pages on a copy of the chain's database: the panel of
// each kind and the fields of the others saved NULL, the third person put
// aside and brought back, kind "5" without one, and the addresses that
// leaving e-mail clears only when the user agrees.
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "pages/orders-operations/requests/Order4CView.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include "OrderPageTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>

#include <memory>

namespace {

// A test starts from an empty order or from a body row written by StoreRequest, opens the page,
// changes it through the helpers and then looks at it in two ways: Body reads the page's unsaved
// dataset, Stored reads the table after Save. The helpers that change a field also call the page's
// handler for that change.
class CopiesRequestPageTest : public OrderPageTest
{
protected:
    // The store is complete before the page receives it, and the body is opened before the page is
    // entered and shown. Showing comes last, so the panels the tests ask about follow the opened
    // request.
    std::unique_ptr<TfrmOrder4CView> Open(int doc, const char* id)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        // Defaults are wanted just for a request without a body row. With a stored row the count
        // is 1 and the flag is false, so stored values are not replaced by defaults.
        params.SetPBNB(QStringLiteral("SetDefaultValue"),
                       Scalar(QStringLiteral("select count(*) from order4c where doc_id = %1").arg(doc)).toInt() == 0);
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("4C"));
        auto page = std::make_unique<TfrmOrder4CView>(Order4CDescription(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(doc);
        page->OnPageEnter();
        page->Showing();
        return page;
    }

    // Columns and values are pieces of ready SQL, so they must agree in number and order and
    // strings must bring their own quotes. The row is there before the page opens, which makes
    // Open treat the request as a stored one.
    int StoreRequest(const QString& columns, const QString& values)
    {
        const int doc = AddEditOrder(193, QStringLiteral("4C"));
        Exec(QStringLiteral("insert into order4c (doc_id, %2) values (%1, %3)").arg(doc).arg(columns, values));
        return doc;
    }

    // NULL is given a visible name, so that a cleared field and an empty string cannot be confused
    // in the comparisons. Trailing blanks are trimmed.
    QString Body(TfrmOrder4CView& page, const char* column)
    {
        const TField& field = page.tblOrder().FieldByName(QString::fromLatin1(column));
        return field.IsNull() ? QStringLiteral("<null>") : field.AsString().trimmed();
    }

    // The cast to text lets columns of different types share one marker for NULL, the same one
    // Body uses.
    QString Stored(int doc, const char* column)
    {
        return Column(QStringLiteral("select coalesce(%2::text, '<null>') from order4c where doc_id = %1")
                          .arg(doc)
                          .arg(QString::fromLatin1(column)));
    }

    // The page's changes are written inside one batch transaction, and the commit is reached only
    // when UpdateEdit returns without an exception.
    void Save(TfrmOrder4CView& page)
    {
        TBatchTransaction transaction(db());
        page.UpdateEdit();
        transaction.Commit();
    }

    // The body must be in editing before the field is set, and the handler runs after it, since it
    // works from the new kind. A failed assertion leaves this helper, not the test that called it.
    void SetKind(TfrmOrder4CView& page, const char* kind)
    {
        ASSERT_TRUE(page.BeginEditBody());
        page.tblOrder().FieldByName(QStringLiteral("REP_FORM")).SetAsString(QString::fromLatin1(kind));
        page.RequestKindChanged();
    }

    // The same order as for the kind: begin editing, set the field, then call the handler that
    // reacts to the box.
    void ThirdPerson(TfrmOrder4CView& page, bool on)
    {
        ASSERT_TRUE(page.BeginEditBody());
        page.tblOrder().FieldByName(QStringLiteral("third_person")).SetAsString(on ? QStringLiteral("Y")
                                                                                   : QStringLiteral("N"));
        page.ThirdPersonClicked();
    }

    // isVisibleTo tells whether the panel would be seen if the page were shown, so these tests
    // need not show the page.
    bool Shown(TfrmOrder4CView& page, const char* panel)
    {
        return page.Control(QString::fromLatin1(panel))->isVisibleTo(&page);
    }

    // The page holds a pointer to this store, so the store must live longer than the page, which
    // is local to the test.
    TParamStore params;
};

} // namespace

TEST(CopiesRequestRulesTest, EachKindShowsOnePanelAndSavesTheOthersNull)
{
    // The third value lists the columns that do not belong to the kind. Kind 1 keeps REG_NO and
    // REG_DATE, 2 the report's pair and 3 the operation's pair, while 4 and 5 share pn4 and its
    // six columns. Without a kind there is no panel and all twelve columns are hidden.
    const std::tuple<char, const char*, const char*> cases[] = {
        {'1', "pn1", "REPORT_NO REPORT_DAT DEPO_OPER_ OPER_DATE START_DATE END_DATE ORDERS_TYP RECIV_CODE OUT_FORM "
                     "INF_REPS"},
        {'2', "pn2", "REG_NO REG_DATE DEPO_OPER_ OPER_DATE START_DATE END_DATE ORDERS_TYP RECIV_CODE OUT_FORM "
                     "INF_REPS"},
        {'3', "pn3", "REG_NO REG_DATE REPORT_NO REPORT_DAT START_DATE END_DATE ORDERS_TYP RECIV_CODE OUT_FORM "
                     "INF_REPS"},
        {'4', "pn4", "REG_NO REG_DATE REPORT_NO REPORT_DAT DEPO_OPER_ OPER_DATE"},
        {'5', "pn4", "REG_NO REG_DATE REPORT_NO REPORT_DAT DEPO_OPER_ OPER_DATE"},
        {'\0', "", "REG_NO REG_DATE REPORT_NO REPORT_DAT DEPO_OPER_ OPER_DATE START_DATE END_DATE ORDERS_TYP "
                   "RECIV_CODE OUT_FORM INF_REPS"},
    };
    for (const auto& [kind, panel, hidden] : cases) {
        EXPECT_EQ(CopiesKindPanel(QLatin1Char(kind)), QString::fromLatin1(panel)) << kind;
        EXPECT_EQ(CopiesHiddenColumns(QLatin1Char(kind)).join(QLatin1Char(' ')), QString::fromLatin1(hidden)) << kind;
    }
    // The third person's fields are required when the box is on, but kind 5 disables them even
    // then: the kind outweighs the box.
    for (const auto& [kind, on, check] :
         {std::tuple{'1', true, TRequestCheck::Required}, std::tuple{'1', false, TRequestCheck::Disabled},
          std::tuple{'5', true, TRequestCheck::Disabled}}) {
        const auto checks = ThirdPersonChecks(QLatin1Char(kind), on);
        // The size is asserted first, because the loop below would pass over an empty list without
        // checking anything.
        ASSERT_EQ(checks.size(), 5u);
        for (const TRequestFieldCheck& c : checks)
            EXPECT_EQ(c.check, check) << kind << on << c.field.toStdString();
    }
    // The places in these lists match the radio buttons used further down: counted from zero, Y is
    // 1 and F is 3 in NYWFG.
    EXPECT_EQ(CopiesFormCodes(2).join(QString()), QStringLiteral("NYS"));
    EXPECT_EQ(CopiesFormCodes(3).join(QString()), QStringLiteral("NYWFG"));
    EXPECT_TRUE(CopiesBicEnabled(QStringLiteral("F")));
    EXPECT_FALSE(CopiesBicEnabled(QStringLiteral("S")));
}

// REG_NO is filled under kind 1 and REPORT_NO under kind 2. After the change to 2 and a save, the
// first must be NULL in the table and the second must hold REP-7.
TEST_F(CopiesRequestPageTest, ANewRequestTakesItsDefaultsAndAKindChangeDropsTheOtherPanelsFields)
{
    const int doc = AddEditOrder(193, QStringLiteral("4C"));
    auto page = Open(doc, "4C_2");
    EXPECT_EQ(Body(*page, "REP_FORM") + Body(*page, "LOCAL") + Body(*page, "INF_REPS") + Body(*page, "third_person"),
              QStringLiteral("1NNN"));
    EXPECT_TRUE(Shown(*page, "pn1"));
    EXPECT_FALSE(Shown(*page, "pn4"));
    page->tblOrder().FieldByName(QStringLiteral("REG_NO")).SetAsString(QStringLiteral("R-41"));
    SetKind(*page, "2");
    EXPECT_TRUE(Shown(*page, "pn2"));
    EXPECT_FALSE(Shown(*page, "pn1"));
    page->tblOrder().FieldByName(QStringLiteral("REPORT_NO")).SetAsString(QStringLiteral("REP-7"));
    Save(*page);
    // The page is gone before the table is read, so the values compared are the saved ones.
    page.reset();
    EXPECT_EQ(Stored(doc, "reg_no") + Stored(doc, "report_no"), QStringLiteral("<null>REP-7"));
}

// Switching the box on turns LOCAL from Y to N, locks its group and sets delivery to LETR.
// Switching it off empties the five fields, and switching it on again restores four of them.
TEST_F(CopiesRequestPageTest, TheThirdPersonIsPutAsideAndBroughtBackByLetter)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, local, inf_reps, third_person"),
                                 QStringLiteral("'1', 'Y', 'N', 'N'"));
    auto page = Open(doc, "4C_2");
    EXPECT_TRUE(page->rgLocal->isEnabled());
    ThirdPerson(*page, true);
    EXPECT_EQ(Body(*page, "LOCAL"), QStringLiteral("N"));
    EXPECT_EQ(page->rgLocal->ItemIndex(), 0);
    EXPECT_FALSE(page->rgLocal->isEnabled());
    EXPECT_EQ(Body(*page, "delivery"), QStringLiteral("LETR"));
    for (const auto& [column, value] : {std::pair{"full_name", "ООО Третье лицо"}, std::pair{"address", "Москва"},
                                        std::pair{"contact", "Иванов"}, std::pair{"telephone", "123"}})
        page->tblOrder().FieldByName(QString::fromLatin1(column)).SetAsString(QString::fromUtf8(value));
    // Delivery is changed to OTHR on purpose: it is the one field not brought back, and after the
    // second switch it must read LETR again.
    page->tblOrder().FieldByName(QStringLiteral("delivery")).SetAsString(QStringLiteral("OTHR"));

    ThirdPerson(*page, false);
    EXPECT_TRUE(page->rgLocal->isEnabled());
    for (const char* column : {"full_name", "address", "delivery", "contact", "telephone"})
        EXPECT_EQ(Body(*page, column), QStringLiteral("<null>")) << column;

    ThirdPerson(*page, true);
    EXPECT_EQ(Body(*page, "full_name"), QStringLiteral("ООО Третье лицо"));
    EXPECT_EQ(Body(*page, "address"), QStringLiteral("Москва"));
    EXPECT_EQ(Body(*page, "contact") + Body(*page, "telephone"), QStringLiteral("Иванов123"));
    EXPECT_EQ(Body(*page, "delivery"), QStringLiteral("LETR"));
    Save(*page);
    page.reset();
    EXPECT_EQ(Stored(doc, "third_person") + Stored(doc, "delivery") + Stored(doc, "local"), QStringLiteral("YLETRN"));
}

// The request is stored with a third person under kind 1, so the change to 5 has something to
// remove: the box is disabled, the flag becomes N and the name is emptied.
TEST_F(CopiesRequestPageTest, KindFiveTakesNoThirdPerson)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, local, inf_reps, third_person, full_name"),
                                 QStringLiteral("'1', 'N', 'N', 'Y', 'ООО Третье лицо'"));
    auto page = Open(doc, "4C_2");
    SetKind(*page, "5");
    EXPECT_FALSE(page->Control(QStringLiteral("cbThirdPerson"))->isEnabled());
    EXPECT_EQ(Body(*page, "third_person"), QStringLiteral("N"));
    EXPECT_TRUE(Shown(*page, "pn4"));
    // The box unchecked puts the third person aside; a name typed after is an error.
    EXPECT_EQ(Body(*page, "full_name"), QStringLiteral("<null>"));
    page->tblOrder().FieldByName(QStringLiteral("full_name")).SetAsString(QStringLiteral("ООО Третье лицо"));
    OrderSyntaxChecker().BeginChecking();
    page->SyntaxCheck(doc);
    EXPECT_FALSE(Reported().filter(QStringLiteral("Полное наименование юридического лица")).isEmpty())
        << Reported().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CopiesRequestPageTest, LeavingEmailAsksOnceAndClearsTheAddressesOnlyOnYes)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, local, inf_reps, third_person"),
                                 QStringLiteral("'1', 'Y', 'N', 'N'"));
    // The ids are built from the document number, for document 12 they are 120 and 121, so
    // requests of different tests do not share them.
    Exec(QStringLiteral("insert into order_emails (email_id, doc_id, email_name) values (%1, %2, 'a@bank.ru'), "
                        "(%3, %2, 'b@bank.ru')")
             .arg(doc * 10)
             .arg(doc)
             .arg(doc * 10 + 1));
    // The recorder stands in for the message dialogs while the scope lives, so the question is
    // answered by the test and its text can be counted.
    RecordingMessageService messages;
    ScopedMessageService scope{messages};
    auto page = Open(doc, "4C_3");
    EXPECT_FALSE(page->OrderEmailFrame->ReadOnly());
    EXPECT_FALSE(page->Control(QStringLiteral("RecivBICEdit"))->isEnabled());
    page->resize(900, 1000);
    EXPECT_TRUE(page->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/order4C_3.png")));

    // With this answer the choice is withdrawn: LOCAL stays Y, the group goes back to button 1 and
    // both addresses remain.
    messages.Answer(7);
    page->rgLocal->Button(3)->click();
    // The whole list is compared, so a second question for the same click would fail here.
    EXPECT_EQ(messages.Texts(), QStringList({ClearEmailsQuestion()}));
    EXPECT_EQ(Body(*page, "LOCAL"), QStringLiteral("Y"));
    EXPECT_EQ(page->rgLocal->ItemIndex(), 1);
    EXPECT_EQ(page->EmailsQuery()->RecordCount(), 2);

    // With this answer the same click goes through: LOCAL becomes F, the address list is emptied
    // and locked, and the BIC edit is enabled.
    messages.Answer(6);
    page->rgLocal->Button(3)->click();
    EXPECT_EQ(messages.Texts().size(), 2);
    EXPECT_EQ(Body(*page, "LOCAL"), QStringLiteral("F"));
    EXPECT_EQ(page->EmailsQuery()->RecordCount(), 0);
    EXPECT_TRUE(page->OrderEmailFrame->ReadOnly());
    EXPECT_TRUE(page->Control(QStringLiteral("RecivBICEdit"))->isEnabled());
    Save(*page);
    page.reset();
    // The empty list seen above is still the page's own. This reads the table after the save and
    // shows that the deletion was written together with the new choice.
    EXPECT_EQ(Column(QStringLiteral("select concat(local, '/', (select count(*) from order_emails where doc_id = %1)) "
                                    "from order4c where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("F/0"));
}

// 4C_3 checks its address list with the page: an address that is no address
// is an error naming it, a list of good addresses gives none.
TEST_F(CopiesRequestPageTest, TheThirdVersionChecksItsAddresses)
{
    const struct
    {
        const char* address;
        bool refused;
    } cases[] = {{"copies@bank.ru", false}, {"copies.bank.ru", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const int doc = StoreRequest(QStringLiteral("rep_form, local, inf_reps, third_person, reg_no, reg_date"),
                                     QStringLiteral("'1', 'Y', 'N', 'N', 'R-1', timestamp '2026-12-01 00:00:00'"));
        Exec(QStringLiteral("insert into order_emails (email_id, doc_id, email_name) values (%1, %2, 'archive@bank.ru'), "
                            "(%1 + 1, %2, '%3')")
                 .arg(doc * 10)
                 .arg(doc)
                 .arg(QLatin1String(c.address)));
        auto page = Open(doc, "4C_3");
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(doc);
        const QString refusal = InvalidEmailMessage(QLatin1String(c.address));
        EXPECT_EQ(!Reported().filter(refusal).isEmpty(), c.refused) << Reported().join(QLatin1Char('\n')).toStdString();
        // The good address must not be named even when its neighbour is refused, which shows that
        // the error belongs to one address and not to the list.
        EXPECT_TRUE(Reported().filter(InvalidEmailMessage(QStringLiteral("archive@bank.ru"))).isEmpty());
    }
}
