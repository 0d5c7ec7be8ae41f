/*
 * Reads and edits the certs XML through thin objects that each hold a libxml2 node and a share of
 * the document. Counts, items and positions are worked out anew from the node's children on every
 * call, so objects over the same node see each other's changes. CertsFromXMLText or NewCertsXML
 * gives the root object; from it come the cert objects, and from these the dover lists.
 */
#include "crypto/CertsXML.h"

#include "core/Exceptions.h"
#include "xml/XMLDocHelper.h"

#include <QList>
#include <QRegularExpression>

#include <libxml/tree.h>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");

bool IsElement(const xmlNode* node, const char* name)
{
    // The type test skips text and comments lying between elements; the name comparison is
    // case-sensitive.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The element children of the node named so, in document order.
QList<xmlNodePtr> ItemNodes(xmlNodePtr parent, const char* name)
{
    QList<xmlNodePtr> items;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (IsElement(child, name))
            items << child;
    return items;
}

[[noreturn]] void IndexOutOfBounds(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// The index counts only children of that name: in a cert holding name, dover, dover, index 0 is
// the first dover.
xmlNodePtr ItemAt(xmlNodePtr parent, const char* name, int index)
{
    const QList<xmlNodePtr> items = ItemNodes(parent, name);
    if (index < 0 || index >= items.size())
        IndexOutOfBounds(index);
    return items.at(index);
}

// The element belongs to the document but is not yet in its tree; the caller must link it in.
xmlNodePtr NewElement(xmlNodePtr parent, const char* name)
{
    return xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// A new item element before the index-th item, or after the parent's last
// child when the index is the number of items.
xmlNodePtr InsertItem(xmlNodePtr parent, const char* name, int index)
{
    const QList<xmlNodePtr> items = ItemNodes(parent, name);
    // Checked before the element is made, so a raise leaves no unlinked node behind. With two
    // items, 1 inserts between them, 2 appends and 3 raises.
    if (index < 0 || index > items.size())
        IndexOutOfBounds(index);
    xmlNodePtr node = NewElement(parent, name);
    if (index < items.size())
        xmlAddPrevSibling(items.at(index), node);
    else
        xmlAddChild(parent, node);
    return node;
}

// The child element of that name, created (empty, last) when there is none.
xmlNodePtr ForceChild(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (IsElement(child, name))
            return child;
    return xmlAddChild(parent, NewElement(parent, name));
}

// Because of ForceChild a read can change the stored text: asking a bare dover for its end date
// leaves an empty dover_end_date in what XML() then returns.
QString ChildText(xmlNodePtr parent, const char* name)
{
    xmlChar* content = xmlNodeGetContent(ForceChild(parent, name));
    const QString text = FromXmlChars(content);
    // xmlNodeGetContent returns an allocated copy that the caller has to free.
    xmlFree(content);
    return text;
}

void SetChildText(xmlNodePtr parent, const char* name, const QString& value)
{
    xmlNodePtr child = ForceChild(parent, name);
    while (child->children != nullptr) {
        xmlNodePtr old = child->children;
        // xmlFreeNode does not detach the node; without the unlink, child->children would still
        // point at freed memory.
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    // An empty value leaves the element without children. Ampersands and angle brackets go in as
    // they are and are escaped when the node is dumped.
    if (!value.isEmpty())
        xmlAddChild(child, xmlNewDocText(child->doc, XmlChars(value.toUtf8())));
}

// A text that opens with an XML declaration of any encoding keeps it: a
// second declaration would make it unreadable.
bool HasDeclaration(const QString& text)
{
    // Allows a byte order mark in front, and asks for a space after the xml target so that an
    // xml-stylesheet instruction is not taken for a declaration.
    static const QRegularExpression declaration(QStringLiteral("^\\x{FEFF}?<\\?xml\\s"));
    return text.contains(kDeclaration) || declaration.match(text).hasMatch();
}

} // namespace

TXMLDoverType::TXMLDoverType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node)
    : FDocument(std::move(document)), FNode(node)
{
}

QString TXMLDoverType::Dover_num() { return ChildText(FNode, "dover_num"); }
void TXMLDoverType::SetDover_num(const QString& value) { SetChildText(FNode, "dover_num", value); }
// Dates pass through as plain text; neither direction parses or checks them.
QString TXMLDoverType::Dover_date() { return ChildText(FNode, "dover_date"); }
void TXMLDoverType::SetDover_date(const QString& value) { SetChildText(FNode, "dover_date", value); }
QString TXMLDoverType::Dover_end_date() { return ChildText(FNode, "dover_end_date"); }
void TXMLDoverType::SetDover_end_date(const QString& value) { SetChildText(FNode, "dover_end_date", value); }

TXMLDoverTypeList::TXMLDoverTypeList(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node)
    : FDocument(std::move(document)), FNode(node)
{
}

int TXMLDoverTypeList::Count() const { return int(ItemNodes(FNode, "dover").size()); }

std::shared_ptr<IXMLDoverType> TXMLDoverTypeList::Items(int Index)
{
    return std::make_shared<TXMLDoverType>(FDocument, ItemAt(FNode, "dover", Index));
}

std::shared_ptr<IXMLDoverType> TXMLDoverTypeList::Add()
{
    return std::make_shared<TXMLDoverType>(FDocument, xmlAddChild(FNode, NewElement(FNode, "dover")));
}

std::shared_ptr<IXMLDoverType> TXMLDoverTypeList::Insert(int Index)
{
    return std::make_shared<TXMLDoverType>(FDocument, InsertItem(FNode, "dover", Index));
}

TXMLCertType::TXMLCertType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node)
    : FDocument(document), FNode(node), FDover(std::move(document), node)
{
}

QString TXMLCertType::Name() { return ChildText(FNode, "name"); }
void TXMLCertType::SetName(const QString& value) { SetChildText(FNode, "name", value); }

TXMLCertsType::TXMLCertsType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node)
    : FDocument(std::move(document)), FNode(node)
{
}

int TXMLCertsType::Count() const { return int(ItemNodes(FNode, "cert").size()); }

std::shared_ptr<IXMLCertType> TXMLCertsType::Items(int Index)
{
    return std::make_shared<TXMLCertType>(FDocument, ItemAt(FNode, "cert", Index));
}

std::shared_ptr<IXMLCertType> TXMLCertsType::Add()
{
    return std::make_shared<TXMLCertType>(FDocument, xmlAddChild(FNode, NewElement(FNode, "cert")));
}

std::shared_ptr<IXMLCertType> TXMLCertsType::Insert(int Index)
{
    return std::make_shared<TXMLCertType>(FDocument, InsertItem(FNode, "cert", Index));
}

QString TXMLCertsType::XML() const
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 add no indentation, so the stored text gains no white space.
    xmlNodeDump(buffer, FNode->doc, FNode, 0, 0);
    // The dump is UTF-8 whatever encoding the document declares. The text is copied here, before
    // the buffer is freed.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

std::shared_ptr<IXMLCertsType> CertsFromXMLText(const QString& XMLText)
{
    auto document = std::make_shared<TXMLDocHelper>();
    document->LoadFromString(HasDeclaration(XMLText) ? XMLText : kDeclaration + XMLText);
    return std::make_shared<TXMLCertsType>(document, document->Root());
}

std::shared_ptr<IXMLCertsType> NewCertsXML()
{
    auto document = std::make_shared<TXMLDocHelper>();
    xmlDocPtr doc = document->Intf();
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("certs"), nullptr);
    // From here the document owns the root and frees it along with itself.
    xmlDocSetRootElement(doc, root);
    return std::make_shared<TXMLCertsType>(document, root);
}
