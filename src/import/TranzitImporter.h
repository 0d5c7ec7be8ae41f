#pragma once

#include "crypto/SignCheck.h"
#include "documents/checks/RegistrarDocErrorList.h"
#include "documents/codes/ZeltUtils.h"
#include "import/DocumentImporters.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TXMLDocHelper;
struct _xmlNode;

// The index of the package file named Name without regard to case; a name
// holding a folder ("/", "\"), "." or ".." names none. -1 when there is none.
int FindPackageFile(const TFileList& Files, const QString& Name);

// Takes in transit packages: a covering letter "WINF.XML" of root
// COVERING_LETTER with the documents another participant sent through the
// depository (a new document or version, its files, checks and a receipt sent
// back), the receipts for documents this workstation sent, and the
// depository's refusals. A failed package leaves nothing half-made: the
// import runs under a savepoint that a failure rolls back before the failure
// is journaled and the files go to the bad-documents folder.
class TTranzitImporter : public TDocImporter
{
public:
    TTranzitImporter();
    ~TTranzitImporter() override;

    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
    // Finds or creates the documents row of the received transit document.
    virtual void PrepareDocument();

    // The index of the first "WINF.XML" (any case) when its root is
    // COVERING_LETTER (any case); -1 otherwise.
    static int FindCoverLetter(const TFileList& Files);
    // "Y" for "YES", "N" for another value, "?" when the attribute is absent.
    QString GetYesNoAttr(_xmlNode* doc, const QString& attrName) const;

    // The check results of the import.
    TRegistrarDocErrors FErrors;

protected:
    void ImportPackage();
    void ImportTranzitDoc();
    void ImportDeliveryReceipt();
    void LogDeliveryErrors();
    bool GetDocNumAndDate(QDateTime& docDate, QString& docNum);
    bool SameDocNumAndDate(const QString& docNum, int docId, const QDateTime& docDate);
    void ProcessDocFiles();
    void SaveFileDetails(const QString& path, _xmlNode* doc);
    void OpenClosedEnvelope(const QString& path, _xmlNode* doc);
    void LoadAgreement();
    void UpdateAgreementFile();
    void SetTranzitDocStatus(TDocStatus status);
    void PrepareReceipt();
    QString GetFileOfType(const QString& fileType);
    int GetFileIdByName(const QString& path);
    TSignCheckArray LoadStoredSignChecks(int fileId);
    _xmlNode* MustGetNode(const QString& path);
    void AddDocFileLink(int docId, int fileId, const QString& relationType);
    // Rolls the import back to its start, logs and journals the failure and
    // moves the package into ImportDir; with abort ends the import.
    void FailImport(const QString& message, const QString& actionName, bool abort);
    // The results the letter carries below the element, into the table and the list.
    void SaveCheckings(_xmlNode* node, int tranzitDocId);
    // The recipient's own results into the letter (after KVB_CHECKING) and the log.
    void WriteChecksToLetter();
    // The results the recipient found (not those the depository wrote into the letter).
    TRegistrarDocErrors RecipientResults() const;

    // The path of a listed file: the package folder and FILE_NAME; a name that
    // would leave the package folder fails with the missing-file text.
    QString ListedFilePath(_xmlNode* doc);
    QString PackageFolder() const;
    QString Sender();

    int FPackageID = 0;
    TFileList* FFileList = nullptr;
    std::unique_ptr<TXMLDocHelper> XML;
    QString FDocType;
    int FDocId = -1;
    int FTrztDocId = 0;
    int FPrevTrztDocId = -1;
    bool FAgreed = false;
    bool FFatalError = false;
    int FCoverLetterIndex = -1;
    bool FSavepoint = false;
};
