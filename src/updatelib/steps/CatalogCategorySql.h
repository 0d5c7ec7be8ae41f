#pragma once

#include <QString>

#include <functional>

class TDocCategory;

// Writes the list query that the statement catalog gives the category of that
// caption and parent caption into the editor's current category. While the
// catalog holds only the marker of a text not written yet, the stored query is
// kept and the protocol says so. A catalog without the category raises.
// True when the query was written.
bool WriteCatalogCategorySql(TDocCategory& category, const QString& caption, const QString& parentCaption);

// Finds the category by caption and parent caption and, when found, writes its
// catalog list query as above; a category that is not there is skipped.
// Answers whether it was found.
bool WriteCatalogCategorySqlIfFound(const QString& caption, const QString& parentCaption);

// CreateCategory, WriteCatalogCategorySql and then edit on the category found
// or made, as one piece that travels with the statements a step keeps
// (TDocCategory::EditCreated: edit calls only the operations on the current
// category). Afterwards no category is current.
void EditCreatedWithCatalogSql(TDocCategory& category, const QString& caption, const QString& parentCaption,
                               const QString& sqlStr, const QString& docType, int sortOrder,
                               const std::function<void()>& edit = {});

// The catalog's list query of the category when WriteCatalogCategorySql would
// write it without a protocol line; empty when it would write a line, or when
// the catalog raises (WriteCatalogCategorySql then does what it does).
QString PlainCatalogCategorySql(const QString& caption, const QString& parentCaption);

// WriteCatalogCategorySqlIfFound, then, when found, thenEdit on the category
// (which may call only the operations on the current category that
// TDocCategory::EditIfFound allows). Where the catalog's query is plain, the
// lookup and the writes travel with the statements a step keeps.
void WriteCatalogCategorySqlWhereFound(const QString& caption, const QString& parentCaption,
                                       const std::function<void(TDocCategory&)>& thenEdit = {});

// SetCategorySql with the catalog's list query of that category: a category
// that is not there raises "Категория "<caption>/<parent caption>" не
// найдена."; while the catalog holds only the marker, the stored query is kept.
void SetCategorySqlFromCatalog(const QString& caption, const QString& parentCaption);
