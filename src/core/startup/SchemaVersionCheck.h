#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlDatabase;
class TLock;

// The schema-version check that runs right after login: the database's stored
// schema version (control variable SYS/SCHEMA_VERSION) is compared with the
// version this build needs; an older database is brought forward by the update
// library, loaded from the program's folder, once the user agrees. Then an SQL
// script file given on the command line is run, the pending order-format
// switch-overs are offered and the fixed descriptor corrections applied
// (FormatSwitchOver.h). A database already at that version takes the
// resources of a newer build of the library (statements, templates, print
// forms, schemas, help pages, the relations the program needs) through the
// library's closing refresh.

// The schema version this build of the program needs.
QString RequiredSchemaVersion();
// The schema version the initial database is made at. A database still at it
// holds nothing yet (nobody can work in it before the update): its update
// shows no notice about rights that changed, and its order formats are
// switched over with one question.
QString InitialDatabaseVersion();

// The command-line switches the check reads. A switch may begin with one "-", "/"
// or "\" and is compared without regard to case; a bare word counts as well.
struct TSchemaUpdateSwitches
{
    // "lu" / "lastupdate": run the update again from LastUpdateValue, or without a
    // value from the major version below the stored one.
    bool LastUpdate = false;
    QString LastUpdateValue;
    // "li" / "lockignore": update without taking the update lock.
    bool LockIgnore = false;
    // "nu" / "kvbupdate": also run the second update library.
    bool KVBUpdate = false;
    // "es" / "executescript" <file>: the SQL script file to run after the update.
    QString ScriptFile;
    // "du" / "dictupdate" <file> [centre]: a directory-update file applied after
    // the update, for the distribution centre (default "KVB").
    QString DictUpdateFile;
    QString DictUpdateCentre;
};

// The switches among the program's arguments (without the program's own name).
// "lu" takes the next argument as its value unless that begins with "-", "/" or
// "\"; "es" takes the next argument whatever it is, and without one shows and
// logs the warning "Не указан файл, содержащий исполняемый скрипт".
TSchemaUpdateSwitches ReadSchemaUpdateSwitches(const QStringList& arguments);

// What creates the initial database (the tables no version step creates) on a
// connection whose database has no table control yet: true when it ran, false
// when control was there. The update library's CreateInitialDatabase; the
// program installs it at start-up, since the core library does not link the
// update library's code.
using TInitialDatabaseCreator = std::function<bool(const QSqlDatabase&)>;
void SetInitialDatabaseCreator(TInitialDatabaseCreator creator);

// What applies the directory-update file of the switch "du" (file, centre):
// the main window's updater, which the program installs; without one the
// switch is logged and nothing is applied.
using TDictionaryUpdateApplier = std::function<void(const QString& fileName, const QString& centre)>;
void SetDictionaryUpdateApplier(TDictionaryUpdateApplier applier);

// What the check works with, all of it replaceable by tests.
struct TSchemaCheckEnvironment
{
    // The program's arguments, without its own name.
    QStringList Arguments;
    // The folder the update libraries must lie in: the executable's folder.
    QString LibraryFolder;
    // The update library's file name (a plain name, no folder).
    QString UpdateLibraryFileName;
    // The second update library's file name; that library is not delivered.
    QString KvbLibraryFileName;
    // The pause after the update library is freed, while the update lock is still held.
    std::function<void(int milliseconds)> Wait;
    // Runs on the main connection before anything else.
    TInitialDatabaseCreator CreateInitialDatabase;
    // The program's version text stored in LAST_VERSION.
    QString AppVersionText;

    // The running program's: its arguments, its folder, "libKestrin.so" and
    // "libupdateKVB.so", a real sleep, the installed initial-database creator
    // and GetAppVersionText().
    static TSchemaCheckEnvironment Default();
};

// The check. It lives only for one CheckSchemaVersion and works on the calling
// thread's DU; locks are taken through TLock (main thread: refusals are shown).
class TBaseSchemaUpdater
{
public:
    explicit TBaseSchemaUpdater(TSchemaCheckEnvironment environment = TSchemaCheckEnvironment::Default());
    ~TBaseSchemaUpdater();
    TBaseSchemaUpdater(const TBaseSchemaUpdater&) = delete;
    TBaseSchemaUpdater& operator=(const TBaseSchemaUpdater&) = delete;

    // The whole check: the initial database where control is missing, the settings,
    // then the update when the database is older than RequiredSchemaVersion() and
    // the user agrees (at that version, RefreshResources), the script file, the
    // switch-over offers and the descriptor fixes; the program log's level is then ordinary. False when the user
    // declined the update or it failed (the user has been told why). A stored
    // version that is no version text raises EConvertError; statement errors raise.
    bool ExecuteUpdate();

    // Reads the stored version and the switches (ExecuteUpdate does it first).
    void ReadSettings();
    // Takes the update lock (unless lock-ignore, or the lock tables cannot be
    // used), loads the update library, writes the four LAST_.../PREV_... control
    // variables and calls UpdateVersion; frees the library, waits 5000 ms and then
    // frees the lock. True when the library reported success; False when the lock
    // was refused, the library could not be loaded or lacks the export, or the
    // update failed.
    bool RunUpdateLibrary();
    // At the program's version: when the update library's resource digest
    // (KestrinResourceDigest) differs from the one kept in control (or none is
    // kept), takes the update lock as RunUpdateLibrary does, runs the library's
    // closing refresh (KestrinRefreshResources) with its lines in the update
    // protocol, frees the library, waits 5000 ms and frees the lock. True when
    // nothing was to do (the digests are equal, or there is no library) or the
    // refresh succeeded; false when the library cannot be loaded or lacks the
    // exports, the lock was refused or the refresh failed (its error box shown).
    // Whatever the answer, the database stays usable at its version, and the
    // next start tries again.
    bool RefreshResources();
    // The same for the second update library: the lock is always taken; the
    // library gets the target's and the stored version's majors.
    bool RunKvbUpdateLibrary();
    // Runs the script file of the switch "es" (TScriptFile); a missing file is a warning.
    void RunScriptFile();
    // The order-format switch-over offers and the descriptor fixes (FormatSwitchOver.h):
    // one question for a database that was at the initial version, else one per offer.
    void OfferFormatSwitches();
    void ApplyDescriptorFixes();

    // The version the update starts from: the stored one, or what "lu" made of it.
    const QString& RealDataBaseVersion() const { return FRealDataBaseVersion; }
    // Whether the stored version was the initial database's when the settings were read.
    bool NewDatabase() const { return FStoredVersion.trimmed() == InitialDatabaseVersion(); }
    const TSchemaUpdateSwitches& Switches() const { return FSwitches; }

private:
    bool takeUpdateLock(std::unique_ptr<TLock>& lock, bool mayIgnore) const;
    QString keptResourceDigest() const;
    void writeUpdateControlVars();
    QString libraryPath(const QString& fileName) const;

    TSchemaCheckEnvironment FEnvironment;
    TSchemaUpdateSwitches FSwitches;
    QString FStoredVersion;
    QString FRealDataBaseVersion;
    bool FKVBUpdate = false;
    QString FScriptFile;
};

// Runs the check with the running program's environment (the main thread's DU);
// an exception passes to the caller (the login's guard).
bool CheckSchemaVersion();
bool CheckSchemaVersion(const TSchemaCheckEnvironment& environment);

// An SQL script file: statements separated by lines made of "-" alone.
class TScriptFile
{
public:
    // Groups the file's lines into statements: each line is appended with a CR; a
    // line "-" ends the statement, except that while the statement is still empty
    // the "-" line becomes part of it; a non-empty last statement counts too. The
    // file is read as UTF-8, or as Windows-1251 when it is no valid UTF-8. A file
    // that cannot be read raises Exception.
    void LoadFromFile(const QString& fileName);
    // Runs every statement in order between the two marker selects from dual. A
    // failing statement is logged and counted and the next one runs: the answer is
    // the number of failures (their texts in Errors()).
    int ExecuteStatements();
    // Runs one statement: a text beginning with "select" (any case) is opened in
    // pooled query 0, any other executed. Raises the statement's error.
    void RunStatement(const QString& statement);

    const QStringList& Statements() const { return FStatements; }
    const QStringList& Errors() const { return FErrors; }

private:
    QStringList FStatements;
    QStringList FErrors;
};
