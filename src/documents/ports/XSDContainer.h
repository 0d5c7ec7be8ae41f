#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

// The schema cache of the XML subsystem as the document model uses it: the
// XSD schema of a document format, written to a file. The XML subsystem
// installs its cache at start; until then every call fails naming what is
// missing.
class IXSDContainer
{
public:
    virtual ~IXSDContainer() = default;
    // Writes the XSD schema of the format (loaded from the database when not
    // cached) to the file, replacing it when overwrite is set.
    virtual void Copy(const TDocumentDescId& format, const QString& fileName, bool overwrite) = 0;
};

// The installed schema cache, or the stand-in that fails.
IXSDContainer& XSDContainer();
// Installs the cache (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IXSDContainer* SetXSDContainer(IXSDContainer* container);
