#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The rows of a statement with bound parameters (:P0, :P1 ...) on the
// thread's connection, each as its values in column order (NULL: invalid).
// Integer values are bound as integers, everything else as text.
using TSqlRows = QList<QVariantList>;
TSqlRows SelectRows(const QString& sql, const QVariantList& params = {});
// The first value of the first row; NULL without a row.
QVariant SelectValue(const QString& sql, const QVariantList& params = {});
// Runs the statement with its bound parameters.
void ExecuteBound(const QString& sql, const QVariantList& params = {});
