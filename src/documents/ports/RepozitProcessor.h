#pragma once

#include "documents/ports/StoredFileList.h"

#include <QString>

// The trade repository subsystem's processing of a repository document, as
// the document model uses it when it signs one or takes one back for
// editing, and the exchange when it packs one for sending.
// The repository subsystem installs it at start; until then every call fails
// naming what is missing.
class IRepozitProcessor
{
public:
    virtual ~IRepozitProcessor() = default;
    // Signs the document's files; raises on failure.
    virtual void SignDoc(int docId) = 0;
    // Deletes the document's generated files when it is taken back for editing.
    virtual void Retrieve(int docId) = 0;
    // Writes the document's files into the folder (with a trailing separator)
    // and answers them with their file ids.
    virtual TStoredFileList RestoreDocFiles(int docId, const QString& folder) = 0;
};

// The installed processor, or the stand-in that fails.
IRepozitProcessor& RepozitProcessor();
// Installs the processor (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IRepozitProcessor* SetRepozitProcessor(IRepozitProcessor* processor);
