/*
 * Decides at login whether the database fits the program and brings it up to date. ExecuteUpdate
 * drives a check: it reads the stored version and the command-line switches, then runs the update
 * library after the user's Yes or, at an equal version, refreshes the resources. A dictionary
 * update, a script file, the format offers and the descriptor fixes follow. Each library is loaded
 * for one run and reaches the caller's connection by its name. TScriptFile splits a script into
 * statements and runs them one by one, collecting the errors.
 */
#include "core/startup/SchemaVersionCheck.h"

#include "core/Clock.h"
#include "core/text/CodePages.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/ProgressService.h"
#include "core/startup/FormatSwitchOver.h"
#include "core/startup/ZELTCommandLine.h"
#include "core/text/FormatText.h"
#include "core/settings/ParamStores.h"
#include "core/data/PgConnection.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/text/VersionUtils.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"

// The update library's calling convention, shared with the library itself.
#include "core/startup/KestrinApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <cstdint>
#include <dlfcn.h>

namespace {

const QString ProductName = QStringLiteral("ПО \"Талв\"");
const QString DefaultKvbLibraryFileName = QStringLiteral("libupdateKVB.so");
const QString SystemId = QStringLiteral("SYS");

// The second update library's entry: the target's and the stored version's majors
// and the name of the borrowed connection (as for the first library); true on success.
using KvbUpdateVersionProc = bool (*)(std::int32_t targetMajor, std::int32_t currentMajor, const char* connectionName);

// A static inside a function is built on first use, so a creator can be installed even while other
// globals are still being initialised.
TInitialDatabaseCreator& initialDatabaseCreator()
{
    static TInitialDatabaseCreator creator;
    return creator;
}

// What the update library tells its host while it runs.
void logProtocolLine(void*, const char16_t* line)
{
    LogMsg(QString::fromUtf16(line));
}

void showLibraryError(void*, const char16_t* text)
{
    // The progress window goes first, because the box below waits for the user's OK.
    HideProgressWindow();
    LogMsgBox(QString::fromUtf16(text), nullptr, MB_OK | MB_ICONSTOP);
}

// Where the run is: the progress window names the step as it starts and how far
// the run has come; the program log gets each step with its time once it is done.
void showStepProgress(void*, int index, int count, const char16_t* version, long long elapsedNs)
{
    const QString v = QString::fromUtf16(version);
    // A negative time marks the start of a step. The percentage counts finished steps: step 3 of 8
    // shows (3 - 1) * 100 / 8 = 25. The test of count avoids a division by zero.
    if (elapsedNs < 0) {
        ShowProgressWindow(count > 0 ? (index - 1) * 100 / count : 0,
                           QStringLiteral("Обновление базы данных до версии %1\nШаг %2 из %3").arg(v).arg(index).arg(count));
        return;
    }
    LogMsg(QStringLiteral("Шаг обновления %1 из %2 (версия %3) выполнен за %4 мс")
               .arg(index)
               .arg(count)
               .arg(v)
               .arg(elapsedNs / 1000000));
}

// A loaded shared library, unloaded (after its host hook is removed) when it goes.
class TLoadedLibrary
{
public:
    // RTLD_NOW makes a library with unresolved functions fail here rather than in the middle of an
    // update. RTLD_LOCAL keeps its names out of the lookup for libraries loaded later, which
    // matters because both update libraries export "UpdateVersion".
    explicit TLoadedLibrary(const QString& path)
        : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            LogFmt(QStringLiteral("Не удалось загрузить библиотеку %s: %s"), {path, QString::fromLocal8Bit(dlerror())});
    }
    ~TLoadedLibrary()
    {
        if (m_setHost)
            m_setHost(nullptr);
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would own the same handle and close it a second time.
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // Call only when loaded() is true: with glibc a null handle means RTLD_DEFAULT, and the search
    // would go through the program's own symbols. A missing name is logged and gives null, which
    // the caller must test.
    void* symbol(const char* name) const
    {
        void* s = dlsym(m_handle, name);
        if (!s)
            LogFmt(QStringLiteral("В библиотеке обновления нет функции %s"), {QString::fromLatin1(name)});
        return s;
    }
    // Installs the host hook when the library has one; it is removed before unloading.
    void installHost(const KestrinHost& host)
    {
        // Looked up with dlsym directly rather than through symbol(), because this export is
        // optional and its absence is not worth a log line.
        m_setHost = reinterpret_cast<KestrinSetHostProc>(dlsym(m_handle, "KestrinSetHost"));
        if (m_setHost)
            m_setHost(&host);
    }

private:
    void* m_handle;
    KestrinSetHostProc m_setHost = nullptr;
};

// The pointer leads into the QString's own buffer, so the text must outlive the library call and
// stay unchanged during it. That is why callers pass a named variable or a member.
const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

QString RequiredSchemaVersion()
{
    return QStringLiteral("181.1");
}

QString InitialDatabaseVersion()
{
    return QStringLiteral("1");
}

TSchemaUpdateSwitches ReadSchemaUpdateSwitches(const QStringList& arguments)
{
    const TZELTCommandLine commandLine(QStringList{QString()} + arguments);
    TSchemaUpdateSwitches s;
    s.KVBUpdate = commandLine.KVBUpdate();
    s.LockIgnore = commandLine.LockIgnore();
    const TComplexParamRec lastUpdate = commandLine.LastUpdate();
    // Presence and value are kept apart because the switch may come without a value; ReadSettings
    // then works out the previous version itself.
    s.LastUpdate = lastUpdate.Present;
    s.LastUpdateValue = lastUpdate.Value;
    s.ScriptFile = commandLine.ScriptFile().FileName;
    const TComplexParamRec dictUpdate = commandLine.DictUpdate();
    s.DictUpdateFile = dictUpdate.FileName;
    s.DictUpdateCentre = dictUpdate.Value;
    return s;
}

void SetInitialDatabaseCreator(TInitialDatabaseCreator creator)
{
    initialDatabaseCreator() = std::move(creator);
}

namespace {

TDictionaryUpdateApplier& dictionaryUpdateApplier()
{
    static TDictionaryUpdateApplier applier;
    return applier;
}

} // namespace

void SetDictionaryUpdateApplier(TDictionaryUpdateApplier applier)
{
    dictionaryUpdateApplier() = std::move(applier);
}

// The creator is copied at this moment, so one installed later does not reach an environment
// already made. The dictionary applier is not part of the environment; ExecuteUpdate looks it up
// when it needs it.
TSchemaCheckEnvironment TSchemaCheckEnvironment::Default()
{
    TSchemaCheckEnvironment e;
    e.Arguments = GetCommandLineSwitches().Arguments();
    e.LibraryFolder = QFileInfo(GetExeFileName()).absolutePath();
    e.UpdateLibraryFileName = QStringLiteral(KESTRIN_LIBRARY_FILE_NAME);
    e.KvbLibraryFileName = DefaultKvbLibraryFileName;
    e.Wait = [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); };
    e.CreateInitialDatabase = initialDatabaseCreator();
    e.AppVersionText = GetAppVersionText();
    return e;
}

TBaseSchemaUpdater::TBaseSchemaUpdater(TSchemaCheckEnvironment environment) : FEnvironment(std::move(environment))
{
    // Calling an empty std::function throws, so a missing Wait becomes one that does nothing and
    // the later calls need no test.
    if (!FEnvironment.Wait)
        FEnvironment.Wait = [](int) {};
}

TBaseSchemaUpdater::~TBaseSchemaUpdater() = default;

void TBaseSchemaUpdater::ReadSettings()
{
    // FStoredVersion stays what the control table says; FRealDataBaseVersion is the version the
    // update starts from. They differ only when the last-update switch below replaces the second
    // one.
    FStoredVersion = GetControlVar(SystemId, QStringLiteral("SCHEMA_VERSION"));
    FRealDataBaseVersion = FStoredVersion;

    FSwitches = ReadSchemaUpdateSwitches(FEnvironment.Arguments);
    FKVBUpdate = FSwitches.KVBUpdate;
    FScriptFile = FSwitches.ScriptFile;
    if (TZELTParamStore* params = ParamStore()) {
        // Published for the running program and marked as not persistent, so the switch does not
        // carry over to the next start.
        params->SetPBNB(QStringLiteral("UPDATE_LOCK_IGNORE"), FSwitches.LockIgnore);
        params->SetPersistent(QStringLiteral("UPDATE_LOCK_IGNORE"), false);
    }
    // This lets steps already taken run again: with "181.1" stored and "180.1" given, the start
    // version is below the required one and ExecuteUpdate offers the update. Without a value, the
    // version before the stored one is used.
    if (FSwitches.LastUpdate)
        FRealDataBaseVersion = FSwitches.LastUpdateValue.isEmpty() ? PreviousVersion(FStoredVersion, true)
                                                                   : FSwitches.LastUpdateValue;
}

// A name with a slash or ".." could lead absoluteFilePath out of the folder, and an empty name or
// "." would give the folder itself; all of these throw.
QString TBaseSchemaUpdater::libraryPath(const QString& fileName) const
{
    // The library is taken from the program's own folder and nowhere else.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        throw EAssertionFailed(QStringLiteral("Имя библиотеки обновления должно быть именем файла: ") + fileName);
    return QDir(FEnvironment.LibraryFolder).absoluteFilePath(fileName);
}

// True means the program may start. A refused or failed update returns false at once, so the
// dictionary update, script, offers and fixes do not run on a database left behind the required
// version.
bool TBaseSchemaUpdater::ExecuteUpdate()
{
    TDU& du = ThreadDU();
    // This must come before ReadSettings, which reads the version from the control table that a
    // fresh database gets here.
    if (FEnvironment.CreateInitialDatabase)
        FEnvironment.CreateInitialDatabase(du.prior());
    ReadSettings();

    const QString target = RequiredSchemaVersion();
    if (CompareVersions(target, FRealDataBaseVersion) > 0) {
        if (!LogMsgYesNoFmt(QStringLiteral("Для корректной работы необходимо обновить\rбазу данных с версии %s до "
                                           "версии %s\rОбновить?"),
                            {FRealDataBaseVersion, target}))
            return false;
        // Tested before the library is run, so that a missing file gets its own message instead of
        // the general one about a failed update.
        if (!QFileInfo(libraryPath(FEnvironment.UpdateLibraryFileName)).isFile()) {
            LogMsgWarningFmt(QStringLiteral("Не нaйден файл \"%s\", необходимый для обновления базы данных.\rПовторите "
                                            "процедуру обновления %s и запустите программу снова."),
                             {FEnvironment.UpdateLibraryFileName, ProductName});
            return false;
        }
        if (!RunUpdateLibrary()) {
            LogMsgWarningFmt(QStringLiteral("Обновление прошло неудачно.\rЗакройте все запущенные экземпляры %s\rи "
                                            "перезапустите программу"),
                             {ProductName});
            return false;
        }
        // The second library runs only when its switch is given and the first one has succeeded.
        // Its failure still refuses the start, although the first library's steps are committed by
        // then.
        if (FKVBUpdate) {
            const bool exists = QFileInfo(libraryPath(FEnvironment.KvbLibraryFileName)).isFile();
            if (!exists || !RunKvbUpdateLibrary()) {
                if (exists)
                    LogMsgWarning(QStringLiteral("Обновление прошло неудачно."));
                else
                    LogMsgWarningFmt(QStringLiteral("Не нaйден файл \"%s\", необходимый для обновления базы данных."),
                                     {FEnvironment.KvbLibraryFileName});
                return false;
            }
        }
        LogMsgInfo(QStringLiteral("База данных успешно обновлена."));
        // The rights of a database that held nothing yet are the new system's from the start.
        if (!NewDatabase() && CompareVersions(QStringLiteral("109"), FRealDataBaseVersion) > 0)
            LogMsgInfo(QStringLiteral(
                "Внимание! Изменилась система разграничения прав пользователей! \r\nУдалены следующие разрешения: "
                "«Заключить договор», «Редактировать ген. соглашение», «Редактировать договор». Удалена категория "
                "«Вирел. Сделки с ценными бумагами» вместе со всеми вложенными папками. Добавлены новые разрешения на "
                "действия и доступные категории документов. \r\nРекомендуется проверить разрешения всех "
                "существующих пользователей."));
    } else if (CompareVersions(target, FStoredVersion) == 0) {
        // Reached only when the stored version equals the required one; a database newer than the
        // program gets neither update nor refresh. The result is not used, so a failed refresh
        // does not stop the login.
        RefreshResources();
    }

    // Runs whether or not the schema was updated just now. Without an installed applier the
    // request is only logged and the start goes on.
    if (!FSwitches.DictUpdateFile.isEmpty()) {
        if (dictionaryUpdateApplier())
            dictionaryUpdateApplier()(FSwitches.DictUpdateFile, FSwitches.DictUpdateCentre);
        else
            LogMsg(QStringLiteral("Обновление справочников не подключено к программе: ") + FSwitches.DictUpdateFile);
    }
    if (!FScriptFile.isEmpty())
        RunScriptFile();

    OfferFormatSwitches();
    ApplyDescriptorFixes();

    GetLogFile()->SetLogType(ltOrdinary);
    return true;
}

// True means that the caller may go on, not that a lock is held: when the lock may be ignored and
// the switch is set or locks are unavailable, the pointer stays empty. Otherwise the caller's
// unique_ptr owns the lock until it goes out of scope.
bool TBaseSchemaUpdater::takeUpdateLock(std::unique_ptr<TLock>& lock, bool mayIgnore) const
{
    if (mayIgnore && (FSwitches.LockIgnore || !TLock::Available()))
        return true;
    return TLock::CreateLock(lock, ltZeltUpdate);
}

void TBaseSchemaUpdater::writeUpdateControlVars()
{
    SetControlVar(SystemId, QStringLiteral("LAST_UPDATE_DATETIME"),
                  Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                  QStringLiteral("Дата и время последнего обновления"));
    // The stored version is written, not FRealDataBaseVersion, so a start version given on the
    // command line does not enter the history.
    SetControlVar(SystemId, QStringLiteral("PREV_SCHEMA_VERSION"), FStoredVersion,
                  QStringLiteral("Версия базы до последнего обновления"));
    const QString lastVersionDescription = QStringLiteral("Версия и номер сборки ПО 'Талв' при последнем обновлении");
    // The old LAST_VERSION has to be read before the next call overwrites it; it then becomes
    // PREV_VERSION. If "A" was kept and the program is now "B", the table ends with LAST_VERSION
    // "B" and PREV_VERSION "A".
    const QString previous =
        GetControlVar(SystemId, QStringLiteral("LAST_VERSION"), lastVersionDescription, false, QString());
    SetControlVar(SystemId, QStringLiteral("LAST_VERSION"), FEnvironment.AppVersionText, lastVersionDescription);
    SetControlVar(SystemId, QStringLiteral("PREV_VERSION"), previous,
                  QStringLiteral("Версия и номер сборки ПО 'Талв' до последнего обновления"));
}

bool TBaseSchemaUpdater::RunUpdateLibrary()
{
    // Declared outside the block below, so the lock is held while the library is unloaded and
    // through the wait, and is let go only on return. The early returns skip the wait, since no
    // update has run by then.
    std::unique_ptr<TLock> lock;
    if (!takeUpdateLock(lock, true))
        return false;

    bool result = false;
    {
        TLoadedLibrary library(libraryPath(FEnvironment.UpdateLibraryFileName));
        if (!library.loaded())
            return false;
        const auto updateVersion = reinterpret_cast<UpdateVersionProc>(library.symbol("UpdateVersion"));
        if (!updateVersion)
            return false;
        const KestrinHost host{nullptr, &logProtocolLine, &showLibraryError, &showStepProgress};
        library.installHost(host);
        // Declared after the library, so the progress window is closed before the library is
        // unloaded.
        const ScopedProgressWindow progress;
        // The update is about to run: only now is it recorded.
        writeUpdateControlVars();
        const QString target = RequiredSchemaVersion();
        // Kept in a variable because the library gets a bare pointer to these bytes, which must
        // stay valid for the whole call.
        const QByteArray connectionName = ThreadDU().prior().connectionName().toUtf8();
        result = updateVersion(utf16(target), utf16(FRealDataBaseVersion), connectionName.constData());
    }
    // Other sessions keep out for a while after the library is gone.
    FEnvironment.Wait(5000);
    return result;
}

// A null value reads as an empty text, which differs from any digest that RefreshResources
// compares it with, so the refresh then runs.
QString TBaseSchemaUpdater::keptResourceDigest() const
{
    // Read without making the variable: only the library keeps it.
    return GetParamValue(QStringLiteral("select VarValue from control where systemid = :P0 and varname = :P1"),
                         {SystemId, QStringLiteral(KESTRIN_RESOURCE_DIGEST_VARIABLE)})
        .toString();
}

// True means that nothing is left to do: the library file is absent, the digest is empty or
// already kept, or the refresh succeeded. False covers a library that does not load or lacks an
// export, a lock not obtained and a failed refresh.
bool TBaseSchemaUpdater::RefreshResources()
{
    const QString path = libraryPath(FEnvironment.UpdateLibraryFileName);
    if (!QFileInfo(path).isFile())
        return true;
    // Stands outside the block for the same reason as in RunUpdateLibrary: the lock has to outlast
    // the library and the wait.
    std::unique_ptr<TLock> lock;
    bool result = false;
    {
        TLoadedLibrary library(path);
        if (!library.loaded())
            return false;
        const auto digestOf = reinterpret_cast<KestrinResourceDigestProc>(library.symbol("KestrinResourceDigest"));
        const auto refresh = reinterpret_cast<KestrinRefreshResourcesProc>(library.symbol("KestrinRefreshResources"));
        if (!digestOf || !refresh)
            return false;
        const QString digest = QString::fromLatin1(digestOf());
        // Compared before the lock is taken, so an ordinary start with unchanged resources needs
        // neither the lock nor the five-second wait.
        if (digest.isEmpty() || digest == keptResourceDigest())
            return true;
        if (!takeUpdateLock(lock, true))
            return false;
        // Another workstation may have refreshed the database meanwhile.
        if (digest == keptResourceDigest())
            return true;
        // No step callback is given, since a refresh runs no version steps; the progress text is
        // therefore set by hand below.
        const KestrinHost host{nullptr, &logProtocolLine, &showLibraryError, nullptr};
        library.installHost(host);
        const ScopedProgressWindow progress;
        ShowProgressWindow(0, QStringLiteral("Обновление ресурсов программы в базе данных"));
        const QByteArray connectionName = ThreadDU().prior().connectionName().toUtf8();
        result = refresh(connectionName.constData());
    }
    // Other sessions keep out for a while after the library is gone, as after an update.
    FEnvironment.Wait(5000);
    if (!result)
        LogMsg(QStringLiteral("Ресурсы программы в базе данных не обновлены; следующий запуск повторит обновление."));
    return result;
}

// Unlike the first library, this one needs a real lock: the ignore switch has no effect here.
// RunUpdateLibrary has released its own lock by then. No host is installed, so nothing arrives
// through the protocol callbacks.
bool TBaseSchemaUpdater::RunKvbUpdateLibrary()
{
    std::unique_ptr<TLock> lock;
    if (!takeUpdateLock(lock, false))
        return false;
    TLoadedLibrary library(libraryPath(FEnvironment.KvbLibraryFileName));
    if (!library.loaded())
        return false;
    const auto updateVersion = reinterpret_cast<KvbUpdateVersionProc>(library.symbol("UpdateVersion"));
    if (!updateVersion)
        return false;
    const QByteArray connectionName = ThreadDU().prior().connectionName().toUtf8();
    // This entry takes whole numbers, so only the majors are passed: "181.1" goes in as 181.
    return updateVersion(VersionMajor(RequiredSchemaVersion()), VersionMajor(FRealDataBaseVersion),
                         connectionName.constData());
}

// A missing file or failed statements give a warning and the start goes on; statements that
// succeeded are not undone.
void TBaseSchemaUpdater::RunScriptFile()
{
    if (!QFileInfo(FScriptFile).isFile()) {
        LogMsgWarningFmt(QStringLiteral("Не найден файл <%s> исполняемого скрипта"), {FScriptFile});
        return;
    }
    TScriptFile script;
    // A file that exists but cannot be opened throws here; nothing in this check catches it, so
    // LoginToDatabase turns it into a refused login.
    script.LoadFromFile(FScriptFile);
    const int failed = script.ExecuteStatements();
    if (failed > 0)
        LogMsgWarningFmt(QStringLiteral("При исполнении файла sql-скрипта %s не выполнено команд: %d из %d.\r"
                                        "Ошибки записаны в журнал программы."),
                         {FScriptFile, failed, static_cast<int>(script.Statements().size())});
}

// Runs after the update, so the descriptors offered are those that the updated database holds.
void TBaseSchemaUpdater::OfferFormatSwitches()
{
    if (NewDatabase())
        TFormatSwitchOver().OfferFormatSwitchesAtOnce();
    else
        TFormatSwitchOver().OfferFormatSwitches();
}

void TBaseSchemaUpdater::ApplyDescriptorFixes()
{
    TFormatSwitchOver().ApplyDescriptorFixes();
}

bool CheckSchemaVersion()
{
    return CheckSchemaVersion(TSchemaCheckEnvironment::Default());
}

bool CheckSchemaVersion(const TSchemaCheckEnvironment& environment)
{
    TBaseSchemaUpdater updater(environment);
    return updater.ExecuteUpdate();
}

void TScriptFile::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл <%1> исполняемого скрипта: %2")
                            .arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 is tried first because Cyrillic text in Windows-1251 is seldom valid UTF-8, so a
    // decoding error points to the older encoding. Plain ASCII reads the same in both.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = AnsiToUnicode(bytes);

    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece, which would add a blank line to the last
    // statement.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    FStatements.clear();
    QString current;
    for (QString line : lines) {
        // Files with Windows line ends keep a carriage return here, and without this cut the
        // separator line "-" would not be recognised.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A line holding just "-" ends the statement collected so far. The lines "delete from a",
        // "where x = 1", "-", "select 1" give two statements, of two lines and one; the last needs
        // no separator after it.
        if (line == QLatin1String("-") && !current.isEmpty()) {
            FStatements << current;
            current.clear();
            continue;
        }
        // The line break is kept as a carriage return. PostgreSQL takes it as the end of a line,
        // so a "--" comment does not swallow the lines after it.
        current += line + QLatin1Char('\r');
    }
    if (!current.isEmpty())
        FStatements << current;
}

// Returns the number of failed statements. One failure does not stop the rest: its text goes into
// FErrors, which is emptied at the start of each run.
int TScriptFile::ExecuteStatements()
{
    FErrors.clear();
    // This marker and the closing one stand outside the try, so an error in them leaves by
    // exception and is not counted as a failed statement.
    ExecuteSQL(QStringLiteral("select 'Начало исполнения файла sql-скрипта' from dual"));
    // Inside an open transaction a failed statement would abort it: each statement
    // then runs under a savepoint of its own.
    const bool inTransaction = PgInTransaction(ThreadDU().prior());
    for (const QString& statement : std::as_const(FStatements)) {
        try {
            if (inTransaction)
                ExecuteSQL(QStringLiteral("savepoint zelt_script_statement"));
            RunStatement(statement);
            // Releasing after each success keeps savepoints from piling up over a long script, as
            // all of them use the same name.
            if (inTransaction)
                ExecuteSQL(QStringLiteral("release savepoint zelt_script_statement"));
        } catch (const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            const QString error = ex ? ex->message() : QString::fromLocal8Bit(e.what());
            // PostgreSQL rejects further statements in a failed transaction until it is rolled
            // back, so this comes before anything else. It undoes the failed statement alone and
            // keeps the earlier ones.
            if (inTransaction)
                ExecuteSQL(QStringLiteral("rollback to savepoint zelt_script_statement"));
            FErrors << error;
            LogMsg(QStringLiteral("Ошибка исполнения команды sql-скрипта:\r") + statement + QLatin1Char('\r') + error);
        }
    }
    ExecuteSQL(QStringLiteral("select 'Конец исполнения файла sql-скрипта' from dual"));
    return static_cast<int>(FErrors.size());
}

void TScriptFile::RunStatement(const QString& statement)
{
    // The first six characters decide, in any letter case. A query that begins with a space or
    // with "with" therefore goes to ExecuteSQL, as the two marker queries above do.
    if (statement.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0)
        OpenSQL(statement);
    else
        ExecuteSQL(statement);
}
