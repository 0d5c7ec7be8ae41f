#pragma once

// Transit documents: a document of kind TRANZIT keeps its versions in
// tranzit_docs, one of them marked current.

// tranzit_doc_id of the document's current version; -1 when the document has
// no single current version.
int GetCurrentTranzitDocId(int docId);
