#include "exchange/web/XmlCanonicalizer.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

namespace {

// Whether the node (an attribute or a namespace declaration by the element
// that holds it) lies in the subtree of root.
int InSubtree(void* root, xmlNodePtr node, xmlNodePtr parent)
{
    const xmlNode* n = node != nullptr && node->type == XML_NAMESPACE_DECL ? parent : node;
    for (; n != nullptr; n = n->parent)
        if (n == root)
            return 1;
    return 0;
}

int Append(void* target, const char* buffer, int length)
{
    static_cast<QByteArray*>(target)->append(buffer, length);
    return length;
}

} // namespace

QByteArray TXmlCanonicalizer::Canonicalize(const _xmlNode* ARootNode) const
{
    QByteArray out;
    if (ARootNode == nullptr || ARootNode->doc == nullptr)
        return out;
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(Append, nullptr, &out, nullptr);
    if (buffer == nullptr)
        return out;
    const int written = xmlC14NExecute(ARootNode->doc, InSubtree, const_cast<xmlNode*>(ARootNode),
                                       XML_C14N_EXCLUSIVE_1_0, nullptr, 0, buffer);
    // Closing flushes what is still buffered into out.
    xmlOutputBufferClose(buffer);
    if (written < 0)
        out.clear();
    return out;
}
