/*
 * Writes a receive run's progress to the journal tables and answers whether a package or message
 * was taken before. Rows build on one another: StartImport's id goes into AddPackage, whose id
 * goes into AddFile, and FinishImport closes the run's row. Package hashes are looked up in a
 * mutex-guarded cache and then in the table, while ClaimHash and ClaimMessage let the insert
 * itself decide between concurrent runs. Package work is begun and ended through Apart, so a
 * rollback of the import leaves those records as they are.
 */
#include "exchange/receivers/ImportJournal.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PgConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>

#include <functional>
#include <set>

namespace ImportJournal {

namespace {

int InsertReturningId(const QString& sql, const QVariantList& values, const QVector<TFieldType>& types)
{
    return GetParamValue(sql, values, types, true).toInt();
}

QVariant NullWhenEmpty(const QString& text)
{
    // A null QVariant is bound as SQL NULL, so an absent hash or person code is not stored as an
    // empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The hashes of packages found processed before; refuses duplicates silently.
class TProcessedHashes
{
public:
    bool Contains(const QString& hash)
    {
        const QMutexLocker lock(&m_mutex);
        return m_hashes.count(hash) > 0;
    }
    void Add(const QString& hash)
    {
        const QMutexLocker lock(&m_mutex);
        m_hashes.insert(hash);
    }
    void Clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_hashes.clear();
    }

private:
    QMutex m_mutex;
    std::set<QString> m_hashes;
};

TProcessedHashes& ProcessedHashes()
{
    static TProcessedHashes cache;
    return cache;
}

// Runs the work where the thread's open transaction cannot undo it: on the
// thread's connection when nothing is open there, else on its second one.
void Apart(const std::function<void()>& work)
{
    TDU& own = ThreadDU();
    if (!PgInTransaction(own.prior())) {
        work();
        return;
    }
    // Puts DU back when the scope ends, also when the work throws; otherwise later statements
    // through DU would keep running on the second connection, outside the import's transaction.
    struct Restore {
        TDU* module;
        ~Restore() { DU = module; }
    } restore{DU};
    DU = &own.AutonomousDU();
    work();
}

// A process as the work records name it: its id and its start in clock ticks
// since boot, so that an id taken again by a later process is told apart.
QString ProcessStamp(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks; the fields after it are fixed.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return QString();
    // The last parenthesis was searched for because the name may hold one too. Skipping it and the
    // blank makes index 0 field 3, so field 22 is index 22 - 3 = 19. Process 812 with start 5400
    // gets the stamp 812:5400.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // The start time is field 22 of the line, the 20th after the name.
    return fields.size() > 19 ? QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(fields[19])) : QString();
}

QString OwnStamp()
{
    static const QString stamp = ProcessStamp(QCoreApplication::applicationPid());
    return stamp;
}

QString HostName()
{
    return QSysInfo::machineHostName().left(255);
}

// A process of this computer is alive while its id names the same start.
bool ProcessAlive(const QString& stamp)
{
    // An empty stamp gives pid 0 and counts as not alive. A pid taken by a newer process shows
    // another start: 812:5400 in the record against 812:9100 now is no match.
    const qint64 pid = stamp.section(QLatin1Char(':'), 0, 0).toLongLong();
    return pid > 0 && ProcessStamp(pid) == stamp;
}

} // namespace

int StartImport(int userId)
{
    return InsertReturningId(QStringLiteral("insert into imports (user_id, import_date, success) "
                                            "values (:P0, now(), 'N') returning import_id"),
                             {userId}, {ftInteger});
}

void FinishImport(int importId, int logFileId, bool success)
{
    ExecParamSQL(QStringLiteral("update imports set log_file_id = :P0, success = :P1 where import_id = :P2"),
                 {logFileId > 0 ? QVariant(logFileId) : QVariant(), success ? QStringLiteral("Y") : QStringLiteral("N"),
                  importId},
                 {ftInteger, ftString, ftInteger});
}

int AddPackage(int importId)
{
    return InsertReturningId(QStringLiteral("insert into imp_packages (import_id) values (:P0) returning package_id"),
                             {importId}, {ftInteger});
}

void SetPackageFile(int packageId, int fileId)
{
    ExecParamSQL(QStringLiteral("update imp_packages set file_id = :P0 where package_id = :P1"), {fileId, packageId},
                 {ftInteger, ftInteger});
}

void SetReceivedFile(int fileId, const QString& name, const QString& hash)
{
    ExecParamSQL(QStringLiteral("update files set file_name = :P0, hash = :P1 where file_id = :P2"),
                 {name, NullWhenEmpty(hash), fileId}, {ftString, ftString, ftInteger});
}

void SetDecryptedHash(int fileId, const QString& hash)
{
    ExecParamSQL(QStringLiteral("update files set decr_hash = :P0 where file_id = :P1"), {NullWhenEmpty(hash), fileId},
                 {ftString, ftInteger});
}

int AddFile(int packageId, int fileId)
{
    return InsertReturningId(
        QStringLiteral("insert into imp_files (package_id, file_id) values (:P0, :P1) returning imp_file_id"),
        {packageId, fileId}, {ftInteger, ftInteger});
}

void AddAction(int importId, int objectId, bool isPackage, const QString& actionName, bool success,
               const QString& errorMessage)
{
    // Only the test for blankness trims: three spaces are stored as NULL, while a real message
    // keeps its leading spaces and is cut after 255 characters.
    ExecParamSQL(QStringLiteral("insert into imp_actions (import_id, object_id, pkg_or_file, action_name, success, "
                                "error_message) values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                 {importId, objectId, isPackage ? QStringLiteral("P") : QStringLiteral("F"), actionName.toUpper(),
                  success ? QStringLiteral("Y") : QStringLiteral("N"),
                  errorMessage.trimmed().isEmpty() ? QVariant() : QVariant(errorMessage.left(255))},
                 {ftInteger, ftInteger, ftString, ftString, ftString, ftString});
}

void AddFileSign(int fileId, int signNo, const QString& keyId, int signResult, const QString& personCode)
{
    ExecParamSQL(QStringLiteral("insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) "
                                "values (:P0, :P1, :P2, :P3, :P4)"),
                 {fileId, signNo, keyId, signResult, NullWhenEmpty(personCode)},
                 {ftInteger, ftInteger, ftString, ftInteger, ftString});
}

void SetFileSignSigner(int fileId, int signNo, const QString& surname, const QString& organization)
{
    ExecParamSQL(QStringLiteral("update imp_files_signs set surname = :P0, organization_name = :P1 "
                                "where file_id = :P2 and sign_no = :P3"),
                 {surname, organization, fileId, signNo}, {ftString, ftString, ftInteger, ftInteger});
}

namespace {

const char* HashKindCode(THashKind kind)
{
    return kind == THashKind::Decrypted ? "D" : "R";
}

bool HashStored(const QString& hash, THashKind kind)
{
    // Indexed by THashKind's numeric value, so the order here must follow the enum: Received 0,
    // Decrypted 1, Either 2. These fixed texts are put into the statement; the hash itself is
    // bound.
    static const char* const conditions[] = {"hash_kind = 'R'", "hash_kind = 'D'", "hash_kind in ('R', 'D')"};
    return !GetParamValue(QStringLiteral("select 1 from imp_package_hashes where hash = :P0 and %1 limit 1")
                              .arg(QLatin1String(conditions[int(kind)])),
                          {hash}, {ftString})
                .isNull();
}

} // namespace

bool IsHashProcessed(const QString& hash, THashKind kind)
{
    if (ProcessedHashes().Contains(hash))
        return true;
    // A miss is not remembered, since the hash may be committed later and the next call has to ask
    // the table again.
    if (!HashStored(hash, kind))
        return false;
    // Asked outside the messages' transactions, what it finds is committed and
    // may be remembered; inside one, ClaimHash asks instead.
    ProcessedHashes().Add(hash);
    return true;
}

THashClaim ClaimHash(const QString& hash, THashKind kind)
{
    if (ProcessedHashes().Contains(hash))
        return THashClaim::CommittedBefore;
    // This hit stays out of the cache: the row may be this transaction's own, and after a rollback
    // the cache would refuse a package that was never committed.
    if (HashStored(hash, kind))
        return THashClaim::CommittedBefore;
    // The look-up above cannot see another transaction's uncommitted row, so the insert decides.
    // It returns 1 when the row went in and no row on a conflict, which reads as null.
    const bool claimed =
        !GetParamValue(QStringLiteral("insert into imp_package_hashes (hash, hash_kind) values (:P0, :P1) "
                                      "on conflict do nothing returning 1"),
                       {hash, QString::fromLatin1(HashKindCode(kind))}, {ftString, ftString})
             .isNull();
    if (claimed)
        return THashClaim::Claimed;
    // The conflict is reported once the other transaction has committed, so its hash can be
    // remembered. A hash claimed here is not, as this transaction may still roll back.
    ProcessedHashes().Add(hash);
    return THashClaim::TakenConcurrently;
}

bool ClaimMessage(const QString& channel, const QString& identity, int importId)
{
    // A null answer means that the conflict clause suppressed the insert, so the identity is
    // already recorded. A claim made here disappears if the transaction rolls back.
    return !GetParamValue(QStringLiteral("insert into imp_channel_messages (channel, message_key, import_id) "
                                         "values (:P0, :P1, :P2) on conflict do nothing returning 1"),
                          {channel, identity, importId}, {ftString, ftString, ftInteger})
                .isNull();
}

void ReleaseMessage(const QString& channel, const QString& identity)
{
    ExecParamSQL(QStringLiteral("delete from imp_channel_messages where channel = :P0 and message_key = :P1"),
                 {channel, identity}, {ftString, ftString});
}

void BeginPackageWork(const QString& hash, const QString& packageName)
{
    Apart([&] {
        // A record left under the same hash is taken over with this host, process and time, so a
        // later run judges the new worker rather than the old one.
        ExecParamSQL(QStringLiteral("insert into imp_package_work (hash, package_name, host, process) "
                                    "values (:P0, :P1, :P2, :P3) on conflict (hash) do update set "
                                    "package_name = excluded.package_name, host = excluded.host, "
                                    "process = excluded.process, started = now()"),
                     {hash, packageName.left(255), HostName(), OwnStamp()},
                     {ftString, ftString, ftString, ftString});
    });
}

void EndPackageWork(const QString& hash) noexcept
{
    try {
        Apart([&] { ExecParamSQL(QStringLiteral("delete from imp_package_work where hash = :P0"), {hash}, {ftString}); });
    } catch (...) {
        // The record stays; this process's next run removes it as its own.
    }
}

QList<TPackageWork> DeadPackageWork()
{
    const QString host = HostName();
    // Done before the loop because this process is alive: the loop would skip its own leftovers
    // and they would stay in the table.
    ExecParamSQL(QStringLiteral("delete from imp_package_work where host = :P0 and process = :P1"), {host, OwnStamp()},
                 {ftString, ftString});
    QList<TPackageWork> dead;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select hash, package_name, host, process from imp_package_work order by started"), {}, {});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Only processes of this computer can be looked up in /proc, so a record from another host
        // is listed without a test of whether its process lives.
        if (rows->FBNS(QStringLiteral("host")) == host && ProcessAlive(rows->FBNS(QStringLiteral("process"))))
            continue;
        dead.append({rows->FBNS(QStringLiteral("hash")), rows->FBNS(QStringLiteral("package_name"))});
    }
    return dead;
}

void ForgetPackageWork(const QString& hash)
{
    // Runs on the current connection without Apart, so a rollback of the caller's transaction
    // brings the record back for a later run to find.
    ExecParamSQL(QStringLiteral("delete from imp_package_work where hash = :P0"), {hash}, {ftString});
}

void ClearProcessedHashes()
{
    ProcessedHashes().Clear();
}

} // namespace ImportJournal
