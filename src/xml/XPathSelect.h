#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <vector>

// XPath 1.0 selections on libxml2 in which element names are written as the
// system's paths write them: a name test without a prefix answers for an
// element written without a prefix (whatever default namespace is in force) and
// for an element in the document element's default namespace; prefixes
// declared on the context node or its ancestors can be used.

// The nodes the expression selects from the context node, in document order.
// An expression libxml2 cannot evaluate raises Exception.
std::vector<xmlNodePtr> SelectNodes(xmlNodePtr context, const QString& expression);
// The expression with each element name test without a prefix replaced by one
// that answers as above (defaultNamespace: the document element's, or empty).
QString MapUnprefixedNames(const QString& expression, const QByteArray& defaultNamespace);
