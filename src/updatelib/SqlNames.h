#pragma once

#include <QString>

// Names of tables and columns that the update routines put into SQL text.

// The name unchanged when it is a plain SQL name ("order170", "VarValue",
// optionally after a schema: "public.control"); anything else (blanks, quotes,
// semicolons) raises EAssertionFailed, so that no text other than a name ends up
// where a name belongs.
QString SqlName(const QString& name);

// The text as an SQL string literal: between apostrophes, with apostrophes doubled.
QString SqlLiteral(const QString& text);
