#pragma once

#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

// A fresh database at chainVersion() with the update context open on it (the
// protocol recorded in `protocol`), for running a step directly.
class StepChainTest : public UpdateContextFixture
{
protected:
    virtual int chainVersion() const = 0;
    QString templateName() const override;

    // Runs a step as the step loop does: in a transaction of its own, committed
    // when it returns, rolled back (and the error passed on) when it raises.
    static void RunStep(void (*step)());
    // The stored schema version.
    QString storedVersion() const;
};
