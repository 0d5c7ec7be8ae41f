#include "editing/window/OrderFiles.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "documents/files/StoredFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

// The first row of the statement (its id and name), or no file.
TOrderFile FirstFile(const QString& sql, int id)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {id}, {ftInteger});
    TOrderFile file;
    if (!query->IsEmpty()) {
        file.FileID = query->FBNI(QStringLiteral("file_id"));
        file.FileName = query->FBNS(QStringLiteral("file_name"));
    }
    return file;
}

// Refuses an archive whose entries are named so that they would land outside
// the folder they were unpacked into: such an archive was never made by an
// exchange of this system. The stored body is looked at in a private
// temporary folder that goes with the check.
void CheckArchiveEntries(int fileId)
{
    const QString tempRoot = StoreTempDir();
    QDir().mkpath(tempRoot);
    QTemporaryDir folder(tempRoot + QStringLiteral("~files-XXXXXX"));
    if (!folder.isValid())
        throw Exception(
            QStringLiteral("Не удалось создать временную папку в %1: %2").arg(tempRoot, folder.errorString()));
    const QString archive = folder.filePath(QStringLiteral("stored.zip"));
    SaveStoredFile(fileId, archive, false, false);
    QStringList entries;
    ListZipEntries(archive, entries);
    for (const QString& entry : entries)
        SafeZipEntryPath(entry);
}

} // namespace

TOrderFiles ReadOrderFiles(int docId)
{
    TOrderFiles files;
    files.File = FirstFile(QStringLiteral("select df.file_id, f.file_name from files f, doc_file df "
                                          "where df.doc_id = :P0 and df.file_id = f.file_id "
                                          "and df.relation_type in ('ORDER_DBF', 'ORDER_XML') order by df.file_id"),
                           docId);
    if (files.File.Exists())
        files.Packet = FirstFile(QStringLiteral("select ff.file1_id as file_id, f.file_name from files f, file_file ff "
                                                "where ff.file2_id = :P0 and ff.file1_id = f.file_id "
                                                "and ff.file_file_rel_type = 'PED' order by ff.file1_id"),
                                 files.File.FileID);
    files.AnsFile = FirstFile(QStringLiteral("select df.file_id, f.file_name from files f, doc_file df "
                                             "where df.doc_id = :P0 and df.file_id = f.file_id "
                                             "and df.relation_type = 'ANS_ORDER' order by df.file_id"),
                              docId);
    if (files.AnsFile.Exists())
        files.AnsPacket = FirstFile(QStringLiteral("select f.file_id, f.file_name from files f, imp_files imf, "
                                                   "imp_packages impa where imf.file_id = :P0 "
                                                   "and imf.package_id = impa.package_id and impa.file_id = f.file_id "
                                                   "order by f.file_id"),
                                    files.AnsFile.FileID);
    return files;
}

void SaveOrderFileAs(int fileId, const QString& target)
{
    const std::unique_ptr<TKVBQuery> row =
        OpenParamQuery(QStringLiteral("select compressed from files where file_id = :P0"), {fileId}, {ftInteger});
    if (row->IsEmpty())
        throw Exception(QStringLiteral("Нет записи о сохраненном файле (file_id = %1)").arg(fileId));
    const bool compressed = row->FBNS(QStringLiteral("compressed")) == QLatin1String("Y");

    if (compressed)
        CheckArchiveEntries(fileId);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
    // A compressed file is unpacked in memory straight into the chosen name:
    // nothing is written under the archive's own names, so the files the user
    // keeps in that folder stay as they are.
    SaveStoredFile(fileId, target, compressed, true);
}
