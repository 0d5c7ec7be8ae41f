/*
 * Validates XML files against one or more schemas compiled into a single object. AddSchema stores
 * the stream as a file in the temporary folder, updates the list and calls Compile, which leaves
 * its result in FCache for Validate to use. The constructor adds the first schema, so a
 * constructed validator has something to check against. Validate works on a parsed copy and never
 * changes the file.
 */
#include "xml/XMLValidator.h"

#include "core/files/FileUtils.h"
#include "core/text/StrUtils.h"
#include "xml/LoadExceptions.h"
#include "xml/OutsideXml.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <libxml/tree.h>

namespace {

// Every text whose value holds a line feed, trimmed of the white space around it.
void TrimTextsWithLineFeeds(xmlNodePtr node)
{
    // "\n 5 \n" becomes "5", but " 5 " without a line feed stays, so its fault is still reported.
    // Nodes are only refilled, not removed, which keeps the sibling chain intact during the walk.
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            const QString text = FromXmlChars(child->content);
            if (text.contains(QLatin1Char('\n')))
                xmlNodeSetContent(child, XmlChars(text.trimmed().toUtf8()));
        } else if (child->type == XML_ELEMENT_NODE) {
            TrimTextsWithLineFeeds(child);
        }
    }
}

// Where the fault's element starts on its line of the file (1 for the first
// character), when the validator gave no position.
TXMLParseError WithPosition(TXMLParseError fault, const QString& fileName)
{
    if (fault.LinePos > 0 || fault.Line <= 0 || fault.Element.isEmpty())
        return fault;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fault;
    QByteArray line;
    for (int no = 1; no <= fault.Line && !file.atEnd(); ++no)
        line = file.readLine();
    // An element that opens after two blanks is found at index 2 and gives position 3.
    const qsizetype at = line.indexOf('<' + fault.Element.toUtf8());
    if (at >= 0)
        fault.LinePos = int(at) + 1;
    return fault;
}

QString AttributeText(const QString& text)
{
    // The value is placed between double quotes in the wrapper, where a bare quote would end the
    // attribute early.
    return XmlEscape(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace

TXMLValidator::TXMLValidator(const QString& targetNamespace, QIODevice& schemaStream)
    : m_folder(std::make_unique<QTemporaryDir>(AddPathDelimiter(GetTempFolder()) + QStringLiteral("xsdcheck-XXXXXX")))
{
    if (!m_folder->isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку для XSD-схем: %1").arg(m_folder->errorString()));
    AddSchema(targetNamespace, schemaStream);
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the full type
// to delete it.
TXMLValidator::~TXMLValidator() = default;

void TXMLValidator::AddSchema(const QString& targetNamespace, QIODevice& schemaStream)
{
    // A fresh number for each file means a replaced schema's old file survives, so the list can be
    // rolled back to it.
    const QString fileName = m_folder->filePath(QStringLiteral("schema-%1.xsd").arg(m_written++));
    SaveAnsiToFile(fileName, schemaStream.readAll());
    const auto previous = m_schemaFiles;
    bool replaced = false;
    for (auto& schema : m_schemaFiles)
        if (schema.first == targetNamespace) {
            schema.second = fileName;
            replaced = true;
        }
    if (!replaced)
        m_schemaFiles.emplace_back(targetNamespace, fileName);
    try {
        Compile();
    } catch (...) {
        // FCache is assigned only after a successful compilation, so with the list restored the
        // validator goes on with its former schemas.
        m_schemaFiles = previous;
        throw;
    }
}

void TXMLValidator::Compile()
{
    QString main = m_schemaFiles.front().second;
    if (m_schemaFiles.size() > 1) {
        QString wrapper = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n");
        for (const auto& [ns, file] : m_schemaFiles) {
            // The bare file name is enough, since the wrapper lies in the same folder as the
            // schemas.
            const QString location = AttributeText(QFileInfo(file).fileName());
            wrapper += ns.isEmpty() ? QStringLiteral("  <xs:include schemaLocation=\"%1\"/>\n").arg(location)
                                    : QStringLiteral("  <xs:import namespace=\"%1\" schemaLocation=\"%2\"/>\n")
                                          .arg(AttributeText(ns), location);
        }
        wrapper += QStringLiteral("</xs:schema>\n");
        main = m_folder->filePath(QStringLiteral("wrapper-%1.xsd").arg(m_written++));
        SaveAnsiToFile(main, wrapper.toUtf8());
    }
    TXMLParseError error;
    std::shared_ptr<const TCompiledSchema> compiled = CompileSchema(main, error);
    if (!compiled)
        throw EXMLParse(error);
    FCache = std::move(compiled);
}

void TXMLValidator::Validate(const QString& fileName)
{
    TXMLParseError fault;
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(ParseXmlFile(fileName, fault, OutsideParseOptions), xmlFreeDoc);
    if (!doc)
        throw EValidateErorr(fault);
    fault = FCache->Validate(doc.get());
    if (fault.ErrorCode == 0)
        return;
    try {
        // Trimming alters the tree, so it waits until the untouched document has failed. The
        // second result is not stored in fault, which keeps the first one for the message.
        TrimTextsWithLineFeeds(xmlDocGetRootElement(doc.get()));
        if (FCache->Validate(doc.get()).ErrorCode == 0)
            return;
    } catch (const std::exception&) {
        // The first fault is what the user is told of.
    }
    throw EValidateErorr(WithPosition(fault, fileName));
}
