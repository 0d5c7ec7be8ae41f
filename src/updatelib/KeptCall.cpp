/*
 * Hands the call to ExecuteOrKeepBlock with one closing semicolon, the original text kept for
 * replay.
 */
#include "updatelib/KeptCall.h"

#include "updatelib/UpdateContext.h"

void ExecuteKeptCall(const QString& call)
{
    QString body = call.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    ExecuteOrKeepBlock(body + QLatin1Char(';'), [call] { ExecuteStatement(call); });
}
