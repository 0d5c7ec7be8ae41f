#pragma once

#include "editing/window/PageDescription.h"

// The descriptions of the registrar's owner-list pages, the second version a
// delta over the first.
TPageDescription RegisterOfShareholdersDescription(const QString& id);

// Registers "pg_RegisterOfShareholders" and "pg_RegisterOfShareholders2" once.
void RegisterOwnerListPages();
