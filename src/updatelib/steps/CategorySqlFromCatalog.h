#pragma once

#include <QString>

class TDocCategory;

// Gives the category the list query that the statement catalog holds for that
// caption under that parent caption. While the catalog has only the marker of a
// text not written yet (or no record), the category keeps its query and the
// protocol says so. True when the query was written.
bool UpdateCategorySqlFromCatalog(TDocCategory& category, const QString& caption, const QString& parentCaption);
