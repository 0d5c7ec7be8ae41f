#pragma once

// What the document list needs to open a category of a hundred thousand
// documents at once: the view of the documents' kinds (v_order_type_codes)
// in its form that looks each kind up once per document, and the indexes the
// list's page and count read by:
//
//   ix_documents_keep_id (documents: keep_status, doc_id): the page of a keep
//     status in the list's order, newest first;
//   ix_documents_keep_date (documents: keep_status, doc_date): a period of it;
//   ix_documents_unread (documents: keep_status, doc_id, where doc_read = 'N'):
//     the unread documents;
//   ix_tranzit_docs_doc (tranzit_docs: doc_id): a transit document's current
//     copy, which the view looks up.
//
// A closing step of every update run that reaches the version the view and the
// tables are written for; a run on a database that has them changes nothing
// but the view, which is written again as it is.
void CreateDocumentListAccess();

// Raised whenever what CreateDocumentListAccess makes changes, so that the
// resources' digest changes and databases already at the program's version
// take it at their next start.
constexpr int kDocumentListAccessRevision = 1;
