#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TFileList;
class TOrderReceiver;

// An importer as the receive run hands it a received package.
class IPackageImporter
{
public:
    virtual ~IPackageImporter() = default;
    // The run that imports (set before every ImportDoc).
    virtual void SetDocReceiver(TOrderReceiver* receiver) = 0;
    // Imports the package's files; a failure fails the message.
    virtual void ImportDoc(TFileList& files) = 0;
};

// A post-processor of the documents a receive run imported: takes a document id.
using TImportPostProcessor = std::function<void(int docId)>;

// The importer registry and the post-processors as the receive run uses them.
// The program installs the import subsystem's; until then every call fails
// naming what is missing.
class IImporterRegistry
{
public:
    virtual ~IImporterRegistry() = default;
    // A fresh importer of the first registered kind that accepts the files,
    // else the importer of unknown documents; never null.
    virtual std::unique_ptr<IPackageImporter> GetImporter(TFileList& files) = 0;
    // A fresh importer of the kind registered under the class name; null when none.
    virtual std::unique_ptr<IPackageImporter> ImporterByClassName(const QString& className) = 0;
    // The post-processors in registration order.
    virtual std::vector<TImportPostProcessor> PostProcessors() = 0;
};

// The installed registry, or the stand-in that fails.
IImporterRegistry& ImporterRegistry();
// Installs the registry (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IImporterRegistry* SetImporterRegistry(IImporterRegistry* registry);
