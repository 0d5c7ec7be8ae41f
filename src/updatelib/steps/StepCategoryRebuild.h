#pragma once

#include <QString>

// Rebuilds a document category of a version step from the statement catalog
// by its code. While the catalog the library carries does not describe the
// category with a written list query, the category is left as the database
// has it and the protocol says so. The trade repository's categories
// (RPZDocFlow, rpzRegistryContracts, rpzDocs, rpzMessages, rpzExtracts), which
// the catalog no longer describes, are made to exist so that rights can be
// linked to them: the category of the caption version 102 gave it takes the
// code when it has none, else a new one is made under its root, its list
// query the marker of a text not written yet.
void RebuildStepCategory(const QString& code);
