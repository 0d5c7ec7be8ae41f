/*
 * Derives file names by string work on "/" and ".", and turns a failed rename into an EVCertError.
 */
#include "crypto/VcertFiles.h"

#include "core/files/FileUtils.h"
#include "crypto/VCertErrors.h"

#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot counts only behind the last slash: "/a.b/doc" has its slash at 4 and its dot at 2,
    // so ".SGN" gives "/a.b/doc.SGN". Without either, both are -1 and ext is appended.
    return (dot > slash ? path.left(dot) : path) + ext;
}

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString UniqueTempFileName(const QString& suffix)
{
    const auto thread = quint64(::syscall(SYS_gettid));
    const auto process = quint64(::getpid());
    const QString name = QString::number(thread, 16).toUpper() + QString::number(process, 16).toUpper() +
                         QLatin1Char('_') + suffix;
    return GetUniqueFileName(GetTempFolder() + QLatin1Char('/') + name);
}

void ReplaceFile(const QString& source, const QString& target)
{
    if (!QFile::rename(source, target))
        throw EVCertError(QStringLiteral("Не удалось переместить файл «%1» в «%2»").arg(source, target));
}
