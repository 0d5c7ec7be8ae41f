// Version 67: the foreign key of the registrar's reports is put back in force.
// A database converted from the server kind the key came from may hold it
// under the converted name, not yet checked against the rows; a key made here
// is in force from its creation, so then there is nothing to do.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(67)
{
    SetSchemaVersion(QStringLiteral("67"), true);
    const QString table = QStringLiteral("restr_reports");
    const QString key = QStringLiteral("restr_reports$fk_restr_reports");
    if (!ConstraintExists(table, key)) {
        CloseQuery();
        LogLine(QStringLiteral("Внешний ключ %1 не найден: ключ fk_restr_reports действует с момента создания, "
                               "включать нечего.")
                    .arg(key));
        return;
    }
    CloseQuery();
    ExecuteTolerant(QStringLiteral("alter table restr_reports validate constraint restr_reports$fk_restr_reports"));
}
