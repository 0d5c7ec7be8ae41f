/*
 * Checks which exception classes count as expected, a property held by class and shared by the
 * whole process. The tests ask about objects of several classes, register some classes, and ask
 * again, both through base references and from several threads. Nothing here takes a registration
 * back, so a class registered in one test may still count in a later one. For that reason the
 * tests use classes of their own, and EUnregisteredTestError must stay unregistered throughout.
 */
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The document-loading errors derive from EInfoException in the same way.
ZELT_DECLARE_EXCEPTION(EDocLoadTestError, EInfoException);
ZELT_DECLARE_EXCEPTION(ERegisteredTestError, Exception);
ZELT_DECLARE_EXCEPTION(EDerivedRegisteredTestError, ERegisteredTestError);
ZELT_DECLARE_EXCEPTION(EUnregisteredTestError, Exception);

TEST(ExpectedExceptions, InfoExceptionAndItsDescendantsAreExpectedFromTheStart)
{
    EXPECT_TRUE(IsExpectedException(EInfoException(QStringLiteral("Документ сохранён"))));
    EXPECT_TRUE(IsExpectedException(EDocLoadTestError(QStringLiteral("Файл не найден"))));
}

TEST(ExpectedExceptions, GeneralAndForeignExceptionsAreNotExpected)
{
    EXPECT_FALSE(IsExpectedException(Exception(QStringLiteral("x"))));
    EXPECT_FALSE(IsExpectedException(EConvertError(QStringLiteral("x"))));
    EXPECT_FALSE(IsExpectedException(std::runtime_error("x")));
    EXPECT_FALSE(IsExpectedException(EUnregisteredTestError(QStringLiteral("x"))));
}

TEST(ExpectedExceptions, RegisteringAClassCoversItsDescendantsButNotItsBase)
{
    // Asked before the registration on purpose: an earlier negative answer must not stick to the
    // class once its base is registered.
    EXPECT_FALSE(IsExpectedException(EDerivedRegisteredTestError(QStringLiteral("x"))));
    RegisterExpectedException<ERegisteredTestError>();
    RegisterExpectedException<ERegisteredTestError>(); // a second registration changes nothing

    EXPECT_TRUE(IsExpectedException(ERegisteredTestError(QStringLiteral("x"))));
    EXPECT_TRUE(IsExpectedException(EDerivedRegisteredTestError(QStringLiteral("x"))));
    EXPECT_FALSE(IsExpectedException(Exception(QStringLiteral("x"))));
    EXPECT_FALSE(IsExpectedException(EUnregisteredTestError(QStringLiteral("x"))));
}

TEST(ExpectedExceptions, CaughtThroughTheBaseItIsStillRecognised)
{
    RegisterExpectedException<ENoPermission>();
    try {
        throw ENoPermission(QStringLiteral("Нет прав на удаление документа"));
    } catch (const std::exception& e) {
        // The static type is std::exception here, so the answer has to come from the object's
        // dynamic type.
        EXPECT_TRUE(IsExpectedException(e));
    }
    try {
        throw ELockException(QStringLiteral("Документ редактируется другим пользователем"));
    } catch (const Exception& e) {
        EXPECT_FALSE(IsExpectedException(e));
        EXPECT_EQ(e.message(), QStringLiteral("Документ редактируется другим пользователем"));
    }
}

// Each N makes a distinct class, so one template supplies a fresh class for every thread.
template <int N>
class EThreadTestError : public Exception
{
public:
    EThreadTestError() : Exception(QString::number(N)) {}
};

template <int... N>
void registerFromThreads(std::integer_sequence<int, N...>)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    (threads.emplace_back([&go] {
        // Holds the threads back until all of them exist, so that registrations and lookups
        // overlap.
        while (!go)
            std::this_thread::yield();
        RegisterExpectedException<EThreadTestError<N>>();
        // The answers are dropped: these calls only keep readers busy while other threads
        // register.
        for (int i = 0; i < 100; ++i)
            IsExpectedException(EUnregisteredTestError(QString()));
    }), ...);
    go = true;
    for (auto& t : threads)
        t.join();
    // Asked after the joins; with a sequence from 0, element i is the answer for class N = i.
    const bool expected[] = {IsExpectedException(EThreadTestError<N>())...};
    for (std::size_t i = 0; i < sizeof...(N); ++i)
        EXPECT_TRUE(expected[i]) << "class " << i;
}

TEST(ExpectedExceptions, ThreadsRegisterAndAskAtOnceWithoutLosingAClass)
{
    registerFromThreads(std::make_integer_sequence<int, 12>());
    EXPECT_FALSE(IsExpectedException(EUnregisteredTestError(QString())));
}

} // namespace
