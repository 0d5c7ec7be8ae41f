#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

#include <memory>
#include <vector>

class TDocumentCollection;

// One document of a batch (chosen for sending, exporting, receiving): its id,
// its kind and the name of the file an exporter wrote for it. The state
// properties read and write the database on every access, on the calling
// thread's connection.
class TDocumentItem
{
public:
    // A kind of dtUnknown is read from the database.
    TDocumentItem(TDocumentCollection* collection, int docId, TDocType kind);

    int DocId() const { return FDocId; }
    TDocType DocType() const { return FDocType; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    TDocStatus DocStatus() const;
    // Through SetDocStatus: journaled.
    void SetDocStatus(TDocStatus status);
    TDocKeepStatus DocKeepStatus() const;
    // Through SetDocKeepStatus: journaled.
    void SetDocKeepStatus(TDocKeepStatus keepStatus);
    TDocState DocState() const;
    int OrderDescId() const;
    // The order type code of the document's format.
    QString OrderCode() const;

    // Takes the other item's id and kind (not its file name).
    void Assign(const TDocumentItem& other);

    TDocumentCollection* Collection() const { return FCollection; }

private:
    TDocumentCollection* FCollection;
    int FDocId;
    TDocType FDocType;
    QString FFileName;
};

// A batch of documents, given by index in the order they were added.
class TDocumentCollection
{
public:
    TDocumentCollection() = default;
    TDocumentCollection(const TDocumentCollection&) = delete;
    TDocumentCollection& operator=(const TDocumentCollection&) = delete;

    // Adds an item for the document (a kind of dtUnknown is read from the database).
    TDocumentItem& Add(int docId, TDocType kind = dtUnknown);
    int Count() const { return int(FItems.size()); }
    TDocumentItem& Items(int index) const { return *FItems.at(size_t(index)); }
    TDocumentItem& operator[](int index) const { return Items(index); }
    void Clear() { FItems.clear(); }
    // Removes the item at the index; the later items move up.
    void Delete(int index)
    {
        FItems.at(size_t(index)); // an index outside the collection raises
        FItems.erase(FItems.begin() + index);
    }

private:
    std::vector<std::unique_ptr<TDocumentItem>> FItems;
};
