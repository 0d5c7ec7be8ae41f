#pragma once

#include "crypto/SignCheck.h"
#include "documents/codes/ZeltUtils.h"
#include "import/DocumentImporters.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TXMLDocHelper;
struct _xmlNode;

// How grave a check result of a received transit document is; a later value is graver.
enum TTranzitCheckSeverity { tcsNoError, tcsWarning, tcsError };
// Whose rules found it: the depository's or the recipient's own.
enum TTranzitCheckingType { tctKVB, tctRecepient };

// The check results of one import, in the order they were found.
class TTranzitCheckResults
{
public:
    struct Item {
        QString Message;
        TTranzitCheckSeverity Severity;
        TTranzitCheckingType CheckingType;
    };
    void Add(const QString& message, TTranzitCheckSeverity severity, TTranzitCheckingType type)
    {
        FItems.push_back({message, severity, type});
    }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const Item& Items(int index) const { return FItems.at(size_t(index)); }
    // The gravest severity of all results, or of one checking type.
    TTranzitCheckSeverity OverallStatus() const;
    TTranzitCheckSeverity OverallStatus(TTranzitCheckingType type) const;
    // Stores the results but tcsNoError as the recipient's rows of the version.
    void SaveToDatabase(int tranzitDocId) const;
    // One CHECKING element below the node: RESULT "ERROR" with the errors'
    // messages joined in CAPTION, else "SUCCESS" (warnings are left out).
    void WriteToWinf(TXMLDocHelper& winf, _xmlNode* node) const;
    // The results but tcsNoError as log lines.
    QStringList LogLines() const;

private:
    std::vector<Item> FItems;
};

// The checks of a received transit document that another unit makes; the
// importer calls them at their places and each adds to the results. Unset
// ones check nothing.
struct TTranzitChecks {
    std::function<void(const TSignCheckArray&)> CheckSenderSign;
    std::function<void(const QString& prmFile)> CheckRegistrarDoc;
    std::function<void()> CheckTransferAgent;
    std::function<void()> CheckGeneralAgreement;
};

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

    // The checks made by their own unit.
    TTranzitChecks Checks;
    TTranzitCheckResults FErrors;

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
    // The carried results of the letter's element into the table and the list.
    void SaveCheckings(_xmlNode* node, int tranzitDocId);
    // The recipient's results into the letter (after KVB_CHECKING) and the log.
    void WriteChecksToLetter();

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
