#include "updatelib/steps/CheckProcedureScript.h"

#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"

#include <QString>

void RunCheckProcedureScript()
{
    // The script's resource name; the places where the library may keep it.
    const QString names[] = {QStringLiteral("CREATE_CHECK_PROCEDURE"), QStringLiteral("steps/v87/CREATE_CHECK_PROCEDURE"),
                             QStringLiteral("steps/v87/CREATE_CHECK_PROCEDURE.sql")};
    for (const QString& name : names) {
        QString script;
        try {
            script = LoadScriptResource(name);
        } catch (const Exception&) {
            continue;
        }
        ExecuteScript(script);
        return;
    }
    LogLine(QStringLiteral("[предупреждение] Скрипт CREATE_CHECK_PROCEDURE в этой сборке отсутствует: проверочные процедуры "
                           "схемы не обновлены."));
}
