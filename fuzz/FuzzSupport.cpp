/*
 * Turns raw input into bytes, keeps one scratch folder per process and reports findings. Folder
 * and file errors also go through Fail, so disk trouble ends the run just as a finding does.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

QByteArray Bytes(const uint8_t* data, size_t size)
{
    // The array borrows the buffer and is not zero-terminated, so it must not outlive the caller's
    // data.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString ProcessFolder()
{
    static std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelt-fuzz-XXXXXX"));
        if (!made->isValid())
            Fail(QStringLiteral("no temporary folder"));
        return made;
    }();
    return folder->path();
}

void EmptyFolder(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        Fail(QStringLiteral("cannot empty ") + folder);
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot make ") + folder);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write ") + path);
}

void Fail(const QString& what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    // abort runs no static destructors, so the temporary folder stays on disk after a finding.
    std::abort();
}

} // namespace fuzz
