#pragma once

// Registers in the page registry the document pages the editing subsystem
// itself provides (the file page "files"). Identifiers registered already are
// left as they are, so that installing twice warns of nothing.
void RegisterEditingPages();
