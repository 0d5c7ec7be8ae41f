/*
 * Keeps a transit document's attachments in memory between Load and Save. Load reads the stored
 * entries, Add and Remove change only the list and the private copies, and Save writes the
 * difference to the database. An entry's FileId tells the two kinds apart: above zero it is
 * stored, zero means its content still lies in the temporary folder.
 */
#include "pages/transit/TranzitFileList.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/files/StoredFiles.h"
#include "documents/transit/TranzitUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTranzitFileList::TTranzitFileList() = default;

TTranzitFileList::~TTranzitFileList() = default;

void TTranzitFileList::Load(int docId, bool ownOnly)
{
    // Loading again drops unsaved additions and pending deletions.
    FEntries.clear();
    FDeleted.clear();
    FModified = false;
    QString sql = QStringLiteral("select f.file_id, f.file_name, f.file_type from files f where f.file_id in "
                                 "(select file_id from doc_file where relation_type = 'TRNZT_FILE' and doc_id = :P0");
    // The subquery's bracket stays open here so that the union can join it; the line that adds the
    // order closes it. The union also keeps a file that is both linked and registered from being
    // listed twice.
    if (!ownOnly)
        sql += QStringLiteral(" union select f.file_id from tranzit_files_dtl f, tranzit_docs t where t.is_current = 'Y' "
                              "and t.doc_id = :P0 and t.tranzit_doc_id = f.tranzit_doc_id");
    sql += QStringLiteral(") order by f.file_id");
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, {docId}, {ftInteger});
    for (; !rows->Eof(); rows->Next())
        FEntries.push_back(TTranzitFileEntry{rows->FBNI(QStringLiteral("file_id")), rows->FBNS(QStringLiteral("file_name")),
                                             rows->FBNS(QStringLiteral("file_type")).trimmed(), QString()});
}

QStringList TTranzitFileList::Names() const
{
    QStringList names;
    for (const TTranzitFileEntry& entry : FEntries)
        names << entry.Name;
    return names;
}

void TTranzitFileList::Add(const QString& sourcePath, const QString& name, const QString& type)
{
    const QFileInfo source(sourcePath);
    // Only an existing empty file is caught here. A missing one has no size to judge and fails at
    // the copy below.
    if (source.exists() && source.size() == 0)
        throw Exception(QStringLiteral("Невозможно добавить файл нулевой длины"));
    // The folder is made on the first addition and lives as long as the list, because Save reads
    // the copies from it. QTemporaryDir deletes it with its content.
    if (!FCopies) {
        FCopies = std::make_unique<QTemporaryDir>(StoreTempDir() + QStringLiteral("trzfiles-XXXXXX"));
        if (!FCopies->isValid())
            throw Exception(QStringLiteral("Не удалось создать временную папку для файлов документа"));
    }
    // Each copy in a folder of its own: the name is the list's, already free.
    const QString folder = FCopies->filePath(QString::number(++FCopyCount));
    QDir().mkpath(folder);
    const QString copy = StoredFileTarget(folder, name);
    QFile::remove(copy);
    if (!QFile::copy(sourcePath, copy))
        throw Exception(QStringLiteral("Не удалось добавить файл. Возможно он открыт в другом приложении."));
    FEntries.push_back(TTranzitFileEntry{0, name, type, copy});
    FModified = true;
}

void TTranzitFileList::Remove(int index)
{
    // A row outside the list is ignored and does not mark the list as modified.
    if (index < 0 || index >= int(FEntries.size()))
        return;
    // Only a stored file needs deleting from the database; an unsaved one just leaves the list.
    if (FEntries[index].FileId > 0)
        FDeleted.push_back(FEntries[index].FileId);
    FEntries.erase(FEntries.begin() + index);
    FModified = true;
}

void TTranzitFileList::Save(int docId, int tranzitDocId, bool withDetail)
{
    for (TTranzitFileEntry& entry : FEntries) {
        if (entry.FileId > 0)
            continue;
        const int fileId = AddToFiles(entry.Copy, entry.Type, false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'TRNZT_FILE', :P1)"),
                     {docId, fileId}, {ftInteger, ftInteger});
        if (withDetail)
            AddTranzitFileDetail(tranzitDocId, fileId, QString());
        // With its id set the entry counts as stored, so the next Save skips it.
        entry.FileId = fileId;
    }
    if (!FDeleted.empty()) {
        // The ids go bound, as one array.
        const QString list = QStringLiteral("(select unnest(string_to_array(:P0, ',')::int[]))");
        // Ids 12 and 15 become the text "12,15", which the query splits back into an array.
        QStringList texts;
        for (int id : FDeleted)
            texts << QString::number(id);
        const QVariantList values{texts.join(QLatin1Char(','))};
        // The links and version registrations go before the files rows, so that none of them is
        // left pointing at a deleted file.
        ExecParamSQL(QStringLiteral("delete from doc_file where file_id in ") + list, values, {ftString});
        ExecParamSQL(QStringLiteral("delete from tranzit_files_dtl where file_id in ") + list, values, {ftString});
        ExecParamSQL(QStringLiteral("delete from files where file_id in ") + list, values, {ftString});
        FDeleted.clear();
    }
    FModified = false;
}
