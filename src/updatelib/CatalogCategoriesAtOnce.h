#pragma once

#include "updatelib/ZeltSqlStatements.h"

#include <QString>

#include <vector>

// Several catalog categories written by one piece of PL/pgSQL, a statement for
// each table in place of a handful for each category: the server parses and
// plans a few statements however many categories there are.

// The codes of the categories and the names of the groups compare without
// regard to letter case, as citext columns (which the database has them in)
// compare them; the statements that write several categories at once compare
// them in lower case, which is the same only for citext columns. A select of
// true when both columns are citext.
QString CitextNamesSql();
// PL/pgSQL that raises unless CitextNamesSql holds (so that the statements one
// by one run in place of the piece).
QString CitextNamesCheckPlpgsql();

// True when the record can be written as one of several: its list query is
// written (not the marker) and it names the groups that may see it, so that
// writing it alone would raise nothing of its own and write no protocol line.
bool CategoryWritableAtOnce(const TXMLDoc_category_sql& record);

// True when no two of the codes are the same without regard to letter case
// and every one is plain ASCII (so that the client and the server's citext
// agree on which codes are the same).
bool CategoryCodesDistinct(const std::vector<TXMLDoc_category_sql>& records);

// PL/pgSQL statements that leave what writing each record alone, in the
// order given, leaves: a row made for every code that has none (in that
// order), caption, parent, sort order, list query and flags set, the list
// columns and filters replaced by the catalog's, the catalog's groups added
// to the rights (category by category, the groups in the order of s_groups).
// Raises (a text of its own) where a code names several rows, or the names
// are not in citext columns. The records
// must satisfy CategoryWritableAtOnce and CategoryCodesDistinct.
QString CategoriesAtOncePlpgsql(const std::vector<TXMLDoc_category_sql>& records);
