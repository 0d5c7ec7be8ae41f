/*
 * Takes a PostgreSQL session advisory lock without waiting on construction and gives it back on
 * destruction; both calls must run in the same database session.
 */
#include "exchange/autoie/ImportTurnLock.h"

#include "core/data/DBLib.h"
#include "core/log/ZeltLogFile.h"

TImportTurnLock::TImportTurnLock()
{
    FHeld = GetParamValue(QStringLiteral("select pg_try_advisory_lock(:P0, 1)"), {ImportTurnClassKey}).toBool();
}

TImportTurnLock::~TImportTurnLock()
{
    if (!FHeld)
        return;
    // An exception leaving a destructor would end the program.
    try {
        GetParamValue(QStringLiteral("select pg_advisory_unlock(:P0, 1)"), {ImportTurnClassKey});
    } catch (const std::exception& e) {
        // Left held, it goes with the session.
        GetLogFile()->LogException(QStringLiteral("Import turn lock release failed:"), e);
    }
}
