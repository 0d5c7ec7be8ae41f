#pragma once

#include <QString>

#include <functional>
#include <optional>

// The SQL text with its string literals, quoted names and comments each made
// one blank, so that what they hold is no syntax; found in one pass over the
// text (the engine asks it of every statement it sends). A literal that is not
// closed ends at the last doubled quote it holds, or is no literal.
QString PlainSqlText(const QString& sql);

// For a text in ASCII: whether visit(before, name) holds for every name
// followed by "(" (blanks between them allowed), in order; before is the word
// in front of the name, lower case, where only blanks part them, else empty.
// These are the matches of "(\b\w+\s+)?\b([\w.]+)\s*\(" found by hand, before
// as its first group trimmed and made lower case, the name its second group.
// Nothing for a text beyond ASCII.
std::optional<bool> EachNameBeforeParenthesis(const QString& s,
                                              const std::function<bool(const QString& before, QStringView name)>& visit);
