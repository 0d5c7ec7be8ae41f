/*
 * Checks zip writing, listing and extraction, both through the free functions and through
 * TZipComponent. Ordinary archives are made by the helpers themselves, while archives with odd
 * names, links or encodings are written directly with libzip and then given to the extractor.
 * Results come in two forms: the free functions return a count, 0 or a negative code for a bad
 * archive, and throw EZipError when the operation itself cannot be done. The extraction tests
 * compare the whole folder tree, because a refused archive must leave nothing behind. Each test
 * works in its own TempDir, and those that use the per-thread helper directly free it at the end.
 */
#include "core/text/CodePages.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"

#include "TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <zip.h>

namespace {

// Returns a marker for a file that cannot be opened, so that a missing file never compares equal
// to an empty one.
QByteArray readFile_ZipUtilsTest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Creates the parent folders first and truncates an existing file. The assertion returns from this
// helper only, so the calling test goes on after a failure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Everything below a folder, as sorted relative paths.
QStringList tree(const QString& folder)
{
    QStringList names;
    const QDir root(folder);
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        // Hidden and System are asked for so that dot files and links with a missing target are
        // listed too; without them a stray file could go unnoticed.
        const auto entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& info : entries) {
            names << root.relativeFilePath(info.filePath());
            // Links are listed but not entered: a link to its own folder, such as dot -> ".",
            // would make the walk endless.
            if (info.isDir() && !info.isSymLink())
                walk(info.filePath());
        }
    };
    walk(folder);
    // Expected lists in the tests are written in this order, whatever order the file system gives.
    names.sort();
    return names;
}

// An archive written straight through libzip, so that tests can give it entries
// that the helpers would never write: hostile names, links, raw OEM names.
struct RawEntry
{
    // The name is kept as bytes, exactly as the archive should hold it. For a link, data is the
    // target path; for a directory it is ignored.
    QByteArray name;
    QByteArray data;
    bool symlink = false;
    bool directory = false;
    // By default libzip judges the encoding of the name; a test passes ZIP_FL_ENC_CP437 to store
    // bytes that are not UTF-8.
    zip_flags_t flags = ZIP_FL_ENC_GUESS;
};

void writeRawArchive(const QString& path, const QList<RawEntry>& entries)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const RawEntry& e : entries) {
        zip_int64_t index;
        if (e.directory) {
            index = zip_dir_add(zip, e.name.constData(), e.flags);
        } else {
            // The last argument 0 leaves the buffer with the caller. libzip reads it only in
            // zip_close, so the entries must outlive that call, which the reference parameter
            // ensures.
            zip_source_t* source = zip_source_buffer(zip, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
            index = zip_file_add(zip, e.name.constData(), source, e.flags);
        }
        ASSERT_GE(index, 0) << e.name.constData() << ": " << zip_strerror(zip);
        // For Unix entries the file mode sits in the upper 16 bits of the attributes. S_IFLNK |
        // 0777 is 0xA1FF, so the stored value is 0xA1FF0000, and that alone makes the entry a
        // link.
        if (e.symlink)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk here, so errors in reading the sources show up only now.
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// An archive of three files in two folders, with text long enough to be deflated.
QString makeThreeFileArchive(const TempDir& t, const QString& name = QStringLiteral("three.zip"))
{
    QByteArray big;
    // Gives "0 7919 15838 ...": digits and spaces only, which compress well and so are stored
    // deflated.
    for (int i = 0; i < 2000; ++i)
        big += QByteArray::number(i * 7919) + ' ';
    const QString archive = t.file(name);
    TZipComponent zip;
    // Tests rely on this entry order and on the sources staying under src, where they compare
    // contents and times with the extracted files.
    zip.ZipFiles({{t.write("src/one.txt", big), QStringLiteral("one.txt")},
                  {t.write("src/two.txt", "второй"), QStringLiteral("docs/two.txt")},
                  {t.write("src/three.txt", "third"), QStringLiteral("docs/sub/three.txt")}},
                 archive, QString());
    return archive;
}

// Restores the current folder of the process when the test changes it.
class CurrentFolderGuard
{
public:
    // Declare the guard after the TempDir: it is then destroyed first, and the process has left
    // the folder before the TempDir goes.
    CurrentFolderGuard() : m_saved(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

TEST(ZipUtils, ZipFileReplacesAnExistingArchiveAndStoresTheNameAlone)
{
    TempDir t;
    const QString archive = makeThreeFileArchive(t, QStringLiteral("out.zip"));
    const QString file = t.write("deep/folder/report.xml", "<r/>");

    EXPECT_EQ(ZipFile(file, archive), 0);

    QStringList entries;
    ListZipEntries(archive, entries);
    EXPECT_EQ(entries, QStringList{QStringLiteral("report.xml")});
    // The pattern also matches names that merely begin with out.zip, so a temporary file named
    // after the archive would appear in the list.
    const QStringList left = QDir(t.path()).entryList({QStringLiteral("out.zip*")}, QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("out.zip")}) << "no temporary file is left beside the archive";
}

TEST(ZipUtils, StoredPathsAndFoldersSurviveARoundTrip)
{
    TempDir t;
    const QString a = t.write("data/a.txt", "alpha");
    // The length is given because the content starts with a zero byte, which would end a plain C
    // string.
    const QString b = t.write("data/inner/b.bin", QByteArray("\x00\x01\xFF", 3));
    const QString archive = t.file("paths.zip");

    // The last argument asks for the stored paths; without it entries carry the file name alone.
    ASSERT_EQ(ZipFiles({a, b}, archive, true), 0);

    QStringList entries;
    ListZipEntries(archive, entries);
    EXPECT_EQ(entries, (QStringList{a.mid(1), b.mid(1)})) << "absolute paths without the leading slash";

    const QString target = t.file("restored/new/folder");
    ASSERT_EQ(UnzipToFolder(archive, target), 0);
    // The path in a begins with a slash, so plain joining yields the place of the restored entry:
    // target "/x" and file "/t/a.txt" give "/x/t/a.txt".
    EXPECT_EQ(readFile_ZipUtilsTest(target + a), "alpha");
    EXPECT_EQ(readFile_ZipUtilsTest(target + b), QByteArray("\x00\x01\xFF", 3));
}

TEST(ZipUtils, UnzipToFolderCreatesTheFolderOverwritesAndRecreatesSubfolders)
{
    TempDir t;
    const QString archive = makeThreeFileArchive(t);
    const QString target = t.file("x/y");
    // The old text is longer than the new, so a write without truncation would leave its tail and
    // fail the comparison below.
    writeFile(target + "/docs/two.txt", "old content that is longer than the new one");
    writeFile(target + "/keep.txt", "untouched");

    ASSERT_EQ(UnzipToFolder(archive, target), 0);

    EXPECT_EQ(tree(target), (QStringList{"docs", "docs/sub", "docs/sub/three.txt", "docs/two.txt", "keep.txt", "one.txt"}));
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/docs/two.txt"), QStringLiteral("второй").toUtf8());
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/docs/sub/three.txt"), "third");
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/one.txt"), readFile_ZipUtilsTest(t.file("src/one.txt")));
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/keep.txt"), "untouched");
    // Halving drops the second that the archive cannot hold: 101 and 100 both give 50.
    EXPECT_EQ(QFileInfo(target + "/docs/sub/three.txt").lastModified().toSecsSinceEpoch() / 2,
              QFileInfo(t.file("src/three.txt")).lastModified().toSecsSinceEpoch() / 2)
        << "the entry's time is restored (zip keeps it to two seconds)";
}

TEST(ZipUtils, FileNamesWithAndWithoutFolders)
{
    TempDir t;
    const QString archive = makeThreeFileArchive(t);
    // The leftover value shows that the list is replaced and not appended to.
    QStringList names{QStringLiteral("stale")};

    EXPECT_EQ(GetZipFileNames(archive, names), 3);
    EXPECT_EQ(names, (QStringList{"one.txt", "two.txt", "three.txt"}));
    names = QStringList{QStringLiteral("stale")};
    EXPECT_EQ(ReadZipFileNames(archive, names), 3);
    EXPECT_EQ(names, (QStringList{"one.txt", "two.txt", "three.txt"}));
    // Returns 0 for success, not a count, and gives the full stored paths where the two calls
    // above give bare file names.
    EXPECT_EQ(ListZipEntries(archive, names), 0);
    EXPECT_EQ(names, (QStringList{"one.txt", "docs/two.txt", "docs/sub/three.txt"}));
}

TEST(ZipUtils, DirectoryEntriesAreCreatedButNotCounted)
{
    TempDir t;
    const QString archive = t.file("dirs.zip");
    // The first entry is a directory without files. The second has no directory entry for its
    // folder, which extraction must create by itself.
    writeRawArchive(archive, {{"empty/", "", false, true}, {"full/f.txt", "f"}});
    QStringList names;
    EXPECT_EQ(GetZipFileNames(archive, names), 1);
    EXPECT_EQ(names, QStringList{"f.txt"});
    ASSERT_EQ(UnzipToFolder(archive, t.file("out")), 0);
    EXPECT_EQ(tree(t.file("out")), (QStringList{"empty", "full", "full/f.txt"}));
}

// A real archive, spoiled in the ways that the two results tell apart.
TEST(ZipUtils, DamagedAndIncompleteArchivesGiveTheirResults)
{
    TempDir t;
    const QByteArray good = readFile_ZipUtilsTest(makeThreeFileArchive(t));
    // The offsets used to spoil the archive below need a file of some size, so a tiny one stops
    // the test here.
    ASSERT_GT(good.size(), 200);
    QByteArray flipped = good;
    // XOR with a non-zero value changes every byte it touches. The directory at the end of the
    // archive stays whole, which is why this case still lists 3 names and fails only on
    // extraction.
    for (int i = 45; i < 60; ++i) // inside the first entry's deflated data
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);

    // The last two fields are the expected results of listing and of extraction: -1 for something
    // that is no archive or has corrupt data, -2 for an archive that is incomplete.
    struct Case { const char* name; QByteArray bytes; int names; int unzip; };
    const Case cases[] = {
        {"text file", "this is not an archive\n", -1, -1},
        {"empty file", "", -1, -1},
        {"first half of an archive", good.left(good.size() / 2), -2, -2},
        {"archive without its last byte", good.left(good.size() - 1), -2, -2},
        {"archive with a piece cut out", good.left(100) + good.mid(300), -2, -2},
        {"corrupt data of an entry", flipped, 3, -1},
    };
    for (const Case& c : cases) {
        const QString path = t.write(QStringLiteral("bad/%1.zip").arg(QString::fromLatin1(c.name)), c.bytes);
        QStringList names{QStringLiteral("stale")};
        EXPECT_EQ(GetZipFileNames(path, names), c.names) << c.name;
        // A negative result must also clear the list, so that a caller cannot take old names for
        // the archive's own.
        if (c.names < 0) {
            EXPECT_TRUE(names.isEmpty()) << c.name;
        }
        EXPECT_EQ(UnzipToFolder(path, t.file(QStringLiteral("out/%1").arg(QString::fromLatin1(c.name)))), c.unzip)
            << c.name;
        if (c.names < 0) {
            // This function has no negative results, so the same archives raise an error instead.
            EXPECT_THROW(ListZipEntries(path, names), EZipError) << c.name;
        }
    }
}

TEST(ZipUtils, AMissingArchiveIsAnErrorNotAResult)
{
    TempDir t;
    QStringList names;
    // A damaged archive is an expected outcome with a code of its own; a file that is not there is
    // a failure of the call and is thrown.
    EXPECT_THROW(GetZipFileNames(t.file("none.zip"), names), EZipError);
    EXPECT_THROW(UnzipToFolder(t.file("none.zip"), t.file("out")), EZipError);
}

TEST(ZipUtils, UnzipOneFileExtractsOneEntryByName)
{
    TempDir t;
    const QString archive = makeThreeFileArchive(t);
    const QString target = t.file("one");

    EXPECT_TRUE(UnzipOneFile(archive, QStringLiteral("docs/sub/three.txt"), target));
    // A request without a folder is compared with file names only and ignores case, so it finds
    // docs/two.txt.
    EXPECT_TRUE(UnzipOneFile(archive, QStringLiteral("TWO.TXT"), target)) << "a name without folder, any case";
    EXPECT_EQ(tree(target), (QStringList{"three.txt", "two.txt"})) << "written under the file name alone";
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/three.txt"), "third");

    EXPECT_FALSE(UnzipOneFile(archive, QStringLiteral("four.txt"), target));
    // Once a folder is given the whole path must match; an equal file name in another folder is
    // not enough.
    EXPECT_FALSE(UnzipOneFile(archive, QStringLiteral("other/two.txt"), target));
    EXPECT_EQ(tree(target).size(), 2);
}

TEST(ZipUtils, UnzipOneFileIsNotDisturbedByAnEarlierUnzipOfAll)
{
    // The component keeps no settings between operations: extracting all
    // entries first must not make the one-entry extraction take them all.
    TempDir t;
    const QString archive = makeThreeFileArchive(t);
    ASSERT_EQ(UnzipToFolder(archive, t.file("all")), 0);
    EXPECT_TRUE(UnzipOneFile(archive, QStringLiteral("one.txt"), t.file("single")));
    // A tree of one file is the real check: the true result above would also come from extracting
    // everything.
    EXPECT_EQ(tree(t.file("single")), QStringList{"one.txt"});
}

TEST(ZipUtils, TheCurrentFolderIsNeverChanged)
{
    TempDir t;
    CurrentFolderGuard guard;
    ASSERT_TRUE(QDir::setCurrent(t.path()));
    // Read back rather than taken from t.path(), since the system may report the folder with links
    // in its path resolved.
    const QString before = QDir::currentPath();
    t.write("work/in.txt", "relative");

    ASSERT_EQ(ZipFiles({QStringLiteral("work/in.txt")}, QStringLiteral("rel.zip"), true), 0);
    EXPECT_EQ(QDir::currentPath(), before);
    ASSERT_EQ(UnzipToFolder(QStringLiteral("rel.zip"), QStringLiteral("unpacked")), 0);
    EXPECT_EQ(QDir::currentPath(), before);
    // A relative source is stored under its absolute path, so the file comes out below unpacked at
    // that full path.
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("unpacked") + QFileInfo(t.file("work/in.txt")).absoluteFilePath()), "relative");

    // The error paths must keep the current folder as well: first a source that does not exist,
    // then a text file in place of an archive.
    EXPECT_THROW(ZipFiles({QStringLiteral("missing.txt")}, QStringLiteral("rel.zip")), EZipError);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(UnzipToFolder(QStringLiteral("work/in.txt"), QStringLiteral("unpacked")), -1);
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(ZipUtils, AFailedZipLeavesTheOldArchiveIntact)
{
    TempDir t;
    const QString archive = makeThreeFileArchive(t, QStringLiteral("keep.zip"));
    const QByteArray before = readFile_ZipUtilsTest(archive);
    const QString a = t.write("a/same.txt", "a");
    const QString b = t.write("b/same.txt", "b");

    struct Case { const char* name; QStringList files; };
    // Names are stored without folders here, so a/same.txt and b/same.txt both become same.txt and
    // collide. Two other cases put a good file first, so the failure comes after a valid entry.
    const Case cases[] = {
        {"two entries of one name", {a, b}},
        {"a missing source file", {a, t.file("missing.txt")}},
        {"a folder in place of a file", {a, t.file("a")}},
        {"no file at all", {}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ZipFiles(c.files, archive), EZipError) << c.name;
        // The old archive must be unchanged to the byte, which means that a new one may replace it
        // only once it is complete.
        EXPECT_EQ(readFile_ZipUtilsTest(archive), before) << c.name;
        EXPECT_EQ(QDir(t.path()).entryList({QStringLiteral("keep.zip*")}, QDir::Files), QStringList{"keep.zip"})
            << c.name;
    }
}

TEST(ZipUtils, APasswordEncryptsTheEntries)
{
    TempDir t;
    const QString archive = t.file("secret.zip");
    ASSERT_EQ(ZipFile(t.write("s.txt", "secret text"), archive, false, QStringLiteral("пароль")), 0);

    // A missing or wrong password gives the same -1 as corrupt data and does not throw. The checks
    // that follow make sure that no partly decrypted file is left.
    EXPECT_EQ(UnzipToFolder(archive, t.file("none")), -1) << "without the password nothing is extracted";
    EXPECT_FALSE(QFile::exists(t.file("none/s.txt")));
    EXPECT_EQ(UnzipToFolder(archive, t.file("wrong"), QStringLiteral("другой")), -1);
    EXPECT_FALSE(QFile::exists(t.file("wrong/s.txt")));
    ASSERT_EQ(UnzipToFolder(archive, t.file("right"), QStringLiteral("пароль")), 0);
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("right/s.txt")), "secret text");
}

TEST(ZipUtils, CyrillicEntryNamesInUtf8AndInTheOemCodePage)
{
    TempDir t;
    const QString name = QStringLiteral("Отчёт.txt");
    const QString archive = t.file("names.zip");
    // The first name is UTF-8. The second holds OEM bytes and is marked as CP437, so libzip keeps
    // them as they are and the reader has to decode them by the OEM code page.
    writeRawArchive(archive, {{name.toUtf8(), "utf"}, {UnicodeToOem(QStringLiteral("Выписка.dbf")), "oem", false, false,
                                                       ZIP_FL_ENC_CP437}});
    QStringList names;
    EXPECT_EQ(GetZipFileNames(archive, names), 2);
    EXPECT_EQ(names, (QStringList{name, QStringLiteral("Выписка.dbf")}));

    const QString ours = t.file("ours.zip");
    // The same name must also survive when both the writing and the reading are done by the
    // helpers.
    ASSERT_EQ(ZipFile(t.write(name, "x"), ours), 0);
    ASSERT_EQ(UnzipToFolder(ours, t.file("out")), 0);
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("out/" + name)), "x");
}

// One archive and the entry that the error must name. The refused name is written with forward
// slashes, as the message gives it: an entry "..\evil.txt" is reported as "../evil.txt".
struct Hostile { const char* name; QList<RawEntry> entries; const char* refused; };

// Extracts the case's archive (written as archive) into the folder and expects
// it refused as unsafe, naming the entry the case names.
void expectRefused(const Hostile& c, const QString& archive, const QString& folder)
{
    writeRawArchive(archive, c.entries);
    // Only EZipUnsafeEntry is caught. A plain EZipError escapes and fails the test, so being
    // refused for another reason does not count.
    try {
        UnzipToFolder(archive, folder);
        ADD_FAILURE() << c.name << ": not refused";
    } catch (const EZipUnsafeEntry& e) {
        // The exact message is compared, which also pins down which entry of several is blamed.
        EXPECT_EQ(e.message(), QStringLiteral("Недопустимое имя файла в архиве: ") + QString::fromUtf8(c.refused))
            << c.name;
    }
}

TEST(ZipUtils, EntriesReachingOutsideTheFolderAreRefused)
{
    // The first case puts a harmless file before the bad one: it must not be written either, so
    // names have to be checked before extraction starts.
    const Hostile cases[] = {
        {"parent folder", {{"fine.txt", "ok"}, {"../evil.txt", "x"}}, "../evil.txt"},
        {"parent folder deeper", {{"a/../../evil.txt", "x"}}, "a/../../evil.txt"},
        {"backslashes", {{"..\\evil.txt", "x"}}, "../evil.txt"},
        {"absolute path", {{"/tmp/evil.txt", "x"}}, "/tmp/evil.txt"},
        {"drive letter", {{"C:/evil.txt", "x"}}, "C:/evil.txt"},
        {"link out", {{"link", "../outside", true}}, "link"},
        {"absolute link", {{"link", "/etc", true}}, "link"},
        {"link then a file through it", {{"l", "..", true}, {"l/evil.txt", "x"}}, "l"},
    };
    for (const Hostile& c : cases) {
        TempDir t;
        // The target lies two levels down, so an escape by one or two steps still lands inside the
        // TempDir, where tree() sees it. For example, ../evil.txt from out/in would be
        // out/evil.txt.
        expectRefused(c, t.file("hostile.zip"), t.file("out/in"));
        EXPECT_EQ(tree(t.path()), QStringList{"hostile.zip"}) << c.name << ": nothing is written";
        // An absolute name would land outside the TempDir, where the tree comparison cannot see
        // it.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil.txt"))) << c.name;
    }
}

TEST(ZipUtils, UnzipOneFileRefusesAHostileEntry)
{
    TempDir t;
    const QString archive = t.file("hostile.zip");
    writeRawArchive(archive, {{"../evil.txt", "x"}, {"up", "../..", true}});
    // Asking for the entry by its exact name does not lift the check, although one extracted by
    // name is written under its file name alone.
    EXPECT_THROW(UnzipOneFile(archive, QStringLiteral("../evil.txt"), t.file("out")), EZipUnsafeEntry);
    EXPECT_THROW(UnzipOneFile(archive, QStringLiteral("up"), t.file("out")), EZipUnsafeEntry);
    EXPECT_FALSE(QFile::exists(t.file("evil.txt")));
    EXPECT_FALSE(QFileInfo(t.file("out/up")).isSymLink());
}

TEST(ZipUtils, LinksAlreadyInTheFolderAreNotFollowed)
{
    TempDir t;
    const QString outside = t.write("outside/victim.txt", "precious");
    const QString target = t.file("out");
    QDir().mkpath(target);
    // Two links stand ready in the target: dir leads to a folder outside it, and victim.txt to a
    // file there.
    ASSERT_TRUE(QFile::link(t.file("outside"), target + "/dir"));
    ASSERT_TRUE(QFile::link(outside, target + "/victim.txt"));

    const QString through = t.file("through.zip");
    writeRawArchive(through, {{"dir/new.txt", "x"}});
    // A link in the middle of the path would carry the new file outside, so the whole extraction
    // is refused.
    EXPECT_THROW(UnzipToFolder(through, target), EZipUnsafeEntry);
    EXPECT_FALSE(QFile::exists(t.file("outside/new.txt")));

    const QString over = t.file("over.zip");
    writeRawArchive(over, {{"victim.txt", "replaced"}});
    // Here the link is the last part of the path. It can be removed and a plain file put in its
    // place, so this is allowed.
    ASSERT_EQ(UnzipToFolder(over, target), 0);
    EXPECT_EQ(readFile_ZipUtilsTest(outside), "precious") << "the link is replaced, not written through";
    EXPECT_FALSE(QFileInfo(target + "/victim.txt").isSymLink());
    EXPECT_EQ(readFile_ZipUtilsTest(target + "/victim.txt"), "replaced");
}

TEST(ZipUtils, ALinkInsideTheFolderIsRecreated)
{
    TempDir t;
    const QString archive = t.file("links.zip");
    // A link target counts from the folder that holds the link: sub/alias.txt -> data.txt means
    // sub/data.txt, while up -> sub is taken from the root of the extraction.
    writeRawArchive(archive, {{"sub/data.txt", "data"}, {"sub/alias.txt", "data.txt", true}, {"up", "sub", true}});
    ASSERT_EQ(UnzipToFolder(archive, t.file("out")), 0);
    EXPECT_EQ(QFileInfo(t.file("out/sub/alias.txt")).symLinkTarget(), QFileInfo(t.file("out/sub/data.txt")).canonicalFilePath());
    // Goes through both links: up leads to sub, and alias.txt there leads to data.txt.
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("out/up/alias.txt")), "data");
}

// Links are followed the way the system will follow them once the archive is
// extracted: through the links the archive makes and those already there, so a
// chain of links that each looks harmless as a text is refused whole.
TEST(ZipUtils, LinkChainsAreFollowedThroughWhatTheArchiveMakes)
{
    // In the first case dot/../x looks like x when read as text. Followed, dot is the extraction
    // folder itself, so ".." is its parent and x lies outside. In the third case a and b both come
    // back to the folder, and c then climbs two levels out of it. The last three cases are clashes
    // in which one path would have to be two kinds of thing, or a file would be written through a
    // link from the same archive.
    const Hostile refused[] = {
        {"climb through a link to the folder", {{"dot", ".", true}, {"out", "dot/../x", true}}, "out"},
        {"climb through a link one level down",
         {{"d/", "", false, true}, {"d/up", "..", true}, {"e", "d/up/../etc/passwd", true}},
         "e"},
        {"a chain of three", {{"a", ".", true}, {"b", "a/a/a", true}, {"c", "b/b/../..", true}}, "c"},
        {"a link to /tmp made through a chain", {{"dot", ".", true}, {"tmp", "dot/../../../../../../../../tmp", true}},
         "tmp"},
        {"a loop", {{"x", "y", true}, {"y", "x", true}}, "x"},
        {"a write through the archive's own link", {{"sub/", "", false, true}, {"s", "sub", true}, {"s/f.txt", "x"}},
         "s"},
        {"a file below a file", {{"f", "x"}, {"f/g", "y"}}, "f"},
        {"a link named like a folder", {{"d/f", "x"}, {"d", ".", true}}, "d/f"},
    };
    for (const Hostile& c : refused) {
        TempDir t;
        expectRefused(c, t.file("hostile.zip"), t.file("out/in"));
        // Even the folder out must be absent, so links are judged before the target folder is
        // created.
        EXPECT_EQ(tree(t.path()), QStringList{"hostile.zip"}) << c.name << ": nothing is written";
    }

    // Links that stay inside, however they go, are made.
    TempDir t;
    const QString archive = t.file("inside.zip");
    // sub/back starts in sub, goes up to the root, stays there through dot, enters sub through up
    // and ends at sub/data.txt. The entry later points at nothing, which is allowed as long as the
    // path stays inside.
    writeRawArchive(archive, {{"sub/data.txt", "data"}, {"dot", ".", true}, {"up", "dot/sub", true},
                              {"sub/back", "../dot/up/data.txt", true}, {"later", "not/yet/../there", true}});
    ASSERT_EQ(UnzipToFolder(archive, t.file("out")), 0);
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("out/sub/back")), "data");
    // dot may be repeated freely, since each step returns to the same folder.
    EXPECT_EQ(readFile_ZipUtilsTest(t.file("out/dot/dot/up/data.txt")), "data");
}

TEST(ZipUtils, ALinkThroughALinkAlreadyInTheFolderIsRefused)
{
    TempDir t;
    const QString target = t.file("out");
    QDir().mkpath(target);
    // Neither link comes from the archive: ext leads out of the target and here leads back to it.
    // The archives below try to build on them.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), target + "/ext"));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), target + "/here"));
    // The first two new links look as if they stay inside, and leave only by way of what is
    // already on disk. The third would take an existing link for the folder it wants to create.
    const Hostile cases[] = {
        {"through a link out", {{"p", "ext/passwd", true}}, "p"},
        {"up through a link to the folder", {{"q", "here/../x", true}}, "q"},
        {"a folder entry over a link", {{"here/", "", false, true}}, "here/"},
    };
    for (const Hostile& c : cases) {
        expectRefused(c, t.file("hostile.zip"), target);
        // The two links themselves are still there and nothing was added, so each case starts from
        // the same folder.
        EXPECT_EQ(tree(target), (QStringList{"ext", "here"})) << c.name;
    }
}

// What an archive may cost is bounded: a link target is never read whole into
// memory, and one extraction writes no more than its limit.
TEST(ZipUtils, ALinkTargetLongerThanAPathIsRefusedUnread)
{
    TempDir t;
    const QString archive = t.file("long.zip");
    // 64 MiB of one letter deflates to almost nothing, so the size of the archive file gives no
    // warning; the next line checks that.
    writeRawArchive(archive, {{"fine.txt", "ok"}, {"l", QByteArray(64 * 1024 * 1024, 'a'), true}});
    EXPECT_LT(QFileInfo(archive).size(), 1024 * 1024);
    EXPECT_THROW(UnzipToFolder(archive, t.file("out")), EZipUnsafeEntry);
    // fine.txt comes first in the archive and still must not appear, nor may the target folder.
    EXPECT_EQ(tree(t.path()), QStringList{"long.zip"});
}

TEST(ZipComponent, AnExtractionLargerThanItsLimitIsRefusedBeforeWriting)
{
    TempDir t;
    const QString archive = t.file("big.zip");
    // Each entry has 614400 bytes and fits the 1048576 set below; the two together come to 1228800
    // and do not. It is therefore the sum that must be checked.
    writeRawArchive(archive, {{"a.bin", QByteArray(600 * 1024, '\0')}, {"b.bin", QByteArray(600 * 1024, '\0')}});
    TZipComponent zip;
    EXPECT_EQ(zip.MaxExtractSize(), TZipComponent::DefaultMaxExtractSize);
    zip.SetMaxExtractSize(1024 * 1024);
    zip.SetArchiveFile(archive);
    ASSERT_EQ(zip.ReadZip(), 2);
    const QString tooLarge = QStringLiteral("Zip-архив «%1» слишком велик: распакованные файлы заняли бы больше 1048576 байт")
                                 .arg(archive);
    try {
        zip.UnZipToFolder(t.file("out"));
        ADD_FAILURE() << "not refused";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.message(), tooLarge);
        // The limit has a kind of its own apart from Damaged and Incomplete, because the archive
        // itself is in order.
        EXPECT_EQ(e.kind(), EZipError::Other);
    }
    EXPECT_EQ(tree(t.path()), QStringList{"big.zip"});

    // One entry fits, alone, into a folder or a stream; below its size it does not.
    EXPECT_EQ(zip.UnZipOneToFolder(QStringLiteral("a.bin"), t.file("one")), 1);
    // The new limit is 524288 bytes, now less than the 614400 of a single entry. The limit also
    // holds for streams, and nothing may reach the stream first.
    zip.SetMaxExtractSize(512 * 1024);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(zip.UnZipToStream(out, QStringLiteral("b.bin")), EZipError);
    EXPECT_TRUE(out.data().isEmpty());
}

// An entry larger than what is kept in memory comes out whole; a damaged one
// leaves the stream as it was.
TEST(ZipComponent, AStreamGetsTheEntryOnlyWhenItWasReadWhole)
{
    QByteArray noise(3 * 1024 * 1024 + 17, '\0');
    quint32 x = 2463534242u;
    // A fixed xorshift sequence gives the same noise on each run. It hardly compresses, so the
    // archive is about as large as the data. The starting value must not be 0, or all bytes would
    // be 0.
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    TZipComponent zip;
    QByteArray archive = zip.ZipBytes(noise, QStringLiteral("noise.bin"));
    zip.SetArchiveBytes(archive);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(zip.UnZipToStream(out, QStringLiteral("noise.bin")), 1);
    // A plain comparison in EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(out.data() == noise);

    // The entry fills nearly the whole archive, so its middle byte lies in the entry's data and
    // not in the directory at the end.
    archive[archive.size() / 2] = char(archive[archive.size() / 2] ^ 0x55);
    zip.SetArchiveBytes(archive);
    QBuffer damaged;
    damaged.open(QIODevice::WriteOnly);
    damaged.write("before");
    EXPECT_THROW(zip.UnZipToStream(damaged, QStringLiteral("noise.bin")), EZipError);
    // Earlier content stays and no part of the entry follows it, so the entry has to be checked in
    // full before the first byte goes to the stream.
    EXPECT_EQ(damaged.data(), "before");
}

TEST(ZipComponent, OneFileInAndOutOfAByteArray)
{
    TZipComponent& zip = GetZipComponent();
    const QByteArray content("the one file of a BLOB\n");
    const QByteArray archive = zip.ZipBytes(content, QStringLiteral("doc.xml"));

    zip.SetArchiveBytes(archive);
    // Returns the number of entries and precedes the access to names by index below.
    ASSERT_EQ(zip.ReadZip(), 1);
    EXPECT_EQ(zip.FileName(0), QStringLiteral("doc.xml"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Text already in the stream shows that extraction appends at the current position and does
    // not rewind or clear it.
    out.write("head:");
    EXPECT_EQ(zip.UnZipToStream(out, zip.FullName(0)), 1);
    EXPECT_EQ(out.data(), "head:" + content) << "written at the stream's position";
    // An unknown name is no error: the result is the number of entries extracted, here 0.
    EXPECT_EQ(zip.UnZipToStream(out, QStringLiteral("other.xml")), 0);
    zip.ClearZip();
    EXPECT_EQ(zip.Count(), 0);
    FreeZipUtil();
}

TEST(ZipComponent, ZipStreamWritesAOneEntryArchive)
{
    QBuffer source;
    source.setData("stream content");
    source.open(QIODevice::ReadOnly);
    QBuffer archive;
    archive.open(QIODevice::WriteOnly);
    ZipStream(source, QStringLiteral("entry.txt"), archive);

    TZipComponent zip;
    // Closing and reopening changes the buffer from writing to reading and puts the position back
    // to the start; the bytes written are kept.
    archive.close();
    archive.open(QIODevice::ReadOnly);
    zip.SetArchiveStream(archive);
    ASSERT_EQ(zip.ReadZip(), 1);
    EXPECT_EQ(zip.FullName(0), QStringLiteral("entry.txt"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(zip.UnZipToStream(out, QStringLiteral("entry.txt")), 1);
    EXPECT_EQ(out.data(), "stream content");
}

TEST(ZipComponent, BytesThatAreNotAnArchiveRaiseADamagedError)
{
    TZipComponent zip;
    zip.SetArchiveBytes("plain text");
    try {
        zip.ReadZip();
        ADD_FAILURE() << "no error";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.kind(), EZipError::Damaged);
    }
    const QByteArray archive = zip.ZipBytes("x", QStringLiteral("x.txt"));
    // The record that ends a zip file takes at least 22 bytes, so cutting 10 leaves it broken
    // while the entries before it are whole. That makes the archive Incomplete and not Damaged.
    // The same component is used again after its failed read.
    zip.SetArchiveBytes(archive.left(archive.size() - 10));
    try {
        zip.ReadZip();
        ADD_FAILURE() << "no error";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.kind(), EZipError::Incomplete);
    }
}

TEST(ZipUtils, EachThreadHasItsOwnHelper)
{
    TZipUtil* mine = &GetZipUtil();
    EXPECT_EQ(&GetZipUtil(), mine);
    TZipUtil* other = nullptr;
    std::thread([&other] {
        other = &GetZipUtil();
        // The worker frees its own helper before it ends. Ours must be unaffected, which the
        // repeated address check below confirms.
        FreeZipUtil();
    }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(&GetZipUtil(), mine) << "another thread's free leaves ours alone";
    FreeZipUtil();
}

// Name is the label shown on failure; file is the UTF-8 name given to the source file and so to
// the entry.
struct FileArchiveCase
{
    const char* name;
    const char* file;
    QByteArray content;
};

TEST(ZipComponent, AFileZippedInMemoryIsTheArchiveZipFileWritesByteForByte)
{
    TempDir t;
    QByteArray register_;
    for (int i = 0; i < 20000; ++i)
        register_ += "<RECORD id=\"" + QByteArray::number(i) + "\"><NAME>Эмитент</NAME></RECORD>\n";
    const FileArchiveCase cases[] = {
        {"a small file", "order.xml", "<order/>"},
        {"an empty file", "empty.txt", QByteArray()},
        {"a Cyrillic name and a body of some hundred kilobytes", "Реестр.xml", register_},
    };
    for (const auto& c : cases) {
        const QString file = t.write(QStringLiteral("in/") + QString::fromUtf8(c.file), c.content);
        const QString archive = t.file(QStringLiteral("out.zip"));
        // Each case writes to the same out.zip, which relies on ZipFile replacing an existing
        // archive.
        ZipFile(file, archive);
        // Equal bytes mean that entry name, time stamp and compression agree as well, not only the
        // content. Each call uses a fresh component, so no state can carry over from the case
        // before.
        EXPECT_EQ(TZipComponent().ZipFileBytes(file), readFile_ZipUtilsTest(archive)) << c.name;
    }
}

TEST(ZipComponent, ZippingAFileInMemoryStopsWhenCancelledAndNamesAMissingFile)
{
    TempDir t;
    // 4 << 20 is 4 MiB of content.
    const QString file = t.write(QStringLiteral("big.bin"), QByteArray(4 << 20, 'x'));
    // The callback is asked whether to stop: true ends the work with an error and not with a
    // partial archive, while false lets it finish.
    EXPECT_THROW(TZipComponent().ZipFileBytes(file, [] { return true; }), EZipError);
    EXPECT_FALSE(TZipComponent().ZipFileBytes(file, [] { return false; }).isEmpty());
    try {
        TZipComponent().ZipFileBytes(t.file(QStringLiteral("missing.xml")));
        FAIL() << "no exception";
    } catch (const EZipError& e) {
        // Only the file name is looked for, so the rest of the wording may change without breaking
        // the test.
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.xml"))) << e.message().toStdString();
    }
}

} // namespace
