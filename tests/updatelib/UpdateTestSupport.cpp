#include "UpdateTestSupport.h"

#include "updatelib/UpdateContext.h"

void UpdateContextFixture::SetUp()
{
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    InitUpdateContext(db());
    SetUpdateProtocolSink([this](const QString& line) { protocol << line; });
}

void UpdateContextFixture::TearDown()
{
    if (UpdateContextActive()) {
        RollbackUpdateTransaction();
        DoneUpdateContext();
    }
    SetUpdateProtocolSink({});
    DatabaseTest::TearDown();
}
