#pragma once

#include "pages/transit/TranzitFilePageRules.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// One file of a transit document's list: stored (its file_id) or added and
// not yet saved (FileId 0, its copy under the list's name waiting in a
// private folder).
struct TTranzitFileEntry
{
    int FileId = 0;
    QString Name;
    QString Type;
    QString Copy;
};

// The attached files of a transit document as its file page edits them:
// read with the document, files added and removed in memory, written in the
// window's one save. A new file's id is the one its own insert returns, so
// two workstations saving at once link each its own file.
class TTranzitFileList
{
public:
    TTranzitFileList();
    ~TTranzitFileList();

    // The document's files: its own (TRNZT_FILE) and, unless ownOnly, those of its current version.
    void Load(int docId, bool ownOnly);
    const std::vector<TTranzitFileEntry>& Entries() const { return FEntries; }
    QStringList Names() const;
    bool Modified() const { return FModified; }

    // Takes a copy of the file under the name and type; raises "Невозможно
    // добавить файл нулевой длины" for an empty file and "Не удалось добавить
    // файл. Возможно он открыт в другом приложении." for one that cannot be read.
    void Add(const QString& sourcePath, const QString& name, const QString& type);
    // The entry goes; a stored one is deleted on saving.
    void Remove(int index);

    // In the caller's transaction: the new files stored (packed) and linked to
    // the document, with withDetail also registered for the version; the
    // removed ones deleted with their links and version registrations.
    void Save(int docId, int tranzitDocId, bool withDetail);

private:
    std::vector<TTranzitFileEntry> FEntries;
    std::vector<int> FDeleted;
    std::unique_ptr<QTemporaryDir> FCopies;
    int FCopyCount = 0;
    bool FModified = false;
};
