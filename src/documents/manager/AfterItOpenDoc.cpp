/*
 * Keeps one pending request to open a document behind a mutex, so that its id, its cancel flag and
 * the pending mark are written and read together even from different threads.
 */
#include "documents/manager/AfterItOpenDoc.h"

void TAfterItOpenDoc::AfterItOpenDoc(int DocId, bool DeleteDocIfCancel)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    FDocId = DocId;
    FDeleteDocIfCancel = DeleteDocIfCancel;
    FNecessaryOpenDoc = true;
}

void TAfterItOpenDoc::GetNextDocId(int& DocId, bool& DeleteDocIfCancel)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    DocId = FDocId;
    DeleteDocIfCancel = FDeleteDocIfCancel;
    // Only the mark is cleared; the id and flag keep their last values, so NecessaryOpenDoc has to
    // be asked first.
    FNecessaryOpenDoc = false;
}

bool TAfterItOpenDoc::NecessaryOpenDoc() const
{
    const std::lock_guard<std::mutex> guard(FMutex);
    return FNecessaryOpenDoc;
}

TAfterItOpenDoc& GetAfterItOpenDoc()
{
    static TAfterItOpenDoc holder;
    return holder;
}
