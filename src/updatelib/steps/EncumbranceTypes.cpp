/*
 * Installs the encumbrance tables through scripts and keeps their shared id counter in step with
 * them. Both tables draw on one counter, so its value has to cover the ids of both.
 */
#include "updatelib/steps/EncumbranceTypes.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepRowPatterns.h"

namespace {

const QString kCounter = QStringLiteral("OL_BLOCK_TYPE_ID");
const QString kCaption = QStringLiteral("ID вида обременения");

} // namespace

void InstallEncumbranceTypes()
{
    AddCounterRow(kCounter, QStringLiteral("Y"), kCaption, QString(), false);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_2124b.sql")));
}

void MoveEncumbranceTypesToOwnSchema()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_2124b2.sql")));
}

void SetEncumbranceTypeCounter()
{
    // The row is made sure of first, because the update below changes nothing when it is missing.
    AddCounterRow(kCounter, QStringLiteral("Y"), kCaption, QString(), false);
    // With highest ids 12 and 7 in the two tables the counter becomes 12.
    ExecuteStatement(QStringLiteral("update s_counters set counter_value = (select coalesce(max(id), 0) from ("
                                    "select ol_block_type_id as id from block_type union all "
                                    "select ol_block_type_id from ol_block_type) ids), caption = '%1' "
                                    "where counter_id = '%2'")
                         .arg(kCaption, kCounter));
}
