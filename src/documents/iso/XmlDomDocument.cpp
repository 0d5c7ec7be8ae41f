/*
 * Owns a libxml2 document and carries it from parsed text, through clean-up, to output text.
 * FromText replaces the empty document of a new object with the parsed one, while the serializer
 * edits the same tree through Handle. RemoveEmptyElements changes that tree in place, so it has to
 * run before XmlText or IndentedFileText if the output is to lack empty elements.
 */
#include "documents/iso/XmlDomDocument.h"

#include "xml/OutsideXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

namespace {

const xmlChar* X_XmlDomDocument(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

QString LastParserMessage(xmlParserCtxtPtr ctxt)
{
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    return error && error->message ? QString::fromUtf8(error->message).trimmed() : QString();
}

} // namespace

struct TXmlDomDocument::Impl
{
    xmlDocPtr doc = nullptr;
};

TXmlDomDocument::TXmlDomDocument() : m_impl(std::make_unique<Impl>())
{
    m_impl->doc = xmlNewDoc(X_XmlDomDocument("1.0"));
}

TXmlDomDocument::~TXmlDomDocument()
{
    xmlFreeDoc(m_impl->doc);
}

std::unique_ptr<TXmlDomDocument> TXmlDomDocument::FromText(const QByteArray& text)
{
    xmlResetLastError();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt)
        throw std::bad_alloc();
    // A received message never carries a document type declaration: one is
    // refused before anything of it is read.
    const TDocTypeRefusal docType(ctxt.get());
    xmlDocPtr parsed = xmlCtxtReadMemory(ctxt.get(), text.constData(), int(text.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Tested before the general failure so that a refused document type is reported with its own
    // reason and line; parsed may be null here, which xmlFreeDoc accepts.
    if (docType.Line() > 0) {
        xmlFreeDoc(parsed);
        throw EXmlDomError(QStringLiteral("Документ XML не разобран: %1 (строка %2)")
                               .arg(QString::fromUtf16(DocTypeRefusal))
                               .arg(docType.Line()));
    }
    if (!parsed || !xmlDocGetRootElement(parsed)) {
        const QString reason = LastParserMessage(ctxt.get());
        xmlFreeDoc(parsed);
        throw EXmlDomError(QStringLiteral("Документ XML не разобран: %1").arg(reason));
    }
    auto document = std::make_unique<TXmlDomDocument>();
    // The constructor has already allocated an empty document; it is freed before the pointer is
    // overwritten, and from then on the destructor frees the parsed one.
    xmlFreeDoc(document->m_impl->doc);
    document->m_impl->doc = parsed;
    return document;
}

// Each pass queries the whole tree anew, because a removal can empty the parent. For
// <a><b><c/></b></a> the first pass removes c, the second b, and the third finds only the root a,
// removes nothing and ends the loop.
void TXmlDomDocument::RemoveEmptyElements()
{
    xmlNodePtr root = xmlDocGetRootElement(m_impl->doc);
    if (!root)
        return;
    for (;;) {
        xmlXPathContextPtr ctx = xmlXPathNewContext(m_impl->doc);
        // node() does not count attributes, so an element with attributes but no content is
        // selected too. Selected elements have no children, so freeing one cannot free another in
        // the same set.
        xmlXPathObjectPtr found = xmlXPathNodeEval(root, X_XmlDomDocument("//*[not(node())]"), ctx);
        int removed = 0;
        if (found && found->nodesetval) {
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
                xmlNodePtr node = found->nodesetval->nodeTab[i];
                // The root would match again on every pass once it is empty; skipping it without
                // counting it lets the loop end.
                if (node == root)
                    continue;
                xmlUnlinkNode(node);
                xmlFreeNode(node);
                ++removed;
            }
        }
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(ctx);
        if (removed == 0)
            return;
    }
}

QByteArray TXmlDomDocument::XmlText() const
{
    xmlNodePtr root = xmlDocGetRootElement(m_impl->doc);
    if (!root)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, m_impl->doc, root, 0, 0);
    const QByteArray text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

// Works on a second tree parsed from the text, so the indentation never enters the document held
// here. Without a document element the text is a bare declaration, which does not parse, and the
// call throws.
QByteArray TXmlDomDocument::IndentedFileText() const
{
    const QByteArray plain = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + XmlText();
    // Blank text nodes are dropped because libxml2 does not indent elements whose content includes
    // text.
    xmlDocPtr parsed = xmlReadMemory(plain.constData(), int(plain.size()), nullptr, "UTF-8", XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    if (!parsed)
        throw Exception(QStringLiteral("Не удалось разобрать сформированный XML документ"));
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(parsed, &out, &size, "utf-8", 1);
    QByteArray text(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    xmlFreeDoc(parsed);
    return text;
}

void* TXmlDomDocument::Handle() const
{
    return m_impl->doc;
}
