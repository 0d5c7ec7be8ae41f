// A dataset outlives its views and is reopened after they are gone (a batch
// saved after its editor closed): it must never tell an observer that has
// gone, whether it went before the notification or during it.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Counts what it is told; a test names what it does on a reset.
class CountingObserver : public IDataSetObserver
{
public:
    int resets = 0;
    int scrolls = 0;
    int destroyed = 0;
    std::function<void()> onReset;
    std::function<void()> onDestroyed;

    void DataSetReset(TDataSet&) override
    {
        ++resets;
        if (onReset)
            onReset();
    }
    void CurrentRowChanged(TDataSet&, int) override { ++scrolls; }
    void DataSetDestroyed(TDataSet&) override
    {
        ++destroyed;
        if (onDestroyed)
            onDestroyed();
    }
};

// What a dataset goes through after the observer has gone.
struct TTrigger
{
    const char* name;
    std::function<void(TDataSet&)> run;
};

const TTrigger kTriggers[] = {
    {"reopened", [](TDataSet& d) { d.Close(); d.Open(); }},
    {"scrolled", [](TDataSet& d) { d.Next(); }},
    {"controls enabled again", [](TDataSet& d) { d.DisableControls(); d.EnableControls(); }},
};

MemDataSet TwoRows()
{
    return MemDataSet(QStringList{QStringLiteral("code")}, {{QStringLiteral("A")}, {QStringLiteral("B")}});
}

TEST(DataSetObservers, AnObserverDestroyedWithoutLeavingIsNeverToldAgain)
{
    for (const TTrigger& trigger : kTriggers) {
        SCOPED_TRACE(trigger.name);
        MemDataSet data = TwoRows();
        CountingObserver stays;
        auto gone = std::make_unique<CountingObserver>();
        data.AddObserver(&stays);
        data.AddObserver(gone.get());
        gone.reset(); // a view that never called RemoveObserver
        trigger.run(data);
        EXPECT_GT(stays.resets + stays.scrolls, 0);
    }
}

// One view's answer destroys another view of the same dataset (a window that
// rebuilds its controls when the rows come anew): the destroyed one is skipped.
TEST(DataSetObservers, AnObserverDestroyedByAnotherWhileBeingToldIsSkipped)
{
    MemDataSet data = TwoRows();
    CountingObserver first;
    auto second = std::make_unique<CountingObserver>();
    CountingObserver third;
    for (CountingObserver* o : {&first, second.get(), &third})
        data.AddObserver(o);
    first.onReset = [&] { second.reset(); };
    data.Close();
    data.Open();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first.resets, 2);
    EXPECT_EQ(third.resets, 2) << "the ones after the destroyed one are still told";
}

TEST(DataSetObservers, AnObserverRemovedByAnotherWhileBeingToldIsSkipped)
{
    MemDataSet data = TwoRows();
    CountingObserver first;
    CountingObserver second;
    data.AddObserver(&first);
    data.AddObserver(&second);
    first.onReset = [&] { data.RemoveObserver(&second); };
    data.Close();
    EXPECT_EQ(second.resets, 0);
}

// A dataset destroyed first: its observers are told once, and one destroyed
// on that news does not try to leave the dataset that is going.
TEST(DataSetObservers, ADestroyedDatasetTellsEachLiveObserverOnce)
{
    CountingObserver first;
    auto second = std::make_unique<CountingObserver>();
    {
        MemDataSet data = TwoRows();
        data.AddObserver(&first);
        data.AddObserver(second.get());
        first.onDestroyed = [&] { second.reset(); };
    }
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(second, nullptr);
    // The observer outlives the dataset and is destroyed later without harm.
}

TEST(DataSetObservers, AnObserverOfSeveralDatasetsLeavesEachOfThem)
{
    MemDataSet one = TwoRows();
    MemDataSet two = TwoRows();
    CountingObserver stays;
    two.AddObserver(&stays);
    {
        CountingObserver both;
        one.AddObserver(&both);
        two.AddObserver(&both);
        one.RemoveObserver(&both); // left one by hand, the other on destruction
    }
    one.Close();
    two.Close();
    EXPECT_EQ(stays.resets, 1);
}

} // namespace
