#pragma once

#include <QString>

#include <initializer_list>

// What the version steps of 31 to 41 repeat when they register a new format of
// an order: the print form, the descriptor, the settings copied from the older
// format, the field checks stored as SQL texts, and the templates and texts that
// this build does not carry yet.

// Announces the print form (rpt_templates) unless it is there; the closing step
// loads its file.
void AnnouncePrintForm(int printFormId);

// Inserts the descriptor, inactive, unless the id is taken (an existing one is
// kept as it is).
void InsertInactiveOrderDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int templateId,
                                   int printFormId);

// The new format's descriptor gets the pages, SQL links and checks of the older
// one, and its copied edit page the new format's editor id.
void RegisterNewFormatVersion(int source, int dest, const QString& oldEditorUid, const QString& newEditorUid);

// Links the SQL text to the descriptor unless that very link (descriptor, type,
// number and text id: the key of the links) is there.
void LinkSqlUnlessPresent(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The links of the descriptors fromId..toId to oldSqlId point at newSqlId. A
// link that a repeated run brought back beside its moved twin goes, so that
// the move never meets a duplicate.
void MoveSqlLinks(const QString& newSqlId, const QString& oldSqlId, int fromId, int toId);

// The descriptor's links of that type point at newSqlId, whatever text they
// named (a twin already pointing there is kept and the other goes).
void MoveSqlLinksOfType(int orderDescId, const QString& sqlType, const QString& newSqlId);

// Stores the check's SQL text and links it to each descriptor as 'CH2' with
// that number.
void AddCh2Check(const QString& sqlId, const QString& sql, const QString& description, std::initializer_list<int> descs,
                 int num);

// The descriptor's links to oldSqlId now point at newSqlId, whose text is
// stored first (a text not written yet only fills a gap).
void ReplaceLinkedSql(int orderDescId, const QString& oldSqlId, const QString& newSqlId, const QString& text);

// The marker of a stored text this build does not write yet.
QString NotWrittenText();
