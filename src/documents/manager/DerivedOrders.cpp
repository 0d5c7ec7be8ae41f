/*
 * Creates new orders and notices out of existing data: an order, a corporate action or a tax
 * disclosure report. The public methods check what they need, read their source and then call
 * CreateDerivedOrder, which takes a number, writes the documents row and the order head, and runs
 * the caller's function to write the body. Because that function runs inside the same transaction,
 * an exception from it undoes the whole order. Order 62 has its own step in between, MakeOrder62,
 * shared by its two creators. Moving a register list between documents is also done here, with its
 * progress shown.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/orderlist/ProxyQuery.h"
#include "documents/ports/CorpActionLookups.h"
#include "documents/ports/OwnerLists.h"
#include "documents/ports/ProgressDisplay.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <functional>
#include <memory>

namespace {

const char kOrderCounter[] = "ORDER_NUM";
const char kDepository[] = "KVB000000000";

bool MayCreate()
{
    return HasPermission(QLatin1String(PermissionKey::Create));
}

// For the methods that report a missing right by an exception. The order 62 and 63 methods ask
// MayCreate themselves, set the last error and return -1, so their callers must test the result.
void RequireCreateRight()
{
    if (!MayCreate())
        throw ENoPermission(QString::fromUtf8(kNoRightText));
}

// A new order made from another document: a number of the counter, the
// documents row and the order head (the participant's own code, the number,
// today, valid to 23:59, the creator), the body the caller writes and the
// creation in the journal, all in one transaction. On any failure nothing is
// left and the number is given back.
int CreateDerivedOrder(const char* counter, const QString& orderType, const QString& depositCode,
                       const std::function<void(int docId)>& writeBody)
{
    int docId = -1;
    WithNumber(QLatin1String(counter), [&](const QString& number) {
        // The date is read once, so all three dates of the order belong to the same day even when
        // midnight passes meanwhile. On 5 March the creation and execution dates are 5 March 00:00
        // and the expiry is 5 March 23:59.
        const QDate date = Today();
        const QDateTime today(date, QTime(0, 0));
        // The documents row comes first, because it yields the id under which the head and the
        // body are stored.
        docId = CreateDocument(today, dtOrder, number, TDocStatus::dsEdit, false, true);
        // The counter's number is written twice, to the documents row above and here as
        // contr_d_id. GetActiveOrderDescId picks the descriptor by order type, and the list of
        // types must stay in step with the nine values.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, "
                                    "createdate, execute_dt, expirat_dt, created_by) "
                                    "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                     {docId, GetActiveOrderDescId(orderType), depositCode, GetOwnCode(), number, today, today,
                      QDateTime(date, QTime(23, 59)), LoggedInUserId()},
                     {ftInteger, ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime,
                      ftInteger});
        // The head already exists at this point, so the body may refer to it. An exception from
        // the caller's function passes out through WithNumber, and the journal entry below is not
        // written.
        writeBody(docId);
        AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
    });
    return docId;
}

// The corporate action's values a new owner-list order or notice takes over.
struct TCorpAction
{
    int id = -1;
    QVariant reference, code, fixingDate, issuerCode, issuerName;
};

// Raises for an unknown id instead of returning an empty action. The callers read the action
// before they call CreateDerivedOrder, so a wrong id takes no number from the counter.
TCorpAction ReadCorpAction(int corpActionId)
{
    const std::unique_ptr<TKVBQuery> row =
        OpenParamQuery(QStringLiteral("select reference, corp_action_code, fixing_dat, issuer_cod, issuer_nam "
                                      "from ol_corp_actions where corp_action_id = :P0"),
                       {corpActionId}, {ftInteger});
    if (row->Eof())
        throw Exception(QStringLiteral("Недействительный corp_action_id (%1)").arg(corpActionId));
    // The values stay variants, so a NULL in the corporate action is carried into the new document
    // as NULL and not as an empty string or a zero date.
    auto value = [&](const char* name) { return row->FieldByName(QLatin1String(name)).Value(); };
    return {corpActionId, value("reference"), value("corp_action_code"), value("fixing_dat"), value("issuer_cod"),
            value("issuer_nam")};
}

// An empty code is stored as none.
QVariant CodeOrNull(const QString& code)
{
    return code.isEmpty() ? QVariant() : QVariant(code);
}

// The order 62 of the corporate action with its message function; more runs
// in the same transaction once its header row is written.
int MakeOrder62(const TCorpAction& action, const QString& accountCode, const QString& sectionCode,
                const QString& messageFunction, const std::function<void(int docId)>& more = {})
{
    // The function passed on captures by reference, which is sound because it is run before
    // CreateDerivedOrder returns.
    const int docId = CreateDerivedOrder(kOrderCounter, QStringLiteral("62"), QLatin1String(kDepository), [&](int id) {
        ExecParamSQL(QStringLiteral("insert into ol_order62 (doc_id, message_function, corporate_action_reference_kvb, "
                                    "corp_action_id, account_code, section_code) values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                     {id, messageFunction, action.reference, action.id, CodeOrNull(accountCode), CodeOrNull(sectionCode)},
                     {ftInteger, ftString, ftString, ftInteger, ftString, ftString});
        // The default is an empty function, and calling one would throw std::bad_function_call.
        if (more)
            more(id);
    });
    // Set once the creation has succeeded, so a failed attempt leaves the earlier current order 62
    // in place.
    SetCurrentOrder62(docId);
    return docId;
}

QString MoveStageText(TRegisterListMove stage)
{
    switch (stage) {
    case TRegisterListMove::OpenSource:
        return QStringLiteral("Открытие данных по исходному списку");
    case TRegisterListMove::LoadSource:
        return QStringLiteral("Загрузка данных в память");
    case TRegisterListMove::Transfer:
        return QStringLiteral("Перенос данных в новый документ");
    // Saving shares the return after the switch, which also answers for a value outside the enum.
    case TRegisterListMove::SaveTarget:
        break;
    }
    return QStringLiteral("Сохранение данных нового документа");
}

// Closes the progress window however the work ends; a failure to close it
// does not hide the work's own.
struct TProgressShown
{
    // A destructor is noexcept by default, so an exception getting out of it would end the
    // program; that is why everything is caught here.
    ~TProgressShown()
    {
        try {
            ProgressDisplay().HideProgress();
        } catch (...) {
        }
    }
};

} // namespace

// Makes an order 530 about an existing order, carrying over its registration number, registration
// date and type. The requested status is the opposite of the one given, judged by its first four
// characters: "NEWM" leads to PREA, and everything else, an empty status included, leads to NEWM.
int TDocManager::CreateOrder530(int ACurrentDocID, const QString& OrderStatus)
{
    RequireCreateRight();
    const std::unique_ptr<TKVBQuery> source =
        OpenParamQuery(QStringLiteral("select o.reg_n, o.reg_dt, od.order_type_id from orders o "
                                      "join order_descriptors od on o.order_desc_id = od.order_desc_id "
                                      "where o.doc_id = :P0"),
                       {ACurrentDocID}, {ftInteger});
    // The inner join also gives no row when the order has no descriptor, so this covers both a
    // missing order and a missing format.
    if (source->Eof())
        throw Exception(
            QStringLiteral("Не удалось получить информацию об исходном поручении (doc_id = %1)").arg(ACurrentDocID));
    const QString sourceType = source->FBNS(QStringLiteral("order_type_id"));
    const QVariant regNumber = source->FieldByName(QStringLiteral("reg_n")).Value();
    const QVariant regDate = source->FieldByName(QStringLiteral("reg_dt")).Value();
    // The new order asks for the other status.
    const QString status = OrderStatus.left(4) == QLatin1String("NEWM") ? QStringLiteral("PREA") : QStringLiteral("NEWM");
    // Orders of the clearing sections go to the clearing depository.
    static const QStringList clearingTypes{QStringLiteral("19/0"), QStringLiteral("19/1"), QStringLiteral("19/4"),
                                           QStringLiteral("19/5")};
    // A source of type 19/1 sends the new order to KVBCLR000000, while a type outside the list
    // sends it to KVB000000000.
    const QString depositCode =
        clearingTypes.contains(sourceType) ? QStringLiteral("KVBCLR000000") : QLatin1String(kDepository);
    // Only the creation is wrapped. A missing right or a missing source order raises earlier and
    // keeps its own text and type.
    try {
        return CreateDerivedOrder(kOrderCounter, QStringLiteral("530"), depositCode, [&](int id) {
            ExecParamSQL(QStringLiteral("insert into order530 (doc_id, num_ord_mod, dat_ord_mod, oper_cod, "
                                        "created_automatically) values (:P0, :P1, :P2, :P3, 'Y')"),
                         {id, regNumber, regDate, sourceType}, {ftInteger, ftString, ftDateTime, ftString});
            // The status is a parameter row beside the order530 row. Both are written in one
            // transaction, so an order 530 never stands without its status.
            ExecParamSQL(QStringLiteral("insert into order530_param_value_rel (doc_id, param_value, param_code, "
                                        "param_num) values (:P0, :P1, 'ORD_STAT', 1)"),
                         {id, status}, {ftInteger, ftString});
        });
    } catch (const Exception& e) {
        // Whatever exception class was caught, the caller gets a plain Exception with the prefix,
        // so it cannot tell the causes apart by type.
        throw Exception(QStringLiteral("Ошибка при создании 530 поручения:\r\n") + e.message());
    }
}

int TDocManager::CreateOrder62(int CorpActionID, const QString& AccountCode, const QString& SectionCode)
{
    if (!MayCreate()) {
        SetLastError(QString::fromUtf8(kNoRightText));
        return -1;
    }
    // The account and section may be empty here and are then stored as NULL.
    return MakeOrder62(ReadCorpAction(CorpActionID), AccountCode, SectionCode, QStringLiteral("NEWM"));
}

// Builds an amending order 62 from an earlier one, whose account and section it takes over.
int TDocManager::CreateOrder62FromErrors(int CorpActionID, int OldOrderDocId, const QString& ShareholderCodes)
{
    const QVariant old = GetParamRecord(
        QStringLiteral("select account_code, section_code from ol_order62 where doc_id = :P0"), {OldOrderDocId}, {ftInteger});
    // value(0) and value(1) give an empty variant when the list is shorter, so a missing old order
    // and one without an account both end in the exception below. An empty section is accepted.
    const QVariantList oldCodes = old.toList();
    const QString account = oldCodes.value(0).toString().trimmed();
    const QString section = oldCodes.value(1).toString().trimmed();
    // This is checked before the right to create, so a user without that right still gets this
    // exception when the account is missing.
    if (account.isEmpty())
        throw Exception(QStringLiteral("неудалось определить счет для формирования распоряжения"));
    if (!MayCreate()) {
        SetLastError(QString::fromUtf8(kNoRightText));
        return -1;
    }
    // The amending order with the shareholders asked for, all or nothing.
    return MakeOrder62(ReadCorpAction(CorpActionID), account, section, QStringLiteral("AMND"), [&](int id) {
        // "A;B" is passed on as two codes. The test for an empty string is needed because split
        // would turn it into a list with one empty code. The shareholders are added inside the new
        // order's transaction, so a failure here leaves no order.
        if (!ShareholderCodes.isEmpty())
            OwnerLists().AddShareholdersFromOrder(OldOrderDocId, id, ShareholderCodes.split(QLatin1Char(';')));
    });
}

void TDocManager::MoveRegisterList(int DocIdSource, int DocIdDest, const QString& AAccountCode,
                                   const QString& ASectionCode)
{
    // Declared before the move starts, so the window is closed on a normal return and on an
    // exception alike.
    const TProgressShown progress;
    // The move reports its stages through this callback, which keeps the texts and the window out
    // of the list code.
    OwnerLists().MoveRegisterList(DocIdSource, DocIdDest, AAccountCode, ASectionCode, [](TRegisterListMove stage) {
        ProgressDisplay().ShowProgress(-1, MoveStageText(stage), false);
    });
}

int TDocManager::CreateOrder63(int CorpActionID, const QString& AccountCode, const QString& SectionCode)
{
    if (!MayCreate()) {
        SetLastError(QString::fromUtf8(kNoRightText));
        return -1;
    }
    // The action and the two lookups below are finished before a number is taken, so a failure in
    // them does not touch the counter.
    const TCorpAction action = ReadCorpAction(CorpActionID);
    // An account given by the caller wins; the corporate action's single account is looked up only
    // when none was given.
    const QString account = AccountCode.isEmpty() ? CorpActionLookups().GetCorpActionSingleAccount(CorpActionID) : AccountCode;
    const QString security = CorpActionLookups().GetCorpActionSecurityCode(CorpActionID);
    return CreateDerivedOrder(kOrderCounter, QStringLiteral("63"), QLatin1String(kDepository), [&](int id) {
        // Unlike order 62, which keeps the action's id, this body copies the action's values, so
        // later changes to the action do not reach the order.
        ExecParamSQL(QStringLiteral("insert into order63 (doc_id, reference, corp_type_code, fixing_date, security_code, "
                                    "depo_acc_code, section_code, issuer_code, issuer_name) "
                                    "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
                     {id, action.reference, action.code, action.fixingDate, security, account, SectionCode,
                      action.issuerCode, action.issuerName},
                     {ftInteger, ftString, ftString, ftDateTime, ftString, ftString, ftString, ftString, ftString});
    });
}

int TDocManager::CreateAsAdvice(int CorpActionID)
{
    const TCorpAction action = ReadCorpAction(CorpActionID);
    // Notices are numbered from their own counter, ASADVICE_NUM, and so leave no gaps in the order
    // numbers.
    return CreateDerivedOrder("ASADVICE_NUM", QStringLiteral("ASADVICE"), QLatin1String(kDepository), [&](int id) {
        ExecParamSQL(QStringLiteral("insert into as_advice (doc_id, corp_action_id, reference) values (:P0, :P1, :P2)"),
                     {id, action.id, action.reference}, {ftInteger, ftInteger, ftString});
    });
}

int TDocManager::CreateOrder653(int ACurrentDocID)
{
    RequireCreateRight();
    // Declared outside the try block because the question to the user after it needs the id.
    int docId = -1;
    try {
        docId = CreateDerivedOrder(kOrderCounter, QStringLiteral("65/3"), QLatin1String(kDepository), [&](int id) {
            // The report's number becomes the order's outgoing number.
            const QVariant made = GetParamValue(
                QStringLiteral("insert into beneficiary_order (doc_id, outgoing_number, section_id, account, section, "
                               "account_euroclear, action_type, reference, fixation_date, security_code, isin, "
                               "option_number, option_type) "
                               "select :P0, d.doc_num, dr.section_id, dr.account_code, dr.section, dr.account_euroclear, "
                               "dr.action_type, dr.reference, dr.fixation_date, dr.security_code, dr.isin, "
                               "dr.option_number, dr.option_type from documents d "
                               "join tax_disclosure_reports dr on d.doc_id = dr.doc_id where d.doc_id = :P1 "
                               "returning doc_id"),
                {id, ACurrentDocID}, {ftInteger, ftInteger});
            // The insert takes its values from the report, so a document without a report inserts
            // no row and returns no id. Raising here undoes the head already written for the
            // order.
            if (made.isNull())
                throw Exception(QStringLiteral("Не удалось получить информацию об исходном отчете (doc_id = %1)")
                                    .arg(ACurrentDocID));
            // Runs after the body row is written and in the same transaction, so a failure in it
            // also cancels the order.
            FillOrderListFields(id);
        });
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Ошибка при создании поручения 65/3:\r\n") + e.message());
    }
    // The question comes after the order has been created and outside the try block: refusing, or
    // an error while opening, does not undo the order, and such an error is not reported as a
    // failed creation. The id is returned whatever the answer.
    if (LogMsgYesNo(QStringLiteral("Поручение на раскрытие бенефициаров по US-бумагам создано.\r\n"
                                   "Перейти к его редактированию?")))
        CloseCurrentAndOpenDoc(docId, GetDocCategoryId(QStringLiteral("kvbCorpTaxOrders")));
    return docId;
}
