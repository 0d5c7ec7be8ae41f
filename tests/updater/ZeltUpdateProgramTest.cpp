// The updater program as it is delivered, run as a process in a home of its
// own, and an update from an older build to this one whose new workstation then
// brings its database forward at start-up.
#include "core/settings/SystemFoldersLib.h"
#include "UpdaterTestSupport.h"

#include "../schemacheck/SchemaCheckTestSupport.h"

#include "core/startup/SchemaVersionCheck.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>

#include <zip.h>

namespace {

// Runs the delivered updater silently with the home below the folder; its exit code.
int runProgram(const QString& home, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZELT_UPDATE_PROGRAM), arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void registerIn(const QString& home, const QString& folder)
{
    const QString registry = home + QStringLiteral("/.config/zelt/registry");
    QDir().mkpath(registry);
    QFile file(registry + QStringLiteral("/HKEY_LOCAL_MACHINE.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zelt.exe]\nPath=" + folder.toUtf8() + "\n");
}

TEST(ZeltUpdateProgram, SilentWithoutInstallationEntryEndsWithCodeOne)
{
    TempDir home;
    EXPECT_EQ(runProgram(home.path(), {QStringLiteral("/silent")}), 1);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".config/zelt/registry/HKEY_LOCAL_MACHINE.ini"))));
}

TEST(ZeltUpdateProgram, SilentUpdateInstallsTheCarriedRelease)
{
    TempDir home;
    const QString install = home.file(QStringLiteral("opt/Talv"));
    home.write(QStringLiteral("opt/Talv/zelt"), "workstation old");
    home.write(QStringLiteral("opt/Talv/libKestrin.so"), "library old");
    home.write(QStringLiteral("opt/Talv/zelt.udl"), "[oledb]\r\nProvider=PostgreSQL;Data Source=/run/pg\r\n");
    registerIn(home.path(), install);

    EXPECT_EQ(runProgram(home.path(), {QStringLiteral("-SILENT")}), 0);

    const QByteArray program = readBytes(install + QStringLiteral("/zelt"));
    EXPECT_TRUE(program.startsWith("\x7f" "ELF"));
    EXPECT_TRUE(QFileInfo(install + QStringLiteral("/zelt")).permissions() & QFile::ExeOwner);
    EXPECT_TRUE(readBytes(install + QStringLiteral("/libKestrin.so")).startsWith("\x7f" "ELF"));
    EXPECT_EQ(fileNames(install + QStringLiteral("/doc")),
              QStringList({"corp_action.docx", "directory.docx", "install.docx", "zelt.docx"}));
    for (const QString& manual : ManualFileNames())
        EXPECT_EQ(readBytes(install + QStringLiteral("/doc/") + manual),
                  readBytes(QStringLiteral(ZELT_MANUALS_DIR "/") + manual))
            << manual.toStdString();
    // The release carries no runtime library: tmp is left empty.
    EXPECT_TRUE(QDir(install + QStringLiteral("/tmp")).isEmpty());
}

// Writes the files into a new archive as stored entries under their names. The
// updater reads stored and deflated entries alike; deflating the unoptimised
// workstation and update library (about 290 MB) was nearly all of the test's time.
void storeFiles(const QStringList& files, const QString& archive)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << error;
    for (const QString& file : files) {
        zip_source_t* source = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        ASSERT_NE(source, nullptr) << file.toStdString();
        const zip_int64_t index =
            zip_file_add(za, QFileInfo(file).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << file.toStdString();
        ASSERT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// A database at version 100 used by an installation of an older build.
class UpdateToNewerBuildTest : public SchemaCheckDatabaseTest
{
};

TEST_F(UpdateToNewerBuildTest, NewWorkstationBringsItsDatabaseForwardOnStart)
{
    initialDatabase();
    setStoredVersion(QStringLiteral("100"));
    QFile::remove(TRegistry(TRootKey::HKEY_LOCAL_MACHINE).RootFileName());

    // The older build: a workstation and an update library that cannot update anything.
    const QString install = m_dir.file(QStringLiteral("Talv"));
    m_dir.write(QStringLiteral("Talv/zelt"), "workstation old");
    m_dir.write(QStringLiteral("Talv/libKestrin.so"), "library old");
    m_dir.write(QStringLiteral("Talv/zelt.udl"), "[oledb]\r\nProvider=PostgreSQL;Data Source=/run/pg\r\n");
    ASSERT_TRUE(RegisterZeltAppPath(install));

    // The newer build's release: this build's workstation and an update library
    // with a step for every version up to the workstation's target.
    const QString stage = m_dir.file(QStringLiteral("release"));
    QDir().mkpath(stage);
    QStringList files;
    const std::pair<QString, QString> sources[] = {
        {QStringLiteral(ZELT_WORKSTATION_PROGRAM), QStringLiteral("zelt")},
        {QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH), QStringLiteral("libKestrin.so")},
    };
    for (const auto& [from, name] : sources) {
        ASSERT_TRUE(QFile::copy(from, stage + QLatin1Char('/') + name)) << from.toStdString();
        files << stage + QLatin1Char('/') + name;
    }
    for (const QString& manual : ManualFileNames()) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELT_MANUALS_DIR "/") + manual, stage + QLatin1Char('/') + manual));
        files << stage + QLatin1Char('/') + manual;
    }
    const QString archive = m_dir.file(QStringLiteral("update.zip"));
    storeFiles(files, archive);

    TZeltUpdateEnvironment e;
    e.Arguments = {QStringLiteral("/silent")};
    e.ProgramFileName = QStringLiteral("zeltUpdate");
    e.WritePayload = [&archive](const QString& fileName) {
        QFile::remove(fileName);
        ASSERT_TRUE(QFile::copy(archive, fileName));
    };
    ASSERT_EQ(TZeltUpdater::Run(e), 0);
    EXPECT_EQ(readBytes(install + QStringLiteral("/zelt")), readBytes(QStringLiteral(ZELT_WORKSTATION_PROGRAM)));
    EXPECT_TRUE(QFileInfo(install + QStringLiteral("/zelt")).isExecutable());
    EXPECT_EQ(storedVersion(), QStringLiteral("100")); // the updater leaves the database alone

    // The new workstation's start: the schema-version check with the program's
    // folder being the installation, after the user agreed.
    TSchemaCheckEnvironment check;
    check.LibraryFolder = install;
    check.UpdateLibraryFileName = QStringLiteral("libKestrin.so");
    check.KvbLibraryFileName = QStringLiteral("libupdateKVB.so");
    check.Wait = [](int) {};
    check.AppVersionText = QStringLiteral("4.12 (сборка 1)");
    answerYes();
    EXPECT_TRUE(CheckSchemaVersion(check));
    EXPECT_EQ(storedVersion(), RequiredSchemaVersion());
    ASSERT_FALSE(m_messages.Messages().empty());
    EXPECT_EQ(m_messages.Messages()[0].text,
              QStringLiteral("Для корректной работы необходимо обновить\rбазу данных с версии 100 до версии ")
                  + RequiredSchemaVersion() + QStringLiteral("\rОбновить?"));
    // The installed workstation itself starts on the updated database: started for
    // automation clients it asks nothing, logs in and records the login.
    m_dir.write(QStringLiteral("Talv/zelt.udl"),
                QStringLiteral("[oledb]\r\nProvider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;"
                               "Integrated Security=SSPI\r\n")
                    .arg(server().host)
                    .arg(server().port)
                    .arg(database().name(), server().user)
                    .toUtf8());
    // It works as its connection's own user, who must be an active user of the program.
    // It works as its connection's own user (the operating-system login with
    // integrated security), who must be an active user of the program.
    for (const QString& user : {GetLogonUserName().toLower(), server().user.toLower()})
        Exec(QStringLiteral("insert into s_users(user_code, user_name, user_status) select '%1', 'Installer', 'A' "
                            "where not exists (select 1 from s_users where user_code = '%1' and user_status = 'A')")
                 .arg(user));
    const int loginsBefore = Scalar(QStringLiteral("select count(*) from user_activity")).toInt();
    QProcess workstation;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.file(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.file(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.file(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.file(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    workstation.setProcessEnvironment(env);
    workstation.setWorkingDirectory(install);
    workstation.start(install + QStringLiteral("/zelt"), {QStringLiteral("-automation")});
    ASSERT_TRUE(workstation.waitForStarted());
    bool loggedIn = false;
    for (int i = 0; i < 600 && !loggedIn && workstation.state() == QProcess::Running; ++i) {
        workstation.waitForFinished(100);
        loggedIn = Scalar(QStringLiteral("select count(*) from user_activity")).toInt() > loginsBefore;
    }
    const bool stillRunning = workstation.state() == QProcess::Running;
    workstation.kill();
    workstation.waitForFinished();
    EXPECT_TRUE(loggedIn) << workstation.readAllStandardError().toStdString();
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(storedVersion(), RequiredSchemaVersion());
}

} // namespace
