#pragma once

#include "DUTestSupport.h"
#include "TempDir.h"
#include "core/log/ZeltLogFile.h"

// DUDatabaseTest with the program log written to a file of the test's own
// (the transaction and connection code logs what it does).
class LoggedDUTest : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        GetLogFile()->SetBufferedLog(false);
    }

    void TearDown() override
    {
        FreeLogFile();
        DUDatabaseTest::TearDown();
    }

    TempDir m_dir;
};
