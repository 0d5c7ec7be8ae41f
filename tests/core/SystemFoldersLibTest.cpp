/*
 * Checks file-name cleaning, system folder paths, version texts and the facts read about the
 * database server. The formatting functions take their input as arguments, so their tables do not
 * depend on the machine, while values of the real host are checked only loosely. Server functions
 * run first on a QSqlDatabase without a connection and then on the live one supplied by the
 * DatabaseTest fixture. Folder overrides last for one block, and the real paths are checked after
 * it.
 */
#include "core/settings/SystemFoldersLib.h"

#include "TempDir.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

TEST(SystemFoldersLib, ReplaceInvalidFileNameCharsMakesOneSafeName)
{
    // Each forbidden or control character becomes one underscore, so the length stays the same. A
    // name that is just "." or ".." is replaced too, because it would mean a directory. "../.."
    // needs only its slash changed, since the resulting ".._.." is an ordinary name.
    struct Case { QString text; QString expected; } cases[] = {
        {QStringLiteral("zelt"), QStringLiteral("zelt")},
        {QStringLiteral("Зельт база"), QStringLiteral("Зельт база")},
        {QStringLiteral("/home/u/var/pg"), QStringLiteral("_home_u_var_pg")},
        {QStringLiteral("srv\\inst"), QStringLiteral("srv_inst")},
        {QStringLiteral("a:b*c?d\"e<f>g|h"), QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("tab\there\x01"), QStringLiteral("tab_here_")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral("../.."), QStringLiteral(".._..")},
        {QStringLiteral("..a"), QStringLiteral("..a")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceInvalidFileNameChars(c.text), c.expected) << c.text.toStdString();
}

TEST(SystemFoldersLib, RegisteredFolderPathEndsWithDelimiterAndTakesOverrides)
{
    TempDir dir;
    {
        // Lives in its own block so that its end, and with it the return to the real folders,
        // comes before the checks below.
        ScopedFolderOverrides overrides;
        overrides.set(sfUserProfileLocal, dir.file(QStringLiteral("local")));
        overrides.set(sfUserDocuments, dir.file(QStringLiteral("docs/")));
        overrides.set(sfUserProfileLocal, dir.file(QStringLiteral("local2")));
        // The later override of the same folder wins, and the missing slash is added. The next
        // check shows that a slash already there is not doubled.
        EXPECT_EQ(GetRegisteredFolderPath(sfUserProfileLocal), dir.file(QStringLiteral("local2/")));
        EXPECT_EQ(GetRegisteredFolderPath(sfUserDocuments), dir.file(QStringLiteral("docs/")));
    }
    for (TSystemFolders f : {sfUserProfileLocal, sfUserDocuments, sfUserTemp}) {
        const QString path = GetRegisteredFolderPath(f);
        EXPECT_TRUE(path.endsWith(QLatin1Char('/'))) << path.toStdString();
        // A temp folder that contains dir still passes, because the question is whether the path
        // begins with dir and not the reverse.
        EXPECT_FALSE(path.startsWith(dir.path())) << "override left in place: " << path.toStdString();
    }
    try {
        // The cast makes a value outside the registered folders, which must raise an exception and
        // not return an empty path.
        GetRegisteredFolderPath(static_cast<TSystemFolders>(99));
        ADD_FAILURE() << "no exception for an unregistered folder";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не зарегистрирована системная папка (GetRegisteredFolderPath)"));
    }
}

TEST(SystemFoldersLib, AppVersionTexts)
{
    // Parts may be split by commas or points, and blanks around them go. The display text drops
    // zeros from the end of the first three parts only, so 4,0,1 stays 4.0.1 while 5,0,0 shrinks
    // to 5. A missing fourth part counts as 0, but one left empty after a final comma removes the
    // build text.
    struct Case { const char* fileVersion; const char* version; const char* display; } cases[] = {
        {"4,12,0,7", "4.12.0.7", "4.12 (сборка 7)"},
        {"4,0,1,7", "4.0.1.7", "4.0.1 (сборка 7)"},
        {"5,0,0,9", "5.0.0.9", "5 (сборка 9)"},
        {" 4, 12, 3, 15 ", "4.12.3.15", "4.12.3 (сборка 15)"},
        {"4.12.0.7", "4.12.0.7", "4.12 (сборка 7)"},
        {"4.12.0", "4.12.0.0", "4.12 (сборка 0)"},
        {"4,12,0,", "4.12.0.", "4.12"},
        {"", "unknown", "unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAppVersion(QString::fromUtf8(c.fileVersion)), QString::fromUtf8(c.version)) << c.fileVersion;
        EXPECT_EQ(FormatAppVersionText(QString::fromUtf8(c.fileVersion)), QString::fromUtf8(c.display))
            << c.fileVersion;
    }
}

TEST(SystemFoldersLib, OSVersionText)
{
    struct Case { const char* kernel; const char* version; const char* product; const char* expected; } cases[] = {
        {"linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)",
         "Версия ОС 6.1 сборка 0 Linux Debian GNU/Linux 12 (bookworm)"},
        {"linux", "5.15.146.1-microsoft-standard-WSL2", "Ubuntu 22.04.3 LTS",
         "Версия ОС 5.15 сборка 146 Linux Ubuntu 22.04.3 LTS"},
        {"linux", "6.8", "", "Версия ОС 6.8 сборка 0 Linux"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatOSVersionText(QString::fromUtf8(c.kernel), QString::fromUtf8(c.version),
                                      QString::fromUtf8(c.product)),
                  QString::fromUtf8(c.expected))
            << c.version;
    EXPECT_TRUE(GetOSVersionText().startsWith(QStringLiteral("Версия ОС ")));
    EXPECT_FALSE(GetMachineName().isEmpty());
    EXPECT_FALSE(GetLogonUserName().isEmpty());
}

TEST(SystemFoldersLib, ServerReleaseIsThePostgreSQLMajor)
{
    // The major version is the number divided by 10000 without remainder: 160002 gives 16 and
    // 90624 gives 9. Zero and negative numbers give 0.
    struct Case { int versionNum; int release; } cases[] = {
        {150004, 15}, {160002, 16}, {90624, 9}, {100023, 10}, {190000, 19}, {0, 0}, {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerReleaseFromVersionNum(c.versionNum), c.release) << c.versionNum;
}

TEST(SystemFoldersLib, ServerWithoutConnectionIsNotDetermined)
{
    const QSqlDatabase none;
    // A start value that no server would report shows that a failed call leaves major untouched.
    int major = -7, minor = -7, build = -7;
    EXPECT_FALSE(GetSQLServerVersion(none, major, minor, build));
    EXPECT_EQ(major, -7);
    EXPECT_EQ(GetSQLServerRelease(none), 0);
    EXPECT_EQ(SQLServerReleaseName(none), QStringLiteral("None"));
    try {
        // Unlike the release functions, which answer 0 or "None", this one raises an exception
        // without a server.
        GetSQLServerEditionKind(none);
        ADD_FAILURE() << "no exception without a server";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось определить версию MSSQL."));
    }
}

class SystemFoldersLibDb : public DatabaseTest {};

TEST_F(SystemFoldersLibDb, ServerFactsOfPostgreSQL)
{
    QSqlQuery q(db());
    // Asks the server directly, so the expected numbers do not come from the functions under test.
    // The call to next() is needed because a query stands before its first row after exec().
    ASSERT_TRUE(q.exec(QStringLiteral("select current_setting('server_version_num')::int")) && q.next());
    const int num = q.value(0).toInt();

    int major = 0, minor = 0, build = 0;
    ASSERT_TRUE(GetSQLServerVersion(db(), major, minor, build));
    EXPECT_EQ(major, num / 10000);
    // For 160002 the minor part is 2, and build has no counterpart, so it is 0.
    EXPECT_EQ(minor, num % 10000);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(GetSQLServerRelease(db()), num / 10000);
    EXPECT_EQ(SQLServerReleaseName(db()), QString::number(num / 10000));
    EXPECT_EQ(GetSQLServerEditionKind(db()), 2);
    EXPECT_FALSE(IsSQLServerExpress(db()));
    EXPECT_GE(SysFilesSizeMB(db()), 1);

    // The probes run inside an open transaction without spoiling it.
    ASSERT_TRUE(db().transaction());
    EXPECT_GE(GetDataFileSize(db()), 0);
    // PostgreSQL refuses further statements in a transaction once one has failed. This query
    // therefore succeeds only if the size probe left no error behind.
    EXPECT_TRUE(q.exec(QStringLiteral("select 1"))) << q.lastError().text().toStdString();
    db().rollback();
}

} // namespace
