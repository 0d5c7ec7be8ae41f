#pragma once

#include <QString>

// The rows that versions 132 to 134 write again and again when they register a
// format version of an order, a document code or a report: each writer says
// whether a row that is there is kept, given the new values, or refused. Text
// values are quoted here; callers pass plain texts.

// The order descriptor with all nine columns of its registration; a descriptor
// that is there is kept as it is. printFormId and xmlSchemaId below 0 are
// stored as NULL; isActive is "Y" or "N".
void InsertFormatDescriptorRow(int orderDescId, const QString& orderTypeId, int templateId, int printFormId,
                               int editorVersion, const QString& isActive, int xmlTemplateId, const QString& bodyTable, int xmlSchemaId);

// The print form with its version: a new row, or the version written into the
// row that is there.
void SetPrintFormVersionCr(int printFormId, const QString& versionCr);

// The XML template by name and template version (the XML version is the text
// given): a new row, or the text written into the row that is there.
void UpsertXmlTemplateByVersion(const QString& name, int templateVersion, const QString& xmlVersion, const QString& text);

// Links the SQL text to the descriptor (SQL_descriptors). With strict the
// insert is plain, so a link that is there fails the step; otherwise it is kept.
void LinkFormatSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num, bool strict);

// The statement catalog's text of the id written into SQLs (a text the
// catalog does not carry yet leaves the stored one), then LinkFormatSql with
// number 0.
void LinkCatalogFormatSql(int orderDescId, const QString& sqlId, const QString& sqlType, bool strict);

// The document-type code of that kind, its rights for the four standard
// groups, and its link to the category of that code.
void GrantAndLinkDocTypeCode(const QString& docType, const QString& orderTypeId, const QString& categoryCode);

// Runs the update script of the library's resource steps/<name>.
void RunStepResourceScript(const QString& resourceName);
