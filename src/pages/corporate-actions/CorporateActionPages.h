#pragma once

// Registers in the page registry the pages of the corporate actions' orders.
// Identifiers registered already are left as they are, so that installing
// twice warns of nothing.
void RegisterCorporateActionPages();
