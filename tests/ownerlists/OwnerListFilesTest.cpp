// Owner-list files told apart by their head, and the codes made unique by an id.
#include "ownerlists/model/OwnerListFiles.h"
#include "ownerlists/model/ShareholderCodes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives each test a temporary directory of its own, removed with its contents when the fixture is
// destroyed.
class OwnerListFiles : public ::testing::Test
{
protected:
    // Returns the path of a new file holding the bytes. The counter makes every name distinct, so
    // earlier files are not overwritten. The file is closed as the function returns, before the
    // caller reads it. ASSERT_TRUE could not be used here, since it needs a function returning
    // void.
    QString Write(const QByteArray& bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("f%1.xml").arg(++m_count));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST(ShareholderCodes, TheCodeIsCutSoThatCodeAndIdMakeTwentyCharacters)
{
    // Only the code is shortened, never the id: 16 letters, the underscore and three digits make
    // 20. Shorter codes are not padded, and an empty one still gets the underscore.
    const struct
    {
        const char* code;
        int id;
        const char* expected;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 123, "ABCDEFGHIJKLMNOP_123"},
        {"CLIENT", 7, "CLIENT_7"},
        {"", 42, "_42"},
    };
    for (const auto& c : cases) {
        const QString made = AppendIdToCode(QLatin1String(c.code), c.id);
        EXPECT_EQ(made, QLatin1String(c.expected)) << c.code;
        EXPECT_LE(made.size(), 20);
    }
}

TEST_F(OwnerListFiles, TheVersionOfARegistrarsFile)
{
    // A version is told only if the encoding is windows-1251 in any letter case, the root matches
    // and the version is known. The samples break off with the root still open, so the answer must
    // come from the head alone.
    const struct
    {
        const char* name;
        const char* text;
        TPARTADVersion expected;
    } cases[] = {
        {"single quotes, blanks and lower-case encoding",
         "<?xml version = '1.0' encoding = 'windows-1251' ?>\r\n<REGISTER_OF_SHAREHOLDERS>"
         "<version>FCDR_13_01</version>",
         pvFCDR_13_01},
        {"root with attributes",
         "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS a=\"1\"><version>1.0</version>",
         pv1_0},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><REGISTER_OF_SHAREHOLDERS><version>1.0</version>", pvUnknown},
        {"no root", "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><OTHER><version>1.0</version>", pvUnknown},
        {"unknown version",
         "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS><version>9</version>", pvUnknown},
        {"no version", "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><REGISTER_OF_SHAREHOLDERS>", pvUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRegisterOfShareholdersFileVersion(Write(c.text)), c.expected) << c.name;
    // A file that cannot be opened gives the same answer as an unrecognised one.
    EXPECT_EQ(GetRegisterOfShareholdersFileVersion(QStringLiteral("/nonexistent/f.xml")), pvUnknown);
}

TEST_F(OwnerListFiles, TheReferenceTagIsFoundAlsoAcrossABlockBoundary)
{
    // The tag is 32 bytes long. Started at 1010 it covers bytes 1010 to 1041 and crosses 1024;
    // started at 2040 it crosses 2048. A search that looks at each block separately would miss
    // both.
    const QByteArray tag = QByteArrayLiteral("<corporate_action_reference_KVB>");
    const struct
    {
        const char* name;
        int before; // bytes before the tag; -1: no tag
        bool expected;
    } cases[] = {
        {"at the start", 0, true},
        {"cut by the first boundary", 1010, true},
        {"cut by the second boundary", 2040, true},
        {"inside the third block", 2100, true},
        {"none", -1, false},
    };
    for (const auto& c : cases) {
        // Without the tag, 3000 filler bytes still reach into a third block of 1024.
        QByteArray bytes(c.before < 0 ? 3000 : c.before, 'x');
        if (c.before >= 0)
            bytes += tag + QByteArray(500, 'y');
        EXPECT_EQ(FileHasCorpActionReference(Write(bytes)), c.expected) << c.name;
    }
    EXPECT_FALSE(FileHasCorpActionReference(QStringLiteral("/nonexistent/f.xml")));
}

} // namespace
