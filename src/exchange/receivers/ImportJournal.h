#pragma once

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
// True when a package of that hash was stored before (IMP_PKG); a hash found
// once is remembered for the process (the cache is shared by all threads).
bool IsHashProcessed(const QString& hash, THashKind kind);
// Forgets the remembered hashes.
void ClearProcessedHashes();

} // namespace ImportJournal
