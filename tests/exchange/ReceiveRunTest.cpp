// The receive run: one transaction per message, the mark after the commit,
// the import journal's run row and its stored log, the run's system message,
// the confirmations, the post-processors and the channel's names and attempts.
#include "ReceiveTestSupport.h"
#include "ErrorOf.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "exchange/OperModeUtils.h"
#include "exchange/ports/ReportDocumentLists.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Runs whole receives over a TTestChannel and checks what they leave behind. A test queues
// messages with AddMessage, sets registry.import to act in the middle of a package's import
// (throw, write log lines, queue a receipt, create documents), and then calls Receive. Afterwards
// it compares the journal tables, the channel's marks and open and close counts, and the texts
// collected in actionLog and systemMessages. The hook has to be in place before Receive, and marks
// are message numbers counted from 0 in the order the messages were added.
class ReceiveRun : public ReceiveRunTest
{
protected:
    // Three messages of one package each; importing "two.xml" fails.
    void ThreeMessagesTheSecondFailing(TTestChannel& channel)
    {
        channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"))));
        channel.AddMessage(One(QStringLiteral("two.cry"), SimplePackage(QStringLiteral("two.xml"))));
        channel.AddMessage(One(QStringLiteral("three.cry"), SimplePackage(QStringLiteral("three.xml"))));
        // The hook captures nothing, so it can stay in the registry after this method returns. It
        // decides by the name of the first file, so one.xml and three.xml pass and the number of
        // calls does not matter.
        registry.import = [](TOrderReceiver&, TFileList& files) {
            if (QFileInfo(files[0]).fileName() == QLatin1String("two.xml"))
                throw Exception(QStringLiteral("Импорт не удался"));
        };
    }
};

TEST_F(ReceiveRun, AnEmptyChannelSaysSoAndJournalsNothing)
{
    TTestChannel channel;

    Receive(channel);

    ASSERT_EQ(actionLog.summaries.size(), 1);
    EXPECT_EQ(actionLog.summaries[0].message, QStringLiteral("Необработанных сообщений нет"));
    EXPECT_EQ(actionLog.summaries[0].flags, 64);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imports")).toInt(), 0);
    EXPECT_TRUE(systemMessages.texts.isEmpty());
    // Even with nothing to read, the channel is opened once and closed once; an open without its
    // close would show here.
    EXPECT_EQ(channel.opens, 1);
    EXPECT_EQ(channel.closes, 1);
}

TEST_F(ReceiveRun, AnEmptyChannelOfAnUnattendedModeShowsNothing)
{
    SetOperMode(TZeltOperMode::omOnline);
    TTestChannel channel;

    Receive(channel);

    EXPECT_TRUE(actionLog.summaries.isEmpty());
    // Only a lower bound: the test requires that the action log gets closed, not how many times.
    EXPECT_GE(actionLog.closes, 1);
}

// One row for a value of the stop setting, with the outcome as comma-joined text: for three
// messages of which the middle one fails, "one.cry,three.cry" goes with the marks "0,2".
struct StopCase {
    bool stopOnError;
    const char* packages;  // journaled and committed
    const char* marks;     // marked processed, in order
};

// WithParamInterface is added instead of deriving from TestWithParam, which would bring in a
// second ::testing::Test base beside the fixture's own.
class ReceiveRunStops : public ReceiveRun, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(ReceiveRunStops, AFailedMessageIsRolledBackAndLeftInTheChannel)
{
    TTestChannel channel;
    channel.SetStopOnError(GetParam().stopOnError);
    // A call of the handler adds three entries: the error, the package's name and the package's
    // own last error. The comparison with exactly three entries below therefore also proves that
    // the handler ran once.
    QStringList errors;
    // The background receiver copies the failed package's information at once.
    channel.OnReceiveMessageError = [&](TOrderReceiver& r, const QString& error) {
        // The package information is read inside the handler because, when the run goes on after
        // an error, three.cry is processed next and the receiver's last package is no longer
        // two.cry.
        errors << error << r.LastProcessedPackageInfo().PackageName << r.LastProcessedPackageInfo().LastError;
    };
    ThreeMessagesTheSecondFailing(channel);

    Receive(channel);

    EXPECT_EQ(JournaledPackages(), QLatin1String(GetParam().packages));
    QStringList marks;
    for (int mark : channel.marks)
        marks << QString::number(mark);
    EXPECT_EQ(marks.join(QLatin1Char(',')), QLatin1String(GetParam().marks));
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Импорт не удался"), QStringLiteral("two.cry"),
                                   QStringLiteral("Импорт не удался")}));
    // Nothing of the failed message's journal stays: no file, no action.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_name in ('two.cry', 'two.xml')")).toInt(),
              0);
    // Looks for package actions whose package row is gone. An action written outside the message's
    // transaction would survive the rollback and be counted here.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_actions a where not exists (select 1 from "
                                    "imp_packages p where p.package_id = a.object_id) and a.pkg_or_file = 'P'"))
                  .toInt(),
              0);
    // One failed message makes the whole run unsuccessful, even when the run goes on and three.cry
    // is imported.
    EXPECT_EQ(Column(QStringLiteral("select success from imports")), QStringLiteral("N"));
    // The log's name is the day as eight digits followed by the import number padded to at least
    // four: number 7 ends in 0007.log, and 12345 keeps its five digits.
    const QString logName = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                            + QStringLiteral("%1.log").arg(channel.ImportID(), 4, 10, QLatin1Char('0'));
    // The inner join also requires the run row to point at a stored file; with log_file_id null
    // the query would return no row and the comparison would fail.
    EXPECT_EQ(Column(QStringLiteral("select f.file_name || ' ' || f.file_type from imports i join files f on "
                                    "f.file_id = i.log_file_id")),
              logName + QStringLiteral(" IMPLOG"));
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Ошибка] Импорт не удался")));
    ASSERT_EQ(systemMessages.types.size(), 1);
    EXPECT_EQ(systemMessages.types[0], smtError);
    // The system message is the complete log of the run, joined with CRLF, and not just its error
    // line.
    EXPECT_EQ(systemMessages.texts[0], channel.Log().join(QStringLiteral("\r\n")));
    // Zero means that neither the rolled-back message nor one after it left a transaction level
    // open on this thread.
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    EXPECT_TRUE(FilesIn(temp.path()).isEmpty()) << FilesIn(temp.path()).join(' ').toStdString();
}

// With stopping on, the run ends at two.cry and three.cry is never taken; with stopping off, only
// two.cry is left out, so mark 1 is missing in both rows.
INSTANTIATE_TEST_SUITE_P(StopOnError, ReceiveRunStops,
                         ::testing::Values(StopCase{true, "one.cry", "0"},
                                           StopCase{false, "one.cry,three.cry", "0,2"}));

// A run works in a folder made for it below the temporary folder: a message
// folder and a log file another account put there under the names the run's
// would bear are neither used, overwritten nor deleted, nothing of the run's
// is left beside them, and its log is still stored under its name.
TEST_F(ReceiveRun, ARunWorksInAFolderOfItsOwnAndLeavesWhatOthersPutThereAlone)
{
    // This run only serves to learn the current import number, from which the next run's log name
    // is predicted: after import 5 the planted log ends in 0006.log.
    TTestChannel first;
    first.AddMessage(One(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"))));
    Receive(first);
    const int next = first.ImportID() + 1;
    const QString logName = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                            + QStringLiteral("%1.log").arg(next, 4, 10, QLatin1Char('0'));
    // "0/two.cry" is where the first message's attachment would land if the run worked directly in
    // the temporary folder.
    QStringList planted{QStringLiteral("0/two.cry"), logName};
    planted.sort();
    for (const QString& name : planted)
        temp.write(name, "theirs");
    // The path is noted during the import because the run's files are gone once it ends.
    QStringList importedFrom;
    registry.import = [&](TOrderReceiver&, TFileList& files) { importedFrom << files[0]; };
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("two.cry"), SimplePackage(QStringLiteral("two.xml"))));

    Receive(channel);

    // Confirms the predicted number first: with another number the planted log would not bear the
    // name of this run's log, and the checks below would prove nothing.
    ASSERT_EQ(channel.ImportID(), next);
    ASSERT_EQ(importedFrom.size(), 1);
    EXPECT_FALSE(importedFrom[0].startsWith(temp.file(QStringLiteral("0/")))) << importedFrom[0].toStdString();
    // Only the planted files may be left. The count of 2 after this covers empty folders too: it
    // stands for the folder "0" and the planted log at the top level.
    EXPECT_EQ(TempFiles(), planted);
    // No empty folder of the run's either.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    for (const QString& name : planted) {
        QFile file(temp.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), QByteArray("theirs")) << name.toStdString();
    }
    EXPECT_EQ(Column(QStringLiteral("select f.file_name from imports i join files f on f.file_id = i.log_file_id "
                                    "where i.import_id = %1")
                         .arg(next)),
              logName);
}

TEST_F(ReceiveRun, ASuccessfulRunEndsSuccessfulWithTheUsersSummary)
{
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    Receive(channel);

    EXPECT_EQ(Column(QStringLiteral("select success from imports")), QStringLiteral("Y"))
        << LogText(channel).toStdString();
    EXPECT_EQ(channel.marks, QList<int>{0});
    EXPECT_EQ(channel.ProcessedPackagesCount(), 1);
    ASSERT_EQ(actionLog.summaries.size(), 1);
    EXPECT_EQ(actionLog.summaries[0].message, QStringLiteral("Обработка входящих документов завершена"));
    ASSERT_EQ(systemMessages.types.size(), 1);
    EXPECT_EQ(systemMessages.types[0], smtMessage);
    EXPECT_EQ(channel.Log().last(), QStringLiteral("Обработка завершена"));
}

// The write function is called from inside a package's import with the running receiver, and type
// is what the run's system message must then have.
struct LineCase {
    const char* name;
    std::function<void(TOrderReceiver&)> write;
    TSystemMessageType type;
};

TEST_F(ReceiveRun, TheLastErrorOrWarningLineGivesTheSystemMessagesType)
{
    // The last line wins, not the most severe one: an error followed by a warning gives a warning.
    // The second case uses the formatting variants, so those must count as errors and warnings as
    // well.
    const LineCase cases[] = {
        {"warning after error",
         [](TOrderReceiver& r) {
             r.LogStrError(QStringLiteral("плохо"));
             r.LogStrWarning(QStringLiteral("осторожно"));
         },
         smtWarning},
        {"error after warning",
         [](TOrderReceiver& r) {
             r.LogStrWarningFmt(QStringLiteral("осторожно %d"), {1});
             r.LogStrErrorFmt(QStringLiteral("плохо %s"), {QStringLiteral("совсем")});
         },
         smtError},
        {"plain lines", [](TOrderReceiver& r) { r.LogStrFmt(QStringLiteral("строка %d"), {2}); }, smtMessage},
    };
    const QByteArray package = SimplePackage();
    for (const LineCase& c : cases) {
        systemMessages.types.clear();
        systemMessages.texts.clear();
        // The cases share the same package bytes, so the hashes remembered from the case before
        // are cleared; otherwise the package could be taken for one already imported. The message
        // lists are emptied above so that the size check counts this case alone.
        ImportJournal::ClearProcessedHashes();
        TTestChannel channel;
        channel.AddMessage(One(QStringLiteral("one.cry"), package));
        registry.import = [&](TOrderReceiver& r, TFileList&) { c.write(r); };

        Receive(channel);

        ASSERT_EQ(systemMessages.types.size(), 1) << c.name;
        EXPECT_EQ(systemMessages.types[0], c.type) << c.name << "\n" << LogText(channel).toStdString();
        if (c.type == smtError)
            EXPECT_TRUE(systemMessages.texts[0].contains(QStringLiteral("[Ошибка] плохо совсем")));
    }
}

// A receipt goes out after its message's commit, as a step of its own: a
// channel failing right after the hand-over leaves the message received with
// the receipt's document in place and the receipt owed, and the next run sends
// it once.
TEST_F(ReceiveRun, AReceiptIsSentAfterItsMessagesCommitAndAFailedOneOnceByTheNextRun)
{
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    // The sender is taken over from the fixture, so the raw pointer below is usable only while
    // this local holds it, and the cast relies on the object being a TRecordingSender.
    ScopedSender sender(std::move(dirSender));
    auto* recording = static_cast<TRecordingSender*>(sender.get());
    recording->fail = [](const QStringList&) { throw Exception(QStringLiteral("Отправка не удалась")); };
    int answer = 0;
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));
    registry.import = [&](TOrderReceiver& r, TFileList&) {
        // The receipt is created during the import, so its document belongs to the message's
        // transaction and is committed with it; it is only queued here, and the sending follows
        // later.
        answer = MakeTranzit(QStringLiteral("RECEIVED"), 57, QStringLiteral("BNK000000001"));
        StoreDocFile(answer, QStringLiteral("CVR_LET"), QStringLiteral("CVR_LET"), QStringLiteral("winf.xml"),
                     "<COVERING_LETTER/>", false);
        r.DocsToSend().Add(answer, dtTranzit);
    };

    Receive(channel);

    // The hand-over is recorded although the fail hook threw, so this counts attempts and not
    // successes.
    ASSERT_EQ(recording->handed.size(), 1);
    EXPECT_EQ(recording->handed[0].size(), 1) << "the receipt's package was handed over";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_id = %1").arg(answer)).toInt(), 1)
        << "the handed-over receipt's document stays";
    EXPECT_EQ(channel.marks, QList<int>{0}) << "the message is received";
    EXPECT_NE(JournaledPackages(), QString());
    EXPECT_EQ(Column(QStringLiteral("select doc_id from send_owed_answers")), QString::number(answer));
    // The queue in memory is emptied even though the sending failed. The debt remains only in
    // send_owed_answers, which is how a later run over a different channel object can settle it.
    EXPECT_EQ(channel.DocsToSend().Count(), 0);
    EXPECT_TRUE(recording->ShowSummarySetting());
    EXPECT_FALSE(recording->ShowTotalLog());
    EXPECT_FALSE(recording->OwedAnswersOnly());
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("Квитанции на полученные документы не отправлены: Отправка не "
                                                          "удалась. Они будут отправлены при следующем приёме.")))
        << LogText(channel).toStdString();
    EXPECT_TRUE(systemMessages.types.contains(smtWarning));

    // The next run, with no message of its own, sends the receipt; the one after sends nothing.
    recording->fail = nullptr;
    // Both runs use a new channel without messages, so whatever is sent can come only from the
    // owed answers.
    for (int run = 0; run < 2; ++run) {
        TTestChannel empty;
        Receive(empty);
    }
    // Two hand-overs in all: the failed one and the one of the first empty run. A third would mean
    // that the debt was not cleared after sending.
    ASSERT_EQ(recording->handed.size(), 2);
    EXPECT_EQ(recording->handed[1].size(), 1);
    EXPECT_EQ(Column(QStringLiteral("select doc_id from send_owed_answers")), QString());
    EXPECT_EQ(Status(answer), QStringLiteral("RECEIVED"));
}

TEST_F(ReceiveRun, AFailingPostProcessorLeavesTheOthersRunningInFileOrder)
{
    const int first = MakeDocument(dtFiles, QStringLiteral("RCVD"));
    const int second = MakeDocument(dtFiles, QStringLiteral("RCVD"));
    QStringList calls;
    registry.postProcessors = {
        [&](int docId) {
            // The call is noted before the throw, so the failing one still appears in the expected
            // order.
            calls << QStringLiteral("a%1").arg(docId);
            if (docId == first)
                throw Exception(QStringLiteral("сбой"));
        },
        [&](int docId) { calls << QStringLiteral("b%1").arg(docId); },
    };
    registry.import = [&](TOrderReceiver& r, TFileList&) {
        // The documents are added in the reverse of their order numbers, 20 before 10. The
        // expected calls start with the document numbered 10, so the order must come from the
        // numbers and not from the order of adding. Both processors finish one document before the
        // next begins.
        r.AddToProcessedDocs(second, 20);
        r.AddToProcessedDocs(first, 10);
    };
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    Receive(channel);

    EXPECT_EQ(calls, (QStringList{QStringLiteral("a%1").arg(first), QStringLiteral("b%1").arg(first),
                                  QStringLiteral("a%1").arg(second), QStringLiteral("b%1").arg(second)}));
    EXPECT_TRUE(LogText(channel).contains(
        QStringLiteral("[Ошибка] Постобработка документа завершилась неудачно! (DocId: %1; Error: сбой)").arg(first)));
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("Постобработка документа: \"%1\"").arg(second)));
    // A failed post-processor writes an error line but does not make the import unsuccessful,
    // unlike a failed message.
    EXPECT_EQ(Column(QStringLiteral("select success from imports")), QStringLiteral("Y"));
}

TEST_F(ReceiveRun, TheChannelIsOpenedAtTheThirdAttemptAndNotAfter)
{
    TTestChannel opened;
    // Two attempts fail and the third succeeds, which gives one open but three closes. With three
    // failures below there is no fourth attempt: the run throws, again after three closes.
    opened.openFailures = 2;
    Receive(opened);
    EXPECT_EQ(opened.opens, 1);
    EXPECT_EQ(opened.closes, 3);

    TTestChannel refused;
    refused.openFailures = 3;
    EXPECT_THROW(Receive(refused), EOrderReceiverError);
    EXPECT_EQ(refused.closes, 3);
    // The lock went with the run: the next one opens.
    Receive(opened);
    EXPECT_EQ(opened.opens, 2);
}

TEST_F(ReceiveRun, TheOpeningAttemptsOfAChannelAreLoggedAsReceivingUnderItsLabel)
{
    // One failed opening gives the lines for attempts 1 and 2 and none for 3. The folder channel
    // fails once as well but must log no attempt lines.
    const struct {
        TZeltTransportType type;
        QStringList attempts;
    } cases[] = {
        {TZeltTransportType::ttOutlook,
         {QStringLiteral("Попытка получения по MAPI 1 из 3..."), QStringLiteral("Попытка получения по MAPI 2 из 3...")}},
        {TZeltTransportType::ttPOP3SMTP,
         {QStringLiteral("Попытка получения по POP3 1 из 3..."), QStringLiteral("Попытка получения по POP3 2 из 3...")}},
        {TZeltTransportType::ttDir, {}},
    };
    for (const auto& c : cases) {
        // The facade's log keeps growing from case to case, so the lines already there are counted
        // and only those after them are examined.
        const qsizetype before = CryptoFacadeTest::LogText().split(QLatin1Char('\n')).size();
        TTestChannel channel(c.type);
        channel.openFailures = 1;

        Receive(channel);

        QStringList attempts;
        for (const QString& line : CryptoFacadeTest::LogText().split(QLatin1Char('\n')).mid(before))
            if (line.contains(QStringLiteral("Попытка")))
                attempts << line.mid(line.indexOf(QStringLiteral("Попытка"))).trimmed();
        // Lines are compared from the word "Попытка" on, so whatever the log puts before it on the
        // line does not matter.
        EXPECT_EQ(attempts, c.attempts) << int(c.type);
    }
}

TEST_F(ReceiveRun, AnAttachmentIsSavedAtTheThirdAttempt)
{
    TTestChannel channel;
    // Two failed saves must leave no trace in the result: the message is marked and its package
    // imported as if the first save had worked.
    channel.saveFailures = 2;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    Receive(channel);

    EXPECT_EQ(channel.marks, QList<int>{0});
    EXPECT_EQ(registry.packages.size(), 1);
}

TEST_F(ReceiveRun, AChannelsNameKeepsOnlyItsLastComponent)
{
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("../x"), Builder().Signed(QStringLiteral("a.xml"), "<a/>").Zip()));
    channel.AddMessage(One(QStringLiteral(".."), SimplePackage()));
    // A backslash separates components too, whatever the platform: "dir\..\y.zip" becomes "y.zip",
    // just as "../x" becomes "x". The name ".." has no usable last component and is refused.
    channel.AddMessage(One(QStringLiteral("dir\\..\\y.zip"), Builder().Signed(QStringLiteral("b.xml"), "<b/>").Zip()));
    // Without this the refused name in the second message would end the run before the third was
    // reached.
    channel.SetStopOnError(false);

    Receive(channel);

    ASSERT_EQ(channel.saved.size(), 2);
    EXPECT_EQ(QFileInfo(channel.saved[0]).fileName(), QStringLiteral("x"));
    // Inside the first message's folder, below the run's own folder in TempDir.
    const QString folder = QFileInfo(channel.saved[0]).absolutePath();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/0/0"))) << folder.toStdString();
    // The attachment lies three levels down, at run folder/0/0, so three steps up must give the
    // temporary folder. cleanPath works on the text alone, so the run's folder need not exist any
    // more.
    EXPECT_EQ(QDir::cleanPath(folder + QStringLiteral("/../../..")), QDir::cleanPath(temp.path()));
    EXPECT_EQ(QFileInfo(channel.saved[1]).fileName(), QStringLiteral("y.zip"));
    EXPECT_EQ(channel.marks, (QList<int>{0, 2}));
    EXPECT_EQ(JournaledPackages(), QStringLiteral("x,y.zip"));
    EXPECT_TRUE(LogText(channel).contains(QStringLiteral("[Ошибка] Недопустимое имя вложения \"..\"")));
}

TEST_F(ReceiveRun, TheInputDocumentListsOfTheRunAreChecked)
{
    // Notes the document before throwing, so one test sees both which lists were checked and how a
    // failed check is logged.
    struct TRecordingLists final : IReportDocumentLists {
        void CheckReportDocumentList(int docId) override
        {
            checked << docId;
            throw Exception(QStringLiteral("опись не сходится"));
        }
        QList<int> checked;
    } lists;
    // The port keeps a pointer to a local object, so the previous one has to be put back before
    // this test returns. That happens ahead of the ASSERT below, which would leave the function at
    // once on failure.
    IReportDocumentLists* previous = SetReportDocumentLists(&lists);
    QList<int> reports;
    registry.import = [&](TOrderReceiver&, TFileList& files) {
        // An import makes two reports, of which only the LST form is a document list; GS001 is
        // there to show that other forms are left alone.
        for (const char* form : {"LST", "GS001"}) {
            const int docId = MakeDocument(dtReport, QStringLiteral("RCVD"));
            ExecParamSQL(QStringLiteral("insert into reports (doc_id, out_form) values (:P0, :P1)"),
                         {docId, QString::fromLatin1(form)}, {ftInteger, ftString});
            ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, "
                                        "'REPORT')"),
                         {docId, files.GetFileID(0)}, {ftInteger, ftInteger});
            reports << docId;
        }
    };
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    // The same message is received twice over one channel, first with the check off and then with
    // it on.
    ParamStore()->SetPBNB(QStringLiteral("CheckInputDocumentLists"), false);
    Receive(channel);
    EXPECT_TRUE(lists.checked.isEmpty());

    ParamStore()->SetPBNB(QStringLiteral("CheckInputDocumentLists"), true);
    Receive(channel);
    SetReportDocumentLists(previous);

    ASSERT_EQ(reports.size(), 4);
    // The two runs leave the reports as LST, GS001, LST, GS001, so index 2 is the list of the
    // second run, the only one made while the check was on.
    EXPECT_EQ(lists.checked, QList<int>{reports[2]});
    EXPECT_TRUE(LogText(channel).contains(
        QStringLiteral("[Ошибка] Ошибка при обработке описи документов! (DocId: %1; Error: опись не сходится)")
            .arg(reports[2])));
}

TEST_F(ReceiveRun, ACryptoFacadeThatCannotStartEndsTheRunSilentlyBeforeTheChannel)
{
    // The loaded key is not one of the participant's.
    AddSigKey(QStringLiteral("OWN000000001"), QStringLiteral("CN=Другой"));
    TTestChannel channel;
    channel.AddMessage(One(QStringLiteral("one.cry"), SimplePackage()));

    EXPECT_THROW(Receive(channel), EAbort);

    EXPECT_EQ(channel.opens, 0);
    // The channel is closed once although it was never opened, so a channel's closing has to cope
    // with that.
    EXPECT_EQ(channel.closes, 1);
    EXPECT_TRUE(Texts(TMessageKind::Warning).join(' ').contains(QStringLiteral("неверный ключ ЭЦП")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imports")).toInt(), 0);
}

TEST_F(ReceiveRun, FindsTheReceiverOfTheExchangeMethod)
{
    auto channel = std::make_unique<TTestChannel>(TZeltTransportType::ttPOP3SMTP);
    // The plain pointer is taken before the move hands ownership to the collection, and serves
    // only to compare identity.
    TOrderReceiver* registered = channel.get();
    TReceiverCollection::Instance().Register(std::move(channel));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("POP3SMTP"));
    EXPECT_EQ(FindReceiverForExchangeMethod(), registered);
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
    // A method without a registered receiver gives null; the receiver that is registered for
    // another method is not used as a fallback.
    EXPECT_EQ(FindReceiverForExchangeMethod(), nullptr);
    // The collection is one instance for the whole process, so a receiver left in it could be
    // found by later tests.
    TReceiverCollection::Instance().Unregister(TZeltTransportType::ttPOP3SMTP);
}

TEST_F(ReceiveRun, TheCommandReceivesOverTheChannelOfTheExchangeMethodOrNamesTheMissingOne)
{
    auto owned = std::make_unique<TTestChannel>(TZeltTransportType::ttDir);
    // The reference outlives the move because the object itself stays where it is, now owned by
    // the collection. The checks on it therefore come before Unregister.
    TTestChannel& channel = *owned;
    TReceiverCollection::Instance().Register(std::move(owned));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ReceiveDocsOverExchangeMethod();
    EXPECT_EQ(channel.opens, 1);
    EXPECT_EQ(channel.closes, 1);

    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
    EXPECT_EQ(ErrorOf([] { ReceiveDocsOverExchangeMethod(); }),
              QStringLiteral("Не найден канал получения для способа обмена \"web\""));
    // Still one open: the command that found no channel did not fall back to the registered one.
    EXPECT_EQ(channel.opens, 1);
    TReceiverCollection::Instance().Unregister(TZeltTransportType::ttDir);
}

} // namespace
