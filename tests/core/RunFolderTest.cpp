#include "core/Exceptions.h"
#include "core/files/RunFolder.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Two runs side by side with the temporary folder set: each gets a folder of
// its own below it, open to the user alone, and each folder goes with what the
// run left in it; what others keep there (an "unzip" of theirs) stays.
TEST(RunFolderTest, EachRunGetsItsOwnPrivateFolderBelowTheTemporaryFolderAndItGoesAfterwards)
{
    TempDir work;
    const QString temp = work.file(QStringLiteral("temp"));
    work.write(QStringLiteral("temp/unzip/table1.dbf"), "planted");
    {
        const std::unique_ptr<QTemporaryDir> first = MakeRunFolder(temp);
        const std::unique_ptr<QTemporaryDir> second = MakeRunFolder(temp + QLatin1Char('/'));
        EXPECT_NE(first->path(), second->path());
        for (const QTemporaryDir* run : {first.get(), second.get()}) {
            const QFileInfo info(run->path());
            EXPECT_TRUE(info.isDir());
            EXPECT_EQ(info.absolutePath(), QDir(temp).absolutePath());
            EXPECT_EQ(info.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                              | QFile::WriteUser | QFile::ExeUser),
                      QFile::Permissions())
                << run->path().toStdString();
        }
        QDir().mkpath(first->filePath(QStringLiteral("unzip/inner")));
        QFile left(first->filePath(QStringLiteral("unzip/inner/repxml.xml")));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Entries(temp), QStringList{QStringLiteral("unzip")});
    EXPECT_EQ(Entries(temp + QStringLiteral("/unzip")), QStringList{QStringLiteral("table1.dbf")});

    const QString missing = work.file(QStringLiteral("not/yet"));
    EXPECT_TRUE(QFileInfo(MakeRunFolder(missing)->path()).isDir());
    EXPECT_TRUE(QFileInfo(missing).isDir()) << "the temporary folder is made when missing";
}

// Without a temporary folder the run's folder is made in the user's own
// runtime folder, not in the system's shared one.
TEST(RunFolderTest, WithoutATemporaryFolderTheRunFolderIsInTheUsersRuntimeFolder)
{
    TempDir work;
    const QString runtime = work.file(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    for (const QString& setting : {QString(), QStringLiteral("  ")}) {
        const std::unique_ptr<QTemporaryDir> run = MakeRunFolder(setting);
        EXPECT_EQ(QFileInfo(run->path()).absolutePath(), QDir(runtime).absolutePath());
    }
    EXPECT_TRUE(Entries(runtime).isEmpty());
}

TEST(RunFolderTest, AFolderThatCannotBeMadeIsARussianError)
{
    TempDir work;
    const QString file = work.write(QStringLiteral("plain"), "a file, not a folder");
    try {
        MakeRunFolder(file + QStringLiteral("/temp"));
        FAIL() << "a folder below a file was made";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось создать временную папку в «%1/temp»: ").arg(file)))
            << e.message().toStdString();
    }
}
