#pragma once

#include <QString>

#include <memory>

class TfrmCustomList;
class TIndexList;
class TKVBBatchQuery;

// The rows of a document that a page shows in a list frame beside its body
// (an order's securities lines, its basis documents): read with the body,
// written after it, cancelled and closed with it, and counted as a change
// while the frame or the rows hold one. New rows take the document's id from
// the list's keys.
class TPageRowList
{
public:
    // The frame must outlive the list; the statement selects the rows by ":doc_id".
    TPageRowList(TfrmCustomList& frame, const QString& name, const QString& keyFields, const QString& statement);
    ~TPageRowList();

    // The document's rows read, read-only with the document, and given to the frame.
    void Open(int docId, bool readOnly);
    // After the body: the rows written.
    void Save();
    void Cancel();
    void Close();
    bool Modified() const;

    TKVBBatchQuery& Rows() const { return *FRows; }

private:
    TfrmCustomList& FFrame;
    const QString FStatement;
    std::unique_ptr<TKVBBatchQuery> FRows;
    std::unique_ptr<TIndexList> FKeys;
};
