#pragma once

#include <QString>

// The document categories written from the statement catalog while some of
// its list queries are not written yet.
//
// A category whose list query the catalog holds is written whole, as
// UpdateDocCategoryByCode does. A category whose query is still the
// not-written-yet marker gets its row (made when missing, the marker then
// standing as its query), caption, parent, sort order and flags, its filters
// and its group rights; its stored query and, when the catalog lists no
// columns for it, its stored columns are kept, and the protocol says so. So
// that every category of the catalog exists by its code and the tree is whole.

// Writes the catalog category of that code; a code the catalog lacks raises
// "Категория с кодом "<code>" не найдена в файле описаний.".
void RebuildCatalogCategory(const QString& code);
// Writes every category of the catalog, in catalog order.
void RebuildAllCatalogCategories();
// RebuildCatalogCategory, unless the catalog has no category of that code:
// then nothing is written and the protocol says so.
void RebuildCatalogCategoryIfListed(const QString& code);
