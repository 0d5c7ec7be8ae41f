#include "core/files/FileUtils.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_homeMutex;
QString g_homeOverride;

QString withoutTrailingDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString systemErrorText(int code)
{
    char buffer[256];
    // GNU strerror_r answers the text, which may or may not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

bool lstatPath(const QString& path, struct stat* st)
{
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

// A folder that must never be emptied: the root, the folders right below it
// (/home, /usr, /tmp ...), the home folder and every folder above it.
bool isProtectedCanonical(const QString& canonical)
{
    if (canonical.isEmpty() || canonical == QLatin1String("/") || canonical.count(QLatin1Char('/')) < 2)
        return true;
    // The user's real home stays protected while another one is put in its place.
    for (const QString& homePath : {ProtectedHomeFolder(), QDir::homePath()}) {
        QString home = QFileInfo(homePath).canonicalFilePath();
        if (home.isEmpty())
            home = QDir::cleanPath(homePath);
        if (home == canonical || home.startsWith(canonical + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Empties and removes a folder without ever following a link inside it;
// entries are removed as far as possible, failures are not reported.
void removeTree(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // A folder without write permission for us cannot be emptied.
    if (st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU);
    if (DIR* dir = ::opendir(path.constData())) {
        QList<QByteArray> children;
        while (const dirent* entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
                continue;
            children << path + '/' + entry->d_name;
        }
        ::closedir(dir);
        for (const QByteArray& child : children) {
            struct stat cst;
            if (::lstat(child.constData(), &cst) != 0)
                continue;
            if (S_ISDIR(cst.st_mode))
                removeTree(child);
            else
                ::unlink(child.constData());
        }
    }
    ::rmdir(path.constData());
}

// name -> (stem, extension): the extension begins at the last "." of the file
// name (not of its folders).
void splitExtension(const QString& name, QString& stem, QString& extension)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash) {
        stem = name.left(dot);
        extension = name.mid(dot);
    } else {
        stem = name;
        extension.clear();
    }
}

bool existsAtAll(const QString& path)
{
    struct stat st;
    return lstatPath(path, &st);
}

QRegularExpression maskExpression(const QString& mask)
{
    // "*.*" of the old masks means every name, dotted or not.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion)
                                  .prepend(QLatin1Char('^'))
                                  .append(QLatin1Char('$')),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

EGetFileListInDirError::EGetFileListInDirError(QString message, qint32 errorCode)
    : Exception(std::move(message)), FErrorCode(errorCode)
{
}

bool IsProtectedFolder(const QString& path)
{
    // The folder as it really is, links resolved; one that does not exist yet is
    // judged by its cleaned absolute path.
    if (path.isEmpty())
        return true;
    const QFileInfo info(withoutTrailingDelimiter(path));
    const QString canonical = info.canonicalFilePath();
    return isProtectedCanonical(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

QString ProtectedHomeFolder()
{
    QMutexLocker lock(&g_homeMutex);
    return g_homeOverride.isEmpty() ? QDir::homePath() : g_homeOverride;
}

void OverrideProtectedHomeFolder(const QString& path)
{
    QMutexLocker lock(&g_homeMutex);
    g_homeOverride = path;
}

QString AddPathDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString GetTempFolder()
{
    // One folder per process and system temporary folder, made on first use:
    // the fixed names the callers write there can be neither foreseen nor
    // planted by another account, nor collide with another process's.
    static QMutex mutex;
    static QString system;
    static std::unique_ptr<QTemporaryDir> own;
    const QMutexLocker lock(&mutex);
    const QString current = withoutTrailingDelimiter(QDir::tempPath());
    if (!own || system != current || !QFileInfo(own->path()).isDir()) {
        auto made = std::make_unique<QTemporaryDir>(current + QStringLiteral("/zelt-XXXXXX"));
        if (!made->isValid())
            throw Exception(QStringLiteral("Не удалось создать временную папку в «%1»: %2").arg(current, made->errorString()));
        own = std::move(made);
        system = current;
    }
    return own->path();
}

QString MakeTempFileName(const QString& folder, const QString& name)
{
    QString base = withoutTrailingDelimiter(folder.isEmpty() ? GetTempFolder() : folder);
    if (base == QLatin1String("/"))
        base.clear();
    const QString stem = base + QLatin1Char('/')
                         + (name.isEmpty() ? QStringLiteral("tmp_%1").arg(static_cast<qint64>(::getpid())) : name);
    if (!base.isEmpty())
        QDir().mkpath(base);
    QString candidate = stem;
    for (int n = 1;; ++n) {
        // A name taken by anything (a file too) is skipped; mkdir settles races.
        if (!existsAtAll(candidate)) {
            if (QDir().mkdir(candidate) || !existsAtAll(candidate))
                return candidate;
        }
        candidate = stem + QStringLiteral("_%1").arg(n);
    }
}

void DeleteFileQuiet(const QString& path)
{
    // Without its trailing "/", so that a link is seen as the link it is.
    const QString folder = withoutTrailingDelimiter(path);
    struct stat st;
    if (!lstatPath(folder, &st) || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (isProtectedCanonical(canonical))
        return;
    removeTree(QFile::encodeName(canonical));
}

void SaveAnsiToFile(const QString& fileName, const QByteArray& text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, file.errorString()));
}

QString MakeUniqueFileName(const QString& name)
{
    const QFileInfo info(name);
    if (info.isDir()) {
        const QString folder = withoutTrailingDelimiter(name);
        QString candidate = folder;
        for (int n = 1; existsAtAll(candidate); ++n)
            candidate = folder + QStringLiteral("-%1").arg(n);
        return AddPathDelimiter(candidate);
    }
    QString stem, extension;
    splitExtension(name, stem, extension);
    QString candidate = name;
    for (int n = 1; existsAtAll(candidate); ++n)
        candidate = stem + QStringLiteral("-%1").arg(n) + extension;
    return candidate;
}

QString GetUniqueFileName(const QString& name)
{
    return MakeUniqueFileName(name);
}

void CopyFileUnique(const QString& sourceFile, const QString& target)
{
    // QFile::rename never replaces an existing file, and where a rename is not
    // possible (another file system) it copies and then removes the source.
    QFile::rename(sourceFile, GetUniqueFileName(target));
}

QString MoveFileUnique(const QString& sourceFile, const QString& target)
{
    const QString destination = GetUniqueFileName(target);
    if (QFile::rename(sourceFile, destination))
        return destination;
    QFile::setPermissions(sourceFile, QFile::permissions(sourceFile) | QFileDevice::WriteOwner);
    if (!QFile::copy(sourceFile, destination) || !QFile::remove(sourceFile))
        throw Exception(QStringLiteral("Не удалось переместить файл %1 в %2").arg(sourceFile, destination));
    return destination;
}

void ForceDeleteFile(const QString& fileName)
{
    struct stat st;
    if (!lstatPath(fileName, &st) || st.st_uid != geteuid())
        return;
    // A link of any kind goes (never its target); a real folder stays.
    if (S_ISLNK(st.st_mode) || S_ISREG(st.st_mode))
        ::unlink(QFile::encodeName(fileName).constData());
}

void DeleteFileIfExists(const QString& fileName)
{
    ForceDeleteFile(fileName);
}

QString TempZipFileName(const QString& fileName)
{
    QString stem, extension;
    splitExtension(QFileInfo(fileName).fileName(), stem, extension);
    return AddPathDelimiter(GetTempFolder()) + stem + QStringLiteral(".ZIP");
}

QStringList GetFileListInDir(const QString& mask, int attributes, bool raiseError)
{
    const qsizetype slash = mask.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = mask.left(slash + 1); // as given, with its "/"
    const QString namePart = mask.mid(slash + 1);
    const QString folder = folderPart.isEmpty() ? QStringLiteral(".") : folderPart;
    const QRegularExpression expression = maskExpression(namePart);

    QStringList names;
    int error = 0;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name == QLatin1String(".") || name == QLatin1String("..") || !expression.match(name).hasMatch())
                continue;
            if (name.startsWith(QLatin1Char('.')) && !(attributes & faHidden))
                continue;
            struct stat st;
            if (::stat(QFile::encodeName(folderPart + name).constData(), &st) != 0
                && ::lstat(QFile::encodeName(folderPart + name).constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode) ? !(attributes & faDirectory)
                                    : (!S_ISREG(st.st_mode) && !(attributes & faSysFile)))
                continue;
            names << name;
        }
        ::closedir(dir);
        if (names.isEmpty())
            error = ENOENT;
    } else {
        error = errno;
    }
    if (error != 0) {
        if (raiseError)
            throw EGetFileListInDirError(QStringLiteral("FindFile error: ErrorCode = %1, ErrorText = %2")
                                             .arg(error)
                                             .arg(systemErrorText(error)),
                                         error);
        return QStringList();
    }
    names.sort(Qt::CaseInsensitive);
    for (QString& name : names)
        name.prepend(folderPart);
    return names;
}

bool GetFileVersion(const QString& fileName, quint16& major, quint16& minor, quint16& release, quint16& build)
{
    Q_UNUSED(fileName);
    Q_UNUSED(major);
    Q_UNUSED(minor);
    Q_UNUSED(release);
    Q_UNUSED(build);
    return false;
}

QString GetComputerNameStr()
{
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        throw Exception(QStringLiteral("Не удалось получить имя компьютера: %1").arg(systemErrorText(errno)));
    QString name = QString::fromLocal8Bit(buffer);
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    return name.left(15).toUpper();
}
