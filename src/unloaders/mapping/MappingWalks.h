#pragma once

#include <QString>

class TMapping;
class TXMLDocHelper;
struct _xmlNode;

// The three walks over a mapping tree (Mapping.h), on the calling thread's
// connection. Database errors pass on unchanged; what was inserted before
// stays unless the caller's transaction is rolled back.

// Unload: the rows of the mapping for the key (the document id for the root)
// written as elements below the parent node, then the children's rows below
// each row's element. The root (no parent node) starts the document. A
// mapping without fields writes nothing, nor do its children.
void WriteMapping(TXMLDocHelper& doc, TMapping& mapping, _xmlNode* parentNode, int key);
// The element of one row of the mapping below the parent node.
_xmlNode* CreateMappingNode(TXMLDocHelper& doc, const TMapping& mapping, _xmlNode* parentNode);

// Load: one row inserted per element of the mapping found below the node
// (the node itself when the path is empty or names it), then the children
// below the same node. A navigation mapping inserts nothing and reads
// nothing: its children get its own key.
void LoadMappingNode(TMapping& mapping, int key, _xmlNode* node);
void LoadMappingRow(_xmlNode* node, TMapping& mapping, int key);

// Copy: the rows of the mapping under the source key inserted anew under the
// destination key, then the children's. A mapping without fields or not
// copyable is skipped with its sub-tree. The tree is built for the
// destination document, so that its fixed document ids carry that.
void CopyMapping(TMapping& mapping, int sourceKey, int destKey);

// The statement that reads the mapping's rows, its key bound as P0.
QString MappingSelectSQL(const TMapping& mapping);
