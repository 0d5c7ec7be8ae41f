// The main window's exchange commands as the program installs them: the
// background mode's worker started and stopped from the menu, and the error
// reports worded by the exchange.
#include "ProgramWalkSupport.h"

#include "exchange/background/OnlineMonitor.h"
#include "mainwindow/ports/ErrorReports.h"
#include "mainwindow/ports/ExchangeCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

class ExchangeCommandsInProgram : public ProgramWalk
{
protected:
    void TearDown() override
    {
        FreeOnlineMonitor();
        ProgramWalk::TearDown();
    }

    void SetOperMode(const QString& code)
    {
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE';"
                            "insert into control (systemid, varname, varvalue) values ('SYS', 'OPERMODE', '%1')")
                 .arg(code));
    }

    int ModeLocks() { return Scalar(QStringLiteral("select count(*) from locks where lock_type = 'ONLINE'")).toInt(); }

    // Handles the window's events until the condition holds (at most half a minute).
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return true;
    }
};

TEST_F(ExchangeCommandsInProgram, TheMenuCommandStartsAndStopsTheBackgroundWorker)
{
    SetOperMode(QStringLiteral("ONLINE"));
    Walk([&](TfrmMain& window) {
        // The exchangers stay idle: the worker holds the mode's lock and waits.
        GetOnlineMonitor().SetReceiverActive(false);
        GetOnlineMonitor().SetSenderActive(false);

        Trigger(window, "acStartStopOnlineMode");
        EXPECT_TRUE(ExchangeCommands().OnlineMonitorActive()) << MessageTexts().join('/').toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ModeLocks() == 1; }));

        Trigger(window, "acStartStopOnlineMode");
        EXPECT_FALSE(ExchangeCommands().OnlineMonitorActive());
        EXPECT_EQ(ModeLocks(), 0);
    });
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

TEST_F(ExchangeCommandsInProgram, ClosingTheWindowStopsARunningWorker)
{
    SetOperMode(QStringLiteral("ONLINE"));
    Walk([&](TfrmMain& window) {
        GetOnlineMonitor().SetReceiverActive(false);
        GetOnlineMonitor().SetSenderActive(false);
        Trigger(window, "acStartStopOnlineMode");
        EXPECT_TRUE(WaitUntil([&] { return ModeLocks() == 1; }));
        window.close();
        EXPECT_FALSE(GetOnlineMonitor().Active());
    });
    EXPECT_FALSE(GetOnlineMonitor().Active());
    EXPECT_EQ(ModeLocks(), 0);
}

// The closed window ends its own session only: an event loop started
// afterwards in the same process (a modal window of the next session) runs
// until it is itself ended.
TEST_F(ExchangeCommandsInProgram, ClosingTheWindowLeavesLaterEventLoopsRunning)
{
    Walk([&](TfrmMain& window) { window.close(); });
    QEventLoop later;
    QTimer::singleShot(0, &later, [&] { later.exit(7); });
    EXPECT_EQ(later.exec(), 7);
}

// The command reaches the request files: without an order accepted for
// execution there is nothing to ask and nothing is made.
TEST_F(ExchangeCommandsInProgram, TheOrderStateRequestWithoutAcceptedOrdersSaysSo)
{
    const int filesBefore = Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt();
    Walk([&](TfrmMain& window) { Trigger(window, "acSendRequest"); });
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("Нет поручений в состоянии \"Принят к исполнению\".")}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), filesBefore);
}

TEST_F(ExchangeCommandsInProgram, TheErrorReportsAreTheExchangesTexts)
{
    Walk([&](TfrmMain&) {
        EXPECT_EQ(ErrorReports().FormatExceptionForReport(Exception(QStringLiteral("Not Found (404)"))),
                  QStringLiteral("Некорректно задан url-адрес для соединения\rNot Found (404)\rException"));
        EXPECT_FALSE(ErrorReports().ShouldReportException(ENoPermission(QStringLiteral("Нет прав"))));
        EXPECT_TRUE(ErrorReports().FormatInternalErrorReport(QStringLiteral("Сбой"))
                        .contains(QStringLiteral("\rВерсия базы данных ")));
    });
}

} // namespace
