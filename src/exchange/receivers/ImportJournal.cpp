#include "exchange/receivers/ImportJournal.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"

#include <QMutex>
#include <QMutexLocker>

#include <set>

namespace ImportJournal {

namespace {

int InsertReturningId(const QString& sql, const QVariantList& values, const QVector<TFieldType>& types)
{
    return GetParamValue(sql, values, types, true).toInt();
}

QVariant NullWhenEmpty(const QString& text)
{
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
    if (HashStored(hash, kind))
        return THashClaim::CommittedBefore;
    const bool claimed =
        !GetParamValue(QStringLiteral("insert into imp_package_hashes (hash, hash_kind) values (:P0, :P1) "
                                      "on conflict do nothing returning 1"),
                       {hash, QString::fromLatin1(HashKindCode(kind))}, {ftString, ftString})
             .isNull();
    if (claimed)
        return THashClaim::Claimed;
    ProcessedHashes().Add(hash);
    return THashClaim::TakenConcurrently;
}

bool ClaimMessage(const QString& channel, const QString& identity, int importId)
{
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

void ClearProcessedHashes()
{
    ProcessedHashes().Clear();
}

} // namespace ImportJournal
