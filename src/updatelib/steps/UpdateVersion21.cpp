// Version 21: the identity document of an order 36 is required only when
// neither the registry holder nor the settlement BIC is given, and only on
// descriptor 80; the registry-holder checks of orders 35 and 36 treat NULL as
// empty; orders 38 and 38/1 get their own edit page.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Order36IdentityChecks.h"

namespace {

const QString kReestrDescription =
    QStringLiteral("Поля 'Реестродержатель/Депозитарий' и 'BIC места расчетов' не могут быть заполнены одновременно");

void upsertCheck(const QString& sqlId, const QString& sql)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, %3, '')")
                              .arg(TextToSQL(sqlId), TextToSQL(sql), TextToSQL(kReestrDescription)),
                          QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = %2").arg(TextToSQL(sql), TextToSQL(sqlId)));
}

} // namespace

ZELT_VERSION_STEP(21)
{
    SetSchemaVersion(QStringLiteral("21"), true);
    DeleteOrder36IdentityChecks();
    const QString neitherGiven =
        QStringLiteral("((reestr_cod is null or reestr_cod = '') and (reestr_bic is null or reestr_bic = ''))");
    AddOrder36IdentityChecks(neitherGiven, neitherGiven, {80});

    upsertCheck(QStringLiteral("o36_reestr"),
                QStringLiteral("select doc_id from order36 where doc_id=%d and not (REESTR_COD = '' or REESTR_COD is null) "
                               "and not (REESTR_BIC = '' or REESTR_BIC is null)"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                         "values (80, 'o36_reestr', 'CH2', 0)"),
                          QString());

    for (int orderDescId : {81, 82})
        ExecuteStatement(QStringLiteral("update order_views set editor_uid = '38_2' where order_desc_id = %1 and "
                                        "editor_uid = '36_2'")
                             .arg(orderDescId));

    upsertCheck(QStringLiteral("o35_reestr"),
                QStringLiteral("select doc_id from order35 where doc_id=%d and not (REESTR_COD = '' or REESTR_COD is null) "
                               "and not (REESTR_BIC = '' or REESTR_BIC is null)"));
}
