/*
 * Opens files in the desktop's program for them, on request waits until a document is no longer
 * locked, and creates the data link file from a template when it is missing. Opening goes through
 * a replaceable opener and waiting through a replaceable pause; both are held in statics, and when
 * empty the desktop and a thread sleep take their place. A document that cannot be opened is
 * reported in a message box, whereas the data link routine hands the reason back to its caller.
 */
#include "coreui/ShellOpen.h"

#include "core/text/FormatText.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "coreui/Progress.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

TShellOpener& opener()
{
    static TShellOpener o;
    return o;
}

TWaitPause& waitPause()
{
    static TWaitPause p;
    return p;
}

bool desktopOpen(const QString& fileName, QString& error)
{
    // The path is made absolute because a file URL has no current folder to resolve it against.
    // True means that the request was handed over, not that the document is already on screen.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath())))
        return true;
    error = QStringLiteral("Нет программы для открытия файлов этого типа.");
    return false;
}

void pause(int ms)
{
    if (const TWaitPause& p = waitPause())
        p(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

TShellOpener SetShellOpener(TShellOpener o)
{
    // The former opener ends up in the parameter and is returned, so a caller can restore it.
    std::swap(opener(), o);
    return o;
}

bool ShellOpen(const QString& fileName, QString& error)
{
    if (const TShellOpener& o = opener())
        return o(fileName, error);
    return desktopOpen(fileName, error);
}

TWaitPause SetWaitPause(TWaitPause p)
{
    std::swap(waitPause(), p);
    return p;
}

bool FileReleased(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // A write lock where the file may be written, else a read lock: either fails
    // while another program holds the file locked for writing.
    bool writable = true;
    // A write lock needs a descriptor open for writing, hence the first attempt. Only a refusal of
    // access leads to the read-only attempt; after any other error, such as a file that is gone,
    // the file counts as released.
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return true; // gone or unreadable: nothing left to wait for
    // Zeroed start and length, counted from SEEK_SET, cover the whole file however long it grows.
    struct flock lock = {};
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK does not wait: a conflicting lock makes it fail at once. Such locks are advisory, so
    // a program holds the file in this sense only if it locks it.
    const bool free = ::fcntl(fd, F_SETLK, &lock) == 0;
    ::close(fd); // closing drops the lock taken here
    return free;
}

void ShellOpenDocument(const QString& FileName, bool Wait)
{
    const QString text = QStringLiteral("Просмотр документа");
    ShowProgress(50, text);
    struct HideAtEnd
    {
        // Runs on each way out, exceptions included, so no return below has to hide the progress
        // window itself.
        ~HideAtEnd() { HideProgress(); }
    } hide;
    QString error;
    bool opened = false;
    if (!QFileInfo::exists(FileName))
        error = qt_error_string(ENOENT);
    else
        opened = ShellOpen(FileName, error);
    if (!opened) {
        MsgWarning(FormatText(QStringLiteral("Файл %s невозможно открыть.\r\n"), {FileName}) + error);
        return;
    }
    if (!Wait)
        return;
    // The pause comes before the first test to give the program just started three seconds to lock
    // the file. ShowProgress also runs pending events, which lets the windows repaint between the
    // pauses.
    do {
        pause(3000);
        ShowProgress(100, text);
    } while (!FileReleased(FileName));
}

QByteArray DataLinkFileTemplate()
{
    return QByteArrayLiteral("[oledb]\r\n"
                             "; Everything after this line is an OLE DB initstring\r\n"
                             "Provider=PostgreSQL;Data Source=/var/run/postgresql;Port=5432;Initial Catalog=zelt;"
                             "Integrated Security=SSPI\r\n");
}

bool OpenDataLinkFile(QString* error)
{
    const QString fileName = GetUdlFileName();
    if (!QFileInfo::exists(fileName)) {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves no half-written file under this name. A file that already exists is opened as it
        // is and keeps its contents.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(DataLinkFileTemplate()) < 0 || !file.commit()) {
            if (error)
                *error = QStringLiteral("Файл невозможно создать.");
            return false;
        }
    }
    QString reason;
    if (ShellOpen(fileName, reason))
        return true;
    if (error)
        *error = reason;
    return false;
}
