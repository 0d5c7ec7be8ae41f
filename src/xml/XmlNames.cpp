/*
 * Matches elements of a libxml2 tree against path words and reads, replaces and steps through
 * their content. A path is cut into words, and a TNameTest made from a word can then be tried on
 * many nodes. The test copies the root's default namespace when it is built, so a later change of
 * that declaration does not reach it. Node pointers handed out still belong to their document.
 */
#include "xml/XmlNames.h"

#include "xml/XmlParser.h"

#include <QRegularExpression>

QStringList PathWords(const QString& path)
{
    // "\Doc/Body..Id" gives Doc, Body, Id; the empty part before the leading separator is dropped.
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
    // The namespace field is read only for elements and attributes, because other kinds, such as
    // the document node, have a different structure at that place.
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        return FromXmlChars(node->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

QByteArray DocumentDefaultNamespace(const xmlDoc* doc)
{
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root)
        return QByteArray();
    // Only declarations written on the root itself are looked at, and one without a prefix is the
    // default.
    for (const xmlNs* ns = root->nsDef; ns; ns = ns->next)
        if (!ns->prefix && ns->href)
            return QByteArray(reinterpret_cast<const char*>(ns->href));
    return QByteArray();
}

namespace {

// Compares two UTF-8 names as QString::compare without regard to case does, as
// far as their ASCII letters settle it: 0 for the same names, 1 for different
// ones, -1 when a character beyond ASCII comes before the answer is known.
int AsciiCaseCompare(const char* a, const char* b)
{
    // Bytes beyond ASCII are checked before the end of either name, since case folding can equate
    // them with ASCII letters (the Kelvin sign folds to "k"). "Doc" and "dOC" give 0, "Ab" and
    // "Ax" give 1.
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        if ((x | y) & 0x80)
            return -1;
        if (x == 0 || y == 0)
            return x == y ? 0 : 1;
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(x) != lower(y))
            return 1;
    }
}

} // namespace

TNameTest::TNameTest(const QString& word, const xmlDoc* doc, Qt::CaseSensitivity sensitivity)
    : m_sensitivity(sensitivity)
{
    // "p:Id" is split into "p" and "Id" and leaves the default namespace empty; only a word
    // without a colon looks it up.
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
    bool localMatches = false;
    if (m_sensitivity == Qt::CaseSensitive) {
        localMatches = m_local == local;
    } else {
        // Most names are ASCII and settled without making a text of each node's name.
        const int ascii = AsciiCaseCompare(local, m_local.constData());
        localMatches = ascii < 0 ? QString::fromUtf8(local).compare(m_localText, Qt::CaseInsensitive) == 0 : ascii == 0;
    }
    if (!localMatches)
        return false;
    // Null both for an element in no namespace and for one in a default namespace, which has a
    // namespace but no prefix.
    const char* prefix = node->ns && node->ns->prefix ? reinterpret_cast<const char*>(node->ns->prefix) : nullptr;
    // Prefixes are compared as written, not by the namespace they stand for, so two prefixes bound
    // to the same address do not answer for each other.
    if (!m_prefix.isEmpty())
        return prefix && (m_sensitivity == Qt::CaseSensitive
                              ? m_prefix == prefix
                              : QString::fromUtf8(prefix).compare(QString::fromUtf8(m_prefix), Qt::CaseInsensitive) == 0);
    // With xmlns="urn:a" on the root, the word "Id" matches <Id>, and also <p:Id> if p is bound to
    // "urn:a", but not if p is bound to "urn:b".
    return !prefix
           || (!m_defaultNamespace.isEmpty() && m_defaultNamespace == reinterpret_cast<const char*>(node->ns->href));
}

QString NodeText(const xmlNode* node)
{
    if (!node)
        return QString();
    // An element holding one text: that text, without the copy that
    // xmlNodeGetContent makes of it.
    const xmlNode* child = node->children;
    if (node->type == XML_ELEMENT_NODE && child && !child->next && child->type == XML_TEXT_NODE && child->content)
        return FromXmlChars(child->content);
    return TakeXmlString(xmlNodeGetContent(node));
}

void SetNodeText(xmlNode* node, const QString& text)
{
    if (!node)
        return;
    const QByteArray bytes = text.toUtf8();
    if (node->type == XML_ATTRIBUTE_NODE) {
        // Set through the owning element with the same namespace and name, so that the existing
        // attribute gets the value instead of a second one being added.
        xmlSetNsProp(node->parent, node->ns, node->name, XmlChars(bytes));
        return;
    }
    if (node->type != XML_ELEMENT_NODE) { // text, CDATA, comment: their content is taken raw
        xmlNodeSetContentLen(node, XmlChars(bytes), int(bytes.size()));
        return;
    }
    // Unlinking moves node->children on to the next child, so the head is read anew each time.
    // Pointers held to the old children are invalid afterwards.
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

// Continues from what FirstChildElement returned, passing over text, comments and other nodes
// between elements.
xmlNode* NextElement(const xmlNode* node)
{
    for (xmlNode* next = node ? node->next : nullptr; next; next = next->next)
        if (next->type == XML_ELEMENT_NODE)
            return next;
    return nullptr;
}
