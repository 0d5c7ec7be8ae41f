#pragma once

// ChainStepTest for the steps whose databases need every earlier step: while a
// step between `firstNeeded` and Version is not in the library yet, the chain
// would only stamp it, so the test is skipped and names the missing steps.

#include "ChainStepTest.h"

#include <gtest/gtest.h>

template <int Version, int FirstNeeded = 51>
class BuiltChainStepTest : public ChainStepTest<Version>
{
protected:
    void SetUp() override
    {
        QStringList missing;
        for (int v = FirstNeeded; v <= Version; ++v)
            if (!LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(v)))
                missing << QString::number(v);
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs the version steps " << missing.first().toStdString() << " .. "
                         << missing.last().toStdString() << " (" << missing.size() << " not built yet)";
        ChainStepTest<Version>::SetUp();
    }
};
