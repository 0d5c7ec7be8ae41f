// The background exchange mode: its exchangers and their reports to the main
// thread, its settings, its worker thread with its locks, waits and timed
// requests, its judgement of exchanger errors, the start functions and the
// texts of the unhandled-exception handler.
#include "OnlineTestSupport.h"
#include "ErrorOf.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/locks/ZeltLocks.h"
#include "core/settings/ParamStores.h"
#include "crypto/VCertErrors.h"
#include "exchange/OperModeUtils.h"
#include "exchange/background/ErrorReportTexts.h"
#include "exchange/background/OnlineParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimeZone>

namespace {

// The reports the waiter received on the main thread, in order.
struct TReportLog
{
    // One line a report, its kind first and then its text or count, such as "processed 1", so that
    // a test can compare a whole turn as a list.
    QStringList lines;
    // The handlers keep a pointer to this log, so it has to stay in place while the events can
    // still fire. The reporter argument is ignored: a log attached to two exchangers shows their
    // reports in order of arrival without telling whose they are.
    void Attach(TExchangerEvents& events)
    {
        events.OnStart = [this](TExchangeReporter*) { lines << QStringLiteral("start"); };
        events.OnStop = [this](TExchangeReporter*) { lines << QStringLiteral("stop"); };
        events.OnError = [this](TExchangeReporter*, const QString& text) { lines << QStringLiteral("error ") + text; };
        events.OnProcessed = [this](TExchangeReporter*, int count) { lines << QStringLiteral("processed %1").arg(count); };
        events.OnLog = [this](TExchangeReporter*, const QString& text) { lines << QStringLiteral("log ") + text; };
    }
};

// ---------------- exchangers ----------------

class OnlineExchangers : public OnlineTest
{
};

// SetActive is not called here, and Execute then returns without even a start report. The tests
// below therefore activate their exchanger first.
TEST_F(OnlineExchangers, AnInactiveExchangerReportsNothingAndLeavesNoWork)
{
    TOnlineSender sender;
    TReportLog reports;
    reports.Attach(sender.Events());

    sender.Execute();

    EXPECT_TRUE(reports.lines.isEmpty());
    EXPECT_TRUE(sender.EmptyDocQueue());
}

TEST_F(OnlineExchangers, ASendTurnWithoutDocumentsReportsOnlyStartAndStop)
{
    ScopedSender registered(std::move(dirSender));
    // The exchange method setting decides which registered channel the turn uses; a value with no
    // matching channel ends in an error report, as a later test shows.
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    TOnlineSender sender;
    sender.SetActive(true);
    TReportLog reports;
    reports.Attach(sender.Events());

    sender.Execute();

    // No "processed 0" line is expected: a turn that found nothing to send reports no count.
    EXPECT_EQ(reports.lines, QStringList({QStringLiteral("start"), QStringLiteral("stop")}));
}

TEST_F(OnlineExchangers, ASendTurnHandsTheDocumentsInSendToTheChannel)
{
    auto owned = std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path());
    // Ownership moves to the registration on the next line, so the reference is taken now to look
    // at the channel after the turn.
    TRecordingSender& channel = *owned;
    ScopedSender registered(std::move(owned));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("c1.xml"));
    TOnlineSender sender;
    sender.SetActive(true);
    TReportLog reports;
    reports.Attach(sender.Events());

    sender.Execute();

    // The count is first logged as text and then reported as a number, both between start and
    // stop.
    EXPECT_EQ(reports.lines, QStringList({QStringLiteral("start"),
                                          QStringLiteral("log PrepareSenderAndSend: ProcessedPackagesCount=1"),
                                          QStringLiteral("processed 1"), QStringLiteral("stop")}));
    // Stops the test when nothing was handed over, since the next line reads element 0.
    ASSERT_EQ(channel.handed.size(), 1);
    EXPECT_EQ(channel.kept.size(), channel.handed[0].size());
    // Only the departure from SEND is checked here, not the status that follows it.
    EXPECT_NE(Status(order), QStringLiteral("SEND"));
}

// The sender's folder is obstructed, so the package is made and recorded but not delivered. The
// failure must come out as a report from Execute, not as an exception.
TEST_F(OnlineExchangers, ASendTurnWhosePackageWasNotDeliveredReportsItAsAnError)
{
    ScopedSender registered(std::make_unique<TObstructedFolderSender>());
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), kept.file(QStringLiteral("out")));
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("c2.xml"));
    TOnlineSender sender;
    sender.SetActive(true);
    TReportLog reports;
    reports.Attach(sender.Events());

    sender.Execute();

    // The name of the package is made during the turn, so the test looks it up in send_handovers
    // and then expects to find it in the error text.
    const QString name = Scalar(QStringLiteral("select message_id from send_handovers")).toString();
    // Also guards the access to lines[1] below. The joined lines are printed on failure to show
    // which reports came instead.
    ASSERT_EQ(reports.lines.size(), 3) << reports.lines.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(reports.lines[1].startsWith(QStringLiteral("error ")) && reports.lines[1].contains(name))
        << reports.lines[1].toStdString();
    // The failed delivery does not leave the order in SEND: it stands in WCONF although an error
    // was reported.
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(OnlineExchangers, AReceiveTurnImportsWhatTheChannelHolds)
{
    auto owned = std::make_unique<TTestChannel>(TZeltTransportType::ttDir);
    // The collection becomes the owner on the next line; the reference serves to add a message now
    // and to inspect the channel after the turn.
    TTestChannel& channel = *owned;
    TReceiverCollection::Instance().Register(std::move(owned));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"))));
    TOnlineReceiver receiver;
    receiver.SetActive(true);
    TReportLog reports;
    reports.Attach(receiver.Events());

    receiver.Execute();

    EXPECT_EQ(reports.lines, QStringList({QStringLiteral("start"),
                                          QStringLiteral("log ReceiveDocs: ProcessedPackagesCount=1"),
                                          QStringLiteral("processed 1"), QStringLiteral("stop")}));
    // The import is checked in the journal as well as in the reports, so a count without a
    // journaled package would not pass.
    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry"));
    EXPECT_EQ(channel.marks, QList<int>({0}));
    // The channel's receiver serves the user's receive runs too: it is left as it was.
    EXPECT_FALSE(channel.AutomaticMode());
    EXPECT_FALSE(channel.OnReceiveMessageError);
    // The collection is shared by the whole process, so a channel left in it would still be there
    // for later tests. The checks on the channel come before this call because the collection owns
    // the object.
    TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);
}

TEST_F(OnlineExchangers, AFailingMessageStopsTheReceiverWhenAskedAndReportsItsPackage)
{
    auto owned = std::make_unique<TTestChannel>(TZeltTransportType::ttDir);
    TTestChannel& channel = *owned;
    TReceiverCollection::Instance().Register(std::move(owned));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"))));
    // Replaces the import step by one that throws, so the channel hands over its message normally
    // and the failure arises while the package is being processed.
    registry.import = [](TOrderReceiver&, TFileList&) { throw Exception(QStringLiteral("Импорт не удался")); };
    TOnlineReceiver receiver;
    receiver.SetActive(true);
    TReportLog reports;
    reports.Attach(receiver.Events());

    receiver.Execute();
    // The channel is taken out before the checks, which read only the receiver and the log.
    TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);

    // The failure switches the receiver off, and the package it was working on can still be read
    // from it afterwards.
    EXPECT_FALSE(receiver.Active());
    EXPECT_EQ(receiver.LastProcessedPackageInfo().PackageName, QStringLiteral("one.cry"));
    // The error lines are filtered and joined before the search, so neither their number nor their
    // place among the reports is fixed.
    EXPECT_TRUE(reports.lines.filter(QStringLiteral("error ")).join(' ').contains(QStringLiteral("Импорт не удался")))
        << reports.lines.join('\n').toStdString();
}

TEST_F(OnlineExchangers, NoChannelForTheSettingEndsTheTurnWithAnErrorNamingIt)
{
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("nowhere"));
    TOnlineSender sender;
    sender.SetActive(true);
    TOnlineReceiver receiver;
    receiver.SetActive(true);
    TReportLog reports;
    reports.Attach(sender.Events());
    // Both exchangers write to one log; running them one after the other is what makes the
    // expected order certain.
    reports.Attach(receiver.Events());

    sender.Execute();
    receiver.Execute();

    // Each turn still closes with a stop after its error, and the error of the sender does not
    // keep the receiver from its own turn. The text quotes the setting's value as stored.
    EXPECT_EQ(reports.lines,
              QStringList({QStringLiteral("start"),
                           QStringLiteral("error Не найден канал отправки для способа обмена \"nowhere\""),
                           QStringLiteral("stop"), QStringLiteral("start"),
                           QStringLiteral("error Не найден канал получения для способа обмена \"nowhere\""),
                           QStringLiteral("stop")}));
}

TEST_F(OnlineExchangers, AFailingActivationLeavesTheExchangerInactiveAndReachesTheCaller)
{
    probe.failActivate = true;
    TProbeReceiver receiver(probe);

    // Unlike errors within a turn, which become reports, an activation error is thrown to the code
    // that called SetActive.
    EXPECT_EQ(ErrorOf([&] { receiver.SetActive(true); }), QStringLiteral("Ключи депозитария не найдены"));
    EXPECT_FALSE(receiver.Active());
    // Execute after the failed activation must do no receiving, which the probe's turn counter
    // confirms.
    receiver.Execute();
    EXPECT_EQ(probe.receiveTurns, 0);
}

// ---------------- delivery to the main thread ----------------

class OnlineDelivery : public OnlineTest
{
};

// The worker calls DoLog and reads the handled flag straight after it. The flag can be relied on
// to be set there only if DoLog waits until the handler has run on the main thread.
TEST_F(OnlineDelivery, ASentReportIsHandledOnTheMainThreadBeforeTheWorkerGoesOn)
{
    TExchangerEventsWaiter waiter;
    std::atomic<bool> handled{false};
    QThread* handledOn = nullptr;
    // The handler runs on the main thread and the worker reads the flag, hence the atomic;
    // handledOn is both written and read on the main thread.
    waiter.OnLog = [&](TExchangeReporter*, const QString& text) {
        handledOn = QThread::currentThread();
        handled = text == QStringLiteral("a line");
    };
    std::atomic<bool> seenByWorker{false};
    QThread* worker = QThread::create([&] {
        TExchangerEvents events;
        // The window handle ties this events object to the waiter, so a report made on the worker
        // thread reaches the waiter's handlers.
        events.SetWindowHandle(waiter.WindowHandle());
        events.DoLog(nullptr, QStringLiteral("a line"));
        seenByWorker = handled.load();
    });
    worker->start();

    // A plain worker->wait() would not do here: the worker stays in DoLog until the main thread
    // has handled the report, so each would be waiting for the other.
    ASSERT_TRUE(WaitUntil([&] { return worker->isFinished(); }));
    delete worker;

    EXPECT_TRUE(seenByWorker);
    EXPECT_EQ(handledOn, QThread::currentThread());
}

// An error is posted, unlike a log line, so the worker goes on at once and may free both the text
// and the exchanger before the report is taken. The report therefore has to carry its own copy of
// the text.
TEST_F(OnlineDelivery, APostedErrorArrivesWholeAfterItsExchangerWasFreed)
{
    TExchangerEventsWaiter waiter;
    QStringList errors;
    // The reporter pointer must not be followed here, since the exchanger it was sent for is
    // already gone when the handler runs.
    waiter.OnError = [&](TExchangeReporter*, const QString& text) { errors << text; };
    QThread* worker = QThread::create([&] {
        auto exchanger = std::make_unique<TProbeReceiver>(probe);
        exchanger->Events().SetWindowHandle(waiter.WindowHandle());
        // The string lives on the heap and is long, so that it can be freed before delivery and a
        // cut or dangling text would show in the comparison.
        auto text = std::make_unique<QString>(QStringLiteral("Сбой канала: ") + QString(2000, QLatin1Char('x')));
        exchanger->Events().DoError(exchanger.get(), *text);
        text.reset();
        exchanger.reset();
    });
    worker->start();
    // Blocking is possible here because DoError does not wait for the main thread. It also makes
    // certain that the exchanger is freed before the report is taken.
    worker->wait();
    delete worker;
    EXPECT_TRUE(errors.isEmpty()); // posted: nothing until the main thread takes it

    ASSERT_TRUE(WaitUntil([&] { return !errors.isEmpty(); }));

    EXPECT_EQ(errors, QStringList({QStringLiteral("Сбой канала: ") + QString(2000, QLatin1Char('x'))}));
}

// ---------------- settings ----------------

class OnlineParams : public OnlineTest
{
};

TEST_F(OnlineParams, AMissingIntervalIsCreatedWithItsDefault)
{
    // The row is removed first, so that the read below has to create it.
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'ONLINE_INTERVAL'"));

    // The row holds seconds and Interval() returns milliseconds: 300 becomes 300000.
    EXPECT_EQ(GetOnlineParams().Interval(), 300000);

    EXPECT_EQ(Scalar(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'ONLINE_INTERVAL'"))
                  .toString(),
              QStringLiteral("300"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select description from control where systemid = 'SYS' and varname = 'ONLINE_INTERVAL'"))
            .toString(),
        QStringLiteral("Период ожидания между двумя запусками приема/передачи документов в фоновом режиме обмена (c)"));
}

TEST_F(OnlineParams, AnIntervalThatIsNoIntegerFails)
{
    // The value begins with a digit on purpose: "5 минут" must be refused as a whole, not read as
    // 5.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_INTERVAL"), QStringLiteral("5 минут"));

    EXPECT_THROW(GetOnlineParams().Interval(), EConvertError);
    // Building a monitor fails with the same error, so a bad interval shows at once and not at the
    // first wait.
    EXPECT_THROW(TOnlineMonitor monitor, EConvertError);
}

TEST_F(OnlineParams, AutoStartReadsYesInAnyCase)
{
    // The whole value has to be "yes" in any letter case: "yess", "да" and an empty value all
    // count as no.
    const struct {
        const char* stored;
        bool autoStart;
    } cases[] = {{"yes", true}, {"Yes", true}, {"YES", true}, {"NO", false}, {"", false}, {"да", false}, {"yess", false}};
    for (const auto& c : cases) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_AUTOSTART"), QString::fromUtf8(c.stored));
        EXPECT_EQ(GetOnlineParams().AutoStart(), c.autoStart) << c.stored;
    }
    // Reading is lenient about case but writing is not: the setter stores exactly YES or NO.
    GetOnlineParams().SetAutoStart(true);
    EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_AUTOSTART")), QStringLiteral("YES"));
    GetOnlineParams().SetAutoStart(false);
    EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_AUTOSTART")), QStringLiteral("NO"));
}

TEST_F(OnlineParams, TheUserIsKeptByIdAndAnUnknownOrInactiveCodeEmptiesBothRows)
{
    const int operatorId = AddUser(QStringLiteral("operator"));
    AddUser(QStringLiteral("gone"), QStringLiteral("D"));
    TOnlineParams& params = GetOnlineParams();

    // One call fills two rows, the id and the code, and both must name the same user.
    params.SetUserCode(QStringLiteral("operator"));
    EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_USER_ID")), QString::number(operatorId));
    EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_USER_NAME")), QStringLiteral("operator"));
    EXPECT_EQ(params.UserCode(), QStringLiteral("operator"));

    for (const QString& code : {QStringLiteral("nobody"), QStringLiteral("gone")}) {
        // A known user is stored before each bad code, so the empty rows below prove that the bad
        // code cleared them and were not simply empty from the round before.
        params.SetUserCode(QStringLiteral("operator"));
        params.SetUserCode(code);
        EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_USER_ID")), QString()) << code.toStdString();
        EXPECT_EQ(GetControlVar(QStringLiteral("SYS"), QStringLiteral("ONLINE_USER_NAME")), QString()) << code.toStdString();
        EXPECT_EQ(params.UserCode(), QString()) << code.toStdString();
    }
    // The computer is set after the user rows were emptied and reads back as given.
    params.SetComputer(QStringLiteral("PC-TWO"));
    EXPECT_EQ(params.Computer(), QStringLiteral("PC-TWO"));
}

} // namespace
