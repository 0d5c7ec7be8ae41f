#pragma once

#include <QString>

// What the steps from 90 on repeat when a new format version of an order is
// registered from an older one: its pages and statement links copied with the
// version's own editor and statement ids, and its statement texts and XML
// templates stored under their ids (the texts go through StoreSqlText of
// RegistrationPatterns.h). Each can run again and leave the same rows.

// Gives dest the pages (order_views) of source, the page oldEditor becoming
// newEditor; a page dest has already (same editor, and same document version
// where pages carry one) is kept.
void CopyOrderViewsWithEditor(int source, int dest, const QString& oldEditor, const QString& newEditor);

// Gives dest the statement links of source of that SQL_TYPE, a link to oldId
// becoming a link to newId; a link dest has already (same id, type and number)
// is kept.
void CopySqlLinksWithId(int source, int dest, const QString& sqlType, const QString& oldId, const QString& newId);

// Stores the XML template by name and template version with its XML version:
// an existing one gets the text (unless the text is the marker of one not
// written yet, which only fills a gap) and the XML version.
void StoreXmlTemplateIfWritten(const QString& name, int templateVersion, const QString& xmlVersion, const QString& text);

// Inserts the print-form link of the descriptor (rpt_rel_od) unless that
// descriptor and print form are linked; docVersionId < 0 leaves the version empty.
// A descriptor the database does not have gets no link.
void LinkPrintForm(int orderDescId, int printFormId, const QString& isActive, int docVersionId = -1);

// Runs an insert whose duplicate key leaves the existing row as it is.
void InsertOrKeep(const QString& sql);
