#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// One file of a file document: stored (its file_id) or added and not yet
// saved (FileId 0, its copy waiting in the list's private folder).
struct TFileDocEntry
{
    int FileId = 0;
    QString Name;
    QString Type;
    QString Copy;
};

// What writing a file came to.
enum class TFileDocWrite {
    Written,
    // The stored archive holds several files: they went to a folder the user
    // chose (or nowhere when he declined), and the file was not written.
    Extracted,
};

// The files of a file document (relation 'FILES') as its page edits them:
// read with the document, added and removed in memory, written in the
// window's one save. A new file is stored zipped and its id is the one its
// own insert returns, so two workstations saving at once link each its own
// file; the removed ones are unlinked and deleted, their ids bound as one array.
class TFileDocList
{
public:
    TFileDocList();
    ~TFileDocList();

    void Load(int docId);
    const std::vector<TFileDocEntry>& Entries() const { return FEntries; }
    // The ids of stored files removed since the last save.
    const std::vector<int>& Removed() const { return FRemoved; }
    bool Modified() const { return FModified; }

    // Takes a copy of the file under its own name and the type.
    void Add(const QString& sourcePath, const QString& type);
    // The entry goes; a stored one is deleted on saving.
    void Remove(int index);
    // In the caller's transaction.
    void Save(int docId);

    // Writes the entry's file to the target, unpacked, with its signature
    // beside it when asked. A stored archive of several files is offered for
    // extraction into a folder instead ("Архив содерит более одного файла.
    // Выполнить сохранение файлов в папку?").
    TFileDocWrite Write(int index, const QString& target, bool withSign);

private:
    QString PrivateFolder();

    std::vector<TFileDocEntry> FEntries;
    std::vector<int> FRemoved;
    std::unique_ptr<QTemporaryDir> FCopies;
    int FCopyCount = 0;
    bool FModified = false;
};
