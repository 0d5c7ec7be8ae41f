#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/ports/DocExporters.h"
#include "documents/ports/StoredFileList.h"
#include "documents/rows/DocumentCollection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TDocExporter;

// What an exporter tells the send run: a line of its log (AParam the text),
// or a document it has just created that goes out in the same run (AParam
// the document id).
enum TExporterNotifyType { entLog = 0, entAddDoc = 1 };
using TExporterNotifyEvent =
    std::function<void(TDocExporter* Sender, TExporterNotifyType AExporterNotifyType, const QVariant& AParam)>;

// Which documents of its kind an exporter takes besides the kind itself.
enum class TExporterAcceptance {
    Always,
    AdviceDescriptor,  // the order descriptor is 202
    AttorneyOrder,     // sending through an attorney is on, this participant is not
                       // the attorney, and the order goes through it
    LEIDescriptor,     // the order descriptor is 272
    FATCADescriptor,   // the order descriptor is 611
};

// How one exporter is made: one row of the registry's table.
struct TExporterSettings {
    TDocType kind;
    QString firstChar;         // first-letter parameter of the name templates; empty: the first file's first letter
    QString fileType;          // the file type whose template names a document's exchange file
    TExporterAcceptance accepts;
    QString packageFileType;   // the file type whose template names the package
};

// Turns the stored documents of one kind into outgoing packages: writes their
// files into the temporary folder, attaches each file's signature, zips them
// into a package named from the package file type's template, encrypts it for
// the depository when asked, stores it as a file of type "PACKAGE" linked to
// the files it carries ("PED") and appends its path to the run's list. A
// fresh exporter serves one call.
class TDocExporter
{
public:
    explicit TDocExporter(const TExporterSettings& settings);
    virtual ~TDocExporter();
    TDocExporter(const TDocExporter&) = delete;
    TDocExporter& operator=(const TDocExporter&) = delete;

    // Takes this exporter's documents out of DocToSend (scanning from the last)
    // and exports them; the files written for them are deleted afterwards,
    // also after a failure, unless the parameter "StoreTempFiles" is set.
    void ExportDocsToPackage(TDocumentCollection& DocToSend, QStringList& PackageList, bool EncryptForKVB);
    // The document's kind is this exporter's and its extra condition holds.
    virtual bool ItsMyDocs(const TDocumentItem& item);
    // The exchange file name of the document.
    virtual QString GetEDFFileName(int docId) = 0;
    // The file type whose template names the packages.
    virtual QString GetPackageFileType() const { return FSettings.packageFileType; }

    TExporterNotifyEvent OnExporterNotify;
    const TExporterSettings& Settings() const { return FSettings; }

protected:
    // Exports the documents of FDocs.
    virtual void ExportDoc() = 0;

    // Replaces each file (from the last) by the file with its detached signature attached.
    void AttachSignatures(const TStoredFileList& files);
    // Zips the files into a new package (encrypted when asked); answers its file id.
    int MakePackage(const TStoredFileList& files);
    // Links the package to every listed stored file ('PED').
    void LinkFilesToPackage(int packageId, const TStoredFileList& files);
    // AttachSignatures, MakePackage, LinkFilesToPackage.
    void PackFiles(const TStoredFileList& files);
    void NotifyLog(const QString& line);
    void NotifyAddDoc(int docId);
    // Remembers a file written for the export, deleted with the documents' files.
    void AddWrittenFile(const QString& fileName);
    // The "\tДокумент: <kind> №<number>: <file>" line of a document's file
    // (docId 0: the exporter's kind, no number).
    QString DocumentLine(int docId, const QString& fileName) const;
    // The document a stored file belongs to; 0 when none.
    static int DocOfFile(int fileId);

    const TExporterSettings FSettings;
    TDocumentCollection FDocs;
    QStringList* FPackageList = nullptr;
    bool FEncryptForKVB = false;

private:
    void DeleteWrittenFiles();
    QStringList FWrittenFiles;
};

// The registry of the exporters: asks them in a fixed order which of them
// takes each document. It keeps the table of how each is made; every call
// works with exporters of its own, so any thread may call it.
class TDocExporters : public IDocExporters
{
public:
    // The registry of the process.
    static TDocExporters& GetDocExporters();

    // Exports every document of DocToSend into packages whose paths are
    // appended to PackageList, and empties DocToSend; a document no exporter
    // takes raises "Exporter not found (doc_id = %d)".
    void ExportDocs(TDocumentCollection& DocToSend, QStringList& PackageList, bool EncryptForKVB,
                    const TExporterNotifyEvent& OnExporterNotify = {});
    // The exchange file name the first exporter that takes the document gives
    // it; a document no exporter takes raises "Exporter not found (doc_id = %d)".
    QString GetEDFFileName(int DocId) override;
};

// Installs the registry behind the document model's exporter port.
void InstallDocExporters();
