#pragma once

#include <QString>

// Writing a stored document as its exchange XML file, as the document model
// uses it (the XML templates library does the writing). That library installs
// the writer at start; until then every call fails naming what is missing.
class IDocToXMLFile
{
public:
    virtual ~IDocToXMLFile() = default;
    // Writes the document into the file in the format ("XML" for exchange,
    // "X_P" for the print form); with showMessage the user is told where it
    // went. Raises on failure.
    virtual void DocToXMLFile(int docId, const QString& fileName, bool showMessage, const QString& format) = 0;
};

// The installed writer's DocToXMLFile.
void DocToXMLFile(int docId, const QString& fileName, bool showMessage, const QString& format);
// Installs the writer (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IDocToXMLFile* SetDocToXMLFile(IDocToXMLFile* writer);
