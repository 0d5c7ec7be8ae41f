/*
 * Checks how TSingleton creates, finds and frees its objects, using small descendants that leave
 * traces of their life. Destructors add names to the shared list behind freed(), from which the
 * tests read the order of release, and two atomic counters tell how often a constructor ran. All
 * objects sit in one process-wide store, so the fixture empties it around each test and clears the
 * list of names as well.
 */
#include "core/Exceptions.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Names of the objects freed so far, in order.
std::vector<std::string>& freed()
{
    // A static inside the function is built on first use, so it is ready for whichever destructor
    // asks first.
    static std::vector<std::string> names;
    return names;
}

class Registry : public TSingleton
{
public:
    // The default name marks an object made by Instance, which passes no arguments. Tests that use
    // Create give other names to tell several objects of this class apart.
    explicit Registry(std::string name = "registry") : name(std::move(name)) {}
    ~Registry() override { freed().push_back(name); }
    std::string name;
};

class SpecialRegistry : public Registry
{
public:
    SpecialRegistry() : Registry("special") {}
};

// Keeps its constructor to itself; reached only through TSingleton.
class Facade : public TSingleton
{
    // The constructor is private, so the base needs friendship to build the object.
    friend class TSingleton;
    Facade() : registry(Instance<Registry>()) {}

public:
    ~Facade() override { freed().push_back("facade"); }
    // Refers to an object owned by TSingleton. The reference is good only while that object lives,
    // which is why the facade has to be freed first.
    Registry& registry;
};

class SelfAsking : public TSingleton
{
public:
    // Asks for the very object whose constructor is still running.
    SelfAsking() { Instance<SelfAsking>(); }
};

std::atomic<int> failingAttempts{0};

class FailingOnce : public TSingleton
{
public:
    FailingOnce()
    {
        // The old value decides: the first attempt sees 0 and throws, the second sees 1 and
        // succeeds, which leaves the counter at 2.
        if (failingAttempts++ == 0)
            throw Exception(QStringLiteral("not yet"));
    }
};

std::atomic<int> slowConstructions{0};

class Counted : public TSingleton
{
public:
    Counted()
    {
        ++slowConstructions;
        // Gives other threads a chance to run in the middle of the construction, which makes a
        // second, parallel construction more likely to show up.
        std::this_thread::yield();
    }
};

class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Release comes before the clearing, because destructors of leftover objects write their
        // names into the list.
        TSingleton::ReleaseAll();
        freed().clear();
    }
    void TearDown() override { TSingleton::ReleaseAll(); }
};

TEST_F(SingletonTest, InstanceMakesOneObjectAndKeepsAnsweringIt)
{
    Registry& first = TSingleton::Instance<Registry>();
    EXPECT_EQ(&TSingleton::Instance<Registry>(), &first);
    EXPECT_TRUE(freed().empty());
}

TEST_F(SingletonTest, DescendantGetsItsOwnObjectAndDoesNotReplaceTheBase)
{
    Registry& base = TSingleton::Instance<Registry>();
    SpecialRegistry& special = TSingleton::Instance<SpecialRegistry>();
    // The cast brings both pointers to the same type, so the comparison is between the two
    // Registry objects.
    EXPECT_NE(static_cast<Registry*>(&special), &base);
    EXPECT_EQ(special.name, "special");
    EXPECT_EQ(&TSingleton::Instance<Registry>(), &base);
    EXPECT_EQ(&TSingleton::Instance<SpecialRegistry>(), &special);
}

TEST_F(SingletonTest, BaseInstanceIgnoresAnExistingDescendant)
{
    SpecialRegistry& special = TSingleton::Instance<SpecialRegistry>();
    Registry& base = TSingleton::Instance<Registry>();
    EXPECT_NE(&base, static_cast<Registry*>(&special));
    EXPECT_EQ(base.name, "registry");
}

TEST_F(SingletonTest, DirectCreationsAreListedAndInstanceAnswersTheOlder)
{
    // Create adds a new object even when one of the class exists, whereas Instance looks for an
    // existing one first.
    Registry& older = TSingleton::Create<Registry>("older");
    Registry& newer = TSingleton::Create<Registry>("newer");
    EXPECT_NE(&older, &newer);
    EXPECT_EQ(&TSingleton::Instance<Registry>(), &older);

    TSingleton::ReleaseAll();
    EXPECT_EQ(freed(), (std::vector<std::string>{"newer", "older"}));
}

TEST_F(SingletonTest, ReleaseFreesNewestFirstSoDependentsGoBeforeWhatTheyUse)
{
    // Made beforehand, so the facade's constructor finds this object and makes none of its own.
    // The list then runs first, facade, last, and is freed from the end.
    TSingleton::Create<Registry>("first");
    Facade& facade = TSingleton::Instance<Facade>(); // asks for Registry while constructing
    EXPECT_EQ(facade.registry.name, "first");
    TSingleton::Create<Registry>("last");

    TSingleton::ReleaseAll();
    EXPECT_EQ(freed(), (std::vector<std::string>{"last", "facade", "first"}));
}

TEST_F(SingletonTest, ObjectMadeDuringAnotherConstructionIsFreedAfterIt)
{
    TSingleton::Instance<Facade>(); // the registry is finished, and listed, before the facade
    TSingleton::ReleaseAll();
    EXPECT_EQ(freed(), (std::vector<std::string>{"facade", "registry"}));
}

TEST_F(SingletonTest, AfterReleaseInstanceMakesAFreshObject)
{
    // The changed name marks the old object. Comparing addresses would prove little, since a new
    // object may be given the memory of the freed one.
    TSingleton::Instance<Registry>().name = "changed";
    TSingleton::ReleaseAll();
    EXPECT_EQ(TSingleton::Instance<Registry>().name, "registry");
}

TEST_F(SingletonTest, AskingForItselfWhileConstructingIsAnAssertionNotARecursion)
{
    EXPECT_THROW(TSingleton::Instance<SelfAsking>(), EAssertionFailed);
    // The failed construction left nothing behind and blocks nothing else.
    EXPECT_THROW(TSingleton::Instance<SelfAsking>(), EAssertionFailed);
    EXPECT_EQ(TSingleton::Instance<Registry>().name, "registry");
}

TEST_F(SingletonTest, FailedConstructionListsNothingAndTheNextAskTriesAgain)
{
    // Set back so that the count starts afresh if the test is repeated in the same process.
    failingAttempts = 0;
    EXPECT_THROW(TSingleton::Instance<FailingOnce>(), Exception);
    FailingOnce& made = TSingleton::Instance<FailingOnce>();
    EXPECT_EQ(&TSingleton::Instance<FailingOnce>(), &made);
    EXPECT_EQ(failingAttempts.load(), 2);
}

TEST_F(SingletonTest, ThreadsAskingAtOnceShareOneObject)
{
    slowConstructions = 0;
    constexpr int threadCount = 16;
    // Sized before the threads start: each writes only its own element and the vector never grows,
    // so no lock is needed.
    std::vector<Counted*> seen(threadCount, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            // Threads wait here until all have been started; otherwise the early ones might be
            // done before the late ones exist.
            while (!go)
                std::this_thread::yield();
            seen[i] = &TSingleton::Instance<Counted>();
        });
    go = true;
    // Joining has to come before the checks: only then are all elements written and safe to read
    // from this thread.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(slowConstructions.load(), 1);
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
}

} // namespace
