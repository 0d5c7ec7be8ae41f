#pragma once

#include "xml/XmlParser.h"

#include <QString>

#include <map>
#include <memory>

struct _xmlSchema;

// XML Schema validation on libxml2's validator. A schema file is compiled once
// for the process (again when the file changes) and shared by every thread.

// One compiled schema.
class TCompiledSchema
{
public:
    explicit TCompiledSchema(_xmlSchema* schema) : m_schema(schema) {}
    ~TCompiledSchema();
    TCompiledSchema(const TCompiledSchema&) = delete;
    TCompiledSchema& operator=(const TCompiledSchema&) = delete;

    // The target namespace; empty for a schema without one.
    QString TargetNamespace() const;
    // The first fault of the document against the schema (line and element in
    // its reason); ErrorCode 0 when the document is valid.
    TXMLParseError Validate(xmlDocPtr doc) const;

private:
    _xmlSchema* m_schema;
};

// The XSD file compiled anew (its includes and imports loaded from local
// files); nullptr and the error when it cannot be read or compiled.
std::shared_ptr<const TCompiledSchema> CompileSchema(const QString& xsdFileName, TXMLParseError& error);
// The local file that a schema location names: a path, or a "file://" address.
QString SchemaLocationFile(const QString& location);
// The compiled schema of the XSD file, from the process-wide cache; nullptr and
// the error when the file cannot be read or compiled.
std::shared_ptr<const TCompiledSchema> CompiledSchemaOf(const QString& xsdFileName, TXMLParseError& error);

// A set of schemas by target namespace, to validate documents against.
class TXMLSchemaCache
{
public:
    // Adds (or replaces) the schema of the namespace from the XSD file; a file
    // that cannot be compiled raises EXMLParse.
    void Add(const QString& namespaceURI, const QString& xsdFileName);
    // The number of schemas held.
    int Length() const { return int(m_schemas.size()); }
    // The first fault of the document against the schema of its document
    // element's namespace; a fault too when the cache holds no such schema.
    TXMLParseError Validate(xmlDocPtr doc) const;

private:
    std::map<QString, std::shared_ptr<const TCompiledSchema>> m_schemas;
};
