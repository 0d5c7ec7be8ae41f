#pragma once

#include "updatelib/StoredTexts.h"
#include "updatelib/ZeltSqlStatements.h"

#include <QString>
#include <QStringList>

// Whether a category is as the catalog has it, asked by digests: the client
// and the server each write the category's row, its list columns and its
// filters as one canonical text (every value with its length in characters in
// front of it, NULL as "-", the rows in byte order) and compare their MD5
// digests, so that the catalog's texts need not travel to the server. A
// digest that differs only because the two sides count or order a text
// differently (the database not in UTF-8, characters beyond the Basic
// Multilingual Plane) makes a category that is as the catalog has it look
// different: it is written again, which changes nothing.

// One row "(n, code, row digest, columns digest, filters digest, groups)" of
// the values CategoriesDifferingSql compares, for the record whose list query
// (as it is written) is listQuery.
QString CategoryDigestRow(int n, const TXMLDoc_category_sql& record, const QString& listQuery);

// The select of the numbers n of those rows whose code has not exactly one
// category, or whose category's row, columns or filters have other digests,
// or which lack a right on the category that a group of the row has, in the
// order of n.
QString CategoriesDifferingSql(const QStringList& rows);

// The digest of the category as the record writes it (its row, list columns
// and filters, not its rights), for the record whose list query is listQuery.
QString CategoryDigest(const TXMLDoc_category_sql& record, const QString& listQuery);
// What the categories of the database hold, by code: the same digest of each,
// and as unwritten those whose list query is NULL, blanks or the marker.
TRowTexts ReadCategoryTexts();
