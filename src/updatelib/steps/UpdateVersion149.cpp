// Version 149: additional parameters of orders 35, 36 and 37 (their tables) and
// format 12 of the three orders, each a new descriptor stored inactive while the
// order type itself is put in use.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"

#include "core/data/SqlDialect.h"

namespace {

const CommonPrintFormat kFormats_v149[] = {
    {422, "35", "order35", "35_11", "xml35_v12", "copy35_v12", "report35_v12", "MF035", "MF035_print_3", 12, 267, 187, 140},
    {423, "36", "order36", "36_13", "xml36_v13", "copy36_v13", "report36_v13", "MF036", "MF036_print_3", 12, 267, 260, 115},
    {424, "37", "order35", "37_11", "xml35_v12", "copy35_v12", "report35_v12", "MF035", "MF035_print_3", 12, 267, 259, 0},
};

} // namespace

ZELT_VERSION_STEP(149)
{
    SetSchemaVersion(QStringLiteral("149"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v149/UPDATE_Z5631.sql")));
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFORMS"), 1);
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFO"), 1);
    for (const CommonPrintFormat& f : kFormats_v149) {
        RegisterCommonPrintFormat(f);
        // The order type itself is put in use.
        ExecuteStatementFmt(QStringLiteral("update order_codes set in_use = '%s' where order_type_id = '%s'"),
                            {QStringLiteral("Y"), SQLEscape(QString::fromLatin1(f.orderTypeId))});
    }
}
