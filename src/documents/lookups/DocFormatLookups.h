#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

// A document's format and order type, by document id, read through the
// descriptor table of the document's kind (a kind without one raises the
// descriptor-table error). Lookups said to raise give "Недействительный
// DocID (<id>)" when the document has no row; the others their defaults.

// The order type code of the document's descriptor; raises.
QString GetOrderTypeId(int docId);
// The document's order_desc_id (of its current version where the table keeps
// versions); raises.
int GetOrderDescId(int docId);
// True with the document's doc_version_id when its descriptor table has that
// column and the (current) row holds one above 0; never raises for a missing row.
bool GetDocVersionId(int docId, int& docVersionId);
// The document's format key: the document version for orders, transit and
// repository documents that have one, else the order descriptor.
TDocumentDescId GetDocumentDescId(int docId);
// BODY_TABLE of the document's order descriptor; raises.
QString GetDocBodyTable(int docId);
// The format version text: of the XML template for orders, of the XML schema
// of the document version for repository documents and for the current
// version of transit documents; empty when there is none.
QString GetDocXmlVersion(int docId);
// schema_type of the XML schema of the transit document's current version;
// empty when there is none.
QString GetTranzitSchemaType(int docId);
// The report's out_form; raises.
QString GetReportOutForm(int docId);
// "trzt_SubscrList" for a document of type "2LISTRU", else "tranzit_doc_agr_sell".
QString GetAgreementTable(int docId);
QString GetAgreementTableByType(const QString& typeCode);
// version_cr of the active print form of the document's format; "6" when it
// has none or there is not exactly one.
QString GetCrystalVersion(int docId);
// The PARTAD format name of the document's format version.
QString GetDocPartadFormat(int docId);
