#include "updatelib/XmlCatalogBinding.h"

#include "core/Exceptions.h"
#include "xml/OutsideXml.h"

#include <QByteArray>
#include <QHash>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <utility>

namespace {

const xmlChar* xc(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

QString fromXml(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// Takes a string that libxml2 allocated, as text, and frees it.
QString takeXml(xmlChar* s)
{
    const QString text = fromXml(s);
    xmlFree(s);
    return text;
}

bool isElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xc(name));
}

// What the handles of one document have read of it, kept with the document:
// the catalogs are looked up by walking their records again and again, and
// each walk would list the same items and read the same attributes anew.
// The binding changes no attribute, and a collection that adds an item drops
// the list of its parent's items, so that the next collection lists them
// again as the document holds them.
struct CatalogReadings
{
    std::map<std::pair<const xmlNode*, QByteArray>, std::vector<xmlNodePtr>> items;
    // By element and the address of the attribute's name (a name given at two
    // addresses is read twice, to the same text).
    QHash<std::pair<const void*, const void*>, QString> attributes;
};

CatalogReadings* readingsOf(const TXmlCatalogDocument& doc)
{
    return doc ? static_cast<CatalogReadings*>(doc->_private) : nullptr;
}

void freeCatalog(xmlDocPtr doc)
{
    delete static_cast<CatalogReadings*>(doc->_private);
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

std::vector<xmlNodePtr> childElements(const xmlNode* parent, const char* name)
{
    std::vector<xmlNodePtr> elements;
    if (parent)
        for (xmlNodePtr n = parent->children; n; n = n->next)
            if (isElement(n, name))
                elements.push_back(n);
    return elements;
}

struct FirstError
{
    bool set = false;
    QString message;
    int line = 0;
};

void captureFirstError(void* userData, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    if (!first || first->set || !error || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    first->line = error->line;
}

} // namespace

TXmlCatalogDocument ParseXmlCatalog(const QString& xmlText)
{
    xmlInitParser(); // once per process; harmless again, and needed before threads parse
    const QByteArray utf8 = xmlText.toUtf8();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt)
        throw Exception(QStringLiteral("Не удалось создать разборщик XML."));
    // The first error tells the cause; the parser's last one is often only
    // the premature end that follows from it. Nothing goes to stderr.
    FirstError first;
    ctxt->_private = &first;
    ctxt->sax->serror = captureFirstError;
    // A catalog comes with an update as well as from the program's resources:
    // a document type declaration is refused before anything of it is read.
    const TDocTypeRefusal docType(ctxt.get());
    // The text is decoded already: the declaration's encoding must not be applied again.
    const int options = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options);
    if (docType.Line() > 0) {
        xmlFreeDoc(doc);
        throw Exception(QString::fromUtf16(DocTypeRefusal) + QStringLiteral(" (строка %1)").arg(docType.Line()));
    }
    if (!doc || !ctxt->wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        if (!first.set) {
            const xmlError* e = xmlCtxtGetLastError(ctxt.get());
            first.message = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("Документ XML не разобран");
            first.line = e ? e->line : 0;
        }
        QString message = first.message;
        if (first.line > 0)
            message += QStringLiteral(" (строка %1)").arg(first.line);
        throw Exception(message);
    }
    doc->_private = new CatalogReadings;
    return TXmlCatalogDocument(doc, freeCatalog);
}

_xmlNode* XmlCatalogRoot(const TXmlCatalogDocument& doc, const char* name)
{
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !isElement(root, name))
        throw Exception(QStringLiteral("В файле описаний нет корневого элемента <%1>.").arg(QLatin1String(name)));
    return root;
}

TXmlBoundNode::TXmlBoundNode(TXmlCatalogDocument doc, _xmlNode* node)
    : m_doc(std::move(doc))
    , m_node(node)
{
}

QString TXmlBoundNode::AttributeText(const char* name) const
{
    if (!m_node)
        return QString();
    CatalogReadings* readings = readingsOf(m_doc);
    if (!readings)
        return takeXml(xmlGetNoNsProp(m_node, xc(name)));
    const std::pair<const void*, const void*> key{m_node, name};
    const auto read = readings->attributes.constFind(key);
    if (read != readings->attributes.constEnd())
        return *read;
    const QString text = takeXml(xmlGetNoNsProp(m_node, xc(name)));
    readings->attributes.insert(key, text);
    return text;
}

bool TXmlBoundNode::HasAttribute(const char* name) const
{
    return m_node && xmlHasNsProp(m_node, xc(name), nullptr) != nullptr;
}

int TXmlBoundNode::AttributeInt(const char* name) const
{
    if (!HasAttribute(name))
        return 0;
    const QString text = AttributeText(name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value (атрибут %2)").arg(text, QLatin1String(name)));
    return value;
}

bool TXmlBoundNode::AttributeBool(const char* name) const
{
    if (!HasAttribute(name))
        return false;
    const QString text = AttributeText(name).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid Boolean value (атрибут %2)").arg(text, QLatin1String(name)));
}

TXmlBoundNode TXmlBoundNode::Child(const char* name) const
{
    if (!m_node)
        return TXmlBoundNode();
    for (xmlNodePtr n = m_node->children; n; n = n->next)
        if (isElement(n, name))
            return TXmlBoundNode(m_doc, n);
    return TXmlBoundNode();
}

QString TXmlBoundNode::Text() const
{
    if (!m_node)
        return QString();
    return takeXml(xmlNodeGetContent(m_node));
}

TXmlBoundCollection::TXmlBoundCollection(TXmlBoundNode parent, const char* itemName)
    : TXmlBoundNode(std::move(parent))
    , m_itemName(itemName)
{
}

const std::vector<xmlNodePtr>& TXmlBoundCollection::items() const
{
    if (!m_items) {
        CatalogReadings* readings = readingsOf(m_doc);
        if (!readings || !m_node) {
            m_items = childElements(m_node, m_itemName);
        } else {
            auto listed = readings->items.find({m_node, QByteArray(m_itemName)});
            if (listed == readings->items.end())
                listed = readings->items.emplace(std::make_pair(m_node, QByteArray(m_itemName)),
                                                 childElements(m_node, m_itemName))
                             .first;
            m_items = listed->second;
        }
    }
    return *m_items;
}

int TXmlBoundCollection::Count() const
{
    return int(items().size());
}

TXmlBoundNode TXmlBoundCollection::NodeAt(int index) const
{
    const std::vector<xmlNodePtr>& list = items();
    if (index >= 0 && index < int(list.size()))
        return TXmlBoundNode(m_doc, list[size_t(index)]);
    throw EAssertionFailed(QStringLiteral("Индекс %1 вне списка <%2>").arg(index).arg(QLatin1String(m_itemName)));
}

TXmlBoundNode TXmlBoundCollection::AddNode()
{
    return InsertNode(Count());
}

TXmlBoundNode TXmlBoundCollection::InsertNode(int index)
{
    const int count = Count();
    if (!m_node || index < 0 || index > count)
        throw EAssertionFailed(QStringLiteral("Индекс %1 вне списка <%2>").arg(index).arg(QLatin1String(m_itemName)));
    xmlNodePtr item = xmlNewDocNode(m_doc.get(), nullptr, xc(m_itemName), nullptr);
    if (index == count)
        xmlAddChild(m_node, item);
    else
        xmlAddPrevSibling(NodeAt(index).Node(), item);
    m_items->insert(m_items->begin() + index, item);
    if (CatalogReadings* readings = readingsOf(m_doc))
        readings->items.erase({m_node, QByteArray(m_itemName)});
    return TXmlBoundNode(m_doc, item);
}
