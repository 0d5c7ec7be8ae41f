#pragma once

#include <QString>

// Categories that the version steps before the code model write by their
// fixed ids, and the deletes of the caption model.

// Inserts the category under its fixed id, or, when the id is taken, rewrites
// its parent, caption, list query, sort order and document type. A parent of
// 0 or less makes it a root. The id sequence is moved past the highest id, so
// that categories added later without an id never collide with it.
void UpsertFixedDocCategory(int id, int parentId, const QString& caption, const QString& sql, int sortOrder,
                            const QString& docType);

// Adds a list column of a category; one it already has is kept as it is.
void AddListColumn(int categoryId, const QString& fieldName, const QString& columnName, const QString& sortColumn);

// Gives the category exactly these list filters, in this order.
void ReplaceFilters(int categoryId, const QStringList& mnemonics);

// The caption model's delete of a category: its children first (each with its
// own), then its list columns, filters, the rights on it where the database
// has them, and the row. Nothing happens when no category has that caption
// (a root one when parentCaption is empty).
void DeleteCaptionCategory(const QString& caption, const QString& parentCaption);
// The same, of the category with that id.
void DeleteCaptionCategoryById(int id);

// A transit category under its fixed id: the transit list query with the
// condition (after "where d.doc_type='TRANZIT' and "), document type TRANZIT,
// and the seven transit list columns.
void UpsertTransitCategory(int id, int parentId, const QString& caption, int sortOrder, const QString& condition,
                           bool withAgreement = false);

// Deletes the category with that caption (a root one when parentCaption is
// empty) in the model the database is in: the caption model's delete while
// doc_categories still links parents by id, the code model's otherwise.
void DeleteDocCategoryByCaptionInAnyModel(const QString& caption, const QString& parentCaption);
// The same, by id.
void DeleteDocCategoryByIdInAnyModel(int id);
