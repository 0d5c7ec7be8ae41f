/*
 * Holds a batch of documents as items that keep the id, the kind and a file name, and passes each
 * state property on to the free lookup and row functions, so a status read here is the stored one
 * and not a cached copy.
 */
#include "documents/rows/DocumentCollection.h"

#include "documents/lookups/DocFormatLookups.h"
#include "documents/rows/DocumentRows.h"

TDocumentItem::TDocumentItem(TDocumentCollection* collection, int docId, TDocType kind)
    : FCollection(collection), FDocId(docId), FDocType(kind == dtUnknown ? GetDocType(docId) : kind)
{
}

TDocStatus TDocumentItem::DocStatus() const
{
    return GetDocStatus(FDocId);
}

void TDocumentItem::SetDocStatus(TDocStatus status)
{
    ::SetDocStatus(FDocId, status);
}

TDocKeepStatus TDocumentItem::DocKeepStatus() const
{
    return GetDocKeepStatus(FDocId);
}

void TDocumentItem::SetDocKeepStatus(TDocKeepStatus keepStatus)
{
    ::SetDocKeepStatus(FDocId, keepStatus);
}

TDocState TDocumentItem::DocState() const
{
    return GetDocState(FDocId);
}

int TDocumentItem::OrderDescId() const
{
    return GetOrderDescId(FDocId);
}

QString TDocumentItem::OrderCode() const
{
    return GetOrderTypeId(FDocId);
}

void TDocumentItem::Assign(const TDocumentItem& other)
{
    FDocId = other.FDocId;
    FDocType = other.FDocType;
}

TDocumentItem& TDocumentCollection::Add(int docId, TDocType kind)
{
    // Each item is allocated on its own, so the returned reference stays valid when the vector
    // grows; it ends with Clear or with the item's Delete.
    FItems.push_back(std::make_unique<TDocumentItem>(this, docId, kind));
    return *FItems.back();
}
