#pragma once

#include <QString>

// Bringing a text column to a set length without losing what it holds.

// Makes the varchar column `length` long: a shorter one is widened; a longer
// one is narrowed only when every value fits. When some do not, the column
// keeps its length, nothing is cut, and the protocol gets a warning naming the
// rows (by keyColumn) whose value is too long. A missing table or column, or a
// column without a declared length, is left alone. Answers whether the column
// now has that length.
bool SetTextColumnLengthKeepingValues(const QString& table, const QString& column, int length,
                                      const QString& keyColumn);
