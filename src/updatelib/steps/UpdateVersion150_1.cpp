// Version 150.1: the report of order 90 and the report of order 91 in their
// sixth version, each descriptor left with one report select.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/NewFormatRegistration.h"

#include "core/data/SqlDialect.h"

ZELT_VERSION_STEP(150, 1)
{
    SetSchemaVersion(QStringLiteral("150.1"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report90_v6"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report91_v6"));
    // Each pair is a descriptor and a select it loses, matched without regard to type or number.
    // Descriptor 56, for example, loses report91 and report90_v6 and then gets report91_v6.
    const std::pair<int, const char*> retired[] = {{56, "report91"},      {56, "report90_v6"},  {178, "report_90_v5"},
                                                   {178, "report90_v6"}, {392, "report90_v4"}, {392, "report90_v6"}};
    for (const auto& [desc, sqlId] : retired)
        ExecuteStatementFmt(QStringLiteral("delete from sql_descriptors where order_desc_id=%d and sql_id='%s'"),
                            {desc, SQLEscape(QString::fromLatin1(sqlId))});
    // The links come after the deletes: 178 and 392 have report90_v6 among the removed pairs, so
    // deleting later would take away the very link made here.
    LinkSqlUnlessPresent(56, QStringLiteral("report91_v6"), QStringLiteral("RPT"), 0);
    LinkSqlUnlessPresent(178, QStringLiteral("report90_v6"), QStringLiteral("RPT"), 0);
    LinkSqlUnlessPresent(392, QStringLiteral("report90_v6"), QStringLiteral("RPT"), 0);
}
