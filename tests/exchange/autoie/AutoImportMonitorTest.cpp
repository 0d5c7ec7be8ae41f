// The automatic export/import's monitor with its import side only: its worker
// thread runs the import turns on a connection of its own, and a covering
// letter put into OUTBOX leaves through the channel with its folder in SENT.
#include "../OnlineTestSupport.h"

#include "core/settings/ParamStores.h"
#include "exchange/autoie/AutoIEEngine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

class AutoImportMonitorTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // A skipped or failed base set-up has left nothing to prepare the import on.
        if (IsSkipped() || HasFatalFailure())
            return;
        registered = PrepareAutoImport(root, channel);
    }
    void TearDown() override
    {
        // The engine is one per process and outlives the test, so a name below this root must not
        // stay in it.
        GetAutoIEEngine().SetSemaphoreFileName(aetImport, QString());
        registered.reset();
        OnlineTest::TearDown();
    }

    TempDir root;
    TRecordingSender* channel = nullptr;
    std::unique_ptr<ScopedSender> registered;
};

TEST_F(AutoImportMonitorTest, TheImportSideTakesALetterFromOutboxAndSendsIt)
{
    if (IsSkipped())
        GTEST_SKIP();
    root.write(QStringLiteral("OUTBOX/d1/doc.txt"), "transit text");
    root.write(QStringLiteral("OUTBOX/d1/winf.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><RECIPIENT><CONTRAGENT>"
               "<CONTRAGENT_CODE>PART00000001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
               "<DOC><ORIGINAL_FILE_NAME>doc.txt</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE></DOC>"
               "</COVERING_LETTER>");
    TAutoIEMonitor monitor;
    monitor.ImportPath = root.file(QStringLiteral("OUTBOX"));
    // With the receiver off, only the import side has work to do.
    monitor.SetReceiverActive(false);
    QStringList errors;
    monitor.Events().OnError = [&errors](TExchangeReporter*, const QString& text) { errors << text; };

    monitor.StartOnlineMode();
    // Both conditions are needed: the copy in SENT is there before the OUTBOX folder is removed,
    // and stopping the monitor between the two would leave the move half done.
    const bool done = WaitUntil([&] {
        return QFileInfo::exists(root.file(QStringLiteral("SENT/d1/winf.xml")))
               && !QFileInfo::exists(root.file(QStringLiteral("OUTBOX/d1")));
    });
    // The list of errors is read only after the monitor has stopped.
    monitor.StopOnlineMode();

    ASSERT_TRUE(done) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The letter left once, although the monitor may have run several turns before the wait ended.
    EXPECT_EQ(channel->handed.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(root.file(QStringLiteral("SENT/d1/doc.txt"))));
    EXPECT_EQ(Scalar(QStringLiteral("select folder_name from pg_imports")).toString(), QStringLiteral("d1/"));
}

} // namespace
