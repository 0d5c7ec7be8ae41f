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

#include <cstring>
#include <cstdlib>

// True when a chain failure names a step before version 126.1 ("step 111.1
// failed: ..."): a fault of an earlier range that the tests of this range
// cannot get past, so they are skipped rather than failed.
inline bool ChainFailsBeforeRange(const char* message)
{
    const char* step = std::strstr(message, "step ");
    if (!step)
        return false;
    char* end = nullptr;
    const double version = std::strtod(step + 5, &end);
    return end != step + 5 && std::strncmp(end, " failed", 7) == 0 && version < 126.1;
}
