// The send run: which documents go, the statuses they get, the log and the
// summary, the locks, and what a failure leaves behind.

#include "ExchangeRunTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/ZeltLocks.h"
#include "exchange/OperModeUtils.h"
#include "exchange/mail/MAPILog.h"

#include <QFile>

#include <thread>

namespace {

// Runs whole send runs and compares what each leaves behind: document statuses, database rows, the
// run's log, the system messages and the files given to the channel. A test creates documents in
// chosen statuses, puts their ids in a collection and passes it to a sender, which works on that
// same collection and on the database. The recording sender notes every list of files it is handed
// and then calls its fail hook, so a run can be followed into success, refusal or rollback.
// Separate parameterised tests cover the status table and the operating modes.
class SendRun : public ExchangeRunTest
{
protected:
    // An order of an ordinary descriptor (the depository's own transit type).
    int Order(const QString& status, const QString& name = QString())
    {
        // Shared by every test in the process, so default names never repeat: k1.xml, k2.xml and
        // so on. An explicit name leaves the counter alone.
        static int counter = 0;
        return MakeOrder(status, 57, name.isEmpty() ? QStringLiteral("k%1.xml").arg(++counter) : name);
    }
    // The table name goes into the SQL text as it is, so pass fixed names only. It counts the
    // whole table, so tests that expect no change take the count before the run and compare it
    // afterwards.
    int Rows(const QString& table) { return Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
    QList<int> Ids(const TDocumentCollection& docs)
    {
        // Keeps the collection's order, so comparing with a list checks the order of the documents
        // as well as which ones remain.
        QList<int> ids;
        for (int i = 0; i < docs.Count(); ++i)
            ids << docs[i].DocId();
        return ids;
    }
};

TEST_F(SendRun, AnEmptyCollectionSendsNothingYetItsLogReachesTheSystemMessages)
{
    TDocumentCollection docs;

    Send(docs, *dirSender);

    // The channel is still called once, with an empty list, rather than being skipped.
    ASSERT_EQ(dirSender->handed.size(), 1);
    EXPECT_TRUE(dirSender->handed[0].isEmpty());
    ASSERT_FALSE(dirSender->Log().isEmpty());
    EXPECT_EQ(dirSender->Log().first(), QStringLiteral("Формирование исходящих сообщений"));
    // The user by login and name, not by the row id.
    const QString user = Column(QStringLiteral("select user_code || ' - ' || coalesce(user_name, '') from s_users "
                                               "where user_id = %1").arg(userId));
    // Without this check a query that found no user would weaken the comparison below to an empty
    // name.
    ASSERT_FALSE(user.isEmpty());
    // Only the end of the line is compared; what stands before the first tab is left open.
    EXPECT_TRUE(dirSender->Log()[1].endsWith(QStringLiteral("\tПользователь: %1\tКомпьютер PC-ONE").arg(user)))
        << dirSender->Log()[1].toStdString();
    EXPECT_EQ(dirSender->Log().last(), QStringLiteral("Документы не были отправлены"));
    ASSERT_EQ(systemMessages.texts.size(), 1);
    // The whole protocol is one system message, with a line break after the last line too: lines A
    // and B give "A\r\nB\r\n".
    EXPECT_EQ(systemMessages.texts[0], dirSender->Log().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(actionLog.lines, dirSender->Log());
    const QString programLog = LogText();
    // Each line is looked for on its own, so other lines and their order in the program log do not
    // matter here.
    for (const char* line : {"Начало отправки документов 0 шт., файлов 0 шт.", "Отправка пакетов 0",
                             "Конец обработки исходящих документов"})
        EXPECT_TRUE(programLog.contains(QString::fromUtf8(line))) << line;
}

TEST_F(SendRun, DocumentsNotReadyAreDroppedFromTheCallersCollection)
{
    const int edit = Order(QStringLiteral("EDIT"));
    // WCONF is the status an order has after it was sent through this channel, so neither document
    // is ready: one is still being edited, the other has already gone.
    const int sent = Order(QStringLiteral("WCONF"));
    TDocumentCollection docs;
    docs.Add(edit);
    docs.Add(sent);

    Send(docs, *dirSender);

    EXPECT_EQ(docs.Count(), 0);
    // The list comes out in the reverse of the order in which the documents were added: edit then
    // sent go in, sent then edit come out.
    EXPECT_EQ(dirSender->NotReadyOrders(), (QList<int>{sent, edit}));
    EXPECT_TRUE(dirSender->SomethingNotSent());
    EXPECT_EQ(dirSender->Log().last(), QStringLiteral("Документы не были отправлены"));
    EXPECT_EQ(Status(edit), QStringLiteral("EDIT"));
    EXPECT_EQ(Status(sent), QStringLiteral("WCONF"));
}

TEST_F(SendRun, TwoReadyAndOneSentBefore)
{
    const int first = Order(QStringLiteral("SEND"));
    // The document to be dropped stands between two ready ones, so its removal must neither skip
    // its neighbour nor change the order of the rest.
    const int before = Order(QStringLiteral("WCONF"));
    const int second = Order(QStringLiteral("SEND"));
    TDocumentCollection docs;
    for (int id : {first, before, second})
        docs.Add(id);

    Send(docs, *dirSender);

    EXPECT_EQ(Ids(docs), (QList<int>{first, second}));
    const QString summary = QStringLiteral("Документы успешно отправлены, однако некоторые из них были отправлены "
                                           "ранее или возвращены на редактирование");
    EXPECT_EQ(dirSender->Log().last(), summary);
    ASSERT_EQ(actionLog.summaries.size(), 1);
    EXPECT_EQ(actionLog.summaries[0].message, summary);
    EXPECT_EQ(actionLog.summaries[0].flags, 64);
    // value(0) gives an empty string when there is no system message, where an index would run
    // past the end.
    EXPECT_EQ(actionLog.summaries[0].details, systemMessages.texts.value(0));
    EXPECT_EQ(Status(first), QStringLiteral("WCONF"));
    EXPECT_EQ(Status(second), QStringLiteral("WCONF"));
    ASSERT_EQ(dirSender->handed.size(), 1);
    EXPECT_EQ(dirSender->handed[0].size(), 1); // both orders in one package
    // The packages are temporary files and have to be gone after a successful run as well.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// The status a document sent in SEND gets, by channel and kind.
struct SentStatusCase {
    TZeltTransportType channel;
    TDocType kind;
    // The status as its stored code, in plain Latin letters, which is why the test converts it
    // with fromLatin1.
    const char* status;
};

// Built on the plain test base and not on the run's fixture, since the status depends only on the
// channel and the kind and needs no documents.
class SentStatuses : public ::testing::TestWithParam<SentStatusCase>
{
};

// The using-declarations put the base constructors and SentStatus in the public section, so the
// test can ask for a status without a run. The empty PermanentSaveParams means the probe stores no
// parameters.
class TStatusProbe : public TOrderSender
{
public:
    using TOrderSender::TOrderSender;
    using TOrderSender::SentStatus;
    void PermanentSaveParams() override {}
};

TEST_P(SentStatuses, FollowTheChannelAndTheKind)
{
    const SentStatusCase& c = GetParam();
    EXPECT_EQ(DocStatusToCode(TStatusProbe(c.channel).SentStatus(c.kind)), QString::fromLatin1(c.status));
}

// The channel decides first: over ttWeb an order and a transit document both become DELIVEREDKVB.
// In the rows for the other channels the kind decides: an order becomes WCONF, a transit document
// TWCONF, files and both repository kinds SENT.
INSTANTIATE_TEST_SUITE_P(
    Table, SentStatuses,
    ::testing::Values(SentStatusCase{TZeltTransportType::ttWeb, dtOrder, "DELIVEREDKVB"},
                      SentStatusCase{TZeltTransportType::ttWeb, dtTranzit, "DELIVEREDKVB"},
                      SentStatusCase{TZeltTransportType::ttDir, dtOrder, "WCONF"},
                      SentStatusCase{TZeltTransportType::ttOutlook, dtTranzit, "TWCONF"},
                      SentStatusCase{TZeltTransportType::ttPOP3SMTP, dtFiles, "SENT"},
                      SentStatusCase{TZeltTransportType::ttDir, dtRepozit, "SENT"},
                      SentStatusCase{TZeltTransportType::ttDir, dtRepozit2, "SENT"},
                      SentStatusCase{TZeltTransportType::ttDir, dtInfoLetter, "WCONF"}));

TEST_F(SendRun, EveryKindOfARunGetsItsStatusAndAnsweredTransitDocumentsKeepTheirs)
{
    TDocumentCollection docs;
    const int order = Order(QStringLiteral("SEND"));
    const int outgoing = MakeTranzit(QStringLiteral("SEND"), 57, QStringLiteral("OWN000000001"));
    // The run asks for the document's stored files through this hook and names the folder. The
    // file has to be created there, because the run packs what the returned list names.
    tranzit.onRestore = [this](int, const QString& folder) {
        return TStoredFileList{{SignedFile(folder + QStringLiteral("doc.txt"), "transit body"), 0}};
    };
    const int files = MakeDocument(dtFiles, QStringLiteral("SEND"));
    // MakeDocument is given only the kind and the status, so the descriptor of a files document is
    // added here by a row of its own.
    Exec(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (%1, 204)").arg(files));
    StoreDocFile(files, QStringLiteral("FILES"), QStringLiteral("EXT_FILE"), QStringLiteral("report.pdf"), "%PDF", true);
    const int repository = MakeDocument(dtRepozit2, QStringLiteral("SEND"));
    repozit.onRestore = [this](int, const QString& folder) {
        return TStoredFileList{{SignedFile(folder + QStringLiteral("trade.xml"), "<trade/>"), 0}};
    };
    for (int id : {order, outgoing, files, repository})
        docs.Add(id);
    QList<int> answered;
    // Transit documents in these three statuses are accepted for sending just as those in SEND
    // are, but sending must not move them to another status.
    for (const char* status : {"RECEIVED", "AGREED", "RECEIVEDERR"}) {
        answered << MakeTranzit(QString::fromLatin1(status), 57, QStringLiteral("BNK000000001"));
        StoreDocFile(answered.last(), QStringLiteral("CVR_LET"), QStringLiteral("CVR_LET"), QStringLiteral("winf.xml"),
                     "<COVERING_LETTER/>", false);
        docs.Add(answered.last());
    }

    Send(docs, *dirSender);

    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    EXPECT_EQ(Status(outgoing), QStringLiteral("TWCONF"));
    EXPECT_EQ(Status(files), QStringLiteral("SENT"));
    EXPECT_EQ(Status(repository), QStringLiteral("SENT"));
    EXPECT_EQ(Status(answered[0]), QStringLiteral("RECEIVED"));
    EXPECT_EQ(Status(answered[1]), QStringLiteral("AGREED"));
    EXPECT_EQ(Status(answered[2]), QStringLiteral("RECEIVEDERR"));
    ASSERT_EQ(dirSender->handed.size(), 1);
    // Four documents in SEND and three answered ones give seven files, one for each. Two orders,
    // by contrast, share a package in TwoReadyAndOneSentBefore.
    EXPECT_EQ(dirSender->handed[0].size(), 7);
    // No document was dropped, so the summary is the short one, without the clause about documents
    // sent earlier.
    EXPECT_EQ(dirSender->Log().last(), QStringLiteral("Документы успешно отправлены"));
}

TEST_F(SendRun, AZeroLengthPackageAbortsAndLeavesEverythingAsItWas)
{
    const int order = Order(QStringLiteral("SEND"));
    const int files = Rows(QStringLiteral("files"));
    const int events = Rows(QStringLiteral("s_change_log"));
    dirSender->fail = nullptr;
    TDocumentCollection docs;
    docs.Add(order);
    // Spoils the packages at the last moment: they are complete when the run hands them over and
    // empty when the base class receives them.
    class TEmptyingSender final : public TOrderSender
    {
    public:
        TEmptyingSender() : TOrderSender(TZeltTransportType::ttDir) {}
        void Sending(const QStringList& Files) override
        {
            // resize cuts the file on disk by its name. The file still exists, so the run meets a
            // zero length and not a missing file.
            for (const QString& file : Files)
                QFile(file).resize(0);
            // Kept before the base call, which may throw, because the expected error text names
            // this file.
            handedFirst = Files.value(0);
            TOrderSender::Sending(Files);
        }
        void PermanentSaveParams() override {}
        QString handedFirst;
    } sender;

    const QString failure = ErrorOf([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); });

    EXPECT_EQ(failure, QStringLiteral("Попытка переслать файл нулевой длины (%1)").arg(sender.handedFirst));
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    EXPECT_EQ(Rows(QStringLiteral("files")), files);
    EXPECT_EQ(Rows(QStringLiteral("s_change_log")), events);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
    // An aborted run writes no system message, whereas a run with nothing to send does write one.
    EXPECT_TRUE(systemMessages.texts.isEmpty());
}

TEST_F(SendRun, AFailingChannelRollsTheRunBackAndRemovesThePackages)
{
    const int order = Order(QStringLiteral("SEND"));
    const int files = Rows(QStringLiteral("files"));
    // The hook throws after the file list was recorded, so handed has one entry even though the
    // run failed.
    dirSender->fail = [](const QStringList&) { throw Exception(QStringLiteral("Канал недоступен")); };
    TDocumentCollection docs;
    docs.Add(order);

    EXPECT_EQ(ErrorOf([&] { Send(docs, *dirSender); }), QStringLiteral("Канал недоступен"));

    ASSERT_EQ(dirSender->handed.size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    EXPECT_EQ(Rows(QStringLiteral("files")), files);
    // No links between files may remain at all, while the files table is compared with its count
    // before the run.
    EXPECT_EQ(Rows(QStringLiteral("file_file")), 0);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(actionLog.closes, 1);
    // The failed run must close every transaction level it opened; a level left open would draw
    // later work on this thread into it.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
}

TEST_F(SendRun, AMailSystemErrorGetsTheMailConfigurationHint)
{
    TDocumentCollection docs;
    docs.Add(Order(QStringLiteral("SEND")));
    dirSender->fail = [](const QStringList&) { throw EMAPIError(QStringLiteral("Ящик переполнен")); };

    // The exception keeps its type and its own text comes last, after the hint and an empty line.
    // An ordinary exception, as in the test above, passes through with its text unchanged.
    EXPECT_EQ(ErrorOf<EMAPIError>([&] { Send(docs, *dirSender); }),
              QStringLiteral("Ошибка при отправке почтового сообщения.\r\nПроверьте правильно ли указана используемая "
                             "почтовая конфигурация, \r\nне превышен ли максимальный размер почтового ящика и т.д."
                             "\r\n\r\nЯщик переполнен"));
}

TEST_F(SendRun, WhileAnotherWorkstationSendsNothingIsDone)
{
    const int order = Order(QStringLiteral("SEND"));
    // The lock is held by another user through another connection, and the object has to live
    // until Send has returned.
    const OtherWorkstationLock other(Other(), AddUser(QStringLiteral("other")), ltSender);
    // If the lock had not been taken, the run below would be an ordinary successful one and prove
    // nothing about refusal.
    ASSERT_TRUE(other.Taken());
    TDocumentCollection docs;
    docs.Add(order);

    Send(docs, *dirSender);

    EXPECT_TRUE(dirSender->handed.isEmpty());
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    // The refusal is one message shown to the user; Send itself returns without an exception.
    ASSERT_EQ(Texts().size(), 1);
    EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("Нельзя "))) << Texts()[0].toStdString();
    EXPECT_TRUE(systemMessages.texts.isEmpty());
    // The refusal comes before the action log is cleared, so an earlier protocol stays visible.
    EXPECT_EQ(actionLog.clears, 0);
}

TEST_F(SendRun, AWorkerThreadRefusedALockRaisesAndSendsNothing)
{
    const int order = Order(QStringLiteral("SEND"));
    const int other = AddUser(QStringLiteral("other"));
    // One case blocks sending as a whole, the other only this order, whose id is the lock's
    // parameter.
    const struct {
        const char* name;
        TLockTypes lock;
        QString param;
    } cases[] = {{"sender", ltSender, QString()}, {"document", ltOnlineSendDoc, QString::number(order)}};
    for (const auto& c : cases) {
        // Declared inside the loop, so the first lock is gone before the second case starts and
        // each refusal has one cause.
        const OtherWorkstationLock held(Other(), other, c.lock, c.param);
        ASSERT_TRUE(held.Taken()) << c.name;
        QString failure;
        std::thread worker([&] {
            WithOwnConnection(QStringLiteral("worker"), [&] {
                TDocumentCollection docs;
                docs.Add(order);
                // On the worker the refusal has to arrive as an ELockException, where the test
                // above gets a message on the screen.
                failure = ErrorOf<ELockException>([&] { dirSender->PrepareSenderAndSend(docs, {}, false, true, true); });
                // Called on the worker itself and inside its connection's scope, because it
                // concerns the calling thread's own transaction.
                FreeThreadTransaction();
            });
        });
        // failure is written by the worker and read here, so the thread must have ended first.
        worker.join();
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Нельзя "))) << c.name << ": " << failure.toStdString();
    }
    EXPECT_TRUE(dirSender->handed.isEmpty());
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
}

struct ModeCase {
    TZeltOperMode mode;
    bool summary;
};

// SendRun already derives from the googletest base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SendRunModes : public SendRun, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(SendRunModes, OnlyTheUsersModeShowsTheSummary)
{
    SetOperMode(GetParam().mode);
    TDocumentCollection docs;
    docs.Add(Order(QStringLiteral("SEND")));

    Send(docs, *dirSender);

    ASSERT_EQ(actionLog.summaries.size(), GetParam().summary ? 1 : 0);
    // In the other modes the list is empty and must not be indexed.
    if (GetParam().summary)
        EXPECT_EQ(actionLog.summaries[0].details, systemMessages.texts.value(0));
    // The protocol goes to the system messages in every mode; only the summary depends on the
    // mode.
    EXPECT_EQ(systemMessages.texts.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, SendRunModes,
                         ::testing::Values(ModeCase{TZeltOperMode::omUser, true},
                                           ModeCase{TZeltOperMode::omAutoIE, false},
                                           ModeCase{TZeltOperMode::omOnline, false}));

TEST_F(SendRun, ConfirmationsKeepTheProtocolAndJoinTheCallersTransaction)
{
    // A first run that leaves a protocol behind. Send needs a collection it can change, and
    // dereferencing the pointer gives one without naming a variable.
    Send(*std::make_unique<TDocumentCollection>(), *dirSender);
    const QStringList before = dirSender->Log();
    // The number of clears so far is kept, so that the second run can be shown to add none.
    const int clears = actionLog.clears;
    actionLog.summaries.clear();
    const int order = Order(QStringLiteral("SEND"));
    dirSender->SetShowTotalLog(true);
    dirSender->SetShowSummary(false);
    TDocumentCollection docs;
    docs.Add(order);

    ThreadTransaction().BeginTransaction();
    // The fourth argument is false only in this call. The run then works inside the transaction
    // opened above and leaves its end to the caller.
    dirSender->PrepareSenderAndSend(docs, {}, false, false, false);
    // Read before the rollback: the new status is visible inside the transaction. The same query
    // gives SEND afterwards, which shows that the run committed nothing itself.
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    ThreadTransaction().RollbackTransaction();

    EXPECT_EQ(actionLog.clears, clears);
    EXPECT_TRUE(actionLog.summaries.isEmpty());
    // The old lines must stand unchanged at the start; whatever the second run adds follows them.
    EXPECT_EQ(dirSender->Log().mid(0, before.size()), before);
    // The confirmations belong to the caller's transaction.
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
}

TEST_F(SendRun, RepeatedSendingHandsTheFilesOverUnchanged)
{
    const int order = Order(QStringLiteral("WCONF"));
    const QString file = work.file(QStringLiteral("again.CRY"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("package");
    f.close();
    TDocumentCollection docs;
    docs.Add(order);

    // The third argument marks a repeat and the files are given by the caller. An order in WCONF
    // would be dropped by a first sending, but here it does not stop the run.
    dirSender->PrepareSenderAndSend(docs, {file}, true, true, false);

    // One call with one file, under the very path that was passed in.
    EXPECT_EQ(dirSender->handed, (QList<QStringList>{{file}}));
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    // The file belongs to the caller, so the run must not remove it as it does its own temporary
    // packages.
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(SendRun, WithoutTheDepositorysKeysTheRunWarnsAndStopsSilently)
{
    Exec(QStringLiteral("delete from sig_keys where person_code = 'KVB000000000'"));
    const int order = Order(QStringLiteral("SEND"));
    TDocumentCollection docs;
    docs.Add(order);

    // EAbort follows a warning already shown, so the reason is found in the messages and not in
    // the exception.
    EXPECT_THROW(Send(docs, *dirSender), EAbort);

    EXPECT_EQ(Texts(TMessageKind::Warning), QStringList{QStringLiteral("Не заданы криптоключи КВБ\r(таблица sig_keys, строки с person_code = "
                                                                    "'KVB000000000')")});
    EXPECT_TRUE(dirSender->handed.isEmpty());
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
}

TEST_F(SendRun, TheKeysAreCheckedUntilTheCheckOnceSucceeded)
{
    // A second key with a different subject for the same participant makes the check fail. The
    // collection is empty throughout, so the keys are checked even when there is nothing to send.
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Другой"));
    TDocumentCollection docs;

    const QString failure = ErrorOf<ESenderError>([&] { Send(docs, *dirSender); });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("В данный момент загружен неверный ключ ЭЦП"))) << failure.toStdString();
    EXPECT_TRUE(dirSender->handed.isEmpty());

    Exec(QStringLiteral("delete from sig_keys where person_code = 'OWN000000001'"));
    // The first run that passes the check. From here on the sender does not repeat it, so the same
    // unsuitable row, added again below, no longer stops the run.
    Send(docs, *dirSender);
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Другой"));
    EXPECT_EQ(ErrorOf([&] { Send(docs, *dirSender); }), QStringLiteral("(no error)"));
    // The refused run handed over nothing; the two later ones each handed over an empty list.
    EXPECT_EQ(dirSender->handed.size(), 2);
}

TEST_F(SendRun, TheConfiguredChannelIsFoundByNameInTheRegistrysOrder)
{
    // Both senders must stay alive through the loop, since the search returns pointers to them.
    const ScopedSender dir(std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path()));
    const ScopedSender web(std::make_unique<TRecordingSender>(TZeltTransportType::ttWeb, kept.path()));
    // Letter case is ignored, so "commfolders" finds the same sender as "CommFolders". A name with
    // no registered sender, or an empty one, gives a null pointer.
    const struct {
        const char* method;
        TOrderSender* sender;
    } cases[] = {{"CommFolders", dir.get()}, {"commfolders", dir.get()}, {"WEB", web.get()},
                 {"MAPI", nullptr},          {"", nullptr},              {"pop3smtp", nullptr}};
    for (const auto& c : cases) {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QString::fromLatin1(c.method));
        EXPECT_EQ(FindSenderForExchangeMethod(), c.sender) << c.method;
    }
    EXPECT_EQ(TransportTypeValue(TSenderCollection::RegistrationOrder()[1]), QStringLiteral("CommFolders"));
}

TEST_F(SendRun, TheDocumentsReadyToSendAreThoseInSendKeptInWork)
{
    const int ready = Order(QStringLiteral("SEND"));
    Order(QStringLiteral("EDIT"));
    const int archived = Order(QStringLiteral("SEND"));
    // Still in SEND, so only the keep status can exclude it.
    Exec(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_id = %1").arg(archived));
    const int transit = MakeTranzit(QStringLiteral("SEND"), 57, QStringLiteral("OWN000000001"));
    TDocumentCollection docs;
    // Put in beforehand to show that collecting replaces the old contents and does not add to
    // them.
    docs.Add(archived);

    CollectDocsReadyToSend(docs);

    EXPECT_EQ(Ids(docs), (QList<int>{ready, transit}));
    EXPECT_EQ(docs[1].DocType(), dtTranzit);
}

} // namespace
