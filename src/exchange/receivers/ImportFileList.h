#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The journal ids of one unpacked file: its files row and its imp_files row.
struct TIDs {
    int FileID = 0;
    int ImpFileID = 0;
};

// The unpacked files of one received package as full paths, in the order of
// the package's archive (nothing sorts them), each with its journal ids once
// recorded, and the package's imp_packages id.
class TFileList
{
public:
    int Count() const { return int(m_paths.size()); }
    const QString& operator[](int index) const { return m_paths[index]; }
    const QStringList& Paths() const { return m_paths; }
    void Add(const QString& path);
    void Set(int index, const QString& path) { m_paths[index] = path; }
    // Removes the entry with its ids.
    void Delete(int index);
    void Clear();
    // The entry's ids, created on first use.
    TIDs& IDs(int index);
    // The entry's ids were recorded.
    bool HasIDs(int index) const { return index >= 0 && index < Count() && m_ids[size_t(index)] != nullptr; }
    // The entry's ids; an entry without ids raises "FileList.GetFileID" (both).
    int GetFileID(int index) const;
    int GetImpFileID(int index) const;

    int PackageID = 0;

private:
    const TIDs& RecordedIDs(int index) const;

    QStringList m_paths;
    std::vector<std::unique_ptr<TIDs>> m_ids;
};

// A document imported in the current receive run, for the post-processors.
struct TProcessedDocBase {
    TProcessedDocBase(int docId, int impFileId) : DocID(docId), ImpFileID(impFileId) {}
    int DocID;
    TDocType DocType = dtUnknown;
    int ImpFileID;
};

// Orders processed documents by their import-journal file id, ascending.
struct TProcessedDocComparer {
    bool operator()(const TProcessedDocBase& a, const TProcessedDocBase& b) const { return a.ImpFileID < b.ImpFileID; }
};
