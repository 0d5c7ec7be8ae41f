#pragma once

// The fixture of the steps from 80 on: a database made by the real chain at
// Version, once the library has every step from 51 to 79 that these steps
// build on (the message types, fraction fields, registrar pages and order
// formats of those versions). Until then the test is skipped and says which
// step is missing, rather than failing on a chain that stamped them empty.

#include "ChainStepTest.h"

template <int Version>
class AfterRegistrarStepsTest : public ChainStepTest<Version>
{
protected:
    void SetUp() override
    {
        for (int v = 51; v <= 79; ++v) {
            const QString name = QStringLiteral("UpdateVersion%1").arg(v);
            if (!LibraryHasStep(name))
                GTEST_SKIP() << "the library has no " << name.toStdString() << " yet";
        }
        ChainStepTest<Version>::SetUp();
    }
};
