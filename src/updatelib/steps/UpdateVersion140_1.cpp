// Version 140.1: the copy statement of order 37 format 11 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"

ZELT_VERSION_STEP(140, 1)
{
    SetSchemaVersion(QStringLiteral("140.1"), true);
    CatalogSqlText(QStringLiteral("copy35_v11"));
}
