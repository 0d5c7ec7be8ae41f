#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <libxml/tree.h>

class TXMLDocHelper;

// Reading texts, dates and flags of elements by path, and creating chains of
// elements in the order a schema wants them. Paths use the separators of
// TXMLDocHelper::NodeByName; a null node means the document element. An absent
// element reads as empty or Null; nothing here raises on its own, except a
// date or date-time text that does not read (EConvertError).

// NodeByName (depth 0, self not included); nullptr for an empty path.
xmlNodePtr FindNodeByPath(TXMLDocHelper& doc, const QString& path, xmlNodePtr node = nullptr);
// The element's text, cut to maxLength characters when maxLength is not 0.
QString ReadNodeText(TXMLDocHelper& doc, const QString& path, int maxLength = 0, xmlNodePtr node = nullptr);
// The element's text as an XML Schema date (QDate), or Null.
QVariant ReadNodeDate(TXMLDocHelper& doc, const QString& path, xmlNodePtr node = nullptr);
// The element's text as an XML Schema dateTime, in local time (QDateTime), or Null.
QVariant ReadNodeDateTime(TXMLDocHelper& doc, const QString& path, xmlNodePtr node = nullptr);
// The same in UTC.
QVariant ReadNodeUTCDateTime(TXMLDocHelper& doc, const QString& path, xmlNodePtr node = nullptr);
// "Y" for the text true, "N" for false (any case), empty otherwise.
QString ReadNodeFlag(TXMLDocHelper& doc, const QString& path, xmlNodePtr node = nullptr);
// The texts of the nodes the path selects as XPath ("\" read as "/"), in
// document order, joined by the separator; with maxLength not 0 the joining
// stops before the result would pass it (a first text alone is cut to it).
QString ReadNodesText(TXMLDocHelper& doc, const QString& path, int maxLength, const QString& separator,
                      xmlNodePtr node = nullptr);
// The element reached by the chain of names below the node, creating what is
// missing; a new element goes before the first element found (depth 0) of the
// following names below its parent, so that the schema's order of siblings holds.
xmlNodePtr ForceNodesBefore(TXMLDocHelper& doc, xmlNodePtr node, const QStringList& names, bool searchExisting,
                            const QStringList& followingNames);
