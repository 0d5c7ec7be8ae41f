#pragma once

#include <QString>

// The SQL text with its string literals, quoted names and comments each made
// one blank: the text SqlWithoutQuotes gives, found in one pass over the text
// (the engine asks it of every statement it sends). A literal that is not
// closed ends, as there, at the last doubled quote it holds, or is no literal.
QString PlainSqlText(const QString& sql);
