/*
 * Turns tool bar clicks into new documents or into the corporate action's next status. A creating
 * command checks its preconditions, takes ids and parameters from the window, and calls the maker
 * behind FMaker, where a positive id means success. The new document is then queued with
 * AfterItOpenDoc and the window is closed, in that order. Two commands work differently: the undo
 * order goes to CrediDealOrders and leaves the window open, and the "no list" button only sets
 * CANewDocStatus for the window to write later. Exceptions not caught here pass to the caller of
 * the command.
 */
#include "editing/window/EditOrderCommands.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/CrediDealOrders.h"
#include "documents/reference/AdviceProvision.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/reference/CorpActionOrders.h"
#include "documents/reference/ReferenceQuery.h"
#include "editing/controls/ViewTable.h"
#include "editing/window/EditOrder.h"

#include <memory>

namespace {

// The rests of the corporate action an owner-list order may be made for.
const char kAccountRestsSql[] =
    "select case when coalesce(car.section_code, '') <> '' then car.depo_acc_c || '/' || car.section_code "
    "else car.depo_acc_c end as depo_acc_show, car.depo_acc_c, car.section_code, "
    "dv.display_value as provision_desc "
    "from ol_corp_action_rests car "
    "left outer join display_values dv on dv.group_id = 'OL' and dv.field_name = 'provision' "
    "and dv.field_value = car.provision "
    "where car.corp_action_id = :P0 and car.rest_type = '1' and car.provision <> 'N' "
    "order by car.depo_acc_c, car.section_code, dv.display_value";

const char kNoListNeeded[] = "По корпоративному действию раскрывать список владельцев не требуется!";

// Forwards to DocManager() and keeps no state of its own, so one instance can serve every window.
class TDocManagerDocMaker final : public IEditOrderDocMaker
{
public:
    // Each creation starts without a reason, so that a refusal without one
    // is not shown with the text of an earlier failure.
    int CreateOrder62(int corpActionId, const QString& accountCode, const QString& sectionCode) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateOrder62(corpActionId, accountCode, sectionCode);
    }
    int CreateOrder62FromErrors(int corpActionId, int oldOrderDocId, const QString& shareholderCodes) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateOrder62FromErrors(corpActionId, oldOrderDocId, shareholderCodes);
    }
    void MoveRegisterList(int sourceDocId, int targetDocId, const QString& accountCode,
                          const QString& sectionCode) override
    {
        // Nothing is returned here, so the caller learns of a failed move only through an
        // exception, not through LastError.
        DocManager().MoveRegisterList(sourceDocId, targetDocId, accountCode, sectionCode);
    }
    void EraseAbandonedDocument(int docId) override { DocManager().EraseAbandonedDocument(docId); }
    int CreateOrder63(int corpActionId, const QString& accountCode, const QString& sectionCode) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateOrder63(corpActionId, accountCode, sectionCode);
    }
    int CreateAsAdvice(int corpActionId) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateAsAdvice(corpActionId);
    }
    int CreateAgrOrder(int agreementDocId) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateAgrOrder(agreementDocId);
    }
    int CreateBsktCalc(int dealsInfoDocId) override
    {
        DocManager().ClearLastError();
        return DocManager().CreateBsktCalc(dealsInfoDocId);
    }
    int CreateCurrencyControlDoc(int orderDocId) override
    {
        DocManager().ClearLastError();
        // The new id is read from CurrentDocID() and not from the creating call, so nothing that
        // could change the current document may come between these two lines.
        DocManager().CreateCurrencyControlDoc(orderDocId);
        return CurrentDocID();
    }
    QString LastError() const override { return DocManager().LastError(); }
};

} // namespace

IEditOrderDocMaker& DocManagerDocMaker()
{
    // Built on the first call and alive until the program ends, so a pointer to it kept in FMaker
    // cannot dangle.
    static TDocManagerDocMaker maker;
    return maker;
}

// Only the reference to the window is stored; the window owns this object, so it outlives it.
TEditOrderCommands::TEditOrderCommands(TfrmEditOrder& window) : FWindow(window), FMaker(&DocManagerDocMaker()) {}

void TEditOrderCommands::SetDocMaker(IEditOrderDocMaker* maker)
{
    // The maker is borrowed, not owned: it must outlive this object or be replaced first, for
    // example by passing null. FMaker itself is never null, which is why the commands call it
    // without a test.
    FMaker = maker ? maker : &DocManagerDocMaker();
}

QString TEditOrderCommands::Param(const char* name) const
{
    // Trimming makes a value of blanks count as empty in the isEmpty tests of the commands.
    return FWindow.GetDocParamStore().GetPBNS(QLatin1String(name)).trimmed();
}

int TEditOrderCommands::CorpActionId() const
{
    return GetCorpActionIdByDocId(FWindow.DocumentID());
}

bool TEditOrderCommands::ListNotRequired() const
{
    // The status comes from the parameter store. A choice made with btnNoListClick goes to
    // CANewDocStatus, so it does not by itself change the answer here.
    if (DocStatusFromCode(Param("DocStatus")) != TDocStatus::dsOLNotRequired)
        return false;
    LogMsgWarning(QString::fromUtf8(kNoListNeeded));
    return true;
}

bool TEditOrderCommands::ChooseAccount(QString& accountCode, QString& sectionCode) const
{
    // The number of rests decides the path. With none the answer is True and both codes stay
    // empty; with one its codes are taken without a question; with two or more the user picks from
    // a table.
    const std::unique_ptr<TKVBQuery> rests =
        OpenParamQuery(QString::fromUtf8(kAccountRestsSql), {CorpActionId()}, {ftInteger});
    accountCode.clear();
    sectionCode.clear();
    if (rests->RecordCount() >= 2) {
        TShowTableOptions options;
        options.caption = QStringLiteral("Выберите счет депо, по которому будет формироваться список:");
        // The user may also decline the choice.
        options.showCancelButton = true;
        const int chosen =
            ShowTable(*rests,
                      {QStringLiteral("depo_acc_show"), QStringLiteral("Номер счета/субсчета депо в КВБ"),
                       QStringLiteral("provision_desc"),
                       QStringLiteral("Предоставление депонентом в КВБ списка владельцев ценных бумаг / учредителей "
                                      "доверительного управления по счету")},
                      options);
        // Any answer but 1 counts as declining. Both codes are already cleared by then, and the
        // callers stop before creating anything.
        if (chosen != 1)
            return false;
    }
    // Reads the query's current row: the only one, or after ShowTable the row it left current. The
    // codes are taken from their own columns, because the displayed text joins them: account A1
    // with section 02 is shown as A1/02 but returned as two values.
    if (rests->RecordCount() > 0) {
        accountCode = rests->FieldByName(QStringLiteral("depo_acc_c")).AsString().trimmed();
        sectionCode = rests->FieldByName(QStringLiteral("section_code")).AsString().trimmed();
    }
    return true;
}

bool TEditOrderCommands::Created(int docId) const
{
    if (docId > 0)
        return true;
    // The reason must be read before another creation, since the program's maker clears it at the
    // start of each one. A refusal without a reason ends the command with no message.
    const QString reason = FMaker->LastError();
    if (!reason.isEmpty())
        LogMsgWarning(reason);
    return false;
}

void TEditOrderCommands::OpenAfterClosing(int docId, bool deleteIfCancelled)
{
    // Queued before done() so that the document is already registered when the window closes.
    // Rejected keeps this from being a close with OK, the one that writes CANewDocStatus. With
    // deleteIfCancelled the new document does not survive a cancelled first editing.
    GetAfterItOpenDoc().AfterItOpenDoc(docId, deleteIfCancelled);
    FWindow.done(QDialog::Rejected);
}

// ---------------------------------------------------------------------------
// The corporate action's bar

void TEditOrderCommands::btnCreateOrder62Click()
{
    if (ListNotRequired())
        return;
    const int docId = FMaker->CreateOrder62(CorpActionId(), QString(), QString());
    if (Created(docId))
        OpenAfterClosing(docId, true);
}

void TEditOrderCommands::miCreateOrder62FromRegisterClick()
{
    if (ListNotRequired())
        return;
    QString account;
    QString section;
    // The account is chosen before anything is created, so declining leaves no order behind.
    if (!ChooseAccount(account, section))
        return;
    const int docId = FMaker->CreateOrder62(CorpActionId(), account, section);
    if (!Created(docId))
        return;
    try {
        // The order already exists at this point and the list is moved in a second step, so a
        // failure here has to be undone by hand. The same account and section go to both steps, so
        // that the list matches its order.
        FMaker->MoveRegisterList(FWindow.DocumentID(), docId, account, section);
    } catch (...) {
        // An order without the list it was made for would pass for the
        // finished one: it goes, and the failure of the move is shown (one
        // of the erasure only logged).
        try {
            FMaker->EraseAbandonedDocument(docId);
        } catch (const std::exception& e) {
            LogMsg(QStringLiteral("Не удалось удалить распоряжение (DocID=%1): %2").arg(docId).arg(QString::fromUtf8(e.what())));
        }
        // The inner handler has ended by now, so this rethrows the failure of the move and not
        // that of the erasure. The new order is therefore never queued.
        throw;
    }
    OpenAfterClosing(docId, true);
}

void TEditOrderCommands::btnCreateOrder63Click()
{
    // Unlike the commands for order 62, this one is not stopped by ListNotRequired: an annulling
    // order can be made in that status too.
    QString account;
    QString section;
    if (!ChooseAccount(account, section))
        return;
    const int docId = FMaker->CreateOrder63(CorpActionId(), account, section);
    if (Created(docId))
        OpenAfterClosing(docId, true);
}

void TEditOrderCommands::btnCreateOrder62FromErrorsClick()
{
    if (ListNotRequired())
        return;
    const QString listOrder = Param("ShListOrderDocId");
    const QString shareholders = Param("ShareholderCodes");
    // The parameter holds either a document id or a marker: "-1" when no matching order was found,
    // empty when none was executed. Both markers are handled before toInt, so "512" goes on as 512
    // and "-1" never reaches the maker as an id.
    if (listOrder == QLatin1String("-1")) {
        LogMsgInfo(QStringLiteral("Не найдено соответствующее распоряжения по КД."));
        return;
    }
    if (listOrder.isEmpty()) {
        LogMsgInfo(QStringLiteral("Нет ни одного исполненного распоряжения по КД."));
        return;
    }
    if (shareholders.isEmpty()) {
        LogMsgInfo(QStringLiteral("В выбранном распоряжении нет незарегистрированых владельцев."));
        return;
    }
    const int docId = FMaker->CreateOrder62FromErrors(CorpActionId(), listOrder.toInt(), shareholders);
    if (!Created(docId))
        return;
    // The steps of OpenAfterClosing are written out here because the hint has to appear between
    // them, while this window is still open.
    GetAfterItOpenDoc().AfterItOpenDoc(docId, true);
    LogMsgInfo(QStringLiteral("При использовании справочника \"Реквизиты клиентов/владельцев ценных бумаг\" после "
                              "исправления ошибок в справочнике обновите данные распоряжения с помощью кнопки "
                              "\"Обновить из справочника\"."));
    FWindow.done(QDialog::Rejected);
}

void TEditOrderCommands::btnAsAdviceClick()
{
    const int corpAction = CorpActionId();
    // The list type is read from the database by the corporate action's id, not from the window's
    // parameters. The comparison is exact and case-sensitive.
    const QString listType =
        FirstText(QStringLiteral("select r_d_code from ol_corp_actions where corp_action_id = :P0"), {corpAction});
    if (listType != QLatin1String("VOLU")) {
        LogMsgWarningFmt(QStringLiteral("Для КД с типом списка %s не требуется отправка Уведомления о согласии, "
                                        "которое отправляется только для списка типа VOLU."),
                         {listType});
        return;
    }
    const int docId = FMaker->CreateAsAdvice(corpAction);
    if (Created(docId))
        OpenAfterClosing(docId, true);
}

bool TEditOrderCommands::HasOrder62Report() const
{
    QString reference = Param("Reference");
    if (reference.isEmpty())
        reference = FirstText(QStringLiteral("select reference from ol_corp_actions where doc_id = :P0"),
                              {FWindow.DocumentID()});
    // Works in two steps: the reference gives the ids of the owner-list orders, and these give the
    // ids of their reports as comma-separated text. The query splits that text, so "12,15" looks
    // for a form 62 report among documents 12 and 15. With no ids nothing matches and the answer
    // is False.
    const QString reports =
        GetCorpActionReportDocIds(GetOwnerListOrderDocIds(reference, QString()), reference, QString());
    return HasRow(QStringLiteral("select r.doc_id from reports r "
                                 "where r.doc_id = any(string_to_array(:P0, ',')::integer[]) and r.order_t_id = '62'"),
                  {reports});
}

bool TEditOrderCommands::btnNoListClick(bool pressed)
{
    // The pages put the advice they show; before they do, it is the newest one.
    int advice = FWindow.GetDocParamStore().GetPBNID(QStringLiteral("AdviceDocID"), 0);
    if (advice <= 0)
        advice = GetCorpActionAdviceDocId(FWindow.DocumentID());
    if (GetOLAdviceProvision(advice) == pRequired) {
        LogMsgInfo(QStringLiteral("Данное действие невозможно. Предоставление депонентом в КВБ списка обязательно"));
        // Gives back the state before the click: a press (True) answers False and a release
        // (False) answers True. CANewDocStatus stays untouched.
        return !pressed;
    }
    if (pressed) {
        if (FWindow.CACurrDocStatus == TDocStatus::dsOLFinish) {
            LogMsgInfo(QStringLiteral("Список уже раскрыт"));
            return false;
        }
        FWindow.CANewDocStatus = TDocStatus::dsOLNotRequired;
        return true;
    }
    // Releasing the button works out the status afresh instead of restoring an earlier one: in
    // progress when a form 62 report exists, otherwise new.
    FWindow.CANewDocStatus = HasOrder62Report() ? TDocStatus::dsOLProgress : TDocStatus::dsOLNew;
    return false;
}

// ---------------------------------------------------------------------------
// The other bars

void TEditOrderCommands::btnCreateAgrRelatedOrderClick()
{
    if (!LogMsgYesNo(QStringLiteral("На основе данного договора будет создано поручение. \rДоговор перейдет в "
                                    "состояние \"На исполнении\". \rОтменить изменения будет невозможно. Продолжить?")))
        return;
    const int docId = FMaker->CreateAgrOrder(FWindow.DocumentID());
    if (!Created(docId))
        return;
    // The order exists whatever the answer. No only leaves this window open and queues nothing.
    if (LogMsgYesNo(QStringLiteral("Поручение создано, перейти к его редактированию?")))
        OpenAfterClosing(docId, true);
}

void TEditOrderCommands::btnCreateBasketCalcClick()
{
    int docId = 0;
    try {
        docId = FMaker->CreateBsktCalc(FWindow.DocumentID());
    } catch (const Exception& e) {
        // An Exception is shown as a warning and ends the command with the window still open;
        // other exception types pass through.
        LogMsgWarning(e.message());
        return;
    }
    // The calculation stays even when its first editing is cancelled: the
    // deals-info document is already marked processed.
    if (Created(docId))
        OpenAfterClosing(docId, false);
}

void TEditOrderCommands::btCreateUndoOrderClick()
{
    if (!LogMsgYesNo(QStringLiteral("Будет сформировано поручение на отмену поручения на зачисление расчетного "
                                    "актива по 2 части сделки. Продолжать?")))
        return;
    try {
        // The 2 is the part of the deal named in the question above. Only EInfoException is
        // treated as a message for the user; other failures go on to the caller.
        CrediDealOrders().MakeCrediDealOrders(FWindow.DocumentID(), 2);
    } catch (const EInfoException& e) {
        LogMsgInfo(e.message());
    }
}

void TEditOrderCommands::btnCreateCurrencyControlClick()
{
    // An id of 0 or less ends the command with the window left open and nothing queued.
    const int docId = FMaker->CreateCurrencyControlDoc(FWindow.DocumentID());
    if (docId > 0)
        OpenAfterClosing(docId, true);
}
