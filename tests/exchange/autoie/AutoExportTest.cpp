// The receiving exchanger of the automatic export/import: the receive turn,
// the export semaphore, and the hand-over of what pg_exports queues to INBOX,
// REPORTS and SENT, each file put in place whole.
#include "../ReceiveTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/files/FileUtils.h"
#include "core/Singleton.h"
#include "core/settings/ParamStores.h"
#include "documents/checks/RegistrarDocErrorList.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/RegistrarDocErrors.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/autoie/AutoExport.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/OrderReport.h"
#include "exchange/autoie/ParseAIEModule.h"
#include "exchange/background/OnlineMonitor.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QFile>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Keeps the beep argument of every start, so a test can compare the whole list: a turn ended by a
// failure gives exactly {false}, and a report without a note folder gives an empty list. Stops are
// not recorded.
class TRecordingFlasher final : public IAppFlasher
{
public:
    void StartAppFlasher(bool beep) override { starts << beep; }
    void StopAppFlasher() override {}
    QList<bool> starts;
};

// The check results' writer as the program installs it, over the stored results.
class TStoredDocErrors final : public IRegistrarDocErrors
{
public:
    // The id is that of a transit version, not of the document, so results have to be stored under
    // GetCurrentTranzitDocId to be found here. The recipient's own error, when there is one, goes
    // in after the loaded results, and the returned count includes it. Nothing is saved back by
    // this method.
    int WriteTo(int tranzitDocId, const QString& recipientError, TXMLDocHelper& xml, _xmlNode* parent) override
    {
        TRegistrarDocErrors errors;
        errors.LoadFromDatabase(tranzitDocId);
        if (!recipientError.isEmpty())
            errors.Add(recipientError, rdeError, ctRecepient);
        errors.WriteTo(xml, parent);
        return errors.Count();
    }
};

// One exchanger over a private folder tree, database and channel. A test queues rows with Queue,
// runs a turn with exporter.Execute() and then compares folders, row statuses and the collected
// log and error texts. The engine, the channel collection, the flasher, the error writer and the
// stage point outlive the fixture, so whatever SetUp installs in them TearDown has to take out.
class AutoExportTurn : public ReceiveRunTest
{
protected:
    void SetUp() override
    {
        ReceiveRunTest::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that method, so it has
        // to be checked here. Returning early leaves channel null, which tells TearDown that
        // nothing was installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The root ends with a delimiter, so the folder paths below are made by plain
        // concatenation.
        root = AddPathDelimiter(work.file(QStringLiteral("aie")));
        inbox = root + QStringLiteral("INBOX/");
        sent = root + QStringLiteral("SENT/");
        reportsFolder = root + QStringLiteral("REPORTS/");
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"), root);
        TAutoIEEngine& engine = GetAutoIEEngine();
        engine.SetProcessedPath(sent);
        engine.SetErrorPath(root + QStringLiteral("ERRORS"));
        // The lock file lies in this test's own root, so turns of other tests do not compete for
        // it. The test of a held semaphore locks this same file by its path.
        engine.SetSemaphoreFileName(aetExport, root + QStringLiteral("SemaphoreExport.lck"));
        // A pause that returns at once, so that whatever waits through the engine costs the tests
        // no time.
        engine.SetPause([](int) {});
        auto owned = std::make_unique<TTestChannel>(TZeltTransportType::ttDir);
        // The collection takes ownership on the next line. The raw pointer is kept for adding
        // messages and is valid only until the channel is unregistered.
        channel = owned.get();
        TReceiverCollection::Instance().Register(std::move(owned));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        // The flasher and the error writer are members of this fixture and die with it, so the
        // previous ones are kept to be put back.
        m_previousFlasher = SetAppFlasher(&flasher);
        m_previousErrors = SetRegistrarDocErrors(&docErrors);
        // The path comes before the activation, because changing it to another one makes the
        // exchanger inactive. The channel has to be registered by now as well: activation without
        // one throws.
        exporter.SetExportPath(inbox);
        exporter.SetActive(true);
        exporter.Events().OnLog = [this](TExchangeReporter*, const QString& text) { logs << text; };
        exporter.Events().OnError = [this](TExchangeReporter*, const QString& text) { errors << text; };
    }

    void TearDown() override
    {
        // Non-null only when SetUp got past its early return, so nothing is restored that was not
        // replaced.
        if (channel) {
            TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);
            SetAppFlasher(m_previousFlasher);
            SetRegistrarDocErrors(m_previousErrors);
            GetAutoIEEngine().SetSemaphoreFileName(aetExport, QString());
            GetAutoIEEngine().SetPause(nullptr);
        }
        // The stage point is static and the tests' hooks capture their locals by reference. Left
        // in place, a hook would be called in a later test with references to variables that are
        // gone.
        TAutoExport::SetStagePoint(nullptr);
        ReceiveRunTest::TearDown();
    }

    // Adds a waiting row (status 'A'). A file id of 0 is written as null: only the receipts name a
    // stored file, while documents and reports are found through their doc_id.
    void Queue(int docId, const QString& mesType, int fileId = 0)
    {
        ExecParamSQL(QStringLiteral("insert into pg_exports (doc_id, mes_type, file_id, status) values (:P0, :P1, "
                                    ":P2, 'A')"),
                     {docId, mesType, fileId == 0 ? QVariant() : QVariant(fileId)});
    }
    // 'A' is a row still waiting, 'D' one that is done with. The message type is part of the key
    // because one document can have several rows, as the one with both REC_ACK and KVB_ACK has.
    QString ExportStatus(int docId, const QString& mesType)
    {
        return Scalar(QStringLiteral("select status from pg_exports where doc_id = %1 and mes_type = '%2'")
                          .arg(docId)
                          .arg(mesType))
            .toString();
    }
    // A stored file of the text, with its signature when asked; not linked to any document.
    int StoreFile(const QString& name, const QByteArray& body, bool sign)
    {
        // The signature has to be made before AddToFiles, which is told to take it along. Both
        // disk files are then removed, so content found in an export folder later can only come
        // from the stored copy.
        const QString path = work.write(QStringLiteral("store/") + name, body);
        if (sign)
            cryptoPort.SignFile(path, false);
        const int fileId = AddToFiles(path, QStringLiteral("XML"), sign, true);
        QFile::remove(path);
        QFile::remove(SignFileName(path));
        return fileId;
    }
    // A received transit document whose current version came in a package of the files.
    int ReceivedTranzit(const QList<QPair<QString, QByteArray>>& files)
    {
        // Builds the links the export follows: the document's current version, its files, and the
        // package that holds them all.
        const int docId = MakeTranzit(QStringLiteral("RECEIVED"), 57, QStringLiteral("REG000000001"));
        // The insert returns the new key itself, so no second query is needed to find the package.
        const int packageId =
            GetParamValue(QStringLiteral("insert into imp_packages (import_id) values (null) returning package_id"), {})
                .toInt();
        bool first = true;
        for (const auto& [name, body] : files) {
            const int fileId = StoreFile(name, body, false);
            ExecParamSQL(QStringLiteral("insert into imp_files (package_id, file_id) values (:P0, :P1)"),
                         {packageId, fileId});
            // Only the first file is linked to the version itself, the others just to the package.
            // With letter.xml and scan.pdf, the version knows letter.xml alone, so scan.pdf
            // reaches the export folder only if the export goes on from the version to its
            // package.
            if (first)
                ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) "
                                            "values (:P0, :P1, 'N')"),
                             {GetCurrentTranzitDocId(docId), fileId});
            first = false;
        }
        return docId;
    }
    // Stores one error of the recipient's kind under the current version, the id by which
    // TStoredDocErrors loads it. To count for a turn it has to be stored before Execute.
    void RecordCheckingResult(int docId, const QString& text)
    {
        TRegistrarDocErrors results;
        results.Add(text, rdeError, ctRecepient);
        results.SaveToDatabase(GetCurrentTranzitDocId(docId));
    }
    // Every staging folder below the root.
    QStringList StagedLeftovers() const
    {
        // Hidden entries are asked for because the staging names begin with a dot. Any entry with
        // the prefix counts, a link included, but the iterator does not go into linked folders.
        QStringList left;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().startsWith(QStringLiteral(".zelt-part-")))
                left << path;
        }
        return left;
    }
    static QByteArray Read(const QString& path)
    {
        // A missing file reads as empty, the same as an empty one. Tests that need to know a file
        // is absent ask for its existence instead.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // All four end with a slash.
    QString root, inbox, sent, reportsFolder;
    // Not owned: it points into the receiver collection. It also serves as the mark that SetUp was
    // completed.
    TTestChannel* channel = nullptr;
    TRecordingFlasher flasher;
    TStoredDocErrors docErrors;
    TAutoExport exporter;
    // Both lists grow over all turns of a test. A test that looks at the errors of a later turn
    // clears them first, and one that looks at the log of a single turn cuts it out.
    QStringList logs;
    QStringList errors;

private:
    IAppFlasher* m_previousFlasher = nullptr;
    IRegistrarDocErrors* m_previousErrors = nullptr;
};

// The same document is handed over three times and each earlier folder is left alone. For a
// document with id 41 the folders are 41, 41-1 and 41-2, each with both files.
TEST_F(AutoExportTurn, AReceivedDocumentGoesToItsOwnFolderMadeUniqueEachTime)
{
    const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"},
                                     {QStringLiteral("scan.pdf"), "%PDF-1.4 scan"}});
    Queue(doc, QStringLiteral("DOC"));
    const QString id = QString::number(doc);

    for (const QString& expected : {id, id + QStringLiteral("-1"), id + QStringLiteral("-2")}) {
        SCOPED_TRACE(expected.toStdString());
        // Sets the row finished in the previous pass back to waiting; otherwise the second turn
        // would have nothing to hand over.
        ExecParamSQL(QStringLiteral("update pg_exports set status = 'A'"), {});
        exporter.Execute();

        EXPECT_EQ(FilesIn(inbox + expected), QStringList({QStringLiteral("letter.xml"), QStringLiteral("scan.pdf")}));
        EXPECT_EQ(Read(inbox + expected + QStringLiteral("/letter.xml")), QByteArray("<LETTER/>"));
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(StagedLeftovers().isEmpty());
    EXPECT_FALSE(GetAutoIEEngine().SemaphoreHeld(aetExport));
    // Cuts the log of the first of the three turns: everything up to and including its end line.
    // Without an end line indexOf gives -1, the cut is empty and the comparison fails.
    const QStringList turn = logs.mid(0, logs.indexOf(QStringLiteral("TAutoExport.ExecuteEx: end")) + 1);
    // The order is the point here: the receive part runs before the queue is read, and the row is
    // marked only after the copying.
    EXPECT_EQ(turn, QStringList({QStringLiteral("TAutoExport.ExecuteEx: begin"),
                                 QStringLiteral("ReceiveDocs: ProcessedPackagesCount=0"),
                                 QStringLiteral("Prepare process: PackagesCount=1"),
                                 QStringLiteral("Begin process doc, doc_id=%1, MesType=DOC").arg(doc),
                                 QStringLiteral("Copying document to %1%2/").arg(inbox, id),
                                 QStringLiteral("Mark package processed"),
                                 QStringLiteral("TAutoExport.ExecuteEx: end")}));
}

// Stored results add Error.XML to the folder, or with the skip setting hold the whole document
// back. A row held back is still finished ('D'), so later turns do not pick it up again.
TEST_F(AutoExportTurn, CheckingResultsComeAsErrorXmlOrKeepTheDocumentBackWhenAsked)
{
    struct Case {
        bool skip;
        bool results;
        QStringList files; // empty: no folder at all
    };
    // All four combinations. The last shows that the skip setting by itself holds nothing back:
    // without results the document is handed over as usual.
    const Case cases[] = {
        {false, true, {QStringLiteral("Error.XML"), QStringLiteral("letter.xml")}},
        {false, false, {QStringLiteral("letter.xml")}},
        {true, true, {}},
        {true, false, {QStringLiteral("letter.xml")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << " results " << c.results);
        // A new document for each case, so its folder bears the plain id and the folders of
        // earlier cases do not matter.
        const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
        if (c.results)
            RecordCheckingResult(doc, QStringLiteral("Не найден лицевой счёт"));
        Queue(doc, QStringLiteral("DOC"));
        exporter.SetSkipMessagesWithError(c.skip);

        exporter.Execute();

        const QString folder = inbox + QString::number(doc);
        // Checked apart from the file list, because a folder that was made and left empty would
        // give an empty list too.
        EXPECT_EQ(QDir(folder).exists(), !c.files.isEmpty());
        EXPECT_EQ(FilesIn(folder), c.files);
        if (c.files.contains(QStringLiteral("Error.XML")))
            EXPECT_TRUE(QString::fromLocal8Bit(Read(folder + QStringLiteral("/Error.XML"))).contains(u"description"));
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
    }
}

// Three files are stored for the document, and only the two of the REPOZIT_FILE kind are expected.
// deal.pdf is signed and brings deal.sgn; deal.xml has the same base name but no signature, so
// there is just one .sgn.
TEST_F(AutoExportTurn, ARepositoryDocumentBringsItsAttachmentsWithTheirSignatures)
{
    const int doc = MakeDocument(dtRepozit2, QStringLiteral("RECEIVED"));
    StoreDocFile(doc, QStringLiteral("REPOZIT_FILE"), QStringLiteral("PDF"), QStringLiteral("deal.pdf"),
                 "%PDF-1.4 deal", true);
    StoreDocFile(doc, QStringLiteral("REPOZIT_FILE"), QStringLiteral("XML"), QStringLiteral("deal.xml"), "<deal/>",
                 false);
    // A file of another kind on the same document, which must stay out of the folder.
    StoreDocFile(doc, QStringLiteral("ORDER_XML"), QStringLiteral("XML"), QStringLiteral("other.xml"), "<x/>", false);
    Queue(doc, QStringLiteral("DOC"));

    exporter.Execute();

    const QString folder = inbox + QString::number(doc);
    EXPECT_EQ(FilesIn(folder),
              QStringList({QStringLiteral("deal.pdf"), QStringLiteral("deal.sgn"), QStringLiteral("deal.xml")}));
    // Unpacked as the participant's program reads them.
    EXPECT_EQ(Read(folder + QStringLiteral("/deal.xml")), QByteArray("<deal/>"));
}

// A stored name with a path in it counts as a failure of that document: one error, no folder, no
// staging left, and the row keeps waiting.
TEST_F(AutoExportTurn, AnAttachmentNamedOutsideTheFolderIsRefusedAndNothingIsPutInPlace)
{
    const int doc = MakeDocument(dtRepozit2, QStringLiteral("RECEIVED"));
    const int evil = StoreDocFile(doc, QStringLiteral("REPOZIT_FILE"), QStringLiteral("PDF"), QStringLiteral("deal.pdf"),
                                  "%PDF-1.4 deal", false);
    // The name is changed in the table after storing, since the file first had to be stored under
    // an ordinary name.
    ExecParamSQL(QStringLiteral("update files set file_name = '../../escaped.pdf' where file_id = :P0"), {evil});
    Queue(doc, QStringLiteral("DOC"));

    exporter.Execute();

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Ошибка при выгрузке документа: ("))) << errors[0].toStdString();
    // Seen from INBOX/<id>/, the first '..' leads to INBOX and the second to the root, so this is
    // where the name would lead. The next check covers a name resolved one level less.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("escaped.pdf")));
    EXPECT_FALSE(QFile::exists(inbox + QStringLiteral("escaped.pdf")));
    EXPECT_FALSE(QDir(inbox + QString::number(doc)).exists());
    EXPECT_TRUE(StagedLeftovers().isEmpty());
    EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("A"));
}

// The soft limit on the size of a file the process writes, for a turn; a
// write beyond it fails (EFBIG) as on a full disk.
class TFileSizeLimit
{
public:
    // Lowers the limit for the whole process, not for one file or thread, so an object of this
    // class should live no longer than the turn it is meant for.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Has to come before the limit is lowered: the default action of SIGXFSZ ends the process.
        // With the signal ignored, the write call returns an error that the export can report.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is changed. A process may raise it again up to the hard one, which
        // is what lets the destructor restore it without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        // The old handling returns only after the limit is back, so no write in between can meet
        // the low limit with the default action.
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

// A document whose files cannot all be written leaves INBOX as it was and its
// row waiting: the rows after it are handed over in the same turn, and it is
// handed over whole in the next.
TEST_F(AutoExportTurn, AFailedWriteLeavesInboxAsItWasAndTheRowForTheNextTurn)
{
    // 8 + 262144 + 9 = 262161 bytes, well over the 65536 allowed during the limited turn. scan.pdf
    // and note.xml are a few bytes long, so letter.xml is the only one of the test's files that
    // hits the limit.
    const QByteArray large = "<LETTER>" + QByteArray(256 * 1024, 'x') + "</LETTER>";
    const struct
    {
        const char* name;
        bool limitSize; // else the putting in place fails
    } cases[] = {{"a file cannot be written whole", true}, {"the folder cannot be put in place", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // INBOX starts empty in each case, because its whole content is compared below and the
        // folders of the previous case would show up there.
        QDir(inbox).removeRecursively();
        QDir().mkpath(inbox);
        errors.clear();
        const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), large}, {QStringLiteral("scan.pdf"), "%PDF"}});
        const int later = ReceivedTranzit({{QStringLiteral("note.xml"), "<NOTE/>"}});
        Queue(doc, QStringLiteral("DOC"));
        Queue(later, QStringLiteral("DOC"));
        // Lets the hook throw only once. The document queued second passes the same point in the
        // same turn and has to get through.
        bool failed = false;
        if (!c.limitSize)
            TAutoExport::SetStagePoint([&](const QString& point) {
                // This point comes when the files are staged but the folder is not yet under its
                // final name, so throwing here stands for a failed move into place.
                if (point == QLatin1String("document") && !failed) {
                    failed = true;
                    throw Exception(QStringLiteral("the folder cannot be put in place"));
                }
            });
        {
            // The block ends the limit right after the turn. The second turn has to write the full
            // 256 KB letter and must not meet it.
            std::optional<TFileSizeLimit> limit;
            if (c.limitSize)
                limit.emplace(64 * 1024);
            exporter.Execute();
        }
        // The hook refers to failed, a variable of this pass, and the turn below should run
        // without it.
        TAutoExport::SetStagePoint(nullptr);

        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Ошибка при выгрузке документа: ("))) << errors[0].toStdString();
        // Hidden entries are listed as well, so a staging folder left behind would break the
        // equality, not just a half-filled document folder.
        EXPECT_EQ(QDir(inbox).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::number(later)});
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("A"));
        EXPECT_EQ(ExportStatus(later, QStringLiteral("DOC")), QStringLiteral("D"));
        EXPECT_TRUE(StagedLeftovers().isEmpty()) << StagedLeftovers().join(' ').toStdString();
        EXPECT_FALSE(GetAutoIEEngine().SemaphoreHeld(aetExport));

        errors.clear();
        exporter.Execute();

        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(Read(inbox + QString::number(doc) + QStringLiteral("/letter.xml")), large);
        EXPECT_EQ(FilesIn(inbox + QString::number(doc)), QStringList({QStringLiteral("letter.xml"), QStringLiteral("scan.pdf")}));
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
        // The row of the later document was finished in the first turn. Handing it over again
        // would have made a second folder with the -1 suffix.
        EXPECT_FALSE(QDir(inbox + QString::number(later) + QStringLiteral("-1")).exists());
    }
}

// A report about an order taken from OUTBOX: its file (with signature) to
// REPORTS, and a section of the order's note in SENT.
class AutoExportReports : public AutoExportTurn
{
protected:
    // An order that came through OUTBOX from the named folder and a report about it.
    int ReportAbout(int order, const QString& fileName)
    {
        // Makes a received report, links it to the order through the reports table and queues it.
        // Its file is always signed, so both an .xml and a .sgn are expected in REPORTS. Returns
        // the report's id, under which its row waits.
        const int report = MakeDocument(dtReport, QStringLiteral("RECEIVED"));
        ExecParamSQL(QStringLiteral("insert into reports (doc_id, order_doc_id) values (:P0, :P1)"), {report, order});
        StoreDocFile(report, QStringLiteral("REPORT"), QStringLiteral("XML"), fileName, "<REPORT/>", true);
        Queue(report, QStringLiteral("REPORT"));
        return report;
    }
    int OutboxOrder(const QString& folderName)
    {
        // The pg_imports row is what marks an order as taken from OUTBOX, and folder_name is the
        // name of its folder below SENT. The folder itself is not made here: a test makes it or
        // leaves it missing on purpose.
        const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("order.xml"));
        ExecParamSQL(QStringLiteral("insert into pg_imports (doc_id, folder_name) values (:P0, :P1)"),
                     {order, folderName});
        return order;
    }
    void MakeReports(const QString& value)
    {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("MAKEAUTOREPORTS"), value);
    }
};

TEST_F(AutoExportReports, WithoutTheSettingAReportIsOnlyMarkedDone)
{
    const int order = OutboxOrder(QStringLiteral("ord1"));
    // The order's folder is there, so the missing note can only come from the setting and not from
    // a missing place to write it.
    QDir().mkpath(sent + QStringLiteral("ord1"));
    const int report = ReportAbout(order, QStringLiteral("rep_0001.xml"));
    MakeReports(QStringLiteral("NO"));

    exporter.Execute();

    EXPECT_EQ(ExportStatus(report, QStringLiteral("REPORT")), QStringLiteral("D"));
    EXPECT_FALSE(QDir(reportsFolder).exists());
    EXPECT_FALSE(QFile::exists(sent + QStringLiteral("ord1/toreport.xml")));
}

// The two reports go out in separate turns, so the second finds a note already written and has to
// add to it. A note simply written anew would hold one section instead of two.
TEST_F(AutoExportReports, AReportAboutAnOutboxOrderAddsASectionToItsNote)
{
    const int order = OutboxOrder(QStringLiteral("ord1"));
    QDir().mkpath(sent + QStringLiteral("ord1"));
    MakeReports(QStringLiteral("YES"));
    const int first = ReportAbout(order, QStringLiteral("rep_0001.xml"));
    exporter.Execute();
    const int second = ReportAbout(order, QStringLiteral("rep_0002.xml"));
    exporter.Execute();

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Each report gets a folder named after its file without the extension: rep_0001.xml goes to
    // REPORTS/rep_0001/.
    for (const QString& name : {QStringLiteral("rep_0001"), QStringLiteral("rep_0002")})
        EXPECT_EQ(FilesIn(reportsFolder + name), QStringList({name + QStringLiteral(".sgn"), name + ".xml"}));
    EXPECT_EQ(ExportStatus(first, QStringLiteral("REPORT")), QStringLiteral("D"));
    EXPECT_EQ(ExportStatus(second, QStringLiteral("REPORT")), QStringLiteral("D"));
    const auto note = TOrderReport::LoadFromXmlFile(sent + QStringLiteral("ord1/toreport.xml"));
    // An assertion that stops the test, since the items 0 and 1 are read next.
    ASSERT_EQ(note->Reports().Count(), 2);
    EXPECT_EQ(note->Reports().Items(0).Path, reportsFolder + QStringLiteral("rep_0001/rep_0001.xml"));
    EXPECT_EQ(note->Reports().Items(1).Path, reportsFolder + QStringLiteral("rep_0002/rep_0002.xml"));
    // The section carries the status of the order, not of the report.
    EXPECT_EQ(note->Reports().Items(1).OrderStatus, GetDocStatus(order));
    EXPECT_TRUE(StagedLeftovers().isEmpty());
}

// Two ways to get no note. An order without a pg_imports row is passed over silently; one whose
// folder is gone gives an error text. In both cases the report itself still reaches REPORTS.
TEST_F(AutoExportReports, AReportAboutAnotherOrderOrAMissingFolderGetsNoNote)
{
    MakeReports(QStringLiteral("YES"));
    const int notFromOutbox = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("order.xml"));
    ReportAbout(notFromOutbox, QStringLiteral("rep_0003.xml"));
    const int folderGone = OutboxOrder(QStringLiteral("ord9"));
    ReportAbout(folderGone, QStringLiteral("rep_0004.xml"));

    exporter.Execute();

    EXPECT_TRUE(QFile::exists(reportsFolder + QStringLiteral("rep_0003/rep_0003.xml")));
    EXPECT_TRUE(QFile::exists(reportsFolder + QStringLiteral("rep_0004/rep_0004.xml")));
    // Comparing the whole list also shows that the order not taken from OUTBOX caused no message.
    EXPECT_EQ(errors, QStringList({QStringLiteral("Папка с поручением %1ord9/ не найдена").arg(sent)}));
    // The missing folder is reported, not made anew.
    EXPECT_FALSE(QDir(sent + QStringLiteral("ord9")).exists());
    EXPECT_TRUE(flasher.starts.isEmpty());
}

TEST_F(AutoExportReports, ReceiptsGoToTheSentDocumentsFolderByTheirType)
{
    // The final name depends on the message type alone. The receipts are stored as REC_ACK.xml and
    // KVB_ACK.xml, names that must not appear in SENT.
    const struct {
        QString mesType;
        QString name;
        QString sign;
    } cases[] = {
        {QStringLiteral("REC_ACK"), QStringLiteral("Received.xml"), QStringLiteral("Received.sgn")},
        {QStringLiteral("KVB_ACK"), QStringLiteral("ReceivedKVB.xml"), QStringLiteral("ReceivedKVB.sgn")},
    };
    // The folder out7 is not made here, so handing over a receipt makes it when needed, unlike the
    // note of a report, which wants the order's folder to exist.
    const int doc = MakeTranzit(QStringLiteral("SENT"), 57, QStringLiteral("REG000000001"));
    ExecParamSQL(QStringLiteral("insert into pg_imports (doc_id, folder_name) values (:P0, 'out7')"), {doc});
    for (const auto& c : cases)
        Queue(doc, c.mesType, StoreFile(c.mesType + QStringLiteral(".xml"), "<ACK>" + c.mesType.toUtf8() + "</ACK>", true));

    exporter.Execute();

    for (const auto& c : cases) {
        EXPECT_EQ(Read(sent + QStringLiteral("out7/") + c.name), "<ACK>" + c.mesType.toUtf8() + "</ACK>");
        EXPECT_TRUE(QFile::exists(sent + QStringLiteral("out7/") + c.sign));
        EXPECT_EQ(ExportStatus(doc, c.mesType), QStringLiteral("D"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Without a pg_imports row there is no folder name, so the receipt goes to SENT itself. It is not
// treated as a failure: the same warning is reported as an error text and stored with the
// document's version, and the row is finished.
TEST_F(AutoExportReports, AReceiptOfADocumentNotFromOutboxIsWarnedOfAndWrittenIntoSent)
{
    const int doc = MakeTranzit(QStringLiteral("SENT"), 57, QStringLiteral("REG000000001"));
    Queue(doc, QStringLiteral("REC_ACK"), StoreFile(QStringLiteral("ack.xml"), "<ACK/>", false));
    const QString warning =
        QStringLiteral("Пришла квитанция о получении документа, который не найден в списке импортированных документов");

    exporter.Execute();

    EXPECT_EQ(errors, QStringList({warning}));
    EXPECT_EQ(Read(sent + QStringLiteral("Received.xml")), QByteArray("<ACK/>"));
    TRegistrarDocErrors stored;
    stored.LoadFromDatabase(GetCurrentTranzitDocId(doc));
    // Stops the test when nothing was stored, before the first item is read.
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.Items(0).Message, warning);
    EXPECT_EQ(stored.Items(0).Severity, rdeWarning);
    EXPECT_EQ(ExportStatus(doc, QStringLiteral("REC_ACK")), QStringLiteral("D"));
}

// Receipts of documents not found all go to SENT itself: each keeps its own
// file (and signature) instead of replacing the one before.
TEST_F(AutoExportReports, ReceiptsOfDocumentsNotFromOutboxDoNotReplaceEachOther)
{
    QDir().mkpath(sent);
    {
        // The inner block closes the file before the turn, so its content is on disk by then. With
        // this name taken, even the first receipt needs a number.
        QFile earlier(sent + QStringLiteral("Received.xml"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("<EARLIER/>");
    }
    const int first = MakeTranzit(QStringLiteral("SENT"), 57, QStringLiteral("REG000000001"));
    const int second = MakeTranzit(QStringLiteral("SENT"), 57, QStringLiteral("REG000000001"));
    Queue(first, QStringLiteral("REC_ACK"), StoreFile(QStringLiteral("ack1.xml"), "<ACK1/>", true));
    Queue(second, QStringLiteral("REC_ACK"), StoreFile(QStringLiteral("ack2.xml"), "<ACK2/>", true));

    exporter.Execute();

    EXPECT_EQ(Read(sent + QStringLiteral("Received.xml")), QByteArray("<EARLIER/>"));
    EXPECT_EQ(Read(sent + QStringLiteral("Received-1.xml")), QByteArray("<ACK1/>"));
    // The signature takes the number of its receipt. No Received.sgn exists, so a signature named
    // on its own would have become Received.sgn and lost its pair.
    EXPECT_TRUE(QFile::exists(sent + QStringLiteral("Received-1.sgn")));
    EXPECT_EQ(Read(sent + QStringLiteral("Received-2.xml")), QByteArray("<ACK2/>"));
    EXPECT_TRUE(QFile::exists(sent + QStringLiteral("Received-2.sgn")));
    EXPECT_EQ(ExportStatus(first, QStringLiteral("REC_ACK")), QStringLiteral("D"));
    EXPECT_EQ(ExportStatus(second, QStringLiteral("REC_ACK")), QStringLiteral("D"));
}

// Runs one turn with a plug-in that accepts the folders and one with a plug-in that refuses them.
// A refusal only adds a system message: the files stay in place and the rows are finished all the
// same.
TEST_F(AutoExportReports, ThePlugInLooksAtEachFilledFolderAndItsRefusalBecomesASystemMessage)
{
    MakeReports(QStringLiteral("YES"));
    struct Case {
        const char* variant;
        bool parses;
    };
    const Case cases[] = {{PARSEAIE_PLUGIN_SUCCEEDS, true}, {PARSEAIE_PLUGIN_FAILS, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        TempDir program;
        QDir().mkpath(program.file(QStringLiteral("plugins")));
        // The build's variant is copied under the one name the program folder is expected to hold,
        // so both variants are loaded the same way.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.variant), program.file(QStringLiteral("plugins/ParseAIEFolders.so"))));
        // Done before the new program folder is named, so that singletons made in the previous
        // pass do not answer for the new variant.
        TSingleton::ReleaseAll();
        SetParseAIEProgramFolder(program.path());
        systemMessages.texts.clear();
        systemMessages.types.clear();
        const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
        Queue(doc, QStringLiteral("DOC"));
        // The order has no pg_imports row, so no note comes into play. The file name contains the
        // document's id, which gives each pass its own folder in REPORTS.
        const int report = ReportAbout(MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("order.xml")),
                                       QStringLiteral("rep_%1.xml").arg(doc));

        exporter.Execute();
        // The program folder is a temporary one that goes away at the end of this pass, so the
        // setting must not keep pointing to it.
        SetParseAIEProgramFolder(QString());

        // With the closing slash, because the plug-in writes the path it was called with into
        // parsed.txt and the text is compared exactly.
        const QString docFolder = inbox + QString::number(doc) + QLatin1Char('/');
        const QString reportFolder = reportsFolder + QStringLiteral("rep_%1/").arg(doc);
        if (c.parses) {
            // Called with each folder once it stands in place, whole.
            EXPECT_EQ(Read(docFolder + QStringLiteral("parsed.txt")), docFolder.toUtf8());
            EXPECT_EQ(Read(reportFolder + QStringLiteral("parsed.txt")), reportFolder.toUtf8());
            EXPECT_TRUE(systemMessages.texts.isEmpty());
        } else {
            const QString refusal = QStringLiteral("Папка не разобрана: нет описи DocID: %1");
            // One message for each refused folder, the document's first: it was made before the
            // report, and the rows go by doc_id.
            EXPECT_EQ(systemMessages.texts, QStringList({refusal.arg(doc), refusal.arg(report)}));
            EXPECT_EQ(systemMessages.types, QList<TSystemMessageType>({smtError, smtError}));
        }
        EXPECT_TRUE(QFile::exists(docFolder + QStringLiteral("letter.xml")));
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
        EXPECT_EQ(ExportStatus(report, QStringLiteral("REPORT")), QStringLiteral("D"));
    }
}

// Nothing a hand-over writes shows under its name before it is whole: at the
// moment the files are staged, the place they go to holds none of them yet.
TEST_F(AutoExportReports, FilesShowUnderTheirNamesOnlyOnceWhole)
{
    MakeReports(QStringLiteral("YES"));
    const int order = OutboxOrder(QStringLiteral("ord1"));
    QDir().mkpath(sent + QStringLiteral("ord1"));
    const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
    Queue(doc, QStringLiteral("DOC"));
    ReportAbout(order, QStringLiteral("rep_0001.xml"));
    // The receipt is about the order itself, whose pg_imports row sends it to the same folder as
    // the note. One turn thus passes all four points.
    Queue(order, QStringLiteral("REC_ACK"), StoreFile(QStringLiteral("ack.xml"), "<ACK/>", true));
    // What must not exist yet at each point. A document is moved into place as a whole folder, so
    // its folder is named; for the others it is the files themselves.
    const QMap<QString, QStringList> finalNames{
        {QStringLiteral("document"), {inbox + QString::number(doc)}},
        {QStringLiteral("report"), {reportsFolder + QStringLiteral("rep_0001/rep_0001.xml"),
                                    reportsFolder + QStringLiteral("rep_0001/rep_0001.sgn")}},
        {QStringLiteral("note"), {sent + QStringLiteral("ord1/toreport.xml")}},
        {QStringLiteral("receipt"), {sent + QStringLiteral("ord1/Received.xml"), sent + QStringLiteral("ord1/Received.sgn")}},
    };
    QStringList points;
    TAutoExport::SetStagePoint([&](const QString& point) {
        points << point;
        // A point missing from the map gives an empty list and no check here, but it would still
        // show in the comparison of points after the turn.
        for (const QString& name : finalNames.value(point))
            EXPECT_FALSE(QFileInfo::exists(name)) << point.toStdString() << " " << name.toStdString();
        // Exactly one staging folder: the files being handed over are staged now, and what the
        // earlier points staged is already gone.
        EXPECT_EQ(StagedLeftovers().size(), 1) << point.toStdString();
    });

    exporter.Execute();

    // In the order of the rows' doc_id: the receipt of the order made first.
    EXPECT_EQ(points, QStringList({QStringLiteral("receipt"), QStringLiteral("document"), QStringLiteral("report"),
                                   QStringLiteral("note")}));
    // Shows that the names above were the right ones. A mistyped name would have passed the checks
    // of absence without proving anything.
    for (const QStringList& names : finalNames)
        for (const QString& name : names)
            EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
    EXPECT_TRUE(StagedLeftovers().isEmpty());
}

// What a turn killed while writing leaves (a staging folder with half a file,
// the row still waiting) is cleared by the next turn, which hands the row over.
TEST_F(AutoExportReports, TheNextTurnClearsWhatAKilledTurnLeftAndHandsTheRowOver)
{
    const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
    Queue(doc, QStringLiteral("DOC"));
    // The leftovers lie in all three places, so the turn has to clear SENT and REPORTS too,
    // although the only waiting row goes to INBOX.
    for (const QString& folder : {inbox, sent, reportsFolder}) {
        QDir().mkpath(folder + QStringLiteral(".zelt-part-Ab12Cd"));
        QFile half(folder + QStringLiteral(".zelt-part-Ab12Cd/letter.xml"));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        // The first 4 of the 9 bytes of <LETTER/>, as a write cut short would leave them.
        half.write("<LET");
    }
    // A link with a staging folder's name is no staging folder: what it
    // points to is left alone.
    const QString kept = work.file(QStringLiteral("kept"));
    QDir().mkpath(kept);
    {
        QFile file(kept + QStringLiteral("/precious.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // The link stands in INBOX and points to the folder outside it. Following it while clearing
    // would delete precious.txt.
    ASSERT_TRUE(QFile::link(kept, inbox + QStringLiteral(".zelt-part-Link01")));

    exporter.Execute();

    EXPECT_EQ(Read(kept + QStringLiteral("/precious.txt")), QByteArray("precious"));
    // Removes the link, not what it points to. StagedLeftovers goes by the name alone and would
    // otherwise count it.
    QFile::remove(inbox + QStringLiteral(".zelt-part-Link01"));

    EXPECT_TRUE(StagedLeftovers().isEmpty()) << StagedLeftovers().join(' ').toStdString();
    EXPECT_EQ(Read(inbox + QString::number(doc) + QStringLiteral("/letter.xml")), QByteArray("<LETTER/>"));
    EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
}

// A turn killed while it writes: a child process runs the turn on this test's
// database and stops at the named point until it is killed.
const char kChildRoot[] = "ZELT_AUTOEXPORT_CHILD_ROOT";
// The command line of the child only selects the test, so its root, database, user and stopping
// point travel through the environment. The parent sets them below, and the child reads them at
// its start.
const char kChildDatabase_AutoExportTest[] = "ZELT_AUTOEXPORT_CHILD_DATABASE";
const char kChildUser_AutoExportTest[] = "ZELT_AUTOEXPORT_CHILD_USER";
const char kChildPoint[] = "ZELT_AUTOEXPORT_CHILD_POINT";

// Runs only as the child of the test below, which asks for it by name.
TEST_F(AutoExportReports, DISABLED_ChildExportsUntilKilled)
{
    // Without the variable the test was not started by its parent, for instance when someone runs
    // all disabled tests. There is no turn to take then, so it skips itself.
    const QString parentRoot = qEnvironmentVariable(kChildRoot);
    if (parentRoot.isEmpty())
        GTEST_SKIP() << "the child of a killed export turn";
    // The fixture has already prepared a setting of its own for the child. From here on it is
    // pointed at the parent's database and folders instead, so that what the kill leaves behind is
    // found by the parent.
    QSqlDatabase connection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase_AutoExportTest));
    TDU du(connection);
    du.CreateDBObjects();
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser_AutoExportTest));
    GetAutoIEEngine().SetProcessedPath(parentRoot + QStringLiteral("SENT"));
    // The same lock file as the parent's, so the turn holds the very semaphore the parent needs
    // after the kill.
    GetAutoIEEngine().SetSemaphoreFileName(aetExport, parentRoot + QStringLiteral("SemaphoreExport.lck"));
    exporter.SetExportPath(parentRoot + QStringLiteral("INBOX"));
    // SetUp activated the exchanger for the child's own INBOX, and the change of path above made
    // it inactive again.
    exporter.SetActive(true);
    const QString stopAt = qEnvironmentVariable(kChildPoint);
    TAutoExport::SetStagePoint([&](const QString& point) {
        if (point != stopAt)
            return;
        // Tells the parent that the point is reached. The name has no staging prefix, so it is not
        // taken for a leftover.
        QFile waiting(parentRoot + QStringLiteral("waiting"));
        if (waiting.open(QIODevice::WriteOnly))
            waiting.write("1");
        // Stays inside the hook for good, with the files staged and the semaphore held, until the
        // parent's kill.
        for (;;)
            QThread::msleep(100);
    });
    exporter.Execute();
    // Reached only when the turn ended without stopping at the named point.
    FAIL() << "the turn should have been killed";
}

TEST_F(AutoExportReports, AKilledTurnLeavesNoFileInPlaceAndTheNextTurnHandsTheRowOver)
{
    MakeReports(QStringLiteral("YES"));
    const int order = OutboxOrder(QStringLiteral("ord1"));
    QDir().mkpath(sent + QStringLiteral("ord1"));
    const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
    Queue(doc, QStringLiteral("DOC"));
    const int report = ReportAbout(order, QStringLiteral("rep_0001.xml"));
    const QString docFolder = inbox + QString::number(doc);
    const QString reportFile = reportsFolder + QStringLiteral("rep_0001/rep_0001.xml");
    const QString note = sent + QStringLiteral("ord1/toreport.xml");
    // At the note's point the report is already in REPORTS, but its row still waits: file and note
    // belong to one row, which is finished only after both.
    const struct {
        QString point;
        QString notInPlace;
        QString waitingRow; // the row still waiting after the kill
    } cases[] = {
        {QStringLiteral("document"), docFolder, QStringLiteral("DOC")},
        {QStringLiteral("report"), reportFile, QStringLiteral("REPORT")},
        {QStringLiteral("note"), note, QStringLiteral("REPORT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.toStdString());
        // Brings every case back to the same start: both rows waiting, no folders and no note. The
        // folder SENT/ord1 stays, because without it the note would not be written.
        ExecParamSQL(QStringLiteral("update pg_exports set status = 'A'"), {});
        QDir(inbox).removeRecursively();
        QDir(reportsFolder).removeRecursively();
        QFile::remove(note);
        // Left from the previous case, this file would make the parent kill the new child before
        // it reached its point.
        QFile::remove(root + QStringLiteral("waiting"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildRoot), root);
        environment.insert(QLatin1String(kChildDatabase_AutoExportTest), database().name());
        environment.insert(QLatin1String(kChildUser_AutoExportTest), QString::number(userId));
        environment.insert(QLatin1String(kChildPoint), c.point);
        child.setProcessEnvironment(environment);
        // Puts the child's error output together with its normal one, so the assertion below can
        // print all of it.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The test program starts itself again, by its real path. Both arguments are needed: the
        // filter picks the one test, and without the second gtest would pass it over as disabled.
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=AutoExportReports.DISABLED_ChildExportsUntilKilled"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted());
        // Ends when the child reports its point or stops running. The assertion after it tells the
        // two apart and shows what the child wrote.
        while (!QFileInfo::exists(root + QStringLiteral("waiting")) && child.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("waiting"))) << child.readAll().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL cannot be caught, so no clean-up of the child runs. Waiting for its end matters,
        // because the system drops its file locks only then and the next turn needs the semaphore.
        child.waitForFinished();

        EXPECT_FALSE(QFileInfo::exists(c.notInPlace));
        // The document's row in the first case, the report's in the other two.
        EXPECT_EQ(ExportStatus(c.point == QLatin1String("document") ? doc : report, c.waitingRow),
                  QStringLiteral("A"));
        // The semaphore died with the child.
        exporter.Execute();

        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_TRUE(StagedLeftovers().isEmpty()) << StagedLeftovers().join(' ').toStdString();
        EXPECT_EQ(Read(docFolder + QStringLiteral("/letter.xml")), QByteArray("<LETTER/>"));
        EXPECT_TRUE(QFileInfo::exists(reportFile));
        // One section even when the killed turn had already put the report in place: the repeated
        // hand-over adds no second one.
        EXPECT_EQ(TOrderReport::LoadFromXmlFile(note)->Reports().Count(), 1);
        EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("D"));
        EXPECT_EQ(ExportStatus(report, QStringLiteral("REPORT")), QStringLiteral("D"));
    }
}

// Unlike a document whose files cannot be written, this failure stops the loop. The failing row is
// finished and not tried again, while the rows behind it keep waiting for the next turn.
TEST_F(AutoExportTurn, AFailureEndsTheLoopLeavingTheRowsNotReachedForTheNextTurn)
{
    // Made first, so it has the lower doc_id and its row is reached before the other one.
    const int broken = MakeTranzit(QStringLiteral("SENT"), 57, QStringLiteral("REG000000001"));
    ExecParamSQL(QStringLiteral("insert into pg_imports (doc_id, folder_name) values (:P0, 'out1')"), {broken});
    Queue(broken, QStringLiteral("REC_ACK"), 999999); // a stored file that is not there
    const int later = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
    Queue(later, QStringLiteral("DOC"));

    exporter.Execute();

    EXPECT_EQ(ExportStatus(broken, QStringLiteral("REC_ACK")), QStringLiteral("D"));
    EXPECT_EQ(ExportStatus(later, QStringLiteral("DOC")), QStringLiteral("A"));
    // The class of the failure, then its text.
    EXPECT_EQ(errors, QStringList({QStringLiteral("Exception: Нет записи о сохраненном файле (file_id = 999999)")}));
    // One start, without the beep.
    EXPECT_EQ(flasher.starts, QList<bool>({false}));
    // The turn closes in good order even after the failure: its end is logged and, as checked
    // next, the semaphore is given back.
    EXPECT_TRUE(logs.contains(QStringLiteral("TAutoExport.ExecuteEx: end")));
    EXPECT_FALSE(GetAutoIEEngine().SemaphoreHeld(aetExport));
    EXPECT_TRUE(StagedLeftovers().isEmpty());

    errors.clear();
    exporter.Execute();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(ExportStatus(later, QStringLiteral("DOC")), QStringLiteral("D"));
    EXPECT_TRUE(QDir(inbox + QString::number(later)).exists());
}

// Only the export half depends on the semaphore. The waiting package is received and journaled,
// while the queued row and INBOX stay as they were.
TEST_F(AutoExportTurn, AHeldSemaphoreLetsTheReceiveTurnRunAndTouchesNoFolder)
{
    const int doc = ReceivedTranzit({{QStringLiteral("letter.xml"), "<LETTER/>"}});
    Queue(doc, QStringLiteral("DOC"));
    channel->AddMessage(One(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"))));
    // The participant's program holds the export side.
    const int fd = ::open(QFile::encodeName(root + QStringLiteral("SemaphoreExport.lck")).constData(),
                          O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // flock belongs to the opened file, not to the process. The exporter opens the same path for
    // itself, so this lock keeps it out although both run in one process.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    exporter.Execute();
    ::close(fd);

    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry"));
    EXPECT_TRUE(logs.contains(QStringLiteral("ReceiveDocs: ProcessedPackagesCount=1")));
    // The line logged when the queue has been read is missing, so the export part did not start on
    // the row.
    EXPECT_FALSE(logs.contains(QStringLiteral("Prepare process: PackagesCount=1")));
    EXPECT_TRUE(logs.contains(QStringLiteral("TAutoExport.ExecuteEx: end")));
    EXPECT_EQ(ExportStatus(doc, QStringLiteral("DOC")), QStringLiteral("A"));
    EXPECT_FALSE(QDir(inbox + QString::number(doc)).exists());
}

TEST_F(AutoExportTurn, WithoutAReceivingChannelTheExchangerCannotBeActivated)
{
    // The collection owned the channel, so the fixture's pointer is not valid again until the new
    // one is registered below.
    TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);
    TAutoExport other;
    other.SetExportPath(inbox);
    try {
        other.SetActive(true);
        FAIL() << "activated without a channel";
    } catch (const AutoIEException& e) {
        // Only AutoIEException is caught. Any other exception leaves the test body and fails the
        // test.
        EXPECT_EQ(e.message(), QStringLiteral("Не указан способ получения документов из КВБ"));
    }
    EXPECT_FALSE(other.Active());
    // Puts a channel back so that the fixture's pointer and TearDown, which unregisters this type,
    // find what they expect.
    auto owned = std::make_unique<TTestChannel>(TZeltTransportType::ttDir);
    channel = owned.get();
    TReceiverCollection::Instance().Register(std::move(owned));
}

// Setting the path it already has changes nothing, while another path stops the exchanger until it
// is activated again. The path is kept with a closing slash: INBOX2 becomes INBOX2/.
TEST_F(AutoExportTurn, AChangedExportPathDeactivatesTheExchanger)
{
    exporter.SetExportPath(inbox);
    EXPECT_TRUE(exporter.Active());
    exporter.SetExportPath(root + QStringLiteral("INBOX2"));
    EXPECT_FALSE(exporter.Active());
    EXPECT_EQ(exporter.ExportPath(), root + QStringLiteral("INBOX2/"));
}

// The mode's monitor makes its receiving exchanger from the window's settings
// as they stand when the mode starts.
class TOpenAutoIEMonitor final : public TAutoIEMonitor
{
public:
    // Makes the monitor's receiver factory callable from a test and hands the new exchanger to the
    // caller.
    std::unique_ptr<TCustomExchanger> MakeReceiver() { return FReceiverClass(); }
};

TEST_F(AutoExportTurn, TheAutomaticModeReceivesThroughTheExportWithTheWindowsSettings)
{
    TOpenAutoIEMonitor monitor;
    // Both values are tried, so a setting that is not passed on cannot match a fixed default in
    // both passes.
    for (const bool flag : {true, false}) {
        monitor.ExportPath = root + (flag ? QStringLiteral("IN1") : QStringLiteral("IN2"));
        monitor.SkipMessagesWithError = flag;
        monitor.StopExportOnError = flag;
        // Always the opposite of the export flag. If the receiver were given the import's setting
        // instead, the check of StopOnError would fail.
        monitor.StopImportOnError = !flag;

        const std::unique_ptr<TCustomExchanger> made = monitor.MakeReceiver();

        // The factory returns the base type, and the cast proves that the receiver is the exporter
        // before its settings are read.
        const auto* receiver = dynamic_cast<const TAutoExport*>(made.get());
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(receiver->ExportPath(), monitor.ExportPath + QLatin1Char('/'));
        EXPECT_EQ(receiver->SkipMessagesWithError(), flag);
        EXPECT_EQ(receiver->StopOnError(), flag);
    }
}

} // namespace
