#pragma once

// Fixtures of the steps from 90 on. Their steps build on what versions 51 to 89
// make (document versions per page, the registrar formats, descriptors 325 to
// 335 ...), so a test that runs a whole step needs those steps in the library;
// while one is missing it is skipped, naming the missing version. Routines of
// these steps that need less are tested on the chain at 50.

#include "ChainStepTest.h"

#include <QString>

// The first of versions 51 to 89 whose step the library lacks, 0 when none.
inline int FirstMissingStepBefore90()
{
    for (int v = 51; v <= 89; ++v)
        if (!LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(v)))
            return v;
    return 0;
}

template <int Version>
class AfterEarlierStepsTest : public ChainStepTest<Version>
{
protected:
    void SetUp() override
    {
        if (const int missing = FirstMissingStepBefore90()) {
            m_skipped = true;
            GTEST_SKIP() << "the library has no step " << missing << " yet";
        }
        ChainStepTest<Version>::SetUp();
    }
    void TearDown() override
    {
        if (!m_skipped)
            ChainStepTest<Version>::TearDown();
    }

private:
    bool m_skipped = false;
};

// The message with which the server refuses the statement, "<no failure>" when
// it runs through. A refused statement leaves nothing behind; one that runs
// through keeps its work.
inline QString ServerError(const QSqlDatabase& db, const QString& sql)
{
    execDirect(db, QStringLiteral("create or replace function pg_temp.test_error_of(s text) returns text language plpgsql as "
                                  "$$ begin execute s; return '<no failure>'; exception when others then return sqlerrm; end $$"));
    QString quoted = sql;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return valueDirect(db, QStringLiteral("select pg_temp.test_error_of('%1')").arg(quoted)).toString();
}
