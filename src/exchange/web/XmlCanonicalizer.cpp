#include "exchange/web/XmlCanonicalizer.h"

#include <QCollator>
#include <QList>
#include <QString>

#include <libxml/tree.h>

#include <algorithm>

namespace {

QByteArray Utf8(const xmlChar* text) { return QByteArray(reinterpret_cast<const char*>(text)); }

// The name a DOM gives the node: prefix and local name of elements and
// attributes, "#comment" for comments, the target of a processing instruction.
QByteArray NodeName(const xmlNode* node)
{
    if (node->type == XML_COMMENT_NODE)
        return QByteArrayLiteral("#comment");
    QByteArray name = Utf8(node->name);
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr &&
        node->ns->prefix != nullptr)
        name = Utf8(node->ns->prefix) + ':' + name;
    return name;
}

// Quotes become "&quot;"; TAB, CR LF, CR and LF each become one blank.
QByteArray EscapeAttributeValue(QByteArray value)
{
    value.replace('"', "&quot;");
    value.replace('\t', ' ');
    value.replace("\r\n", " ");
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

QByteArray Entry(const QByteArray& name, const QByteArray& value)
{
    return name + "=\"" + EscapeAttributeValue(value) + '"';
}

// Sorts entries by their whole text, letters compared without regard to case
// in the user's locale.
void SortEntries(QList<QByteArray>& entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const QByteArray& a, const QByteArray& b) {
        return collator.compare(QString::fromUtf8(a), QString::fromUtf8(b)) < 0;
    });
}

QByteArray Attributes(const xmlNode* element)
{
    QList<QByteArray> namespaces;
    QList<QByteArray> others;
    for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
        const QByteArray name = ns->prefix != nullptr ? "xmlns:" + Utf8(ns->prefix) : QByteArrayLiteral("xmlns");
        namespaces << Entry(name, ns->href != nullptr ? Utf8(ns->href) : QByteArray());
    }
    for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
        const QByteArray name = NodeName(reinterpret_cast<const xmlNode*>(attr));
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
        const QByteArray entry = Entry(name, value != nullptr ? Utf8(value) : QByteArray());
        xmlFree(value);
        // A declaration held as an ordinary attribute (a DOM built without
        // namespace processing) still goes to the namespace list.
        (name.toLower().startsWith("xmlns") ? namespaces : others) << entry;
    }
    SortEntries(namespaces);
    SortEntries(others);
    QByteArray out;
    for (const QByteArray& entry : std::as_const(namespaces))
        out += ' ' + entry;
    for (const QByteArray& entry : std::as_const(others))
        out += ' ' + entry;
    return out;
}

void Write(const xmlNode* node, QByteArray& out)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content != nullptr)
            out += Utf8(node->content);
        return;
    }
    const QByteArray name = NodeName(node);
    out += '<' + name;
    if (node->type == XML_ELEMENT_NODE)
        out += Attributes(node);
    out += '>';
    // A comment or an instruction has no child nodes in the DOM's view.
    if (node->type == XML_ELEMENT_NODE)
        for (const xmlNode* child = node->children; child != nullptr; child = child->next)
            Write(child, out);
    out += "</" + name + '>';
}

} // namespace

QByteArray TXmlCanonicalizer::Canonicalize(const _xmlNode* ARootNode) const
{
    QByteArray out;
    if (ARootNode != nullptr)
        Write(ARootNode, out);
    return out;
}
