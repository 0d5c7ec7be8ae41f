/*
 * Turns objects that describe themselves as lists of path-bound properties into a libxml2 tree,
 * and turns that tree into bytes. Serialize makes an element named after the object;
 * WriteProperties then walks its properties and recurses through WriteObjectInto for nested
 * objects and list items. All of it lands in the one xmlDoc that the document object owns and the
 * serializer only refers to. RemoveEmptyElements prunes what exists at that moment, so it belongs
 * after the last Serialize and before the text is taken.
 */
#include "updatelib/iso/XMLSerializer.h"

#include "core/Clock.h"
#include "core/Exceptions.h"

#include <QDateTime>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

namespace {

// The pointer aims into the byte array, so the array must outlive its use; a temporary lasts until
// the end of the full expression.
const xmlChar* X(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

bool IsElementNamed(xmlNodePtr node, const QByteArray& name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// Reuse lets properties share a path prefix: "A/B" and "A/C" give one A holding both B and C.
xmlNodePtr FindOrCreateChild(xmlNodePtr parent, const QString& name)
{
    const QByteArray n = name.toUtf8();
    for (xmlNodePtr child = parent->children; child; child = child->next)
        if (IsElementNamed(child, n))
            return child;
    return xmlNewChild(parent, nullptr, X(n), nullptr);
}

// An empty path yields the element itself, since empty segments are skipped.
xmlNodePtr ElementAtPath(xmlNodePtr element, const QString& path)
{
    xmlNodePtr node = element;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        node = FindOrCreateChild(node, segment);
    return node;
}

void SetText(xmlNodePtr node, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // xmlNodeSetContent reads entity references in its input, so a raw "A&B" would be misread; it
    // is passed as "A&amp;B" and stored as "A&B". The call replaces whatever the node held before.
    xmlChar* escaped = xmlEncodeSpecialChars(node->doc, X(bytes));
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
}

void WriteProperties(xmlNodePtr element, const TXmlSerializable& object);

void WriteObjectInto(xmlNodePtr element, const TXmlSerializable& object)
{
    WriteProperties(element, object);
}

void WriteProperties(xmlNodePtr element, const TXmlSerializable& object)
{
    for (const TXmlProperty& p : object.XmlProperties()) {
        // The path is created before the kind is looked at, so a null object or an empty list
        // still leaves its element behind.
        xmlNodePtr at = ElementAtPath(element, p.path);
        switch (p.kind) {
        case TXmlProperty::xpText:
            SetText(at, p.text);
            break;
        case TXmlProperty::xpObject:
            // A nested object merges into an existing child of the same name, whereas list items
            // are always appended as new elements.
            if (p.object)
                WriteObjectInto(FindOrCreateChild(at, p.object->NodeName()), *p.object);
            break;
        case TXmlProperty::xpList: {
            // The items follow what is there: an element that a property of
            // the same object wrote at that path (an instruction's own vote
            // under VoteDtls) keeps its values.
            for (const TXmlSerializable* item : p.items)
                WriteObjectInto(xmlNewChild(at, nullptr, X(item->NodeName().toUtf8()), nullptr), *item);
            break;
        }
        }
    }
}

} // namespace

struct TXmlDomDocument::Impl
{
    xmlDocPtr doc = nullptr;
};

TXmlProperty TXmlProperty::Text(const QString& path, const QString& text)
{
    TXmlProperty p;
    p.kind = xpText;
    p.path = path;
    p.text = text;
    return p;
}

// Only the pointer is kept, so the object must live until serialization is done; null is allowed
// and writes no child.
TXmlProperty TXmlProperty::Object(const QString& path, const TXmlSerializable* object)
{
    TXmlProperty p;
    p.kind = xpObject;
    p.path = path;
    p.object = object;
    return p;
}

// The items are borrowed too, but unlike a single object none may be null, as each is dereferenced
// when written.
TXmlProperty TXmlProperty::List(const QString& path, QList<const TXmlSerializable*> items)
{
    TXmlProperty p;
    p.kind = xpList;
    p.path = path;
    p.items = std::move(items);
    return p;
}

TXmlDomDocument::TXmlDomDocument() : m_impl(std::make_unique<Impl>())
{
    m_impl->doc = xmlNewDoc(X("1.0"));
}

TXmlDomDocument::~TXmlDomDocument()
{
    xmlFreeDoc(m_impl->doc);
}

void TXmlDomDocument::RemoveEmptyElements()
{
    xmlNodePtr root = xmlDocGetRootElement(m_impl->doc);
    if (!root)
        return;
    // Removing a leaf can empty its parent, hence the repeated passes: in a/b/c the first removes
    // c, the second b, and the third finds only the root and stops. Attributes are not child
    // nodes, so an element with attributes alone goes too.
    for (;;) {
        xmlXPathContextPtr ctx = xmlXPathNewContext(m_impl->doc);
        xmlXPathObjectPtr found = xmlXPathNodeEval(root, X("//*[not(node())]"), ctx);
        int removed = 0;
        if (found && found->nodesetval) {
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
                xmlNodePtr node = found->nodesetval->nodeTab[i];
                // Not counting a childless root is what lets the loop end.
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

// Dumps from the root node, so the result has no XML declaration and no added indentation; without
// a root it is empty.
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

QByteArray TXmlDomDocument::IndentedFileText() const
{
    const QByteArray plain = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + XmlText();
    // Works on a reparsed copy, leaving the own tree untouched. Blank nodes are dropped because
    // they would hinder the indenting. A document without a root fails to parse here and raises.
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

TXMLSerializer::TXMLSerializer(TXmlDomDocument& document) : m_document(document) {}

// The first object becomes the root and later ones its children: A, then B, gives B inside A.
void TXMLSerializer::Serialize(const TXmlSerializable& object)
{
    xmlDocPtr doc = m_document.impl().doc;
    const QByteArray name = object.NodeName().toUtf8();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr element;
    if (!root) {
        element = xmlNewDocNode(doc, nullptr, X(name), nullptr);
        xmlDocSetRootElement(doc, element);
    } else {
        element = xmlNewChild(root, nullptr, X(name), nullptr);
    }
    WriteProperties(element, object);
}

QString LocalDateTimeToXsdUtc(const QDateTime& local)
{
    if (!local.isValid())
        return {};
    // The format adds no zone mark, so Z is appended: noon, three hours ahead of UTC, ends in
    // T09:00:00.000Z.
    return Clock::localToUtc(local).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}
