/*
 * Pairs PL/pgSQL text with a callback that runs it alone, and passes both to ExecuteOrKeepBlock.
 */
#include "updatelib/KeptPlpgsql.h"

#include "updatelib/StatementBatch.h"
#include "updatelib/UpdateContext.h"

void ExecuteKeptCall(const QString& call)
{
    QString body = call.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    ExecuteOrKeepBlock(body + QLatin1Char(';'), [call] { ExecuteStatement(call); });
}

void ExecutePlpgsqlPiece(const QString& plpgsql, const std::function<void()>& replay)
{
    // Both captures are copies, because the callback may run after this function has returned.
    ExecuteOrKeepBlock(plpgsql, [plpgsql, replay] {
        try {
            // A failed statement undoes itself alone.
            ExecuteSchemaKeepingStatements(PlpgsqlUnit(plpgsql + QLatin1Char('\n')));
            return;
        } catch (const EUpdateSqlError&) {
        }
        // Reached only after EUpdateSqlError; other exceptions pass through without a replay.
        replay();
    });
}
