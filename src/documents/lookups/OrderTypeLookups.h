#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>
#include <QStringList>

// Facts about order types, by order type code (column order_type_id of
// order_descriptors and order_codes).

// order_desc_id of the type's active descriptor; none raises "Тип поручения
// \"<type>\" в базе данных не зарегистрирован либо не активен.".
int GetActiveOrderDescId(const QString& typeCode);
// xml_version of the XML template of the type's active descriptor; "-1" when none.
QString GetActiveXmlVersion(const QString& typeCode);
// The kind (order_codes.doc_type) of the first descriptor whose XML template
// has that root element name; dtUnknown when none.
TDocType GetDocTypeByTemplate(const QString& rootName);
// True for the root names of the ISO 20022 instructions; for any other, True
// when an active descriptor of an order type of kind "ORDER" uses an XML
// template of that name.
bool IsOrderTemplateActive(const QString& rootName);
// True when the type belongs to the category (table doc_type_categories).
bool IsOrderTypeInCategory(const QString& category, const QString& typeCode);
// The same for any of the categories (each trimmed); an empty list is False.
bool IsOrderTypeInCategories(const QStringList& categories, const QString& typeCode);
// In the bank depository edition's category "FMQ".
bool IsBankEditionOrderType(const QString& typeCode);
// In the category "RDC".
bool IsRDCOrderType(const QString& typeCode);

// Tests of the code alone.
bool IsAgreementType(const QString& typeCode);       // the sale agreements and the subscription list
bool IsStandardTranzitType(const QString& typeCode); // "KVB0STND", the untyped transit document
bool IsFKExtractType(const QString& typeCode);       // "4FKOTCH"
bool IsDLExtractType(const QString& typeCode);       // "4DLOTCH"
// The ISO 20022 registry has a transit (an order) type of exactly that code.
bool IsISOTranzitNotifyType(const QString& typeCode);
bool IsISOOrderNotifyType(const QString& typeCode);
// The type's documents are printed from their XML: one of the XML-print list
// or a type of the ISO 20022 registry.
bool IsXMLFormOrderType(const QString& typeCode);
// True when the document's order type is one of the XML-print-template list,
// a type of the ISO 20022 registry or of the bank edition; otherwise when its
// order descriptor names an XML print template.
bool HasXMLPrintTemplate(int docId);
