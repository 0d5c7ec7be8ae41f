#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

// Temporary files and folders registered under the key of the operation that
// made them and deleted by key. Keys are compared without regard to case; the
// empty key is kept as "~~!!~~". Deleting never reports anything: a path that
// cannot be deleted is dropped with its key's line. A registered folder goes
// with everything in it, read-only files included; a symbolic link (to a file
// or a folder) is removed itself, and what it leads to stays.
class TGarbageFileList
{
public:
    // Registers the path under the key; answers the position of the key's line,
    // -1 when there is none afterwards (an empty path under a new key).
    int Add(const QString& fileName, const QString& keyString);
    // Deletes the paths of the key, or of every key when it is empty, and drops their lines.
    void Delete(const QString& keyString);
    // The lines "key=path|path...", in order.
    QStringList Lines() const;

private:
    using TLine = std::pair<QString, QString>;
    int IndexOfKey(const QString& key) const;
    static void DeletePaths(const QString& value);

    mutable std::mutex FMutex;
    std::vector<TLine> FLines;
};

// Deletes one file or link (never what a link leads to), ignoring every error.
void DeleteFileSafe(const QString& fileName);
// Registers the path under the key in the process-wide list (made on first use).
void AddGarbageFile(const QString& fileName, const QString& key);
// Deletes the paths of the key (every key when empty) from the process-wide list, if there is one.
void DeleteGarbageFiles(const QString& key);
// Deletes the file now, then registers it under the key.
void ReplaceGarbageFile(const QString& fileName, const QString& key);
// The process-wide list; nullptr until the first registration.
TGarbageFileList* GarbageFileList();
