#pragma once

#include <QString>

// Widens an integer column to bigint, keeping its values, default and the
// views that use it. A column of any other type (bigint already), and a column
// the table does not have, is left alone; so is a missing table.
void RetypeIntegerColumnToBigint(const QString& table, const QString& column);
