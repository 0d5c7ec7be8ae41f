#pragma once

#include "updatelib/steps/FormatVersionCopies.h" // InsertOrKeep

#include <QString>

// The row writers of the registrations of versions 102 to 107. "Keep" writers
// insert and leave a row that is there (same key) as it is; "upsert" writers
// insert or, on the key, give the existing row the named columns again. Text
// values are quoted here; callers pass plain texts.

// An order code with its periods and its use flag ("Y" or "N"); with
// updateName an existing code gets the name, else it is kept as it is.
void AddOrderCodeRow(const QString& orderTypeId, const QString& name, const QString& docType, int period,
                     int hdeDefPeriod, int hdeMaxPeriod, bool updateName, const QString& inUse = QStringLiteral("Y"));

// The descriptor as the repository registers its messages (template -1, no
// print form, editor version 1, active, xml template -1, no schema); a null
// body table is stored as NULL, an empty one as an empty text. With updateBodyTable an existing descriptor
// gets the body table, else it is kept.
void AddRepozitStyleDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable,
                               bool updateBodyTable);

// The document version of the descriptor under the schema (kept when there).
void AddDocVersion(int docVersionId, int orderDescId, int xmlSchemaId);

// A page of the descriptor's edit window for the document version (-1: any).
void AddOrderViewRow(int orderDescId, const QString& editorUid, int pageNumber, int docVersionId);

// An XML template by name and template version, unless one is there: that one
// is kept as it is (StoreXmlTemplate of RegistrationPatterns.h gives it the
// text instead); text "" is stored as an empty text.
void AddXmlTemplateRow(const QString& name, const QString& text, int templateVersion, const QString& xmlVersion);

// A document status (filtered 1), kept when there.
void AddDocStatusRow(const QString& status, const QString& description);

// A relation type between documents, kept when there.
void AddRelationType(const QString& relationType, const QString& description);

// A counter of today's date starting at 0, unless a row of that counter id is
// there, whatever its date; with updateSystem an existing one is marked system
// 'Y', else kept. period may be empty (not written).
void AddCounterRow(const QString& counterId, const QString& system, const QString& caption, const QString& period,
                   bool updateSystem);

