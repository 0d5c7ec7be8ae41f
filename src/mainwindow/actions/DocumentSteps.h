#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/transit/TranzitUtils.h"

#include <QString>
#include <QStringList>

// What the main window's commands ask of the document model: the document
// manager's steps, the current document, the edit window and the login
// user's rights. The program's one is TDocumentModelSteps; tests put a
// recording one in its place.
class IDocumentSteps
{
public:
    virtual ~IDocumentSteps() = default;

    virtual QString LastError() = 0;
    // Forgets the last reason before a command runs.
    virtual void ClearLastError() = 0;
    // How the user knows the document: its kind and number ("Поручение № 15"),
    // or its id when it cannot be read.
    virtual QString DocumentTitle(int docId) = 0;
    virtual int CurrentDocID() = 0;
    virtual void SetCurrentDocID(int docId) = 0;
    // True while a document edit window is open.
    virtual bool AssignedEditOrder() = 0;

    virtual bool DoneEdit(int docId) = 0;
    virtual bool DoneChecking(int docId) = 0;
    virtual bool Retrieve(int docId) = 0;
    virtual bool SyntaxCheck(int docId, bool messageView) = 0;
    virtual bool SaveAndCloseEditForm(bool mustClose) = 0;
    virtual bool ConfirmExecution(int docId) = 0;
    virtual bool ConfirmNotExecution(int docId) = 0;
    virtual bool ConfirmDelivery(int docId) = 0;
    virtual bool ConfirmAccept(int docId) = 0;
    virtual bool ConfirmNotAccept(int docId) = 0;
    virtual bool AgreeAgrement(int docId) = 0;
    virtual bool EditAgrement(int docId) = 0;
    virtual bool AgreementSettled(int docId) = 0;

    virtual bool SigningAll(const TIntArray& docs) = 0;
    virtual bool ProcessingDoneAll(const TIntArray& docs) = 0;
    virtual bool DeleteDoc(const TIntArray& docs) = 0;
    virtual bool UnDeleteDoc(const TIntArray& docs) = 0;
    virtual bool ArchiveDoc(const TIntArray& docs) = 0;
    virtual bool UnArchiveDoc(const TIntArray& docs) = 0;
    virtual bool MarkReportAsPrinted(const TIntArray& docs) = 0;
    virtual bool MarkReportAsNotPrinted(const TIntArray& docs) = 0;
    virtual bool MarkDocumentRead(const TIntArray& docs) = 0;
    virtual bool MarkDocumentUnRead(const TIntArray& docs) = 0;
    virtual bool ArchiveAllProccessedDocs() = 0;
    virtual bool SignAllReadyOrders() = 0;
    virtual bool SendDocuments() = 0;
    virtual bool RepeatedSendingDocuments() = 0;
    virtual bool CheckInnerSign(int docId) = 0;
    virtual bool ImportFromRTS(int docId) = 0;
    virtual bool CheckReportDocumentList(int docId, bool isManual) = 0;
    // Creating documents: a new one of the kind, a copy, a cancelling order.
    virtual bool CreateNewDoc(TDocType docType, TTranzitDocType tranzitType, TDocTypeExt orderType) = 0;
    virtual bool CopyDoc(int docId) = 0;
    virtual bool CancelOrder(int docId) = 0;
    // Answering transit documents.
    virtual bool AcceptDepo(int docId) = 0;
    virtual bool CancelDepo(int docId) = 0;
    virtual bool CopyTrzt(int docId) = 0;
    virtual bool SendAdviceRegister(int docId) = 0;
    virtual bool ProcessPostmanOrderPackage(int docId) = 0;
    // Documents made from the current one: the extra attachment of an order,
    // the currency-control document of none (-1), the registrar's reply and the
    // beneficiary-disclosure order; each new document becomes the current one.
    virtual void AddND004Attach(int docId) = 0;
    virtual void CreateCurrencyControlDoc(int docId) = 0;
    virtual void Create5Restr10(int docId) = 0;
    virtual int CreateOrder653(int docId) = 0;
    // The document is opened as soon as the viewing window has closed; with
    // deleteIfCancelled it is removed when its first editing is cancelled.
    virtual void OpenDocAfterViewing(int docId, bool deleteIfCancelled) = 0;
    // Closes the window that holds the main window's tool bar of that name.
    virtual void CloseToolBarForm(const QString& toolBarName) = 0;

    // The login user's rights.
    virtual bool HasPermission(const QString& key) = 0;
    virtual bool HasDocCategoryRight(const QString& categoryCode) = 0;
    virtual bool HasDocTypeCodeRight(const QString& kindCode, const QString& orderTypeCode) = 0;
    virtual bool HasDictionaryRight(const QString& dictionaryCode) = 0;
    virtual QStringList GetAllowedDictionaries() = 0;
};

// The document manager, the edit-window port and the rights checks of the document model.
class TDocumentModelSteps final : public IDocumentSteps
{
public:
    QString LastError() override;
    void ClearLastError() override;
    QString DocumentTitle(int docId) override;
    int CurrentDocID() override;
    void SetCurrentDocID(int docId) override;
    bool AssignedEditOrder() override;

    bool DoneEdit(int docId) override;
    bool DoneChecking(int docId) override;
    bool Retrieve(int docId) override;
    bool SyntaxCheck(int docId, bool messageView) override;
    bool SaveAndCloseEditForm(bool mustClose) override;
    bool ConfirmExecution(int docId) override;
    bool ConfirmNotExecution(int docId) override;
    bool ConfirmDelivery(int docId) override;
    bool ConfirmAccept(int docId) override;
    bool ConfirmNotAccept(int docId) override;
    bool AgreeAgrement(int docId) override;
    bool EditAgrement(int docId) override;
    bool AgreementSettled(int docId) override;

    bool SigningAll(const TIntArray& docs) override;
    bool ProcessingDoneAll(const TIntArray& docs) override;
    bool DeleteDoc(const TIntArray& docs) override;
    bool UnDeleteDoc(const TIntArray& docs) override;
    bool ArchiveDoc(const TIntArray& docs) override;
    bool UnArchiveDoc(const TIntArray& docs) override;
    bool MarkReportAsPrinted(const TIntArray& docs) override;
    bool MarkReportAsNotPrinted(const TIntArray& docs) override;
    bool MarkDocumentRead(const TIntArray& docs) override;
    bool MarkDocumentUnRead(const TIntArray& docs) override;
    bool ArchiveAllProccessedDocs() override;
    bool SignAllReadyOrders() override;
    bool SendDocuments() override;
    bool CheckInnerSign(int docId) override;
    bool ImportFromRTS(int docId) override;
    bool CheckReportDocumentList(int docId, bool isManual) override;
    bool RepeatedSendingDocuments() override;
    bool CreateNewDoc(TDocType docType, TTranzitDocType tranzitType, TDocTypeExt orderType) override;
    bool CopyDoc(int docId) override;
    bool CancelOrder(int docId) override;
    bool AcceptDepo(int docId) override;
    bool CancelDepo(int docId) override;
    bool CopyTrzt(int docId) override;
    bool SendAdviceRegister(int docId) override;
    bool ProcessPostmanOrderPackage(int docId) override;
    void AddND004Attach(int docId) override;
    void CreateCurrencyControlDoc(int docId) override;
    void Create5Restr10(int docId) override;
    int CreateOrder653(int docId) override;
    void OpenDocAfterViewing(int docId, bool deleteIfCancelled) override;
    void CloseToolBarForm(const QString& toolBarName) override;

    bool HasPermission(const QString& key) override;
    bool HasDocCategoryRight(const QString& categoryCode) override;
    bool HasDocTypeCodeRight(const QString& kindCode, const QString& orderTypeCode) override;
    bool HasDictionaryRight(const QString& dictionaryCode) override;
    QStringList GetAllowedDictionaries() override;
};
