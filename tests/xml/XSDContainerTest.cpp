/*
 * Checks a cache that writes schema bodies from the xml_schemas table into files below a temporary
 * folder and hands back their names. The tests store known bodies in existing rows, ask a
 * TXSDContainerZelt for their keys, and then compare the name, the files on disk and, through
 * SchemaReads, the number of database reads. They also cover files that vanish, schemas that
 * cannot be had, folder names already taken, and two threads asking for one key. The temporary
 * folder is set as a parameter before a cache is made.
 */
#include "ErrorOf.h"

#include "../documents/DocumentsTestSupport.h"

#include "core/data/SqlTrace.h"
#include "core/files/ZipUtils.h"
#include "xml/XSDContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include <unistd.h>

namespace {

// The smallest schema that is still valid: it declares nothing.
const QByteArray PlainSchema = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>";

// Counts the reads of schema bodies on every connection.
class SchemaReads final : public ISqlTraceHandler
{
public:
    // Puts itself in place of the current handler and keeps that one for the destructor to
    // restore. Nested instances must therefore end in the reverse order of their making.
    SchemaReads() : m_previous(SetSqlTraceHandler(this)) {}
    ~SchemaReads() override { SetSqlTraceHandler(m_previous); }

    void WillExecute(const QSqlDatabase&) override {}
    void ExecuteComplete(const QSqlDatabase&, const QString& command, const QSqlError&, QSqlQuery*) override
    {
        // Counts by the wording of the statement: the "update xml_schemas" of StoreSchema does not
        // match, so preparing a row leaves the count alone.
        if (command.contains(QLatin1String("from xml_schemas")))
            ++count;
    }
    void BeginTransComplete(const QSqlDatabase&) override {}
    void CommitTransComplete(const QSqlDatabase&) override {}
    void RollbackTransComplete(const QSqlDatabase&) override {}

    // Atomic, because the two threads of the last test run their statements at the same time.
    std::atomic<int> count{0};

private:
    ISqlTraceHandler* m_previous;
};

// Gives a text of its own for a file that cannot be opened, so that a comparison tells it from an
// empty file.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Sorted by name, so the list can be compared whole.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The schemas of the test's own in the chain's xml_schemas rows, and a cache
// folder below the test's own temporary folder.
class XSDCache : public SharedDocumentsTest
{
protected:
    void SetUp() override
    {
        SharedDocumentsTest::SetUp();
        // A skip or a fatal failure in the base returns from the base's SetUp alone; going on from
        // here would use a database that may not have been prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
        // Key 31 holds a bare schema and key 35 a zip archive, the two kinds of body the cache has
        // to tell apart.
        StoreSchema(31, PlainSchema);
        StoreSchema(35, Archive({{QStringLiteral("kvb-ext-merged-schema.xsd"), "<merged/>"},
                                 {QStringLiteral("part.xsd"), "<part/>"}}));
    }

    // Updates and does not insert, so the key must already have a row; the check for one affected
    // row makes an absent key fail here and not later in the cache.
    void StoreSchema(int key, const QByteArray& body)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("update xml_schemas set xml_schema = ? where xml_schema_id = ?"));
        q.addBindValue(body);
        q.addBindValue(key);
        ASSERT_TRUE(q.exec());
        ASSERT_EQ(q.numRowsAffected(), 1);
    }

    QByteArray Archive(const QList<std::pair<QString, QByteArray>>& files)
    {
        // A folder of its own for each archive (zip-1, zip-2) keeps equal file names of two
        // archives apart.
        const QString folder = QStringLiteral("zip-%1/").arg(++m_archives);
        QStringList names;
        for (const auto& [name, body] : files)
            names << m_dir.write(folder + name, body);
        const QString archive = m_dir.file(folder + QStringLiteral("schema.zip"));
        ZipFiles(names, archive);
        return ReadFile(archive);
    }

    // The folder the cache of this thread takes when that name is free.
    QString OwnFolderName() const
    {
        // The thread id, then the process id, in upper-case hexadecimal: thread 4660 of process
        // 255 would give 1234_FF. The name depends on the calling thread, so it must be asked for
        // on the thread that makes the cache.
        return m_dir.file(QStringLiteral("temp/%1_%2")
                              .arg(QString::number(quint64(::gettid()), 16).toUpper(),
                                   QString::number(quint64(::getpid()), 16).toUpper()));
    }

    int m_archives = 0;
};

TEST_F(XSDCache, APlainSchemaIsWrittenOnceIntoItsKeysFolder)
{
    SchemaReads reads;
    TXSDContainerZelt cache;
    // The second argument allows loading from the database; with false a key that is not cached
    // raises, as a later test shows.
    const QString name = cache.Get(31, true);
    EXPECT_EQ(name, OwnFolderName() + QStringLiteral("/31/~31.xsd"));
    EXPECT_EQ(ReadFile(name), PlainSchema);
    EXPECT_EQ(cache.Get(31, true), name);
    EXPECT_EQ(cache.Add(31), name);
    QString cached;
    EXPECT_TRUE(cache.TryGet(31, cached));
    EXPECT_EQ(cached, name);
    // Two Get calls, one Add and one TryGet share a single read of the body.
    EXPECT_EQ(reads.count, 1);
}

TEST_F(XSDCache, AnArchiveIsUnpackedAndItsMergedSchemaStandsForIt)
{
    TXSDContainerZelt cache;
    const QString name = cache.Get(35, true);
    // ContainerPath ends with a slash, unlike OwnFolderName, so the key's folder is appended
    // directly.
    EXPECT_EQ(name, cache.ContainerPath() + QStringLiteral("35/kvb-ext-merged-schema.xsd"));
    EXPECT_EQ(ReadFile(name), QByteArray("<merged/>"));
    // The other files of the archive are unpacked beside the merged schema, whose name stands for
    // the whole key.
    EXPECT_EQ(FilesIn(cache.ContainerPath() + QStringLiteral("35")),
              (QStringList{QStringLiteral("kvb-ext-merged-schema.xsd"), QStringLiteral("part.xsd")}));
}

TEST_F(XSDCache, FormatsFindTheirSchemaByDocumentVersionOrDescriptor)
{
    // Points descriptor 605 at the plain schema before the cache is asked for it.
    Exec(QStringLiteral("update order_descriptors set xml_schema_id = 31 where order_desc_id = 605"));
    TXSDContainerZelt cache;
    // The flag tells what the number means: true a document version, false a descriptor. A number
    // without a schema gives -1 here, while GetByFormat below turns the same case into an error.
    EXPECT_EQ(TXSDContainerZelt::SchemaKeyOfFormat(true, 1169), 35);
    EXPECT_EQ(TXSDContainerZelt::SchemaKeyOfFormat(false, 605), 31);
    EXPECT_EQ(TXSDContainerZelt::SchemaKeyOfFormat(true, -5), -1);
    EXPECT_EQ(cache.GetByFormat(true, 235, true), cache.ContainerPath() + QStringLiteral("31/~31.xsd"));
    const QString copy = m_dir.file(QStringLiteral("copy.xsd"));
    m_dir.write(QStringLiteral("copy.xsd"), "old and longer than the schema itself, to be replaced whole");
    cache.CopyByFormat(true, 1169, copy, true);
    EXPECT_EQ(ReadFile(copy), QByteArray("<merged/>"));
    EXPECT_EQ(ErrorOf([&] { cache.GetByFormat(false, -5, true); }), QStringLiteral("Не определена xsd-схема."));
}

TEST_F(XSDCache, AVanishedFileIsWrittenAgainWhereItWas)
{
    SchemaReads reads;
    TXSDContainerZelt cache;
    const QString plain = cache.Get(31, true);
    // The cache still knows the key but its file is gone, so Get has to look at the disk and not
    // just at its own list.
    ASSERT_TRUE(QFile::remove(plain));
    EXPECT_EQ(cache.Get(31, true), plain);
    EXPECT_EQ(ReadFile(plain), PlainSchema);

    const QString merged = cache.Get(35, true);
    ASSERT_TRUE(QDir(cache.ContainerPath() + QStringLiteral("35")).removeRecursively());
    QString again;
    // TryGet restores the files of a key it knows, even when the key's whole folder was removed.
    // For a key that was not cached before it returns false instead.
    EXPECT_TRUE(cache.TryGet(35, again));
    EXPECT_EQ(again, merged);
    EXPECT_EQ(FilesIn(cache.ContainerPath() + QStringLiteral("35")),
              (QStringList{QStringLiteral("kvb-ext-merged-schema.xsd"), QStringLiteral("part.xsd")}));
    // Two reads for key 31 and two for 35: the first writing and the restoring of each.
    EXPECT_EQ(reads.count, 4);
}

TEST_F(XSDCache, SchemasThatCannotBeHadAreNotCached)
{
    TXSDContainerZelt cache;
    EXPECT_EQ(ErrorOf([&] { cache.Get(31, false); }), QStringLiteral("XSD-схема не найдена в кэше"));
    // A row that holds no schema.
    StoreSchema(1, QByteArray());
    // An existing row with an empty body and a key without a row, as in the next check, end in the
    // same message.
    EXPECT_EQ(ErrorOf([&] { cache.Get(1, true); }), QStringLiteral("Не определена xsd-схема."));
    EXPECT_EQ(ErrorOf([&] { cache.Get(999999, true); }), QStringLiteral("Не определена xsd-схема."));
    StoreSchema(36, "this is no zip archive");
    EXPECT_NE(ErrorOf([&] { cache.Get(36, true); }), QStringLiteral("(no error)"));
    // This archive unpacks well but lacks the merged schema, so the fault shows up after the body
    // has been read.
    StoreSchema(37, Archive({{QStringLiteral("other.xsd"), "<other/>"}}));
    EXPECT_EQ(ErrorOf([&] { cache.Get(37, true); }),
              QStringLiteral("В архиве xsd-схемы 37 нет файла «kvb-ext-merged-schema.xsd»"));
    QString name;
    // A failed key leaves neither an entry nor a folder behind. A half-unpacked folder would
    // otherwise look like a cached schema.
    for (qint64 key : {1, 999999, 36, 37}) {
        EXPECT_FALSE(cache.TryGet(key, name)) << key;
        EXPECT_FALSE(QFileInfo::exists(cache.ContainerPath() + QString::number(key))) << key;
    }
    EXPECT_EQ(ErrorOf([&] { cache.Get(1, false); }), QStringLiteral("XSD-схема не найдена в кэше"));
}

TEST_F(XSDCache, ATakenFolderNameGetsANumberAndTheFolderGoesWithTheCache)
{
    // Takes the cache's first choice of name beforehand, so that it has to add a number.
    ASSERT_TRUE(QDir().mkpath(OwnFolderName()));
    QString folder;
    {
        TXSDContainerZelt cache;
        folder = cache.ContainerPath();
        EXPECT_EQ(folder, OwnFolderName() + QStringLiteral("-1/"));
        EXPECT_FALSE(QFileInfo::exists(folder)); // made on the first write
        cache.Get(31, true);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("31/~31.xsd")));
    }
    // The cache removes its own folder with its files when it ends; the folder that had the name
    // first is not its own and stays.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(OwnFolderName()));

    // a file takes a name as well as a folder does
    m_dir.write(QStringLiteral("temp/") + QFileInfo(OwnFolderName()).fileName() + QStringLiteral("-1"), "a file");
    // The plain name is taken by a folder and the name with -1 by a file, so the next free number
    // is 2.
    EXPECT_EQ(TXSDContainerZelt().ContainerPath(), OwnFolderName() + QStringLiteral("-2/"));
}

TEST_F(XSDCache, AnUnwritableTempFolderRaises)
{
    const QString file = m_dir.write(QStringLiteral("not-a-folder"), "x");
    // No folder can be made below a file. Making the cache still succeeds, because its folder is
    // created on the first write, and so the error comes from Get.
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), file);
    TXSDContainerZelt cache;
    EXPECT_TRUE(ErrorOf([&] { cache.Get(31, true); }).startsWith(QStringLiteral("Не удалось создать папку «")));
    QString name;
    EXPECT_FALSE(cache.TryGet(31, name));
}

TEST_F(XSDCache, TheProgramHasOneCache)
{
    // Compares addresses: both calls must give the same object, not two equal ones.
    EXPECT_EQ(&GetXSDContainer(), &GetXSDContainer());
}

TEST(XSDFileExtensions, ExtensionsCompareWithoutCaseAndWithTheirDot)
{
    EXPECT_TRUE(HasFileExt(QStringLiteral("/in/report.Sgn"), QStringLiteral(".SGN")));
    EXPECT_TRUE(HasFileExt(QStringLiteral("a.tar.ZIP"), QStringLiteral(".zip")));
    // The last extension alone counts, so .zip in the middle of the name is no match.
    EXPECT_FALSE(HasFileExt(QStringLiteral("a.zip.sgn"), QStringLiteral(".ZIP")));
    // A dot in a folder's name does not begin an extension; the file here has none, which is why
    // the empty extension matches it in the next check.
    EXPECT_FALSE(HasFileExt(QStringLiteral("dir.xml/name"), QStringLiteral(".XML")));
    EXPECT_TRUE(HasFileExt(QStringLiteral("dir.xml/name"), QString()));
    // Pins the size and one position of the table: an entry put in before index 5 would shift
    // those after it.
    EXPECT_EQ(FileExtensions.size(), 17u);
    EXPECT_STREQ(FileExtensions[5], ".~SGN");
    // The flag itself is the index: false is 0 and gives N, true is 1 and gives Y.
    EXPECT_STREQ(BoolTexts[false], "N");
    EXPECT_STREQ(BoolTexts[true], "Y");
}

// Two threads on their own connections ask for one key at once.
class XSDCacheThreads : public DocumentsTest
{
};

TEST_F(XSDCacheThreads, OneKeyIsWrittenOnceForTwoThreads)
{
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
    // convert_to makes the bytes of the body within the statement, so no value has to be bound.
    Exec(QStringLiteral("update xml_schemas set xml_schema = convert_to('<xs:schema "
                        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>', 'UTF8') where xml_schema_id = 31"));
    SchemaReads reads;
    TXSDContainerZelt cache;
    // Holds both threads until each has its connection, so that their calls of Get come as close
    // together as possible.
    std::barrier start(2);
    // Each thread writes to its own slot and the slots are read after the joins, so they need no
    // lock.
    QString names[2];
    QString errors[2];
    auto worker = [&](int no) {
        // Tells a failure before the barrier from one after it. A thread that fails before it must
        // still leave the barrier, or the other would wait for ever; one that has already arrived
        // must not count itself again.
        bool started = false;
        try {
            WithOwnConnection(QStringLiteral("xsd_%1").arg(no), [&] {
                started = true;
                start.arrive_and_wait();
                names[no] = cache.Get(31, true);
            });
        } catch (const std::exception& e) {
            errors[no] = QString::fromUtf8(e.what());
            if (!started)
                start.arrive_and_drop();
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    EXPECT_EQ(names[0], names[1]);
    EXPECT_TRUE(names[0].endsWith(QStringLiteral("/31/~31.xsd")));
    // The second thread gets the file the first one wrote: one read serves both.
    EXPECT_EQ(reads.count, 1);
}

} // namespace
