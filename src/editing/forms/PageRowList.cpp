/*
 * Ties a batch query to the list frame that shows its rows. Open() reads the rows of one document
 * and hands them to the frame, the edits gather in the query, and Save() or Cancel() settles them
 * and clears the frame's modified mark. All but Open() may be called while the query is closed.
 */
#include "editing/forms/PageRowList.h"

#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CustomList.h"

TPageRowList::TPageRowList(TfrmCustomList& frame, const QString& name, const QString& keyFields,
                           const QString& statement)
    : FFrame(frame)
    , FStatement(statement)
    , FRows(std::make_unique<TKVBBatchQuery>())
    , FKeys(std::make_unique<TIndexList>())
{
    FRows->SetName(name);
    FRows->SetKeyFields(keyFields);
    FFrame.SetIndexList(FKeys.get());
}

TPageRowList::~TPageRowList() = default;

void TPageRowList::Open(int docId, bool readOnly)
{
    TKVBBatchQuery& q = *FRows;
    q.Close();
    q.SetConnection(ThreadDU().prior());
    q.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    q.SetSQLText(FStatement);
    q.ParamByName(QStringLiteral("doc_id")).Value = docId;
    q.Open();
    // The same id that filters the rows becomes the key value, so it has to be set again for each
    // document.
    FKeys->SetIndex(QStringLiteral("doc_id"), docId);
    FFrame.SetDataSet(&q);
    FFrame.SetReadOnly(readOnly);
}

void TPageRowList::Save()
{
    if (FRows->Active())
        FRows->UpdateBatch();
    FFrame.SetModified(false);
}

void TPageRowList::Cancel()
{
    if (FRows->Active()) {
        FRows->Cancel();
        FRows->CancelBatch();
    }
    FFrame.SetModified(false);
}

void TPageRowList::Close()
{
    if (FRows->Active())
        FRows->Close();
}

bool TPageRowList::Modified() const
{
    return FFrame.Modified() || (FRows->Active() && FRows->HasPendingChanges());
}
