/*
 * Checks the file helpers against real files in a fresh TempDir for each test that touches the
 * disk: naming of temporary and unique files, deletion, moving, writing and listing. Two scope
 * guards redirect the state these helpers read from the process, the TMPDIR variable and the
 * protected home folder, and put it back on leaving the scope. A guard therefore has to be in
 * place before the first call that depends on it. Most deletion tests look afterwards at what must
 * have survived as well as at what must be gone.
 */
#include "core/files/FileUtils.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unopenable file gives "<missing>" and not an empty array, so a comparison can tell it from an
// empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Points the system temporary folder (TMPDIR) at a test folder for one scope.
class TempFolderOverride
{
public:
    // Both members are read before the body overwrites the variable. m_had is kept apart from the
    // value because a variable set to an empty text has to come back as set, not be removed.
    explicit TempFolderOverride(const QString& path) : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TempFolderOverride()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Puts a home folder of the test's own in place of the user's.
class HomeOverride
{
public:
    explicit HomeOverride(const QString& path) { OverrideProtectedHomeFolder(path); }
    ~HomeOverride() { OverrideProtectedHomeFolder(QString()); }
};

TEST(FileUtils, AddPathDelimiter)
{
    // An empty path stays empty: with a delimiter added it would become "/", the root.
    const struct { const char* path; const char* expected; } cases[] = {
        {"", ""}, {"/", "/"}, {"/var/data", "/var/data/"}, {"/var/data/", "/var/data/"}, {"C", "C/"}, {"rel/dir", "rel/dir/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddPathDelimiter(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

TEST(FileUtils, TemporaryFolderAndZipName)
{
    TempDir t;
    // The trailing slash is deliberate: the folder below must still have exactly t.path() as its
    // parent.
    TempFolderOverride tmp(t.path() + "/");
    // A folder of the process's own below the system's, the same at every call.
    const QString own = GetTempFolder();
    EXPECT_EQ(QFileInfo(own).absolutePath(), t.path());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QLatin1String("zelt-"))) << own.toStdString();
    // Masks the read and write bits of group and others and expects none of them set; the execute
    // bits are not looked at.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(GetTempFolder(), own);
    // Only the last suffix of the file name is replaced, so "a.b.c" gives "a.b.ZIP", and the dot
    // in the folder "in.d" does not count as the start of one.
    EXPECT_EQ(TempZipFileName(QStringLiteral("/data/in/report.xml")), own + "/report.ZIP");
    EXPECT_EQ(TempZipFileName(QStringLiteral("/data/in.d/noext")), own + "/noext.ZIP");
    EXPECT_EQ(TempZipFileName(QStringLiteral("a.b.c")), own + "/a.b.ZIP");
}

TEST(FileUtils, MakeTempFileNameCreatesTheFirstFreeFolder)
{
    TempDir t;
    TempFolderOverride tmp(t.path());
    const QString own = GetTempFolder() + QStringLiteral("/tmp_%1").arg(::getpid());

    // The call creates the folder as well as naming it, and that is what makes the same request
    // below move on to "_1".
    EXPECT_EQ(MakeTempFileName(), own);
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(MakeTempFileName(QString(), QString()), own + "_1") << "taken: the same name followed by _1";
    EXPECT_TRUE(QFileInfo(own + "_1").isDir());

    const QString base = t.file("work");
    EXPECT_EQ(MakeTempFileName(base + "/", QStringLiteral("job")), base + "/job") << "missing parent: created";
    // The folder "job" exists from the call above and this file takes "job_1", so the next free
    // name is "job_2".
    t.write("work/job_1", "a file, not a folder");
    EXPECT_EQ(MakeTempFileName(base, QStringLiteral("job")), base + "/job_2") << "a file of that name is skipped";
    EXPECT_TRUE(QFileInfo(base + "/job_2").isDir());
}

TEST(FileUtils, DeleteFileQuietRemovesAFolderWithoutFollowingLinks)
{
    TempDir t;
    HomeOverride home(t.file("home/user"));
    const QString outside = t.write("outside/keep.txt", "keep");
    const QString victim = t.file("victim");
    t.write("victim/a.txt", "a");
    t.write("victim/locked/b.txt", "b");
    // Everything inside "locked" has to be written before the modes below are set. With mode 0500
    // an ordinary user cannot remove entries from that folder, so the deletion has to make it
    // writable first.
    t.write("victim/locked/deeper/c.txt", "c");
    ::chmod(QFile::encodeName(victim + "/locked/b.txt").constData(), 0400);
    ::chmod(QFile::encodeName(victim + "/locked").constData(), 0500);
    // Both links lead out of the folder being deleted; following either one would destroy
    // keep.txt.
    ASSERT_TRUE(QFile::link(t.file("outside"), victim + "/link-to-folder"));
    ASSERT_TRUE(QFile::link(outside, victim + "/link-to-file"));

    DeleteFileQuiet(victim + "/");

    EXPECT_FALSE(QFileInfo::exists(victim));
    // exists() follows links and is false for a dangling one, so the path itself is checked too.
    EXPECT_FALSE(QFileInfo(victim).isSymLink());
    EXPECT_EQ(readFile(outside), "keep");
}

TEST(FileUtils, DeleteFileQuietLeavesProtectedAndOtherPathsAlone)
{
    TempDir t;
    const QString homeFolder = t.file("home/user");
    // The override has to stand before any deletion, since the home folder itself is passed to
    // DeleteFileQuiet below.
    HomeOverride home(homeFolder);
    t.write("home/user/profile.ini", "x");
    t.write("home/other/data.txt", "x");
    const QString file = t.write("plain.txt", "x");
    ASSERT_TRUE(QFile::link(t.file("home/other"), t.file("link")));

    // None of these paths may lose anything. The parent is refused because the home lies inside
    // it, the detour because "home/other/../user" resolves to the home, and the last two because
    // they are not real folders.
    const struct { const char* name; QString path; } cases[] = {
        {"empty path", QString()},
        {"the home folder", homeFolder},
        {"the home folder with a slash", homeFolder + "/"},
        {"the home folder's parent", t.file("home")},
        {"the home folder by a detour", t.file("home/other/../user")},
        {"a link to a folder", t.file("link")},
        {"a file", file},
    };
    // All the survivors are checked after each call, so a wrong deletion is reported with the path
    // that caused it.
    for (const auto& c : cases) {
        DeleteFileQuiet(c.path);
        EXPECT_TRUE(QFileInfo::exists(homeFolder + "/profile.ini")) << c.name;
        EXPECT_TRUE(QFileInfo::exists(t.file("home/other/data.txt"))) << c.name;
        EXPECT_TRUE(QFileInfo::exists(file)) << c.name;
        EXPECT_TRUE(QFileInfo(t.file("link")).isSymLink()) << c.name;
    }
}

TEST(FileUtils, ProtectedFolders)
{
    TempDir t;
    HomeOverride home(t.file("home/user"));
    // Protection covers the root, the folders directly below it, and the home with its ancestors:
    // t.path() holds "home", which holds "user". It does not spread to folders inside the home or
    // beside it, and the real home stays protected while another is injected.
    const struct { const char* name; QString path; bool isProtected; } cases[] = {
        {"empty", QString(), true},
        {"root", QStringLiteral("/"), true},
        {"root by a detour", QStringLiteral("/tmp/.."), true},
        {"a folder below the root", QStringLiteral("/usr"), true},
        {"the injected home", t.file("home/user"), true},
        {"its parent", t.file("home"), true},
        {"the parent of that", t.path(), true},
        {"the user's real home", QDir::homePath(), true},
        {"a folder in the home", t.file("home/user/sub"), false},
        {"a sibling of the home", t.file("home/other"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProtectedFolder(c.path), c.isProtected) << c.name;
}

TEST(FileUtils, ForceDeleteFileRemovesFilesAndLinksOnly)
{
    TempDir t;
    const QString target = t.write("target.txt", "target");
    const QString file = t.write("file.txt", "x");
    ASSERT_TRUE(QFile::link(target, t.file("file-link")));
    // The link is made while "dir" does not exist yet; a symbolic link needs no target, and the
    // write below creates it.
    ASSERT_TRUE(QFile::link(t.file("dir"), t.file("dir-link")));
    t.write("dir/inner.txt", "x");

    ForceDeleteFile(file);
    DeleteFileIfExists(t.file("file-link"));
    ForceDeleteFile(t.file("dir-link"));
    // The last three calls must do nothing, quietly: an exception from a real folder, a missing
    // file or an empty path would fail the test.
    ForceDeleteFile(t.file("dir"));
    ForceDeleteFile(t.file("missing.txt"));
    ForceDeleteFile(QString());

    EXPECT_FALSE(QFileInfo::exists(file));
    // isSymLink() looks at the link itself; exists() would also be false if the target had gone
    // and the link remained.
    EXPECT_FALSE(QFileInfo(t.file("file-link")).isSymLink());
    EXPECT_FALSE(QFileInfo(t.file("dir-link")).isSymLink());
    EXPECT_EQ(readFile(target), "target") << "a link goes, never what it leads to";
    EXPECT_TRUE(QFileInfo::exists(t.file("dir/inner.txt"))) << "a real folder stays";
}

TEST(FileUtils, MakeUniqueFileName)
{
    TempDir t;
    t.write("report.xml", "");
    t.write("report-1.xml", "");
    t.write("folder.d/noext", "");
    t.write("taken.txt", "");
    // A folder takes a name just as a file does, so "taken.txt" has to skip "taken-1.txt" and
    // become "taken-2.txt".
    QDir().mkpath(t.file("taken-1.txt"));
    QDir().mkpath(t.file("out"));
    QDir().mkpath(t.file("out-1"));

    // The number goes before the suffix of the last path part, so "folder.d/noext" becomes
    // "folder.d/noext-1". A free name comes back unchanged, and an existing folder is answered
    // with a trailing slash whether or not it was given with one.
    const struct { const char* name; const char* expected; } cases[] = {
        {"report.xml", "report-2.xml"},
        {"new.xml", "new.xml"},
        {"folder.d/noext", "folder.d/noext-1"},
        {"taken.txt", "taken-2.txt"},
        {"out", "out-2/"},
        {"out/", "out-2/"},
    };
    for (const auto& c : cases) {
        // The function only finds a name and creates nothing: had it made "report-2.xml", the next
        // line would get "report-3.xml".
        EXPECT_EQ(MakeUniqueFileName(t.file(c.name)), t.file(c.expected)) << c.name;
        EXPECT_EQ(GetUniqueFileName(t.file(c.name)), t.file(c.expected)) << c.name;
    }
}

TEST(FileUtils, CopyFileUniqueMovesBesideAnExistingTarget)
{
    TempDir t;
    const QString source = t.write("in/doc.txt", "new");
    const QString target = t.write("out/doc.txt", "old");

    // In spite of the name this is a move: the source must be gone afterwards.
    CopyFileUnique(source, target);

    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(readFile(t.file("out/doc-1.txt")), "new");
}

TEST(FileUtils, MoveFileUniqueNamesWhereTheFileWentAndFailsLoudly)
{
    TempDir t;
    const QString target = t.write("out/doc.txt", "old");
    t.write("out/doc-1.txt", "older");
    const QString source = t.write("in/doc.txt", "new");

    // "doc.txt" and "doc-1.txt" are both taken, so the file lands in "doc-2.txt" and the returned
    // path says so.
    EXPECT_EQ(MoveFileUnique(source, target), t.file("out/doc-2.txt"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(readFile(t.file("out/doc-2.txt")), "new");
    EXPECT_EQ(MoveFileUnique(t.file("out/doc-2.txt"), t.file("out/moved.txt")), t.file("out/moved.txt"));

    EXPECT_THROW(MoveFileUnique(t.file("in/missing.txt"), t.file("out/missing.txt")), Exception);
    // A failed move must not leave an empty target behind.
    EXPECT_FALSE(QFileInfo::exists(t.file("out/missing.txt")));
}

TEST(FileUtils, SaveAnsiToFileWritesTheBytes)
{
    TempDir t;
    const QString name = t.file("a.txt");
    SaveAnsiToFile(name, "first, longer text");
    // Two bytes over the eighteen written before show that the old contents are cut off, not
    // overwritten in part. They are not valid UTF-8 either, so a conversion through text would
    // change them.
    SaveAnsiToFile(name, QByteArray("\xC0\xC1", 2));
    EXPECT_EQ(readFile(name), QByteArray("\xC0\xC1", 2));
    EXPECT_THROW(SaveAnsiToFile(t.file("missing/a.txt"), "x"), Exception);
}

TEST(FileUtils, GetFileListInDirMatchesMaskAndKinds)
{
    TempDir t;
    const QString dir = t.path() + "/";
    t.write("b.XML", "");
    t.write("a.xml", "");
    t.write("c.txt", "");
    t.write(".hidden.xml", "");
    QDir().mkpath(t.file("d.xml"));

    // Attributes add to the plain visible files and do not narrow the list: faDirectory brings in
    // "d.xml", faHidden brings in ".hidden.xml". Masks ignore case, so "*.xml" finds "b.XML", and
    // the results are compared in order.
    const struct { const char* mask; int attributes; QStringList expected; } cases[] = {
        {"*.xml", 0, {"a.xml", "b.XML"}},
        {"*.xml", faDirectory, {"a.xml", "b.XML", "d.xml"}},
        {"*.xml", faHidden, {".hidden.xml", "a.xml", "b.XML"}},
        {"*.*", faAnyFile, {".hidden.xml", "a.xml", "b.XML", "c.txt", "d.xml"}},
        {"?.txt", faAnyFile, {"c.txt"}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const QString& name : c.expected)
            expected << dir + name;
        // The listed paths carry the folder part of the mask in front of each name.
        EXPECT_EQ(GetFileListInDir(dir + c.mask, c.attributes), expected) << c.mask << " " << c.attributes;
    }
}

TEST(FileUtils, GetFileListInDirRaisesOnlyWhenAsked)
{
    TempDir t;
    t.write("a.txt", "");
    // An existing folder without a match and a folder that does not exist have to look alike to
    // the caller: an empty list, or the same ENOENT error.
    const struct { const char* name; QString mask; } cases[] = {
        {"nothing matches", t.file("*.xml")},
        {"missing folder", t.file("none/*.xml")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(GetFileListInDir(c.mask, faAnyFile, false).isEmpty()) << c.name;
        try {
            GetFileListInDir(c.mask, faAnyFile, true);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EGetFileListInDirError& e) {
            EXPECT_EQ(e.FErrorCode, ENOENT) << c.name;
            EXPECT_EQ(e.message(), QStringLiteral("FindFile error: ErrorCode = %1, ErrorText = %2")
                                       .arg(ENOENT)
                                       .arg(QString::fromLocal8Bit(strerror(ENOENT))))
                << c.name;
        }
    }
}

TEST(FileUtils, ComputerNameAndFileVersion)
{
    const QString name = GetComputerNameStr();
    EXPECT_FALSE(name.isEmpty());
    // The name is short, in capitals and without a dot, so a host name with a domain part cannot
    // come through whole.
    EXPECT_LE(name.size(), 15);
    EXPECT_EQ(name, name.toUpper());
    EXPECT_FALSE(name.contains('.'));

    // The outputs start at 7 so that a failed call which zeroed them would show: untouched they
    // add up to 4 * 7 = 28.
    quint16 major = 7, minor = 7, release = 7, build = 7;
    EXPECT_FALSE(GetFileVersion(QStringLiteral("/bin/sh"), major, minor, release, build));
    EXPECT_EQ(major + minor + release + build, 28) << "numbers untouched";
}

} // namespace
