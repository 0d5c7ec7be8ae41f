#pragma once

#include "core/Exceptions.h"
#include "exchange/ports/Importers.h"
#include "exchange/receivers/ImportFileList.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TOrderReceiver;

// A closed envelope that cannot be opened.
ZELT_DECLARE_EXCEPTION(EFatalTranzitException, Exception);

// A report of a form the workstation does not take.
class EUnsupportedImportException : public Exception
{
public:
    EUnsupportedImportException(QString message, int fileId, QString fileName, QString docNum, QDateTime docDate)
        : Exception(std::move(message)), FFileId(fileId), FFileName(std::move(fileName)), FDocNum(std::move(docNum)),
          FDocDate(std::move(docDate))
    {
    }
    int FFileId;
    QString FFileName;
    QString FDocNum;
    QDateTime FDocDate;
};

// The base of the importers: it is asked whether a received package is its
// kind (ItsMyDocs) and then imports it (ImportDoc), reporting through the
// receive run that handed it the package. Each package gets a fresh
// importer, so what an importer learns in ItsMyDocs serves its ImportDoc.
class TDocImporter : public IPackageImporter
{
public:
    ~TDocImporter() override;

    // True when the importer takes the package.
    virtual bool ItsMyDocs(TFileList& Files) = 0;
    // The common first step: the journal file id of the package's first
    // file; for a single file also "Файл - %s" and the kind's name in the
    // receive log.
    void ImportDoc(TFileList& Files) override;
    // The importer's own folder; none here.
    virtual QString ImportDir();
    // The kind's name for the receive log.
    virtual QString GetDocTypeName() = 0;

    void SetDocReceiver(TOrderReceiver* receiver) override { DocReceiver = receiver; }
    // One journal action of the current file (nothing without a receiver).
    void LogAction(const QString& ActionName, bool Success, const QString& ErrorText);
    // Moves the package's files (each with its ".SGN" twin) into the folder
    // (ImportDir when empty; nothing when both are) under free names, and
    // logs "Помещен в папку %s" after each file, or only the first with LogOnce.
    // With a receiver the moves wait for its message's commit.
    void MoveToImportDir(const TFileList& Files, bool LogOnce, const QString& Folder = QString());

    // The receive run of the package; may be unset.
    TOrderReceiver* DocReceiver = nullptr;

protected:
    // A line of the receive log (nothing without a receiver).
    void Log(const QString& line);
    void LogError(const QString& line);

    int FImpFileID = 0;
};

// How an importer is made; a kind not built yet has none.
using TDocImporterFactory = std::function<std::unique_ptr<TDocImporter>()>;

// A row of the registration table: the importer's class name and its factory.
struct TImporterRow {
    QString ClassName;
    TDocImporterFactory Make;
};

// The importers of unknown packages: takes everything, stores the first file
// as an untyped file document and moves the files into the folder of unknown files.
class TUnknDocImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList&) override { return true; }
    void ImportDoc(TFileList& Files) override;
    QString ImportDir() override;
    QString GetDocTypeName() override;
    // The package's first file as a FILES document in RCVD, not read.
    void RegisterUnknownFile(const TFileList& Files);
};

// The registry: asks the registered kinds in registration order whether a
// package is theirs and answers a fresh importer of the first that accepts,
// else the importer of unknown documents. Filled at start-up, only read after.
class TDocImporters
{
public:
    TDocImporters() = default;
    explicit TDocImporters(const std::vector<TImporterRow>& rows);

    // The registry of the process, filled from the registration table.
    static TDocImporters& Instance();

    // Appends a kind under its class name (nothing checks for duplicates).
    void RegisterImporter(const QString& ClassName, TDocImporterFactory Make);
    // The importer of the first kind that accepts the files, else the
    // importer of unknown documents; the XML report cache is emptied before
    // and after.
    std::unique_ptr<TDocImporter> GetImporter(TFileList& Files) const;
    // A fresh importer of the kind registered under the class name; null when none.
    std::unique_ptr<TDocImporter> ImporterByClassName(const QString& ClassName) const;
    // The registered class names in order.
    QStringList ClassNames() const;

private:
    std::vector<TImporterRow> m_rows;
};

// The registration table in priority order; rows whose importer is not built
// yet have no factory.
std::vector<TImporterRow> ImporterTable();
// Registers the table's rows that have a factory, in order.
void RegisterImporters(TDocImporters& importers);
// Installs the process's registry behind the receive run's importer port.
void InstallDocImporters();
