/*
 * Compiles XSD files with libxml2 and checks parsed documents against them. Schemas compiled
 * through CompiledSchemaOf go into a process-wide map guarded by a mutex and are handed out as
 * shared pointers. TXMLSchemaCache takes its schemas from there and picks one by the namespace of
 * the document's root element. libxml2's reports are gathered by a TXmlErrorCapture that is set up
 * before the parse or validation it covers.
 */
#include "xml/XsdValidation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/schemasInternals.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlschemastypes.h>

#include <mutex>

namespace {

struct TCacheEntry
{
    QDateTime modified;
    qint64 size = 0;
    std::shared_ptr<const TCompiledSchema> schema;
};

std::mutex g_cacheMutex;
std::map<QString, TCacheEntry> g_cache;

} // namespace

TCompiledSchema::~TCompiledSchema()
{
    xmlSchemaFree(m_schema);
}

QString TCompiledSchema::TargetNamespace() const
{
    return FromXmlChars(m_schema->targetNamespace);
}

TXMLParseError TCompiledSchema::Validate(xmlDocPtr doc) const
{
    TXmlErrorCapture capture;
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(m_schema);
    if (!context)
        throw std::bad_alloc();
    // Zero means valid, a positive result is an error code, and a negative one is a failure of the
    // validator itself, given as XML_SCHEMAV_INTERNAL when nothing was reported.
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    if (result == 0)
        return TXMLParseError();
    return capture.Failure(result > 0 ? result : XML_SCHEMAV_INTERNAL,
                           QStringLiteral("документ не прошёл проверку по схеме"), FromXmlChars(doc ? doc->URL : nullptr));
}

std::shared_ptr<const TCompiledSchema> CompileSchema(const QString& fileName, TXMLParseError& error)
{
    TXmlErrorCapture capture;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(fileName).constData());
    if (!parser)
        throw std::bad_alloc();
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // A refused load fails the compilation even when libxml2 still returned a schema, which is
    // then freed below.
    if (schema && !capture.Refused())
        return std::make_shared<const TCompiledSchema>(schema);
    if (schema)
        xmlSchemaFree(schema);
    error = capture.Failure(XML_SCHEMAP_FAILED_PARSE, QStringLiteral("схема не разобрана"), fileName);
    return nullptr;
}

QString SchemaLocationFile(const QString& location)
{
    if (location.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(location).toLocalFile();
    return location;
}

std::shared_ptr<const TCompiledSchema> CompiledSchemaOf(const QString& xsdFileName, TXMLParseError& error)
{
    InitXmlLibraries();
    error = TXMLParseError();
    const QFileInfo info(SchemaLocationFile(xsdFileName));
    const QString key = info.absoluteFilePath();
    // Time and size are read before compiling, so if the file changes meanwhile, the entry keeps
    // the old values and the next call compiles again.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        const auto found = g_cache.find(key);
        if (found != g_cache.end() && found->second.modified == modified && found->second.size == size)
            return found->second.schema;
    }
    // Compiled outside the lock, so other lookups need not wait. Two threads may compile the same
    // file; the later entry replaces the earlier, whose holders keep it alive. Failures are not
    // stored.
    std::shared_ptr<const TCompiledSchema> schema = CompileSchema(key, error);
    if (schema) {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        g_cache[key] = TCacheEntry{modified, size, schema};
    }
    return schema;
}

void TXMLSchemaCache::Add(const QString& namespaceURI, const QString& xsdFileName)
{
    TXMLParseError error;
    std::shared_ptr<const TCompiledSchema> schema = CompiledSchemaOf(xsdFileName, error);
    if (!schema)
        throw EXMLParse(error);
    m_schemas[namespaceURI] = schema;
}

TXMLParseError TXMLSchemaCache::Validate(xmlDocPtr doc) const
{
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // A root element without a namespace looks up the schema added under the empty string.
    const QString ns = root && root->ns ? FromXmlChars(root->ns->href) : QString();
    const auto found = m_schemas.find(ns);
    if (found != m_schemas.end())
        return found->second->Validate(doc);
    TXMLParseError error;
    error.ErrorCode = XML_SCHEMAV_CVC_ELT_1;
    error.Reason = QStringLiteral("нет схемы для пространства имён «%1»").arg(ns);
    if (doc && doc->URL)
        error.Url = FromXmlChars(doc->URL);
    return error;
}
