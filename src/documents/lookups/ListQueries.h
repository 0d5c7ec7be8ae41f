#pragma once

#include <QString>

// Rewriting of the document list's query texts. The list query aliases
// documents as d.

// The query with the read mark as an extra first column: after the first
// "select" (any letter case) and the character that follows it comes
// " d.doc_read as doc_read_ttt, " and then that character again, so that the
// column stands between blanks.
QString AddDocReadSortColumn(const QString& query);
// The query cut before its first "order by" (any letter case) and ordered by
// the field (the read-mark column d.doc_read_ttt sorts by d.doc_read), then by
// d.doc_id, both ascending or both descending:
// " <query> order by <field> <dir>,d.doc_id <dir>".
QString SetListOrderBy(const QString& query, const QString& field, bool ascending);
