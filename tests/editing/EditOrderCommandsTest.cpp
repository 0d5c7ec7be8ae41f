// The edit window's commands that create documents from the open one or
// choose a corporate action's next status, on a fresh copy of the chain's
// database with the messages answered by the test.

#include "EditOrderSupport.h"

#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "coreui/DialogRunner.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/ports/CrediDealOrders.h"
#include "documents/ports/OwnerLists.h"
#include "editing/controls/ViewTable.h"
#include "editing/window/EditOrderCommands.h"

#include "../documents/fakes/FakeProgressDisplay.h"
#include "ErrorOf.h"

#include <QToolButton>

#include <functional>
#include <stdexcept>

namespace {

const QString kNoListNeeded = QStringLiteral("По корпоративному действию раскрывать список владельцев не требуется!");
const QString kChooseAccount = QStringLiteral("Выберите счет депо, по которому будет формироваться список:");

// Records each creation as "<kind> <arguments>" and answers the next id, or
// -1 with its reason when told to refuse; `before` runs first (to raise).
class RecordingDocMaker final : public IEditOrderDocMaker
{
public:
    int CreateOrder62(int corpActionId, const QString& account, const QString& section) override
    {
        return Made(QStringLiteral("62 %1 [%2/%3]").arg(corpActionId).arg(account, section));
    }
    int CreateOrder62FromErrors(int corpActionId, int oldOrderDocId, const QString& codes) override
    {
        return Made(QStringLiteral("62amnd %1 from %2 [%3]").arg(corpActionId).arg(oldOrderDocId).arg(codes));
    }
    void MoveRegisterList(int source, int target, const QString& account, const QString& section) override
    {
        // The two void methods only record. They bypass Made(), so neither `refuse` nor `before`
        // affects them.
        calls << QStringLiteral("move %1 -> %2 [%3/%4]").arg(source).arg(target).arg(account, section);
    }
    void EraseAbandonedDocument(int docId) override { calls << QStringLiteral("erase %1").arg(docId); }
    int CreateOrder63(int corpActionId, const QString& account, const QString& section) override
    {
        return Made(QStringLiteral("63 %1 [%2/%3]").arg(corpActionId).arg(account, section));
    }
    int CreateAsAdvice(int corpActionId) override { return Made(QStringLiteral("asadvice %1").arg(corpActionId)); }
    int CreateAgrOrder(int agreementDocId) override { return Made(QStringLiteral("agr %1").arg(agreementDocId)); }
    int CreateBsktCalc(int dealsInfoDocId) override { return Made(QStringLiteral("basket %1").arg(dealsInfoDocId)); }
    int CreateCurrencyControlDoc(int orderDocId) override { return Made(QStringLiteral("currency %1").arg(orderDocId)); }
    // The reason is set separately from `refuse`, so a test can also refuse with an empty reason.
    QString LastError() const override { return refusal; }

    QStringList calls;
    bool refuse = false;
    QString refusal;
    std::function<void()> before;
    // The same id answers every creation, which is why the tests look for 7001 in the queue and as
    // the target of a move.
    static constexpr int kNewId = 7001;

private:
    int Made(const QString& call)
    {
        // The call is recorded before `before` runs, so it stays in the list even when the hook
        // throws and no id is returned.
        calls << call;
        if (before)
            before();
        return refuse ? -1 : kNewId;
    }
};

class RecordingCrediDealOrders final : public ICrediDealOrders
{
public:
    // Installs itself for its own lifetime: the setter hands back the previous implementation,
    // which the destructor puts in place again. Instances must therefore end in the reverse order
    // of their creation, as local variables do.
    RecordingCrediDealOrders() : m_previous(SetCrediDealOrders(this)) {}
    ~RecordingCrediDealOrders() override { SetCrediDealOrders(m_previous); }
    void MakeCrediDealOrders(int dealDocId, int step) override
    {
        calls << QStringLiteral("%1 step %2").arg(dealDocId).arg(step);
        // The call is already recorded when `raise` throws, so a test can check both the arguments
        // and the handling of the error.
        if (raise)
            raise();
    }
    QStringList calls;
    std::function<void()> raise;

private:
    ICrediDealOrders* m_previous;
};

// Owner-list models whose register list cannot be moved; erasing an order
// takes its header, as the models do.
class UnmovableOwnerLists final : public IOwnerLists
{
public:
    // Swaps itself in and restores the previous lists on destruction, so the replacement ends with
    // the test's scope even when an assertion leaves the test early.
    UnmovableOwnerLists() : m_previous(SetOwnerLists(this)) {}
    ~UnmovableOwnerLists() override { SetOwnerLists(m_previous); }
    void DeleteFullOrder(int docId) override
    {
        calls << QStringLiteral("DeleteFullOrder %1").arg(docId);
        ExecParamSQL(QStringLiteral("delete from ol_order62 where doc_id = :P0"), {docId}, {ftInteger});
    }
    void DeleteRegisterLists(int docId) override { calls << QStringLiteral("DeleteRegisterLists %1").arg(docId); }
    void MoveRegisterList(int sourceId, int targetId, const QString&, const QString&,
                          const TRegisterListMoveStage& onStage) override
    {
        calls << QStringLiteral("MoveRegisterList %1 -> %2").arg(sourceId).arg(targetId);
        // Reports the first stage before throwing, so the caller sees a move that has begun and
        // then failed, at a time when the new order already exists.
        onStage(TRegisterListMove::OpenSource);
        throw Exception(QStringLiteral("сбой переноса списка"));
    }
    // These two do nothing and leave no trace in `calls`.
    void AddShareholdersFromOrder(int, int, const QStringList&) override {}
    void CopyOwnerListDirectoryIntoDocument(int, const QStringList&) override {}
    QStringList calls;

private:
    IOwnerLists* m_previous;
};

// The document the window queued to open after it, taken off the queue:
// "<id>", with " delete-if-cancelled" when so asked; "none" when nothing is queued.
QString TakeQueued()
{
    TAfterItOpenDoc& queue = GetAfterItOpenDoc();
    // The queue is asked first because GetNextDocId fills its output arguments only for an entry
    // to open. An entry 7001 with the flag set reads "7001 delete-if-cancelled", without it
    // "7001".
    if (!queue.NecessaryOpenDoc())
        return QStringLiteral("none");
    int id = 0;
    bool deleteIfCancelled = false;
    queue.GetNextDocId(id, deleteIfCancelled);
    return QString::number(id) + (deleteIfCancelled ? QStringLiteral(" delete-if-cancelled") : QString());
}

class EditOrderCommandsTest : public EditOrderTest
{
protected:
    void SetUp() override
    {
        EditOrderTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so without this
        // check the lines below would go on without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        caDesc = OrderDescriptor(QStringLiteral("ZCA7"), {QStringLiteral("test_first")});
        // The queue is reached through a global function and outlives the fixture, so an entry
        // left by an earlier test must not be taken for one of this test.
        TakeQueued();
    }

    void TearDown() override
    {
        // Takes off what a test left queued, before the base dismantles its part.
        TakeQueued();
        EditOrderTest::TearDown();
    }

    // A corporate action in the status, of the list type (an SQL literal), with
    // its advice; the corp_action_id differs from the document id on purpose.
    void AddCorpAction(TDocStatus status, const QString& listType = QStringLiteral("'VOLU'"))
    {
        // Sets action, corpActionId and advice anew on each call, so AddRest() and the
        // expectations that follow refer to the latest corporate action. The status goes to both
        // the action and its advice.
        action = AddDocument(QStringLiteral("CORPACT"), DocStatusCodes.Code(status));
        // Document 12, for example, gets corp_action_id 50012, so a command that passed the wrong
        // one of the two ids would show up in the recorded call.
        corpActionId = action + 50000;
        advice = AddDocument(QStringLiteral("OLADVICE"), DocStatusCodes.Code(status));
        // Each arg() replaces every occurrence of the lowest remaining marker, so %2 serves both
        // rows and both references. %4 stands without quotes, which lets the caller pass null as
        // well as a quoted code.
        Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, order_desc_id, reference, r_d_code) "
                            "values (%1, %2, %3, 'REF-%2', %4);"
                            "insert into ol_advice (doc_id, corp_action_id, report_id, reference) "
                            "values (%5, %2, 1, 'REF-%2')")
                 .arg(action)
                 .arg(corpActionId)
                 .arg(caDesc)
                 .arg(listType)
                 .arg(advice));
    }

    void AddRest(const QString& account, const QString& section, const QString& provision,
                 const QString& restType = QStringLiteral("1"))
    {
        // Needs corpActionId, so AddCorpAction() must come first. An empty section is stored as
        // null. The id is raised before use: the first rest gets 880001, and several rests of one
        // action never collide.
        Exec(QStringLiteral("insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, depo_acc_c, "
                            "section_code, provision) values (%1, %2, '%3', '%4', nullif('%5', ''), '%6')")
                 .arg(corpActionId)
                 .arg(++restId)
                 .arg(restType, account, section, provision));
    }

    // The window over the document with the recording maker, shown.
    std::unique_ptr<TfrmEditOrder> OpenWindow(int docId)
    {
        auto w = Open(docId);
        // The recorder has to be in place before a command runs, or the window would create real
        // documents. It is a fixture member and outlives the windows held by the test bodies.
        w->Commands().SetDocMaker(&maker);
        w->show();
        return w;
    }

    static void Click(TfrmEditOrder& w, const char* name)
    {
        // Commands are either actions or tool buttons, so the name is looked up as an action first
        // and then as a button; it must belong to one of them. Both trigger() and click() do
        // nothing on a disabled command, so a test expecting a call also proves that the command
        // is enabled.
        if (auto* action = w.findChild<QAction*>(QLatin1String(name)))
            action->trigger();
        else
            w.findChild<QToolButton*>(QLatin1String(name))->click();
    }

    QString DocStatus(int docId)
    {
        // Reads the status stored in the database, as opposed to CANewDocStatus, which the window
        // holds until it is closed.
        return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString();
    }

    RecordingDocMaker maker;
    int caDesc = 0;
    int action = 0;
    int advice = 0;
    int corpActionId = 0;
    int restId = 880000;
};

// ---------------------------------------------------------------------------
// The corporate action's bar

TEST_F(EditOrderCommandsTest, AListNotRequiredStopsTheOwnerListOrdersButNotTheAnnulment)
{
    // The single rest would be enough to make an order without asking, so only the status can stop
    // the commands.
    AddCorpAction(TDocStatus::dsOLNotRequired);
    AddRest(QStringLiteral("ML0001"), QString(), QStringLiteral("M"));
    for (const char* command : {"miCreateOrder62", "miCreateOrder62FromRegister", "btnCreateOrder62FromErrors"}) {
        // Starts an empty record for each command, so that the count of one below belongs to this
        // command alone.
        messages = {};
        const auto w = OpenWindow(action);
        // With a list order and a shareholder code in place, the amending command has what it
        // needs, and its refusal must come from the status rather than from absent parameters.
        w->GetDocParamStore().SetPBNS(QStringLiteral("ShListOrderDocId"), QStringLiteral("77"));
        w->GetDocParamStore().SetPBNS(QStringLiteral("ShareholderCodes"), QStringLiteral("A1"));
        Click(*w, command);
        ASSERT_EQ(messages.Messages().size(), 1u) << command;
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning) << command;
        EXPECT_EQ(messages.Messages()[0].text, kNoListNeeded) << command;
        EXPECT_TRUE(maker.calls.isEmpty()) << command;
        EXPECT_TRUE(w->isVisible()) << command;
    }
    const auto w = OpenWindow(action);
    Click(*w, "btnCreateOrder63");
    // The annulment takes the account of the only rest. The rest has no section, hence nothing
    // after the slash. The exact list also proves that the three refused commands made nothing.
    EXPECT_EQ(maker.calls, QStringList{QStringLiteral("63 %1 [ML0001/]").arg(corpActionId)});
    EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(EditOrderCommandsTest, OneRestMakesTheOrderForItsAccountWithoutAskingAndMovesTheRegisterList)
{
    AddCorpAction(TDocStatus::dsOLNew);
    AddRest(QStringLiteral("ML0001"), QStringLiteral("S01"), QStringLiteral("M"));
    // Rests that are no choice: another rest type, a provision of none.
    AddRest(QStringLiteral("ML0002"), QString(), QStringLiteral("M"), QStringLiteral("2"));
    AddRest(QStringLiteral("ML0003"), QString(), QStringLiteral("N"));
    int shown = 0;
    // Counts any dialog that opens; the comma operator raises the counter and then returns
    // Accepted. The count must stay 0, as one eligible rest leaves nothing to choose.
    ScopedDialogRunner runner([&](QDialog&) { return ++shown, int(QDialog::Accepted); });
    const auto w = OpenWindow(action);
    Click(*w, "miCreateOrder62FromRegister");
    EXPECT_EQ(shown, 0);
    // The order comes first because its new id, 7001, is the target of the move. The creation
    // takes the corp_action_id, while the move takes the document id of the action as its source.
    EXPECT_EQ(maker.calls, (QStringList{QStringLiteral("62 %1 [ML0001/S01]").arg(corpActionId),
                                        QStringLiteral("move %1 -> 7001 [ML0001/S01]").arg(action)}));
    EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(EditOrderCommandsTest, SeveralRestsAreOfferedInATableAndOnlyAConfirmedChoiceMakesTheOrder)
{
    AddCorpAction(TDocStatus::dsOLNew);
    // The rests are added out of account order, and the expected list below is sorted: ML0001/S01
    // before ML0002. ML0009 has provision N and is not offered, which leaves two rows and so a
    // real choice.
    AddRest(QStringLiteral("ML0002"), QString(), QStringLiteral("O"));
    AddRest(QStringLiteral("ML0001"), QStringLiteral("S01"), QStringLiteral("M"));
    AddRest(QStringLiteral("ML0009"), QString(), QStringLiteral("N"));
    // The rejected turn comes first because maker.calls is not cleared between turns: it has to be
    // still empty there, and holds exactly one call after the accepted turn.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QStringList offered;
        QString title;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // The cast relies on the account table being the only dialog this command opens.
            auto& viewer = static_cast<TfrmViewTable&>(dialog);
            title = viewer.windowTitle();
            TDataSet& rows = *viewer.DataSet();
            for (rows.First(); !rows.Eof(); rows.Next())
                offered << rows.FieldByName(QStringLiteral("depo_acc_show")).AsString();
            // The user picks the second row.
            rows.First();
            rows.Next();
            return answer;
        });
        const auto w = OpenWindow(action);
        Click(*w, "btnCreateOrder63");
        EXPECT_EQ(title, kChooseAccount);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("ML0001/S01"), QStringLiteral("ML0002")}));
        if (answer == QDialog::Rejected) {
            EXPECT_TRUE(maker.calls.isEmpty());
            EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
            EXPECT_TRUE(w->isVisible());
        } else {
            // The section of ML0002 was stored as null and arrives as an empty string.
            EXPECT_EQ(maker.calls, QStringList{QStringLiteral("63 %1 [ML0002/]").arg(corpActionId)});
            EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
        }
    }
}

TEST_F(EditOrderCommandsTest, TheNewOwnerListOrderTakesNoAccountAndAFailureShowsItsReason)
{
    AddCorpAction(TDocStatus::dsOLProgress);
    AddRest(QStringLiteral("ML0001"), QString(), QStringLiteral("M"));
    {
        const auto w = OpenWindow(action);
        Click(*w, "miCreateOrder62");
        // Although one rest exists, account and section are both passed empty, unlike in the
        // command that starts from the register.
        EXPECT_EQ(maker.calls, QStringList{QStringLiteral("62 %1 [/]").arg(corpActionId)});
        EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
        EXPECT_FALSE(w->isVisible());
    }
    // A refusal with a reason shows it; one without shows nothing; the window stays.
    maker.refuse = true;
    // The empty reason is the second turn: the creation still answers -1, but there is no text to
    // show, so no message is expected. In both turns nothing is queued.
    for (const QString& reason : {QStringLiteral("У Вас нет прав для совершения этой операции."), QString()}) {
        messages = {};
        maker.refusal = reason;
        const auto w = OpenWindow(action);
        Click(*w, "miCreateOrder62");
        ASSERT_EQ(messages.Messages().size(), reason.isEmpty() ? 0u : 1u);
        if (!reason.isEmpty()) {
            EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
            EXPECT_EQ(messages.Messages()[0].text, reason);
        }
        EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(EditOrderCommandsTest, TheAmendingOrderFollowsTheChosenListOrderAndItsUnregisteredOwners)
{
    AddCorpAction(TDocStatus::dsOLProgress);
    struct Case
    {
        QString listOrder, shareholders, text;
    };
    // The first three cases stop with a message: list order -1, no list order at all, and list
    // order 77 without shareholders. Only the last has both parameters and makes the order, yet it
    // too shows one message of the same kind, a hint about what to do next. That is why the checks
    // on number and kind are common to the four.
    const Case cases[] = {
        {QStringLiteral("-1"), QStringLiteral("A1"), QStringLiteral("Не найдено соответствующее распоряжения по КД.")},
        {QString(), QStringLiteral("A1"), QStringLiteral("Нет ни одного исполненного распоряжения по КД.")},
        {QStringLiteral("77"), QString(), QStringLiteral("В выбранном распоряжении нет незарегистрированых владельцев.")},
        {QStringLiteral("77"), QStringLiteral("A1;B2"),
         QStringLiteral("При использовании справочника \"Реквизиты клиентов/владельцев ценных бумаг\" после исправления "
                        "ошибок в справочнике обновите данные распоряжения с помощью кнопки \"Обновить из справочника\".")},
    };
    for (const Case& c : cases) {
        messages = {};
        maker.calls.clear();
        const auto w = OpenWindow(action);
        // The parameters are set after opening, so the command must read them from the window's
        // store at the time of the click.
        w->GetDocParamStore().SetPBNS(QStringLiteral("ShListOrderDocId"), c.listOrder);
        w->GetDocParamStore().SetPBNS(QStringLiteral("ShareholderCodes"), c.shareholders);
        Click(*w, "btnCreateOrder62FromErrors");
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text.toStdString();
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Info) << c.text.toStdString();
        EXPECT_EQ(messages.Messages()[0].text, c.text);
        const bool made = !c.shareholders.isEmpty() && c.listOrder == QLatin1String("77");
        // The codes are handed on as one string, "A1;B2", not split into separate owners.
        EXPECT_EQ(maker.calls, made ? QStringList{QStringLiteral("62amnd %1 from 77 [A1;B2]").arg(corpActionId)}
                                    : QStringList()) << c.text.toStdString();
        EXPECT_EQ(TakeQueued(), made ? QStringLiteral("7001 delete-if-cancelled") : QStringLiteral("none")) << c.text.toStdString();
        EXPECT_EQ(w->isVisible(), !made) << c.text.toStdString();
    }
}

TEST_F(EditOrderCommandsTest, TheConsentNoticeIsMadeOnlyForAVoluntaryList)
{
    for (const QString& listType : {QStringLiteral("'MAND'"), QStringLiteral("null"), QStringLiteral("'VOLU'")}) {
        messages = {};
        maker.calls.clear();
        // Each turn creates a new corporate action with its own list type, so the window opened
        // next never sees the type of the turn before.
        AddCorpAction(TDocStatus::dsOLNew, listType);
        const auto w = OpenWindow(action);
        Click(*w, "btnAsAdvice");
        if (listType == QLatin1String("'VOLU'")) {
            EXPECT_TRUE(messages.Messages().empty());
            EXPECT_EQ(maker.calls, QStringList{QStringLiteral("asadvice %1").arg(corpActionId)});
            EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
            continue;
        }
        // The message names the type without the SQL quotes. A null type fills the marker with an
        // empty string, and the command refuses it just as it refuses MAND.
        const QString shown = listType == QLatin1String("null") ? QString() : QStringLiteral("MAND");
        ASSERT_EQ(messages.Messages().size(), 1u) << listType.toStdString();
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
        EXPECT_EQ(messages.Messages()[0].text,
                  QStringLiteral("Для КД с типом списка %1 не требуется отправка Уведомления о согласии, которое "
                                 "отправляется только для списка типа VOLU.")
                      .arg(shown));
        EXPECT_TRUE(maker.calls.isEmpty()) << listType.toStdString();
        EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
    }
}

TEST_F(EditOrderCommandsTest, NoListIsRefusedForAFinishedListAndWhenTheListIsRequired)
{
    AddCorpAction(TDocStatus::dsOLFinish);
    {
        const auto w = OpenWindow(action);
        w->btnNoList->click();
        // The click has already pressed the checkable button by the time the command refuses, so
        // the command must release it again.
        EXPECT_FALSE(w->btnNoList->isChecked());
        EXPECT_EQ(w->CANewDocStatus, TDocStatus::dsOLFinish);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Info);
        EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Список уже раскрыт"));
        // Even closing with OK leaves the stored status as it was, because the refused command
        // kept CANewDocStatus at the finished status.
        w->done(QDialog::Accepted);
        EXPECT_EQ(DocStatus(action), DocStatusCodes.Code(TDocStatus::dsOLFinish));
    }
    // The advice requires the list of every account: the button keeps its state either way.
    Exec(QStringLiteral("insert into ol_advice_rests (doc_id, ol_rest_id, rest_type, provision) values (%1, 1, '1', 'M')")
             .arg(advice));
    const auto w = OpenWindow(action);
    for (const bool pressed : {false, true}) {
        messages = {};
        // setChecked() does not emit clicked(), so it sets the starting state without running the
        // command. The click then toggles the button, from false to true for example, and the
        // refusal has to bring it back to false.
        w->btnNoList->setChecked(pressed);
        w->btnNoList->click();
        EXPECT_EQ(w->btnNoList->isChecked(), pressed);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text,
                  QStringLiteral("Данное действие невозможно. Предоставление депонентом в КВБ списка обязательно"));
        EXPECT_EQ(w->CANewDocStatus, TDocStatus::dsOLFinish);
    }
}

TEST_F(EditOrderCommandsTest, NoListIsWrittenOnlyWhenTheWindowClosesWithOk)
{
    AddCorpAction(TDocStatus::dsOLNew);
    // Rejected must come first: the accepted turn stores dsOLNotRequired, and a later turn would
    // no longer start from dsOLNew.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        const auto w = OpenWindow(action);
        EXPECT_FALSE(w->btCancel->isVisible()) << "the corporate action closes with OK only";
        w->btnNoList->click();
        EXPECT_TRUE(w->btnNoList->isChecked());
        // The click changes only the pending status in the window. done() decides its fate:
        // Accepted writes it to the document, Rejected drops it.
        EXPECT_EQ(w->CANewDocStatus, TDocStatus::dsOLNotRequired);
        EXPECT_EQ(DocStatus(action), DocStatusCodes.Code(TDocStatus::dsOLNew)) << "nothing is written at once";
        w->done(result);
        EXPECT_EQ(DocStatus(action), DocStatusCodes.Code(result == QDialog::Accepted ? TDocStatus::dsOLNotRequired
                                                                                      : TDocStatus::dsOLNew));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(EditOrderCommandsTest, ReleasingNoListGoesBackToProgressOnlyWhenAnOrder62WasAnswered)
{
    AddCorpAction(TDocStatus::dsOLNotRequired);
    // Opens a new window, so the data is read afresh on each call, and releases the button: it is
    // set pressed first, and the click then toggles it off. The pending status is returned
    // directly, since done() is never called here.
    const auto released = [&] {
        const auto w = OpenWindow(action);
        w->btnNoList->setChecked(true);
        w->btnNoList->click();
        EXPECT_FALSE(w->btnNoList->isChecked());
        return w->CANewDocStatus;
    };
    // An order 62 of the corporate action, answered first by a report of another form.
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EXECUTE"));
    Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, corporate_action_reference_kvb, account_code) "
                        "values (%1, %2, 'REF-%2', 'ML0001')")
             .arg(order)
             .arg(corpActionId));
    const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    // The report answers the right order but carries form 63, so it does not count as an answer
    // and the status goes back to dsOLNew.
    Exec(QStringLiteral("insert into reports (doc_id, order_doc_id, order_t_id) values (%1, %2, '63')").arg(report).arg(order));
    EXPECT_EQ(released(), TDocStatus::dsOLNew);
    // Only the form of the same report changes, so the different result, dsOLProgress, can come
    // from nothing else.
    Exec(QStringLiteral("update reports set order_t_id = '62' where doc_id = %1").arg(report));
    EXPECT_EQ(released(), TDocStatus::dsOLProgress);
    EXPECT_TRUE(messages.Messages().empty());
}

// The document manager makes the order; when its register list cannot be
// moved the order goes again and the failure is shown.
TEST_F(EditOrderCommandsTest, AnOrderWhoseRegisterListCannotBeMovedIsErased)
{
    ActiveDescriptor(QStringLiteral("62"));
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("DEP000000001"));
    AddCorpAction(TDocStatus::dsOLNew);
    AddRest(QStringLiteral("ML0001"), QString(), QStringLiteral("M"));
    TConnectionCollection connections(db());
    GetCounterList(&connections);
    // Frees the counter list at the end of the scope. It is declared after `connections` and so
    // runs before they are destroyed, while the list can still refer to them. This also holds when
    // an assertion returns early.
    struct FreeCounters
    {
        ~FreeCounters() { FreeCounterList(); }
    } freeCounters;
    // From here on the move of a register list fails, while the order itself is created by the
    // window's own maker.
    UnmovableOwnerLists lists;
    FakeProgressDisplay progress;
    // Taken before the command, so an equal count afterwards shows that the document created on
    // the way was erased again.
    const int documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
    // Open() is used instead of OpenWindow(), which would install the recorder and create nothing
    // in the database.
    const auto w = Open(action);
    w->show();
    // Called directly and not by a click, so the exception reaches ErrorOf without passing through
    // Qt's signal delivery.
    EXPECT_EQ(ErrorOf([&] { w->Commands().miCreateOrder62FromRegisterClick(); }).toStdString(), "сбой переноса списка");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents);
    ASSERT_EQ(lists.calls.size(), 2);
    // The id of the new order is not known beforehand, so it is taken from the second call: for
    // "DeleteFullOrder 12", section 1 is "12". The move must have had that same order as its
    // target.
    EXPECT_EQ(lists.calls[0], QStringLiteral("MoveRegisterList %1 -> %2").arg(action).arg(lists.calls[1].section(u' ', 1)));
    EXPECT_TRUE(lists.calls[1].startsWith(QStringLiteral("DeleteFullOrder "))) << "the new order's list goes too";
    EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
    EXPECT_TRUE(w->isVisible());
    SetCurrentOrder62(-1);
}

// ---------------------------------------------------------------------------
// The other bars

TEST_F(EditOrderCommandsTest, TheAgreementOrderIsMadeAfterTheQuestionAndOpenedWhenAsked)
{
    const int agreement = AddOrder();
    const QString question = QStringLiteral("На основе данного договора будет создано поручение. \rДоговор перейдет в "
                                            "состояние \"На исполнении\". \rОтменить изменения будет невозможно. "
                                            "Продолжить?");
    const QString created = QStringLiteral("Поручение создано, перейти к его редактированию?");
    struct Case
    {
        QList<int> answers;
        QStringList asked;
        bool made;
        QString queued;
    };
    // Each answer belongs to one question, in order. No to the first makes nothing. Yes and then
    // No makes the order but queues nothing, so the window stays open. Two times Yes makes it,
    // queues it and closes the window.
    const Case cases[] = {
        {{IDNO}, {question}, false, QStringLiteral("none")},
        {{IDYES, IDNO}, {question, created}, true, QStringLiteral("none")},
        {{IDYES, IDYES}, {question, created}, true, QStringLiteral("7001 delete-if-cancelled")},
    };
    for (const Case& c : cases) {
        messages = {};
        maker.calls.clear();
        // The answers have to be given before the click, since the command asks its questions
        // while the click is still running.
        for (const int answer : c.answers)
            messages.Answer(answer);
        const auto w = OpenWindow(agreement);
        Click(*w, "btnCreateAgrRelatedOrder");
        EXPECT_EQ(MessageTexts(), c.asked);
        EXPECT_EQ(maker.calls, c.made ? QStringList{QStringLiteral("agr %1").arg(agreement)} : QStringList());
        EXPECT_EQ(TakeQueued(), c.queued);
        EXPECT_EQ(w->isVisible(), c.queued == QLatin1String("none"));
    }
}

TEST_F(EditOrderCommandsTest, TheBasketCalculationStaysWhenItsEditingIsCancelledAndItsFailureIsAWarning)
{
    const int dealsInfo = AddOrder();
    {
        const auto w = OpenWindow(dealsInfo);
        Click(*w, "btnCreateBasketCalc");
        EXPECT_EQ(maker.calls, QStringList{QStringLiteral("basket %1").arg(dealsInfo)});
        // Queued without the delete flag, so the calculation is kept when its editing is
        // cancelled; the other creations here are queued with it.
        EXPECT_EQ(TakeQueued(), QStringLiteral("7001"));
        EXPECT_FALSE(w->isVisible());
    }
    // A refusal shows its reason; a failure of the system's own is a warning; any other passes on.
    maker.refuse = true;
    maker.refusal = QStringLiteral("Документ уже существует!");
    // One window serves the three attempts below, as none of them closes it.
    const auto w = OpenWindow(dealsInfo);
    w->Commands().btnCreateBasketCalcClick();
    // The hook throws before Made() reaches its return, so the refusal still set above plays no
    // part in this attempt. The text shown is that of the exception.
    maker.before = [] { throw Exception(QStringLiteral("Нет сделок для подбора")); };
    w->Commands().btnCreateBasketCalcClick();
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Документ уже существует!"), QStringLiteral("Нет сделок для подбора")}));
    for (const auto& m : messages.Messages())
        EXPECT_EQ(m.kind, TMessageKind::Warning);
    maker.before = [] { throw std::runtime_error("broken"); };
    // A std::runtime_error is not turned into a message. The direct call lets it reach the test.
    EXPECT_THROW(w->Commands().btnCreateBasketCalcClick(), std::runtime_error);
    EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(EditOrderCommandsTest, TheUndoOrderOfACreditDealAsksThenShowsTheTransitRefusalAsInformation)
{
    const int deal = AddOrder();
    const QString question = QStringLiteral("Будет сформировано поручение на отмену поручения на зачисление "
                                            "расчетного актива по 2 части сделки. Продолжать?");
    const auto w = OpenWindow(deal);
    // Without the transit subsystem the command says what is missing.
    messages.Answer(IDYES);
    // No implementation is installed yet. The question is answered with Yes, so the error comes
    // from the attempt to make the order and not from the user's answer.
    EXPECT_TRUE(ErrorOf([&] { w->Commands().btCreateUndoOrderClick(); }).contains(QStringLiteral("транзитные документы")));
    // Installed after the window was opened, so the command has to look the implementation up when
    // it runs rather than keep one from opening.
    RecordingCrediDealOrders orders;
    messages.Answer(IDNO);
    Click(*w, "btCreateUndoOrder");
    EXPECT_TRUE(orders.calls.isEmpty());
    orders.raise = [] { throw EInfoException(QStringLiteral("Сделка не в дефолте")); };
    // Clears the earlier messages, so that the list below starts with the question. The answer
    // must be given after this, because the assignment replaces the whole object.
    messages = {};
    messages.Answer(IDYES);
    w->Commands().btCreateUndoOrderClick();
    // The one recorded call also confirms that the earlier No made none. Step 2 is the second part
    // of the deal that the question speaks of.
    EXPECT_EQ(orders.calls, QStringList{QStringLiteral("%1 step 2").arg(deal)});
    EXPECT_EQ(MessageTexts(), (QStringList{question, QStringLiteral("Сделка не в дефолте")}));
    // Message 0 is the question and message 1 the refusal: an EInfoException is caught by the
    // command and shown as information.
    EXPECT_EQ(messages.Messages()[1].kind, TMessageKind::Info);
    // A plain Exception, unlike the EInfoException above, is not shown by this command but passes
    // on to its caller.
    orders.raise = [] { throw Exception(QStringLiteral("сбой")); };
    messages.Answer(IDYES);
    EXPECT_EQ(ErrorOf([&] { w->Commands().btCreateUndoOrderClick(); }), QStringLiteral("сбой"));
    EXPECT_EQ(TakeQueued(), QStringLiteral("none"));
}

TEST_F(EditOrderCommandsTest, TheCurrencyControlDocumentIsAttachedToTheOpenOrderAndOpened)
{
    const int order = AddOrder();
    const auto w = OpenWindow(order);
    Click(*w, "btnCreateCurrencyControl");
    // The command hands over the document id of the open order, and the new document is then
    // queued like the other creations, to be deleted if its editing is cancelled.
    EXPECT_EQ(maker.calls, QStringList{QStringLiteral("currency %1").arg(order)});
    EXPECT_EQ(TakeQueued(), QStringLiteral("7001 delete-if-cancelled"));
    EXPECT_FALSE(w->isVisible());
}

} // namespace
