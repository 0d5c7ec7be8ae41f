/*
 * Keeps file paths and their journal ids in two parallel containers, so Add, Delete and Clear
 * change both together and one index serves both.
 */
#include "exchange/receivers/ImportFileList.h"

#include "core/Exceptions.h"

void TFileList::Add(const QString& path)
{
    m_paths << path;
    m_ids.emplace_back();
}

void TFileList::Delete(int index)
{
    m_paths.removeAt(index);
    m_ids.erase(m_ids.begin() + index);
}

void TFileList::Clear()
{
    m_paths.clear();
    m_ids.clear();
    PackageID = 0;
}

TIDs& TFileList::IDs(int index)
{
    // An index outside the list makes at() throw; an empty slot gets zeroed ids here, and HasIDs
    // is true from then on.
    std::unique_ptr<TIDs>& ids = m_ids.at(size_t(index));
    if (!ids)
        ids = std::make_unique<TIDs>();
    return *ids;
}

const TIDs& TFileList::RecordedIDs(int index) const
{
    if (index < 0 || index >= Count() || !m_ids[size_t(index)])
        throw Exception(QStringLiteral("FileList.GetFileID"));
    return *m_ids[size_t(index)];
}

int TFileList::GetFileID(int index) const
{
    return RecordedIDs(index).FileID;
}

int TFileList::GetImpFileID(int index) const
{
    return RecordedIDs(index).ImpFileID;
}
