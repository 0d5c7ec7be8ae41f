/*
 * Works out where a body lies on disk and reads, copies or unzips it there. Paths are built in one
 * chain, from the root through the numbered folder to the file name, and an empty root stops the
 * chain with an exception. The three readers begin with CheckExists, so a missing file gets its
 * own exception type while other failures raise a plain Exception or a zip error. The functions
 * keep no state between calls; the settings are read again each time.
 */
#include "documents/files/DiskArchive.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipComponent.h"
#include "core/settings/ParamStores.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Parameter(const char* name)
{
    // Without a parameter store the answer is empty, the same as for a parameter that is not set
    // or holds only spaces.
    return ParamStore() ? ParamStore()->GetPBNS(QLatin1String(name)).trimmed() : QString();
}

QString WithoutTrailingSlash(QString path)
{
    // A lone "/" is kept, since cutting it would turn the file system's root into an empty path:
    // "/data//" gives "/data", "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void CheckExists(const QString& archiveFile)
{
    if (!QFileInfo(archiveFile).isFile())
        throw EDiskArchiveFileMissing(QStringLiteral("Невозможно открыть документ: был осуществлен перенос файлов на "
                                                     "жесткий диск. Файл %1 не найден")
                                          .arg(archiveFile));
}

QString ArchiveFault(const QString& archiveFile, const char* what)
{
    return QStringLiteral("Файл дискового архива %1 %2").arg(archiveFile, QString::fromUtf8(what));
}

} // namespace

int GetArchiveToDiskMode()
{
    // Tested before GetControlVar is called, so a thread without a connection gets 0 and not an
    // error.
    if (!DU || !DU->prior().isOpen())
        return 0;
    const QString value = GetControlVar(QStringLiteral("SYS"), QStringLiteral("ArhiveHDD"),
                                        QStringLiteral("Хранить архивные файлы на диске"), true, QStringLiteral("NO"));
    return value.trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ? 2 : 1;
}

QString GetDBFileFolder()
{
    const QString folder = Parameter("DBFileFolder");
    if (!folder.isEmpty())
        return WithoutTrailingSlash(folder);
    const QString databaseFile = Parameter("DatabaseFile");
    return databaseFile.isEmpty() ? QString() : GetFilesFolder(databaseFile);
}

QString GetFilesFolder(const QString& databaseFile)
{
    // For example "/srv/base/main.fdb" gives "/srv/base/Files".
    return WithoutTrailingSlash(QFileInfo(databaseFile).path()) + QStringLiteral("/Files");
}

QString GetDiskArchiveFolder(int fileId)
{
    const QString root = GetDBFileFolder();
    if (root.isEmpty())
        throw Exception(
            QStringLiteral("Не задана папка дискового архива файлов: укажите ее в параметре DBFileFolder"));
    // Integer division puts ids 0 to 99 into 0000000 and 100 to 199 into 0000001. Files already
    // moved are found by this formula alone, so changing it would lose them.
    return root + QLatin1Char('/') + QString::number(fileId / 100).rightJustified(7, QLatin1Char('0'));
}

QString GetDiskArchiveFileName(int fileId)
{
    return GetDiskArchiveFolder(fileId) + QLatin1Char('/') + QString::number(fileId) + QStringLiteral(".ufd");
}

QByteArray ReadDiskArchiveFile(const QString& archiveFile)
{
    CheckExists(archiveFile);
    QFile file(archiveFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(archiveFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure by itself and may return only part of the file; this test keeps a
    // cut-off body from being passed on.
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(archiveFile, file.errorString()));
    return bytes;
}

void CopyDiskArchiveFile(const QString& archiveFile, const QString& target)
{
    SaveAnsiToFile(target, ReadDiskArchiveFile(archiveFile));
}

void UnzipDiskArchiveFile(const QString& archiveFile, const QString& target)
{
    CheckExists(archiveFile);
    // A component of its own: the thread's component may hold another caller's archive.
    TZipComponent zip;
    zip.SetArchiveFile(archiveFile);
    int count = 0;
    try {
        count = zip.ReadZip();
    } catch (const EZipError& e) {
        // Errors of the other kinds are let through on purpose: count stays 0 and the check below
        // raises the message that names the file.
        if (e.kind() == EZipError::Other)
            throw;
    }
    if (count == 0)
        throw Exception(ArchiveFault(archiveFile, "не является zip-архивом"));
    if (count > 1)
        throw Exception(ArchiveFault(archiveFile, "содержит zip-архив, в котором более одного файла"));

    // QSaveFile writes to a temporary file and replaces the target only in commit, so an exception
    // before that leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Не удалось создать файл «%1»: %2").arg(target, out.errorString()));
    int extracted = 0;
    try {
        // The entry's stored name only picks the entry; it never becomes a path.
        extracted = zip.UnZipToStream(out, zip.FullName(0));
    } catch (const EZipError& e) {
        if (e.kind() == EZipError::Other)
            throw;
    }
    if (extracted != 1)
        throw Exception(ArchiveFault(archiveFile, "содержит zip-архив, в котором то ли более одного файла, то ли нет "
                                                  "файлов вообще, но раньше мы этого не почувствовали. Странно :("));
    if (!out.commit())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, out.errorString()));
}
