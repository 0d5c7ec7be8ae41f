// Version 136.5: basket names of order 18 fit thirty characters, and the
// print form 135 of descriptors 514 and 515 is offered again.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// UPDATE_RM_93977. The misspelt name of the inter-dealer REPO basket (in any
// letter case) takes its right spelling, which fits. The column is narrowed to
// thirty characters only when every name then fits: a longer name is a user's
// data and is kept whole, the column staying as it is and the protocol naming
// the baskets.
void ShortenBasketNames()
{
    if (GetColumnSize(QStringLiteral("order18"), QStringLiteral("basket_name")) != 64)
        return;
    ExecuteStatement(QStringLiteral("update order18 set basket_name = %1 where upper(basket_name) = upper(%2)")
                         .arg(StepLiteral("Корзина для междилерского Репо"),
                              StepLiteral("Корзина для междиллерского Репо")));
    QStringList tooLong;
    QSqlQuery& q = OpenQuery(QStringLiteral("select distinct basket_name from order18 where char_length(basket_name) > 30 "
                                            "order by basket_name"));
    while (q.next())
        tooLong << q.value(0).toString();
    CloseQuery();
    if (!tooLong.isEmpty()) {
        LogLine(QStringLiteral("[предупреждение] Названия корзин длиннее 30 символов сохранены полностью, длина поля "
                               "order18.basket_name оставлена прежней: %1")
                    .arg(tooLong.join(QStringLiteral("; "))));
        return;
    }
    SetNVarCharColumnLength(QStringLiteral("order18"), QStringLiteral("basket_name"), 30, false);
}

} // namespace

ZELT_VERSION_STEP(136, 5)
{
    SetSchemaVersion(QStringLiteral("136.5"), true);
    ShortenBasketNames();
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id in (514, 515) and "
                                    "print_form_id = 135 and isactive = 'N'"));
}
