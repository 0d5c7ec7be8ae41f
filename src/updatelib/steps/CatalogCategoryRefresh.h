#pragma once

#include <QString>
#include <QStringList>

// Refreshing document categories from the statement catalog by their code, as
// the steps from 109 on do after they register new document kinds.

// True when the statement catalog describes a category of that code.
bool CatalogHasDocCategory(const QString& code);

// Writes the catalog's category of that code into the database (row, columns,
// filters, rights: UpdateDocCategoryByCode). A code the catalog does not
// describe, and a category whose list query the catalog holds only as the
// marker of a text not written yet, are left as they are and the protocol
// says so; any other failure fails the step.
void RefreshDocCategoryFromCatalog(const QString& code);

// RefreshDocCategoryFromCatalog of each code, in the order given.
void RefreshDocCategoriesFromCatalog(const QStringList& codes);
