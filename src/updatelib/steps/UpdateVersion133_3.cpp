// Version 133.3: the copy of payment order 07 format 6, the template of order
// 93 format 3, and descriptor 345 without field checks.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/RegistrationPatterns.h"

ZELT_VERSION_STEP(133, 3)
{
    SetSchemaVersion(QStringLiteral("133.3"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("copy07_6"));
    // Format 6 copies its rows as format 5 did, its own body by the new text.
    ExecuteStatement(QStringLiteral(
        "insert into SQL_descriptors (order_desc_id, sql_type, num, sql_id) select 210, sql_type, num, case when sql_id= "
        "'o07_cpy5' then 'copy07_6' else sql_id end as sql_id from sql_descriptors where order_desc_id = 607 and sql_type = "
        "'CPY' and not exists (select 1 from sql_descriptors where order_desc_id = 210 and sql_id = 'copy07_6')"));
    StoreXmlTemplate(
        QStringLiteral("MF093"),
        QStringLiteral("<AF093><#deponent_c><#TEMPLATE name=fields node=fields relationship=CHILD></AF093>"), 3,
        QStringLiteral("3"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF093"), QStringLiteral("3"), 199);
    StoreXmlTemplate(
        QStringLiteral("field"),
        QStringLiteral("<field><#depo_acc_c><#section_code tag=section_co><#field_code><#field_value></field>"), 3,
        QStringLiteral("3"));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 345"));
}
