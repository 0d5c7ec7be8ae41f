/*
 * Holds a document's file list in memory and brings the database up to date with it in one step.
 * Load fills the entries from stored rows, Add and Remove change only the memory lists, and Save
 * then inserts what is new and deletes what was removed. The sign of FileId drives the flow: a
 * positive id is a stored row, zero is an entry whose bytes exist only as a copy in the private
 * temporary folder. Write branches on the same test, copying from that folder or unpacking from
 * storage.
 */
#include "pages/transit/FileDocList.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TFileDocList::TFileDocList() = default;

TFileDocList::~TFileDocList() = default;

void TFileDocList::Load(int docId)
{
    // Pending additions and removals are dropped before reading, so loading the same document
    // again works as an undo of unsaved edits.
    FEntries.clear();
    FRemoved.clear();
    FModified = false;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select f.file_id, f.file_name, f.file_type from files f where f.file_id in "
                       "(select file_id from doc_file where relation_type = 'FILES' and doc_id = :P0) order by f.file_id"),
        {docId}, {ftInteger});
    for (; !rows->Eof(); rows->Next())
        FEntries.push_back(TFileDocEntry{rows->FBNI(QStringLiteral("file_id")), rows->FBNS(QStringLiteral("file_name")),
                                         rows->FBNS(QStringLiteral("file_type")).trimmed(), QString()});
}

QString TFileDocList::PrivateFolder()
{
    // The temporary folder is created on first need and lives as long as the list. Each call then
    // makes a numbered subfolder, 1, 2, 3 and so on, so two added files with the same name do not
    // collide.
    if (!FCopies) {
        FCopies = std::make_unique<QTemporaryDir>(StoreTempDir() + QStringLiteral("filedoc-XXXXXX"));
        if (!FCopies->isValid())
            throw Exception(QStringLiteral("Не удалось создать временную папку для файлов документа"));
    }
    const QString folder = FCopies->filePath(QString::number(++FCopyCount));
    QDir().mkpath(folder);
    return folder;
}

void TFileDocList::Add(const QString& sourcePath, const QString& type)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const QString copy = StoredFileTarget(PrivateFolder(), name);
    if (!QFile::copy(sourcePath, copy))
        throw Exception(QStringLiteral("Не удалось добавить файл. Возможно он открыт в другом приложении."));
    FEntries.push_back(TFileDocEntry{0, name, type, copy});
    FModified = true;
}

void TFileDocList::Remove(int index)
{
    if (index < 0 || index >= int(FEntries.size()))
        return;
    // Only a stored entry leaves an id behind for Save to delete. An unsaved one just drops out of
    // the list, and its copy stays in the temporary folder until the list is destroyed.
    if (FEntries[index].FileId > 0)
        FRemoved.push_back(FEntries[index].FileId);
    FEntries.erase(FEntries.begin() + index);
    FModified = true;
}

void TFileDocList::Save(int docId)
{
    for (TFileDocEntry& entry : FEntries) {
        if (entry.FileId > 0)
            continue;
        const int fileId = AddToFiles(entry.Copy, entry.Type, false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'FILES', :P1)"),
                     {docId, fileId}, {ftInteger, ftInteger});
        // The id marks the entry as stored, so a second Save skips it instead of inserting the
        // file again.
        entry.FileId = fileId;
    }
    if (!FRemoved.empty()) {
        QStringList ids;
        for (int id : FRemoved)
            ids << QString::number(id);
        // Ids 5 and 8 are bound as the single string "5,8", which the SQL turns back into an
        // integer array. The same condition serves all three deletes, and the files rows go last,
        // after the rows that refer to them.
        const QVariantList values{ids.join(QLatin1Char(','))};
        const QString any = QStringLiteral(" where file_id = any(string_to_array(:P0, ',')::int[])");
        ExecParamSQL(QStringLiteral("delete from doc_file") + any, values, {ftString});
        ExecParamSQL(QStringLiteral("delete from tranzit_files_dtl") + any, values, {ftString});
        ExecParamSQL(QStringLiteral("delete from files") + any, values, {ftString});
        FRemoved.clear();
    }
    FModified = false;
}

TFileDocWrite TFileDocList::Write(int index, const QString& target, bool withSign)
{
    const TFileDocEntry& entry = FEntries.at(index);
    if (entry.FileId <= 0) {
        // QFile::copy refuses to overwrite, so an existing target has to go first. withSign has no
        // effect for an unsaved entry.
        QFile::remove(target);
        if (!QFile::copy(entry.Copy, target))
            throw Exception(QStringLiteral("Не удалось записать файл %1").arg(target));
        return TFileDocWrite::Written;
    }
    const bool compressed =
        GetParamValue(QStringLiteral("select compressed from files where file_id = :P0"), {entry.FileId}, {ftInteger})
            .toString() == QLatin1String("Y");
    if (compressed) {
        // The archive as stored, to count its entries.
        const QString archive = QDir(PrivateFolder()).filePath(QStringLiteral("tmp.zip"));
        SaveStoredFile(entry.FileId, archive, false, false);
        QStringList names;
        const int count = GetZipFileNames(archive, names);
        if (count > 1) {
            if (MsgYesNo(QStringLiteral("Архив содерит более одного файла. Выполнить сохранение файлов в папку?"))) {
                const QString folder =
                    FileDialogs().SelectFolder(QStringLiteral("Выберите папку для выгрузки файлов"), QString());
                if (!folder.isEmpty())
                    UnzipToFolder(archive, folder);
            }
            QFile::remove(archive);
            return TFileDocWrite::Extracted;
        }
        // The archive was needed only for counting; the single file is unpacked from storage again
        // by its id.
        QFile::remove(archive);
    }
    SaveStoredFile(entry.FileId, target, true, withSign);
    return TFileDocWrite::Written;
}
