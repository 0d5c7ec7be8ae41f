#pragma once

// What the tests of versions 137 to 148 share: a database made by the real
// chain through version Before (its minor steps included), the version just
// before the step a test runs, so that every step meets the rows and tables of
// the steps before it as a workstation's database has them.

#include "LaterStepsFixture.h"

// The version the chain brings the database to for the first steps, 137 and 138.
constexpr int kStepsBaseVersion = 136;

template <int Before>
class StepsOnChainTest : public ChainStepTest<Before>
{
protected:
    // The values of a one-column select, in byte order whatever the server's
    // collation and the column's type (codes with "_" and "/" sort apart).
    QString sortedColumn(const QString& select) const
    {
        return this->Column(QStringLiteral("select v from (%1) q(v) order by v::text collate \"C\"").arg(select));
    }

    // The message of the server's refusal of the statement, "<no failure>".
    QString serverError(const QString& sql) const { return ServerError(this->db(), sql); }
};

using Steps137To148Test = StepsOnChainTest<kStepsBaseVersion>;
