#pragma once

#include <QString>

// The rows that the registrations of versions 126.1 to 129 write for each new
// order format: the descriptor, its print form's version and its statement
// links. Text arguments are quoted here.

// Inserts the descriptor unless the id is taken: template -1, no print form,
// XML template -1 (bound later), the editor version and activity given, the
// XML schema (xmlSchemaId < 0: none) and the print form (printFormId < 0:
// none). An empty body table is stored as ''.
void AddOrderDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                           bool active, int xmlSchemaId = -1, int printFormId = -1);

// The print form with its report-engine version: inserted, or an existing row
// given the version.
void UpsertPrintFormVersion(int printFormId, const QString& versionCr);

// A plain insert of the descriptor's statement link (fails on a duplicate).
void InsertSqlDescriptorRow(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

