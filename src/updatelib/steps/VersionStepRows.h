#pragma once

#include <QString>

// The registration rows that the steps of versions 135 and 136 write for each
// order format, print form and report code, and the scripts they run. Text
// arguments are plain: they are quoted here. The descriptor and print-form
// rows themselves are those of OrderFormatRows.h.

// Upserts the XML template by name and template version; a new row takes the
// version's decimal text as its XML version, an existing one only the text.
void UpsertXmlTemplateVersion(const QString& name, const QString& text, int version);

// How a statement link of a descriptor is written when it is there already.
enum class SqlRowMode {
    KeepExisting, // a duplicate is ignored
    Strict,       // a duplicate fails the step
    SetType,      // the existing link takes the given sql_type
};

// Links the SQL text (number 0) to the descriptor; the text itself is not
// written (UpdateDocSqlFromCatalog does that).
void AddSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, SqlRowMode mode);

// The text from the statement catalog (or the marker of a text not written
// yet, which never replaces a stored text), then the link.
void AddCatalogSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, SqlRowMode mode);

// The document-type code of the kind, granted to the four standard user groups
// and linked to the category with that code.
void RegisterCodeInCategory(const QString& code, const QString& kind, const QString& categoryCode);

// An order code with its periods and in_use flag; an existing code is kept.
void AddOrderCodeEntry(const QString& orderTypeId, const QString& name, int period, const QString& docType,
                       int hdeDefPeriod, int hdeMaxPeriod, const QString& inUse);

// Makes the descriptor's link to the print form inactive (a link that is not
// there, or is inactive already, is left alone); a failure fails the step.
void DeactivatePrintFormLink(int orderDescId, int printFormId);

// Runs a script of the steps (resource "steps/<path>") in batches at "go".
void RunStepScript(const QString& resourcePath);

// Widens a varchar column to the length when it is shorter, and lets it hold
// NULL; a column without a declared length (text, citext) is left as it is.
// A missing table or column fails the step.
void WidenColumnNullable(const QString& table, const QString& column, int length);
