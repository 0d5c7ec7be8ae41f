#pragma once

#include <QString>

// Loading an XML file as a new document and checking a file against a
// schema, as the document manager imports and prints. The XML documents
// subsystem installs it at start; until then every call fails naming what is
// missing.
class IXmlDocLoading
{
public:
    virtual ~IXmlDocLoading() = default;
    // The id of the new document loaded from the file: duplicates refused when
    // asked, the import status (a status code; empty: the loader's own) and the
    // order type (empty: from the file) given. Load and validation failures raise.
    virtual int LoadDocFromXMLFile(const QString& fileName, bool denyDuplicates, const QString& importStatus,
                                   const QString& orderTypeId) = 0;
    // Raises EValidateErorr with the validation message when the file does not conform.
    virtual void CheckXMLFileAgainstXSD(const QString& xmlFile, const QString& xsdFile) = 0;
};

IXmlDocLoading& XmlDocLoading();
// Installs the loader (null: none) and returns the one installed before.
IXmlDocLoading* SetXmlDocLoading(IXmlDocLoading* loading);
