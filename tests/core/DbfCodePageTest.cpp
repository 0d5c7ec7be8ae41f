// DBF files converted between the DOS and the Windows code page: the header's
// cleared bytes, the character fields' texts both ways, a file converted onto
// itself through a work file beside it, a read-only source, a file of whole
// copy blocks, and the fields that are no text left as they are.
#include "core/dbf/DbfCodePage.h"
#include "core/dbf/HalcUtil.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// against known content or sizes.
QByteArray DbfBytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The helper returns void because ASSERT_TRUE needs that. On failure it leaves this function but
// not the calling test. Opening with WriteOnly truncates, so the bytes replace the whole file.
void WriteDbfBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString CreateCodePageDbf(const QString& path, const QStringList& fields, const std::vector<QVector<QVariant>>& rows)
{
    TDbfCreate create;
    create.CreateFields() = fields;
    create.CreateTable(path, false, rows);
    return path;
}

// The DBF header stores its own length in bytes 8 and 9, low byte first. With one field it is 32 +
// 32 + 1 = 65, held as 41 00 in hexadecimal. The uchar casts keep bytes from 0x80 up from turning
// negative.
int DbfHeaderLength(const QByteArray& data)
{
    return uchar(data[8]) | (uchar(data[9]) << 8);
}

// Restores the folder's permissions so that the temporary folder can go.
struct DbfWritableAgain
{
    QString path;
    // Declared after the TempDir in its test, so it is destroyed first and the file is writable
    // again before the folder is removed.
    ~DbfWritableAgain() { QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner); }
};

TEST(DbfCodePageConvert, ACharacterFieldGoesFromOnePageToTheOtherAndBackWithTheReservedBytesCleared)
{
    const TempDir dir;
    // The bytes of the OEM page as the file holds them: 0x80 is "А" in CP866.
    const QString oem = CreateCodePageDbf(dir.file(QStringLiteral("oem.dbf")), {QStringLiteral("NAME;C;4;0")},
                                  {{QByteArray("\x80\xAF\x20\x41", 4)}});
    QByteArray marked = DbfBytesOf(oem);
    // Field descriptors start at byte 32, so 58 and 59 are bytes 26 and 27 of the first one. They
    // are filled here to show that the conversion clears them.
    marked[58] = 'x';
    marked[59] = 'y';
    WriteDbfBytes(oem, marked);
    const QString ansi = dir.file(QStringLiteral("ansi.dbf"));
    ASSERT_TRUE(DbfOemToAnsi(oem, ansi));
    const QByteArray converted = DbfBytesOf(ansi);
    const int header = DbfHeaderLength(converted);
    EXPECT_EQ(converted[58], '\0');
    EXPECT_EQ(converted[59], '\0');
    // The 1 skips the deletion mark at the start of the record. The two Cyrillic letters change
    // from 80 AF to C0 EF, while the space and the Latin A have the same code in both pages.
    EXPECT_EQ(converted.mid(header + 1, 4), QByteArray("\xC0\xEF\x20\x41", 4));
    EXPECT_TRUE(IsDbfMarkedAnsi(ansi));
    const QString back = dir.file(QStringLiteral("back.dbf"));
    ASSERT_TRUE(DbfAnsiToOem(ansi, back));
    // The header length taken from the ANSI file serves here too, as both files have the same
    // single field.
    EXPECT_EQ(DbfBytesOf(back).mid(header + 1, 4), QByteArray("\x80\xAF\x20\x41", 4));
    EXPECT_FALSE(IsDbfMarkedAnsi(back));
}

TEST(DbfCodePageConvert, AFileConvertedOntoItselfGoesThroughTheFirstFreeWorkFileBesideIt)
{
    const TempDir dir;
    const QString path = CreateCodePageDbf(dir.file(QStringLiteral("T.dbf")), {QStringLiteral("NAME;C;2;0")},
                                   {{QByteArray("\x80\x81", 2)}});
    // Temp0 is taken by a foreign file, so the conversion has to choose Temp1 and must leave this
    // content alone.
    WriteDbfBytes(dir.file(QStringLiteral("Temp0")), "someone else's");
    QStringList seenDuring;
    // The callback runs in the middle of the conversion, when the work file exists. It lists the
    // folder on the first call and ignores later ones.
    DbfConvertProgress() = [&](int) {
        if (seenDuring.isEmpty())
            seenDuring = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    };
    const bool converted = DbfOemToAnsi(path, path);
    // The callback captures a local by reference and is reached through an accessor that outlives
    // the test body. It is cleared before the assertion, which could return early and leave it
    // behind.
    DbfConvertProgress() = nullptr;
    ASSERT_TRUE(converted);
    EXPECT_EQ(seenDuring, (QStringList{QStringLiteral("T.dbf"), QStringLiteral("Temp0"), QStringLiteral("Temp1")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("T.dbf"), QStringLiteral("Temp0")}));
    EXPECT_EQ(DbfBytesOf(dir.file(QStringLiteral("Temp0"))), QByteArray("someone else's"));
    const QByteArray after = DbfBytesOf(path);
    EXPECT_EQ(after.mid(DbfHeaderLength(after) + 1, 2), QByteArray("\xC0\xC1", 2));
}

TEST(DbfCodePageConvert, AReadOnlySourceIsConverted)
{
    const TempDir dir;
    const QString path = CreateCodePageDbf(dir.file(QStringLiteral("ro.dbf")), {QStringLiteral("NAME;C;1;0")},
                                   {{QByteArray("\x80", 1)}});
    // Owner and group may read but nobody may write, so the source can be converted only if it is
    // opened for reading alone.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const DbfWritableAgain restore{path};
    const QString target = dir.file(QStringLiteral("rw.dbf"));
    ASSERT_TRUE(DbfOemToAnsi(path, target));
    const QByteArray after = DbfBytesOf(target);
    EXPECT_EQ(after.at(DbfHeaderLength(after) + 1), '\xC0');
}

TEST(DbfCodePageConvert, RecordsOfWholeCopyBlocksAreConvertedToTheLastByteAndTheProgressEndsAtAHundred)
{
    const TempDir dir;
    // 21 records of 195 bytes and the end mark: 4096 bytes after the header.
    std::vector<QVector<QVariant>> rows(21, QVector<QVariant>{QByteArray(194, '\x80')});
    const QString path = CreateCodePageDbf(dir.file(QStringLiteral("k.dbf")), {QStringLiteral("NAME;C;194;0")}, rows);
    const QByteArray before = DbfBytesOf(path);
    // Guards the premise of the test: 21 × (1 + 194) = 4095 bytes of records plus one end mark. If
    // the created layout changed, the sizes would no longer meet a block border.
    ASSERT_EQ(before.size() - DbfHeaderLength(before), 4096);
    std::vector<int> told;
    DbfConvertProgress() = [&](int percent) { told.push_back(percent); };
    const bool converted = DbfOemToAnsi(path, path);
    DbfConvertProgress() = nullptr;
    ASSERT_TRUE(converted);
    const QByteArray after = DbfBytesOf(path);
    ASSERT_EQ(after.size(), before.size());
    // The last byte is the end mark, which must stay as it was, so the last byte of text is the
    // one before it.
    EXPECT_EQ(after.at(after.size() - 2), '\xC0');
    EXPECT_EQ(after.back(), before.back());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 100);
}

TEST(DbfCodePageConvert, FieldsThatHoldNoTextKeepTheirBytes)
{
    const TempDir dir;
    const QString path = CreateCodePageDbf(dir.file(QStringLiteral("b.dbf")),
                                   {QStringLiteral("NAME;C;2;0"), QStringLiteral("RAW;C;4;0"), QStringLiteral("N;N;3;0")},
                                   {{QByteArray("\x80\x80", 2), QByteArray("\x80\x81\xC0\xFF", 4), 12}});
    QByteArray bytes = DbfBytesOf(path);
    // The second field made a binary integer, as later dialects write them.
    bytes[32 + 32 + 11] = 'I';
    WriteDbfBytes(path, bytes);
    ASSERT_TRUE(DbfOemToAnsi(path, path));
    const QByteArray after = DbfBytesOf(path);
    const int header = DbfHeaderLength(after);
    // After the deletion mark the fields follow without gaps: NAME takes 2 bytes at offset 1, RAW
    // 4 bytes at offset 3 and N 3 bytes at offset 7.
    EXPECT_EQ(after.mid(header + 1, 2), QByteArray("\xC0\xC0", 2));
    EXPECT_EQ(after.mid(header + 3, 4), QByteArray("\x80\x81\xC0\xFF", 4));
    EXPECT_EQ(after.mid(header + 7, 3), QByteArray(" 12"));
}

TEST(DbfCodePageConvert, AFailureLeavesTheTargetAsItWasAndNoWorkFile)
{
    const TempDir dir;
    const QString target = dir.file(QStringLiteral("target.dbf"));
    WriteDbfBytes(target, "kept");
    const QString notDbf = dir.write(QStringLiteral("short.dbf"), "\x03\x01");
    // The conversion fails at different points: the source does not exist, the source is two bytes
    // long and has no full header, or the source is good but the target folder does not exist.
    const struct
    {
        QString source;
        QString target;
    } cases[] = {
        {dir.file(QStringLiteral("missing.dbf")), target},
        {notDbf, target},
        {CreateCodePageDbf(dir.file(QStringLiteral("ok.dbf")), {QStringLiteral("NAME;C;1;0")}, {{QStringLiteral("a")}}),
         dir.file(QStringLiteral("no/such/folder/t.dbf"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        EXPECT_FALSE(DbfOemToAnsi(c.source, c.target));
        // Checked in the third case as well, where the target is another path and this file must
        // simply stay untouched.
        EXPECT_EQ(DbfBytesOf(target), QByteArray("kept"));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Temp*")}, QDir::Files).isEmpty());
    }
}

TEST(DbfCodePageConvert, AFreeTempFileNameTakesTheFirstNumberNotInUse)
{
    const TempDir dir;
    // The number replaces %d. With nothing there it is 0, and with Temp0 and Temp1 present the
    // first free one is 2.
    const QString pattern = dir.file(QStringLiteral("Temp%d"));
    EXPECT_EQ(FreeTempFileName(pattern), dir.file(QStringLiteral("Temp0")));
    dir.write(QStringLiteral("Temp0"), "x");
    dir.write(QStringLiteral("Temp1"), "x");
    EXPECT_EQ(FreeTempFileName(pattern), dir.file(QStringLiteral("Temp2")));
}

} // namespace
