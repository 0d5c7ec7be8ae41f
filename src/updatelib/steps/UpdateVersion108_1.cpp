// Version 108.1: three text columns of the bank depository edition take 128
// characters; a column already as wide or wider is left as it is.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(108, 1)
{
    SetSchemaVersion(QStringLiteral("108.1"), true);
    const char* const columns[][2] = {
        {"depo_entity_reg_dtls", "reg_org"}, {"depo_individual_document", "org"}, {"depo_based_info", "narrative"}};
    for (const auto& column : columns) {
        const QString table = QString::fromLatin1(column[0]);
        const QString name = QString::fromLatin1(column[1]);
        if (ColumnExists(table, name))
            SetNVarCharColumnLength(table, name, 128, true);
    }
}
