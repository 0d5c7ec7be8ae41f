#pragma once

#include <QList>
#include <QString>

// The import journal of the receive runs: one imports row per run, one
// imp_packages row per received package, one imp_files row per unpacked file,
// the imp_actions of each step and the imp_files_signs of each checked
// signature. Every statement binds its values and runs on the calling
// thread's connection (inside its open transaction); every new id comes from
// its insert.
namespace ImportJournal {

// A run's row, not yet successful (a run that never ends stays so); answers import_id.
int StartImport(int userId);
// The run's stored log and its outcome.
void FinishImport(int importId, int logFileId, bool success);
// A package's row; answers package_id.
int AddPackage(int importId);
// The package's stored file.
void SetPackageFile(int packageId, int fileId);
// The stored package's arrival name and the hash of the received file.
void SetReceivedFile(int fileId, const QString& name, const QString& hash);
// The hash of the stored package's decrypted archive.
void SetDecryptedHash(int fileId, const QString& hash);
// An unpacked file's row; answers imp_file_id.
int AddFile(int packageId, int fileId);
// One step: the object is an imp_packages id ("P") or an imp_files id ("F");
// the action in upper case, Y or N, the first 255 characters of the error text
// (NULL when blank).
void AddAction(int importId, int objectId, bool isPackage, const QString& actionName, bool success,
               const QString& errorMessage);
// One signature of a checked file; an empty person code is stored as NULL.
void AddFileSign(int fileId, int signNo, const QString& keyId, int signResult, const QString& personCode);
// The signer's surname and organisation on a signature's row.
void SetFileSignSigner(int fileId, int signNo, const QString& surname, const QString& organization);

// What a hash is looked up as: the received file, the decrypted archive, or either.
enum class THashKind { Received, Decrypted, Either };
// True when a package of that hash was committed before (imp_package_hashes);
// a hash found is remembered for the process (the cache is shared by all threads).
bool IsHashProcessed(const QString& hash, THashKind kind);
// Forgets the remembered hashes.
void ClearProcessedHashes();

// What claiming a package's hash in the open transaction found.
enum class THashClaim {
    Claimed,            // the hash is this transaction's now
    CommittedBefore,    // a package of that hash was committed before
    TakenConcurrently,  // another transaction claimed it meanwhile and committed
};
// Claims the hash of one kind (Received or Decrypted) for the package the open
// transaction imports. An insert that waits while another transaction holds an
// uncommitted claim of the same hash: when that one commits the claim is
// theirs, when it rolls back it is ours. The package's own transaction seeing
// the hash (claimed by an earlier package of its message) counts as before.
THashClaim ClaimHash(const QString& hash, THashKind kind);

// Records the channel message's identity for the run's import in the open
// transaction; False when a message of that identity was committed before (or
// by a concurrent run while this one waited for it).
bool ClaimMessage(const QString& channel, const QString& identity, int importId);
// Gives the identity up again (the message stays in the channel to be taken again).
void ReleaseMessage(const QString& channel, const QString& identity);

// The package a receive run is working on (imp_package_work), kept apart
// from the run's transaction: a row left by a process that died names the
// package that took it down, so that the next run sets that package aside
// instead of dying on it again.
struct TPackageWork {
    QString hash;        // of the file as it arrived
    QString packageName; // its arrival name
};
// Records the work on the package and commits it at once (also inside an open
// transaction, on the thread's second connection).
void BeginPackageWork(const QString& hash, const QString& packageName);
// Removes the record of the work, committed at once; a failure (the server
// gone) is left for this process's next run.
void EndPackageWork(const QString& hash) noexcept;
// At the start of a run that holds the receive lock: removes the records this
// process left (its earlier run failed before it could remove them) and
// answers those of processes that died working (a process of this computer
// still alive is let be).
QList<TPackageWork> DeadPackageWork();
// Removes the record in the open transaction: the package was set aside.
void ForgetPackageWork(const QString& hash);

} // namespace ImportJournal
