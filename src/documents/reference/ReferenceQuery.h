#pragma once

#include <QString>
#include <QVariant>

// The reading shared by the reference lookups.

// The first column of the statement's first row as trimmed text, on the
// calling thread's shared reading query; empty when there is no row. exists,
// when given, tells whether there was a row.
QString FirstText(const QString& sql, const QVariantList& values, bool* exists = nullptr);
// True when the statement returns a row, on the shared reading query.
bool HasRow(const QString& sql, const QVariantList& values);
