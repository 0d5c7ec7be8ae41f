#include "xml/XmlNames.h"

#include "xml/XmlParser.h"

#include <QRegularExpression>

QStringList PathWords(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral(R"([\\/.]+)"));
    return path.split(separators, Qt::SkipEmptyParts);
}

QString NodeName(const xmlNode* node)
{
    if (!node)
        return QString();
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
        return QStringLiteral("#document");
    if (node->type == XML_TEXT_NODE)
        return QStringLiteral("#text");
    if (node->type == XML_CDATA_SECTION_NODE)
        return QStringLiteral("#cdata-section");
    if (node->type == XML_COMMENT_NODE)
        return QStringLiteral("#comment");
    const QString local = FromXmlChars(node->name);
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        return FromXmlChars(node->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

QByteArray DocumentDefaultNamespace(const xmlDoc* doc)
{
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root)
        return QByteArray();
    for (const xmlNs* ns = root->nsDef; ns; ns = ns->next)
        if (!ns->prefix && ns->href)
            return QByteArray(reinterpret_cast<const char*>(ns->href));
    return QByteArray();
}

TNameTest::TNameTest(const QString& word, const xmlDoc* doc, Qt::CaseSensitivity sensitivity)
    : m_sensitivity(sensitivity)
{
    const qsizetype colon = word.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        m_prefix = word.left(colon).toUtf8();
        m_local = word.mid(colon + 1).toUtf8();
    } else {
        m_local = word.toUtf8();
        m_defaultNamespace = DocumentDefaultNamespace(doc);
    }
    m_localText = QString::fromUtf8(m_local);
}

bool TNameTest::Matches(const xmlNode* node) const
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    const char* local = reinterpret_cast<const char*>(node->name);
    const bool localMatches = m_sensitivity == Qt::CaseSensitive
                                  ? m_local == local
                                  : QString::fromUtf8(local).compare(m_localText, Qt::CaseInsensitive) == 0;
    if (!localMatches)
        return false;
    const char* prefix = node->ns && node->ns->prefix ? reinterpret_cast<const char*>(node->ns->prefix) : nullptr;
    if (!m_prefix.isEmpty())
        return prefix && (m_sensitivity == Qt::CaseSensitive
                              ? m_prefix == prefix
                              : QString::fromUtf8(prefix).compare(QString::fromUtf8(m_prefix), Qt::CaseInsensitive) == 0);
    return !prefix
           || (!m_defaultNamespace.isEmpty() && m_defaultNamespace == reinterpret_cast<const char*>(node->ns->href));
}

QString NodeText(const xmlNode* node)
{
    return node ? TakeXmlString(xmlNodeGetContent(node)) : QString();
}

void SetNodeText(xmlNode* node, const QString& text)
{
    if (!node)
        return;
    const QByteArray bytes = text.toUtf8();
    if (node->type == XML_ATTRIBUTE_NODE) {
        xmlSetNsProp(node->parent, node->ns, node->name, XmlChars(bytes));
        return;
    }
    if (node->type != XML_ELEMENT_NODE) { // text, CDATA, comment: their content is taken raw
        xmlNodeSetContentLen(node, XmlChars(bytes), int(bytes.size()));
        return;
    }
    while (xmlNode* child = node->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    if (!text.isEmpty())
        xmlAddChild(node, xmlNewDocTextLen(node->doc, XmlChars(bytes), int(bytes.size())));
}

xmlNode* FirstChildElement(const xmlNode* node)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

xmlNode* NextElement(const xmlNode* node)
{
    for (xmlNode* next = node ? node->next : nullptr; next; next = next->next)
        if (next->type == XML_ELEMENT_NODE)
            return next;
    return nullptr;
}
