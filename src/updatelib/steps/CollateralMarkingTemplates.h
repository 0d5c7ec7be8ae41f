#pragma once

// The templates of order 18/MARK format 2 (collateral marking by delivery
// account and rule), written by version 124.1 and again by version 126.

// "MF18M" and "MARKUP18M" version 2 (XML version "2"), each inserted or given
// its text again (an existing "MARKUP18M" loses its SQL id); "MF18M" bound to
// descriptor 521.
void WriteCollateralMarkingTemplates();
