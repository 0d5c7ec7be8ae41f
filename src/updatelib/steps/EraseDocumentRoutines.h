#pragma once

// Erasing a document for good (version 130): the right ERASEDOC and the
// procedures p_erase_document (document id) and p_delete_record_cascade
// (table, key column, key value), which delete the document and every row that
// refers to it through foreign keys, children first.

// Adds the right ERASEDOC under the administration actions, after the last of
// them, unless a right of that code exists in any letter case.
void InstallEraseDocumentRight();

// Creates both procedures again (each dropped first when it exists).
void CreateEraseDocumentProcedures();
