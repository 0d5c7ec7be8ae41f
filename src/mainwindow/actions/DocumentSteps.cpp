/*
 * Connects the main window's commands to the document model. Most methods hand their arguments
 * unchanged to the document manager and return its answer, which the commands pass to AfterAction
 * as success or failure. The current document and the rights come from global functions, and
 * opening after viewing and closing a tool bar window go through ports of their own. DocumentTitle
 * alone has logic of its own, as it builds the name shown in failure warnings.
 */
#include "mainwindow/actions/DocumentSteps.h"

#include "core/Exceptions.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/DocViewHost.h"
#include "documents/rights/DocRights.h"
#include "documents/rows/DocumentRows.h"

// AfterAction shows this text when a step has returned false and no failure has been shown yet.
QString TDocumentModelSteps::LastError() { return DocManager().LastError(); }
// Execute calls this before the handler, so a reason left by an earlier command is not shown for
// the new one.
void TDocumentModelSteps::ClearLastError() { DocManager().ClearLastError(); }

QString TDocumentModelSteps::DocumentTitle(int docId)
{
    // The title is needed while another failure is being reported. An Exception raised by these
    // reads must not replace that report, so the id is shown instead.
    try {
        const QString number = GetDocNum(docId);
        QString kind = GetDocTypeDescription(GetDocType(docId));
        // A kind without a row of its own in doc_types.
        if (kind == QLatin1String("-1"))
            kind = QStringLiteral("Документ");
        // Both values go into a single arg call, which fills the places in one pass: a "%2" inside
        // the kind's text would stay as it is. Kind "Поручение" and number "15" give "Поручение №
        // 15".
        return QStringLiteral("%1 № %2").arg(kind, number);
    } catch (const Exception&) {
        return QStringLiteral("Документ (doc_id = %1)").arg(docId);
    }
}
// The leading :: is needed here and in the next method. Without it the name would mean this method
// itself, and the call would recurse without end.
int TDocumentModelSteps::CurrentDocID() { return ::CurrentDocID(); }
void TDocumentModelSteps::SetCurrentDocID(int docId) { ::SetCurrentDocID(docId); }
// Decides in SelectedDocIds whether a command takes the edited document or the list's selection,
// and in FinishStep whether the syntax check is run first.
bool TDocumentModelSteps::AssignedEditOrder() { return DocManager().AssignedEditOrder(); }

// DoneEdit and DoneChecking are called by FinishStep after the edit form has been saved and
// closed.
bool TDocumentModelSteps::DoneEdit(int docId) { return DocManager().DoneEdit(docId); }
bool TDocumentModelSteps::DoneChecking(int docId) { return DocManager().DoneChecking(docId); }
bool TDocumentModelSteps::Retrieve(int docId) { return DocManager().Retrieve(docId); }
bool TDocumentModelSteps::SyntaxCheck(int docId, bool messageView) { return DocManager().SyntaxCheck(docId, messageView); }
// FinishStep goes on to its step only when this returns true, so a refused save also stops the
// change of status.
bool TDocumentModelSteps::SaveAndCloseEditForm(bool mustClose) { return DocManager().SaveAndCloseEditForm(mustClose); }
bool TDocumentModelSteps::ConfirmExecution(int docId) { return DocManager().ConfirmExecution(docId); }
bool TDocumentModelSteps::ConfirmNotExecution(int docId) { return DocManager().ConfirmNotExecution(docId); }
bool TDocumentModelSteps::ConfirmDelivery(int docId) { return DocManager().ConfirmDelivery(docId); }
bool TDocumentModelSteps::ConfirmAccept(int docId) { return DocManager().ConfirmAccept(docId); }
bool TDocumentModelSteps::ConfirmNotAccept(int docId) { return DocManager().ConfirmNotAccept(docId); }
bool TDocumentModelSteps::AgreeAgrement(int docId) { return DocManager().AgreeAgrement(docId); }
bool TDocumentModelSteps::EditAgrement(int docId) { return DocManager().EditAgrement(docId); }
bool TDocumentModelSteps::AgreementSettled(int docId) { return DocManager().AgreementSettled(docId); }

// The steps on several documents take the ids collected by Sel: the edited document alone, or the
// list's selection.
bool TDocumentModelSteps::SigningAll(const TIntArray& docs) { return DocManager().SigningAll(docs); }
bool TDocumentModelSteps::ProcessingDoneAll(const TIntArray& docs) { return DocManager().ProcessingDoneAll(docs); }
bool TDocumentModelSteps::DeleteDoc(const TIntArray& docs) { return DocManager().DeleteDoc(docs); }
bool TDocumentModelSteps::UnDeleteDoc(const TIntArray& docs) { return DocManager().UnDeleteDoc(docs); }
bool TDocumentModelSteps::ArchiveDoc(const TIntArray& docs) { return DocManager().ArchiveDoc(docs); }
bool TDocumentModelSteps::UnArchiveDoc(const TIntArray& docs) { return DocManager().UnArchiveDoc(docs); }
bool TDocumentModelSteps::MarkReportAsPrinted(const TIntArray& docs) { return DocManager().MarkReportAsPrinted(docs); }
bool TDocumentModelSteps::MarkReportAsNotPrinted(const TIntArray& docs) { return DocManager().MarkReportAsNotPrinted(docs); }
bool TDocumentModelSteps::MarkDocumentRead(const TIntArray& docs) { return DocManager().MarkDocumentRead(docs); }
bool TDocumentModelSteps::MarkDocumentUnRead(const TIntArray& docs) { return DocManager().MarkDocumentUnRead(docs); }
bool TDocumentModelSteps::ArchiveAllProccessedDocs() { return DocManager().ArchiveAllProccessedDocs(); }
bool TDocumentModelSteps::SignAllReadyOrders() { return DocManager().SignAllReadyOrders(); }
bool TDocumentModelSteps::SendDocuments() { return DocManager().SendDocuments(); }
// The manager's second argument is fixed to true here; the interface does not offer it to the
// commands.
bool TDocumentModelSteps::CheckInnerSign(int docId) { return DocManager().CheckInnerSign(docId, true); }
bool TDocumentModelSteps::ImportFromRTS(int docId) { return DocManager().ImportFromRTS(docId); }
bool TDocumentModelSteps::CheckReportDocumentList(int docId, bool isManual)
{
    return DocManager().CheckReportDocumentList(docId, isManual);
}
bool TDocumentModelSteps::RepeatedSendingDocuments() { return DocManager().RepeatedSendingDocuments(); }
bool TDocumentModelSteps::CreateNewDoc(TDocType docType, TTranzitDocType tranzitType, TDocTypeExt orderType)
{
    return DocManager().CreateNewDoc(docType, tranzitType, orderType);
}
bool TDocumentModelSteps::CopyDoc(int docId) { return DocManager().CopyDoc(docId); }
bool TDocumentModelSteps::CancelOrder(int docId) { return DocManager().CancelOrder(docId); }
bool TDocumentModelSteps::AcceptDepo(int docId) { return DocManager().AcceptDepo(docId); }
bool TDocumentModelSteps::CancelDepo(int docId) { return DocManager().CancelDepo(docId); }
bool TDocumentModelSteps::CopyTrzt(int docId) { return DocManager().CopyTrzt(docId); }
bool TDocumentModelSteps::SendAdviceRegister(int docId) { return DocManager().SendAdviceRegister(docId); }
bool TDocumentModelSteps::ProcessPostmanOrderPackage(int docId) { return DocManager().ProcessPostmanOrderPackage(docId); }
// This step and the next two return nothing, so the commands have no result to pass on:
// acAddAttachmentExecute itself returns true once the call has come back.
void TDocumentModelSteps::AddND004Attach(int docId) { DocManager().AddND004Attach(docId); }
void TDocumentModelSteps::CreateCurrencyControlDoc(int docId) { DocManager().CreateCurrencyControlDoc(docId); }
void TDocumentModelSteps::Create5Restr10(int docId) { DocManager().Create5Restr10(docId); }
int TDocumentModelSteps::CreateOrder653(int docId) { return DocManager().CreateOrder653(docId); }
// acCreate5Restr10Execute calls this before it closes the preview, so the request is in place when
// the viewing window goes.
void TDocumentModelSteps::OpenDocAfterViewing(int docId, bool deleteIfCancelled)
{
    GetAfterItOpenDoc().AfterItOpenDoc(docId, deleteIfCancelled);
}
void TDocumentModelSteps::CloseToolBarForm(const QString& toolBarName) { DocViewHost().CloseToolBarForm(toolBarName); }

// As with the current document, the rights methods need the :: to reach the global functions of
// the same names instead of calling themselves.
bool TDocumentModelSteps::HasPermission(const QString& key) { return ::HasPermission(key); }
bool TDocumentModelSteps::HasDocCategoryRight(const QString& categoryCode) { return ::HasDocCategoryRight(categoryCode); }
bool TDocumentModelSteps::HasDocTypeCodeRight(const QString& kindCode, const QString& orderTypeCode)
{
    return ::HasDocTypeCodeRight(kindCode, orderTypeCode);
}
bool TDocumentModelSteps::HasDictionaryRight(const QString& dictionaryCode) { return ::HasDictionaryRight(dictionaryCode); }
// The commands compare these names without regard to case, so a new caller should do the same.
QStringList TDocumentModelSteps::GetAllowedDictionaries() { return ::GetAllowedDictionaries(); }
