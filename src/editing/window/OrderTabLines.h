#pragma once

#include "documents/codes/ZeltUtils.h"

#include <memory>

class TDataSource;
class TKVBBatchQuery;

// The code lists an order keeps beside its body (account types, section
// types, depositors, accounts, sections, depositories): rows of table
// o84_tabs, one list a tab type. The lines are read once, one list at a time
// is shown in the list dialog through a filter, and every list is written with
// the page. Pages of any base hold one.
class TOrderTabLines
{
public:
    TOrderTabLines();
    ~TOrderTabLines();

    TKVBBatchQuery& Lines() const { return *FLines; }
    TDataSource& Source() const { return *FSource; }

    // Reads the document's lines, read-only in a read-only document; lines
    // read already are kept.
    void Open(int docId, bool readOnly);
    // Lets the user edit the document's list of the type; whether the list
    // changed.
    bool Edit(int docId, TTabType tabType, bool readOnly);
    // Every line of the type goes with the next save (read first when it was
    // not).
    void DeleteAll(int docId, TTabType tabType);
    // The lines of every list are written (the filter dropped first).
    void Save();
    // The lines' pending changes are dropped.
    void Cancel();
    void Close();
    // A line changed and not yet written.
    bool HasUnsaved() const;

private:
    std::unique_ptr<TKVBBatchQuery> FLines;
    std::unique_ptr<TDataSource> FSource;
};
