// Version 139.6: the XML and print templates of order 36/2 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"

ZELT_VERSION_STEP(139, 6)
{
    SetSchemaVersion(QStringLiteral("139.6"), true);
    CatalogXmlTemplate(QStringLiteral("O_362"), 1);
    CatalogXmlTemplate(QStringLiteral("O_362_print_1"), 1);
}
