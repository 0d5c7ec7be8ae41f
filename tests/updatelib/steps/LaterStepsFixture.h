#pragma once

// What the tests of the steps from 90 on share. The steps build on what
// versions 51 to 89 make (document versions per page, the registrar formats,
// descriptors 325 to 335 ...), so a test of a whole step starts from the chain
// just before it; the routines of these steps that need less are tested on the
// chain at 50.

#include "ChainStepTest.h"

#include <QString>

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
