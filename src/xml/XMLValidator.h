#pragma once

#include "xml/XsdValidation.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class QTemporaryDir;

// Checks XML files against a set of schemas held by the validator, one per
// target namespace, so that a document whose elements come from several
// namespaces is checked against all of them at once.
class IXMLValidator
{
public:
    virtual ~IXMLValidator() = default;
    // Adds (or replaces) the schema of a target namespace ("" for a schema
    // without one), read from the stream's position to its end; a schema that
    // does not compile with the others raises EXMLParse.
    virtual void AddSchema(const QString& targetNamespace, QIODevice& schemaStream) = 0;
    // Returns when the file conforms. A file that fails only because some
    // values carry line breaks around them passes when those values, trimmed,
    // conform. Otherwise raises EValidateErorr with the line, position and
    // reason of the first fault in the file as it is on disk.
    virtual void Validate(const QString& fileName) = 0;
};

// The validator on libxml2. The schemas are kept as files in a private
// temporary folder; several of them are compiled together through a wrapper
// schema that includes the one without a namespace and imports the others.
// A validator belongs to the thread that uses it.
class TXMLValidator : public IXMLValidator
{
public:
    TXMLValidator(const QString& targetNamespace, QIODevice& schemaStream);
    ~TXMLValidator() override;

    void AddSchema(const QString& targetNamespace, QIODevice& schemaStream) override;
    void Validate(const QString& fileName) override;

private:
    void Compile();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<std::pair<QString, QString>> m_schemaFiles; // target namespace, file
    int m_written = 0;
    std::shared_ptr<const TCompiledSchema> FCache;
};
