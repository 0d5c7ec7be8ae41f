#pragma once

class QString;

// A new current version of a transit document, made from the current version
// of a source document: the version row (with originator and recipient
// exchanged when asked, mail address and type cleared, stored at the
// depository), the agreement row with a copy of its file, and the detail rows
// of the agreement's kind. When source and target are one document the old
// version is retired. Opens no transaction: the caller runs it inside its own.
// Answers the new tranzit_doc_id, given by the version's own insert. A source
// without one current version raises.
int NewTranzitVersion(int SourceDocId, int TargetDocId, bool SwapSides);

// Copies the rows of the table that belong to one transit version into
// another, every column but tranzit_doc_id and licence_id (which the database
// gives).
void CopyTranzitRows(const QString& tableName, int oldTranzitDocId, int newTranzitDocId);
