/*
 * Collects temporary paths under keys and removes them from disk when their key is done. Each key
 * has one line whose paths are joined with "|"; registering appends to that line, and deleting
 * takes the line out and splits it again. The free functions work on one process-wide list, with
 * one mutex guarding its creation and another inside the list guarding its lines.
 */
#include "xml/GarbageFileList.h"

#include "core/files/FileUtils.h"

#include <QFile>

#include <memory>

#include <sys/stat.h>

namespace {

const QString EmptyKey = QStringLiteral("~~!!~~");

std::mutex g_listMutex;
std::unique_ptr<TGarbageFileList> g_list;

TGarbageFileList& EnsureList()
{
    // The list is never replaced once made, so the reference stays usable after this lock is
    // released.
    std::lock_guard<std::mutex> lock(g_listMutex);
    if (!g_list)
        g_list = std::make_unique<TGarbageFileList>();
    return *g_list;
}

QString StoredKey(const QString& key)
{
    return key.isEmpty() ? EmptyKey : key;
}

// A folder (not a link to one) goes with its contents; anything else is one file or link.
void DeletePath(const QString& path)
{
    struct stat st;
    // lstat looks at the link itself, so a link to a folder is not taken for a folder and its
    // target's contents stay. A path that no longer exists ends here.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        DeleteFileQuiet(path);
    else
        DeleteFileSafe(path);
}

} // namespace

int TGarbageFileList::IndexOfKey(const QString& key) const
{
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TGarbageFileList::Add(const QString& fileName, const QString& keyString)
{
    const QString key = StoredKey(keyString);
    std::lock_guard<std::mutex> lock(FMutex);
    const int index = IndexOfKey(key);
    if (index >= 0) {
        // "/tmp/a" followed by "/tmp/b" under one key gives "/tmp/a|/tmp/b". An empty path adds
        // just a separator, which DeletePaths skips.
        FLines[size_t(index)].second += QLatin1Char('|') + fileName;
        return index;
    }
    if (fileName.isEmpty())
        return -1; // an empty value makes no line
    FLines.emplace_back(key, fileName);
    return int(FLines.size()) - 1;
}

void TGarbageFileList::Delete(const QString& keyString)
{
    // Lines are moved out under the lock and their files deleted after it is released, so slow
    // disk work does not hold up other threads.
    std::vector<TLine> taken;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // An empty key means every line here, whereas Add files it under "~~!!~~"; that line alone
        // is deleted by passing its stored key.
        if (keyString.isEmpty()) {
            // The most recently created key goes first; within a line the paths keep their order
            // of registration.
            taken.assign(FLines.rbegin(), FLines.rend());
            FLines.clear();
        } else if (const int index = IndexOfKey(keyString); index >= 0) {
            taken.push_back(FLines[size_t(index)]);
            FLines.erase(FLines.begin() + index);
        }
    }
    for (const TLine& line : taken)
        DeletePaths(line.second);
}

QStringList TGarbageFileList::Lines() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    QStringList lines;
    for (const TLine& line : FLines)
        lines << line.first + QLatin1Char('=') + line.second;
    return lines;
}

void TGarbageFileList::DeletePaths(const QString& value)
{
    for (const QString& path : value.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        DeletePath(path);
}

void DeleteFileSafe(const QString& fileName)
{
    ForceDeleteFile(fileName);
}

void AddGarbageFile(const QString& fileName, const QString& key)
{
    EnsureList().Add(fileName, key);
}

void DeleteGarbageFiles(const QString& key)
{
    if (TGarbageFileList* list = GarbageFileList())
        list->Delete(key);
}

void ReplaceGarbageFile(const QString& fileName, const QString& key)
{
    TGarbageFileList& list = EnsureList();
    DeleteFileSafe(fileName);
    list.Add(fileName, key);
}

TGarbageFileList* GarbageFileList()
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    return g_list.get();
}
