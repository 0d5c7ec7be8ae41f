/*
 * Tests the store of files in the three places a body can lie: the files row, the files_arh row
 * and a file of the disk archive. The fixture points the store's folders into the test's own
 * directory and writes rows directly with SQL, so that reading, copying and updating are checked
 * apart from adding. Later tests take the move to disk, with its batches, cancelling and failure,
 * and then the maintenance run that starts the move under a lock. Expected failures are compared
 * as text through ErrorOf, where "(no error)" stands for a call that did not throw.
 */
#include "documents/files/ArchiveMaintenance.h"
#include "documents/files/DiskArchive.h"
#include "documents/files/FileRelations.h"
#include "documents/files/PackedFile.h"
#include "documents/files/StoredFiles.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/files/ZipComponent.h"
#include "core/locks/ZeltLockEngines.h"
#include "core/locks/ZeltLocks.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

// A file that cannot be opened gives "(missing)", so a lost file shows in the failure text and is
// not mistaken for an empty one.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QByteArray Zip(const QByteArray& content, const QString& entry)
{
    return TZipComponent().ZipBytes(content, entry);
}

// The one entry of a zip archive held in memory.
QByteArray Unzip(const QByteArray& archive)
{
    TZipComponent zip;
    zip.SetArchiveBytes(archive);
    // The count is checked before entry 0 is named below. Any other count gives a text that no
    // test expects as a body, so the comparison fails readably.
    if (zip.ReadZip() != 1)
        return "(not one entry)";
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zip.UnZipToStream(out, zip.FullName(0));
    return out.data();
}

// Writes bytes as an SQL expression: "AB" becomes decode('4142', 'hex'). Hex keeps quotes and zero
// bytes out of the statement. A null array becomes SQL null, while an empty one that is not null
// becomes an empty value.
QString Hex(const QByteArray& bytes)
{
    return bytes.isNull() ? QStringLiteral("null")
                          : QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(bytes.toHex()));
}

// The archive with the unpacked size its headers state replaced: a zip bomb
// states little and holds much, or states more than may ever be unpacked.
QByteArray WithStatedSize(QByteArray archive, quint32 size)
{
    // The sizes are patched at fixed distances from the two headers, so the archive must begin
    // with a local header and hold a central directory entry. Only the first central entry is
    // changed, which is enough for the archives of one entry used here.
    const qsizetype central = archive.indexOf(QByteArray("PK\x01\x02", 4));
    if (!archive.startsWith(QByteArray("PK\x03\x04", 4)) || central < 0)
        return QByteArray("(not a zip archive)");
    // The zip format keeps the unpacked size, low byte first, at byte 22 of the local header and
    // byte 24 of the central one. Both are changed so that they agree whichever of them a reader
    // uses. The archive came by value, so the caller's bytes stay as they were.
    qToLittleEndian(size, archive.data() + 22);
    qToLittleEndian(size, archive.data() + central + 24);
    return archive;
}

// Where the body lies: in files, in files_arh, or in a disk file whose files_arh row has move_hdd
// 'Y' and no body. The numbers exist only in the tests and show up in their traces; they are not
// written to the database.
enum TState { InFiles = 1, Archived = 2, OnDisk = 3 };

// The store with its temporary folder and disk archive below the test's own
// folder.
class FileStore : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A return inside the base SetUp does not end this one. Without the repeated check the
        // lines below would use a parameter store that the base had not yet set.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only the temporary folder is made here. The archive root is left out, so a move to disk
        // has to create its own folders.
        QDir().mkpath(TempFolder());
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), TempFolder());
        ParamStore()->SetPBNS(QStringLiteral("DBFileFolder"), Root());
    }

    QString TempFolder() const { return m_dir.file(QStringLiteral("tmp")); }
    QString Root() const { return m_dir.file(QStringLiteral("archive")); }

    // A stored file "doc.xml" in the state, its body as stored and its signature.
    int AddStored(TState state, const QByteArray& stored, bool compressed, const QByteArray& sign = QByteArray())
    {
        // The flag only fills the compressed column; nothing is packed here. A caller passing true
        // hands over zipped bytes, or plain ones when it wants a damaged file.
        const QString packed = compressed ? QStringLiteral("'Y'") : QStringLiteral("'N'");
        if (state == InFiles)
            return Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed) "
                                         "values ('doc.xml', 'XML', %1, %2, %3) returning file_id")
                              .arg(Hex(stored), Hex(sign), packed))
                .toInt();
        // The files row comes first because its generated id is the key of the files_arh row and
        // also gives the path on disk. Its own body and signature stay null, as they do after a
        // real move.
        const int id = Scalar(QStringLiteral("insert into files (file_name, file_type, compressed, archived) "
                                             "values ('doc.xml', 'XML', %1, 'Y') returning file_id")
                                  .arg(packed))
                           .toInt();
        // For a body on disk the column is null, but the signature still goes into files_arh: only
        // bodies are kept as disk files.
        Exec(QStringLiteral("insert into files_arh (file_id, file_body, file_sign, move_hdd) values (%1, %2, %3, '%4')")
                 .arg(id)
                 .arg(state == OnDisk ? QStringLiteral("null") : Hex(stored), Hex(sign),
                      state == OnDisk ? QStringLiteral("Y") : QStringLiteral("N")));
        if (state == OnDisk)
            WriteDiskFile(id, stored);
        return id;
    }

    // ASSERT_TRUE compiles only in a function returning void, so it cannot simply be moved into
    // AddStored. When it fails, only this helper returns early and the caller goes on. The path
    // comes from the store itself and needs DBFileFolder to be set.
    void WriteDiskFile(int id, const QByteArray& bytes)
    {
        QDir().mkpath(GetDiskArchiveFolder(id));
        QFile file(GetDiskArchiveFileName(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Called twice for one document with the default relation, it gives two files that differ only
    // in type, which makes a lookup by relation alone ambiguous.
    int AddDocFile(int docId, const QString& type, const QString& relation = QStringLiteral("ORDER_XML"))
    {
        const int id = Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                                             "values ('f.xml', '%1', 'x', 'N') returning file_id")
                                  .arg(type))
                           .toInt();
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(id)
                 .arg(relation));
        return id;
    }

    // Reads the files table only, so an archived file gives an empty array, as does a null body.
    // The bytes travel as hex text and come back unchanged, whatever they hold.
    QByteArray Body(int id) const
    {
        return QByteArray::fromHex(
            Scalar(QStringLiteral("select encode(file_body, 'hex') from files where file_id = %1").arg(id))
                .toString()
                .toLatin1());
    }
};

TEST_F(FileStore, AddToFilesStoresTheFileWithItsSignaturePackedOrAsItIs)
{
    // The signature is not passed to AddToFiles: it is found beside the file under the same base
    // name with the extension sgn.
    const QString file = m_dir.write(QStringLiteral("in/order.xml"), "<order/>");
    m_dir.write(QStringLiteral("in/order.sgn"), "SIGNATURE");

    // The two flags are IsSigned and MustZIP, as the error text in a later test spells them out.
    // Packing concerns the body alone; the signature is stored as it is.
    const int packed = AddToFiles(file, QStringLiteral("XML"), true, true);
    EXPECT_EQ(Scalar(QStringLiteral("select file_name || '|' || file_type || '|' || compressed || '|' || "
                                    "convert_from(file_sign, 'UTF8') from files where file_id = %1")
                         .arg(packed))
                  .toString(),
              QStringLiteral("order.xml|XML|Y|SIGNATURE"));
    EXPECT_EQ(Unzip(Body(packed)), "<order/>");
    EXPECT_TRUE(QDir(TempFolder()).entryList(QDir::Files).isEmpty()) << "the temporary archive is removed";

    // The signature file still lies beside the order, but with IsSigned off it must not be taken
    // up, hence the "-" for a null column.
    const int plain = AddToFiles(file, QStringLiteral("XML_ADD"), false, false);
    EXPECT_GT(plain, packed);
    EXPECT_EQ(Body(plain), "<order/>");
    EXPECT_EQ(Scalar(QStringLiteral("select compressed || coalesce(file_sign::text, '-') from files where file_id = %1")
                         .arg(plain))
                  .toString(),
              QStringLiteral("N-"));

    QBuffer stream;
    // The data must be set before the buffer is opened, since QBuffer does not accept setData on
    // an open device.
    stream.setData("streamed");
    stream.open(QIODevice::ReadOnly);
    // No file exists at this path. The body comes from the stream, and only the last part of the
    // path is used, as the stored name.
    const int streamed = AddToFiles(stream, QStringLiteral("/some/where/letter.txt"), QStringLiteral("CVR_LET"), true);
    EXPECT_EQ(Unzip(Body(streamed)), "streamed");
    EXPECT_EQ(GetStoredFileName(streamed), QStringLiteral("letter.txt"));
}

TEST_F(FileStore, AFileCompressedAheadIsStoredAsAddToFilesStoresIt)
{
    // The content mixes two-byte characters, quotes, a backslash and a NUL, which would be damaged
    // if the body passed through as text or went unescaped into a statement.
    QByteArray register_;
    for (int i = 0; i < 5000; ++i)
        register_ += "<RECORD id=\"" + QByteArray::number(i) + "\"><NAME>\xd0\xad'\\\"</NAME></RECORD>\n";
    // The NUL is added as an array of length 1, because a string literal beginning with it would
    // count as empty.
    register_ += QByteArray(1, '\0') + " after a NUL byte";
    const QString file = m_dir.write(QStringLiteral("in/register.xml"), register_);
    // The md5 compares the archives byte for byte, not just their unpacked content. concat_ws
    // leaves out null arguments, so the signature is turned into "-" to keep its place in the row.
    const QString row = QStringLiteral("select concat_ws('|', file_name, file_type, compressed, coalesce(file_sign::text, '-'), "
                                       "md5(file_body)) from files where file_id = %1");

    const int added = AddToFiles(file, QStringLiteral("TRZT_PRM"), false, true);
    TPackedFile packed(file);
    const int ahead = AddPackedToFiles(packed, QStringLiteral("TRZT_PRM"));

    EXPECT_NE(ahead, added);
    EXPECT_EQ(Scalar(row.arg(ahead)).toString(), Scalar(row.arg(added)).toString());
    EXPECT_EQ(Unzip(Body(ahead)), register_);

    { TPackedFile unused(file); } // let go unused: nothing stored
    // Constructing it for a missing file must not throw, as that happens outside ErrorOf. The
    // failure comes from AddPackedToFiles, and its text names AddToFiles with the flags 0 and 1,
    // just like a direct call.
    TPackedFile missing(m_dir.file(QStringLiteral("gone.xml")));
    EXPECT_TRUE(ErrorOf([&] { AddPackedToFiles(missing, QStringLiteral("XML")); })
                    .endsWith(QStringLiteral("\r\rФункция AddToFiles(FileName = «%1», File_Type = «XML», "
                                             "\rIsSigned = 0, MustZIP = 1)")
                                  .arg(m_dir.file(QStringLiteral("gone.xml")))));
    // The two rows are those of added and ahead; neither the unused object nor the failed one left
    // any.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), 2);
}

TEST_F(FileStore, TheSignatureTwinIsFoundInAnyLetterCase)
{
    // On a file system that tells letter case apart, a search for "doc.sgn" alone would find
    // neither twin. Each has a folder of its own, and its content is its own spelling, so the
    // stored signature tells which file was read.
    for (const char* twin : {"SGN", "Sgn"}) {
        const QString folder = QStringLiteral("case-%1/").arg(QLatin1String(twin));
        const QString file = m_dir.write(folder + QStringLiteral("doc.xml"), "<doc/>");
        m_dir.write(folder + QStringLiteral("doc.") + QLatin1String(twin), twin);

        const int fileId = AddToFiles(file, QStringLiteral("IMP_DOC"), true, false);

        EXPECT_EQ(Scalar(QStringLiteral("select convert_from(file_sign, 'UTF8') from files where file_id = %1")
                             .arg(fileId))
                      .toString(),
                  QLatin1String(twin));
    }
}

TEST_F(FileStore, AFailedAddNamesTheCallAndLeavesNoRowOrArchive)
{
    const QString missing = m_dir.file(QStringLiteral("missing.xml"));
    // Only the end of the text is compared; before it stands the reason for the failure, which is
    // not fixed here. The flags show as numbers, so true and false appear as 1 and 0.
    const QString error = ErrorOf([&] { AddToFiles(missing, QStringLiteral("XML"), true, false); });
    EXPECT_TRUE(error.endsWith(QStringLiteral("\r\rФункция AddToFiles(FileName = «%1», File_Type = «XML», "
                                              "\rIsSigned = 1, MustZIP = 0)")
                                   .arg(missing)))
        << error.toStdString();

    const QString unsigned_ = m_dir.write(QStringLiteral("order.xml"), "<order/>");
    // Here the body file exists and the missing signature is what fails. With packing on, a
    // temporary archive left behind would show up in the folder check below.
    const QString packedError = ErrorOf([&] { AddToFiles(unsigned_, QStringLiteral("XML"), true, true); });
    EXPECT_TRUE(packedError.contains(QStringLiteral("order.sgn")));
    EXPECT_TRUE(packedError.endsWith(QStringLiteral("IsSigned = 1, MustZIP = 1)")));
    EXPECT_TRUE(QDir(TempFolder()).entryList(QDir::Files).isEmpty()) << "the temporary archive is removed";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), 0);
}

TEST_F(FileStore, TheDocumentsFileIsTheOneOfItsRelationAndType)
{
    const int order = AddDocument(QStringLiteral("ORDER"));
    const int xml = AddDocFile(order, QStringLiteral("XML"));
    AddDocFile(order, QStringLiteral("XML_ADD"));
    const QString relation = FileRelationTypeToCode(frtOrderXml);

    EXPECT_EQ(relation, QStringLiteral("ORDER_XML"));
    // Two files share the relation, so without a type the lookup refuses to choose between them.
    // With the type "XML" added, exactly one is left.
    EXPECT_EQ(ErrorOf([&] { GetDocFileId(order, relation); }), QStringLiteral("Слишком много файлов"));
    EXPECT_EQ(GetDocFileId(order, relation, QStringLiteral("XML")), xml);
    EXPECT_EQ(ErrorOf([&] { GetDocFileId(order, FileRelationTypeToCode(frtDocBinary)); }),
              QStringLiteral("Не найдено файлов, соответствующих документу"));
    EXPECT_TRUE(DocFileExists(order, relation, QStringLiteral("XML_ADD")));
    // The type must be matched as a plain value. Pasted between quotes into the statement, this
    // text would turn the condition into one that is true for any row.
    EXPECT_FALSE(DocFileExists(order, relation, QStringLiteral("x' or 'a'='a")));

    const QString target = m_dir.file(QStringLiteral("out.xml"));
    SaveDocFile(order, relation, target, QStringLiteral("XML"), true, false);
    EXPECT_EQ(ReadAll(target), "x");
}

TEST_F(FileStore, TheDiskArchivePathFollowsTheFileIdAndTheRoot)
{
    struct Case
    {
        int id;
        const char* path;
    };
    // The root ends in a slash here, and the paths expected below still have just one slash after
    // it.
    ParamStore()->SetPBNS(QStringLiteral("DBFileFolder"), QStringLiteral("/srv/zelt/archive/"));
    // The folder is the id divided by 100, rounded down and padded to seven digits, so it takes at
    // most 100 files: 999 gives 9 and "0000009", 123456 gives "0001234". A longer number is not
    // cut: 1234567890 gives the eight digits "12345678".
    for (const Case& c : {Case{5, "/srv/zelt/archive/0000000/5.ufd"}, Case{999, "/srv/zelt/archive/0000009/999.ufd"},
                          Case{123456, "/srv/zelt/archive/0001234/123456.ufd"},
                          Case{1234567890, "/srv/zelt/archive/12345678/1234567890.ufd"}})
        EXPECT_EQ(GetDiskArchiveFileName(c.id), QString::fromLatin1(c.path)) << c.id;

    ParamStore()->SetPBNS(QStringLiteral("DBFileFolder"), QString());
    // With no folder set, the root becomes "Files" beside the database file, whose own name is
    // dropped.
    ParamStore()->SetPBNS(QStringLiteral("DatabaseFile"), QStringLiteral("/data/zelt/base.mdf"));
    EXPECT_EQ(GetDBFileFolder(), QStringLiteral("/data/zelt/Files"));
    EXPECT_EQ(GetDiskArchiveFolder(123456), QStringLiteral("/data/zelt/Files/0001234"));

    // A PostgreSQL database has no file: without DBFileFolder there is no root,
    // and the move refuses before it writes anything anywhere.
    ParamStore()->SetPBNS(QStringLiteral("DatabaseFile"), QString());
    // This gives the move something to do, so the count at the end proves that it was refused
    // before the row was touched.
    AddStored(InFiles, "body", false);
    const QString refusal = QStringLiteral("Не задана папка дискового архива файлов: укажите ее в параметре DBFileFolder");
    EXPECT_EQ(GetDBFileFolder(), QString());
    EXPECT_EQ(ErrorOf([] { GetDiskArchiveFileName(1); }), refusal);
    EXPECT_EQ(ErrorOf([] { MoveArchiveToDisk(); }), refusal);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where archived is null")).toInt(), 1);
}

// Every storage state, packed or not, read with unpacking on and off, with
// and without the signature.
TEST_F(FileStore, SaveStoredFileReadsEveryStorageState)
{
    // The text has letters outside ASCII, so any recoding on the way out would show as different
    // bytes.
    const QByteArray content = "<order>содержание</order>";
    const QByteArray sign = "SIGN";
    // Three states, packed or not, make six stored files. Each is read in four ways, which gives
    // 24 combinations.
    for (const TState state : {InFiles, Archived, OnDisk})
        for (const bool compressed : {false, true}) {
            const QByteArray stored = compressed ? Zip(content, QStringLiteral("doc.xml")) : content;
            const int id = AddStored(state, stored, compressed, sign);
            for (const bool unpack : {false, true})
                for (const bool withSign : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "state " << state << " packed " << compressed << " unpack "
                                                    << unpack << " sign " << withSign);
                    // Every combination writes to a folder of its own. In a shared one, a
                    // signature left by an earlier read would spoil the check that none is written
                    // when withSign is off.
                    const QString target =
                        m_dir.file(QStringLiteral("out/%1-%2-%3/doc.xml").arg(id).arg(unpack).arg(withSign));
                    QDir().mkpath(QFileInfo(target).path());
                    SaveStoredFile(id, target, unpack, withSign);
                    // Unpacking changes only a body marked compressed. In the other three cases
                    // the stored bytes come out as they are, which for a packed body read without
                    // unpacking means the zip archive itself.
                    EXPECT_EQ(ReadAll(target), compressed && unpack ? content : stored);
                    EXPECT_EQ(QFile::exists(SignFileName(target)), withSign);
                    if (withSign) {
                        EXPECT_EQ(ReadAll(SignFileName(target)), sign);
                    }
                }
            // Archived alone does not count as moved: a body in files_arh is still in the
            // database.
            EXPECT_EQ(IsFileMovedToDisk(id), state == OnDisk);
        }
}

TEST_F(FileStore, AnExistingTargetSurvivesAFailedWrite)
{
    const QString target = m_dir.write(QStringLiteral("out/doc.xml"), "kept");
    // The body is marked compressed but is no zip archive, so the read fails while unpacking. Had
    // the target been opened for writing before that, its old content would already be gone.
    const int damaged = AddStored(InFiles, "not a zip archive", true);
    EXPECT_NE(ErrorOf([&] { SaveStoredFile(damaged, target, true, false); }), QStringLiteral("(no error)"));
    EXPECT_EQ(ReadAll(target), "kept");

    // The same damage is tried on disk, since there the body comes from an archive file and not
    // from a column.
    const int damagedOnDisk = AddStored(OnDisk, "not a zip archive", true);
    EXPECT_NE(ErrorOf([&] { SaveStoredFile(damagedOnDisk, target, true, false); }), QStringLiteral("(no error)"));
    EXPECT_EQ(ReadAll(target), "kept");
}

// A packed body is unpacked only up to a generous limit (the zip component's,
// 2 GiB): a body stating more is refused before a byte is unpacked, and one
// holding more than it states stops where its statement ends. Either way the
// target stays as it was.
TEST_F(FileStore, APackedBodyIsUnpackedOnlyWithinItsLimit)
{
    // 16 << 20 is 16777216 equal bytes, which pack to under 1 MiB; the check below makes sure of
    // that, as otherwise the archive would not hold much more than its size suggests.
    const QByteArray bomb = Zip(QByteArray(16 << 20, 'A'), QStringLiteral("doc.xml"));
    ASSERT_LT(bomb.size(), 1 << 20);
    // The limit is fixed here because the number 2147483648 is spelled out in the expected error.
    // The qint64 is needed: 2 << 30 does not fit a 32-bit int.
    ASSERT_EQ(TZipComponent::DefaultMaxExtractSize, qint64(2) << 30);
    const struct
    {
        const char* name;
        // 3u << 30 is 3221225472, above the limit and still within 32 unsigned bits. The other
        // value, 1024, passes the limit but is far below the 16777216 bytes the archive really
        // holds.
        quint32 statedSize;
        QString error; // what the error says, for a body in files and on disk
    } cases[] = {
        {"states more than may be unpacked", 3u << 30, QStringLiteral("слишком велик: распакованные файлы заняли бы больше 2147483648 байт")},
        {"holds more than it states", 1024, QString()},
    };
    for (const auto& c : cases)
        for (const TState state : {InFiles, OnDisk}) {
            SCOPED_TRACE(testing::Message() << c.name << " state " << state);
            const int id = AddStored(state, WithStatedSize(bomb, c.statedSize), true);
            // The target is written anew in each pass, so every case starts from a file that has
            // something to lose.
            const QString target = m_dir.write(QStringLiteral("out/bomb.xml"), "kept");
            const QString error = ErrorOf([&] { SaveStoredFile(id, target, true, false); });
            EXPECT_NE(error, QStringLiteral("(no error)"));
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
            EXPECT_EQ(ReadAll(target), "kept");
        }
}

TEST_F(FileStore, DamagedDiskArchiveFilesAreNamed)
{
    const QString target = m_dir.file(QStringLiteral("out.xml"));
    // UnzipDiskArchiveFile is given a path directly, so these cases need no rows in the database
    // and the files need not follow the archive's folder scheme.
    const QString notZip = m_dir.write(QStringLiteral("a/1.ufd"), "plain text");
    EXPECT_EQ(ErrorOf([&] { UnzipDiskArchiveFile(notZip, target); }),
              QStringLiteral("Файл дискового архива %1 не является zip-архивом").arg(notZip));

    const QString two = m_dir.file(QStringLiteral("a/2.ufd"));
    const QString first = m_dir.write(QStringLiteral("src/one.txt"), "1");
    const QString second = m_dir.write(QStringLiteral("src/two.txt"), "2");
    // Each pair gives a source file and the name of its entry. A disk archive file must hold a
    // single entry, so the second one is what makes this archive wrong.
    TZipComponent().ZipFiles({{first, QStringLiteral("one.txt")}, {second, QStringLiteral("two.txt")}}, two, QString());
    EXPECT_EQ(ErrorOf([&] { UnzipDiskArchiveFile(two, target); }),
              QStringLiteral("Файл дискового архива %1 содержит zip-архив, в котором более одного файла").arg(two));

    // An entry that cannot be read (here: encrypted) shows only on extraction.
    const QString locked = m_dir.file(QStringLiteral("a/3.ufd"));
    // The archive opens and has exactly one entry, so it passes both checks tested above and fails
    // only when the entry is read. That is why its message differs.
    TZipComponent().ZipFiles({{first, QStringLiteral("one.txt")}}, locked, QStringLiteral("secret"));
    EXPECT_EQ(ErrorOf([&] { UnzipDiskArchiveFile(locked, target); }),
              QStringLiteral("Файл дискового архива %1 содержит zip-архив, в котором то ли более одного файла, то ли "
                             "нет файлов вообще, но раньше мы этого не почувствовали. Странно :(")
                  .arg(locked));
    EXPECT_FALSE(QFile::exists(target));
}

// The store runs on the exchange worker thread too: a missing disk file is a
// typed error for the main thread to show, never a box of its own.
TEST_F(FileStore, AMissingDiskFileIsATypedErrorAndNoBox)
{
    // The recorder must be declared before the object that installs it, so that it outlives the
    // installation. It catches any box shown, and the list is checked to be empty further down.
    RecordingMessageService messages;
    const ScopedMessageService installed(messages);
    const int id = AddStored(OnDisk, "body", false);
    // The row still says that the body is on disk; only the file is gone. The expected text needs
    // the id, as it names the file's full path.
    QFile::remove(GetDiskArchiveFileName(id));
    const QString expected = QStringLiteral("Невозможно открыть документ: был осуществлен перенос файлов на жесткий диск. "
                                            "Файл %1 не найден")
                                 .arg(GetDiskArchiveFileName(id));

    // The template argument is the expected exception type. The text alone would not do, because
    // callers tell this case from other failures by type.
    EXPECT_EQ(ErrorOf<EDiskArchiveFileMissing>([&] { SaveStoredFile(id, m_dir.file(QStringLiteral("o")), false, false); }),
              expected);
    EXPECT_EQ(ErrorOf<EDiskArchiveFileMissing>([&] { CopyStoredFile(id, true); }), expected);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files")).toInt(), 1) << "the failed copy left no row";
    // That the call throws is already demanded above. This block looks only at how the exception
    // is classed, and does so with unpacking on, so the missing file must be noticed before any
    // unpacking.
    try {
        SaveStoredFile(id, m_dir.file(QStringLiteral("o")), true, false);
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsExpectedException(e)) << "shown as a message for the user, not as an internal error";
    }
}

TEST_F(FileStore, ACopyOfABodyOnDiskIsAnOrdinaryFile)
{
    const QByteArray stored = Zip("content", QStringLiteral("doc.xml"));
    const int source = AddStored(OnDisk, stored, true, "SIGN");

    // The copy is an unarchived files row: the bytes are brought back from disk, the name, type
    // and compressed flag are kept, and archived is null. The source stays where it is.
    const int withSign = CopyStoredFile(source, true);
    EXPECT_EQ(Scalar(QStringLiteral("select file_name || '|' || file_type || '|' || compressed || '|' || "
                                    "coalesce(archived, 'null') || '|' || convert_from(file_sign, 'UTF8') "
                                    "from files where file_id = %1")
                         .arg(withSign))
                  .toString(),
              QStringLiteral("doc.xml|XML|Y|null|SIGN"));
    // The zip bytes are copied as stored; they are not unpacked and packed again.
    EXPECT_EQ(Body(withSign), stored);
    EXPECT_FALSE(IsFileMovedToDisk(withSign));

    const int withoutSign = CopyStoredFile(source, false);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_id = %1 and file_sign is null").arg(withoutSign))
                  .toInt(),
              1);
    // A body in files takes the same call. Its signature "S" is left behind because the flag is
    // off.
    const int fromFiles = CopyStoredFile(AddStored(InFiles, "plain", false, "S"), false);
    EXPECT_EQ(Body(fromFiles), "plain");
    EXPECT_EQ(ErrorOf([] { CopyStoredFile(987654, true); }), QStringLiteral("Не найден files.FileId = 987654"));
}

TEST_F(FileStore, UpdatingAnArchivedBodyWritesTheArchiveRow)
{
    const QString file = m_dir.write(QStringLiteral("new/renamed.xml"), "new body");
    m_dir.write(QStringLiteral("new/renamed.sgn"), "NEW SIGN");

    const int archived = AddStored(Archived, "old body", false, "OLD");
    // The flags are, in order: take the signature, pack the body, take over the file name. With
    // the last one on, "doc.xml" becomes "renamed.xml".
    UpdateStoredFile(archived, file, true, false, true);
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(file_body, 'UTF8') || '|' || convert_from(file_sign, 'UTF8') "
                                    "|| '|' || move_hdd from files_arh where file_id = %1")
                         .arg(archived))
                  .toString(),
              QStringLiteral("new body|NEW SIGN|N"));
    EXPECT_EQ(Scalar(QStringLiteral("select file_name || '|' || coalesce(file_body::text, 'null') from files "
                                    "where file_id = %1")
                         .arg(archived))
                  .toString(),
              QStringLiteral("renamed.xml|null"))
        << "the name goes to files, the body stays archived";

    // A body on disk: the new body is what readers get afterwards.
    const int onDisk = AddStored(OnDisk, Zip("old body", QStringLiteral("doc.xml")), true);
    // The move_hdd mark has to be cleared along with the update; otherwise readers would go on
    // opening the old file on disk. The last flag is off here, so the name stays "doc.xml", as
    // checked below.
    UpdateStoredFile(onDisk, file, false, true, false);
    EXPECT_FALSE(IsFileMovedToDisk(onDisk));
    const QString target = m_dir.file(QStringLiteral("read/doc.xml"));
    QDir().mkpath(QFileInfo(target).path());
    SaveStoredFile(onDisk, target, true, false);
    EXPECT_EQ(ReadAll(target), "new body");
    EXPECT_EQ(GetStoredFileName(onDisk), QStringLiteral("doc.xml"));

    const int inFiles = AddStored(InFiles, "old", false);
    // Replaces the signature alone, here for a file whose body lies in files, and takes the path
    // of the signature file itself.
    SaveFileSign(inFiles, m_dir.file(QStringLiteral("new/renamed.sgn")));
    EXPECT_EQ(Scalar(QStringLiteral("select convert_from(file_sign, 'UTF8') from files where file_id = %1").arg(inFiles))
                  .toString(),
              QStringLiteral("NEW SIGN"));
    EXPECT_EQ(ErrorOf([&] { UpdateStoredFile(987654, file, false, false, false); }),
              QStringLiteral("Нет записи о сохраненном файле (file_id = 987654)"));
    // Now files still says archived while its files_arh row is gone. The error then names
    // files_arh, unlike the one above for an id that has no files row at all.
    Exec(QStringLiteral("delete from files_arh where file_id = %1").arg(archived));
    EXPECT_EQ(ErrorOf([&] { UpdateStoredFile(archived, file, false, false, false); }),
              QStringLiteral("Нет записи о сохраненном файле (files_arh::file_id = %1)").arg(archived));
}

TEST_F(FileStore, NamesFromTheDatabaseStayInsideTheirFolder)
{
    const int unnamed = Scalar(QStringLiteral("insert into files (file_name, file_type) values (null, 'XML') "
                                              "returning file_id"))
                            .toInt();
    const int escaping = Scalar(QStringLiteral("insert into files (file_name, file_type) values ('../x', 'XML') "
                                               "returning file_id"))
                             .toInt();
    // A file without a name gets "~file.tmp" as its temporary name. That one is now taken, so the
    // next free name gets "-1" before the extension.
    m_dir.write(QStringLiteral("tmp/~file.tmp"), "taken");
    EXPECT_EQ(GetStoredFileTempName(unnamed), TempFolder() + QStringLiteral("/~file-1.tmp"));
    // An unknown id is no error here: the name comes back as the text "-1".
    EXPECT_EQ(GetStoredFileName(987654), QStringLiteral("-1"));
    EXPECT_NE(ErrorOf([&] { GetStoredFileTempName(escaping); }), QStringLiteral("(no error)"));
    // A name must be a single path part: separators of both kinds, the parent folder and an empty
    // name are refused. The backslash is refused too, although on Linux it could be part of a file
    // name.
    for (const char* name : {"../x", "..", "a/b", "a\\b", ""})
        EXPECT_EQ(ErrorOf([&] { StoredFileTarget(QStringLiteral("/out"), QString::fromLatin1(name)); }),
                  QStringLiteral("Недопустимое имя файла «%1»: файл не может быть записан вне папки /out")
                      .arg(QString::fromLatin1(name)));
    // Two dots inside a longer name do not lead out of the folder and are allowed.
    EXPECT_EQ(StoredFileTarget(QStringLiteral("/out"), QStringLiteral("a..b.txt")), QStringLiteral("/out/a..b.txt"));
}

TEST_F(FileStore, TheMoveGoesInBatchesAndSetsTheSwitch)
{
    // 110 files have their body in files, and 5 more are marked archived. The total of 115 spans
    // both stages of the move, and 110 is more than one batch of 100.
    Exec(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed) "
                        "select 'f' || n, 'XML', convert_to('body ' || n, 'UTF8'), 'S', 'N' from generate_series(1, 110) n;"
                        "insert into files (file_name, file_type, compressed, archived) "
                        "select 'a' || n, 'XML', 'N', 'Y' from generate_series(1, 5) n"));
    // Fills files_arh for the five rows marked archived just above, so it has to run after them;
    // their ids are generated and can only be selected.
    Exec(QStringLiteral("insert into files_arh (file_id, file_body, file_sign) "
                        "select file_id, convert_to('archived ' || file_name, 'UTF8'), 'S' from files "
                        "where archived = 'Y'"));
    QStringList calls;
    MoveArchiveToDisk([&](int done, int total, bool&, const QString& caption) {
        calls << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(caption);
    });
    // One call comes after each batch, and done counts on across the stages: 100, then the
    // remaining 10, then the 5 archived ones. The caption of the second stage begins with a space
    // of its own, so two spaces follow "115/115".
    EXPECT_EQ(calls, (QStringList{QStringLiteral("100/115 Перенос файлов в файловый архив"),
                                  QStringLiteral("110/115 Перенос файлов в файловый архив"),
                                  QStringLiteral("115/115  Перенос архива файлов в файловый архив")}));
    // Both kinds of file end up alike: nothing left in files, the signature in files_arh, the body
    // on disk only.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files f join files_arh a on a.file_id = f.file_id "
                                    "where f.archived = 'Y' and f.file_body is null and f.file_sign is null "
                                    "and a.move_hdd = 'Y' and a.file_body is null and a.file_sign = 'S'"))
                  .toInt(),
              115);
    const int first = Scalar(QStringLiteral("select file_id from files where file_name = 'f7'")).toInt();
    EXPECT_EQ(ReadAll(GetDiskArchiveFileName(first)), "body 7");
    const int archived = Scalar(QStringLiteral("select file_id from files where file_name = 'a3'")).toInt();
    const QString target = m_dir.file(QStringLiteral("a3"));
    SaveStoredFile(archived, target, true, false);
    EXPECT_EQ(ReadAll(target), "archived a3");
    EXPECT_EQ(GetArchiveToDiskMode(), 2);
}

TEST_F(FileStore, ACancelledMoveStillSetsTheSwitch)
{
    // 101 files are one more than a batch, so a second batch is still waiting when the callback
    // cancels.
    Exec(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                        "select 'f' || n, 'XML', 'x', 'N' from generate_series(1, 101) n"));
    EXPECT_EQ(GetArchiveToDiskMode(), 1);
    int calls = 0;
    MoveArchiveToDisk([&](int, int, bool& cancel, const QString&) {
        ++calls;
        // The callback runs after a batch is finished, so cancelling undoes nothing: the first 100
        // files stay moved and the last one stays in files.
        cancel = true;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where archived = 'Y'")).toInt(), 100);
    EXPECT_EQ(Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'ARHIVEHDD'"))
                  .toString(),
              QStringLiteral("YES"));
    EXPECT_EQ(GetArchiveToDiskMode(), 2);
}

TEST_F(FileStore, AFailedMoveKeepsEveryEarlierFileMovedAndTheFailingOneAsItWas)
{
    // The ids are given explicitly, because the test must know the path of the fifth file in
    // advance and relies on the order in which the files are moved.
    for (int id = 1; id <= 6; ++id)
        Exec(QStringLiteral("insert into files (file_id, file_name, file_type, file_body, compressed) "
                            "values (%1, 'f%1', 'XML', 'body %1', 'N')")
                 .arg(id));
    // The fifth file's place on disk cannot take a file.
    QDir().mkpath(GetDiskArchiveFileName(5));

    // Any error will do, since its text comes from the failed write and is not fixed here.
    EXPECT_NE(ErrorOf([] { MoveArchiveToDisk(); }), QStringLiteral("(no error)"));
    // All six files fit into one batch, so undoing a whole batch would leave this list empty. Each
    // file therefore has to be kept on its own, and the move stops at the fifth without trying the
    // sixth.
    EXPECT_EQ(Column(QStringLiteral("select file_id from files where archived = 'Y' order by 1")),
              QStringLiteral("1,2,3,4"));
    EXPECT_EQ(Column(QStringLiteral("select file_id from files_arh where move_hdd = 'Y' order by 1")),
              QStringLiteral("1,2,3,4"));
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(archived, 'null') || '|' || convert_from(file_body, 'UTF8') "
                                    "from files where file_id = 5"))
                  .toString(),
              QStringLiteral("null|body 5"));
    // No half-made archive row may remain for the failing file: together with files still holding
    // its body, it would leave two records of where the file lies.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where file_id = 5")).toInt(), 0);
    EXPECT_EQ(ReadAll(GetDiskArchiveFileName(4)), "body 4");
}

// The maintenance removes what belongs to no participant, then moves the
// bodies when the switch says so; another workstation's lock stops it.
TEST_F(FileStore, MaintenanceCleansAccountsAndMovesUnderItsLock)
{
    // Only A1 belongs to a known person: the person of A2 is not in persons, and A3 has none. Of
    // the sections only S1 fits, as S2 names P2 instead of the account's P1, and S3 and S4 hang on
    // accounts that go.
    Exec(QStringLiteral(
        "insert into persons (person_code) values ('P1');"
        "insert into accounts (account_code, person_code) values ('A1', 'P1'), ('A2', 'GONE'), ('A3', null);"
        "insert into sections (account_code, person_code, section_code) values ('A1', 'P1', 'S1'), "
        "('A1', 'P2', 'S2'), ('A2', 'GONE', 'S3'), ('A3', 'P1', 'S4');"
        "insert into files (file_name, file_type, file_body, compressed) values ('f', 'XML', 'x', 'N')"));
    // The switch is set by hand, since no move has run yet; with it on, the maintenance also moves
    // the one file.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ArhiveHDD"), QStringLiteral("YES"));

    // Another workstation holds the lock: nothing is done.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltZeltUpdate);
    // Without the lock really taken, a refused run would prove nothing, so the test stops here.
    ASSERT_TRUE(lock.Taken());
    {
        // The recorder is installed for the refused run only; the block ends it before the run
        // that has to succeed.
        RecordingMessageService messages;
        const ScopedMessageService installed(messages);
        EXPECT_FALSE(RunArchiveMaintenance());
    }
    // All three accounts are still there, so the lock is checked before the clean-up begins and
    // not just before the move.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from accounts")).toInt(), 3);
    lock.Release();

    EXPECT_TRUE(RunArchiveMaintenance());
    EXPECT_EQ(Column(QStringLiteral("select account_code from accounts order by 1")), QStringLiteral("A1"));
    EXPECT_EQ(Column(QStringLiteral("select section_code from sections order by 1")), QStringLiteral("S1"));
    // There is a single file, so one value is enough to show that the move followed the clean-up.
    EXPECT_EQ(Scalar(QStringLiteral("select archived from files")).toString(), QStringLiteral("Y"));
}

} // namespace
