#pragma once

#include "core/text/MiscUtil.h"

#include "ChainTemplates.h"

// A decimal column of the widest kind the schema uses, n numeric(38,16) of
// the temporary table bcd_edit_values (id integer primary key), in the test's
// transaction, under a decimal comma.
class BcdEditDatabase : public ChainDatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }

    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previous = SetDecimalSeparator(QLatin1Char(','));
        Exec(QStringLiteral("create temporary table bcd_edit_values (id integer primary key, n numeric(38,16))"));
    }

    void TearDown() override
    {
        SetDecimalSeparator(m_previous);
        ChainDatabaseTest::TearDown();
    }

private:
    QChar m_previous = QLatin1Char('.');
};
