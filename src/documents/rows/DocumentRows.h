#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QDateTime>
#include <QString>

// The documents row of every document and the writers of its state columns.
// Every statement runs on the calling thread's connection. The writers take
// part in the caller's transaction (the thread's nested transaction); those
// that change a state column and write its journal row do both or neither.
// The readers of one document use the thread's shared reading query and raise
// "Недействительный DocID (<id>)" when there is no such document.

// --- writers ---

// Inserts a documents row (keep status "WORK"; the kind and status as their
// codes, the flags as "Y"/"N"), every value bound, and returns the doc_id of
// that very row. Opens no transaction and writes no journal row: the caller
// writes "CREATEDOC" once the document's descriptor row and body are saved.
int CreateDocument(const QDateTime& docDate, TDocType kind, const QString& docNum, TDocStatus status,
                   bool docRead, bool userCreated);
// Moves the document to the status and journals "CHANGESTATUS" (p1 the old
// code, p2 the new one), also when the status stays the same.
void SetDocStatus(int docId, TDocStatus status);
// Moves the document to the keep status and journals "CHNGKEEPSTAT".
void SetDocKeepStatus(int docId, TDocKeepStatus keepStatus);
// Marks the document read or unread and journals "CHNGDOCREAD" (p1 "Y"/"N");
// nothing is written when the stored mark is already that one. A missing
// document raises and nothing is written.
void SetDocRead(int docId, bool read);
// Removes an abandoned new document: its rows of documents, of the descriptor
// tables and its file links, in one transaction. Stored files, links between
// documents, information rows and the journal stay.
void DeleteDocumentRows(int docId);

// --- readers ---

TDocState GetDocState(int docId);
QString GetDocTypeCode(int docId);
TDocType GetDocType(int docId);
QString GetDocStatusCode(int docId);
TDocStatus GetDocStatus(int docId);
QString GetDocKeepStatusCode(int docId);
TDocKeepStatus GetDocKeepStatus(int docId);
// The display text of the document's status (table doc_status); the
// DocID error also when the status has no row there.
QString GetDocStatusDescription(int docId);
// The display text of the kind (table doc_types); "-1" when it has no row.
QString GetDocTypeDescription(TDocType kind);
QString GetDocNum(int docId);
QDateTime GetDocDate(int docId);
// doc_code of the transit document (its current version first).
QString GetTranzitDocCode(int docId);
