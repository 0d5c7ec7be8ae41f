#pragma once

#include <QString>

#include <memory>

class TXMLDocHelper;

// The last report document an XML report importer loaded while recognising a
// package, with the path it came from, so that the importers asked one after
// another parse a file once. The registry empties it before it asks and
// before it answers. Process-wide, locked.
namespace XmlReportCache {

// The document loaded from the path, or null when another (or none) is held.
std::shared_ptr<TXMLDocHelper> Find(const QString& path);
// Keeps the document of the path in place of the one held.
void Keep(const QString& path, std::shared_ptr<TXMLDocHelper> document);
// Frees the document and forgets the path.
void Clear();
// True when nothing is held.
bool IsEmpty();

} // namespace XmlReportCache
