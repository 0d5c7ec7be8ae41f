#pragma once

// The registrar documents that travel as transit documents (transfer
// instruction 4RESTR01, information request 4RESTR02 and the registrar's
// reports 5RESTR03 to 4RESTR08): their tables, reference values, descriptors
// 88 to 95, templates, SQL texts, checks, print forms, categories, statuses
// and the transit participants. Run by version 41.
void RegisterRegistrarDocuments();
