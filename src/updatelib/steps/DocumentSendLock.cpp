/*
 * Runs the lock's script; this function makes no check of its own.
 */
#include "updatelib/steps/DocumentSendLock.h"

#include "updatelib/UpdateContext.h"

void AddDocumentSendLock()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v144/FIX_263482.sql")));
}
