#pragma once

#include <QByteArray>

struct _xmlNode;

// The canonical text of a DOM subtree that the signed SOAP transport hashes
// and signs. It is its own form, not a library's: texts go out unescaped,
// every element is written as a start and an end tag, attribute values have
// only their quotes and line breaks replaced, the namespace declarations that
// stand on each element come first, and both lists are sorted without regard
// to letter case. Only the declarations standing inside the subtree are
// written: the caller puts the ones its apex needs on it beforehand.
//
// The text is UTF-8, the bytes of the message it came from.
class TXmlCanonicalizer
{
public:
    QByteArray Canonicalize(const _xmlNode* ARootNode) const;
};
