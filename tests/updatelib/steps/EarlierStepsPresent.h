#pragma once

// Steps of versions 126.1 to 131.2 stand on the tables of versions 108 to 126;
// a database made by the chain has those only once every one of their steps
// is in the library.

#include "../StepChain.h"

// True when the library exports the major step of every version from first to last.
inline bool MajorStepsPresent(int first, int last)
{
    for (int major = first; major <= last; ++major)
        if (!LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(major)))
            return false;
    return true;
}
