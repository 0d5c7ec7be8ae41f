#pragma once

#include <QString>

// The update's scripts ask the catalog whether a column exists through the
// standard view information_schema.columns, which the server plans and runs
// several times slower than a query of its own catalog. In the code of DO
// blocks (never in a literal, a comment, a function's body or any text that
// stays in the database) every use of that view becomes a query of the
// catalog that gives the same rows with the columns the scripts read
// (catalog, schema, table and column name, position, default, nullability,
// data type, character length, numeric precision and scale, type name), as
// the same types. A block that names another column of the view keeps the
// view. The text comes back unchanged when there is nothing to replace.
QString WithLeanCatalogViews(const QString& sql);
