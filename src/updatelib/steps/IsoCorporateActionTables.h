#pragma once

// The ISO 20022 corporate-action tables (script UPDATE_4045): the instructions
// table under its right name with its new columns, the transit tables of
// notifications and instructions, the document version of an order, the
// indexes on the message kinds, and the widened template-name and information
// columns. Every part is guarded, so versions 135.2 and 136 both run it.
void RunIsoCorporateActionScript();
