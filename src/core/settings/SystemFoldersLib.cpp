#include "core/settings/SystemFoldersLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A folder put in place of a system folder.
class TKnownFolderFixed : public TKnownFolder
{
public:
    TKnownFolderFixed(TSystemFolders systemFolder, QString path)
        : TKnownFolder(systemFolder, QStandardPaths::TempLocation)
        , m_path(std::move(path))
    {
    }
    QString GetFolderPath() const override { return m_path; }

private:
    QString m_path;
};

// The registered folders. The desktop's own come first; overrides are appended,
// and the last entry of a folder counts.
struct RegisteredFolders
{
    QMutex lock;
    std::vector<std::unique_ptr<TKnownFolder>> list;

    RegisteredFolders()
    {
        // The local application-data folder (~/.local/share) stands for the
        // profile folder, the XDG documents folder for the documents.
        list.push_back(std::make_unique<TKnownFolder>(sfUserProfileLocal, QStandardPaths::GenericDataLocation));
        list.push_back(std::make_unique<TKnownFolder>(sfUserDocuments, QStandardPaths::DocumentsLocation));
        list.push_back(std::make_unique<TKnownFolderTemp>(sfUserTemp));
    }
};

RegisteredFolders& registeredFolders()
{
    static RegisteredFolders folders;
    return folders;
}

QString osErrorText(const QString& text)
{
    return QStringLiteral("Error getting folder path\rSystem reports: \"%1\"").arg(text);
}

// The first row's first column of a query, or an invalid value when the query
// fails or gives no row (error text in *error when given).
QVariant firstValue(const QSqlDatabase& db, const QString& sql, QString* error = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return QVariant();
    }
    return q.next() ? q.value(0) : QVariant();
}

int serverVersionNum(const QSqlDatabase& db)
{
    bool ok = false;
    const int num = firstValue(db, QStringLiteral("select current_setting('server_version_num')")).toString().toInt(&ok);
    return ok ? num : 0;
}

} // namespace

TKnownFolder::TKnownFolder(TSystemFolders systemFolder, int location)
    : FSystemFolder(systemFolder)
    , FLocation(location)
{
}

QString TKnownFolder::GetFolderPath() const
{
    const QString path =
        QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(FLocation));
    if (path.isEmpty())
        throw EPathException(osErrorText(QStringLiteral("The desktop names no such folder")));
    return path;
}

TKnownFolderTemp::TKnownFolderTemp(TSystemFolders systemFolder)
    : TKnownFolder(systemFolder, QStandardPaths::TempLocation)
{
}

QString TKnownFolderTemp::GetFolderPath() const
{
    // The user's own cache folder (~/.cache), not the shared /tmp: the program's
    // temporary files (print forms, unpacked documents, reports) must be neither
    // readable by other users nor blocked by a "KVB" folder another user made first.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (path.isEmpty())
        throw EPathException(osErrorText(QStringLiteral("The desktop names no cache folder")));
    return path;
}

QString GetRegisteredFolderPath(TSystemFolders folder)
{
    auto& folders = registeredFolders();
    QString path;
    {
        QMutexLocker locker(&folders.lock);
        const TKnownFolder* found = nullptr;
        for (const auto& entry : folders.list) {
            if (entry->SystemFolder() == folder)
                found = entry.get();
        }
        if (!found)
            throw Exception(QStringLiteral("Не зарегистрирована системная папка (GetRegisteredFolderPath)"));
        path = found->GetFolderPath();
    }
    if (path.isEmpty())
        throw EPathException(osErrorText(QStringLiteral("The folder path is empty")));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void OverrideRegisteredFolder(TSystemFolders folder, const QString& path)
{
    auto& folders = registeredFolders();
    QMutexLocker locker(&folders.lock);
    std::erase_if(folders.list, [folder](const std::unique_ptr<TKnownFolder>& entry) {
        return entry->SystemFolder() == folder && dynamic_cast<const TKnownFolderFixed*>(entry.get());
    });
    if (!path.isEmpty())
        folders.list.push_back(std::make_unique<TKnownFolderFixed>(folder, path));
}

ScopedFolderOverrides::~ScopedFolderOverrides()
{
    for (TSystemFolders f : {sfUserProfileLocal, sfUserDocuments, sfUserTemp})
        OverrideRegisteredFolder(f, QString());
}

QString ReplaceInvalidFileNameChars(const QString& text)
{
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString result = text;
    bool onlyDots = !result.isEmpty();
    for (QChar& c : result) {
        if (c.unicode() < 32 || invalid.contains(c))
            c = QLatin1Char('_');
        if (c != QLatin1Char('.'))
            onlyDots = false;
    }
    if (onlyDots)
        result.fill(QLatin1Char('_'));
    return result;
}

QString GetMachineName()
{
    return QSysInfo::machineHostName();
}

QString GetLogonUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return qEnvironmentVariable("USER");
}

QString FormatOSVersionText(const QString& kernelType, const QString& kernelVersion, const QString& productName)
{
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = numbers.match(kernelVersion);
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    const int build = m.captured(3).toInt();
    QString kernel = kernelType;
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    return QStringLiteral("Версия ОС %1.%2 сборка %3 %4 %5")
        .arg(major)
        .arg(minor)
        .arg(build)
        .arg(kernel, productName)
        .trimmed();
}

QString GetOSVersionText()
{
    return FormatOSVersionText(QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::prettyProductName());
}

namespace {

// The four words of a version text ("4,12,0,7" or "4.12.0.7"), missing ones "0";
// empty when the text holds no version.
QStringList versionWords(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList words = trimmed.split(trimmed.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.'));
    for (QString& w : words)
        w = w.trimmed();
    while (words.size() < 4)
        words << QStringLiteral("0");
    return words.mid(0, 4);
}

} // namespace

QString FormatAppVersion(const QString& fileVersionText)
{
    const QStringList w = versionWords(fileVersionText);
    if (w.isEmpty())
        return QStringLiteral("unknown");
    return QStringLiteral("%1.%2.%3.%4").arg(w[0], w[1], w[2], w[3]);
}

QString FormatAppVersionText(const QString& fileVersionText)
{
    const QStringList w = versionWords(fileVersionText);
    if (w.isEmpty())
        return QStringLiteral("unknown");
    QString text = w[0];
    if (!(w[1] == QLatin1String("0") && w[2] == QLatin1String("0")))
        text += QLatin1Char('.') + w[1];
    if (w[2] != QLatin1String("0"))
        text += QLatin1Char('.') + w[2];
    if (!w[3].isEmpty())
        text += QStringLiteral(" (сборка %1)").arg(w[3]);
    return text;
}

QString GetAppVersion()
{
    return FormatAppVersion(QCoreApplication::applicationVersion());
}

QString GetAppVersionText()
{
    return FormatAppVersionText(QCoreApplication::applicationVersion());
}

// The server's release numbers. The old server's numbering (1 = 2000 ... 8 = the
// latest known) told callers which catalog and language features they may use;
// callers only compare it against low numbers ("below 2: the old catalog").
// With PostgreSQL the release number is the major version itself: 9 for 9.x,
// then 10, 11, ..., 15, 16 ... (server_version_num / 10000 from 10 on). Every
// release understands the catalog the probes read, and a release newer than
// this program knows still counts as new (the old scheme answered 0, "not
// determined", for a server newer than its table). 0 stays "not determined".
int ServerReleaseFromVersionNum(int versionNum)
{
    return versionNum > 0 ? versionNum / 10000 : 0;
}

bool GetSQLServerVersion(const QSqlDatabase& db, int& major, int& minor, int& build)
{
    // From 10 on the version has two numbers (major.minor, e.g. 15.4 = 150004):
    // build is then 0. Before, three (9.6.24 = 90624).
    const int num = serverVersionNum(db);
    if (num <= 0)
        return false;
    if (num >= 100000) {
        major = num / 10000;
        minor = num % 10000;
        build = 0;
    } else {
        major = num / 10000;
        minor = num / 100 % 100;
        build = num % 100;
    }
    return true;
}

int GetSQLServerRelease(const QSqlDatabase& db)
{
    return ServerReleaseFromVersionNum(serverVersionNum(db));
}

QString SQLServerReleaseName(const QSqlDatabase& db)
{
    const int release = GetSQLServerRelease(db);
    return release <= 0 ? QStringLiteral("None") : QString::number(release);
}

int GetSQLServerEngineEdition(const QSqlDatabase& db)
{
    // PostgreSQL has one edition, without the size limit of a reduced one; it is
    // answered as the full edition (3) once the server has said what it is.
    if (serverVersionNum(db) <= 0)
        throw Exception(QStringLiteral("Не удалось определить версию MSSQL."));
    return 3;
}

int GetSQLServerEditionKind(const QSqlDatabase& db)
{
    switch (GetSQLServerEngineEdition(db)) {
    case 1: return 0;
    case 4: return 1;
    default: return 2;
    }
}

bool IsSQLServerExpress(const QSqlDatabase& db)
{
    return GetSQLServerEditionKind(db) == 1;
}

int SysFilesSizeMB(const QSqlDatabase& db)
{
    QString error;
    const QVariant v = firstValue(
        db, QStringLiteral("select round(pg_database_size(current_database()) / 1048576.0) t"), &error);
    if (!error.isEmpty())
        throw Exception(error);
    return v.toInt();
}

int GetDataFileSize(const QSqlDatabase& db)
{
    // pg_settings shows the data folder only to users allowed to read it; for
    // others it has no row (the query itself never fails, so an open transaction
    // is not spoilt).
    QString error;
    const QVariant v = firstValue(
        db, QStringLiteral("select setting from pg_settings where name = 'data_directory'"), &error);
    if (!error.isEmpty())
        throw Exception(error);
    const QString folder = v.toString();
    if (folder.isEmpty() || !QDir(folder).exists())
        return -1;
    // statvfs rather than the mount table: a program in a container or chroot
    // sees the folder without seeing the mount it lies on.
    struct statvfs fs {};
    if (statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    const double available = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
    return static_cast<int>(std::llround(available / 1024.0 / 1024.0));
}
