// Version 112.3: bond and basket REPO as product types of the REPO
// questionnaire (descriptor 802).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(112, 3)
{
    SetSchemaVersion(QStringLiteral("112.3"), true);
    InsertOrKeep(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values (802, "
                                "'InterestRate:Repo:BondRepo', %1)")
                     .arg(StepLiteral("Репо с облигациями / корзиной облигаций")));
    InsertOrKeep(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values (802, "
                                "'CrossAsset:Repo:BasketRepo', %1)")
                     .arg(StepLiteral("Репо с корзиной ценных бумаг")));
}
