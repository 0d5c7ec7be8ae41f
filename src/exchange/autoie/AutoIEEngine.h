#pragma once

#include "core/Exceptions.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The automatic export/import exchanges documents with the participant's own
// back-office program through a tree of watched folders under one root:
//   OUTBOX  - one sub-folder per document the participant's program wants sent;
//   SENT    - the OUTBOX sub-folders whose documents were taken over;
//   ERRORS  - the OUTBOX sub-folders that failed, each with its "error.xml";
//   INBOX   - one sub-folder per received document;
//   REPORTS - one sub-folder per received report file;
// the window's logs and, by default, the two semaphore files lie in the root.
namespace AutoIEFolders {
inline const QString Outbox = QStringLiteral("OUTBOX");
inline const QString Sent = QStringLiteral("SENT");
inline const QString Errors = QStringLiteral("ERRORS");
inline const QString Inbox = QStringLiteral("INBOX");
inline const QString Reports = QStringLiteral("REPORTS");
inline const QString ErrorsLog = QStringLiteral("errors.log");
inline const QString ImportLog = QStringLiteral("auto_import.log");
inline const QString ExportLog = QStringLiteral("auto_export.log");
inline const QString ExportSemaphore = QStringLiteral("SemaphoreExport.lck");
inline const QString ImportSemaphore = QStringLiteral("SemaphoreImport.lck");
}

// The root used when no root is set: the profile's documents folder + "AutoImportExport/".
QString DefaultAutoIERoot();

// Failures of the automatic export/import: folders that cannot be made, states
// that cannot be reached, a missing channel. Carries only its message.
ZELT_DECLARE_EXCEPTION(AutoIEException, Exception);

// The side of the automatic exchange.
enum TAutoEngineType { aetExport, aetImport };

// One per process (GetAutoIEEngine): the semaphores of the two sides and the
// processed and error folders. The workstation holds a side's semaphore for
// the whole of a turn; the participant's program keeps out of that side's
// folders meanwhile.
//
// A semaphore is a lock file held with flock(LOCK_EX | LOCK_NB) on an open
// descriptor. The lock is advisory: it keeps out only a program that takes the
// same lock on the same file, which the participant's program must do.
class TAutoIEEngine
{
public:
    using TLogEvent = std::function<void(const QString& message)>;
    // Waits the given milliseconds; the pauses between attempts go through it.
    using TPause = std::function<void(int milliseconds)>;

    TAutoIEEngine();
    ~TAutoIEEngine();
    TAutoIEEngine(const TAutoIEEngine&) = delete;
    TAutoIEEngine& operator=(const TAutoIEEngine&) = delete;

    // An empty name lets the side work without a semaphore.
    void SetSemaphoreFileName(TAutoEngineType side, const QString& fileName);
    QString SemaphoreFileName(TAutoEngineType side) const;

    // Stored with a trailing separator; the same value again changes nothing.
    void SetProcessedPath(const QString& value);
    void SetErrorPath(const QString& value);
    QString ProcessedPath() const;
    QString ErrorPath() const;

    // Creates the processed folder, then the error folder, with their parents;
    // raises AutoIEException naming the folder that does not exist afterwards.
    void Initialize();

    // Takes the side's semaphore (releasing it first when held): at once when the
    // name is empty or the file is missing (it is then created empty), otherwise
    // in up to three attempts with a random pause of 0 to 4999 ms before the
    // second and the third. False after three refused attempts, logged as
    // "Fail LockSemaphoreFile"; other failures raise AutoIEException.
    bool LockSemaphoreFile(TAutoEngineType side);
    // Releases the side's semaphore; the file stays on disk.
    void UnlockSemaphoreFile(TAutoEngineType side);
    // The side's semaphore file is held by this engine.
    bool SemaphoreHeld(TAutoEngineType side) const;

    void SetOnLog(TLogEvent onLog);
    // The pause between attempts (a real sleep unless replaced; an empty one restores it).
    void SetPause(TPause pause);

private:
    void unlockLocked(TAutoEngineType side);
    void log(const QString& message);

    mutable std::mutex FLock;
    QString FSemaphoreFileName[2];
    // The held semaphores: side -> open descriptor holding the lock.
    std::map<TAutoEngineType, int> FSemaphore;
    QString FProcessedPath;
    QString FErrorPath;
    TLogEvent FOnLog;
    TPause FPause;
};

// The single engine, made on first use and kept until the process ends.
TAutoIEEngine& GetAutoIEEngine();
