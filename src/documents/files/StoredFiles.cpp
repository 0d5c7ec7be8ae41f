/*
 * Stores, replaces, copies and writes out the files kept in the database. A row of files says
 * whether its file is archived; if so, body and signature are taken from files_arh, and move_hdd =
 * 'Y' there sends the reader on to the disk archive for the body. The compressed flag stays in
 * files and describes the body wherever it lies, so bodies are moved and copied as stored and
 * unpacked only when written out on request. Functions that change several rows use the calling
 * thread's transaction and roll it back on any exception.
 */
#include "documents/files/StoredFiles.h"

#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PgParamStatement.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "documents/files/DiskArchive.h"
#include "documents/files/PackedFile.h"
#include "documents/lookups/HelperQuery.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The program's own Exception carries its text as a QString; for other exceptions what() is read
// as UTF-8.
QString MessageOf(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

[[noreturn]] void RaiseNoRecord(const char* table, int fileId)
{
    throw Exception(QStringLiteral("Нет записи о сохраненном файле (%1 = %2)").arg(QLatin1String(table)).arg(fileId));
}

// A temporary zip archive of one file, removed with the object (also when the
// work it was made for fails).
class TTempZip
{
public:
    ~TTempZip() { Remove(); }
    const QString& Make(const QString& fileName)
    {
        // The name is kept before the zipping starts, so a half-written archive is removed as
        // well. The object remembers one name: a second Make without Remove would leave the first
        // archive behind.
        m_name = GetUniqueFileName(StoreTempDir() + QStringLiteral("~file.zip"));
        ZipFile(fileName, m_name);
        return m_name;
    }
    void Remove()
    {
        if (!m_name.isEmpty())
            ForceDeleteFile(m_name);
        m_name.clear();
    }

private:
    QString m_name;
};

// The table name goes into the SQL text itself, so it has to be a literal from the code. The query
// returned is never empty: a missing row raises.
std::unique_ptr<TKVBQuery> OpenFileRow(const char* table, int fileId)
{
    std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select * from %1 where file_id = :P0").arg(QLatin1String(table)), {fileId});
    if (query->IsEmpty())
        RaiseNoRecord(table == QLatin1String("files") ? "file_id" : "files_arh::file_id", fileId);
    return query;
}

// A new row of files being inserted, with the name (without folder) and the type.
std::unique_ptr<TKVBQuery> NewFileRow(const QString& fileName, const QString& fileType)
{
    // The condition selects nothing; the query is opened only to get the columns of files for the
    // appended row.
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(QStringLiteral("select * from files where 1=0"), {});
    query->Append();
    query->FieldByName(QStringLiteral("file_name")).SetAsString(QFileInfo(fileName).fileName());
    query->FieldByName(QStringLiteral("file_type")).SetAsString(fileType);
    return query;
}

} // namespace

QString SignFileName(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "/tmp/a.b/doc" gives "/tmp/a.b/doc.sgn", and
    // "/tmp/doc.xml" gives "/tmp/doc.sgn". With neither character both positions are -1 and the
    // whole name is kept.
    return (dot > slash ? fileName.left(dot) : fileName) + QStringLiteral(".sgn");
}

QString ExistingSignFileName(const QString& fileName)
{
    const QString lower = SignFileName(fileName);
    if (QFileInfo::exists(lower))
        return lower;
    // Signatures travel as ".SGN" as often as ".sgn": any letter case is the twin.
    const QFileInfo info(lower);
    // The pattern only narrows the listing, for example to "doc.*"; the comparison below then
    // picks the full name without regard to case.
    const QStringList twins = QDir(info.absolutePath()).entryList({info.completeBaseName() + QStringLiteral(".*")},
                                                                   QDir::Files);
    for (const QString& twin : twins)
        if (twin.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.absolutePath() + QLatin1Char('/') + twin;
    // With no twin found the expected name is returned all the same, so a result does not prove
    // that a signature exists.
    return lower;
}

QString StoreTempDir()
{
    const QString folder = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")).trimmed() : QString();
    // The path ends with a delimiter, which lets callers append a file name directly.
    return AddPathDelimiter(folder.isEmpty() ? GetTempFolder() : folder);
}

QString StoredFileTarget(const QString& folder, const QString& storedName)
{
    // The stored name must be a plain name inside the folder: "report.xml" passes, while "..",
    // "a/b" and "a\b" are refused. The backslash is refused on every platform because Windows
    // treats it as a separator, and a zero character because system calls end the path there.
    if (storedName.isEmpty() || storedName == QLatin1String(".") || storedName == QLatin1String("..")
        || storedName.contains(QLatin1Char('/')) || storedName.contains(QLatin1Char('\\'))
        || storedName.contains(QChar(0)))
        throw Exception(QStringLiteral("Недопустимое имя файла «%1»: файл не может быть записан вне папки %2")
                            .arg(storedName, folder));
    return AddPathDelimiter(folder) + storedName;
}

namespace {

// The new row of files: the name without folder, the type, the body as stored
// and its packing, the signature (NULL for none). The body goes to the server
// as binary, at its own size.
int InsertFileRow(const QString& fileName, const QString& fileType, const QByteArray& body, bool compressed,
                  const QVariant& sign)
{
    return ExecPgStatement(QStringLiteral("insert into files (file_name, file_type, file_body, compressed, file_sign) "
                                          "values ($1, $2, $3, $4, $5) returning file_id"),
                           {QFileInfo(fileName).fileName(), fileType, body,
                            compressed ? QStringLiteral("Y") : QStringLiteral("N"), sign})
        .toInt();
}

// Common path of both file-based ways of adding. Body and signature are read completely before the
// insert, so a failure to read either leaves no row behind.
int AddFile(const QString& fileName, const QString& fileType, bool isSigned, bool mustZip, TPackedFile* packed)
{
    LogFmt(QStringLiteral("AddToFiles: FileName = %s File_Type = %s IsSigned = %s MustZIP = %s"),
           {fileName, fileType, TrueFalse(isSigned), TrueFalse(mustZip)});
    try {
        QByteArray body;
        if (mustZip) {
            LogMsg(QStringLiteral("AddToFiles: Before CompressFile"));
            // Archive waits for the background zipping and raises its failure here, where the
            // catch below adds the file's details. Without a prepared archive the file is zipped
            // on this thread.
            body = packed ? packed->Archive() : TZipComponent().ZipFileBytes(fileName);
        } else {
            LogMsg(QStringLiteral("AddToFiles: Before WriteFileToField"));
            body = ReadFileBytes(fileName);
        }
        // Stays null for an unsigned file and is stored as NULL, which SaveStoredFile later takes
        // to mean no signature.
        QVariant sign;
        if (isSigned) {
            LogMsg(QStringLiteral("AddToFiles: Before Sign WriteFileToField"));
            sign = ReadFileBytes(ExistingSignFileName(fileName));
        }
        LogMsg(QStringLiteral("AddToFiles: Before Post"));
        return InsertFileRow(fileName, fileType, body, mustZip, sign);
    } catch (const std::exception& e) {
        // The new exception replaces the one caught, so callers get the original text but can no
        // longer tell its type.
        throw Exception(MessageOf(e)
                        + FormatText(QStringLiteral("\r\rФункция AddToFiles(FileName = «%s», File_Type = «%s», "
                                                    "\rIsSigned = %d, MustZIP = %d)"),
                                     {fileName, fileType, int(isSigned), int(mustZip)}));
    }
}

} // namespace

int AddToFiles(const QString& fileName, const QString& fileType, bool isSigned, bool mustZip)
{
    return AddFile(fileName, fileType, isSigned, mustZip, nullptr);
}

int AddPackedToFiles(TPackedFile& packed, const QString& fileType)
{
    return AddFile(packed.FileName(), fileType, false, true, &packed);
}

int AddToFiles(QIODevice& stream, const QString& fileName, const QString& fileType, bool mustZip)
{
    LogFmt(QStringLiteral("AddToFiles(stream): FileName = %s File_Type = %s MustZIP = %s"),
           {fileName, fileType, TrueFalse(mustZip)});
    try {
        const std::unique_ptr<TKVBQuery> query = NewFileRow(fileName, fileType);
        // The whole stream is stored, wherever the caller left its position, so the stream has to
        // be seekable.
        stream.seek(0);
        if (mustZip) {
            // The archive is built in memory, with the name without folder as the name of its
            // entry.
            QBuffer archive;
            archive.open(QIODevice::ReadWrite);
            ZipStream(stream, QFileInfo(fileName).fileName(), archive);
            CheckBlobResult(StreamToBlob(*query, archive, QStringLiteral("file_body")));
        } else {
            CheckBlobResult(StreamToBlob(*query, stream, QStringLiteral("file_body")));
        }
        query->FieldByName(QStringLiteral("compressed")).SetAsString(mustZip ? QStringLiteral("Y") : QStringLiteral("N"));
        query->Post();
        // The id is read after Post, once the row has been stored.
        return query->FBNI(QStringLiteral("file_id"));
    } catch (const std::exception& e) {
        throw Exception(MessageOf(e)
                        + FormatText(QStringLiteral("\r\rФункция AddToFiles(FileName = «%s», FileType = «%s», "
                                                    "\rMustZIP = %d)"),
                                     {fileName, fileType, int(mustZip)}));
    }
}

// Replaces the body where readers will look for it: in files_arh for an archived file, otherwise
// in files. The compressed column is not changed, so mustZip must agree with the value already in
// the row; otherwise SaveStoredFile would treat the new body the wrong way.
void UpdateStoredFile(int fileId, const QString& fileName, bool withSign, bool mustZip, bool setName)
{
    const std::unique_ptr<TKVBQuery> row = OpenFileRow("files", fileId);
    const bool archived = row->FBNS(QStringLiteral("archived")) == QLatin1String("Y");
    std::unique_ptr<TKVBQuery> archivedRow;
    if (archived)
        archivedRow = OpenFileRow("files_arh", fileId);
    TKVBQuery& body = archived ? *archivedRow : *row;

    // Declared outside the try block so that the temporary archive is removed after a commit and
    // after a rollback alike.
    TTempZip zip;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        body.Edit();
        CheckBlobResult(FileToBlob(body, mustZip ? zip.Make(fileName) : fileName, QStringLiteral("file_body")));
        if (withSign)
            CheckBlobResult(FileToBlob(body, ExistingSignFileName(fileName), QStringLiteral("file_sign")));
        // A body on disk is replaced by the new one in files_arh: readers take
        // it from there once move_hdd no longer points them at the disk copy.
        if (archived && body.FBNS(QStringLiteral("move_hdd")) == QLatin1String("Y"))
            body.FieldByName(QStringLiteral("move_hdd")).SetAsString(QStringLiteral("N"));
        body.Post();
        if (setName) {
            // The name is written to files even for an archived body, because names are read from
            // that table only. For a file not archived this is a second edit of the row just
            // posted.
            row->Edit();
            row->FieldByName(QStringLiteral("file_name")).SetAsString(QFileInfo(fileName).fileName());
            row->Post();
        }
        transaction.CommitTransaction();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
}

void SaveFileSign(int fileId, const QString& signFileName)
{
    const std::unique_ptr<TKVBQuery> row = OpenFileRow("files", fileId);
    row->Edit();
    CheckBlobResult(FileToBlob(*row, signFileName, QStringLiteral("file_sign")));
    row->Post();
}

int CopyStoredFile(int fileId, bool withSign)
{
    const std::unique_ptr<TKVBQuery> source =
        OpenParamQuery(QStringLiteral("select archived from files where file_id = :P0"), {fileId});
    if (source->IsEmpty())
        throw Exception(QStringLiteral("Не найден files.FileId = %1").arg(fileId));
    const bool archived = source->FBNS(QStringLiteral("archived")) == QLatin1String("Y");

    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        // The archived column is left out, so the copy does not inherit the mark and its body
        // belongs in files itself. The compressed flag is copied because the bytes are taken over
        // without repacking.
        const QString columns = withSign ? QStringLiteral("file_type, file_name, file_body, file_sign, compressed")
                                         : QStringLiteral("file_type, file_name, file_body, compressed");
        // Both places marked %1 receive the same list, which keeps the inserted and the selected
        // columns in step.
        const int copyId =
            GetParamValue(QStringLiteral("insert into files (%1) select %1 from files where file_id = :P0 "
                                         "returning file_id")
                              .arg(columns),
                          {fileId}, {ftInteger}, true)
                .toInt();
        // Archiving empties the body and signature in files, so the insert above had none to copy;
        // they are fetched from the archive and put into the new row here.
        if (archived) {
            const std::unique_ptr<TKVBQuery> body = OpenFileRow("files_arh", fileId);
            QByteArray bytes = body->FieldByName(QStringLiteral("file_body")).AsBytes();
            if (body->FBNS(QStringLiteral("move_hdd")) == QLatin1String("Y"))
                bytes = ReadDiskArchiveFile(GetDiskArchiveFileName(fileId));
            // Only the body moves to disk. The signature stays in files_arh, so it is taken from
            // the row in either case.
            const QVariant sign = withSign ? body->FieldByName(QStringLiteral("file_sign")).Value() : QVariant();
            ExecParamSQL(QStringLiteral("update files set file_body = :P0, file_sign = :P1 where file_id = :P2"),
                         {bytes, sign, copyId}, {ftBlob, ftBlob, ftInteger});
        }
        transaction.CommitTransaction();
        return copyId;
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
}

void SaveStoredFile(int fileId, const QString& targetFile, bool unpack, bool withSign)
{
    // The outer join keeps a file that has no row in files_arh. The archive's columns get names of
    // their own because f.* already brings file_body and file_sign.
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select f.*, fa.file_body as file_body_arh, fa.file_sign as file_sign_arh, "
                       "fa.move_hdd as move_hdd from files f left outer join files_arh fa on f.file_id = fa.file_id "
                       "where f.file_id = :P0"),
        {fileId});
    if (row->IsEmpty())
        RaiseNoRecord("file_id", fileId);
    const bool archived = row->FBNS(QStringLiteral("archived")) == QLatin1String("Y");
    const QString bodyField = archived ? QStringLiteral("file_body_arh") : QStringLiteral("file_body");
    const QString signField = archived ? QStringLiteral("file_sign_arh") : QStringLiteral("file_sign");
    // Without a row in files_arh this column is NULL, which counts as not on disk.
    const bool onDisk = row->FBNS(QStringLiteral("move_hdd")) == QLatin1String("Y");

    // Unpacking takes both a packed body and the caller's wish. A packed body with unpack false is
    // written as the zip archive it is, which MoveOne relies on; an unpacked body with unpack true
    // is simply copied.
    if (row->FBNS(QStringLiteral("compressed")) != QLatin1String("Y") || !unpack) {
        if (onDisk)
            CopyDiskArchiveFile(GetDiskArchiveFileName(fileId), targetFile);
        else
            CheckBlobResult(BlobToFile(*row, targetFile, bodyField));
    } else {
        if (onDisk)
            UnzipDiskArchiveFile(GetDiskArchiveFileName(fileId), targetFile);
        else
            SaveBlobToFile(*row, targetFile, bodyField);
    }
    // Signatures are stored unpacked and in the database even when the body is on disk. A file
    // without one is no error: no signature file is written.
    if (withSign && !row->FieldByName(signField).IsNull())
        CheckBlobResult(BlobToFile(*row, SignFileName(targetFile), signField));
}

void SaveDocFile(int docId, const QString& relation, const QString& targetFile, const QString& fileType, bool unpack,
                 bool withSign)
{
    SaveStoredFile(GetDocFileId(docId, relation, fileType), targetFile, unpack, withSign);
}

int GetDocFileId(int docId, const QString& relation, const QString& fileType)
{
    QString sql = QStringLiteral("select df.file_id from doc_file as df inner join files as f on df.file_id = f.file_id "
                                 "where df.doc_id = :P0 and df.relation_type = :P1");
    QVariantList values{docId, relation};
    // An empty type means any type. The condition and its value are added together, so the values
    // keep matching :P0 to :P2.
    if (!fileType.isEmpty()) {
        sql += QStringLiteral(" and f.file_type = :P2");
        values << fileType;
    }
    // Two rows are enough to tell one match from several, however many files are linked.
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql + QStringLiteral(" limit 2"), values);
    if (query->IsEmpty())
        throw Exception(QStringLiteral("Не найдено файлов, соответствующих документу"));
    if (query->RecordCount() > 1)
        throw Exception(QStringLiteral("Слишком много файлов"));
    return query->FBNI(QStringLiteral("file_id"));
}

bool DocFileExists(int docId, const QString& relation, const QString& fileType)
{
    // Unlike in GetDocFileId, the type is part of the condition even when it is empty.
    return ExistsFmt(QStringLiteral("select 1 from doc_file as df inner join files as f on df.file_id = f.file_id "
                                    "where df.doc_id = :P0 and df.relation_type = :P1 and f.file_type = :P2"),
                     {docId, relation, fileType});
}

QString GetStoredFileName(int fileId)
{
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select file_name from files where file_id = :P0"), {fileId});
    // A missing row gives "-1", while an empty result means a row without a name; callers have to
    // tell the two apart.
    return query->IsEmpty() ? QStringLiteral("-1") : query->FBNS(QStringLiteral("file_name"));
}

QString GetStoredFileTempName(int fileId)
{
    const QString folder = StoreTempDir();
    const QString name = GetStoredFileName(fileId);
    // Only a nameless file gets a unique path. Otherwise the path follows from the stored name, so
    // two files of the same name share one temporary path, and a name StoredFileTarget refuses
    // raises.
    if (name.isEmpty())
        return GetUniqueFileName(folder + QStringLiteral("~file.tmp"));
    return StoredFileTarget(folder, name);
}

bool IsFileMovedToDisk(int fileId)
{
    // Answers from the mark in the row alone; whether the disk file is really there is not looked
    // at.
    return ExistsFmt(QStringLiteral("select 1 from files_arh where file_id = :P0 and move_hdd = 'Y'"), {fileId});
}
