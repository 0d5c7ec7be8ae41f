#pragma once

#include <QByteArray>

struct _xmlNode;

// The canonical text of a DOM subtree that the signed SOAP transport hashes
// and signs: exclusive XML canonicalization 1.0 without comments, done by
// libxml2. Texts and attribute values are escaped, so an element and a text
// that spells it never share a form; the namespaces the subtree uses are
// declared on its apex whether they stand there or on an ancestor, and
// declarations it does not use are left out. A standard verifier of the
// signature computes the same bytes.
//
// The text is UTF-8; a node outside any document has no form (empty).
class TXmlCanonicalizer
{
public:
    QByteArray Canonicalize(const _xmlNode* ARootNode) const;
};
