#pragma once

#include "core/Exceptions.h"

#include <QString>

class QSqlDatabase;

// Where the user's folders are and what the workstation runs on.

// The user's folders from which the profile, documents and temporary paths derive.
enum TSystemFolders { sfUserProfileLocal, sfUserDocuments, sfUserTemp };

// A folder that cannot be found.
ZELT_DECLARE_EXCEPTION(EPathException, Exception);

// One registered system folder, found through the desktop's XDG folders.
class TKnownFolder
{
public:
    // location: a QStandardPaths::StandardLocation value.
    TKnownFolder(TSystemFolders systemFolder, int location);
    virtual ~TKnownFolder() = default;
    TSystemFolders SystemFolder() const { return FSystemFolder; }
    // The folder's path, without a trailing delimiter; EPathException when the
    // desktop names none.
    virtual QString GetFolderPath() const;

private:
    TSystemFolders FSystemFolder;
    int FLocation;
};

// The user's temporary folder: the user's own cache folder (~/.cache), private
// to the user as the old platform's per-user temporary folder was.
class TKnownFolderTemp : public TKnownFolder
{
public:
    explicit TKnownFolderTemp(TSystemFolders systemFolder);
    QString GetFolderPath() const override;
};

// The path of a system folder, always with a trailing "/". Throws Exception
// "Не зарегистрирована системная папка (GetRegisteredFolderPath)" for a value
// without entry; EPathException when the folder cannot be found.
QString GetRegisteredFolderPath(TSystemFolders folder);

// Puts a fixed folder in place of a system folder (an empty path restores the
// desktop's own): used by tests and wherever the workstation is pointed elsewhere.
void OverrideRegisteredFolder(TSystemFolders folder, const QString& path);

// Restores every overridden system folder when it goes out of scope.
class ScopedFolderOverrides
{
public:
    ScopedFolderOverrides() = default;
    ~ScopedFolderOverrides();
    ScopedFolderOverrides(const ScopedFolderOverrides&) = delete;
    ScopedFolderOverrides& operator=(const ScopedFolderOverrides&) = delete;
    void set(TSystemFolders folder, const QString& path) { OverrideRegisteredFolder(folder, path); }
};

// The text as a single file name: every character not allowed in file names
// (codes 0 to 31, " * / : < > ? \ |) becomes "_"; a name made of dots only
// ("." or "..") has its dots replaced too, so that it never names a parent folder.
QString ReplaceInvalidFileNameChars(const QString& text);

// The computer's host name.
QString GetMachineName();
// The login name of the user the program runs as.
QString GetLogonUserName();

// "Версия ОС <major>.<minor> сборка <patch> <kernel> <distribution>" of the
// running system (kernel version numbers; e.g. "Версия ОС 6.1 сборка 0 Linux Debian GNU/Linux 12 (bookworm)").
QString GetOSVersionText();
// The same line from its parts (kernel type, kernel version text, product name).
QString FormatOSVersionText(const QString& kernelType, const QString& kernelVersion, const QString& productName);

// The program's version "a.b.c.d" from its four-part version text, "unknown" without one.
// The version text is the application's version ("4,12,0,7" or "4.12.0.7").
QString GetAppVersion();
// The program's version for display: "4.12 (сборка 7)", "4.0.1 (сборка 7)", "5 (сборка 9)".
QString GetAppVersionText();
// The two forms above from a given version text (words separated by "," or ".").
QString FormatAppVersion(const QString& fileVersionText);
QString FormatAppVersionText(const QString& fileVersionText);

// The database server (PostgreSQL) on a given open connection.

// The server's version: major, minor and build (patch) numbers from
// server_version_num; false (numbers untouched) when it cannot be read.
bool GetSQLServerVersion(const QSqlDatabase& db, int& major, int& minor, int& build);
// The server's release number: the PostgreSQL major version (9 for 9.x, 15 for
// 15.x ...); 0 when it cannot be read.
int GetSQLServerRelease(const QSqlDatabase& db);
// The release number from a server_version_num value (0 for none).
int ServerReleaseFromVersionNum(int versionNum);
// The server's release for display: "None" when not determined, else the major version ("15").
QString SQLServerReleaseName(const QSqlDatabase& db);
// The server's engine edition (3: one full edition, no size limit); throws
// Exception "Не удалось определить версию MSSQL." when the server does not answer.
int GetSQLServerEngineEdition(const QSqlDatabase& db);
// 0 for engine edition 1, 1 for 4 (size-limited), 2 for any other.
int GetSQLServerEditionKind(const QSqlDatabase& db);
// True for edition kind 1.
bool IsSQLServerExpress(const QSqlDatabase& db);
// The size of the connection's database in MB (rounded).
int SysFilesSizeMB(const QSqlDatabase& db);
// The free space in MB of the disk holding the server's data folder; -1 when that
// folder is not visible from this computer. Throws when the server refuses to say.
int GetDataFileSize(const QSqlDatabase& db);
