#pragma once

#include <QString>
#include <QStringList>

// Row writers shared by the registration sets of versions 25 to 41. Each one
// can run again and leave the same rows: a row that is there is kept (or, for
// the upserts, given the text again), whether or not the table has a key that
// would refuse the duplicate. Text values are quoted here; callers pass plain
// texts.

// Inserts the row unless a row with the same values in the first keyCount
// columns exists. Values are SQL literals (SqlLiteral, numbers, null).
void InsertRowUnlessPresent(const QString& table, const QStringList& columns, const QStringList& literals,
                            int keyCount);

// Stores the SQL text under its id in SQLs: a new row with the text, the
// description and an empty SEC_ID, or an existing row given the text (and the
// description, when one is given). The marker @NOT_WRITTEN_YET@ of a text
// not written yet only fills a gap: it never replaces a stored text, and the
// protocol says so.
void UpsertSqlText(const QString& sqlId, const QString& text, const QString& description = QString());

// Adds the page of the descriptor's edit window unless the descriptor has it.
void AddOrderPage(int orderDescId, const QString& editorUid, int pageNumber);

// Gives the descriptor's page oldUid the uid newUid; when the descriptor
// already has newUid (a repeated run after the pages were copied again), the
// page oldUid goes instead, so the descriptor keeps one page.
void RenameOrderPage(int orderDescId, const QString& oldUid, const QString& newUid);

// Stores the XML template by name and template version: an existing row gets
// the text (and the SQL id, when one is given), else a new row is inserted.
void UpsertXmlTemplate(const QString& name, const QString& text, int version, const QString& sqlId = QString());

// UpsertXmlTemplate, except that the marker of a template not written yet only
// fills a gap: it never replaces a stored text.
void UpsertTemplateIfWritten(const QString& name, const QString& text, int version);

// Adds the order code unless it is there; with updateName an existing code gets
// the name.
void AddOrderCode(const QString& orderTypeId, const QString& name, int period, const QString& docType,
                  bool updateName);
