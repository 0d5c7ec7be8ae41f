#pragma once

#include <QString>

// The writer of a stored document's XML file as the document model uses it
// (signing, downloading, transforming and printing a document). The XML
// subsystem installs its writer at start; until then every call fails naming
// what is missing.
class IDocumentWriter
{
public:
    virtual ~IDocumentWriter() = default;
    // Writes the document's exchange file (export type "XML") or the data file
    // of its XML print form ("X_P"); with showMessage the user is told where.
    virtual void DocToXMLFile(int docId, const QString& fileName, bool showMessage, const QString& exportType) = 0;
    // Checks a written exchange file of the document against the XSD schema
    // its descriptor names: raises the refusal naming the document's number
    // and the first fault (element, line); a descriptor without a schema passes.
    virtual void CheckExchangeFile(int docId, const QString& fileName) = 0;
};

// The installed writer, or the stand-in that fails.
IDocumentWriter& DocumentWriter();
// Installs the writer (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IDocumentWriter* SetDocumentWriter(IDocumentWriter* writer);
