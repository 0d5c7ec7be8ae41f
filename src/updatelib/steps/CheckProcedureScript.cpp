/*
 * Runs the script found under the first resource name that loads; when neither does, a warning
 * goes to the protocol and the caller carries on.
 */
#include "updatelib/steps/CheckProcedureScript.h"

#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"

#include <QString>

void RunSchemaProbeScript()
{
    // The script's resource name; the places where the library may keep it.
    const QString names[] = {QStringLiteral("scripts/CREATE_CHECK_PROCEDURE"), QStringLiteral("CREATE_CHECK_PROCEDURE")};
    for (const QString& name : names) {
        QString script;
        try {
            script = LoadScriptResource(name);
        } catch (const Exception&) {
            continue;
        }
        // Kept outside the try, so a failure inside the script reaches the caller instead of
        // passing for a missing resource.
        ExecuteScript(script);
        return;
    }
    LogLine(QStringLiteral("[предупреждение] Скрипт CREATE_CHECK_PROCEDURE в этой сборке отсутствует: проверочные процедуры "
                           "схемы не обновлены."));
}
