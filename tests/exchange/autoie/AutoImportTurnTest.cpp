// The import turns of the automatic export/import: OUTBOX sub-folders made
// into documents and sent, or moved to ERRORS, on the real chain's database.
#include "exchange/autoie/AutoImport.h"

#include "../ExchangeRunTestSupport.h"
#include "../StoppedChild.h"
#include "../../documents/fakes/FakeDocToXMLFile.h"
#include "../../testsupport/TempDir.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/settings/ParamStores.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/ImportTurnLock.h"
#include "exchange/autoie/ParseAIEModule.h"
#include "exchange/exporters/DocumentExporters.h"
#include "documents/ports/DocExporters.h"
#include "documents/rows/DocumentRows.h"
#include "xml/XMLFileUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Sets up one importer on a temporary root with OUTBOX, SENT and ERRORS, and a recording channel
// in place of a real one. A test fills OUTBOX, calls Execute() once for each turn, and compares
// folders, database rows, handed packages and the collected events.
class AutoImportTurnTest : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        registered = PrepareAutoImport(root, channel);
        TAutoIEEngine& engine = GetAutoIEEngine();
        // A refused semaphore is retried after a pause; doing nothing here lets a test with a held
        // lock finish at once.
        engine.SetPause([](int) {});
        importer.SetImportPath(root.file(QStringLiteral("OUTBOX")));
        importer.SetActive(true);
        importer.Events().OnLog = [this](TExchangeReporter*, const QString& text) { logs << text; };
        importer.Events().OnError = [this](TExchangeReporter*, const QString& text) { errors << text; };
        importer.Events().OnProcessed = [this](TExchangeReporter*, int count) { processed << count; };
    }
    void TearDown() override
    {
        // The engine is shared by the whole process, so the semaphore name and the pause set for
        // this test are cleared again.
        TAutoIEEngine& engine = GetAutoIEEngine();
        engine.SetSemaphoreFileName(aetImport, QString());
        engine.SetPause({});
        registered.reset();
        ExchangeRunTest::TearDown();
    }

    QString Outbox(const QString& name) const { return root.file(QStringLiteral("OUTBOX/") + name); }
    QString Sent(const QString& name) const { return root.file(QStringLiteral("SENT/") + name); }
    QString Errors(const QString& name) const { return root.file(QStringLiteral("ERRORS/") + name); }
    // A sub-folder with a covering letter for a participant and its transit file.
    void LetterFolder(const QString& name)
    {
        // The letter below names doc.txt as its file, so the two belong together: a test that
        // replaces doc.txt has to keep the name.
        root.write(QStringLiteral("OUTBOX/%1/doc.txt").arg(name), "transit text");
        root.write(QStringLiteral("OUTBOX/%1/winf.xml").arg(name),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><RECIPIENT><CONTRAGENT>"
                   "<CONTRAGENT_CODE>PART00000001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
                   "<DOC><ORIGINAL_FILE_NAME>doc.txt</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE></DOC>"
                   "</COVERING_LETTER>");
    }
    // A sub-folder that no kind of sub-folder takes.
    void BadFolder(const QString& name) { root.write(QStringLiteral("OUTBOX/%1/note.txt").arg(name), "note"); }
    static QStringList Names(const QString& folder)
    {
        // Hidden entries are listed too, so comparing with an exact list also proves that no
        // hidden marker was left behind.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    static QByteArray Read(const QString& file)
    {
        QFile f(file);
        // A missing file and an empty one both give an empty array; where the difference matters
        // the test checks existence or emptiness itself.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text goes straight after "from", so it may carry joins and a where clause as well as a
    // table name.
    int Count(const QString& sql) { return Scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }

    TempDir root;
    TRecordingSender* channel = nullptr;
    std::unique_ptr<ScopedSender> registered;
    TAutoImport importer;
    QStringList logs;
    QStringList errors;
    QList<int> processed;
};

TEST_F(AutoImportTurnTest, ATakenOverDocumentIsSentAndItsFolderGoesToSentWithItsRow)
{
    if (IsSkipped())
        GTEST_SKIP();
    LetterFolder(QStringLiteral("d1"));
    // Documents are counted against the number before the turn, so rows that are already there do
    // not matter.
    const int before = Count(QStringLiteral("documents"));

    importer.Execute();

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // An assertion that ends the test, because the next line takes the highest doc_id to be the
    // new document's.
    ASSERT_EQ(Count(QStringLiteral("documents")), before + 1);
    const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    ASSERT_EQ(channel->handed.size(), 1);
    // Neither the first status nor the one that waits for sending is left, so the document went
    // through both steps in this one turn.
    EXPECT_NE(Status(docId), QStringLiteral("EDIT"));
    EXPECT_NE(Status(docId), QStringLiteral("SEND"));
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("d1"))));
    // The exact list shows that both files arrived and that the turn's own marker did not come
    // along.
    EXPECT_EQ(Names(Sent(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_EQ(Read(Sent(QStringLiteral("d1/doc.txt"))), QByteArray("transit text"));
    EXPECT_EQ(Scalar(QStringLiteral("select folder_name from pg_imports where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("d1/"));
    // One report for the turn, with the one folder it finished.
    EXPECT_EQ(processed, QList<int>({1}));
    // The steps in the order the turn must take them: the row is inserted before the status is
    // shifted, the package is sent after that, and the folder moves to SENT last.
    const QStringList expected = {QStringLiteral("TAutoImport.ExecuteEx: begin"),
                                  QStringLiteral("GetFileList: DocsCount = 1"),
                                  QStringLiteral(" InsertIntoDatabase"),
                                  QStringLiteral(" DocId=%1; FolderName=%2; DocType=TRZT").arg(docId).arg(QDir::cleanPath(Outbox(QStringLiteral("d1")))),
                                  QStringLiteral(" ShiftToDesiredState"),
                                  QStringLiteral(" PrepareSenderAndSend"),
                                  QStringLiteral("MoveProcessedDocsToSentFolder"),
                                  QStringLiteral("TAutoImport.ExecuteEx: end")};
    QStringList seen;
    // Other log lines may stand in between and are dropped, but an expected line that came twice
    // would be kept twice and fail the comparison.
    for (const QString& line : logs)
        if (expected.contains(line))
            seen << line;
    EXPECT_EQ(seen, expected) << logs.join(QLatin1Char('\n')).toStdString();

    // The next turn finds nothing left to take over.
    importer.Execute();
    EXPECT_EQ(Count(QStringLiteral("documents")), before + 1);
    EXPECT_EQ(channel->handed.size(), 1);
}

TEST_F(AutoImportTurnTest, AFolderNoKindTakesGoesToErrorsWithItsErrorFile)
{
    if (IsSkipped())
        GTEST_SKIP();
    importer.SetStopOnError(false);
    const QString text = QStringLiteral("Неверно сформирован документ для отправки");
    struct Case
    {
        const char* what;
        QStringList files;
        QByteArray body;
    };
    // Three ways to match no kind of sub-folder. In the last one the XML and the ZIP would make an
    // order with its archive if their base names agreed, but batch and other differ.
    const Case cases[] = {
        {"a lone text file", {QStringLiteral("note.txt")}, "note"},
        {"a hidden file beside a text file", {QStringLiteral(".state"), QStringLiteral("note.txt")}, "note"},
        {"an XML and a ZIP of different names", {QStringLiteral("batch.xml"), QStringLiteral("other.zip")}, "<Batch/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // Emptied for each case; otherwise the second "bad" would find its name taken and go to
        // another folder.
        QDir(root.file(QStringLiteral("ERRORS"))).removeRecursively();
        for (const QString& file : c.files)
            root.write(QStringLiteral("OUTBOX/bad/") + file, c.body);

        importer.Execute();

        EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("bad"))));
        QStringList expected = c.files;
        // The turn adds error.xml to the files it moves, and sorting brings the list into the
        // order in which Names() returns it.
        expected << QStringLiteral("error.xml");
        expected.sort();
        EXPECT_EQ(Names(Errors(QStringLiteral("bad"))), expected);
        // The file is not UTF-8, so this text serves only for the ASCII parts; the Russian
        // description is compared as bytes further down.
        const QString error = QString::fromUtf8(Read(Errors(QStringLiteral("bad/error.xml"))));
        EXPECT_TRUE(error.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"))) << error.toStdString();
        // The form is day, month, year and time, such as 05.03.2024 14:07:09; only the pattern is
        // checked, as the moment is not known.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<error><time>\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d</time>"))
                        .match(error)
                        .hasMatch())
            << error.toStdString();
        // The description in the code page the declaration names.
        EXPECT_TRUE(Read(Errors(QStringLiteral("bad/error.xml")))
                        .contains("<description>" + AnsiWithCharacterReferences(text) + "</description></error>"));
        EXPECT_TRUE(errors.contains(text)) << errors.join(QLatin1Char('\n')).toStdString();
        // The flag stays readable after the turn has ended.
        EXPECT_TRUE(importer.ErrorOccured());
    }

    // A folder of a name ERRORS already holds goes beside it.
    BadFolder(QStringLiteral("bad"));
    // ERRORS still holds "bad" from the last case, so the new folder becomes "bad-1".
    importer.Execute();
    EXPECT_EQ(Names(Errors(QStringLiteral("bad-1"))), QStringList({QStringLiteral("error.xml"), QStringLiteral("note.txt")}));
    // The earlier folder keeps its files: the two were neither merged nor replaced.
    EXPECT_TRUE(QFileInfo::exists(Errors(QStringLiteral("bad/batch.xml"))));
}

// Links in OUTBOX are never followed: a link in a sub-folder's place is no
// sub-folder and stays untouched, and a sub-folder holding a link goes to
// ERRORS whole, the link as a link, with nothing it points to sent.
TEST_F(AutoImportTurnTest, LinksInOutboxAreNeverFollowed)
{
    if (IsSkipped())
        GTEST_SKIP();
    importer.SetStopOnError(false);
    const int before = Count(QStringLiteral("documents"));
    // The helper writes below OUTBOX only, so the folder is made there and then renamed out of it
    // to serve as the link's target.
    LetterFolder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().rename(Outbox(QStringLiteral("elsewhere")), root.file(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(root.file(QStringLiteral("elsewhere")), Outbox(QStringLiteral("linked"))));
    // A complete letter whose doc.txt is then exchanged for a link of the same name, so the link
    // is the only reason to refuse it.
    LetterFolder(QStringLiteral("withlink"));
    ASSERT_TRUE(QFile::remove(Outbox(QStringLiteral("withlink/doc.txt"))));
    const QString secret = root.write(QStringLiteral("secret.txt"), "secret text");
    ASSERT_TRUE(QFile::link(secret, Outbox(QStringLiteral("withlink/doc.txt"))));

    importer.Execute();

    EXPECT_EQ(Count(QStringLiteral("documents")), before);
    EXPECT_EQ(channel->handed.size(), 0);
    EXPECT_TRUE(QFileInfo(Outbox(QStringLiteral("linked"))).isSymLink());
    // What the link points to was neither emptied nor marked.
    EXPECT_EQ(Names(root.file(QStringLiteral("elsewhere"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_FALSE(QFileInfo::exists(Errors(QStringLiteral("linked"))));
    // The link "linked" stays while this folder goes: a link at the top level is passed over
    // without an error, one inside a sub-folder fails that sub-folder.
    EXPECT_FALSE(QFileInfo(Outbox(QStringLiteral("withlink"))).exists());
    EXPECT_EQ(Names(Errors(QStringLiteral("withlink"))),
              QStringList({QStringLiteral("doc.txt"), QStringLiteral("error.xml"), QStringLiteral("winf.xml")}));
    // Moved as a link and not as a copy of its target, so the bytes of secret.txt never reach
    // ERRORS.
    EXPECT_TRUE(QFileInfo(Errors(QStringLiteral("withlink/doc.txt"))).isSymLink());
    EXPECT_EQ(Read(secret), QByteArray("secret text"));
    EXPECT_TRUE(errors.contains(QStringLiteral("В папке документа есть символическая ссылка «doc.txt»: документ не принимается")))
        << errors.join(QLatin1Char('\n')).toStdString();
}

// The order loader as the program's: a new order of the batch in the status
// asked for, without one in the status of documents imported by hand (IMPORT).
class TEditOrderLoader final : public IDocLoader
{
public:
    int LoadDocFromXMLFile(const QString& fileName, bool, TDocStatus status, const QString&) override
    {
        // Only the name without its path is kept, which is enough to see that the XML and not the
        // ZIP was given to the loader.
        loaded << QFileInfo(fileName).fileName();
        // An unknown status becomes IMPORT and another one is kept. If the turn did not ask for a
        // status, the order would stay an import by hand and the check that it was sent would
        // fail.
        const int docId = CreateDocument(QDateTime::currentDateTime(), dtOrder, QStringLiteral("77"),
                                         status == TDocStatus::dsUnknown ? TDocStatus::dsImport : status, false, false);
        // The document alone is not an order: it also needs its row in orders, here with the order
        // kind 57.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, contrag_c) values (:P0, 57, 'KVB000000000')"),
                     {docId});
        return docId;
    }
    QStringList loaded;
};

TEST_F(AutoImportTurnTest, AnXmlWithAZipOfItsNameIsSentAsAnOrderWithItsArchive)
{
    if (IsSkipped())
        GTEST_SKIP();
    TEditOrderLoader orders;
    // The setter returns the loader that was there before, which is kept to be put back.
    IDocLoader* previousLoader = SetDocLoader(&orders);
    FakeDocToXMLFile writer;
    IDocExporters* previousExporters = SetDocExporters(&TDocExporters::GetDocExporters());
    root.write(QStringLiteral("OUTBOX/iso/pacs.xml"), "<Batch><Document/></Batch>");
    root.write(QStringLiteral("OUTBOX/iso/pacs.zip"), "PK-archive");

    importer.Execute();

    // Put back right after the turn and before the first assertion: an assertion that fails leaves
    // the function, and the loader registered for the whole program would then be a destroyed
    // local.
    SetDocExporters(previousExporters);
    SetDocLoader(previousLoader);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(orders.loaded, QStringList{QStringLiteral("pacs.xml")});
    const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    // The archive is the order's attachment, renamed after the order's file when it was signed.
    EXPECT_EQ(Count(QStringLiteral("doc_file df join files f on f.file_id = df.file_id where df.doc_id = %1 "
                                   "and f.file_type = 'XML_ADD' and f.file_sign is not null")
                        .arg(docId)),
              1);
    // The list fields were filled once, and for this document only.
    EXPECT_EQ(listFields.filled, QList<int>{docId});
    ASSERT_EQ(channel->handed.size(), 1) << "the order is sent in the turn";
    EXPECT_NE(Status(docId), QStringLiteral("EDIT"));
    // Renaming the attachment in the database does not touch the folder, which reaches SENT with
    // the names it came with.
    EXPECT_EQ(Names(Sent(QStringLiteral("iso"))), QStringList({QStringLiteral("pacs.xml"), QStringLiteral("pacs.zip")}));
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("iso"))));
}

TEST_F(AutoImportTurnTest, ThirtyWaitingFoldersAreRead25ThenFive)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Every folder here is a bad one, so stopping at the first error would end the turn after one
    // folder instead of 25.
    importer.SetStopOnError(false);
    // The parameter is no number on purpose: the turn falls back to 25 and, as checked below,
    // writes that value back.
    ParamStore()->SetPBNS(QStringLiteral("AUTOIE_READ_DOC_COUNT"), QStringLiteral("many"));
    // Two digits with a leading zero, f00 to f29, give thirty names of equal length.
    for (int i = 0; i < 30; ++i)
        BadFolder(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));

    importer.Execute();

    EXPECT_EQ(Names(root.file(QStringLiteral("ERRORS"))).size(), 25);
    EXPECT_EQ(Names(root.file(QStringLiteral("OUTBOX"))).size(), 5);
    // 30 waiting less the 25 read leaves 5, so the importer must not report an empty queue yet.
    EXPECT_FALSE(importer.EmptyDocQueue());
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("AUTOIE_READ_DOC_COUNT")), QStringLiteral("25"));

    importer.Execute();

    EXPECT_EQ(Names(root.file(QStringLiteral("ERRORS"))).size(), 30);
    EXPECT_TRUE(Names(root.file(QStringLiteral("OUTBOX"))).isEmpty());
    // The second turn reads 5, fewer than the 25 it may, and so knows that nothing is left.
    EXPECT_TRUE(importer.EmptyDocQueue());
}

TEST_F(AutoImportTurnTest, StopOnErrorEndsTheScanAfterTheFirstFailedFolder)
{
    if (IsSkipped())
        GTEST_SKIP();
    // The letters a, b and c fix the order of the scan, on which this test depends.
    LetterFolder(QStringLiteral("a-good"));
    BadFolder(QStringLiteral("b-bad"));
    BadFolder(QStringLiteral("c-bad"));
    importer.SetStopOnError(true);

    importer.Execute();

    // The error comes after a-good was taken over and does not hold back its sending.
    EXPECT_EQ(channel->handed.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(Sent(QStringLiteral("a-good/doc.txt"))));
    EXPECT_TRUE(QFileInfo::exists(Errors(QStringLiteral("b-bad/note.txt"))));
    // The folder behind the failed one was not looked at and waits for a later turn.
    EXPECT_TRUE(QFileInfo::exists(Outbox(QStringLiteral("c-bad/note.txt"))));
}

TEST_F(AutoImportTurnTest, AHeldImportSemaphoreTouchesNoFolderButTheSendTurnStillSends)
{
    if (IsSkipped())
        GTEST_SKIP();
    LetterFolder(QStringLiteral("d1"));
    // An order already waiting in SEND when the turn begins, so it needs no folder to be read.
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("c1.xml"));
    // The participant's program holds the lock (its own open of the file).
    const QString lockFile = root.write(QStringLiteral("SemaphoreImport.lck"), QByteArray());
    // A second open gives a lock of its own, so the importer meets it as it would another
    // program's although both run in this process.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    importer.Execute();

    ::close(fd);
    // The semaphore guards the reading of OUTBOX only; documents that already wait for sending go
    // out regardless.
    EXPECT_NE(Status(order), QStringLiteral("SEND"));
    EXPECT_EQ(channel->handed.size(), 1);
    // The exact list, hidden files included, shows that not even a marker was written into the
    // folder.
    EXPECT_EQ(Names(Outbox(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("SENT/d1"))));
    // Whether the send turn reports its order is left open; reading d1 as well could not hide
    // here, since the folder checks above would fail.
    EXPECT_TRUE(processed.isEmpty() || processed == QList<int>({1}));
}

// A turn stopped right after a document's commit leaves the sub-folder with
// its marker; one stopped before the commit leaves the marker of a document
// that never was. The next turn finishes the first and reads the second anew.
TEST_F(AutoImportTurnTest, AFolderLeftByAStoppedTurnIsFinishedOrReadAnew)
{
    if (IsSkipped())
        GTEST_SKIP();
    LetterFolder(QStringLiteral("d1"));
    // A complete turn first, because the state of a stopped one needs the id of a document that
    // really was committed.
    importer.Execute();
    const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    ASSERT_EQ(channel->handed.size(), 1);
    const int documents = Count(QStringLiteral("documents"));
    // Committed and marked, its files not yet in SENT: as a kill after the commit leaves it.
    QDir(Sent(QStringLiteral("d1"))).removeRecursively();
    // The SENT folder exists but is empty, which is the state between the commit and the copying
    // of the files.
    QDir().mkpath(Sent(QStringLiteral("d1")));
    LetterFolder(QStringLiteral("d1"));
    // The marker's name carries the document's id and its text the folder name as pg_imports
    // stores it. The next turn can look the id up and so tell a committed document from one that
    // never was.
    root.write(QStringLiteral("OUTBOX/d1/") + TakenOverMarkerName(docId), "d1/");
    // Marked, but its transaction never committed.
    LetterFolder(QStringLiteral("d2"));
    QDir().mkpath(Sent(QStringLiteral("d2")));
    // An id 1000 above the last one belongs to no document, as after a rollback.
    root.write(QStringLiteral("OUTBOX/d2/") + TakenOverMarkerName(docId + 1000), "d2/");

    importer.Execute();

    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("d1"))));
    EXPECT_EQ(Names(Sent(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("d2"))));
    // The count was taken when d1's document already existed, so the one more is d2's.
    EXPECT_EQ(Count(QStringLiteral("documents")), documents + 1) << "only d2 is made again";
    // The first turn handed over d1 and the second one d2; d1's marker led to a document already
    // sent, so only its files were moved.
    EXPECT_EQ(channel->handed.size(), 2);
    const int second = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    EXPECT_EQ(Scalar(QStringLiteral("select folder_name from pg_imports where doc_id = %1").arg(second)).toString(),
              QStringLiteral("d2/"));
    // The empty SENT/d2 left by the stopped turn is used again; it does not push the files into a
    // folder beside it.
    EXPECT_EQ(Names(Sent(QStringLiteral("d2"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
}

// The document is committed before its package goes: a channel that fails
// leaves the sub-folder taken over in OUTBOX, and the next turn sends that
// document once instead of making a second one.
TEST_F(AutoImportTurnTest, AFailingChannelLeavesTheTakenOverFolderAndTheNextTurnSendsItOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    LetterFolder(QStringLiteral("a-first"));
    LetterFolder(QStringLiteral("b-second"));
    int sends = 0;
    // Only the first call throws. The names a-first and b-second decide which folder meets the
    // failure.
    channel->fail = [&sends](const QStringList&) {
        if (++sends == 1)
            throw Exception(QStringLiteral("Канал недоступен"));
    };
    const int before = Count(QStringLiteral("documents"));

    importer.Execute();

    // Both documents are committed, the refused one too: the failure of the channel takes nothing
    // back.
    EXPECT_EQ(Count(QStringLiteral("documents")), before + 2);
    EXPECT_EQ(Count(QStringLiteral("pg_imports")), 2);
    // The channel records a package before it fails, so the refused attempt counts as well.
    EXPECT_EQ(channel->handed.size(), 2) << "the refused attempt and b-second";
    // Not yet sent, so the folder stays in OUTBOX and is not taken for a faulty one.
    EXPECT_TRUE(QFileInfo::exists(Outbox(QStringLiteral("a-first/doc.txt"))));
    EXPECT_FALSE(QFileInfo::exists(Errors(QStringLiteral("a-first"))));
    EXPECT_EQ(Names(Sent(QStringLiteral("b-second"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    const QString warnings = systemMessages.texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Документ из папки «a-first» принят, но не отправлен: Канал недоступен")))
        << warnings.toStdString();
    // Only b-second counts as processed; a-first does not until its package has gone.
    EXPECT_EQ(processed, QList<int>({1}));

    importer.Execute();

    EXPECT_EQ(Count(QStringLiteral("documents")), before + 2) << "no second document of a-first";
    // Two from the first turn plus one now. A fourth would mean that b-second had been sent again.
    EXPECT_EQ(channel->handed.size(), 3) << "a-first once more";
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("a-first"))));
    EXPECT_EQ(Names(Sent(QStringLiteral("a-first"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    const int first = Scalar(QStringLiteral("select doc_id from pg_imports where folder_name = 'a-first/'")).toInt();
    EXPECT_NE(Status(first), QStringLiteral("SEND"));
    // The failure of the channel came as a system message and never through the error event, in
    // neither of the two turns.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Another process holding the send is a reason to wait, not an error.
TEST_F(AutoImportTurnTest, WhileAnotherWorkstationSendsTheFolderWaitsForTheNextTurn)
{
    if (IsSkipped())
        GTEST_SKIP();
    LetterFolder(QStringLiteral("d1"));
    // Held by a pointer so that the lock can be given up in the middle of the test. It belongs to
    // another user on another connection, as a lock of the importer's own session would not stand
    // in its way.
    auto other = std::make_unique<OtherWorkstationLock>(Other(), AddUser(QStringLiteral("other")), ltSender);
    ASSERT_TRUE(other->Taken());

    importer.Execute();

    EXPECT_TRUE(channel->handed.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Outbox(QStringLiteral("d1/doc.txt"))));
    EXPECT_FALSE(QFileInfo::exists(Errors(QStringLiteral("d1"))));
    EXPECT_TRUE(systemMessages.texts.join(QLatin1Char('\n')).contains(QStringLiteral("отправка занята другим процессом")));
    // Taken after the first turn, which has already made the document; the second turn must only
    // send it and leave this number unchanged.
    const int documents = Count(QStringLiteral("documents"));

    other.reset();
    importer.Execute();

    EXPECT_EQ(channel->handed.size(), 1);
    EXPECT_EQ(Count(QStringLiteral("documents")), documents);
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("d1"))));
    EXPECT_EQ(Names(Sent(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Turns are kept apart by the database, whatever the semaphore file says.
TEST_F(AutoImportTurnTest, ATurnWhileAnotherRunsTouchesNothing)
{
    if (IsSkipped())
        GTEST_SKIP();
    // With an empty name the semaphore lets everybody pass, so the database lock alone has to keep
    // the turn out.
    GetAutoIEEngine().SetSemaphoreFileName(aetImport, QString());
    LetterFolder(QStringLiteral("d1"));
    QSqlDatabase other = Other();
    // PostgreSQL gives an advisory lock again to the session that already holds it, so the lock
    // must be taken on another connection to be in the importer's way.
    ASSERT_TRUE(Scalar(other, QStringLiteral("select pg_try_advisory_lock(%1, 1)").arg(ImportTurnClassKey)).toBool());
    const int before = Count(QStringLiteral("documents"));

    importer.Execute();

    EXPECT_EQ(Count(QStringLiteral("documents")), before);
    // Not even a marker was written, so the folder is as new for the next turn.
    EXPECT_EQ(Names(Outbox(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
    EXPECT_TRUE(channel->handed.isEmpty());

    // Only the session that took the lock can release it, hence the same connection again.
    Scalar(other, QStringLiteral("select pg_advisory_unlock(%1, 1)").arg(ImportTurnClassKey));
    importer.Execute();

    EXPECT_EQ(Count(QStringLiteral("documents")), before + 1);
    EXPECT_EQ(channel->handed.size(), 1);
}

TEST_F(AutoImportTurnTest, RepositoryFoldersStayInOutboxTurnAfterTurn)
{
    if (IsSkipped())
        GTEST_SKIP();
    importer.SetStopOnError(false);
    // The third part of these names, divided by "#", carries the mark: 01CSV here and xxdbf below,
    // so its letters may be large or small.
    root.write(QStringLiteral("OUTBOX/zip/A#B#01CSV.zip"), "PK");
    root.write(QStringLiteral("OUTBOX/zip-dbf/A#B#xxdbf#C.zip"), "PK");
    // The root element that marks a repository XML is data, so it is read from the database's
    // templates and not written down here.
    const QString repositoryRoot =
        Scalar(QStringLiteral("select xt.xml_template_name from order_descriptors od join xml_templates xt "
                              "on xt.xml_template_id = od.xml_template_id join order_codes oc "
                              "on oc.order_type_id = od.order_type_id where oc.doc_type = '%1' limit 1")
                   .arg(DocTypeToCode(dtRepozit2)))
            .toString()
            .trimmed();
    // A database without such a template has no XML that could count as the repository's, and that
    // part is left out.
    if (!repositoryRoot.isEmpty()) {
        root.write(QStringLiteral("OUTBOX/xml/deal.xml"), "<" + repositoryRoot.toUtf8() + "/>");
        root.write(QStringLiteral("OUTBOX/xml/deal.pdf"), "%PDF");
    }
    // A ZIP whose name has no repository mark is not the repository's.
    root.write(QStringLiteral("OUTBOX/zip-other/A#B#01TXT.zip"), "PK");

    // Two turns, since a folder that is left in place once could still be moved, marked or refused
    // when it is met again.
    for (int turn = 0; turn < 2; ++turn) {
        importer.Execute();
        EXPECT_TRUE(QFileInfo::exists(Outbox(QStringLiteral("zip/A#B#01CSV.zip"))));
        EXPECT_TRUE(QFileInfo::exists(Outbox(QStringLiteral("zip-dbf/A#B#xxdbf#C.zip"))));
        if (!repositoryRoot.isEmpty())
            EXPECT_EQ(Names(Outbox(QStringLiteral("xml"))), QStringList({QStringLiteral("deal.pdf"), QStringLiteral("deal.xml")}));
    }
    // A single entry: zip-other went in the first turn, and the repository's folders did not
    // follow in the second.
    EXPECT_EQ(Names(root.file(QStringLiteral("ERRORS"))), QStringList({QStringLiteral("zip-other")}));
    // Folders left for the repository do not count as waiting, otherwise the queue would never
    // become empty.
    EXPECT_TRUE(importer.EmptyDocQueue());
}

TEST_F(AutoImportTurnTest, FolderNamesReachTheDatabaseAndTheErrorFileAsTheyAre)
{
    if (IsSkipped())
        GTEST_SKIP();
    importer.SetStopOnError(false);
    // An apostrophe would end an SQL string early if the name were put into the statement's text.
    LetterFolder(QStringLiteral("o'brien"));
    // These characters have a meaning in XML but are valid in a folder name, which must be kept as
    // it is.
    BadFolder(QStringLiteral("x<&>"));

    importer.Execute();

    const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
    EXPECT_EQ(Scalar(QStringLiteral("select folder_name from pg_imports where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("o'brien/"));
    EXPECT_TRUE(QFileInfo::exists(Sent(QStringLiteral("o'brien/doc.txt"))));
    // The failure's text is escaped in the error file.
    root.write(QStringLiteral("OUTBOX/y/winf.xml"), "<LETTER/>");
    // The letter of "y" has LETTER as its root, and the text of that failure names the element it
    // misses in angle brackets.
    importer.Execute();
    const QByteArray error = Read(Errors(QStringLiteral("y/error.xml")));
    ASSERT_FALSE(error.isEmpty());
    // 13 is the length of "<description>", so the rest begins with the text itself.
    const QByteArray description = error.mid(error.indexOf("<description>") + 13);
    EXPECT_TRUE(description.endsWith("</description></error>\r\n")) << error.constData();
    // The brackets arrive as &lt; and &gt;, and the closing tag follows directly, so the error
    // file stays well formed.
    EXPECT_TRUE(description.contains("&lt;COVERING_LETTER&gt;</description>")) << error.constData();
    EXPECT_TRUE(QFileInfo::exists(Errors(QStringLiteral("x<&>/note.txt"))));
}

TEST_F(AutoImportTurnTest, GroupSendingMakesOneSentFolderPerCounterpartyOrFailsWithNobody)
{
    if (IsSkipped())
        GTEST_SKIP();
    importer.SetStopOnError(false);
    // Everyone is excluded first, which makes the number of recipients known: none for the first
    // letter, two for the second.
    Exec(QStringLiteral("update tranzit_contragents set exclude_group_send = 'Y'"));
    const QByteArray letter = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER>"
                              "<RECIPIENT SEND_TO_CONTRAGENTS=\"YES\"/><DOC><ORIGINAL_FILE_NAME>doc.txt"
                              "</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE></DOC></COVERING_LETTER>";
    // Nobody to send to: the letter fails and no document stays in EDIT.
    root.write(QStringLiteral("OUTBOX/nobody/doc.txt"), "transit text");
    root.write(QStringLiteral("OUTBOX/nobody/winf.xml"), letter);
    const int before = Count(QStringLiteral("documents"));

    importer.Execute();

    // Nobody was found, so the attempt must leave no document behind, although the letter itself
    // can be read.
    EXPECT_EQ(Count(QStringLiteral("documents")), before);
    EXPECT_FALSE(QFileInfo::exists(Sent(QStringLiteral("nobody"))));
    EXPECT_TRUE(Read(Errors(QStringLiteral("nobody/error.xml")))
                    .contains(AnsiWithCharacterReferences(
                        QStringLiteral("Не найдено ни одного участника транзита для групповой рассылки"))));

    // Two participants who are not excluded, which has to give two documents from the one letter.
    for (const auto& [id, code] : {std::pair{901, "PART00000001"}, std::pair{902, "PART00000002"}})
        Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, exclude_group_send) "
                            "values ('%1', %2, 'N')")
                 .arg(QLatin1String(code))
                 .arg(id));
    root.write(QStringLiteral("OUTBOX/group/doc.txt"), "transit text");
    root.write(QStringLiteral("OUTBOX/group/winf.xml"), letter);

    importer.Execute();

    // The nobody letter added nothing, so the two more are one for each participant.
    EXPECT_EQ(Count(QStringLiteral("documents")), before + 2);
    EXPECT_EQ(channel->handed.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("group"))));
    // The first document keeps the folder's name and the second gets "-1". In the sorted list
    // group-1/ comes first, as the character code of "-" (0x2D) is below that of "/" (0x2F).
    EXPECT_EQ(Column(QStringLiteral("select folder_name from pg_imports order by folder_name")),
              QStringLiteral("group-1/,group/"));
    // Each SENT folder is complete in itself; the files are not shared out between the two.
    for (const char* folder : {"group", "group-1"})
        EXPECT_EQ(Names(Sent(QLatin1String(folder))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}))
            << folder;
}

// The folder plug-in is loaded once per process: this suite runs alone, with
// the failing variant placed beside the program before the first turn.
class AutoImportPluginTest : public AutoImportTurnTest
{
};

TEST_F(AutoImportPluginTest, AFailingPluginBecomesASystemMessageAndTheTurnGoesOn)
{
    if (IsSkipped())
        GTEST_SKIP();
    TempDir program;
    QDir().mkpath(program.file(QStringLiteral("plugins")));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(PARSEAIE_PLUGIN_FAILS), program.file(QStringLiteral("plugins/ParseAIEFolders.so"))));
    // Set before the first turn, which is when the library is looked for; afterwards a new folder
    // would change nothing.
    SetParseAIEProgramFolder(program.path());
    LetterFolder(QStringLiteral("d1"));

    importer.Execute();
    // The folder is a temporary one, so the setting must not outlive it. The library itself stays
    // loaded, as the next check shows.
    SetParseAIEProgramFolder(QString());

    ASSERT_TRUE(TParseAIEOutbox::Instance().IsLibraryLoaded());
    // The position is needed because texts and types are parallel lists: the type belongs to the
    // text at the same index.
    const qsizetype at = systemMessages.texts.indexOf(QStringLiteral("Папка не разобрана: нет описи"));
    ASSERT_GE(at, 0) << systemMessages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(systemMessages.types[at], smtError);
    // After the plug-in's failure the folder is still read in the ordinary way and its letter
    // sent.
    EXPECT_EQ(channel->handed.size(), 1);
    EXPECT_EQ(Names(Sent(QStringLiteral("d1"))), QStringList({QStringLiteral("doc.txt"), QStringLiteral("winf.xml")}));
}

// ---------------- turns killed at their critical points ----------------

const char kChildRoot_AutoImportTurnTest[] = "ZELT_AUTOIMPORT_CHILD_ROOT";
// The environment is the only way these values reach the child process. A run without the root
// variable is not a child and skips itself.
const char kChildDatabase_AutoImportTurnTest[] = "ZELT_AUTOIMPORT_CHILD_DATABASE";
const char kChildUser_AutoImportTurnTest[] = "ZELT_AUTOIMPORT_CHILD_USER";

// Runs a turn in a second process of this test program and kills it at a named point, then lets
// the importer of this process do the next turn on the same root and database. What the child did
// is seen only through files and rows, since its channel and its lists are its own.
class KilledImportTurn : public AutoImportTurnTest
{
protected:
    // Every file below the folder, as "sub-folder/name: bytes", hidden markers left out.
    static QStringList Contents(const QString& folder)
    {
        // Each line joins folder, file name and bytes, so two equal lists mean that nothing was
        // lost, cut short or renamed. Files lying directly in the folder are not listed.
        QStringList lines;
        const QDir dir(folder);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QString& name : QDir(dir.filePath(sub)).entryList(QDir::Files, QDir::Name))
                if (name != QLatin1String("error.xml"))
                    lines << sub + QLatin1Char('/') + name + QStringLiteral(": ")
                                 + QString::fromUtf8(Read(dir.filePath(sub + QLatin1Char('/') + name)));
        return lines;
    }
    // In a child process: the importer works on the parent's database and
    // root, with the semaphore file given (empty: none).
    void WorkOnTheParentsRoot(const QString& folder, const QString& semaphore)
    {
        // The child's fixture has set up a database of its own; this connection goes to the
        // parent's, and DU is pointed at it below so that the importer works there.
        m_parentConnection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase_AutoImportTurnTest));
        // The parent gives the same name to RunChildStoppedAt, so the two texts must stay equal.
        QSqlQuery(m_parentConnection).exec(QStringLiteral("set application_name = 'zelt_autoimport_child'"));
        m_parentDU = std::make_unique<TDU>(m_parentConnection);
        m_parentDU->CreateDBObjects();
        DU = m_parentDU.get();
        ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser_AutoImportTurnTest));
        TAutoIEEngine& engine = GetAutoIEEngine();
        engine.SetProcessedPath(folder + QStringLiteral("/SENT"));
        engine.SetErrorPath(folder + QStringLiteral("/ERRORS"));
        engine.SetSemaphoreFileName(aetImport, semaphore);
        importer.SetImportPath(folder + QStringLiteral("/OUTBOX"));
        importer.SetActive(true);
    }

    // Runs one turn in a child process on this test's database and root; the
    // child is killed at the point, and its session (holding the turn's lock)
    // is gone when this returns. False when it ended otherwise.
    bool KilledTurn(const char* point, QString& output)
    {
        // The filter names the disabled test that calls WorkOnTheParentsRoot, and the three
        // variables are the ones it reads.
        const TStoppedChild child =
            RunChildStoppedAt(point, QStringLiteral("KilledImportTurn.DISABLED_ChildRunsATurn"),
                              {{QLatin1String(kChildRoot_AutoImportTurnTest), root.path()},
                               {QLatin1String(kChildDatabase_AutoImportTurnTest), database().name()},
                               {QLatin1String(kChildUser_AutoImportTurnTest), QString::number(userId)}},
                              db(), QStringLiteral("zelt_autoimport_child"));
        output = child.output;
        return child.stopped;
    }

    QSqlDatabase m_parentConnection;
    // Declared after the connection it was made from, so it is destroyed before it.
    std::unique_ptr<TDU> m_parentDU;
};

// Runs only as the child of the tests below.
TEST_F(KilledImportTurn, DISABLED_ChildRunsATurn)
{
    const QString folder = qEnvironmentVariable(kChildRoot_AutoImportTurnTest);
    // Without the variable this is a plain run with the disabled tests switched on, where there is
    // no root to work on.
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of a killed import turn";
    WorkOnTheParentsRoot(folder, folder + QStringLiteral("/SemaphoreImport.lck"));
    importer.Execute();
    // Reached only when the point was not met. The child then ends by itself and KilledTurn
    // returns false.
    FAIL() << "the turn should have been killed";
}

TEST_F(KilledImportTurn, NoFileIsLostAndNoCommittedDocumentIsSentAgain)
{
    if (IsSkipped())
        GTEST_SKIP();
    struct Case
    {
        const char* point;
        bool committed; // the document was committed before the kill
        bool sent;      // and its package sent
    };
    // The points in the order a turn passes them. With the kill before the commit, the next turn
    // makes the document and sends it; after the commit it only sends; after the sending it has
    // just the files left to move.
    const Case cases[] = {
        {"autoimport.before-commit", false, false},
        {"autoimport.committed", true, false},
        {"autoimport.sent", true, true},
        {"autoimport.copied-to-sent", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // The database is kept from case to case and only the folders start anew, which is why the
        // numbers below are taken again for each case.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        importer.SetActive(false);
        importer.SetActive(true);
        LetterFolder(QStringLiteral("d1"));
        // The state before the kill, compared later with OUTBOX and, after the second turn, with
        // SENT.
        const QStringList waiting = Contents(root.file(QStringLiteral("OUTBOX")));
        const int documents = Count(QStringLiteral("documents"));
        const int handed = channel->handed.size();

        QString output;
        ASSERT_TRUE(KilledTurn(c.point, output)) << output.toStdString();

        EXPECT_EQ(Count(QStringLiteral("documents")), documents + (c.committed ? 1 : 0));
        // Nothing is lost: the files are whole where they were, or in SENT.
        EXPECT_EQ(Contents(root.file(QStringLiteral("OUTBOX"))), waiting);

        importer.Execute();

        EXPECT_EQ(Count(QStringLiteral("documents")), documents + 1) << "made once";
        // The list belongs to this process and does not see the child's package. For a kill at
        // autoimport.sent it must stay as it was; for one at autoimport.committed it grows by one.
        EXPECT_EQ(channel->handed.size(), handed + (c.sent ? 0 : 1)) << "a sent document is not sent again";
        EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("d1"))));
        // A copy that was already in SENT when the child died is taken up again and not doubled:
        // the same folder name holds the same files.
        EXPECT_EQ(Contents(root.file(QStringLiteral("SENT"))), waiting);
        EXPECT_EQ(Scalar(QStringLiteral("select folder_name from pg_imports where doc_id = (select max(doc_id) from documents)"))
                      .toString(),
                  QStringLiteral("d1/"));
    }

    // A move to ERRORS cut short: every file is whole in OUTBOX or ERRORS and
    // the next turn moves the rest.
    QDir(root.path()).removeRecursively();
    QDir().mkpath(root.path());
    importer.SetActive(false);
    importer.SetActive(true);
    // Two files, so that a kill during the move can fall between them.
    root.write(QStringLiteral("OUTBOX/bad/a.txt"), "first");
    root.write(QStringLiteral("OUTBOX/bad/b.txt"), "second");
    QString output;
    ASSERT_TRUE(KilledTurn("autoimport.moving-to-errors", output)) << output.toStdString();
    // Both places are taken together, as the test does not fix which file had been moved when the
    // child died.
    QStringList both = Contents(root.file(QStringLiteral("OUTBOX"))) + Contents(root.file(QStringLiteral("ERRORS")));
    // Drops the folder, so "bad/a.txt: first" becomes "a.txt: first" and it does not matter on
    // which side the file was found.
    for (QString& line : both)
        line = line.section(QLatin1Char('/'), 1);
    both.sort();
    // Exactly two lines: a file missing on both sides or present on both would change the list.
    EXPECT_EQ(both, QStringList({QStringLiteral("a.txt: first"), QStringLiteral("b.txt: second")}));
    importer.Execute();
    EXPECT_FALSE(QFileInfo::exists(Outbox(QStringLiteral("bad"))));
    QStringList errorsNow = Contents(root.file(QStringLiteral("ERRORS")));
    // The folder name is dropped here too, so the test does not demand that the rest joins the
    // files moved before the kill.
    for (QString& line : errorsNow)
        line = line.section(QLatin1Char('/'), 1);
    errorsNow.sort();
    EXPECT_EQ(errorsNow, QStringList({QStringLiteral("a.txt: first"), QStringLiteral("b.txt: second")}));
}

// ---------------- two processes on one OUTBOX ----------------

const char kRacerSemaphore[] = "ZELT_AUTOIMPORT_RACER_SEMAPHORE";
const char kRacerLog[] = "ZELT_AUTOIMPORT_RACER_LOG";
// The computer name lets two processes of one machine pass for two workstations.
const char kRacerComputer[] = "ZELT_AUTOIMPORT_RACER_COMPUTER";

// Lets two further processes of this program empty one OUTBOX at the same time, while the test
// itself runs no turn. The folders, the tables and a common log of handed packages then show
// whether a folder was taken twice.
class RacingImportTurns : public KilledImportTurn
{
protected:
    // Starts a process of the workstation named that runs turns on the root
    // until OUTBOX is empty, with the semaphore file given (empty: none); it
    // appends every package it hands over to the log.
    std::unique_ptr<QProcess> StartRacer(const QString& semaphore, const QString& log, const QString& computer)
    {
        auto child = std::make_unique<QProcess>();
        // The variables are added to the inherited environment, so that the child still finds what
        // this process was started with.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildRoot_AutoImportTurnTest), root.path());
        environment.insert(QLatin1String(kChildDatabase_AutoImportTurnTest), database().name());
        environment.insert(QLatin1String(kChildUser_AutoImportTurnTest), QString::number(userId));
        environment.insert(QLatin1String(kRacerSemaphore), semaphore);
        environment.insert(QLatin1String(kRacerLog), log);
        environment.insert(QLatin1String(kRacerComputer), computer);
        child->setProcessEnvironment(environment);
        // Merged, so that the text shown for a failed child holds both of its output streams.
        child->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program again; the filter leaves it only the disabled test below, which
        // needs the second switch to run at all.
        child->start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                     {QStringLiteral("--gtest_filter=RacingImportTurns.DISABLED_ChildRunsTurnsUntilOutboxIsEmpty"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        return child;
    }
};

// Runs only as the child of the test below.
TEST_F(RacingImportTurns, DISABLED_ChildRunsTurnsUntilOutboxIsEmpty)
{
    const QString folder = qEnvironmentVariable(kChildRoot_AutoImportTurnTest);
    if (folder.isEmpty())
        GTEST_SKIP() << "a racing import process";
    WorkOnTheParentsRoot(folder, qEnvironmentVariable(kRacerSemaphore));
    // Written after the switch to the parent's database, and separately in each process, so the
    // two can claim different names.
    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), qEnvironmentVariable(kRacerComputer));
    const QString log = qEnvironmentVariable(kRacerLog);
    // The hook for failures is used as a recorder: it never throws, so each package goes through,
    // and its file names are appended to the log both processes share.
    channel->fail = [log](const QStringList& files) {
        QFile out(log);
        ASSERT_TRUE(out.open(QIODevice::Append));
        for (const QString& file : files)
            out.write(QFileInfo(file).fileName().toUtf8() + '\n');
    };
    // A turn the other process holds is left for the next one: try again a moment later.
    QElapsedTimer waited;
    waited.start();
    // The limit of 120 seconds is half of what the parent waits, so a stuck child ends by itself
    // and can report why.
    while (!Names(folder + QStringLiteral("/OUTBOX")).isEmpty() && waited.elapsed() < 120000) {
        importer.Execute();
        QThread::msleep(50);
    }
    // Tells an OUTBOX that was emptied from a loop that ran into its time limit.
    EXPECT_TRUE(Names(folder + QStringLiteral("/OUTBOX")).isEmpty());
}

TEST_F(RacingImportTurns, TwoProcessesOnOneOutboxMakeEachFolderOneDocumentSentOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Three arrangements of the semaphore, each with one computer name and with two. Where there
    // is no semaphore, or each process has its own, the file cannot keep the turns apart and the
    // database has to.
    const struct
    {
        const char* name;
        const char* first;
        const char* second;
        const char* firstComputer;
        const char* secondComputer;
    } cases[] = {{"one semaphore", "Semaphore.lck", "Semaphore.lck", "PC-ONE", "PC-ONE"},
                 {"no semaphore", "", "", "PC-ONE", "PC-ONE"},
                 {"different semaphores", "SemaphoreA.lck", "SemaphoreB.lck", "PC-ONE", "PC-ONE"},
                 {"two workstations, one semaphore", "Semaphore.lck", "Semaphore.lck", "PC-ONE", "PC-TWO"},
                 {"two workstations, no semaphore", "", "", "PC-ONE", "PC-TWO"},
                 {"two workstations, different semaphores", "SemaphoreA.lck", "SemaphoreB.lck", "PC-ONE", "PC-TWO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        QDir().mkpath(root.file(QStringLiteral("OUTBOX")));
        QStringList expected;
        for (int i = 0; i < 20; ++i) {
            // The names f00 to f19 are already in the order in which Names() lists SENT, so the
            // list can be compared as it is.
            expected << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
            LetterFolder(expected.last());
        }
        // The cases share one database, so by the second one 20 more documents are already there.
        const int documents = Count(QStringLiteral("documents"));
        const int imports = Count(QStringLiteral("pg_imports"));
        // An empty name must stay empty to mean "no semaphore"; joined with the root it would
        // become the path of a folder.
        const auto semaphore = [&](const char* name) {
            return *name ? root.file(QString::fromLatin1(name)) : QString();
        };
        // Beside OUTBOX and not in it, and removed with the root, so each case starts without old
        // lines.
        const QString log = root.file(QStringLiteral("handed.log"));

        auto first = StartRacer(semaphore(c.first), log, QLatin1String(c.firstComputer));
        auto second = StartRacer(semaphore(c.second), log, QLatin1String(c.secondComputer));
        // Both are started before either is waited for, otherwise the turns would never meet.
        for (QProcess* child : {first.get(), second.get()}) {
            ASSERT_TRUE(child->waitForFinished(240000));
            EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
        }

        // 20 for both processes together; a folder read by both would make it 21 or more.
        EXPECT_EQ(Count(QStringLiteral("documents")), documents + 20);
        EXPECT_EQ(Count(QStringLiteral("pg_imports")), imports + 20);
        QStringList handed = QString::fromUtf8(Read(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for each package, so a document sent by both processes would show here even if
        // its row and folder existed once.
        EXPECT_EQ(handed.size(), 20) << handed.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Names(root.file(QStringLiteral("SENT"))), expected) << "one SENT folder each, none twice";
        // A folder that vanished under a process because the other one had moved it must not be
        // counted as a faulty one.
        EXPECT_TRUE(Names(root.file(QStringLiteral("ERRORS"))).isEmpty());
        EXPECT_TRUE(Names(root.file(QStringLiteral("OUTBOX"))).isEmpty());
    }
}

} // namespace
