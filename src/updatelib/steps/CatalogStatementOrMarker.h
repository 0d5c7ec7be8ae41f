#pragma once

#include <QString>

// Stores the statement catalog's text of that id in SQLs, as
// UpdateDocSqlFromCatalog does. While the catalog holds only the marker of a
// text not written yet, the SQLs row is made to exist with the marker (a
// stored text is never replaced by it) and the protocol says so, so that the
// step goes on and the descriptor can be linked to the id.
void UpdateDocSqlFromCatalogOrMarker(const QString& sqlId);

// Writes the template catalog's template of that name and template version
// into XML_Templates, as TXmlTemplates::UpdateTemplate does. While the catalog
// holds only the marker, the row is made to exist with the marker and the
// catalog's XML version (a stored text is never replaced by it), so that
// descriptors can be bound to it; the protocol says so.
void UpdateCatalogTemplateOrMarker(const QString& name, int templateVersion);
