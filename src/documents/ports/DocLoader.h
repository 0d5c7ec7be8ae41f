#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

// The loader of XML files as documents, as the subsystems below the XML
// documents use it (the send and receive runs, the automatic import, the
// automation server). The XML subsystem installs its loader at start; until
// then every call fails naming what is missing.
class IDocLoader
{
public:
    virtual ~IDocLoader() = default;
    // Loads the file as a new document in one transaction of the calling
    // thread and answers its doc_id. DenyDuplicates refuses an order whose
    // number and date are taken; ImportStatus dsUnknown gives the status of
    // imported documents; OrderTypeId names the type of an ISO transit file
    // (empty for every other file). Load and validation errors raise.
    virtual int LoadDocFromXMLFile(const QString& FileName, bool DenyDuplicates, TDocStatus ImportStatus,
                                   const QString& OrderTypeId) = 0;
};

// The installed loader, or the stand-in that fails.
IDocLoader& DocLoader();
// Installs the loader (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IDocLoader* SetDocLoader(IDocLoader* loader);
