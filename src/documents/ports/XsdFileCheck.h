#pragma once

#include <QString>

// The check of an XML file against an XSD file, as the document model's
// callers use it (the print form, the transit file page). The XML subsystem
// installs its check at start; until then every call fails naming what is
// missing.
class IXsdFileCheck
{
public:
    virtual ~IXsdFileCheck() = default;
    // Returns when the file conforms; raises EValidateErorr with the line,
    // position and reason of the first fault otherwise.
    virtual void CheckXMLFileAgainstXSD(const QString& FileName, const QString& XSDFileName) = 0;
};

// The installed check, or the stand-in that fails.
IXsdFileCheck& XsdFileCheck();
// Installs the check (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IXsdFileCheck* SetXsdFileCheck(IXsdFileCheck* check);
