/*
 * Tests the routines that move a BLOB between a dataset field and a file, a stream or another
 * field, both as plain bytes and as a zip archive with one file. A typical test writes a source
 * into a temporary folder, opens a dataset over a table with one row, calls the routine and then
 * asks the database by separate SQL what was really stored. The plain routines answer with a code,
 * while the zip routines raise exceptions. The tests also pin down the state in which each routine
 * leaves the dataset, and that a failed read leaves an existing target file as it was.
 */
#include "core/data/BlobUtil.h"
#include "core/data/KvbTable.h"
#include "core/files/ZipComponent.h"

#include "TempDir.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// A missing file gives a marker and not empty bytes, so a test that expects an empty file fails
// when there is none.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Bytes that do not compress, so that a damaged byte lands in the data.
QByteArray Noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        // A generator with a fixed start gives the same bytes on every run. The unsigned
        // arithmetic wraps at 32 bits by definition, and the top byte is used because the low bits
        // of such a generator repeat after short periods. The first step gives x = 3554416254,
        // whose top byte is 211.
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// Table files (one row per test file, "compressed" marks a zipped BLOB) and table
// plain without that column; both start with one row whose BLOB is NULL.
class BlobUtil : public DatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }
    QString Schema() const override
    {
        return QStringLiteral(
            "create table files (id integer primary key, name varchar(40), data bytea, compressed char(1));"
            "insert into files (id, name) values (1, 'акт.pdf');"
            "create table plain (id integer primary key, name varchar(40), data bytea);"
            "insert into plain (id, name) values (1, 'скан')");
    }

    // Each call makes a query of its own, so one opened after a write reads the stored row and not
    // the values left in the dataset that wrote it.
    std::unique_ptr<TKVBQuery> Open(const QString& table = QStringLiteral("files"))
    {
        auto q = std::make_unique<TKVBQuery>(db());
        q->SetSQLText(QStringLiteral("select * from %1 order by id").arg(table));
        q->Open();
        return q;
    }

    // Stores the bytes as the BLOB of row 1 of files, bypassing the routines.
    void StoreBlob(const QByteArray& bytes)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("update files set data = $1 where id = 1"));
        q.addBindValue(bytes);
        // A failing ASSERT here leaves only this helper; the calling test goes on with the old
        // BLOB.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    TempDir dir;
};

TEST_F(BlobUtil, FileToBlobStoresTheBytesAndAnEmptyFileAsAnEmptyBlob)
{
    struct Case
    {
        const char* name;
        // The binary case passes its length of 6 explicitly. Without it the content would end at
        // the first byte, which is zero.
        QByteArray content;
    } cases[] = {
        {"empty file", QByteArray()},
        {"binary with zero bytes", QByteArray("\x00\x01\xff\r\n\x00", 6)},
        {"Cyrillic text", QStringLiteral("Акт сверки\n").toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.write(QStringLiteral("source.bin"), c.content);
        // The dataset is only browsing, so FileToBlob has to begin the edit and post it by itself.
        auto q = Open();
        ASSERT_EQ(FileToBlob(*q, source, QStringLiteral("data")), ERROR_NOERRORS);
        EXPECT_EQ(q->State(), dsBrowse) << "a browsing dataset is posted";
        // Asked separately because the length of a NULL would also read as 0 and pass for an empty
        // BLOB.
        EXPECT_EQ(Scalar(QStringLiteral("select data is null from files where id = 1")).toBool(), false);
        EXPECT_EQ(Scalar(QStringLiteral("select octet_length(data) from files where id = 1")).toInt(),
                  c.content.size());

        auto again = Open();
        const QString target = dir.file(QStringLiteral("back.bin"));
        // The field name is given in capitals on purpose: it is found regardless of case.
        ASSERT_EQ(BlobToFile(*again, target, QStringLiteral("DATA")), ERROR_NOERRORS);
        EXPECT_EQ(ReadFile(target), c.content);
        EXPECT_EQ(again->State(), dsBrowse) << "a browsing dataset is cancelled back";
    }
}

TEST_F(BlobUtil, FileToBlobLeavesAnEditedRowInItsStateAndAnswersItsCodes)
{
    const QString source = dir.write(QStringLiteral("a.txt"), "abc");
    auto q = Open();
    // The caller has begun the edit, so finishing it stays with the caller. FileToBlob only fills
    // the field, and the single Post below writes the new name and the bytes together.
    q->Edit();
    q->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("новое"));
    ASSERT_EQ(FileToBlob(*q, source, QStringLiteral("data")), ERROR_NOERRORS);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_TRUE(Scalar(QStringLiteral("select data is null from files")).toBool()) << "nothing posted yet";
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(data, 'UTF8') || name from files")).toString(),
              QStringLiteral("abcновое"));

    EXPECT_EQ(FileToBlob(*q, source, QStringLiteral("nodata")), ERROR_FIELD_NOT_FOUND);
    q->Close();
    EXPECT_EQ(FileToBlob(*q, source, QStringLiteral("data")), ERROR_TABLE_NOT_ACTIVE);
    // The dataset is still closed here, yet the call raises instead of answering
    // ERROR_TABLE_NOT_ACTIVE: the source file is opened before the dataset is looked at.
    EXPECT_THROW(FileToBlob(*q, dir.file(QStringLiteral("missing.txt")), QStringLiteral("data")), Exception);
}

TEST_F(BlobUtil, StreamToBlobCopiesTheWholeStream)
{
    QBuffer stream;
    stream.setData("whole stream");
    stream.open(QIODevice::ReadOnly);
    // Moves past "whole ", so a copy that began at the current position would store only "stream".
    stream.seek(6);
    auto q = Open(QStringLiteral("plain"));
    ASSERT_EQ(StreamToBlob(*q, stream, QStringLiteral("data")), ERROR_NOERRORS);
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(data, 'UTF8') from plain")).toString(),
              QStringLiteral("whole stream"));
}

TEST_F(BlobUtil, AFailedReadNeverTouchesTheTargetFile)
{
    StoreBlob("new contents");
    using Routine = std::function<int(TDataSet&, const QString&, const QString&)>;
    struct Case
    {
        const char* name;
        // Both routines have the same parameters and codes, so one table can drive them.
        Routine routine;
        bool close;
        const char* field;
        int code;
        // A misspelt field is noticed only after the edit has begun, and the dataset stays in
        // dsEdit. A caller that gets ERROR_FIELD_NOT_FOUND still has to cancel or finish that
        // edit.
        TDataSetState stateAfter;
    } cases[] = {
        {"BlobToFile, closed dataset", BlobToFile, true, "data", ERROR_TABLE_NOT_ACTIVE, dsInactive},
        {"BlobToFile, misspelt field", BlobToFile, false, "dada", ERROR_FIELD_NOT_FOUND, dsEdit},
        {"BlobToNewFile, closed dataset", BlobToNewFile, true, "data", ERROR_TABLE_NOT_ACTIVE, dsInactive},
        {"BlobToNewFile, misspelt field", BlobToNewFile, false, "dada", ERROR_FIELD_NOT_FOUND, dsEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case lets the listing at the end name exactly one file.
        TempDir folder;
        const QString existing = folder.write(QStringLiteral("existing.pdf"), "old contents");
        const QString fresh = folder.file(QStringLiteral("fresh.pdf"));
        auto q = Open();
        if (c.close)
            q->Close();
        EXPECT_EQ(c.routine(*q, existing, QString::fromUtf8(c.field)), c.code);
        EXPECT_EQ(ReadFile(existing), QByteArray("old contents"));
        // The second call meets the dataset as the first one left it, closed or already in edit,
        // and has to answer with the same code. This time the target doesn't exist and must not be
        // created.
        EXPECT_EQ(c.routine(*q, fresh, QString::fromUtf8(c.field)), c.code);
        EXPECT_FALSE(QFile::exists(fresh));
        EXPECT_EQ(q->State(), c.stateAfter);
        // Hidden files are listed as well, so a temporary file with a leading dot would be
        // noticed.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("existing.pdf")})
            << "no temporary file is left behind";
    }
}

TEST_F(BlobUtil, BlobToNewFilePostsAndANullBlobGivesAnEmptyFile)
{
    auto q = Open();
    // The old content shows that a NULL BLOB really empties the target and isn't merely skipped.
    const QString target = dir.write(QStringLiteral("t.bin"), "old");
    ASSERT_EQ(BlobToNewFile(*q, target, QStringLiteral("data")), ERROR_NOERRORS);
    EXPECT_EQ(ReadFile(target), QByteArray());
    EXPECT_EQ(q->State(), dsBrowse);
    // The routine ends the edit by posting, so this makes sure that the post hasn't turned NULL
    // into an empty BLOB.
    EXPECT_TRUE(Scalar(QStringLiteral("select data is null from files")).toBool()) << "reading writes nothing";
}

TEST_F(BlobUtil, ReadingAnEmptyDatasetInsertsNoBlankRow)
{
    Exec(QStringLiteral("delete from files"));
    auto q = Open();
    const QString target = dir.file(QStringLiteral("t.bin"));
    // Without a current row there is nothing to read, and the answer is still success with an
    // empty file. The count below proves that getting there added no row to the table.
    ASSERT_EQ(BlobToNewFile(*q, target, QStringLiteral("data")), ERROR_NOERRORS);
    EXPECT_EQ(ReadFile(target), QByteArray());
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), 0);
}

TEST_F(BlobUtil, BlobToStreamGivesANewStreamAtItsStart)
{
    StoreBlob("содержимое");
    auto q = Open();
    // The pointer has to come in empty: the routine creates the stream, and the caller owns it
    // afterwards.
    std::unique_ptr<QBuffer> stream;
    ASSERT_EQ(BlobToStream(*q, stream, QStringLiteral("data")), ERROR_NOERRORS);
    ASSERT_TRUE(stream);
    // The stream is rewound after filling, so the caller can read it straight away.
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->readAll(), QByteArray("содержимое"));
    EXPECT_EQ(q->State(), dsBrowse);

    try {
        // The pointer still holds the stream from the first call. The routine refuses it with an
        // assertion instead of replacing a stream the caller may be using.
        BlobToStream(*q, stream, QStringLiteral("data"));
        ADD_FAILURE() << "a stream that is not empty must stop the call";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.message(), QStringLiteral("параметр Stream должен быть = nil"));
    }

    std::unique_ptr<QBuffer> other;
    q->Close();
    EXPECT_EQ(BlobToStream(*q, other, QStringLiteral("data")), ERROR_TABLE_NOT_ACTIVE);
    // Even when the code reports a failure the pointer is set, to an empty stream, so a caller may
    // use it without a null check.
    ASSERT_TRUE(other) << "a stream is handed out in every case";
    EXPECT_EQ(other->size(), 0);
}

TEST_F(BlobUtil, CopyBlobFieldCopiesValueNullAndEmpty)
{
    struct Case
    {
        const char* name;
        const char* sourceSql; // the BLOB of plain's row
        // The length tells the outcomes apart: 3 for the bytes, 0 for an empty BLOB and NULL for
        // no BLOB.
        QVariant expectedLength; // NULL stays NULL
    } cases[] = {
        {"bytes", "'\\x0102ff'::bytea", 3},
        {"empty, not NULL", "''::bytea", 0},
        {"NULL", "null", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target starts with three bytes, so a routine that skipped an empty or NULL source
        // would leave a length of 3 and be caught. The doubled backslash reaches PostgreSQL as a
        // single one and begins its hexadecimal form of bytea.
        Exec(QStringLiteral("update plain set data = %1; update files set data = 'old'::bytea")
                 .arg(QString::fromUtf8(c.sourceSql)));
        auto source = Open(QStringLiteral("plain"));
        auto target = Open();
        ASSERT_EQ(CopyBlobField(*source, QStringLiteral("data"), *target, QStringLiteral("data")), ERROR_NOERRORS);
        EXPECT_EQ(target->State(), dsBrowse);
        EXPECT_EQ(Scalar(QStringLiteral("select octet_length(data) from files")), c.expectedLength);
    }
}

TEST_F(BlobUtil, CopyBlobFieldOntoItselfKeepsTheBlob)
{
    StoreBlob("keep me");
    auto q = Open();
    // Source and target are the same field of the same row. If the target were cleared before the
    // source had been read, nothing would be left to copy.
    ASSERT_EQ(CopyBlobField(*q, QStringLiteral("data"), *q, QStringLiteral("data")), ERROR_NOERRORS);
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(data, 'UTF8') from files")).toString(),
              QStringLiteral("keep me"));
}

TEST_F(BlobUtil, CopyBlobFieldCodes)
{
    auto source = Open(QStringLiteral("plain"));
    auto target = Open();
    // The same code stands for a field missing on either side, so it doesn't tell the caller which
    // of the two names was wrong.
    EXPECT_EQ(CopyBlobField(*source, QStringLiteral("data"), *target, QStringLiteral("nodata")), ERROR_FIELD_NOT_FOUND);
    EXPECT_EQ(CopyBlobField(*source, QStringLiteral("nodata"), *target, QStringLiteral("data")), ERROR_FIELD_NOT_FOUND);
    source->Close();
    EXPECT_EQ(CopyBlobField(*source, QStringLiteral("data"), *target, QStringLiteral("data")), ERROR_TABLE_NOT_ACTIVE);
}

TEST_F(BlobUtil, ZipFileToBlobStoresAOneFileArchiveMarkedCompressed)
{
    const QByteArray content = Noise(5000) + QStringLiteral("конец").toUtf8();
    // The source lies in a subfolder and has Cyrillic letters and a space in its name, so the
    // entry name checked below shows both that the folder is cut off and that the letters survive.
    const QString source = dir.write(QStringLiteral("sub/акт сверки.pdf"), content);
    auto q = Open();
    ZipFileToBlob(*q, source, QStringLiteral("data"));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select compressed from files")).toString(), QStringLiteral("Y"));

    TZipComponent zip;
    // The archive is read from the raw column bytes, independently of the routine that unpacks
    // BLOBs.
    zip.SetArchiveBytes(Scalar(QStringLiteral("select data from files")).toByteArray());
    ASSERT_EQ(zip.ReadZip(), 1);
    EXPECT_EQ(zip.FullName(0), QStringLiteral("акт сверки.pdf")) << "the entry is the file name alone";

    auto again = Open();
    const QString target = dir.write(QStringLiteral("out.pdf"), "old");
    SaveBlobToFile(*again, target, QStringLiteral("data"));
    EXPECT_EQ(ReadFile(target), content);
    EXPECT_EQ(again->State(), dsBrowse);

    QBuffer appended;
    appended.open(QIODevice::ReadWrite);
    appended.write("head:");
    // The buffer is neither cleared nor rewound first, so the unpacked bytes follow "head:".
    BlobToStreamUnzipped(*again, appended, QStringLiteral("data"));
    EXPECT_EQ(appended.data(), QByteArray("head:") + content) << "written at the stream's position";
}

TEST_F(BlobUtil, ABlobIsReadFromAQueryThatWritesNowhere)
{
    const QString source = dir.write(QStringLiteral("a.txt"), "тело");
    // The temporary query lives until the end of the whole statement, long enough for the call
    // that writes through it.
    ZipFileToBlob(*Open(), source, QStringLiteral("data"));
    auto q = std::make_unique<TKVBQuery>(db());
    // The second half of the union adds no rows. It is there to make a query whose rows can't be
    // written back to one table.
    q->SetSQLText(QStringLiteral("select * from files union all select * from files where 1 = 0"));
    q->Open();
    // PostgreSQL keeps in xmin the transaction that wrote this version of the row. An update
    // changes it even when it stores the same values, so an equal xmin proves that reading wrote
    // nothing.
    const QString xmin = Scalar(QStringLiteral("select xmin::text from files")).toString();

    const QString target = dir.file(QStringLiteral("a.out"));
    SaveBlobToFile(*q, target, QStringLiteral("data"));

    EXPECT_EQ(ReadFile(target), QStringLiteral("тело").toUtf8());
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select xmin::text from files")).toString(), xmin) << "the row is not written";
}

TEST_F(BlobUtil, ZipFileToBlobWithoutCompressedColumnChangesNothingElse)
{
    const QString source = dir.write(QStringLiteral("a.txt"), "");
    auto q = Open(QStringLiteral("plain"));
    // Table plain has no compressed column, and the routine has to do without the mark and raise
    // no error.
    ZipFileToBlob(*q, source, QStringLiteral("data"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from plain")).toString(), QStringLiteral("скан"));
    // An archive of an empty file still has its headers, so the BLOB itself is not empty.
    EXPECT_GT(Scalar(QStringLiteral("select octet_length(data) from plain")).toInt(), 0);

    auto again = Open(QStringLiteral("plain"));
    const QString target = dir.file(QStringLiteral("a.out"));
    SaveBlobToFile(*again, target, QStringLiteral("data"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(ReadFile(target), QByteArray()) << "an empty file comes back empty";
}

TEST_F(BlobUtil, ZipFileToBlobFailuresRaiseTheCodeName)
{
    const QString source = dir.write(QStringLiteral("a.txt"), "abc");
    struct Case
    {
        const char* name;
        bool close;
        const char* field;
        // These exceptions carry the name of the code, unlike CheckBlobResult, which raises its
        // Russian text with a prefix.
        const char* message;
    } cases[] = {
        {"closed dataset", true, "data", "ERROR_TABLE_NOT_ACTIVE"},
        {"missing field", false, "dat", "ERROR_FIELD_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = Open();
        if (c.close)
            q->Close();
        try {
            ZipFileToBlob(*q, source, QString::fromUtf8(c.field));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // The data and the mark have to change together or not at all. A row marked compressed
        // without an archive could not be unpacked.
        EXPECT_TRUE(Scalar(QStringLiteral("select data is null and compressed is null from files")).toBool());
    }
    auto q = Open();
    EXPECT_THROW(ZipFileToBlob(*q, dir.file(QStringLiteral("missing.txt")), QStringLiteral("data")), Exception);
}

TEST_F(BlobUtil, UnzippingABadBlobRaisesItsTextAndKeepsTheTarget)
{
    TZipComponent zip;
    TempDir parts;
    const QString one = parts.write(QStringLiteral("one.txt"), "1");
    const QString two = parts.write(QStringLiteral("two.txt"), "2");
    const QString twoFiles = parts.file(QStringLiteral("two.zip"));
    zip.ZipFiles({{one, QStringLiteral("one.txt")}, {two, QStringLiteral("two.txt")}}, twoFiles, QString());
    QByteArray damaged = zip.ZipBytes(Noise(4000), QStringLiteral("x.bin"));
    // Noise hardly shrinks when packed, so byte 200 lies beyond the entry's header and within its
    // data. XOR with a value other than zero always changes the byte, so the archive still opens
    // but its content no longer matches the checksum.
    damaged[200] = char(damaged[200] ^ 0x55);

    // Tells which exception class a case expects. Callers can thus treat a bad archive, or one
    // with several files, differently from other errors.
    enum Kind { Plain, Zip, MoreThanOne };
    struct Case
    {
        const char* name;
        QVariant blob; // invalid: NULL
        const char* field;
        Kind kind;
        const char* message;
    } cases[] = {
        {"NULL BLOB", QVariant(), "data", Zip, "В поле «data» не найден файл архива"},
        {"no such field", QByteArray("x"), "dta", Plain, "Не найдено поле «dta»"},
        {"not an archive", QByteArray("просто текст"), "data", Zip, "Содержимое поля data не является zip-архивом"},
        {"empty BLOB", QByteArray(""), "data", Zip, "Содержимое поля data не является zip-архивом"},
        {"two files", ReadFile(twoFiles), "data", MoreThanOne,
         "Поле data содержит zip-архив, в котором более одного файла"},
        {"damaged data", damaged, "data", Zip, "Поле data содержит повреждённый или некорректный zip-архив."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("update files set data = null"));
        // An empty BLOB is a valid variant and gets stored, while only the invalid one leaves the
        // NULL. The two lead to different messages: NULL means that there is no archive, empty
        // bytes are not an archive.
        if (c.blob.isValid())
            StoreBlob(c.blob.toByteArray());
        const QString target = dir.write(QStringLiteral("keep.txt"), "old contents");
        auto q = Open();
        // The handlers are tried in order, from the narrowest class to the widest. In another
        // order a general one would take the exception first and the check of the kind would fail.
        try {
            SaveBlobToFile(*q, target, QString::fromUtf8(c.field));
            ADD_FAILURE() << "no exception";
        } catch (const EZipBLOBMoreThanOneFileException& e) {
            EXPECT_EQ(c.kind, MoreThanOne);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        } catch (const EZipBLOBException& e) {
            EXPECT_EQ(c.kind, Zip);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        } catch (const Exception& e) {
            EXPECT_EQ(c.kind, Plain);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // The old contents must survive even where the fault shows only while the data is being
        // unpacked, so the target may not be overwritten before the whole entry has been read.
        EXPECT_EQ(ReadFile(target), QByteArray("old contents"));
        EXPECT_EQ(q->State(), dsBrowse) << "the edit for reading is undone";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.txt")});
    }
}

TEST_F(BlobUtil, TheNameStoredInTheArchiveNeverBecomesAPath)
{
    // The names try a climb through parent folders, an absolute path and a climb written with
    // backslashes.
    const QStringList hostile = {QStringLiteral("../../escape.txt"), QStringLiteral("/tmp/escape.txt"),
                                 QStringLiteral("..\\..\\escape.txt")};
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        TempDir outer;
        // Two levels deep, so that "../../escape.txt" taken from the target's folder would land in
        // outer, where the check below looks for it.
        const QString folder = outer.file(QStringLiteral("a/b"));
        ASSERT_TRUE(QDir().mkpath(folder));
        StoreBlob(TZipComponent().ZipBytes("payload", name));
        auto q = Open();
        const QString target = folder + QStringLiteral("/target.txt");
        SaveBlobToFile(*q, target, QStringLiteral("data"));
        EXPECT_EQ(ReadFile(target), QByteArray("payload"));
        EXPECT_FALSE(QFile::exists(outer.file(QStringLiteral("escape.txt"))));
        EXPECT_FALSE(QFile::exists(outer.file(QStringLiteral("a/escape.txt"))));
        // On systems where a backslash is an ordinary character the third name would make a file
        // in this very folder, which only the listing would show.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.txt")});
    }
}

TEST_F(BlobUtil, BlobToStreamUnzippedOpensAClosedDataset)
{
    // StoreBlob doesn't set the compressed mark, so this also shows that unpacking goes by the
    // content of the BLOB and not by the mark.
    StoreBlob(TZipComponent().ZipBytes("inside", QStringLiteral("f.txt")));
    auto q = Open();
    q->Close();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BlobToStreamUnzipped(*q, out, QStringLiteral("data"));
    EXPECT_EQ(out.data(), QByteArray("inside"));
    // The routine opens the closed dataset and leaves it open, whereas the routines with codes
    // answer ERROR_TABLE_NOT_ACTIVE.
    EXPECT_TRUE(q->Active());
}

// GoogleTest doesn't let TEST and TEST_F share a suite name, so these checks, which need no
// database, have a suite of their own.
TEST(BlobUtilCodes, NamesTextsAndCheckBlobResult)
{
    struct Case
    {
        int code;
        const char* name;
        const char* text;
    } cases[] = {
        {0, "ERROR_NOERRORS", "ошибок нет"},
        {1, "ERROR_TABLE_NOT_ACTIVE", "таблица не активна"},
        {2, "ERROR_FIELD_NOT_FOUND", "поле не найдено"},
        {3, "", "ERROR_OPEN_OPEN"},
        {4, "", "пустое поле"},
        {7, "", "неизвестный код ошибки: 7"},
        {-1, "", "неизвестный код ошибки: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BlobErrorCodeName(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(BlobErrorText(c.code), QString::fromUtf8(c.text));
        // Code 0 is the one that must not raise, so it leaves the loop's turn before the part that
        // expects an exception.
        if (c.code == 0) {
            EXPECT_NO_THROW(CheckBlobResult(c.code));
            continue;
        }
        try {
            CheckBlobResult(c.code);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("BLOB error: ") + QString::fromUtf8(c.text));
        }
    }
}

} // namespace
