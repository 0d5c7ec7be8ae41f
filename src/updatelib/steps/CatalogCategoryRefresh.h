#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// Refreshing document categories from the statement catalog by their code, as
// the steps from 109 on do after they register new document kinds.

// True when the statement catalog describes a category of that code.
bool CatalogHasDocCategory(const QString& code);

// Writes the catalog's category of that code into the database: row, caption,
// parent, sort order, flags, columns, filters and rights, and its list query
// once the catalog holds it written. Until then the stored query is kept (a
// new row takes the marker of a text not written yet), and so are the stored
// columns when the catalog lists none; the protocol says so
// (TSQLStatements::UpdateDocCategoryKeepingUnwrittenQuery).
//
// A code the catalog does not describe is left as it is and the protocol says
// so. The trade repository's categories (RPZDocFlow, rpzRegistryContracts,
// rpzDocs, rpzMessages, rpzExtracts), which the catalog no longer describes,
// are made to exist so that rights can be linked to them: the category of the
// caption version 102 gave it takes the code when it has none, else a new one
// is made under its root, its list query the marker of a text not written yet.
// Any other failure fails the step.
void RefreshDocCategoryFromCatalog(const QString& code);

// RefreshDocCategoryFromCatalog of each code, in the order given; the codes
// the catalog describes that come together are written together.
void RefreshDocCategoriesFromCatalog(const QStringList& codes);
void RefreshDocCategoriesFromCatalog(std::initializer_list<const char*> codes);

// RefreshDocCategoryFromCatalog of every category of the catalog, in catalog
// order, so that every one of them exists by its code and the tree is whole.
void RefreshAllDocCategoriesFromCatalog();
