#pragma once

#include <QString>

// The rows that the version steps write for each new format of an order: the
// descriptor and its print form's version (statement links are those of
// RegistrationPatterns.h and DescriptorLinkRows.h, print-form links those of
// FormatVersionCopies.h). Text arguments are quoted here.

// Inserts the order descriptor, inactive, with template_id and
// xml_template_id -1 and no print form, unless the id is taken; the editor
// version and the XML schema keep the table's defaults. An empty body table is
// stored as NULL.
void InsertInactiveDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable);

// Inserts the descriptor unless the id is taken: template -1, no print form,
// XML template -1 (bound later), the editor version and activity given, the
// XML schema (xmlSchemaId < 0: none) and the print form (printFormId < 0:
// none). An empty body table is stored as ''.
void AddOrderDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                           bool active, int xmlSchemaId = -1, int printFormId = -1);

// The print form with its report-engine version (rpt_templates.version_cr):
// inserted, or an existing row given the version.
void UpsertPrintFormVersion(int printFormId, const QString& versionCr);

// The print form with its report-engine version, unless a row of that print
// form is there: that one keeps the version it has.
void AddPrintFormVersion(int printFormId, const QString& versionCr);
