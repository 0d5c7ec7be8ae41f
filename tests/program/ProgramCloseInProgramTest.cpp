// Closing the main window ends the program whatever the day ran: after the
// background mode, a directory, the settings and the action protocol (which
// only hides when closed), the event loop ends within seconds, the background
// worker stopped and no window left.
#include "ProgramWalkSupport.h"

#include "coreui/DialogRunner.h"
#include "editing/LogViewer.h"
#include "exchange/background/OnlineMonitor.h"
#include "mainwindow/ports/ExchangeCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

class ProgramCloseInProgram : public ProgramWalk
{
protected:
    void TearDown() override
    {
        FreeOnlineMonitor();
        ProgramWalk::TearDown();
    }

    int ModeLocks() { return Scalar(QStringLiteral("select count(*) from locks where lock_type = 'ONLINE'")).toInt(); }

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

TEST_F(ProgramCloseInProgram, AfterADaysCommandsClosingTheMainWindowEndsTheEventLoop)
{
    Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE';"
                        "insert into control (systemid, varname, varvalue) values ('SYS', 'OPERMODE', 'ONLINE')"));
    bool ended = false;
    qint64 took = -1;
    QStringList leftShown;
    Walk([&](TfrmMain& window) {
        // Directory windows and the settings are looked at and closed.
        ScopedDialogRunner runner([](QDialog&) { return int(QDialog::Rejected); });
        Trigger(window, "acDirCurrencies");
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        Trigger(window, "acProgramProps");
        // The exchange reports into the action protocol, which comes up.
        AddToActionLog(QStringLiteral("Отправка документов завершена"));
        QCoreApplication::processEvents();
        // The background mode is switched on and holds its lock.
        GetOnlineMonitor().SetReceiverActive(false);
        GetOnlineMonitor().SetSenderActive(false);
        Trigger(window, "acStartStopOnlineMode");
        ASSERT_TRUE(WaitUntil([&] { return ModeLocks() == 1; })) << MessageTexts().join('/').toStdString();

        // Файл → Выход, then the loop the program runs.
        QTimer::singleShot(0, [&] { Trigger(window, "acExit"); });
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(10000);
        QElapsedTimer clock;
        clock.start();
        const int code = QCoreApplication::exec();
        took = clock.elapsed();
        ended = !watchdogFired && code == 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                leftShown << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
    });
    EXPECT_TRUE(ended) << "after " << took << " ms";
    EXPECT_LT(took, 10000);
    EXPECT_TRUE(leftShown.isEmpty()) << leftShown.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(GetOnlineMonitor().Active());
    EXPECT_EQ(ModeLocks(), 0);
}

} // namespace
