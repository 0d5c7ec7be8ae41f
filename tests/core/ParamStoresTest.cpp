/*
 * Checks where the program keeps its profile files and how its parameter and window-position
 * stores read and write them. ProfileTest builds a private program folder and home, and its tests
 * call InitProfilePaths once the files beside the program are ready, because the paths depend on
 * them. The store tests mostly follow one pattern: a store changes values in an inner block, its
 * end writes the file, and the raw bytes or a new store then show what was kept. The last test
 * lets many threads write two sections of one file while an observer watches for values going
 * backwards.
 */
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, so a comparison fails normally, and the observer
// thread below simply finds no lines.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program "bin/zelt" in a private folder, its data-link file naming a
// PostgreSQL socket folder, and the user's folders inside the private folder.
class ProfileTest : public ::testing::Test
{
protected:
    // InitProfilePaths is left to the tests, since some of them first add or remove files beside
    // the program. The folder overrides must be in place before it runs, or it would create
    // folders in the real home.
    void SetUp() override
    {
        folders.set(sfUserProfileLocal, dir.file(QStringLiteral("home/.local/share")));
        folders.set(sfUserDocuments, dir.file(QStringLiteral("home/Documents")));
        folders.set(sfUserTemp, dir.file(QStringLiteral("home/.cache")));
        exe = dir.file(QStringLiteral("bin/zelt"));
        dir.write(QStringLiteral("bin/zelt.udl"),
                  "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                  "Provider=PostgreSQL;Data Source=/run/zelt/pg;Port=55432;Initial Catalog=zelt;User ID=postgres\r\n");
    }
    // The paths are shared by the whole process and would otherwise point the next test into a
    // folder that is about to vanish.
    void TearDown() override { ClearProfilePaths(); }

    QString home(const QString& rest) const { return dir.file(QStringLiteral("home/") + rest); }

    // Declared first and so destroyed last, after the overrides that refer to folders inside it.
    TempDir dir;
    ScopedFolderOverrides folders;
    QString exe;
};

TEST_F(ProfileTest, ProfileFoldersLieUnderKvbDataSourceAndCatalog)
{
    InitProfilePaths(exe);
    // The slashes of the data source become underscores, so "/run/zelt/pg" makes one folder level
    // named "_run_zelt_pg" and not three.
    const QString sub = QStringLiteral("KVB/_run_zelt_pg/zelt/");
    EXPECT_EQ(ProfilePath(), home(QStringLiteral(".local/share/") + sub));
    EXPECT_EQ(DocumentsPath(), home(QStringLiteral("Documents/") + sub));
    EXPECT_EQ(TempPath(), home(QStringLiteral(".cache/") + sub));
    // InitProfilePaths creates the folders as well as naming them, so a log or settings file can
    // be written at once.
    for (const QString& folder : {ProfilePath(), DocumentsPath(), TempPath()})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    // The file names take the base name of the program, here "zelt", while the data-link file
    // stays beside the program itself.
    EXPECT_EQ(GetIniFileName(), ProfilePath() + QStringLiteral("zelt.ini"));
    EXPECT_EQ(GetGridSettingsFileName(), ProfilePath() + QStringLiteral("zelt.grd"));
    EXPECT_EQ(GetLogFileName(), ProfilePath() + QStringLiteral("zelt.log"));
    EXPECT_EQ(GetUdlFileName(), dir.file(QStringLiteral("bin/zelt.udl")));
}

TEST_F(ProfileTest, SubFolderNamesNeverLeaveTheKvbFolder)
{
    // Path separators and colons become underscores. A name that is exactly ".." has its dots
    // replaced too. In "../../etc" the dots may stay, because without its slashes ".._.._etc" is
    // an ordinary name. An empty part adds no level, so two empty names leave just "KVB/".
    struct Case { QString dataSource; QString catalog; QString expected; } cases[] = {
        {QStringLiteral("/run/zelt/pg"), QStringLiteral("zelt"), QStringLiteral("KVB/_run_zelt_pg/zelt/")},
        {QStringLiteral("srv\\inst"), QStringLiteral("Зельт"), QStringLiteral("KVB/srv_inst/Зельт/")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("KVB/__/__/")},
        {QStringLiteral("host:5432"), QStringLiteral("../../etc"), QStringLiteral("KVB/host_5432/.._.._etc/")},
        {QStringLiteral("localhost"), QString(), QStringLiteral("KVB/localhost/")},
        {QString(), QString(), QStringLiteral("KVB/")},
    };
    for (const auto& c : cases) {
        const QString sub = GetProfileSubFolder(c.dataSource, c.catalog);
        EXPECT_EQ(sub, c.expected) << c.dataSource.toStdString() << " / " << c.catalog.toStdString();
        const QString root = dir.file(QStringLiteral("root"));
        // cleanPath resolves any ".." that is left, so a name that climbed out would lose the KVB
        // prefix and fail here.
        EXPECT_TRUE(QDir::cleanPath(root + QLatin1Char('/') + sub).startsWith(root + QStringLiteral("/KVB")))
            << sub.toStdString();
    }

    // Without the data-link file neither source nor catalog is known, and the profile falls back
    // to the KVB folder itself.
    QFile::remove(dir.file(QStringLiteral("bin/zelt.udl")));
    InitProfilePaths(exe);
    EXPECT_EQ(ProfilePath(), home(QStringLiteral(".local/share/KVB/")));
}

TEST_F(ProfileTest, PathsFileNamingOnlyTempKeepsTheOtherDefaults)
{
    const QString ownTemp = dir.file(QStringLiteral("own temp"));
    dir.write(QStringLiteral("bin/ZeltPathSettings.ini"),
              QStringLiteral("[Paths]\r\nTempPath=%1\r\n").arg(ownTemp).toUtf8());
    InitProfilePaths(exe);
    // A configured path is used as it stands, without the KVB levels; only the closing slash is
    // added. The folder is created if it is missing.
    EXPECT_EQ(TempPath(), ownTemp + QLatin1Char('/'));
    EXPECT_EQ(ProfilePath(), home(QStringLiteral(".local/share/KVB/_run_zelt_pg/zelt/")));
    EXPECT_EQ(DocumentsPath(), home(QStringLiteral("Documents/KVB/_run_zelt_pg/zelt/")));
    EXPECT_TRUE(QDir(ownTemp).exists());

    const QString ownProfile = dir.file(QStringLiteral("профиль/"));
    // Each part tries one rule: a key in another section does not count, the section name matches
    // in any case, an empty path means the default, and a path that already ends in a slash does
    // not get a second one.
    dir.write(QStringLiteral("bin/ZeltPathSettings.ini"),
              QStringLiteral("[Other]\nTempPath=/nowhere\n[paths]\nProfilePath=%1\nDocumentsPath=\n").arg(ownProfile).toUtf8());
    // A second call starts afresh, so the temporary folder from the first settings file must not
    // survive.
    InitProfilePaths(exe);
    EXPECT_EQ(ProfilePath(), ownProfile);
    EXPECT_EQ(DocumentsPath(), home(QStringLiteral("Documents/KVB/_run_zelt_pg/zelt/")));
    EXPECT_EQ(TempPath(), home(QStringLiteral(".cache/KVB/_run_zelt_pg/zelt/")));
}

TEST_F(ProfileTest, DefaultsThatAreWrittenAndThoseThatAreNot)
{
    InitProfilePaths(exe);
    const QString ini = GetIniFileName();
    {
        // The block closes the file before the store opens it, so that the text written here has
        // reached the disk.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The section stands between two others, with a comment and empty values inside, to show
        // that rewriting it leaves its surroundings alone.
        f.write("[Other]\nkeep=1\n\n[Params]\nTempDir=\nOpenReportOnGrid=\nComment=Ошибочные файлы\n"
                "; a comment in the section\n\n[Tail]\nx=2\n");
    }
    {
        // Nothing here asks for a write; the end of the block does it, and the file is read only
        // after that.
        TZELTParamStore store;
        const QString import = DocumentsPath() + QStringLiteral("Import/");
        // TempDir is present but empty and still gets its default, while OpenReportOnGrid has an
        // empty default and stays empty. Comment is no known key and keeps the value from the
        // file.
        struct Case { const char* key; QString expected; } cases[] = {
            {"TempDir", TempPath()},
            {"UnknownFilesDir", import + QStringLiteral("Неизвестные файлы")},
            {"BadDocumentsDir", import + QStringLiteral("Ошибочные файлы")},
            {"NoticesDir", import + QStringLiteral("Уведомления")},
            {"OwnersDir", import + QStringLiteral("Списки владельцев")},
            {"InfoLettersDir", import + QStringLiteral("Информационные письма")},
            {"report_templates", TempPath() + QStringLiteral("reports")},
            {"ConfirmationDir", import + QStringLiteral("Уведомления о доставке")},
            {"OrdersImportDir", import + QStringLiteral("Уведомления о регистрации")},
            {"ArchiveDocumentsDir", import + QStringLiteral("Архивные документы")},
            {"LastDir", dir.file(QStringLiteral("bin/"))},
            {"SIMPLE_PROCESS", QStringLiteral("yes")},
            {"CRDDL_AUTO_PROCESS", QStringLiteral("no")},
            {"ShowLogWindow", QStringLiteral("yes")},
            {"ExchangeMethod", QStringLiteral("MAPI")},
            {"UserName", QStringLiteral("admin")},
            {"HighlightStatuses", QStringLiteral("yes")},
            {"PROCCES_FILES_ONLY_ONCE", QStringLiteral("yes")},
            {"RefreshList", QStringLiteral("0")},
            {"OpenReportOnGrid", QString()},
            {"CheckInputDocumentLists", QStringLiteral("yes")},
            {"RemoteAppVersion", GetAppVersion()},
            {"Comment", QStringLiteral("Ошибочные файлы")},
        };
        for (const auto& c : cases)
            EXPECT_EQ(store.GetPBNS(QString::fromLatin1(c.key)), c.expected) << c.key;
        EXPECT_FALSE(store.GetPBNB(QStringLiteral("OpenReportOnGrid")));
        // An entry read from the file with an empty text still exists, unlike one set to an empty
        // text through SetPBNS, which is removed.
        EXPECT_GE(store.IndexOfName(QStringLiteral("OpenReportOnGrid")), 0);
        // These defaults serve the session only, so a user name or version that was merely assumed
        // never becomes a stored setting.
        EXPECT_FALSE(store.IsPersistent(QStringLiteral("UserName")));
        EXPECT_FALSE(store.IsPersistent(QStringLiteral("RemoteAppVersion")));
        EXPECT_TRUE(store.IsPersistent(QStringLiteral("TempDir")));
    }
    const QString text = QString::fromUtf8(readAll(ini));
    // The other sections keep their text and their place before and after the rewritten one.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Other]\nkeep=1\n\n[Params]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nTempDir=") + TempPath() + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nOpenReportOnGrid=\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCheckInputDocumentLists=yes\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nComment=Ошибочные файлы\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n[Tail]\nx=2\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UserName")));
    EXPECT_FALSE(text.contains(QStringLiteral("RemoteAppVersion")));
}

TEST_F(ProfileTest, StoredUserNameIsWrittenBackUnchanged)
{
    InitProfilePaths(exe);
    QFile f(GetIniFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Params]\r\nUserName=Иванов\r\n");
    // Closing flushes the text; the store created next would otherwise find an empty file.
    f.close();
    {
        TZELTParamStore store;
        EXPECT_EQ(store.GetPBNS(QStringLiteral("username")), QStringLiteral("Иванов"));
        // The name came from the file this time, so it is persistent, in contrast to the default
        // in the previous test.
        EXPECT_TRUE(store.IsPersistent(QStringLiteral("UserName")));
    }
    const QByteArray bytes = readAll(GetIniFileName());
    // The Windows line ends of the existing file are kept as well as the value.
    EXPECT_TRUE(bytes.contains(QStringLiteral("\r\nUserName=Иванов\r\n").toUtf8())) << bytes.toStdString();
}

class ParamStoreTest : public ::testing::Test
{
protected:
    // Must stay before the file name below, whose initialiser calls it; members are initialised in
    // the order of declaration.
    TempDir dir;
    QString ini = dir.file(QStringLiteral("store.ini"));
};

TEST_F(ParamStoreTest, EmptyTextRemovesTheKey)
{
    {
        // Leaving the block writes the file, which the second store then reads.
        TINIParamStore store(ini, QStringLiteral("Params"));
        store.SetPBNI(QStringLiteral("RefreshList"), 30);
        store.SetPBNS(QStringLiteral("Other"), QStringLiteral("x"));
    }
    {
        TINIParamStore store(ini, QStringLiteral("Params"));
        EXPECT_EQ(store.GetPBNID(QStringLiteral("RefreshList"), 5), 30);
        // An empty text deletes the entry, and the name is found although its case differs. A read
        // with a default then falls back to 5.
        store.SetPBNS(QStringLiteral("refreshlist"), QString());
        EXPECT_EQ(store.IndexOfName(QStringLiteral("RefreshList")), -1);
        EXPECT_EQ(store.GetPBNID(QStringLiteral("RefreshList"), 5), 5);
    }
    EXPECT_EQ(readAll(ini), QByteArray("[Params]\nOther=x\n"));
}

TEST_F(ParamStoreTest, TypedValues)
{
    // The base store has no file; it keeps the values as texts, and the typed getters convert them
    // when asked.
    TParamStore store;
    store.SetPBNB(QStringLiteral("b1"), true);
    store.SetPBNB(QStringLiteral("b2"), false);
    store.SetPBNS(QStringLiteral("b3"), QStringLiteral("YES"));
    store.SetPBNI(QStringLiteral("i1"), -42);
    store.SetPBNS(QStringLiteral("i2"), QStringLiteral("abc"));
    store.SetPBND(QStringLiteral("d1"), QDate(2024, 3, 5));
    store.SetPBNS(QStringLiteral("d2"), QStringLiteral("5.3.2024"));
    store.SetPBNS(QStringLiteral("d3"), QStringLiteral("31.02.2024"));
    store.SetPBNDT(QStringLiteral("t1"), QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)));
    store.SetPBNDT(QStringLiteral("t2"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    store.SetPBNS(QStringLiteral("t3"), QStringLiteral("05.03.2024 25:00:00"));

    // The stored texts are what ends up in settings files. The hour is not padded, so 09:05:03
    // becomes 9:05:03, and midnight is left out, which t2 must survive when it is read back.
    struct Text { const char* key; const char* stored; } texts[] = {
        {"b1", "yes"}, {"b2", "no"}, {"i1", "-42"}, {"d1", "05.03.2024"},
        {"t1", "05.03.2024 9:05:03"}, {"t2", "05.03.2024"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(store.GetPBNS(QString::fromLatin1(t.key)), QString::fromLatin1(t.stored)) << t.key;

    EXPECT_TRUE(store.GetPBNB(QStringLiteral("B1")));
    EXPECT_FALSE(store.GetPBNB(QStringLiteral("b2")));
    EXPECT_TRUE(store.GetPBNB(QStringLiteral("b3")));
    EXPECT_FALSE(store.GetPBNB(QStringLiteral("absent")));
    EXPECT_EQ(store.GetPBNI(QStringLiteral("i1")), -42);
    // The variants with a default return it for an unreadable value as well as for an absent one.
    EXPECT_EQ(store.GetPBNID(QStringLiteral("i2"), 7), 7);
    EXPECT_EQ(store.GetPBND(QStringLiteral("d1")), QDate(2024, 3, 5));
    EXPECT_EQ(store.GetPBND(QStringLiteral("d2")), QDate(2024, 3, 5));
    // 31 February has a correct form but is no date, so the default applies.
    EXPECT_EQ(store.GetPBNDD(QStringLiteral("d3"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(store.GetPBNDD(QStringLiteral("absent"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(store.GetPBNDT(QStringLiteral("t1")), QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)));
    EXPECT_EQ(store.GetPBNDT(QStringLiteral("t2")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // The getters without a default must raise an error and not return a zero. An absent name is
    // treated as an empty text, hence the empty quotes in its message.
    struct Failure { const char* name; std::function<void()> read; QString message; } failures[] = {
        {"integer", [&] { store.GetPBNI(QStringLiteral("i2")); }, QStringLiteral("'abc' is not a valid integer value")},
        {"absent integer", [&] { store.GetPBNI(QStringLiteral("absent")); }, QStringLiteral("'' is not a valid integer value")},
        {"date", [&] { store.GetPBND(QStringLiteral("d3")); }, QStringLiteral("'31.02.2024' is not a valid date")},
        {"date and time", [&] { store.GetPBNDT(QStringLiteral("t3")); },
         QStringLiteral("'05.03.2024 25:00:00' is not a valid date and time")},
    };
    for (const auto& f : failures) {
        try {
            f.read();
            ADD_FAILURE() << f.name << ": no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), f.message) << f.name;
        }
    }

    // A null date is no value (never the zero date).
    store.SetPBND(QStringLiteral("d1"), QDate());
    // Setting a null date removes the entry, just as an empty text does.
    EXPECT_EQ(store.IndexOfName(QStringLiteral("d1")), -1);
}

TEST_F(ParamStoreTest, TwoDigitYearsLieWithinFiftyYearsOfToday)
{
    // The century depends on today's date, so the clock is fixed in 2025: 74 lies 49 years ahead
    // and gives 2074, while 76 would lie 51 ahead and gives 1976.
    ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    ScopedClock scoped(clock);
    TParamStore store;
    struct Case { const char* text; QDate expected; } cases[] = {
        {"05.03.24", QDate(2024, 3, 5)}, {"05.03.74", QDate(2074, 3, 5)}, {"05.03.76", QDate(1976, 3, 5)},
    };
    for (const auto& c : cases) {
        store.SetPBNS(QStringLiteral("d"), QString::fromLatin1(c.text));
        EXPECT_EQ(store.GetPBND(QStringLiteral("d")), c.expected) << c.text;
    }
}

TEST_F(ParamStoreTest, SessionOnlyEntriesAreNotWritten)
{
    {
        TINIParamStore store(ini, QStringLiteral("Params"));
        store.SetPBNS(QStringLiteral("Password"), QStringLiteral("secret"));
        // The mark belongs to an existing entry, so the value is set first. Setting another value
        // later must not clear it, or the password would reach the file.
        store.SetPersistent(QStringLiteral("Password"), false);
        store.SetPBNS(QStringLiteral("Password"), QStringLiteral("other"));
        EXPECT_FALSE(store.IsPersistent(QStringLiteral("Password"))) << "a new value keeps the mark";
        store.SetPBNI(QStringLiteral("UserID"), 3);
        // Marking an absent name is silently ignored and creates no entry, whereas asking for its
        // mark raises an error.
        store.SetPersistent(QStringLiteral("Absent"), false);
        EXPECT_EQ(store.IndexOfName(QStringLiteral("Absent")), -1);
        try {
            store.IsPersistent(QStringLiteral("Absent"));
            ADD_FAILURE() << "no exception for an absent name";
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds"));
        }
        // Session entries are listed like the others; only the written file leaves them out.
        EXPECT_EQ(store.Names(), (QStringList{QStringLiteral("Password"), QStringLiteral("UserID")}));
    }
    EXPECT_EQ(readAll(ini), QByteArray("[Params]\nUserID=3\n"));
}

TEST_F(ParamStoreTest, ALineBreakInAValueCannotAddAKey)
{
    {
        TINIParamStore store(ini, QStringLiteral("Params"));
        // Written as it is, this value would put a second key and a new section into the file.
        store.SetPBNS(QStringLiteral("Note"), QStringLiteral("a\r\nUserName=evil\n[Other]"));
    }
    TINIParamStore store(ini, QStringLiteral("Params"));
    EXPECT_EQ(store.Names(), QStringList{QStringLiteral("Note")});
    // Each line-break character becomes one blank, so "\r\n" leaves two and "\n" one. The text
    // after them stays part of the value.
    EXPECT_EQ(store.GetPBNS(QStringLiteral("Note")), QStringLiteral("a  UserName=evil [Other]"));
}

TEST_F(ParamStoreTest, WindowPositionsStoredAndRefused)
{
    // Position and columns are accepted or refused separately, each as a whole: one bad word or
    // too few widths discards its group. Of the position only the first four numbers count, so a
    // fifth is ignored. The huge count must be refused by comparing it with the widths present,
    // not by reserving room for it.
    struct Case { const char* name; const char* section; bool positionStored; TRect rect; bool columnsStored;
                  std::vector<int> widths; } cases[] = {
        {"all stored", "WindowPosition=10,20,810,620\nColumnCount=3\nColumnWidths=50,80,120\n", true,
         {10, 20, 810, 620}, true, {50, 80, 120}},
        {"a word is no integer", "WindowPosition=10,20,abc,620\n", false, {}, false, {}},
        {"runs of commas are one separator", "WindowPosition=10,,20,810,,620,5\n", true, {10, 20, 810, 620}, false, {}},
        {"three words", "WindowPosition=10,20,810\n", false, {}, false, {}},
        {"no columns", "ColumnCount=0\nColumnWidths=50\n", false, {}, false, {}},
        {"fewer widths than columns", "ColumnCount=3\nColumnWidths=50,80\n", false, {}, false, {}},
        {"a huge count", "ColumnCount=2000000000\nColumnWidths=50,80\n", false, {}, false, {}},
        {"a width is no integer", "ColumnCount=2\nColumnWidths=50,x\n", false, {}, false, {}},
        {"the count is no integer", "ColumnCount=two\nColumnWidths=50,80\n", false, {}, false, {}},
    };
    for (const auto& c : cases) {
        // A fresh folder for each row, so no row sees the file of the one before.
        TempDir d;
        const QString grd = d.write(QStringLiteral("zelt.grd"), QByteArray("[frmMain]\n") + c.section);
        TWindowPositionStore store(QStringLiteral("frmMain"), grd);
        store.ReadData();
        EXPECT_EQ(store.PositionStored(), c.positionStored) << c.name;
        EXPECT_EQ(store.WindowPosition(), c.rect) << c.name;
        EXPECT_EQ(store.ColumnsStored(), c.columnsStored) << c.name;
        // Refused columns leave a count of zero and not the number that stands in the file.
        EXPECT_EQ(store.ColumnCount(), static_cast<int>(c.widths.size())) << c.name;
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(store.GetColumnWidth(static_cast<int>(i)), c.widths[i]) << c.name << " column " << i;
        // An index outside the stored columns gives 0 without an error.
        EXPECT_EQ(store.GetColumnWidth(99), 0) << c.name;
    }
}

TEST_F(ParamStoreTest, WriteDataReachesTheFileAndSurvivesTheStoresEnd)
{
    const QString grd = dir.write(QStringLiteral("zelt.grd"),
                                  "[frmOther]\nWindowPosition=1,2,3,4\n\n[frmMain]\nWindowPosition=x\n"
                                  "ColumnCount=3\nColumnWidths=50,80,120\nSplitterPercentage=15\n");
    {
        TWindowPositionStore store(QStringLiteral("frmMain"), grd);
        store.ReadData();
        // Raising the count keeps the widths already read and fills the new columns with 0, as the
        // text below shows.
        store.SetColumnCount(5);
        store.WriteData();
        // The file is read while the store still exists, which proves that WriteData itself writes
        // and does not leave it to the end of the store.
        const QString text = QString::fromUtf8(readAll(grd));
        EXPECT_TRUE(text.contains(QStringLiteral("ColumnWidths=50,80,120,0,0"))) << text.toStdString();
        // A position that could not be read is dropped and not copied back.
        EXPECT_FALSE(text.contains(QStringLiteral("WindowPosition=x"))) << text.toStdString();
    }
    {
        TWindowPositionStore store(QStringLiteral("frmMain"), grd);
        store.ReadData();
        EXPECT_TRUE(store.ColumnsStored());
        EXPECT_EQ(store.ColumnCount(), 5);
        EXPECT_EQ(store.GetColumnWidth(2), 120);
        // Other keys of the section survive the rewriting and stay readable through the ordinary
        // getters.
        EXPECT_EQ(store.GetPBNI(QStringLiteral("SplitterPercentage")), 15);
        store.SetWindowPosition(TRect{10, 20, 810, 620});
        // The text must be checked completely before anything is taken over: 60 is a valid width,
        // but the "x" after it makes the whole call fail.
        EXPECT_THROW(store.SetColumnWidths(QStringLiteral("60,x")), EConvertError);
        EXPECT_EQ(store.ColumnCount(), 5) << "a refused width text changes nothing";
        // The column count follows the given widths, so it falls from 5 to 2.
        store.SetColumnWidths(QStringLiteral("60,70"));
        store.WriteData();
    }
    // The neighbouring section must still hold its position after two rewrites of the other one.
    TWindowPositionStore other(QStringLiteral("frmOther"), grd);
    other.ReadData();
    EXPECT_EQ(other.WindowPosition(), (TRect{1, 2, 3, 4}));
    TWindowPositionStore main(QStringLiteral("frmMain"), grd);
    main.ReadData();
    EXPECT_EQ(main.WindowPosition(), (TRect{10, 20, 810, 620}));
    EXPECT_EQ(main.ColumnCount(), 2);
    EXPECT_EQ(main.GetColumnWidth(1), 70);
}

TEST_F(ParamStoreTest, ManyThreadsReadAndWriteAtOnce)
{
    constexpr int threads = 8;
    constexpr int operations = 500;
    // Two stores over two sections of the same file, written from all threads;
    // the file is re-read while they still exist, so that nothing a store
    // writes at its end can hide a section lost on the way.
    TINIParamStore writerParams(ini, QStringLiteral("Params"));
    // Each store holds only its own section, so a write has to merge with what the other store put
    // into the file in the meantime.
    TINIParamStore writerOther(ini, QStringLiteral("Other"));
    // Every version of the file that an observer sees holds each value at least
    // as new as the version before it.
    std::atomic<bool> done{false};
    // Needs no atomic: only the observer changes it, and it is read after that thread has been
    // joined.
    int wentBack = 0;
    std::thread observer([&] {
        std::map<QString, int> latest;
        while (!done) {
            for (const QByteArray& line : readAll(ini).split('\n')) {
                const qsizetype eq = line.indexOf('=');
                // Skips section headers, the Shared entry and blank lines. Shared is rewritten by
                // several threads and so has no steady direction to check.
                if (!line.startsWith('K') || eq < 0)
                    continue;
                const QString key = QString::fromUtf8(line.left(eq));
                const int value = line.mid(eq + 1).toInt();
                auto [it, added] = latest.emplace(key, value);
                // A falling value means that a write replaced newer content with an older
                // snapshot.
                if (!added && value < it->second)
                    ++wentBack;
                it->second = std::max(it->second, value);
            }
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop changes it while the workers
        // run.
        workers.emplace_back([&, t] {
            TINIParamStore& store = t % 2 ? writerOther : writerParams;
            for (int i = 0; i < operations; ++i) {
                // The thread number in the key gives each thread ten names of its own, so it can
                // expect to read back exactly what it has just set. Only Shared is contended.
                const QString key = QStringLiteral("K%1_%2").arg(t).arg(i % 10);
                store.SetPBNI(key, i);
                EXPECT_EQ(store.GetPBNI(key), i);
                store.SetPBNS(QStringLiteral("Shared"), QStringLiteral("Значение %1").arg(i));
                (void)store.GetPBNB(QStringLiteral("Shared"));
                // Writes now and then while others are changing values: 25 times in 500 steps,
                // plus once at the end.
                if (i % 20 == 0) {
                    EXPECT_TRUE(store.UpdateFile());
                }
            }
            EXPECT_TRUE(store.UpdateFile());
        });
    }
    for (auto& w : workers)
        w.join();
    // Set only after the workers have finished, so the observer watches through all their writes;
    // it would loop for ever without this.
    done = true;
    observer.join();
    EXPECT_EQ(wentBack, 0) << "a write carried older values than the one before it";
    TINIParamStore params(ini, QStringLiteral("Params"));
    TINIParamStore other(ini, QStringLiteral("Other"));
    // Key j was last set at step 490 + j, so K3_4 must hold 494. A smaller number would mean that
    // a late update was lost.
    for (int t = 0; t < threads; ++t) {
        const TINIParamStore& store = t % 2 ? other : params;
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(store.GetPBNI(QStringLiteral("K%1_%2").arg(t).arg(j)), operations - 10 + j) << t << " " << j;
    }
    // Four of the eight threads use each store, with ten keys apiece, and the Shared entry makes
    // 41.
    EXPECT_EQ(params.Count(), 4 * 10 + 1);
    EXPECT_EQ(other.Count(), 4 * 10 + 1);
    EXPECT_TRUE(params.GetPBNS(QStringLiteral("Shared")).startsWith(QStringLiteral("Значение ")));
}

} // namespace
