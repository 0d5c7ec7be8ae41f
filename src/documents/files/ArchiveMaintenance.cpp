/*
 * Runs the accounts clean-up and then, when the switch asks for it, the move of bodies to disk,
 * both under one lock taken by RunArchiveMaintenance; MoveArchiveToDisk takes none itself. The
 * move keeps no position: NextBatch asks the database again after each batch, and a file drops out
 * of its select once MoveOne has committed. An interrupted move is therefore continued by starting
 * it again. Bodies in files go first, and files_arh is looked at only when that source is empty.
 */
#include "documents/files/ArchiveMaintenance.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/ZeltLocks.h"
#include "documents/files/DiskArchive.h"
#include "documents/files/StoredFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <memory>

namespace {

// Bodies still in the database, in the order they are moved: the next batch
// of 100 ids, the caption of its progress and what moving one writes.
struct TBodySource
{
    const char* batch;
    const char* caption;
    QStringList moveStatements;
};

// The statements of a source must make the file fail that source's batch condition, or the same
// ids would be fetched for ever: the first sets ARCHIVED to 'Y', the second empties FILE_BODY. In
// the first source the insert has to precede the update, which clears the FILE_SIGN it copies.
const TBodySource kSources[] = {
    {"select file_id from files where ARCHIVED = 'N' or ARCHIVED is null order by file_id limit 100",
     "Перенос файлов в файловый архив",
     {QStringLiteral("insert into files_arh (FILE_ID, FILE_SIGN, MOVE_HDD) select FILE_ID, FILE_SIGN, 'Y' from files "
                     "where file_id = :P0"),
      QStringLiteral("update files set FILE_BODY = null, FILE_SIGN = null, ARCHIVED = 'Y' where file_id = :P0")}},
    {"select file_id from files_arh where not FILE_BODY is null order by file_id limit 100",
     " Перенос архива файлов в файловый архив",
     {QStringLiteral("update files_arh set FILE_BODY = null, MOVE_HDD = 'Y' where file_id = :P0")}},
};

int Count(const char* sql)
{
    return GetParamValue(QString::fromLatin1(sql), {}).toInt();
}

void MakeFolder(const QString& folder)
{
    // mkdir makes only the last level and also returns false for a folder that is already there,
    // so the second test tells that case from a real failure.
    if (!QDir().mkdir(folder) && !QDir(folder).exists())
        throw Exception(QStringLiteral("Не удалось создать папку %1").arg(folder));
}

// The ids of the next batch and the source they come from; empty when done.
QList<int> NextBatch(const TBodySource*& source)
{
    for (const TBodySource& candidate : kSources) {
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(QString::fromLatin1(candidate.batch), {});
        QList<int> ids;
        for (query->First(); !query->Eof(); query->Next())
            ids << query->FBNI(QStringLiteral("file_id"));
        if (!ids.isEmpty()) {
            source = &candidate;
            return ids;
        }
    }
    return {};
}

void MoveOne(int fileId, const TBodySource& source, QString& lastFolder)
{
    const QString folder = GetDiskArchiveFolder(fileId);
    // Ids come in ascending order, so neighbours mostly share a folder (12300 to 12399 all give
    // 0000123) and it is made once for the run.
    if (folder != lastFolder) {
        MakeFolder(folder);
        lastFolder = folder;
    }
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        // The disk file is written first, so a failed write leaves the body in the database.
        // Unpack is false: the file gets the bytes as stored, and the row's compressed flag stays
        // true of them. A rollback does not remove the disk file, but the row then still points
        // readers at the database.
        SaveStoredFile(fileId, GetDiskArchiveFileName(fileId), false, false);
        for (const QString& statement : source.moveStatements)
            ExecParamSQL(statement, {fileId}, {ftInteger});
        transaction.CommitTransaction();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
}

} // namespace

void MoveArchiveToDisk(const TArchiveProgress& progress)
{
    const QString root = GetDBFileFolder();
    if (root.isEmpty())
        GetDiskArchiveFolder(0); // raises the refusal
    // The root must exist before MoveOne makes a numbered folder in it.
    MakeFolder(root);

    // Counted once before the move, so rows added meanwhile can carry done past total.
    const int total = Count("select count(*) from files where ARCHIVED = 'N' or ARCHIVED is null")
                      + Count("select count(*) from files_arh where not FILE_BODY is null");
    int done = 0;
    QString lastFolder;
    bool cancel = false;
    while (!cancel) {
        const TBodySource* source = nullptr;
        const QList<int> ids = NextBatch(source);
        if (ids.isEmpty())
            break;
        for (const int id : ids) {
            ++done;
            MoveOne(id, *source, lastFolder);
        }
        if (progress) {
            // Events may be processed only on the main thread. They run before the callback, so
            // input made during the batch is already handled when it decides on cancel.
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents();
            progress(done, total, cancel, QString::fromUtf8(source->caption));
        }
    }
    // Reached on completion and on cancel; an error leaves by exception and does not set the
    // switch.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ARHIVEHDD"), QStringLiteral("YES"));
}

bool RunArchiveMaintenance(const TArchiveProgress& progress)
{
    // Lives to the end of the function, so the lock covers the clean-up and the whole move.
    std::unique_ptr<TLock> lock;
    try {
        if (!TLock::CreateLock(lock, ltZeltUpdate))
            return false;
    } catch (const ELockException&) {
        return false; // refused outside the main thread: nothing to show there
    }
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        DeleteOrphanAccounts();
        transaction.CommitTransaction();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
    if (GetArchiveToDiskMode() == 2)
        MoveArchiveToDisk(progress);
    return true;
}

void DeleteOrphanAccounts()
{
    const QString orphans = QStringLiteral(
        "select a.account_code from accounts a where a.person_code is null "
        "or not exists (select 1 from persons p where p.person_code = a.person_code)");
    // Sections go before their accounts: once the accounts are deleted, the subquery no longer
    // finds them.
    ExecuteSQL(QStringLiteral("delete from sections where account_code in (%1)").arg(orphans));
    ExecuteSQL(QStringLiteral("delete from accounts where account_code in (%1)").arg(orphans));
    ExecuteSQL(QStringLiteral("delete from sections where account_code is null or person_code is null"));
    ExecuteSQL(QStringLiteral("delete from sections s where not exists (select 1 from accounts a "
                              "where a.account_code = s.account_code and a.person_code = s.person_code)"));
}
