#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The tables of a fixed-format repository message's rows. Every one of them
// carries the owning document in doc_id.

// A table holding several rows of a document, each keyed by its own integer
// column that a counter numbers.
struct TRpzDetailDocTableInfoRec
{
    QString Table;
    QString KeyField;
    QString CounterName;
};

// Every table of such a document, in the order its rows are deleted.
const QStringList& RpzDocTables();
// The tables holding at most one row of a document.
const QStringList& RpzSingleRowTables();
// The tables holding several rows of a document.
const std::vector<TRpzDetailDocTableInfoRec>& RpzDetailTables();
