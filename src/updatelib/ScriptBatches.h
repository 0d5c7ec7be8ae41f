#pragma once

#include <QString>

#include <functional>

// Splits a script at "go" separators and hands each batch to execute, in order.
//
// A separator is the two letters "go" in any case that are not part of a word:
// the character before them is not a letter, a digit, "_" or "[", the one after
// them not a letter, a digit, "_" or "]" (the start and the end of the text
// count as non-word characters). A batch is everything between two separators,
// line breaks included, and is handed over unchanged, also when it holds only
// blanks. Whatever follows the last separator is run only when it holds more
// than blanks.
//
// When execute throws an Exception and more than blanks are left, the failed
// batch, its separator and the next piece are tried again as one batch (this
// recovers from a "go" inside a string or a comment). When nothing is left, it
// raises EUpdateSqlError "Ошибка: <message>" with the failure's SQLSTATE.
void ForEachScriptBatch(const QString& script, const std::function<void(const QString& batch)>& execute);
