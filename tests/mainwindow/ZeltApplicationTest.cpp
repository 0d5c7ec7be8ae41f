/*
 * Checks that NotifyGuarded keeps an exception thrown during event delivery from leaving the call:
 * it returns false and hands the exception to the installed handler, while EAbort reaches no
 * handler. A receiver that runs a given callback on QEvent::User supplies the failure, and a scope
 * object records the messages that the handler gets. The scope must exist before the delivery,
 * since its constructor installs the recording handler and its destructor puts the previous one
 * back.
 */
#include "core/data/DataSet.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/ZeltApplication.h"

#include <QEvent>
#include <QObject>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An object whose event handler fails as a lookup over a missing view would.
class TFailingReceiver final : public QObject
{
public:
    explicit TFailingReceiver(std::function<void()> fail) : m_fail(std::move(fail)) {}
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            m_fail();
        // QObject::event hands User events to customEvent and returns true, which is the true the
        // tests expect when the callback does not throw.
        return QObject::event(e);
    }

private:
    std::function<void()> m_fail;
};

struct HandlerScope
{
    QStringList seen;
    TExceptionHandler previous;
    HandlerScope()
    {
        previous = SetUnhandledExceptionHandler([this](const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            seen << (ex ? ex->message() : QString::fromLocal8Bit(e.what()));
        });
    }
    ~HandlerScope() { SetUnhandledExceptionHandler(previous); }
};

} // namespace

TEST(ZeltApplication, ExceptionOfAnEventHandlerGoesToTheHandlerNotThroughQt)
{
    HandlerScope scope;
    TFailingReceiver receiver([] { throw Exception(QStringLiteral("relation \"q_contrag\" does not exist")); });
    QEvent event(QEvent::User);

    EXPECT_FALSE(NotifyGuarded(&receiver, &event));
    EXPECT_EQ(scope.seen, QStringList{QStringLiteral("relation \"q_contrag\" does not exist")});
}

TEST(ZeltApplication, ClickedSlotThatThrowsIsReportedAndTheButtonStaysUsable)
{
    HandlerScope scope;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1)
            throw Exception(QStringLiteral("Сбой"));
    });
    QEvent press(QEvent::User);
    // A click delivered as an event: the slot runs inside the event's delivery.
    TFailingReceiver receiver([&] { button.click(); });
    EXPECT_FALSE(NotifyGuarded(&receiver, &press));
    // The second delivery raises clicks from 1 to 2, so the slot does not throw and seen keeps its
    // single entry.
    EXPECT_TRUE(NotifyGuarded(&receiver, &press));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(scope.seen, QStringList{QStringLiteral("Сбой")});
}

TEST(ZeltApplication, SilentAbortReachesNoHandlerAndEventsPassUntouched)
{
    HandlerScope scope;
    TFailingReceiver aborting([] { throw EAbort(QString()); });
    QEvent event(QEvent::User);
    EXPECT_FALSE(NotifyGuarded(&aborting, &event));

    TFailingReceiver quiet([] {});
    EXPECT_TRUE(NotifyGuarded(&quiet, &event));
    EXPECT_TRUE(scope.seen.isEmpty());
}
