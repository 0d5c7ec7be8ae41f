#pragma once

// The encumbrance types of owner lists and transit documents (ol_block_type,
// block_type) and the counter "OL_BLOCK_TYPE_ID" of their ids.

// The counter, then the owner-list encumbrance details moved out of ol_blocked
// into ol_block_type (when that table is new), the columns of the persons'
// documents and of the registrar's statements, and block_type.
void InstallEncumbranceTypes();

// Both tables in the database's own schema: a table that exists only under
// another schema is made here with its rows and the other one dropped.
void MoveEncumbranceTypesToOwnSchema();

// The counter continues after the highest id of either table (0 when both are
// empty), whatever it held, and carries its caption.
void SetEncumbranceTypeCounter();
