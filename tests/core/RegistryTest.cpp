// The registry stand-in and the installation entry the workstation records.
#include "core/settings/Registry.h"
#include "core/startup/InstallationPath.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Registry data lives in files below TRegistry::RegistryFolder() and would outlast a test, so the
// whole folder is removed both before and after each one. The removal beforehand also covers a run
// that was broken off before its TearDown.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(TRegistry::RegistryFolder()).removeRecursively(); }
    void TearDown() override { QDir(TRegistry::RegistryFolder()).removeRecursively(); }

    // Gives the raw bytes of a root's file, so a test can pin the stored layout and not just what
    // TRegistry reads back. A file that can't be opened gives an empty array, the same as an empty
    // file.
    static QByteArray fileText(TRootKey root)
    {
        QFile f(TRegistry(root).RootFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(RegistryTest, FolderIsInTheUsersConfigurationFolder)
{
    EXPECT_TRUE(TRegistry::RegistryFolder().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
    EXPECT_TRUE(TRegistry(TRootKey::HKEY_LOCAL_MACHINE).RootFileName().endsWith("/zelt/registry/HKEY_LOCAL_MACHINE.ini"));
}

TEST_F(RegistryTest, KeysAndValuesAreFoundWithoutRegardToCase)
{
    TRegistry writer(TRootKey::HKEY_LOCAL_MACHINE);
    // The outer backslashes don't count as part of the key: the section expected further down is
    // [Software\KVB\Test].
    ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\KVB\\Test\\"), true));
    writer.WriteString(QStringLiteral("Path"), QStringLiteral("/opt/Талв"));
    writer.WriteString(QStringLiteral("Other"), QStringLiteral("a=b"));
    // Same value as "Path" above in another case, so it replaces the text in place. The file keeps
    // the first spelling and the first position: Path=/opt/Талв 2 still comes before Other.
    writer.WriteString(QStringLiteral("PATH"), QStringLiteral("/opt/Талв 2"));

    const char* keys[] = {"Software\\KVB\\Test", "\\software\\kvb\\TEST", "SOFTWARE\\KVB\\test\\"};
    for (const char* key : keys) {
        // A new object for each spelling, while the writer is still alive: what WriteString stored
        // has to be visible to others without the writer being closed or destroyed.
        TRegistry reader(TRootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reader.OpenKeyReadOnly(QString::fromLatin1(key))) << key;
        EXPECT_EQ(reader.ReadString(QStringLiteral("path")), QStringLiteral("/opt/Талв 2")) << key;
        // The value itself holds an equals sign, so the stored line Other=a=b has to be split at
        // the first one only.
        EXPECT_EQ(reader.ReadString(QStringLiteral("Other")), QStringLiteral("a=b")) << key;
        EXPECT_TRUE(reader.ValueExists(QStringLiteral("OTHER"))) << key;
        EXPECT_FALSE(reader.ValueExists(QStringLiteral("Missing"))) << key;
        EXPECT_EQ(reader.ReadString(QStringLiteral("Missing")), QString()) << key;
    }
    EXPECT_EQ(fileText(TRootKey::HKEY_LOCAL_MACHINE),
              QByteArray("[Software\\KVB\\Test]\nPath=/opt/Талв 2\nOther=a=b\n"));
    // The other root key is a store of its own.
    EXPECT_FALSE(TRegistry(TRootKey::HKEY_CURRENT_USER).OpenKeyReadOnly(QStringLiteral("Software\\KVB\\Test")));
}

TEST_F(RegistryTest, MissingKeysAndReadOnlyKeysAreNotWritten)
{
    TRegistry registry(TRootKey::HKEY_CURRENT_USER);
    // Neither way of opening may create the key. With no key open, reading gives an empty string
    // but writing throws, and the root's file must not come into being as a side effect.
    EXPECT_FALSE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Missing")));
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Software\\Missing"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Path")), QString());
    EXPECT_THROW(registry.WriteString(QStringLiteral("Path"), QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(QFile::exists(registry.RootFileName()));

    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Here"), true));
    registry.WriteString(QStringLiteral("Path"), QStringLiteral("x"));
    // The same object is reopened on the same key: the right to write follows the latest open
    // call, not the earlier one that created the key.
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Here")));
    EXPECT_THROW(registry.WriteString(QStringLiteral("Path"), QStringLiteral("y")), ERegistryException);
    // A line break in a value would make a line of its own.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Here"), false));
    // A refused write must leave the store as it was: Path still reads x and no value Evil has
    // appeared.
    EXPECT_THROW(registry.WriteString(QStringLiteral("Path"), QStringLiteral("y\nEvil=1")), ERegistryException);
    EXPECT_EQ(registry.ReadString(QStringLiteral("Path")), QStringLiteral("x"));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("Evil")));
}

TEST_F(RegistryTest, IntegersAndStringsAreValuesOfTheirOwnKind)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Kinds"), true));
    registry.WriteInteger(QStringLiteral("count"), -12);
    registry.WriteString(QStringLiteral("text"), QStringLiteral("12"));
    // A string that looks like a stored integer stays a string.
    registry.WriteString(QStringLiteral("mimic"), QStringLiteral("dword:7"));
    registry.WriteString(QStringLiteral("marked"), QStringLiteral("str:x"));
    registry.WriteString(QStringLiteral(" ALIAS"), QStringLiteral("blank before"));

    // A second object reads the values, so their kinds have to come from the store and not from
    // the memory of the object that wrote them.
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("Software\\Kinds")));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("COUNT")), -12);
    EXPECT_EQ(reader.GetDataType(QStringLiteral("count")), TRegDataType::rdInteger);
    EXPECT_EQ(reader.GetDataType(QStringLiteral("text")), TRegDataType::rdString);
    EXPECT_EQ(reader.GetDataType(QStringLiteral("none")), TRegDataType::rdUnknown);
    EXPECT_EQ(reader.ReadString(QStringLiteral("mimic")), QStringLiteral("dword:7"));
    EXPECT_EQ(reader.ReadString(QStringLiteral("marked")), QStringLiteral("str:x"));
    // Asking for the wrong kind throws and doesn't convert, even where the text "12" would make a
    // number.
    EXPECT_THROW(reader.ReadString(QStringLiteral("count")), ERegistryException);
    EXPECT_THROW(reader.ReadInteger(QStringLiteral("text")), ERegistryException);
    EXPECT_THROW(reader.ReadInteger(QStringLiteral("mimic")), ERegistryException);
    // A missing integer throws, unlike a missing string, which reads as an empty one.
    EXPECT_THROW(reader.ReadInteger(QStringLiteral("none")), ERegistryException);
    // A value name keeps its leading blank.
    EXPECT_EQ(reader.ReadString(QStringLiteral(" alias")), QStringLiteral("blank before"));
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("ALIAS")));
}

TEST_F(RegistryTest, SubkeysAreListedOneLevelDown)
{
    TRegistry registry;
    // Keys b, a\deep and A lie below OIDs, c lies elsewhere. The key a exists only as part of the
    // path to deep, yet must be listed.
    for (const char* key : {"Soft\\OIDs\\b", "Soft\\OIDs\\a\\deep", "Soft\\OIDs\\A", "Soft\\Other\\c"}) {
        ASSERT_TRUE(registry.OpenKey(QString::fromLatin1(key), true));
        registry.WriteString(QStringLiteral("v"), QStringLiteral("1"));
    }
    // Soft\OIDs was never opened for writing itself, only keys below it, so either answer of the
    // read-only open is accepted and the key is created if need be.
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Soft\\OIDs")) || registry.OpenKey(QStringLiteral("Soft\\OIDs"), true));
    // Names come in the order they were first met, not sorted. A is the same key as a and adds no
    // second entry, while deep is one level too far down.
    EXPECT_EQ(registry.GetKeyNames(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(RegistryTest, WorkstationRecordsItsFolderForTheUpdater)
{
    EXPECT_EQ(ReadZeltAppPath(), QString());
    // The path is normalised before it is stored: bin/.. cancels out and the closing slash goes,
    // which leaves /opt/talv/app.
    ASSERT_TRUE(RegisterZeltAppPath(QStringLiteral("/opt/talv/bin/../app/")));
    EXPECT_EQ(ReadZeltAppPath(), QStringLiteral("/opt/talv/app"));

    // Reads the entry directly, without ReadZeltAppPath, to pin the root, key and value name. A
    // change made alike in the writing and reading functions would otherwise go unnoticed.
    TRegistry registry(TRootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zelt.exe")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Path")), QStringLiteral("/opt/talv/app"));
}

} // namespace
