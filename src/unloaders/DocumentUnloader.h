#pragma once

#include <QString>

#include <memory>

class TCustomDocUnloader;
class TUnloaderCollection;

// The unloader a stored document's file is written by: the one of its
// descriptor's template name and the document's format version (its own,
// GetDocXmlVersion, else the template's xml_version). The writer of a
// document and the copying of its body both find it here, so that a document
// of an earlier format version is read, written and copied by one class.
// False, the unloader emptied, when no unloader takes that key.
bool FindDocumentUnloader(const TUnloaderCollection& unloaders, const QString& templateName,
                          const QString& templateVersion, int docId, int orderDescId,
                          std::unique_ptr<TCustomDocUnloader>& unloader);

// The same for a document of the descriptor, its template read from the
// descriptor's xml_template_id; False, the unloader emptied, when the
// descriptor has no template whose text is "doc_unloader" (its documents are
// not written by an unloader) or no unloader takes its key.
bool FindDocumentUnloader(const TUnloaderCollection& unloaders, int docId, int orderDescId,
                          std::unique_ptr<TCustomDocUnloader>& unloader);
