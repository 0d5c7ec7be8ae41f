/*
 * Guards each side of the exchange with an flock on its semaphore file and keeps the processed and
 * error folder paths. LockSemaphoreFile puts the locked descriptor into FSemaphore, and
 * UnlockSemaphoreFile closes it again at the end of a turn. FLock protects the fields but is
 * released while a file is opened, a pause runs or the log handler is called, so a long wait does
 * not block other callers. Both paths must be set before Initialize, which creates the folders
 * they name.
 */
#include "exchange/autoie/AutoIEEngine.h"

#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An empty path stays empty instead of turning into "/", the file-system root; "/data/SENT"
// becomes "/data/SENT/".
QString withTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

void ensureFolder(const QString& path, const QString& format)
{
    QDir().mkpath(path);
    // The folder's existence decides, not the result of mkpath, so a folder that was already there
    // passes.
    if (!QDir(path).exists())
        throw AutoIEException(format.arg(path));
}

// One attempt: the descriptor holding the lock, -1 when another holder refuses
// it; a failure to open or lock for any other reason is raised. A link in the
// semaphore's place is refused: the file opened (and made) is never one that
// someone else points the workstation at.
int tryLock(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor; an
    // inherited copy would hold the lock after this one is closed.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == ELOOP)
        throw AutoIEException(
            QStringLiteral("Fail LockSemaphoreFile %1: файл семафора является символической ссылкой").arg(fileName));
    if (fd < 0)
        throw AutoIEException(QStringLiteral("Fail LockSemaphoreFile %1: %2")
                                  .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    int rc;
    // A signal can interrupt the call, so EINTR repeats it; with LOCK_NB a lock held elsewhere
    // comes back at once as EWOULDBLOCK.
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return fd;
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return -1;
    throw AutoIEException(QStringLiteral("Fail LockSemaphoreFile %1: %2")
                              .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

QString DefaultAutoIERoot()
{
    return withTrailingSeparator(DocumentsPath()) + QStringLiteral("AutoImportExport/");
}

TAutoIEEngine::TAutoIEEngine() = default;

TAutoIEEngine::~TAutoIEEngine()
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const auto& [side, fd] : FSemaphore)
        ::close(fd);
    FSemaphore.clear();
}

void TAutoIEEngine::SetSemaphoreFileName(TAutoEngineType side, const QString& fileName)
{
    std::lock_guard<std::mutex> guard(FLock);
    FSemaphoreFileName[side] = fileName;
}

QString TAutoIEEngine::SemaphoreFileName(TAutoEngineType side) const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSemaphoreFileName[side];
}

void TAutoIEEngine::SetProcessedPath(const QString& value)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (value != FProcessedPath)
        FProcessedPath = withTrailingSeparator(value);
}

void TAutoIEEngine::SetErrorPath(const QString& value)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (value != FErrorPath)
        FErrorPath = withTrailingSeparator(value);
}

QString TAutoIEEngine::ProcessedPath() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FProcessedPath;
}

QString TAutoIEEngine::ErrorPath() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FErrorPath;
}

void TAutoIEEngine::Initialize()
{
    ensureFolder(ProcessedPath(), QStringLiteral("Не удалось создать папку для обработанных документов\r«%1»"));
    ensureFolder(ErrorPath(), QStringLiteral("Не удалось создать папку для ошибочных входящих документов\r«%1»"));
}

bool TAutoIEEngine::LockSemaphoreFile(TAutoEngineType side)
{
    QString fileName;
    TPause pause;
    {
        // An flock belongs to the open file, not to the process: a lock this engine still held
        // would refuse its own new descriptor, so the old one is closed first. The name and the
        // pause are copied for use after the mutex is released.
        std::lock_guard<std::mutex> guard(FLock);
        unlockLocked(side);
        fileName = FSemaphoreFileName[side];
        pause = FPause;
    }
    if (fileName.isEmpty())
        return true;
    // A missing file is made by the first attempt (O_CREAT): nobody else can hold
    // it yet, so that attempt succeeds unless a program made it just now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            // The upper bound is excluded, so the two pauses together stay below ten seconds.
            const int milliseconds = int(QRandomGenerator::global()->bounded(5000));
            if (pause)
                pause(milliseconds);
            else
                QThread::msleep(milliseconds);
        }
        const int fd = tryLock(fileName);
        if (fd >= 0) {
            // The mutex was free during the attempt, so another call may have stored a descriptor
            // for this side meanwhile, say under a changed file name. Overwriting it would leave
            // that file locked with nothing left to close it.
            std::lock_guard<std::mutex> guard(FLock);
            unlockLocked(side);
            FSemaphore[side] = fd;
            return true;
        }
    }
    log(QStringLiteral("Fail LockSemaphoreFile"));
    return false;
}

void TAutoIEEngine::UnlockSemaphoreFile(TAutoEngineType side)
{
    std::lock_guard<std::mutex> guard(FLock);
    unlockLocked(side);
}

bool TAutoIEEngine::SemaphoreHeld(TAutoEngineType side) const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSemaphore.count(side) != 0;
}

void TAutoIEEngine::SetOnLog(TLogEvent onLog)
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnLog = std::move(onLog);
}

void TAutoIEEngine::SetPause(TPause pause)
{
    std::lock_guard<std::mutex> guard(FLock);
    FPause = std::move(pause);
}

// The caller must hold FLock. A side that holds nothing is left alone, so releasing twice does no
// harm.
void TAutoIEEngine::unlockLocked(TAutoEngineType side)
{
    const auto found = FSemaphore.find(side);
    if (found == FSemaphore.end())
        return;
    // Closing the descriptor releases the lock; the file stays.
    ::close(found->second);
    FSemaphore.erase(found);
}

// The handler is copied and called with FLock released: the mutex is not recursive, and a handler
// that asked the engine for a path would otherwise deadlock.
void TAutoIEEngine::log(const QString& message)
{
    TLogEvent onLog;
    {
        std::lock_guard<std::mutex> guard(FLock);
        onLog = FOnLog;
    }
    if (onLog)
        onLog(message);
}

TAutoIEEngine& GetAutoIEEngine()
{
    static TAutoIEEngine engine;
    return engine;
}
