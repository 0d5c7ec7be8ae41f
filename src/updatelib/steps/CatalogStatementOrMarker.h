#pragma once

#include <QString>

// Stores the statement catalog's text of that id in SQLs, as
// UpdateDocSqlFromCatalog does. While the catalog holds only the marker of a
// text not written yet, the SQLs row is made to exist with the marker (a
// stored text is never replaced by it) and the protocol says so, so that the
// step goes on and the descriptor can be linked to the id.
void UpdateDocSqlFromCatalogOrMarker(const QString& sqlId);
