// Zip extraction into a temporary folder: every entry into the folder, the first
// entry alone and into a stream, without a password and with a wrong one. The
// archive may be refused with EZipError; but nothing may appear beside the
// folder, a file beside it may not change, and every link in the folder must
// lead to a place inside it, however it is followed.

#include "FuzzSupport.h"

#include "core/files/ZipComponent.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough to keep each run quick, large enough for every seed.
constexpr qint64 ExtractLimit = 16 * 1024 * 1024;

QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Follows a path below the root the way the system does, link by link, taking a
// name that is not there for a folder; false when it leaves the root. The
// oracle of its own, written apart from the code under test.
bool staysInside(const QString& root, QStringList stack, const QString& path, int depth = 0)
{
    if (depth > 40 || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
            continue;
        }
        stack << part;
        const QByteArray full = QFile::encodeName(root + QLatin1Char('/') + stack.join(QLatin1Char('/')));
        struct stat st;
        if (::lstat(full.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            continue;
        char target[4096];
        const ssize_t n = ::readlink(full.constData(), target, sizeof target - 1);
        if (n <= 0)
            return false;
        stack.removeLast();
        if (!staysInside(root, stack, QFile::decodeName(QByteArray(target, int(n))), depth + 1))
            return false;
    }
    return true;
}

void checkFolder(const QString& run, const QString& out)
{
    const QStringList beside = entriesOf(run);
    const QStringList expected{QStringLiteral("a.zip"), QStringLiteral("beside"), QStringLiteral("out")};
    for (const QString& name : beside)
        if (!expected.contains(name))
            fuzz::Fail(QStringLiteral("written beside the folder: ") + name);
    if (entriesOf(run + QStringLiteral("/beside")) != QStringList{QStringLiteral("keep.txt")})
        fuzz::Fail(QStringLiteral("written into the folder beside"));
    QFile keep(run + QStringLiteral("/beside/keep.txt"));
    if (!keep.open(QIODevice::ReadOnly) || keep.readAll() != "keep")
        fuzz::Fail(QStringLiteral("a file beside the folder changed"));
    // Every link, followed from the folder, stays inside.
    QDirIterator links(out, QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (links.hasNext()) {
        const QString path = links.next();
        if (!QFileInfo(path).isSymLink())
            continue;
        const QString relative = path.mid(out.size() + 1);
        if (!staysInside(out, {}, relative))
            fuzz::Fail(QStringLiteral("a link leads outside: ") + relative);
    }
}

void extract(const QString& run, const QString& password)
{
    const QString out = run + QStringLiteral("/out");
    TZipComponent zip;
    zip.SetMaxExtractSize(ExtractLimit);
    zip.SetArchiveFile(run + QStringLiteral("/a.zip"));
    zip.SetPassword(password);
    try {
        if (zip.ReadZip() > 0) {
            QBuffer stream;
            stream.open(QIODevice::WriteOnly);
            zip.UnZipToStream(stream, zip.FullName(0));
            if (stream.size() > ExtractLimit)
                fuzz::Fail(QStringLiteral("a stream got more than the limit"));
            zip.UnZipOneToFolder(zip.FullName(0), out);
        }
    } catch (const EZipError&) {
    }
    checkFolder(run, out);
    try {
        zip.UnZipToFolder(out);
    } catch (const EZipError&) {
    }
    checkFolder(run, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString run = fuzz::ProcessFolder() + QStringLiteral("/zip");
    fuzz::EmptyFolder(run);
    QDir().mkpath(run + QStringLiteral("/beside"));
    fuzz::WriteFile(run + QStringLiteral("/beside/keep.txt"), "keep");
    fuzz::WriteFile(run + QStringLiteral("/a.zip"), fuzz::Bytes(data, size));
    extract(run, QString());
    extract(run, QStringLiteral("wrong"));
    return 0;
}
