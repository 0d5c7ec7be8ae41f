/*
 * Moves documents through their statuses, from editing and checking to signing, delivery and
 * execution, and deletes, archives or marks them singly or by selection. Plain steps share
 * RunStep, which takes its conditions and target from the step's rule; signing has a path of its
 * own, and ProcessingDone chains editing, checking and signing. Changes of keep status meet in
 * ChangeKeepStatus, except for the bulk archiving of processed documents. A refusal is usually a
 * false result with its reason in the last error, and a failure is an exception. The last error
 * belongs to the thread, so read it there before the next call replaces it.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "core/text/FormatText.h"
#include "core/data/DataSet.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/BoundValues.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocEditLock.h"
#include "documents/manager/DocSigner.h"
#include "documents/manager/OrderFormatCheck.h"
#include "documents/manager/RepeatedSending.h"
#include "documents/manager/SelectionRun.h"
#include "documents/manager/TranzitVersions.h"
#include "documents/ports/AgreementOrders.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/CryptoManager.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/ports/ImportFromRTS.h"
#include "documents/ports/MainWindow.h"
#include "documents/ports/RepozitProcessor.h"
#include "documents/ports/TranzitProcessor.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/TextUtils.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/OrderSigner.h"
#include "documents/transit/TranzitUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <QStringList>

#include <atomic>
#include <memory>

namespace {

// One text per thread, so a refusal on a background thread cannot replace the one the main thread
// is about to show. It is not a member, so all managers on a thread would share it.
thread_local QString t_lastError;
// Shared by all threads, unlike the last error, and therefore atomic. It holds -1 until a document
// is set.
std::atomic<int> gCurrentDocID{-1};

const char kSigningPrefix[] = "Ошибка формирования подписи\r";
const char kArchiveDatabaseText[] = "Отправка документов из архивной базы данных невозможна.\r"
                                    "Для создания и отправки документов Вы должны \r"
                                    "перенастроиться на «рабочую» базу";

// The literals hold UTF-8 bytes, so Cyrillic text must be decoded as such and not as Latin-1.
QString Text_DocManager(const char* text)
{
    return QString::fromUtf8(text);
}

// Why the document is refused when its descriptor names a page the program
// lacks, empty when it has them all: what that page holds was never checked,
// so the document is neither taken for checked nor signed nor passed on for
// sending, whatever its format exempts it from.
QString MissingPagesRefusal(int DocID, TDocType kind)
{
    // Orders and repository documents are made and checked on their pages.
    // Transit and file documents are made by the program from files (OUTBOX,
    // requests, attorneys); their pages only show them, so a page not yet
    // built takes nothing from their check.
    if (kind != dtOrder && kind != dtRepozit && kind != dtRepozit2)
        return {};
    // The automatic and background modes, on their own threads, take orders
    // in from files checked against their schemas, never on pages: a page not
    // yet built takes nothing from that check.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return {};
    const QStringList missing = EditOrderRuler().MissingPages(DocID);
    if (missing.isEmpty())
        return {};
    // Each missing page gets its own line under the heading: pages A and B give three lines in
    // all.
    return QStringLiteral("Документ не проверен: в программе нет его закладки\r") + missing.join(QLatin1Char('\r'));
}

// Raises the refusal of MissingPagesRefusal, if any.
void RefuseMissingPages(int DocID, TDocType kind)
{
    const QString refusal = MissingPagesRefusal(DocID, kind);
    if (!refusal.isEmpty())
        throw Exception(refusal);
}

// The keep-status moves over a selection, one row per overload.
struct TKeepStatusMove
{
    // In order: the action's name, the progress format with its two numbers, the start of an error
    // message and the question about going on.
    TSelectionTexts Texts;
    TDocKeepStatus Target;
    const char* RightKey;
    // Deleting an empty selection asks nothing.
    bool SkipEmptySelection;
};

// The rows are found by position, so their order must match the enum below. Undeleting and
// unarchiving share the target dksWork and differ in their texts and in the right they need.
const TKeepStatusMove kKeepStatusMoves[] = {
    {{"Удалить", "Удаление документа %d из %d", "Ошибка при удалении документа\r",
      "Продолжить удаление остальных документов?"},
     dksDel, PermissionKey::Delete, true},
    {{"Восстановить", "Восстановление документа %d из %d", "Ошибка при восстановлении документа\r",
      "Продолжить восстановление остальных документов?"},
     dksWork, PermissionKey::Undelete, false},
    {{"Архивировать", "Архивирование документа %d из %d", "Ошибка при переносе документа в архив\r",
      "Продолжить архивирование остальных документов?"},
     dksArchive, PermissionKey::Archive, false},
    {{"Восстановить", "Восстановдение документа %d из %d", "Ошибка при восстановление документа из архива\r",
      "Продолжить восстановление остальных документов?"},
     dksWork, PermissionKey::Unarchive, false},
};
// These are indexes into kKeepStatusMoves, from kMoveDelete = 0 to kMoveUnArchive = 3. A new move
// has to take the same place in both lists.
enum { kMoveDelete, kMoveUnDelete, kMoveArchive, kMoveUnArchive };

} // namespace

TDocManager::TDocManager() = default;

QString TDocManager::LastError() const
{
    return t_lastError;
}

void TDocManager::GetLastError(QString& text) const
{
    text = t_lastError;
}

void TDocManager::SetLastError(const QString& text)
{
    t_lastError = text;
}

void TDocManager::ClearLastError()
{
    t_lastError.clear();
}

// Stores the reason and returns false, so a method can refuse in one return statement. An empty
// reason clears the older text, which suits cases where the user has already been told.
bool TDocManager::Refuse(const QString& reason)
{
    SetLastError(reason);
    return false;
}

// --- the common frame of a step ---

bool TDocManager::RunStep(TDocStep step, int DocID)
{
    // The tests run in the order state, right, lock, extra rules and missing pages, and the first
    // to fail decides which refusal the user sees. The status is written only after all of them
    // have passed.
    const TDocStepRule& rule = DocStepRule(step);
    try {
        const TDocState state = GetDocState(DocID);
        if (!rule.AppliesTo(state))
            return Refuse(Text_DocManager(kNotApplicableText));
        // An empty right key marks a step that needs no permission.
        if (rule.RightKey[0] != '\0' && !HasPermission(QLatin1String(rule.RightKey)))
            return Refuse(Text_DocManager(kNoRightText));
        // The lock service has told the user who holds the document.
        const TDocEditLock lock(DocID, rule.EditLock);
        // The lock object lives to the end of the try block, so it also covers the status change
        // below.
        if (!lock.Taken())
            return false;
        // ExtraRulesAllow has already stored its own reason, so it must not be overwritten here.
        if (!ExtraRulesAllow(rule, DocID))
            return false;
        if (step == TDocStep::DoneChecking) {
            const QString refusal = MissingPagesRefusal(DocID, state.doc_type);
            if (!refusal.isEmpty())
                return Refuse(refusal);
        }
        if (rule.Extra == TStepExtra::WithdrawSigning) {
            // Withdrawing the signing files and the status go together, so a
            // failure of the processor leaves the document as it was.
            InThreadTransaction([&] {
                // Kinds without a processor here just get the new status.
                if (state.doc_type == dtTranzit)
                    TranzitProcessor().Retrieve(DocID);
                else if (state.doc_type == dtRepozit)
                    RepozitProcessor().Retrieve(DocID);
                SetDocStatus(DocID, rule.Target);
            });
        } else {
            SetDocStatus(DocID, rule.Target);
        }
        return true;
    } catch (const Exception& e) {
        // The text is stored as well as thrown, so it reaches both callers that catch and callers
        // that read LastError later.
        SetLastError(e.message());
        throw;
    }
}

// The four-eyes case falls through on purpose: a step with that rule must pass the format check as
// well. WithdrawSigning ends in the default branch because RunStep carries it out itself, together
// with the status.
bool TDocManager::ExtraRulesAllow(const TDocStepRule& rule, int DocID)
{
    switch (rule.Extra) {
    case TStepExtra::FourEyesThenFormat:
        if (BreaksFourEyesRule(rule, DocID))
            return Refuse(Text_DocManager(rule.FourEyesText));
        [[fallthrough]];
    case TStepExtra::CurrentFormat:
        // Here the template check may ask the user whether to continue; Signing calls the same
        // check with false.
        if (!UpdateOrderTemplate(DocID, true))
            return Refuse(Text_DocManager(kNotApplicableText));
        return true;
    default:
        return true;
    }
}

// True means that the user taking the step also created the document. The rule binds only when the
// step has one and its parameter is switched on; without a parameter store it is off.
bool TDocManager::BreaksFourEyesRule(const TDocStepRule& rule, int DocID)
{
    const TZELTParamStore* params = ParamStore();
    if (!rule.HasFourEyesRule() || !params || !params->GetPBNB(QLatin1String(rule.FourEyesParam)))
        return false;
    // A received, imported or generated document has no creator to compare.
    if (!IsDocCreatedByUser(DocID))
        return false;
    // A document created under code U1 breaks the rule when U1 takes the step, and passes when U2
    // does.
    return GetDocCreatorCode(DocID) == params->GetPBNS(QStringLiteral("UserName"));
}

// This and the next seven methods only name their step. What sets them apart is the rule that
// DocStepRule returns and the special cases in RunStep.
bool TDocManager::DoneEdit(int DocID)
{
    return RunStep(TDocStep::DoneEdit, DocID);
}

bool TDocManager::DoneChecking(int DocID)
{
    return RunStep(TDocStep::DoneChecking, DocID);
}

bool TDocManager::Retrieve(int DocID)
{
    return RunStep(TDocStep::Retrieve, DocID);
}

bool TDocManager::ConfirmDelivery(int DocID)
{
    return RunStep(TDocStep::ConfirmDelivery, DocID);
}

bool TDocManager::ConfirmAccept(int DocID)
{
    return RunStep(TDocStep::ConfirmAccept, DocID);
}

bool TDocManager::ConfirmNotAccept(int DocID)
{
    return RunStep(TDocStep::ConfirmNotAccept, DocID);
}

bool TDocManager::ConfirmExecution(int DocID)
{
    return RunStep(TDocStep::ConfirmExecution, DocID);
}

bool TDocManager::ConfirmNotExecution(int DocID)
{
    return RunStep(TDocStep::ConfirmNotExecution, DocID);
}

// --- signing ---

bool TDocManager::Signing(int DocID)
{
    // Unlike RunStep, this path reports unmet conditions by exception, and it writes no status
    // itself. A plain false is left for a kind of document that has no signer.
    const TDocStepRule& rule = DocStepRule(TDocStep::Signing);
    try {
        const TDocState state = GetDocState(DocID);
        if (!rule.AppliesTo(state))
            throw Exception(Text_DocManager(kNotApplicableText));
        // Cleared so that a false result for an unsupported kind carries no stale reason.
        // ProcessingDone relies on this when it replaces an empty text with its own.
        SetLastError(QString());
        RefuseMissingPages(DocID, state.doc_type);
        QString reason;
        // PossibleSign fills the reason whenever it returns false, so the exception has a text.
        if (!PossibleSign(DocID, &reason))
            throw Exception(reason);
        // A missing right and a breach of the four-eyes rule use ENoPermission, so that they keep
        // their own type and text in the handlers below and in DoFunctionForAllDocs.
        if (!HasPermission(QLatin1String(rule.RightKey)))
            throw ENoPermission(Text_DocManager(kNoRightText));
        if (BreaksFourEyesRule(rule, DocID))
            throw ENoPermission(Text_DocManager(rule.FourEyesText));
        // An aborted initialization is turned into an ordinary exception, so the user gets a
        // reason why nothing was signed.
        try {
            CryptoManager().Initialize(true, false);
        } catch (const EAbort&) {
            throw Exception(QStringLiteral("Не проинициализирована криптобиблиотека.\rНевозможно подписать документ"));
        }
        switch (state.doc_type) {
        case dtOrder:
            // The order's template is brought up to date before the signature, since a later
            // change to the order's content would no longer match what was signed.
            if (!UpdateOrderTemplate(DocID, false))
                throw Exception(Text_DocManager(kNotApplicableText));
            TDocSigner::SignOrder(DocID);
            break;
        case dtTranzit:
            TDocSigner::SignTranzit(DocID, FLeaveSignature);
            break;
        case dtFiles:
            TDocSigner::SignFilesDoc(DocID);
            break;
        case dtRepozit:
        case dtRepozit2:
            TDocSigner::SignRepozit(DocID);
            break;
        default:
            return false;
        }
        return true;
    } catch (const ENoPermission& e) {
        // A refusal by right keeps its text and type, without the signing prefix.
        SetLastError(e.message());
        throw;
    } catch (const Exception& e) {
        // Other failures are thrown anew as a plain Exception under the signing prefix, so their
        // original type does not reach the caller.
        const QString message = Text_DocManager(kSigningPrefix) + e.message();
        SetLastError(message);
        throw Exception(message);
    }
}

// Takes a working document from wherever it stands up to its signature. A step that returns false
// is turned into an exception, so the following steps do not run.
bool TDocManager::ProcessingDone(int DocID)
{
    try {
        const TDocState state = GetDocState(DocID);
        if (state.doc_keep_status != dksWork)
            throw Exception(Text_DocManager(kNotApplicableText));
        // Refused before any step moves the document on.
        RefuseMissingPages(DocID, state.doc_type);
        // Read once, and the conditions below test this starting value, not the status the steps
        // have reached. From dsEdit all three steps run, from dsCheck the last two, from dsSign
        // only the signing; any other status returns true with nothing done.
        const TDocStatus status = state.doc_status;
        if (status == TDocStatus::dsEdit && !DoneEdit(DocID))
            throw Exception(LastError());
        if ((status == TDocStatus::dsEdit || status == TDocStatus::dsCheck) && !DoneChecking(DocID))
            throw Exception(LastError());
        // A kind that cannot be signed is a failure of the step, not a silent success.
        if ((status == TDocStatus::dsEdit || status == TDocStatus::dsCheck || status == TDocStatus::dsSign)
            && !Signing(DocID))
            throw Exception(LastError().isEmpty() ? Text_DocManager(kNotApplicableText) : LastError());
        return true;
    } catch (const Exception& e) {
        // A bare rethrow keeps the exception's type, so a missing right found by Signing still
        // arrives as ENoPermission.
        SetLastError(e.message());
        throw;
    }
}

bool TDocManager::UpdateOrderTemplate(int DocId, bool AskAboutContinuation)
{
    return TOrderFormatCheck::UpdateOrderTemplate(DocId, AskAboutContinuation);
}

bool TDocManager::SyntaxCheck(int DocID, bool MessageView)
{
    // The lock is asked for only while the document is in editing. It is held until the check has
    // returned, because the result is computed before the lock is destroyed.
    const TDocEditLock lock(DocID, GetDocStatus(DocID) == TDocStatus::dsEdit);
    // Another workstation edits the document: it cannot be checked now.
    if (!lock.Taken())
        return false;
    return EditOrderRuler().SyntaxCheck(DocID, MessageView);
}

bool TDocManager::SaveAndCloseEditForm(bool MustClose)
{
    return EditOrderRuler().SaveAndCloseEditForm(MustClose);
}

// A null flag counts as "N", so such a document is exempt from the four-eyes rule. A missing row
// raises an error, because a plain false would quietly switch the rule off.
bool TDocManager::IsDocCreatedByUser(int DocID)
{
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select coalesce(user_created, 'N') as user_created from documents where doc_id = :P0"), {DocID});
    if (query.IsEmpty())
        throw Exception(QStringLiteral("Нет записи о создании документа (DocID=%1)").arg(DocID));
    return query.FBNS(QStringLiteral("user_created")) == QLatin1String("Y");
}

// Takes the user of the earliest creation entry: with entries 10 by U1 and 40 by U2 the answer is
// U1. The join passes over entries whose user no longer exists, and if none remains the method
// throws.
QString TDocManager::GetDocCreatorCode(int DocID)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select u.user_code from s_change_log l "
                                                      "join s_users u on u.user_id = l.user_id "
                                                      "where l.doc_id = :P0 and l.event_id = 'CREATEDOC' "
                                                      "order by l.log_id limit 1"),
                                       {DocID});
    if (query.IsEmpty())
        throw Exception(QStringLiteral("Нет записи о создании документа (DocID=%1)").arg(DocID));
    return query.FBNS(QStringLiteral("user_code"));
}

// Only orders can be refused here; a document the query does not find among them may be signed.
// Types 30 and 13/0 are accepted only when addressed to the depository: type 30 to another
// receiver is refused, while a different type passes for any receiver.
bool TDocManager::PossibleSign(int DocId, QString* ErrorStr)
{
    // Cleared first, so a true result never leaves an older reason behind. The pointer may be null
    // when the caller wants only the answer.
    if (ErrorStr)
        ErrorStr->clear();
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select od.order_type_id, o.contrag_c from orders o "
                                                      "join order_descriptors od on o.order_desc_id = od.order_desc_id "
                                                      "where o.doc_id = :P0"),
                                       {DocId});
    if (query.IsEmpty())
        return true;
    const QString orderType = query.FBNS(QStringLiteral("order_type_id"));
    const QString receiver = query.FBNS(QStringLiteral("contrag_c"));
    if ((orderType == QLatin1String("30") || orderType == QLatin1String("13/0")) && !IsDepositoryCode(receiver)) {
        if (ErrorStr)
            *ErrorStr = QStringLiteral("Подписать невозможно. Поручение подается только в бумажном виде");
        return false;
    }
    return true;
}

// Without a parameter store the database counts as a working one.
bool TDocManager::IsArchiveDatabase()
{
    const TZELTParamStore* params = ParamStore();
    return params && params->GetPBNB(QStringLiteral("IS_ARCHIVE"));
}

// Only opens the sending form or warns, and returns false in both cases, so the result does not
// tell whether anything was sent.
bool TDocManager::SendDocuments()
{
    if (IsArchiveDatabase())
        LogMsgWarning(Text_DocManager(kArchiveDatabaseText));
    else
        MainWindow().ShowSendDocsForm();
    return false;
}

// Adds the archive test in front of RepeatedSending, which has none of its own.
bool TDocManager::RepeatedSendingDocuments()
{
    if (IsArchiveDatabase()) {
        LogMsgWarning(Text_DocManager(kArchiveDatabaseText));
        return false;
    }
    return RepeatedSending();
}

// Builds the signing text anew from the order and checks it against the stored signature, so a
// change to signed content shows up as a mismatch. The signature covers bytes: the text must be
// encoded just as it was for signing, and the stored hex digits turned back into bytes. The second
// parameter is ignored.
bool TDocManager::CheckInnerSign(int DocID, bool)
{
    const QString signText = TOrderSigner::GetOrderSignStr(DocID);
    const QString signature =
        GetValueFmt(QStringLiteral("select signatur from orders where doc_id=%d"), {DocID}).toString();
    return CryptoManager().CheckMemSign(UnicodeToAnsi(signText), HexToBytes(signature), true);
}

bool TDocManager::ImportFromRTS(int)
{
    // This refusal is shown to the user at once and is not stored as the last error.
    if (!HasPermission(QLatin1String(PermissionKey::ImportFromCedrts))) {
        LogMsgWarning(Text_DocManager(kNoRightText));
        return false;
    }
    ::ImportFromRTS().ShowImportFromRTSDialog();
    return true;
}

// Returns true once the call has come back without an exception; it does not report how many
// packages were sent.
bool TDocManager::RepeatedSending()
{
    RepeatedSendingPackages();
    return true;
}

// --- transit sale agreements ---

bool TDocManager::AgreeAgrement(int DocId)
{
    try {
        if (EditOrderRuler().AssignedEditOrder())
            EditOrderRuler().SetEditOrderResult(mrYes);
        if (!HasPermission(QLatin1String(DocStepRule(TDocStep::AgreeAgrement).RightKey)))
            throw Exception(Text_DocManager(kNoRightText));
        // The new version, its agreed flag, the copied file, the status and the log entry succeed
        // or fail together. A missing parameter file therefore also undoes the version just made.
        InThreadTransaction([&] {
            // Must be read before the new version is made, because the parameter file is looked up
            // on the version being replaced.
            const int oldVersion = GetCurrentTranzitDocId(DocId);
            const int newVersion = NewTranzitVersion(DocId, DocId, true);
            ExecParamSQL(QStringLiteral("update %1 set agreed = 'Y' where tranzit_doc_id = :P0")
                             .arg(GetAgreementTable(DocId)),
                         {newVersion});
            // Should the old version have several parameter files, the one with the lowest id is
            // taken.
            const QVariant parameterFile =
                GetParamValue(QStringLiteral("select f.file_id from files f join tranzit_files_dtl tfd "
                                             "on f.file_id = tfd.file_id "
                                             "where f.file_type = 'TRZT_PRM' and tfd.tranzit_doc_id = :P0 "
                                             "order by f.file_id limit 1"),
                              {oldVersion});
            if (parameterFile.isNull())
                throw Exception(QStringLiteral("Не найден файл параметров (TRZT_PRM) транзитного документа (DocID=%1)")
                                    .arg(DocId));
            // The new version gets a copy of its own, so the two versions do not point to the same
            // stored file.
            const int copyId = CopyStoredFile(parameterFile.toInt(), true);
            ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) "
                                        "values (:P0, :P1, '?')"),
                         {newVersion, copyId});
            SetDocStatus(DocId, DocStepRule(TDocStep::AgreeAgrement).Target);
            AddChangeLog(DocId, LoggedInUserId(), QLatin1String(ChangeLogEvent::Agreed));
        });
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

bool TDocManager::EditAgrement(int DocId)
{
    const TDocStepRule& rule = DocStepRule(TDocStep::EditAgrement);
    // A missing right does not return at once: the code after this block, which deals with the
    // window, has to run on that path too. Only an exception skips it.
    bool result = false;
    if (!HasPermission(QLatin1String(rule.RightKey))) {
        SetLastError(Text_DocManager(kNoRightText));
    } else {
        try {
            // The new version and the status belong together; one without the other would leave
            // the agreement in a state that does not fit its version.
            InThreadTransaction([&] {
                NewTranzitVersion(DocId, DocId, true);
                SetDocStatus(DocId, rule.Target);
            });
        } catch (const Exception& e) {
            SetLastError(e.message());
            throw;
        }
        result = true;
    }
    // Reached after success and after a refused right. By now the transaction has ended, so a
    // document opened again is read with its new version.
    GetAfterItOpenDoc().AfterItOpenDoc(DocId, false);
    EditOrderRuler().CloseEditOrder();
    return result;
}

int TDocManager::CreateAgrOrder(int aDocID)
{
    return AgreementOrders().CreateOrderFromAgreement(aDocID);
}

// A declined question returns false without setting a last error, so the caller should not look
// for a reason there.
bool TDocManager::AgreementSettled(int DocID)
{
    if (!LogMsgYesNo(QStringLiteral("Договор будет помечен как исполненный.\rПродолжить?")))
        return false;
    SetDocStatus(DocID, DocStepRule(TDocStep::AgreementSettled).Target);
    return true;
}

// --- keep statuses and selections ---

TDocManager::TKeepStatusChange TDocManager::ChangeKeepStatus(int DocId, TDocKeepStatus DocKeepStatus,
                                                             bool CheckPermission, const QString& Permission)
{
    // Three results instead of a bool let a selection tell a missing right from a locked document.
    // The caller decides whether the right is tested at all.
    if (CheckPermission && !HasPermission(Permission)) {
        SetLastError(Text_DocManager(kNoRightText));
        return TKeepStatusChange::NoRight;
    }
    // Only a document being edited is locked: another workstation may hold it.
    const TDocEditLock lock(DocId, GetDocStatus(DocId) == TDocStatus::dsEdit);
    if (!lock.Taken()) {
        // The lock's own refusal is stored here, whereas RunStep leaves the last error untouched
        // in this case.
        SetLastError(lock.Refusal());
        return TKeepStatusChange::Locked;
    }
    SetDocKeepStatus(DocId, DocKeepStatus);
    return TKeepStatusChange::Done;
}

// Reduces the three results to a bool; the reason for a false stays in the last error.
bool TDocManager::ChangeDocKeepStatus(int DocId, TDocKeepStatus DocKeepStatus, bool CheckPermission,
                                      const QString& Permission)
{
    return ChangeKeepStatus(DocId, DocKeepStatus, CheckPermission, Permission) == TKeepStatusChange::Done;
}

// Deleting sets a keep status and removes no row here, which is why UnDeleteDoc can bring the
// document back to work.
bool TDocManager::DeleteDoc(int DocID, bool CheckPermission)
{
    return ChangeDocKeepStatus(DocID, dksDel, CheckPermission, QLatin1String(PermissionKey::Delete));
}

bool TDocManager::UnDeleteDoc(int DocID, bool CheckPermission)
{
    return ChangeDocKeepStatus(DocID, dksWork, CheckPermission, QLatin1String(PermissionKey::Undelete));
}

bool TDocManager::ArchiveDoc(int DocID, bool CheckPermission)
{
    return ChangeDocKeepStatus(DocID, dksArchive, CheckPermission, QLatin1String(PermissionKey::Archive));
}

bool TDocManager::UnArchiveDoc(int DocID, bool CheckPermission)
{
    return ChangeDocKeepStatus(DocID, dksWork, CheckPermission, QLatin1String(PermissionKey::Unarchive));
}

// The move is used directly as an index, so it must be one of the kMove values.
bool TDocManager::ChangeSelectionKeepStatus(const TIntArray& Docs, int move)
{
    const TKeepStatusMove& row = kKeepStatusMoves[move];
    return RunSelection(Docs, row.Texts, row.SkipEmptySelection, [&](int docId, bool checkPermission) {
        // A missing right would stop the remaining documents as well, so it is passed on as
        // Refused. A lock concerns one document and becomes Skipped.
        switch (ChangeKeepStatus(docId, row.Target, checkPermission, QLatin1String(row.RightKey))) {
        case TKeepStatusChange::NoRight:
            return TSelectionStep::Refused;
        case TKeepStatusChange::Locked:
            return TSelectionStep::Skipped;
        default:
            return TSelectionStep::Done;
        }
    });
}

bool TDocManager::DeleteDoc(const TIntArray& Docs)
{
    return ChangeSelectionKeepStatus(Docs, kMoveDelete);
}

bool TDocManager::UnDeleteDoc(const TIntArray& Docs)
{
    return ChangeSelectionKeepStatus(Docs, kMoveUnDelete);
}

bool TDocManager::ArchiveDoc(const TIntArray& Docs)
{
    return ChangeSelectionKeepStatus(Docs, kMoveArchive);
}

bool TDocManager::UnArchiveDoc(const TIntArray& Docs)
{
    return ChangeSelectionKeepStatus(Docs, kMoveUnArchive);
}

// Returns true also when nothing was found or the user declined; false means a missing right or a
// failure.
bool TDocManager::ArchiveAllProccessedDocs()
{
    if (!HasPermission(QLatin1String(PermissionKey::Archive)))
        return Refuse(Text_DocManager(kNoRightText));
    // The count and the list are built from one text, with only the selected column put in, so
    // both apply the same conditions.
    const QString statement = QStringLiteral("select %1 from documents where doc_type in ('REPORT', 'TRANZIT') "
                                             "and doc_status = 'PRCSD' and keep_status = 'WORK'");
    try {
        const int count =
            GetParamValue(statement.arg(QStringLiteral("count(doc_id) as count_rec")), {}).toInt();
        if (count <= 0) {
            LogMsgWarning(QStringLiteral("Нет обработанных отчетов"));
            return true;
        }
        if (!LogMsgYesNoFmt(QStringLiteral("Вы действительно хотите архивировать \r%d обработанных отчетов"), {count}))
            return true;
        const std::unique_ptr<TKVBQuery> documents =
            OpenParamQuery(statement.arg(QStringLiteral("doc_id")) + QStringLiteral(" order by doc_id"), {});
        // The documents are moved one by one and no transaction is opened here, so this method
        // does not undo the ones moved before a failure.
        for (documents->First(); !documents->Eof(); documents->Next())
            SetDocKeepStatus(documents->FBNI(QStringLiteral("doc_id")), dksArchive);
        return true;
    } catch (const Exception& e) {
        // A failure ends as a refusal with a stored text, not as an exception as in the single
        // steps.
        return Refuse(QStringLiteral("Ошибка архивирования. \r") + e.message());
    }
}

// False means the question was not confirmed and no status was changed.
bool TDocManager::MarkStatus(const TIntArray& Docs, const QString& action, TDocStatus status)
{
    if (!AskForSelection(Docs, action))
        return false;
    for (const int docId : Docs)
        SetDocStatus(docId, status);
    return true;
}

void TDocManager::MarkRead(const TIntArray& Docs, const QString& action, bool read)
{
    if (!AskForSelection(Docs, action))
        return;
    for (const int docId : Docs)
        SetDocRead(docId, read);
}

// Returns true even when the user declines, so the result does not show whether anything was
// marked.
bool TDocManager::MarkReportAsPrinted(const TIntArray& Docs)
{
    if (!MarkStatus(Docs, QStringLiteral("Пометить как обработанные"), TDocStatus::dsPRCSD))
        return true;
    const TZELTParamStore* params = ParamStore();
    // Only the first document's kind is looked at, and it stands for the whole selection: if it is
    // a report, all the documents go to ArchiveDoc; if it is a transit document, none do. The
    // emptiness test has to come before First().
    if (params && params->GetPBNB(QStringLiteral("AutoMoveProcessedToArchive")) && !Docs.isEmpty()
        && GetDocType(Docs.first()) == dtReport)
        ArchiveDoc(Docs);
    return true;
}

// Sets the status back to received; like its counterpart, it returns true whatever the user
// answers.
bool TDocManager::MarkReportAsNotPrinted(const TIntArray& Docs)
{
    MarkStatus(Docs, QStringLiteral("Пометить как не обработанные"), TDocStatus::dsRCVD);
    return true;
}

bool TDocManager::MarkDocumentRead(const TIntArray& Docs)
{
    MarkRead(Docs, QStringLiteral("Пометить как прочитанные"), true);
    return true;
}

bool TDocManager::MarkDocumentUnRead(const TIntArray& Docs)
{
    MarkRead(Docs, QStringLiteral("Пометить как непрочтенные"), false);
    return true;
}

// Runs one function over a selection and stops at the first document that fails, leaving those
// before it as processed. The function must store its own reason before returning false, because
// that result is passed on without a text.
bool TDocManager::DoFunctionForAllDocs(const TIntArray& Docs, const TDocFunction& Func, const QString& FuncName,
                                       const QString& ProcessName)
{
    const int count = Docs.size();
    if (count == 0)
        return true;
    // A successful save through the open edit window turns off the separate syntax check for this
    // run.
    bool syntaxChecks = true;
    if (EditOrderRuler().AssignedEditOrder()) {
        // The edit window has told the user why its document was not saved.
        if (!SaveAndCloseEditForm(true))
            return Refuse(QString());
        syntaxChecks = false;
    }
    // Asked only after the edit window has been saved and closed; declining counts as success, and
    // no document is touched.
    if (!AskForSelection(Docs, FuncName))
        return true;

    TSelectionProgress progress(count);
    for (int i = 0; i < count; ++i) {
        const int docId = Docs.at(i);
        // The index passed to Show counts from zero and the text from one: the second of five
        // documents passes 1 and reads "2 из 5".
        progress.Show(i, FormatText(QStringLiteral("%s документа %d из %d"), {ProcessName, i + 1, count}));
        try {
            // The edit window has shown the errors to correct.
            if (syntaxChecks && !SyntaxCheck(docId, false))
                return Refuse(QString());
            if (!Func(docId))
                return false;
        } catch (const ENoPermission&) {
            // Rethrown unchanged, so the caller can still recognize a missing right by its type.
            AppFlasher().StartAppFlasher(false);
            throw;
        } catch (const Exception& e) {
            // Other failures are wrapped in a text naming the action, and the caller sees them as
            // a plain Exception.
            AppFlasher().StartAppFlasher(false);
            throw Exception(
                FormatText(QStringLiteral("Не удалось %s документ: %s%s"), {FuncName, QStringLiteral("\r\n"), e.message()}));
        }
    }
    return true;
}

// The first text names the action in the question and in the failure message, the second names the
// process in the progress line.
bool TDocManager::SigningAll(const TIntArray& Docs)
{
    return DoFunctionForAllDocs(
        Docs, [this](int docId) { return Signing(docId); }, QStringLiteral("Подписать"), QStringLiteral("Подписание"));
}

bool TDocManager::ProcessingDoneAll(const TIntArray& Docs)
{
    return DoFunctionForAllDocs(
        Docs, [this](int docId) { return ProcessingDone(docId); }, QStringLiteral("Подготовить к отправке"),
        QStringLiteral("Подготовка к отправке"));
}

// Unlike SigningAll, one failed order does not stop the rest: the reasons are gathered and
// returned together as one refusal.
bool TDocManager::SignAllReadyOrders()
{
    if (!HasPermission(QLatin1String(PermissionKey::Signing)))
        return Refuse(Text_DocManager(kNoRightText));
    const std::unique_ptr<TKVBQuery> orders =
        OpenParamQuery(QStringLiteral("select doc_id, doc_num from documents where doc_type = 'ORDER' "
                                      "and doc_status = 'SIGN' and keep_status = 'WORK' order by doc_id"),
                       {});
    // The list is read to its end before signing starts, so the loop does not depend on an open
    // query whose condition, the status, signing may change.
    QList<QPair<int, QString>> ready;
    for (orders->First(); !orders->Eof(); orders->Next())
        ready.append({orders->FBNI(QStringLiteral("doc_id")), orders->FBNS(QStringLiteral("doc_num"))});
    if (ready.isEmpty()) {
        LogMsgWarning(QStringLiteral("Нет готовых к подписанию поручений"));
        return true;
    }
    if (!LogMsgYesNoFmt(QStringLiteral("Вы действительно хотите подписать %d поручений"), {int(ready.size())}))
        return true;

    QStringList failures;
    for (const auto& [docId, number] : ready) {
        QString reason;
        // Signing can fail by returning false or by throwing, and both ways must end in the list
        // of failures.
        try {
            if (Signing(docId))
                continue;
            reason = LastError();
        } catch (const Exception& e) {
            reason = e.message();
        }
        // Signing errors contain line breaks, the first right after the prefix. OneLine keeps each
        // order's failure on one line of the joined text.
        failures << QStringLiteral("Поручение № %1: %2").arg(number, OneLine(reason));
    }
    if (failures.isEmpty())
        return true;
    // Orders signed before or between the failures stay signed; the false result only says that at
    // least one was not.
    return Refuse(failures.join(QStringLiteral("\r\n")));
}

// Created at the first call, which the language makes safe across threads, and the same object is
// returned to every caller.
TDocManager& DocManager()
{
    static TDocManager manager;
    return manager;
}

// Returns -1 as long as no document has been set.
int CurrentDocID()
{
    return gCurrentDocID.load();
}

void SetCurrentDocID(int DocID)
{
    gCurrentDocID.store(DocID);
}
