/*
 * Files and folders are registered for deletion under a key, and the tests check on a real
 * temporary folder what Delete() removes and what it leaves. TGarbageFileList is first used on its
 * own, then through the free functions that share one process-wide list. Since that list outlives
 * a test, the tests using it pick out their own keys and do not expect it to be empty.
 */
#include "XmlTestSupport.h"
#include "TempDir.h"

#include "xml/GarbageFileList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

QString MakeFile(const TempDir& dir, const QString& name, bool readOnly = false)
{
    const QString path = dir.write(name, "x");
    // The permission is taken away after writing, because the content could not be written to a
    // read-only file.
    if (readOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner);
    return path;
}

// QFileInfo::exists() follows a link and reports false when its target is gone. The second test
// makes such a dangling link count as still present.
bool Exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

TEST(GarbageFileList, KeysAndPathsFollowTheirRules)
{
    TempDir dir;
    const QString a = MakeFile(dir, QStringLiteral("a.xml"));
    const QString b = MakeFile(dir, QStringLiteral("b.sig"), true);
    const QString c = MakeFile(dir, QStringLiteral("c.xml"));
    const QString d = MakeFile(dir, QStringLiteral("d.xml"));
    const QString folder = dir.file(QStringLiteral("unpacked"));
    MakeFile(dir, QStringLiteral("unpacked/x.txt"));
    MakeFile(dir, QStringLiteral("unpacked/sub/y.txt"), true);
    // Removing a file needs write permission on its folder. Without it on sub, y.txt can go only
    // after Delete() has made the folder writable, and the permission is dropped here last so that
    // y.txt could be created.
    QFile::setPermissions(dir.file(QStringLiteral("unpacked/sub")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    TGarbageFileList list;
    // Add() returns the position of the key's line, so a second path under a known key gives the
    // same number. An empty path gives -1 and leaves no key behind: FFM_LOAD still gets 2, not 3.
    EXPECT_EQ(list.Add(a, QStringLiteral("TRZT_SIGN")), 0);
    EXPECT_EQ(list.Add(b, QStringLiteral("trzt_sign")), 0); // keys ignore case
    EXPECT_EQ(list.Add(c, QString()), 1);
    EXPECT_EQ(list.Add(QString(), QStringLiteral("NEW_KEY")), -1);
    EXPECT_EQ(list.Add(folder, QStringLiteral("FFM_LOAD")), 2);
    EXPECT_EQ(list.Add(dir.file(QStringLiteral("gone.xml")), QStringLiteral("FFM_LOAD")), 2);
    EXPECT_EQ(list.Add(d, QStringLiteral("OTHER")), 3);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("TRZT_SIGN=") + a + QLatin1Char('|') + b,
                                         QStringLiteral("~~!!~~=") + c,
                                         QStringLiteral("FFM_LOAD=") + folder + QLatin1Char('|') + dir.file(QStringLiteral("gone.xml")),
                                         QStringLiteral("OTHER=") + d}));

    list.Delete(QStringLiteral("Trzt_Sign"));
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b)); // read-only, deleted all the same
    list.Delete(QStringLiteral("NEVER_REGISTERED"));
    list.Delete(QStringLiteral("FFM_LOAD"));
    EXPECT_FALSE(Exists(folder)); // with its read-only contents; the missing path is skipped
    EXPECT_TRUE(Exists(c));
    // An empty key means different things: Add() files the path under a line of its own, while
    // Delete() clears the whole list.
    list.Delete(QString()); // every key, the empty one included
    EXPECT_FALSE(Exists(c));
    EXPECT_FALSE(Exists(d));
    EXPECT_TRUE(list.Lines().isEmpty());
}

TEST(GarbageFileList, LinksAreRemovedAndWhatTheyLeadToStays)
{
    TempDir dir;
    TempDir outside;
    const QString kept = MakeFile(outside, QStringLiteral("keep/precious.txt"));
    const QString keptFile = MakeFile(outside, QStringLiteral("single.txt"));
    const QString registered = dir.file(QStringLiteral("work"));
    QDir().mkpath(registered);
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("keep")), registered + QStringLiteral("/folder-link")));
    ASSERT_TRUE(QFile::link(keptFile, registered + QStringLiteral("/file-link")));
    const QString topLink = dir.file(QStringLiteral("top-link"));
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("keep")), topLink));

    TGarbageFileList list;
    list.Add(registered, QStringLiteral("K"));
    // The link is registered itself here, besides those inside a registered folder. In both places
    // the link must be removed without being followed, or the files in outside would be lost.
    list.Add(topLink, QStringLiteral("K"));
    list.Delete(QStringLiteral("K"));
    EXPECT_FALSE(Exists(registered));
    EXPECT_FALSE(Exists(topLink));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(keptFile));
}

TEST(GarbageFileList, ProcessWideListReplacesAndDeletesByKey)
{
    TempDir dir;
    DeleteGarbageFiles(QStringLiteral("NOTHING_YET")); // before or without registrations: nothing happens
    const QString fixed = MakeFile(dir, QStringLiteral("fixed.xml"));
    AddGarbageFile(fixed, QStringLiteral("RPZT_COPY"));
    // Replacing deletes the file at once and registers its path under the new key, so the file
    // made again below is removed with RPZT_SIGN. The path also stays under RPZT_COPY until that
    // key is deleted.
    ReplaceGarbageFile(fixed, QStringLiteral("RPZT_SIGN"));
    EXPECT_FALSE(Exists(fixed)); // deleted now, though registered under another key
    MakeFile(dir, QStringLiteral("fixed.xml"));
    DeleteGarbageFiles(QStringLiteral("RPZT_SIGN"));
    EXPECT_FALSE(Exists(fixed));
    ASSERT_NE(GarbageFileList(), nullptr);
    DeleteGarbageFiles(QStringLiteral("RPZT_COPY"));
    for (const QString& line : GarbageFileList()->Lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("RPZT_"))) << line.toStdString();
}

TEST(GarbageFileList, TwoThreadsUnderTheirOwnKeysLoseNothing)
{
    TempDir dir;
    constexpr int count = 300;
    const auto work = [&](const QString& key) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << MakeFile(dir, QStringLiteral("%1-%2.tmp").arg(key).arg(i));
            AddGarbageFile(paths.last(), key);
        }
        QStringList registered;
        for (const QString& line : GarbageFileList()->Lines())
            if (line.startsWith(key + QLatin1Char('=')))
                registered = line.mid(key.size() + 1).split(QLatin1Char('|'));
        // The comparison includes the order, so a path lost, doubled or mixed in from the other
        // thread's key would show.
        EXPECT_EQ(registered, paths);
        DeleteGarbageFiles(key);
        for (const QString& path : paths)
            EXPECT_FALSE(Exists(path));
    };
    std::thread first(work, QStringLiteral("LAYOUTSORDER"));
    std::thread second(work, QStringLiteral("SPVBREPO"));
    // Both threads use dir by reference, so they have to end before it is destroyed and before the
    // folder is checked for leftovers.
    first.join();
    second.join();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
