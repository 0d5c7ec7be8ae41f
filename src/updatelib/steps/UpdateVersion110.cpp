// Version 110: the report-sending program chooses its routes by report form;
// the two registrations of version 108 run again; prices over the available
// REPO rests become an action of their own.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/OwnerListFormat2.h"

ZELT_VERSION_STEP(110)
{
    SetSchemaVersion(QStringLiteral("110"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v110/UPDATE_1773_VLEM.sql")));
    // The send list stands on the other program's list of source documents;
    // without it there is nothing to list.
    if (ViewExists(QStringLiteral("v_VL_SoursDocs")))
        ExecuteStatement(LoadScriptResource(QStringLiteral("steps/v110/v_VL_SendList.sql")));
    else
        LogLine(QStringLiteral("[предупреждение] Представление v_VL_SoursDocs отсутствует: представление v_VL_SendList "
                               "не создано."));

    RegisterOrder62Format2();
    RegisterOrder41ScheduleForm();

    // The action sits with the other online actions; its parent is found by
    // code, as the ids differ from database to database.
    ExecuteStatement(QStringLiteral(
        "insert into s_permissions (code, name, description, parent_id, sort_order) "
        "select 'SUOCALCPRICE', 'СУО: Расчет цен по доступным остаткам по РЕПО с корзиной', "
        "'Разрешение на расчет цен по доступным остаткам по РЕПО с корзиной', root.rec_id, 3 "
        "from s_permissions root where root.code = 'rootOnline' "
        "and not exists (select 1 from s_permissions where code = 'SUOCALCPRICE') "
        "order by root.rec_id limit 1"));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v110/UPDATE_2326.sql")));
}
