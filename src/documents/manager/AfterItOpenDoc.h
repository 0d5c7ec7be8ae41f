#pragma once

#include <mutex>

// The one request to open a document as soon as the current viewing window
// has closed: a later request replaces a pending one, and the viewer takes
// the request when its window has closed.
class TAfterItOpenDoc
{
public:
    // Asks for the document to be opened next; with deleteDocIfCancel it is
    // opened as modified and removed when its editing is cancelled.
    void AfterItOpenDoc(int DocId, bool DeleteDocIfCancel);
    // Hands out the pending request and clears it.
    void GetNextDocId(int& DocId, bool& DeleteDocIfCancel);
    // True while a request is pending.
    bool NecessaryOpenDoc() const;

private:
    mutable std::mutex FMutex;
    int FDocId = 0;
    bool FDeleteDocIfCancel = false;
    bool FNecessaryOpenDoc = false;
};

// The program's one holder.
TAfterItOpenDoc& GetAfterItOpenDoc();
