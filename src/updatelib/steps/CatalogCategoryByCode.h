#pragma once

#include <QString>

// UpdateDocCategoryByCode, except that a category whose list query the
// statement catalog does not carry yet is only made to exist (a bare row with
// its code, as AddDocCategoryByCode makes it): the category keeps what it has
// and the protocol says so. A code the catalog lacks raises as before.
void UpdateDocCategoryByCodeIfWritten(const QString& code);
