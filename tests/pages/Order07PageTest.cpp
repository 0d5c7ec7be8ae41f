// The pages of the payment requisites order 07 on a copy of the chain's
// database: the first version's numbering and action rules; the later
// versions' list by the destination, the questions when the destination
// enters or leaves "14", the buttons of "13", the corporate action's
// reference kept to 16 characters; and the sets and lines cancelled and
// written with the body.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/CheckToDestination.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-accounts/payments/Order07Page.h"
#include "pages/orders-accounts/payments/Order07Pages.h"
#include "pages/orders-accounts/payments/Order07SetsFrame.h"

#include "OrderPageTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

class Order07PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Called before the destinations are added and again in TearDown, so that no destination
        // checker is carried from one test into the next.
        FreeCheckerToDest();
        docId = AddEditOrder(210, QStringLiteral("07"));
        // These are the destinations the tests below store or type; a test that uses another code
        // has to add it here first.
        for (const char* destination : {"06", "13", "14", "17"})
            AddDestination(QString::fromLatin1(destination), QStringLiteral("1"), QStringLiteral("4"),
                           QStringLiteral("0"));
    }

    // GoogleTest runs TearDown even after SetUp was skipped or failed, so nothing here may depend
    // on docId or the destinations.
    void TearDown() override
    {
        FreeCheckerToDest();
        OrderPageTest::TearDown();
    }

    // The body with its destination, and two ruble sets with a line each.
    void StoreOrder(const QString& destination)
    {
        Exec(QStringLiteral("insert into order07 (doc_id, change, person_cod, destinatio) values (%1, 'I', "
                            "'T10DEP1', '%2');"
                            "insert into o07_payment_req (doc_id, pay_req_id, prop_curr, currency_c, bank_bic, "
                            "pay_accoun) values (%1, 2, 'R', 'RUB', '044525225', '40702810900000000001'), "
                            "(%1, 3, 'R', 'RUB', '044525225', '40702810900000000002');"
                            "insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, depo_acc_c) values "
                            "(%1, 2, 1, 'MS0000000011'), (%1, 3, 2, 'MS0000000022')")
                 .arg(docId)
                 .arg(destination));
    }

    std::unique_ptr<TfrmOrder07Page> Open(const QString& id)
    {
        // The document's number is stored under both spellings, DocID and DocId.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNI(QStringLiteral("DocId"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T10DEP1"));
        auto page = std::make_unique<TfrmOrder07Page>(Order07Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        page->resize(900, 600);
        // The tests ask isVisible, which Qt answers with true only when the parents are shown as
        // well, so the page is really shown and its pending events are handled before it is
        // returned.
        page->show();
        QApplication::processEvents();
        return page;
    }

    // The texts the page's check reported, each with its control's name.
    static QStringList Checked(TfrmOrder07Page& page, int docId)
    {
        // Begins a new check each time, so a test may call this repeatedly and see only the
        // findings of the page's present state.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            QString at;
            // Entries that are no TDefaultErrorInfo carry no controls and end in a bare " @". With
            // several controls the last one still alive gives the name; a QPointer turns null once
            // its widget is deleted.
            if (const auto* withControls = dynamic_cast<const TDefaultErrorInfo*>(&info))
                for (const QPointer<QWidget>& control : withControls->ResponsibleControls())
                    if (control)
                        at = control->objectName();
            texts << info.Description + QStringLiteral(" @") + at;
        }
        return texts;
    }

    QString StoredSets()
    {
        // Reads the table itself, so it shows what was saved and not what the page holds. The
        // result is like "2:R,3:R", sorted by set number. string_agg gives null when there are no
        // rows, which coalesce turns into an empty string.
        return Scalar(QStringLiteral("select coalesce(string_agg(concat(pay_req_id, ':', prop_curr), ',' order by "
                                     "pay_req_id), '') from o07_payment_req where doc_id = %1")
                          .arg(docId))
            .toString();
    }
    QString StoredLines()
    {
        // Each line is written as its set's number and its own, so the rows of StoreOrder read
        // "2/1,3/2".
        return Scalar(QStringLiteral("select coalesce(string_agg(concat(pay_req_id, '/', pay_req_sec_id), ',' order "
                                     "by pay_req_id, pay_req_sec_id), '') from o07_pay_req_sec where doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // Enters the code through the edit, as a user would, so that the page's handling of a changed
    // destination runs with its question. The focus event is sent directly and does not depend on
    // the window being active. An expected question needs its answer set with messages.Answer
    // beforehand.
    static void SetDestination(TfrmOrder07Page& page, const QString& code)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(page.ceRekvizitAssignment->Edit(), &in);
        TypeIntoEdit(page.ceRekvizitAssignment, code);
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages, which it refers to, so that it is destroyed first.
    ScopedMessageService messageScope{messages};
};

// A new order's first set is numbered 2; a deregistration set goes in
// without a dialog and only with "Внесение изменений", never with another set.
TEST_F(Order07PageTest, TheFirstVersionNumbersItsFirstSetTwoAndKeepsDeregistrationToChanges)
{
    auto page = Open(QStringLiteral("07_1"));
    // No body was stored for this order, so both values are the page's defaults; the code is the
    // Initiator given in Open.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("change")).AsString(), QStringLiteral("I"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("person_cod")).AsString(), QStringLiteral("T10DEP1"));
    EXPECT_FALSE(page->frmSets->btnDeregister->isEnabled());
    EXPECT_TRUE(Checked(*page, docId).contains(QStringLiteral("Должна быть хотя бы одна строка с реквизитами @grdPaymentReq")));

    page->AddSet(kOrder07Deregistration);
    // The list was empty, yet the number is 2: counting goes on from 1, not from 0.
    EXPECT_EQ(page->qrPayReq().FieldByName(QStringLiteral("pay_req_id")).AsInteger(), 2);
    EXPECT_TRUE(page->ReqModified());
    EXPECT_TRUE(Checked(*page, docId).contains(
        QStringLiteral("Запись о дерегистрации банковских реквизитов допускается включать в поручение, только если "
                       "производится «Внесение изменений» @rgChange")));
    // Changing: a list holding deregistration takes nothing more.
    page->rgChange->setCurrentIndex(1);
    // Setting the index in code is not a user's choice, so activated is emitted by hand to make
    // the page react. Index 1 is the changing of requisites, index 0 their entry.
    emit page->rgChange->activated(1);
    for (QPushButton* button : {page->frmSets->bt_Add, page->frmSets->bt_AddCurr, page->frmSets->btnDeregister,
                                page->frmSets->bt_Edit})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // The same record that was a finding under entry is accepted once the action is changing.
    EXPECT_TRUE(Checked(*page, docId).filter(QStringLiteral("дерегистрац")).isEmpty());
    // Back to "Ввод": the warning.
    page->rgChange->setCurrentIndex(0);
    emit page->rgChange->activated(0);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text, Order07DeregistrationActionWarning());
    // Deleting it asks and gives the buttons back.
    page->rgChange->setCurrentIndex(1);
    emit page->rgChange->activated(1);
    // The answer has to be ready before DeleteSet, which asks its question and acts on the reply
    // within the call.
    messages.Answer(IDYES);
    page->DeleteSet();
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Удалить запись о дерегистрации банковских реквизитов?"));
    // With the list empty and the action still changing, deregistration may be offered again.
    EXPECT_TRUE(page->frmSets->btnDeregister->isEnabled());
    EXPECT_TRUE(page->qrPayReq().IsEmpty());
}

// "06" to "14" asks; No puts "06" back with both sets, Yes empties the list
// and shows the clearing grid; between "14" and "17" nothing is asked.
TEST_F(Order07PageTest, EnteringClearingAsksAndNoKeepsTheSetsWhileSeventeenKeepsThem)
{
    // The rows must exist before Open, which reads the sets and takes its numbering from them.
    StoreOrder(QStringLiteral("06"));
    auto page = Open(QStringLiteral("07_6"));
    ASSERT_EQ(page->qrPayReq().RecordCount(), 2);
    EXPECT_EQ(page->frmSets->tlRequisitionList->topLevelItemCount(), 2);
    EXPECT_TRUE(page->frmSets->tlRequisitionList->isVisible());
    EXPECT_EQ(page->ReqID(), 3);
    EXPECT_EQ(page->ReqSecID(), 2);

    messages.Answer(IDNO);
    SetDestination(*page, QStringLiteral("14"));
    // Exactly one question, so putting "06" back after the refusal must not count as another
    // change and ask again.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().at(0).text, QStringLiteral("Информация о введенных банковских реквизитах будет обнулена"));
    EXPECT_EQ(page->Destination(), QStringLiteral("06"));
    EXPECT_EQ(page->qrPayReq().RecordCount(), 2);
    EXPECT_TRUE(page->frmSets->tlRequisitionList->isVisible());

    messages.Answer(IDYES);
    SetDestination(*page, QStringLiteral("14"));
    EXPECT_EQ(page->Destination(), QStringLiteral("14"));
    // The sets are gone from the page's data only; the stored rows are compared after the cancel
    // at the end of the test.
    EXPECT_TRUE(page->qrPayReq().IsEmpty());
    EXPECT_TRUE(page->frmSets->pnCliringRequisition->isVisible());
    EXPECT_FALSE(page->frmSets->tlRequisitionList->isVisible());
    EXPECT_TRUE(page->frmSets->btHelp->isVisible());
    EXPECT_FALSE(page->frmSets->bt_Add->isEnabled());

    // A clearing set is kept from "14" to "17".
    page->qrPayReq().Append();
    // The set is written into the data by hand, without the page's dialog. The number 9 only has
    // to differ from others in the document; "CL" marks the set as clearing.
    page->qrPayReq().FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    page->qrPayReq().FieldByName(QStringLiteral("pay_req_id")).SetAsInteger(9);
    page->qrPayReq().FieldByName(QStringLiteral("prop_curr")).SetAsString(QStringLiteral("CL"));
    page->qrPayReq().Post();
    // Earlier questions stay in the list, so the count is taken before the change and must be the
    // same after it.
    const size_t asked = messages.Messages().size();
    SetDestination(*page, QStringLiteral("17"));
    EXPECT_EQ(messages.Messages().size(), asked);
    EXPECT_EQ(page->qrPayReq().RecordCount(), 1);
    EXPECT_TRUE(page->frmSets->pnCliringRequisition->isVisible());

    // Cancel gives the stored sets back; nothing was written.
    page->CancelEdit();
    EXPECT_EQ(StoredSets(), QStringLiteral("2:R,3:R"));
    EXPECT_EQ(StoredLines(), QStringLiteral("2/1,3/2"));
}

// "13" takes only deregistration, shows its grid and wants the destination
// of the removed requisites; the corporate action's reference keeps 16 characters.
TEST_F(Order07PageTest, DeregistrationTakesOnlyItsButtonAndTheReferenceKeepsSixteenCharacters)
{
    // A body without sets: the destination alone has to produce the state checked below.
    Exec(QStringLiteral("insert into order07 (doc_id, change, person_cod, destinatio) values (%1, 'I', 'T10DEP1', "
                        "'13')")
             .arg(docId));
    auto page = Open(QStringLiteral("07_6"));
    EXPECT_TRUE(page->frmSets->pnDeregistrationRequisition->isVisible());
    EXPECT_TRUE(page->frmSets->btnDeregister->isEnabled());
    for (QPushButton* button : {page->frmSets->bt_Add, page->frmSets->bt_AddCurr, page->frmSets->btnCLR})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    const QStringList checked = Checked(*page, docId);
    EXPECT_TRUE(checked.contains(QStringLiteral(
        "Обязательное поле \"Назначение удаляемых реквизитов\" должно быть заполнено @ceDestinationDel")))
        << checked.join(QLatin1Char('\n')).toStdString();
    // An empty list is no finding under "13", although other destinations require at least one
    // set.
    EXPECT_TRUE(checked.filter(QStringLiteral("Должна быть хотя бы одна строка")).isEmpty());

    // The pointer is tested before use, and a fatal check ends the test here instead of letting it
    // run into a null control.
    ASSERT_NE(page->cbCorporateCode, nullptr);
    page->cbCorporateCode->setFocus();
    page->cbCorporateCode->lineEdit()->insert(QStringLiteral("12345678901234567"));
    // Inserting text in code does not send editingFinished, so it is emitted by hand. Of the 17
    // characters the first 16 stay and the last "7" is cut.
    emit page->cbCorporateCode->lineEdit()->editingFinished();
    EXPECT_EQ(page->cbCorporateCode->currentText(), QStringLiteral("1234567890123456"));
}

// Deleting a set takes its lines; Cancel gives both back; saving writes the
// sets, their lines and the body together.
TEST_F(Order07PageTest, ASetGoesWithItsLinesAndCancelGivesThemBack)
{
    StoreOrder(QStringLiteral("06"));
    auto page = Open(QStringLiteral("07_6"));
    page->frmSets->tlRequisitionList->setCurrentItem(page->frmSets->tlRequisitionList->topLevelItem(0));
    messages.Answer(IDYES);
    page->DeleteSet();
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Удалить набор рублевых реквизитов?"));
    EXPECT_EQ(page->frmSets->tlRequisitionList->topLevelItemCount(), 1);
    EXPECT_TRUE(page->IsModified());
    // The deletion was not saved, so the cancel brings the set back both to the page's data and to
    // the tree, whose second item is selected again below.
    page->CancelEdit();
    EXPECT_EQ(page->qrPayReq().RecordCount(), 2);
    EXPECT_EQ(StoredSets(), QStringLiteral("2:R,3:R"));

    page->frmSets->tlRequisitionList->setCurrentItem(page->frmSets->tlRequisitionList->topLevelItem(1));
    messages.Answer(IDYES);
    page->DeleteSet();
    page->UpdateEdit();
    EXPECT_EQ(StoredSets(), QStringLiteral("2:R"));
    EXPECT_EQ(StoredLines(), QStringLiteral("2/1"));
    // Saving also clears the mark for changed sets, so the page no longer counts them as unsaved.
    EXPECT_FALSE(page->ReqModified());
}

} // namespace
