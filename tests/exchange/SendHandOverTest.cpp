// A send run stopped between handing its package to the channel and its
// commit: the exchange folder shows no package under its own name until the
// commit, and the next run neither sends a package twice nor loses one; the
// mail and web hand-overs recorded apart are settled by the next run.

#include "ExchangeRunTestSupport.h"
#include "StoppedChild.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/settings/ParamStores.h"
#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/SendAttempts.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

namespace {

// The parent hands its data to the child process in these environment variables. The folder also
// serves as the sign that the test was started as a child.
const char kChildFolder_SendHandOverTest[] = "ZELT_SEND_CHILD_FOLDER";
const char kChildDatabase_SendHandOverTest[] = "ZELT_SEND_CHILD_DATABASE";
const char kChildUser_SendHandOverTest[] = "ZELT_SEND_CHILD_USER";
const char kChildOrder_SendHandOverTest[] = "ZELT_SEND_CHILD_ORDER";

// Looks at a send run from three sides: the files in the exchange folder, the status of the order
// and the rows of send_handovers. Together they tell at which stage a run was stopped.
class SendHandOver : public ExchangeRunTest
{
protected:
    int Order()
    {
        // Static, so the orders of one process get different file names: h1.xml, h2.xml and so on.
        static int counter = 0;
        return MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("h%1.xml").arg(++counter));
    }

    // The folder's files: the packages under their own names and the hidden temporary ones.
    static QStringList Packages(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.CRY"), QStringLiteral("*.cry")}, QDir::Files, QDir::Name);
    }
    static QStringList Temporaries(const QString& folder)
    {
        // Names with a leading dot count as hidden on Unix, and QDir leaves them out unless asked
        // for them.
        return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A row stands for a hand-over that is recorded but not yet settled, so zero is the expected
    // state after a complete run.
    int HandOvers() { return Scalar(QStringLiteral("select count(*) from send_handovers")).toInt(); }

    // The next run of the folder channel: every document in SEND.
    void NextFolderRun(const QString& folder)
    {
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
        TDirOrderSender sender;
        TDocumentCollection docs;
        // Collects by status, as a real run would: an order the stopped run has already moved on
        // is not picked up again.
        CollectDocsReadyToSend(docs);
        sender.PrepareSenderAndSend(docs, {}, false, true, false);
    }

    // Runs the folder channel's send of the order in a child process on this
    // test's database, stopped dead at the crash point; waits until its
    // database session is gone too.
    void SendInChildStoppedAt(const char* point, const QString& folder, int order)
    {
        const TStoppedChild child = RunChildStoppedAt(
            point, QStringLiteral("SendHandOver.DISABLED_ChildSendsUntilStopped"),
            {{QLatin1String(kChildFolder_SendHandOverTest), folder},
             {QLatin1String(kChildDatabase_SendHandOverTest), database().name()},
             {QLatin1String(kChildUser_SendHandOverTest), QString::number(userId)},
             {QLatin1String(kChildOrder_SendHandOverTest), QString::number(order)}},
            db(), QStringLiteral("zelt_send_child"));
        // A failed ASSERT leaves only this helper, which is why its callers ask HasFatalFailure
        // before they go on.
        ASSERT_TRUE(child.stopped) << child.output.toStdString();
    }
};

// Runs only as the child of the tests below, which ask for it by name.
TEST_F(SendHandOver, DISABLED_ChildSendsUntilStopped)
{
    const QString folder = qEnvironmentVariable(kChildFolder_SendHandOverTest);
    // Started without a parent there is no folder, and the test skips itself.
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of a stopped send run";
    // The child opens the parent's test database and sets up the program's own global objects on
    // it, as it shares no memory with the parent.
    QSqlDatabase connection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase_SendHandOverTest));
    // The parent gives the same name to RunChildStoppedAt, by which the child's session can be
    // found in the database.
    QSqlQuery(connection).exec(QStringLiteral("set application_name = 'zelt_send_child'"));
    TDU du(connection);
    du.CreateDBObjects();
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser_SendHandOverTest));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    TDirOrderSender sender;
    TDocumentCollection docs;
    docs.Add(qEnvironmentVariableIntValue(kChildOrder_SendHandOverTest));
    sender.PrepareSenderAndSend(docs, {}, false, true, false);
    // Reached only if the crash point did not stop the process.
    FAIL() << "the run should have been stopped";
}

// Stopped here, the run has copied its package but committed nothing: the database goes back to
// the state before the run, and only the hidden copy remains.
TEST_F(SendHandOver, StoppedBeforeTheCommitTheFolderShowsNothingAndTheNextRunSendsOnce)
{
    const QString folder = work.file(QStringLiteral("out"));
    const int order = Order();

    SendInChildStoppedAt("send.handed-over", folder, order);
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(Packages(folder).isEmpty()) << Packages(folder).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Temporaries(folder).size(), 1) << "the stopped run's copy is there under its temporary name";
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    // The row was written in the transaction that was lost, so it vanished together with the new
    // status.
    EXPECT_EQ(HandOvers(), 0);

    NextFolderRun(folder);

    EXPECT_EQ(Packages(folder).size(), 1) << Packages(folder).join(QLatin1Char(' ')).toStdString();
    // The next run also has to clear away the copy of the stopped one, or such files would pile up
    // in the folder.
    EXPECT_TRUE(Temporaries(folder).isEmpty()) << Temporaries(folder).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    EXPECT_EQ(HandOvers(), 0);
}

// Here the commit has happened and only the renaming is missing. The order counts as sent, and the
// row tells the next run which package still needs its name.
TEST_F(SendHandOver, StoppedAfterTheCommitTheNextRunPutsThePackageInPlaceWithoutSendingAgain)
{
    const QString folder = work.file(QStringLiteral("out"));
    const int order = Order();

    SendInChildStoppedAt("send.committed", folder, order);
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(Packages(folder).isEmpty());
    const QStringList temporaries = Temporaries(folder);
    ASSERT_EQ(temporaries.size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    EXPECT_EQ(HandOvers(), 1);
    // The name is read before the next run, which deletes the row once the package is in place.
    const QString name = Scalar(QStringLiteral("select message_id from send_handovers")).toString();

    NextFolderRun(folder);

    // The same name as in the row shows that the waiting copy was put in place; a new export
    // beside it would make the list longer.
    EXPECT_EQ(Packages(folder), QStringList{name});
    EXPECT_TRUE(Temporaries(folder).isEmpty());
    EXPECT_EQ(HandOvers(), 0);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(SendHandOver, TheFolderChannelHidesThePackageUntilTheCommitAndLeavesNoRow)
{
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    TDirOrderSender sender;
    TDocumentCollection docs;
    docs.Add(Order());
    InThreadTransaction([&] {
        // The fourth argument is false where the caller's transaction is open and true where the
        // run stands alone, as in NextFolderRun.
        sender.PrepareSenderAndSend(docs, {}, false, false, false);
        EXPECT_TRUE(Packages(folder).isEmpty()) << "inside the caller's transaction nothing is in place yet";
        EXPECT_EQ(Temporaries(folder).size(), 1);
    });
    // The package takes its name after the commit at the end of InThreadTransaction, and the row
    // is deleted with it.
    EXPECT_EQ(Packages(folder).size(), 1);
    EXPECT_TRUE(Temporaries(folder).isEmpty());
    EXPECT_EQ(HandOvers(), 0);

    // A dot, the package's name, the number and .part: the dot hides the file, and the different
    // ending keeps it from being taken for a package.
    EXPECT_EQ(TDirOrderSender::TemporaryName(QStringLiteral("MC1_2.CRY"), 77), QStringLiteral(".MC1_2.CRY.77.part"));
}

TEST_F(SendHandOver, ACallersRollbackLeavesNoPackageAndTheDocumentsGoAgain)
{
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    TDirOrderSender sender;
    TDocumentCollection docs;
    const int order = Order();
    docs.Add(order);
    // The exception comes after the send has returned, so it is the caller's rollback that undoes
    // a send which had gone well.
    EXPECT_FALSE(ErrorOf([&] {
                     InThreadTransaction([&] {
                         sender.PrepareSenderAndSend(docs, {}, false, false, false);
                         throw Exception(QStringLiteral("the caller gives up"));
                     });
                 }).isEmpty());
    EXPECT_TRUE(Packages(folder).isEmpty());
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));

    // The order is back in SEND, so the run collects it and exports it anew.
    NextFolderRun(folder);
    EXPECT_EQ(Packages(folder).size(), 1);
    EXPECT_TRUE(Temporaries(folder).isEmpty()) << "the left-over copy of this session was removed";
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(SendHandOver, APackageThatCannotTakeItsNameFailsTheRunNamingItAndTheNextRunPlacesItOnce)
{
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    const int order = Order();
    // A folder sender whose package finds its final name taken by a folder, so that the renaming
    // after the commit fails.
    TObstructedFolderSender sender;
    TDocumentCollection docs;
    docs.Add(order);

    const QString failure =
        ErrorOf<EDeliveryError>([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); });

    // The row outlives the failure: it is what lets a later run find the package again.
    ASSERT_EQ(HandOvers(), 1) << failure.toStdString();
    const QString name = Scalar(QStringLiteral("select message_id from send_handovers")).toString();
    EXPECT_TRUE(failure.contains(name) && failure.contains(QStringLiteral("имя занято папкой")))
        << failure.toStdString();
    EXPECT_EQ(sender.DeliveryFailures().size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF")) << "the commit stands: the documents went";
    EXPECT_EQ(Temporaries(folder).size(), 1);
    EXPECT_TRUE(systemMessages.texts.join(QLatin1Char('\n')).contains(name)) << "the run's lasting record names it";
    EXPECT_TRUE(actionLog.summaries.isEmpty()) << "no summary of success";

    // The obstacle still there: the next run says so again and loses nothing.
    EXPECT_TRUE(ErrorOf<EDeliveryError>([&] { NextFolderRun(folder); }).contains(name));
    EXPECT_EQ(Temporaries(folder).size(), 1);
    EXPECT_EQ(HandOvers(), 1);

    // Frees the name, after which the waiting copy can be put in place.
    QDir(folder + QLatin1Char('/') + name).removeRecursively();
    NextFolderRun(folder);

    EXPECT_EQ(Packages(folder), QStringList{name}) << "placed once, not exported again";
    EXPECT_TRUE(Temporaries(folder).isEmpty());
    EXPECT_EQ(HandOvers(), 0);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

// A run inside a caller's transaction (the receive run's confirmations) has
// returned when the commit comes: what cannot take its name is recorded in
// the system messages then.
TEST_F(SendHandOver, APackageNotPlacedAfterACallersCommitIsRecordedInTheSystemMessages)
{
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    TObstructedFolderSender sender;
    TDocumentCollection docs;
    docs.Add(Order());
    // The send has returned by the time of the commit, so it can no longer throw an error for the
    // package that could not be placed.
    InThreadTransaction([&] { sender.PrepareSenderAndSend(docs, {}, false, false, false); });

    ASSERT_EQ(HandOvers(), 1);
    const QString name = Scalar(QStringLiteral("select message_id from send_handovers")).toString();
    ASSERT_FALSE(systemMessages.texts.isEmpty());
    EXPECT_TRUE(systemMessages.texts.last().startsWith(QStringLiteral("Пакет %1 не помещён в папку").arg(name)))
        << systemMessages.texts.last().toStdString();
    // The failure is also kept in the sender, where a caller can still ask for it.
    EXPECT_EQ(sender.DeliveryFailures().size(), 1);
}

// --- mail and web: hand-overs recorded apart ---

// A channel that hands its packages over as the mail and web channels do; it
// can refuse the transmission, or fail after the channel took the package.
class THandingSender final : public TOrderSender
{
public:
    explicit THandingSender(TZeltTransportType type) : TOrderSender(type) {}
    void PermanentSaveParams() override {}
    void Sending(const QStringList& Files) override
    {
        TOrderSender::Sending(Files);
        // The function passed in is the transmission itself. An exception inside it means that the
        // channel did not take the package; one thrown after it leaves the package handed over.
        TransmitHandedOver(CryFiles(Files), [&] {
            if (refuse)
                throw Exception(QStringLiteral("refused"));
            // A run that only settles old hand-overs has no files and must not count as a
            // transmission.
            if (!Files.isEmpty())
                ++transmitted;
            // Looks at the table in the middle of the transmission; -1 means that the test did not
            // ask for it.
            handedRows = rowsApart ? rowsApart() : -1;
        });
        if (failAfter)
            throw Exception(QStringLiteral("failed after the hand-over"));
    }
    bool refuse = false;
    bool failAfter = false;
    int transmitted = 0;
    int handedRows = 0;
    std::function<int()> rowsApart;
};

TEST_F(SendHandOver, AMailHandOverIsCommittedApartAndForgottenWithTheRun)
{
    THandingSender sender(TZeltTransportType::ttPOP3SMTP);
    // A second connection sees only committed rows, so a count of one during the run proves that
    // the row was committed apart from the run's own transaction.
    QSqlDatabase observer = database().openAnother(QStringLiteral("observer"));
    sender.rowsApart = [&] { return Scalar(observer, QStringLiteral("select count(*) from send_handovers")).toInt(); };
    TDocumentCollection docs;
    const int order = Order();
    docs.Add(order);
    sender.PrepareSenderAndSend(docs, {}, false, true, false);
    EXPECT_EQ(sender.handedRows, 1) << "the hand-over was committed before the transmission";
    EXPECT_EQ(HandOvers(), 0);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(SendHandOver, ARefusedTransmissionForgetsTheHandOverAndTheDocumentsGoAgain)
{
    THandingSender sender(TZeltTransportType::ttPOP3SMTP);
    sender.refuse = true;
    TDocumentCollection docs;
    const int order = Order();
    docs.Add(order);
    EXPECT_EQ(ErrorOf([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); }), QStringLiteral("refused"));
    // A refused package never went out, so the row has to go; if it stayed, the next run would
    // count the order as sent.
    EXPECT_EQ(HandOvers(), 0);
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
}

// The failure comes after the channel took the package. The run's transaction is undone, but the
// row committed apart survives and tells the next run not to send again.
TEST_F(SendHandOver, APackageTheChannelTookIsCountedAsSentByTheNextRunNotSentAgain)
{
    struct Case
    {
        TZeltTransportType channel;
        const char* status;
    } cases[] = {{TZeltTransportType::ttPOP3SMTP, "WCONF"},
                 {TZeltTransportType::ttOutlook, "WCONF"},
                 {TZeltTransportType::ttWeb, "DELIVEREDKVB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.channel));
        // A new sender for each channel, so the count of transmissions starts from zero.
        THandingSender sender(c.channel);
        sender.failAfter = true;
        TDocumentCollection docs;
        const int order = Order();
        docs.Add(order);
        EXPECT_EQ(ErrorOf([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); }),
                  QStringLiteral("failed after the hand-over"));
        // By its status alone the order still looks unsent; only the row says otherwise.
        EXPECT_EQ(Status(order), QStringLiteral("SEND"));
        EXPECT_EQ(HandOvers(), 1);

        sender.failAfter = false;
        TDocumentCollection next;
        CollectDocsReadyToSend(next);
        // The settled order is no longer in SEND by the time the run drops what is not ready.
        sender.PrepareSenderAndSend(next, {}, false, true, false);

        // The counter covers both runs of this sender: one from the first, none from the second.
        EXPECT_EQ(sender.transmitted, 1) << "the package went once";
        // What counts as sent depends on the channel: the web channel ends in DELIVEREDKVB, the
        // two mail channels in WCONF.
        EXPECT_EQ(Status(order), QString::fromLatin1(c.status));
        EXPECT_EQ(HandOvers(), 0);
        EXPECT_TRUE(sender.Log().join(QLatin1Char('\n')).contains(QStringLiteral("были переданы в канал до сбоя")))
            << sender.Log().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(SendHandOver, AnUnconfirmedHandOverCountsAsSentWithAWarningAndALiveRunsIsLeftAlone)
{
    const int stopped = Order();
    const int running = Order();
    QSqlDatabase other = database().openAnother(QStringLiteral("other_run"));
    // While this connection is open its session id belongs to a live run, unlike the -1 in the
    // other row, which matches no session.
    const int otherSession = Scalar(other, QStringLiteral("select pg_backend_pid()")).toInt();
    // A run stopped during the transmission (its session is gone) and one of another workstation still going on.
    Exec(QStringLiteral("insert into send_handovers (channel, message_id, run_key, doc_ids, accepted, session_pid) "
                        "values ('pop3smtp', 'MC1.CRY', 'a', '%1', 'N', -1), "
                        "('pop3smtp', 'MC2.CRY', 'b', '%2', 'Y', %3)")
             .arg(stopped)
             .arg(running)
             .arg(otherSession));
    THandingSender sender(TZeltTransportType::ttPOP3SMTP);
    TDocumentCollection none;

    // Even a run without documents of its own settles what stopped runs have left.
    sender.PrepareSenderAndSend(none, {}, false, true, false);

    EXPECT_EQ(sender.transmitted, 0);
    // Whether the channel took MC1.CRY is unknown, as accepted is N. It is counted as sent, with a
    // warning in the log, so that it is not sent twice.
    EXPECT_EQ(Status(stopped), QStringLiteral("WCONF"));
    EXPECT_EQ(Status(running), QStringLiteral("SEND"));
    EXPECT_EQ(Column(QStringLiteral("select message_id from send_handovers")), QStringLiteral("MC2.CRY"));
    const QString log = sender.Log().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Внимание! Передача пакетов MC1.CRY была прервана сбоем"))) << log.toStdString();
}

TEST_F(SendHandOver, AHandOverWhoseDocumentsAreGoneIsSettledWithAMessageAndTheRunSendsItsOwn)
{
    const int stopped = Order();
    // Far above the ids in the test database, so no document has it.
    const int gone = stopped + 100000;
    // The mail went out, then the run that made its document was rolled back;
    // another run handed over a package of a living and of a vanished document.
    Exec(QStringLiteral("insert into send_handovers (channel, message_id, run_key, doc_ids, accepted, session_pid) "
                        "values ('pop3smtp', 'MG1.CRY', 'g1', '%1', 'Y', -1), "
                        "('pop3smtp', 'MG2.CRY', 'g2', '%2,%1', 'Y', -1)")
             .arg(gone)
             .arg(stopped));
    THandingSender sender(TZeltTransportType::ttPOP3SMTP);
    TDocumentCollection docs;
    const int order = Order();
    docs.Add(order);

    sender.PrepareSenderAndSend(docs, {}, false, true, false);

    // Only the run's own order is transmitted; settling the two old rows sends nothing.
    EXPECT_EQ(sender.transmitted, 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    // The vanished document in the same package does not keep the living one from being settled.
    EXPECT_EQ(Status(stopped), QStringLiteral("WCONF"));
    EXPECT_EQ(HandOvers(), 0);
    const QString messages = systemMessages.texts.join(QLatin1Char('\n'));
    // Both packages lack the same document, and each gets its own message with that number.
    for (const char* package : {"MG1.CRY", "MG2.CRY"})
        EXPECT_TRUE(messages.contains(QStringLiteral("Пакеты %1 были переданы в канал pop3smtp до сбоя предыдущей "
                                                     "отправки, но документов %2 в базе нет")
                                          .arg(QString::fromLatin1(package))
                                          .arg(gone)))
            << messages.toStdString();
}

TEST_F(SendHandOver, TheNextRunAfterTheSessionWasEndedSendsInTheSameProcess)
{
    const QString folder = work.file(QStringLiteral("out"));
    const int order = Order();
    const int pid = Scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    QSqlDatabase other = database().openAnother(QStringLiteral("killer"));
    // Ends the program's own database session from outside, as a server restart would. The order
    // was made before that, so it has to be found again over a new connection.
    Scalar(other, QStringLiteral("select pg_terminate_backend(%1)").arg(pid));

    // Needs no restart of the program: the run itself has to get over the dead connection and
    // send.
    NextFolderRun(folder);

    EXPECT_EQ(Packages(folder).size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

} // namespace
