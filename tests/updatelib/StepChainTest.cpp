// The whole chain of version steps from an empty database, as a new
// workstation's database is made, with its time printed so that the cost of
// each added step stays in view.
#include "StepChain.h"

#include "updatelib/InitialDatabase.h"

#include <QElapsedTimer>

#include <iostream>

namespace {

// The highest version whose step the library carries so far.
constexpr int HighestStep = 107;

class StepChainRunTest : public DatabaseTest
{
};

TEST_F(StepChainRunTest, EmptyDatabaseReachesTheHighestStep)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    QElapsedTimer timer;
    timer.start();
    RunChain(db().connectionName(), 1, HighestStep);
    std::cout << "chain 1 -> " << HighestStep << ": " << timer.elapsed() << " ms";
    if (!ChainGaps().isEmpty())
        std::cout << " (steps not built yet: " << ChainGaps().join(QLatin1Char(' ')).toStdString() << ")";
    std::cout << std::endl;
    EXPECT_EQ(Scalar(QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString(),
              QString::number(HighestStep));
}

// The workstation's way: one run of the library from the initial database to
// its highest step, every step and the closing steps included.
TEST_F(StepChainRunTest, OneRunTakesAnEmptyDatabaseToTheHighestStep)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    QElapsedTimer timer;
    timer.start();
    RunUpdate(db().connectionName(), QStringLiteral("1"), QString::number(HighestStep));
    std::cout << "one run 1 -> " << HighestStep << ": " << timer.elapsed() << " ms" << std::endl;
    EXPECT_EQ(Scalar(QStringLiteral("select VarValue from control where varname = 'SCHEMA_VERSION'")).toString(),
              QString::number(HighestStep));
}

TEST_F(StepChainRunTest, EveryStepUpToTheHighestIsBuilt)
{
    for (int major = 2; major <= HighestStep; ++major)
        EXPECT_TRUE(LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(major))) << major;
}

class ChainTemplateTest : public StepChainTest
{
protected:
    int chainVersion() const override { return 12; }
};

TEST_F(ChainTemplateTest, StartsAtItsVersion)
{
    EXPECT_EQ(storedVersion(), QStringLiteral("12"));
}

} // namespace
