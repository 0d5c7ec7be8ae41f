// The crypto facade used by the main thread and the exchange worker at once.
#include "FacadeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Messages shown by the main thread, as the program's are: a worker waits
// for the answer.
class MainThreadMessages final : public IMessageService
{
public:
    // On a worker thread this method calls itself again through the application's thread and hands
    // back that answer; on the main thread it records the text and answers IDOK. Both paths
    // therefore append to the list from the main thread only, so it needs no lock.
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags, QObject* control) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (QThread::currentThread() != app->thread()) {
            int answer = IDOK;
            // A blocking queued call made from the receiver's own thread would deadlock, hence the
            // thread check before it. Capturing by reference is sound because the worker's frame
            // stays alive until the main thread has run the lambda.
            QMetaObject::invokeMethod(
                app, [&] { answer = ShowMessage(kind, caption, text, flags, control); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        shown << text;
        return IDOK;
    }
    QStringList shown;
};

using CryptoFacadeThreads = CryptoFacadeOwnKeyTest;

TEST_F(CryptoFacadeThreads, TwoThreadsCheckStringsAtOnceEachGettingItsOwnAnswer)
{
    Facade().Initialize(true, false);
    QByteArray signature;
    Facade().SignStringToStream("<valid/>", signature);
    std::atomic<int> wrong{0};
    std::atomic<bool> failed{false};
    // Exceptions are caught here because one that escaped a std::thread would end the whole
    // program.
    auto check = [&](const QByteArray& text, bool expected) {
        for (int i = 0; i < 25; ++i) {
            try {
                if (Facade().CheckStringSign(text, signature) != expected)
                    ++wrong;
            } catch (...) {
                failed = true;
            }
        }
    };

    // The two threads expect opposite answers for the same signature, so a result handed to the
    // wrong caller is counted.
    std::thread worker(check, QByteArray("<forged/>"), false);
    check("<valid/>", true);
    worker.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(failed.load());
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(CryptoFacadeThreads, TheMainThreadAnswersTheWorkersMessageWhileWaitingForTheFacade)
{
    MainThreadMessages shown;
    ScopedMessageService installed(shown);
    std::atomic<bool> inside{false};
    Facade().SetOnInitialized([&](TCryptoManager&) {
        inside = true;
        LogMsgWarning(QStringLiteral("from the worker"));
    });

    std::thread worker([&] { WithOwnConnection(QStringLiteral("worker"), [&] { Facade().Initialize(true, false); }); });
    // Waiting for the flag makes sure the worker is already inside Initialize before the main
    // thread asks.
    while (!inside)
        QThread::msleep(1);
    const bool initialized = Facade().Initialized();
    // join() handles no queued calls, so the worker's message has to be answered during
    // Initialized() above; otherwise both threads would wait forever.
    worker.join();

    EXPECT_TRUE(initialized);
    EXPECT_EQ(shown.shown, QStringList{QStringLiteral("from the worker")});
}

} // namespace
