/*
 * Reads element values by path and creates missing elements at a chosen place among their
 * siblings. The single-element readers all go through FindNodeByPath and NodeText, so an absent
 * element arrives as empty text and is turned into an empty result from there. ReadNodesText alone
 * evaluates its path as XPath through SelectNodes. ForceNodesBefore leaves the walk along the
 * chain to TXMLDocHelper and supplies only the insertion step.
 */
#include "xml/XMLPathUtils.h"

#include "core/text/MiscUtil.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"
#include "core/text/XsdDateTime.h"

namespace {

// A new element of the name below the parent, before the first following one found.
xmlNodePtr InsertInOrder(TXMLDocHelper& doc, xmlNodePtr parent, const QString& name, const QStringList& followingNames)
{
    // The first listed name that is found decides the place, so the list must follow the schema's
    // order: given d before c, with both present as c, d, the new element would land between them.
    // With none found it goes last.
    for (const QString& following : followingNames)
        if (xmlNodePtr before = doc.NodeByName(parent, following, 0, false))
            return xmlAddPrevSibling(before, xmlNewDocNode(doc.Intf(), nullptr, XmlChars(name.toUtf8()), nullptr));
    return doc.AppendChild(parent, name);
}

} // namespace

xmlNodePtr FindNodeByPath(TXMLDocHelper& doc, const QString& path, xmlNodePtr node)
{
    return path.isEmpty() ? nullptr : doc.NodeByName(node, path, 0, false);
}

QString ReadNodeText(TXMLDocHelper& doc, const QString& path, int maxLength, xmlNodePtr node)
{
    const QString text = NodeText(FindNodeByPath(doc, path, node));
    return maxLength != 0 ? text.left(maxLength) : text;
}

QVariant ReadNodeDate(TXMLDocHelper& doc, const QString& path, xmlNodePtr node)
{
    const QString text = ReadNodeText(doc, path, 0, node);
    return text.isEmpty() ? QVariant() : QVariant(IsoXmlToDate(text.trimmed()));
}

QVariant ReadNodeDateTime(TXMLDocHelper& doc, const QString& path, xmlNodePtr node)
{
    const QString text = ReadNodeText(doc, path, 0, node);
    return text.isEmpty() ? QVariant() : QVariant(XsdTextToDateTime(text).toLocalTime());
}

QVariant ReadNodeUTCDateTime(TXMLDocHelper& doc, const QString& path, xmlNodePtr node)
{
    const QString text = ReadNodeText(doc, path, 0, node);
    return text.isEmpty() ? QVariant() : QVariant(XsdTextToDateTime(text).toUTC());
}

QString ReadNodeFlag(TXMLDocHelper& doc, const QString& path, xmlNodePtr node)
{
    // The whole text is compared, so "True" gives "Y" while "1" gives an empty string.
    const QString text = ReadNodeText(doc, path, 0, node).toUpper();
    if (text == QLatin1String("TRUE"))
        return QStringLiteral("Y");
    if (text == QLatin1String("FALSE"))
        return QStringLiteral("N");
    return QString();
}

QString ReadNodesText(TXMLDocHelper& doc, const QString& path, int maxLength, const QString& separator, xmlNodePtr node)
{
    xmlNodePtr context = node ? node : doc.Root();
    QString result;
    bool first = true;
    for (xmlNodePtr selected : SelectNodes(context, QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')))) {
        const QString text = NodeText(selected);
        const QString joined = first ? text : result + separator + text;
        // With texts ab, cd, ef, separator ";" and maxLength 5 the result is "ab;cd", as adding ef
        // would make 8.
        if (maxLength != 0 && joined.size() > maxLength) {
            if (first)
                result = text.left(maxLength);
            break;
        }
        result = joined;
        // A flag is used instead of testing for an empty result, so an empty first text still gets
        // its separator: "" and "x" give ";x".
        first = false;
    }
    return result;
}

xmlNodePtr ForceNodesBefore(TXMLDocHelper& doc, xmlNodePtr node, const QStringList& names, bool searchExisting,
                            const QStringList& followingNames)
{
    return doc.ForceNodesUsing(node, names, searchExisting, [&](xmlNodePtr parent, const QString& name) {
        return InsertInOrder(doc, parent, name, followingNames);
    });
}
