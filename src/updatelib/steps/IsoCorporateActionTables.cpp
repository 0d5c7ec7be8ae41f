/*
 * Runs the script v135/UPDATE_4045.sql first, then makes xml_template_name 250 characters wide and
 * information 35, both as nullable columns.
 */
#include "updatelib/steps/IsoCorporateActionTables.h"

#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/VersionStepRows.h"

#include <QString>

void RunIsoCorporateActionScript()
{
    RunStepScript(QStringLiteral("v135/UPDATE_4045.sql"));
    WidenColumnNullable(QStringLiteral("xml_templates"), QStringLiteral("xml_template_name"), 250);
    WidenColumnNullable(QStringLiteral("corp_action_notifications"), QStringLiteral("information"), 35);
}
