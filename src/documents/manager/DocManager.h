#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/manager/ImportOutcome.h"
#include "documents/manager/DocStepRules.h"
#include "documents/manager/TranzitAnswers.h"
#include "documents/transit/TranzitUtils.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class INewDocDialog;
class QObject;
class TXMLDocHelper;
struct TDocumentListReading;

// A step of the manager run for each document of a selection: True when done.
using TDocFunction = std::function<bool(int DocId)>;
// Called with a document's XML and order type before its XML print form is built.
using TXMLPrintEvent = std::function<void(TXMLDocHelper& AXML, const QString& AOrderTypeId)>;
// Called with the name of the file about to be printed.
using TOnBeforePrint = std::function<void(const QString& FileName)>;

// The formats in which an order may be written to a file.
struct TOrderUnloadFormats
{
    bool XML = false;
    bool DBF = false;
    bool operator==(const TOrderUnloadFormats&) const = default;
};

// The one road by which a user step moves a stored document from one status
// to the next: each step reads the document's state, refuses when the state
// or the user's rights do not allow it, takes the document-edit lock where it
// edits the document, does its own work in one transaction where it writes
// more than the status, and writes the new status with its journal row.
//
// A refusal answers False with its reason in LastError, or raises with the
// message also in LastError (each step says which). LastError and the
// document-edit lock are the calling thread's: the automatic import runs
// DoneEdit, DoneChecking and Signing on the exchange worker thread while the
// main thread keeps its own. Everything else runs on the main thread.
class TDocManager
{
public:
    TDocManager();

    // The calling thread's text of the last refusal or failure.
    QString LastError() const;
    void GetLastError(QString& text) const;
    // Forgets the last reason, so that a step that answers False without one
    // is not taken for the one that failed before.
    void ClearLastError();

    // A document to open as soon as the current document window has closed; -1 for none.
    int AtClosingOpenDoc = -1;
    // While set, signing a transit document keeps the signature it carries.
    bool FLeaveSignature = false;
    TXMLPrintEvent OnXMLPrint;
    TOnBeforePrint OnBeforePrint;

    // --- life-cycle steps (the state table of DocStepRules.h) ---

    // EDIT to CHECK under the document-edit lock, once the format is current.
    bool DoneEdit(int DocID);
    // CHECK to SIGN after the four-eyes rule of ANOTHER_CHECK and the format check.
    bool DoneChecking(int DocID);
    // SIGN to SEND with a signature, by the document's kind. Every failure is
    // raised, with "Ошибка формирования подписи\r" in front unless it is a
    // missing right; a kind that is not signed answers False with LastError empty.
    bool Signing(int DocID);
    // CHECK, SIGN, LSEND or SEND back to EDIT under the document-edit lock; the
    // signing of a transit or repository document is withdrawn in the same
    // transaction as the status change.
    bool Retrieve(int DocID);
    // Runs whichever of DoneEdit, DoneChecking and Signing remain; raises on failure.
    bool ProcessingDone(int DocID);
    // The depository's answer marked by hand.
    bool ConfirmDelivery(int DocID);
    bool ConfirmAccept(int DocID);
    bool ConfirmNotAccept(int DocID);
    bool ConfirmExecution(int DocID);
    bool ConfirmNotExecution(int DocID);

    // True when the document's format may be used; may convert a document in
    // EDIT to the active format (OrderFormatCheck.h).
    bool UpdateOrderTemplate(int DocId, bool AskAboutContinuation);
    // The edit window's check of the document, under the document-edit lock
    // when it is in EDIT; False when that lock is refused.
    bool SyntaxCheck(int DocID, bool MessageView);
    // Saves (and when asked closes) the open edit window; False when saving failed.
    bool SaveAndCloseEditForm(bool MustClose);
    // True when a user made the document; raises "Нет записи о создании
    // документа (DocID=<id>)" for a document without a row.
    bool IsDocCreatedByUser(int DocID);
    // The user_code of the user who created the document; the same error
    // without a creation event.
    QString GetDocCreatorCode(int DocID);
    // False with the reason when an order of type "30" or "13/0" goes to a
    // receiver other than the depository (paper only).
    bool PossibleSign(int DocId, QString* ErrorStr = nullptr);
    // Opens the send window unless the database is an archive; always False.
    bool SendDocuments();
    // Sends documents again unless the database is an archive.
    bool RepeatedSendingDocuments();
    // Checks the signature stored with the order (its hexadecimal text over
    // the order's sign text); the crypto facade shows each signer. ShowDialog
    // is not used.
    bool CheckInnerSign(int DocID, bool ShowDialog);
    // With the right IMPORTFROMCEDRTS shows the import dialog and answers
    // True; without it warns and answers False.
    bool ImportFromRTS(int DocID);
    // Checks the depository's list of the documents it sent (a report of
    // output form "LST") against the packages received here and marks it
    // LISTMATCH or LISTMISMATCH; on a mismatch records a system message and,
    // by hand after the question, automatically at once, asks the depository
    // to send the missing packages again. True when the list matches; False
    // also for a list without the data to check, whose status stays. Raises
    // on a missing or unreadable list file and on database errors.
    bool CheckReportDocumentList(int DocID, bool IsManual);
    // True while a document edit window is open.
    bool AssignedEditOrder();

    // --- transit sale agreements ---

    // Accepts the offer: a new version with the sides swapped, agreed, with a
    // copy of its parameter file, in SIGN; raises on failure (also a missing right).
    bool AgreeAgrement(int DocId);
    // Takes the agreement back for changes as a new version in EDIT; then,
    // with or without the right, queues it to open and closes the edit window.
    bool EditAgrement(int DocId);
    // The depository order that settles the agreement; its doc_id.
    int CreateAgrOrder(int aDocID);
    // Marks the agreement fulfilled when the user confirms.
    bool AgreementSettled(int DocID);

    // --- transit acceptance and answers ---

    // Confirms a depository order received in transit (descriptor 303,
    // addressed to the own code) after asking: a new current version back to
    // the depository with a copy of its parameter file, signed over the
    // depository's signature, in one transaction. True also when the user
    // declines; raises on failure.
    bool AcceptDepo(int DocID);
    // Marks such an order cancelled after asking; False with LastError for another document.
    bool CancelDepo(int DocID);
    // Accepts a credit-deal transit document when the function says so: a new
    // current version with its codes and copies of the files, signed, in one
    // transaction; False when it declines; raises on failure.
    bool AcceptCrediDial(int DocID, const TRepoAcceptInfoFunction& ARepoAcceptInfoFunction);
    // Accepts a standard transit document and sends an answer made as its
    // copy with copies of its files; raises on failure.
    bool CopyTrzt(int DocID);
    // Forwards a registrar's document to one of the own depositors as a copy
    // sent unencrypted; raises on failure, the copy taken back.
    bool SendAdviceRegister(int DocID);
    // Takes the orders of an attorney's package into the database; raises on failure.
    bool ProcessPostmanOrderPackage(int ADocId);

    // --- keep statuses and selections ---

    // Moves the document to the keep status (checking the right first when
    // asked) under the document-edit lock when it is in EDIT; False when the
    // right is missing or the lock is refused, with the reason in LastError
    // (the lock's refusal names who holds the document).
    bool ChangeDocKeepStatus(int DocId, TDocKeepStatus DocKeepStatus, bool CheckPermission, const QString& Permission);
    bool DeleteDoc(int DocID, bool CheckPermission);
    bool UnDeleteDoc(int DocID, bool CheckPermission);
    bool ArchiveDoc(int DocID, bool CheckPermission);
    bool UnArchiveDoc(int DocID, bool CheckPermission);
    bool DeleteDoc(const TIntArray& Docs);
    bool UnDeleteDoc(const TIntArray& Docs);
    bool ArchiveDoc(const TIntArray& Docs);
    bool UnArchiveDoc(const TIntArray& Docs);
    // Archives every processed report and transit document in work.
    bool ArchiveAllProccessedDocs();
    // Marks received reports processed (and archives them when so set) or
    // not processed; marks documents read or unread. Always True.
    bool MarkReportAsPrinted(const TIntArray& Docs);
    bool MarkReportAsNotPrinted(const TIntArray& Docs);
    bool MarkDocumentRead(const TIntArray& Docs);
    bool MarkDocumentUnRead(const TIntArray& Docs);
    // Runs the step for every selected document, syntax-checking each first
    // unless an open edit window had to be saved; False when a step, saving
    // the window or a check stopped the run.
    bool DoFunctionForAllDocs(const TIntArray& Docs, const TDocFunction& Func, const QString& FuncName,
                              const QString& ProcessName);
    bool SigningAll(const TIntArray& Docs);
    bool ProcessingDoneAll(const TIntArray& Docs);
    // Signs every order ready for signing, going on after a failure; False
    // when any failed, LastError naming each failed order and why.
    bool SignAllReadyOrders();

    // --- viewing, printing and reports ---

    // Opens the document in the window of its kind, under the document-edit
    // lock while it is in EDIT (refused: nothing is shown and the answer is
    // True); False only when an edit window was cancelled, which with
    // WithClear erases the new document (EraseAbandonedDocument); otherwise the document is marked
    // read. With WithClear a window that fails to open erases the new
    // document too before the failure passes on. Then the documents queued
    // meanwhile are opened.
    bool ViewDoc(int DocID, bool DefaultModified, bool WithClear);
    // Prints (or previews) the document by its kind; Alone: printed by itself,
    // not as part of a selection.
    void PrintDoc(int DocID, bool Preview, bool Alone);
    // Prints the selection with one question, progress and a question after each failure.
    void PrintDoc(const TIntArray& Docs);
    // Called from an open document window: the window closes and the document opens.
    void CloseCurrentAndOpenDoc(int DocID, int CategoryID);
    // One line per status, keep-status, acceptance and read change, in time order.
    QStringList GetDocHistory(int DocID);
    // The moment, the user_name of the creator; raise "Нет записи о создании документа (DocID=<id>)".
    QDateTime GetDocCreateDate(int DocID);
    QString GetDocCreator(int DocID);
    // The print form of an order without an XML print template, through the report engine.
    void PrintOrderByCrystal(int DocID, bool Preview);
    // Asks whether to request the depository about the mismatches of its
    // list (logged with the answer); True for Yes.
    bool AskListMismatchQuestion(const QString& ListMismatchHtmlMessage);
    // The report of the output form linked to the document, when there is one.
    void OpenLinkedReport(int DocID, const QString& OutForm, bool Preview);
    // The stored report archive unpacked and shown in the viewer its output form asks for.
    void OpenReportDoc(int DocID, bool Preview, bool UseReportViews, QObject* HostControl);

    // --- import, download, export ---

    // Loads the files the user picks; without the right IMPORT only LastError is set. Always True.
    bool ImportDoc(int DocID);
    // What the last ImportDoc loaded, also when it raised.
    const TImportOutcome& LastImport() const { return FLastImport; }
    // 0 order file, 1 archive of reports or notices, 2 FATCA/CRS questionnaire;
    // raises the FATCA mask message for a misnamed questionnaire.
    int GetImportFileKind(const QString& FileName);
    // Each raises EInfoException "Не удалось загрузить документ [<file>] \r<message>".
    void LoadOrderFile(const QString& FileName);
    void LoadOneReport(const QString& FileName);
    void LoadOneFATCA(const QString& FileName);
    // Saves the document to a file or folder by its kind; True when saved.
    bool DownloadDoc(int DocID);
    TOrderUnloadFormats GetOrderUnloadFormats(int DocID);
    bool DownloadOrder(int DocID);
    bool DownloadReport(int DocID);
    bool UploadTransformDoc(int DocID);
    // Writes the transit document's files into the folder named by the file
    // name before ".xml"; FileName becomes that folder.
    void DownloadTranzitDocAndAttachedFiles(QString& FileName, int DocId);
    void TransformDoc(int DocId, const QString& xslFileName, const QString& outFileName);
    // The dealer's non-payment report made from the document by transformation 100.
    void RdNonPaymentReport(int DocID);
    // Destroys the documents for good, each in its own transaction. Always 1.
    int EraseDocs(const TIntArray& Docs);
    void ExportToXML(const TIntArray& Docs);
    void ExportToXML(int ADocId, const QString& AExportDir);
    void ExportNPTIToXML(int ADocId, const QString& AExportDir);
    void ExportReportToXML(int ADocId, const QString& AExportDir);

    // --- XML print forms, letter files and file documents ---

    // The stored file of the relation written to the temporary folder (with
    // its signature); empty when the document has none.
    QString SaveDocFileToTemp(int DocID, const QString& Relation);
    void ShowXMLPrintForm(int DocID, bool Preview);
    void ShowBinaryDoc(int DocID, bool Preview, QObject* Control);
    void OpenWordDoc(int DocID, bool Print);
    void EmbedOleDoc(int DocID, QObject* Control);
    void ViewGraphicDoc(int DocID);
    void ViewReestrReport(int DocID);
    void OpenFileDoc(int DocID);
    bool SaveFileDocAs(int DocID);
    bool DownloadInfoLetter(int DocID);
    bool DownloadGraphicDoc(int DocID);
    void DownloadErrorXML(int DocId, const QString& FileName, bool DoCreateBlankXML, const QString& ErrorStr);
    // Fills the list's preview panel with the current document.
    void ShowPreview(QObject* WinControl);
    // The data files of an order's report-engine print form written into the folder.
    void WriteReportDBFs(int DocID, const QString& Folder);
    // The footer of a transit document's print form.
    QString GetPrintFooter(int DocID);

    // --- creating, copying, replacing and cancelling ---

    // A new document of the kind through its dialog, opened for editing;
    // False with LastError without the right or for a kind that cannot be
    // made, and when the new order's edit window was cancelled. A window that
    // cannot be opened raises once the new document and its number are gone.
    bool CreateNewDoc(TDocType docType, TTranzitDocType TranzitType, TDocTypeExt OrderType);
    // A copy of the order, template or transit document, opened for editing
    // (erased again with its number when that is cancelled or the window
    // cannot be opened); raises on refusal with the message also in LastError.
    bool CopyDoc(int DocID);
    // The copy's documents row, number and body in one transaction; raises
    // "Не удалось скопировать документ. \r\n" + the reason. The number is not
    // given back on failure.
    void CopyDocumentRows(int DocID, TDocType kind, QString& number, int& newDocID);
    // The replacing orders: the new document's id; raise on failure.
    int ReplaceOrder653(int ACurrentDocID);
    int ReplaceISOOrder(int ACurrentDocID);
    int ReplaceTaxOrder(int ACurrentDocID);
    // The order 70 that cancels the registered order, opened for editing; raises on failure
    // (a window that cannot be opened, once the new order and its number are gone).
    bool CancelOrder(int DocID);
    // Erases a new document whose first editing was cancelled: its body and
    // detail rows, its documents row, and its number given back; all or
    // nothing, raising on failure.
    void EraseAbandonedDocument(int DocId);

    // --- documents made from other documents ---

    // The order 530 that asks for the other status of a registered order
    // (PREA after NEWM, NEWM otherwise); raises on failure.
    int CreateOrder530(int ACurrentDocID, const QString& OrderStatus);
    // Owner-list orders and the consent notice of a corporate action; -1 with
    // LastError when refused. Empty account or section: none.
    int CreateOrder62(int CorpActionID, const QString& AccountCode, const QString& SectionCode);
    int CreateOrder62FromErrors(int CorpActionID, int OldOrderDocId, const QString& ShareholderCodes);
    void MoveRegisterList(int DocIdSource, int DocIdDest, const QString& AAccountCode, const QString& ASectionCode);
    int CreateOrder63(int CorpActionID, const QString& AccountCode, const QString& SectionCode);
    int CreateAsAdvice(int CorpActionID);
    // The beneficiary-disclosure order made from a tax-disclosure report; raises on failure.
    int CreateOrder653(int ACurrentDocID);
    // The reply to a registrar's transit document; the new document becomes CurrentDocID.
    void Create5Restr10(int ACurrentDocID);
    // The REPO basket calculation of a deals-info document; -1 with LastError when refused.
    int CreateBsktCalc(int DocID);
    // The currency-control transit document of an order (-1: of none); it becomes CurrentDocID.
    void CreateCurrencyControlDoc(int ACurrentDocID);
    // Adds (or replaces) the extra attachment of an order from a file the user picks.
    void AddND004Attach(int ACurrentDocID);

private:
    struct TReplacing;

    TImportOutcome FLastImport;

    bool CreateOrderDoc(TDocTypeExt subtype);
    bool CreateTranzitDoc(TDocTypeExt ExtType, TTranzitDocType TranzitType);
    // A new file document through its dialog, opened for editing; True when it was kept.
    bool CreateFileDoc();
    // Opens the document a new-document dialog made for its first editing;
    // when that is cancelled or the window fails, the document's rows go and
    // the dialog gives its number back. True when the document was kept.
    bool OpenNewDocument(INewDocDialog& dialog, bool DefaultModified);
    bool CopyDocument(int DocID, TDocType kind);
    int Replace(const TReplacing& member, int ACurrentDocID);

    enum class TKeepStatusChange { Done, NoRight, Locked };

    bool RunStep(TDocStep step, int DocID);
    bool ExtraRulesAllow(const TDocStepRule& rule, int DocID);
    bool BreaksFourEyesRule(const TDocStepRule& rule, int DocID);
    bool Refuse(const QString& reason);
    void SetLastError(const QString& text);
    TKeepStatusChange ChangeKeepStatus(int DocId, TDocKeepStatus DocKeepStatus, bool CheckPermission,
                                       const QString& Permission);
    bool ChangeSelectionKeepStatus(const TIntArray& Docs, int move);
    // False when the user declined.
    bool MarkStatus(const TIntArray& Docs, const QString& action, TDocStatus status);
    void MarkRead(const TIntArray& Docs, const QString& action, bool read);
    bool RepeatedSending();
    void ReportListMismatch(int DocID, bool IsManual, TDocumentListReading& reading);
    bool IsArchiveDatabase();
    bool ViewByKind(int DocID, const TDocState& state, bool DefaultModified);
    void OpenQueuedDocs(int DocID);
    QString PreparePrintFolder(int DocID, QString& errorText, bool& partad, const QString& type, TDocType kind);
};

// The program's one document manager.
TDocManager& DocManager();

// The id of the current document: set by the list from its current row and
// by the document manager while it works on a document; read by the main window.
int CurrentDocID();
void SetCurrentDocID(int DocID);
