#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// What the typed bindings of the library's XML catalogs stand on: a parsed
// document shared by every handle taken from it, handles on its elements, and
// collections of same-named child elements.

// A parsed catalog document; freed when the last handle on it goes. Its
// handles share what they have read of it (the lists of items, the texts of
// attributes), so a document is for one thread at a time.
using TXmlCatalogDocument = std::shared_ptr<_xmlDoc>;

// Parses the catalog text (already decoded: an encoding named by the XML
// declaration is not consulted) with libxml2, without network access and
// without entity expansion from outside. Text that is not well-formed XML raises
// Exception "<parser's message> (строка <line>)". Line breaks come back as
// single line feeds, as XML wants.
TXmlCatalogDocument ParseXmlCatalog(const QString& xmlText);

// The root element of the document; raises Exception "В файле описаний нет
// корневого элемента <name>." when it is missing or named otherwise.
_xmlNode* XmlCatalogRoot(const TXmlCatalogDocument& doc, const char* name);

// A handle on one element (or on none: IsNull). Copies share the document.
class TXmlBoundNode
{
public:
    TXmlBoundNode() = default;
    TXmlBoundNode(TXmlCatalogDocument doc, _xmlNode* node);

    bool IsNull() const { return m_node == nullptr; }
    _xmlNode* Node() const { return m_node; }
    const TXmlCatalogDocument& Document() const { return m_doc; }

    // The attribute's text; empty when the attribute is absent.
    QString AttributeText(const char* name) const;
    // True when the element carries the attribute (even empty).
    bool HasAttribute(const char* name) const;
    // The attribute as a 32-bit integer: 0 when absent; a text that is not an
    // integer raises EConvertError "'<text>' is not a valid integer value
    // (атрибут <name>)".
    int AttributeInt(const char* name) const;
    // The attribute "true" or "false" (any letter case) as a Boolean: false when
    // absent; any other text raises EConvertError "'<text>' is not a valid
    // Boolean value (атрибут <name>)".
    bool AttributeBool(const char* name) const;

    // The first child element of that name, or a null handle.
    TXmlBoundNode Child(const char* name) const;
    // The text of the element: all its text and CDATA content, in order.
    QString Text() const;

protected:
    TXmlCatalogDocument m_doc;
    _xmlNode* m_node = nullptr;
};

// The child elements of one name under a parent element, in document order;
// an item's index is its position among them, from 0. A null parent (the
// element is missing) reads as an empty collection. A collection lists its
// items once, when first asked, so that a walk by index is linear; items
// added through it are listed in their places, items added through another
// collection on the same parent afterwards are not.
class TXmlBoundCollection : public TXmlBoundNode
{
public:
    TXmlBoundCollection() = default;
    TXmlBoundCollection(TXmlBoundNode parent, const char* itemName);

    // The number of items.
    int Count() const;

protected:
    // The item at the index; raises EAssertionFailed "Индекс <index> вне списка
    // <item>" outside 0 .. Count() - 1.
    TXmlBoundNode NodeAt(int index) const;
    // Appends a new empty item and returns it.
    TXmlBoundNode AddNode();
    // Inserts a new empty item so that it gets the index (Count() appends).
    TXmlBoundNode InsertNode(int index);

private:
    const std::vector<_xmlNode*>& items() const;

    const char* m_itemName = nullptr;
    mutable std::optional<std::vector<_xmlNode*>> m_items;
};
