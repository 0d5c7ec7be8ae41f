#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The description of the tax disclosure order's page ("GF652_1").
TPageDescription GF652Description();
// Registers "GF652_1".
void RegisterGF652Pages(TOrderEditorFactory& registry);
// The page's rules: the notices of the action read again when the reference
// or the request number is left, the lookups and the balance following the
// deponent, account and section, the security following the ISIN, and the
// checks of the rows, the balance, the security and the section.
const IPageRules& GF652PageRules();
