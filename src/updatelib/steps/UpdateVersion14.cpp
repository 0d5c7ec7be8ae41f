/*
 * Rewrites stored SQL texts, adds required-field rows to order_checks and renames a list column.
 * The longer statements come from script resources and are trimmed before they are stored, while
 * the short ones are spelled out in place. The payment table below feeds a double loop that writes
 * one check row per descriptor and field.
 */
#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Field names are read as Latin-1 and captions as UTF-8, so Cyrillic text belongs in the caption
// only.
struct PaymentCheck
{
    const char* field;
    const char* caption;
};

const PaymentCheck kPaymentChecks[] = {
    {"SEN_ACC", "Счет денежных средств отправителя"},
    {"REC_ACC", "Счет денежных средств получателя"},
    {"SEN_BIC", "БИК/BIC Банка отправителя"},
    {"REC_BIC", "БИК/BIC Банка получателя"},
};

} // namespace

// Amounts in the signed texts with a decimal point whatever the locale, the
// report request without an empty open/close mark, the payment fields of the
// second-edition transfers required.
ZELT_VERSION_STEP(14)
{
    SetSchemaVersion(QStringLiteral("14"), true);

    // Only %1 is filled here, with the text form of PAY_SUM. The %d after DOC_ID is no Qt marker,
    // so it stays in the stored statement.
    SetStoredSql(QStringLiteral("transpawn_2"),
                 QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEAL_NUM, CON_CODE, DEAL_DATE, "
                                "SEN_ACC, SEN_BIC, REC_ACC, REC_BIC, %1, PAY_CURR from order170 where DOC_ID = %d")
                     .arg(AmountAsText(QStringLiteral("PAY_SUM"), 2, false)));
    for (const char* id : {"formdeal", "formdeal6", "pawnlist", "tbillsec35", "tbillsec36"})
        SetStoredSqlIfWritten(QLatin1String(id),
                              LoadScriptResource(QStringLiteral("steps/v14/%1.sql").arg(QLatin1String(id))).trimmed());

    // An OPEN_CLOSE of 0 is read as NULL and other values pass through unchanged. The word full is
    // quoted because SQL reserves it for joins.
    SetStoredSql(QStringLiteral("anketa_req"),
                 QStringLiteral("select REP_FORM, \"full\", END_DATE, PERSON_C, DEPO_ACC_C, SECTION_C, SECURITY_C, ON_FINISH,  "
                                "START_DATE, SECTION_T, case when OPEN_CLOSE=0 then NULL else OPEN_CLOSE end as OPEN_CLOSE "
                                "from order40 where DOC_ID=%d"));
    SetStoredSqlIfWritten(QStringLiteral("order40"), LoadScriptResource(QStringLiteral("steps/v14/order40.sql")).trimmed());

    const QString required = FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true);
    // Three descriptors by four fields make twelve rows. The id fills %1 first, then one call
    // fills %2 to %4 together, so a percent sign in a caption would not be taken for a marker.
    for (int id : {54, 55, 52})
        for (const PaymentCheck& c : kPaymentChecks)
            ExecuteInsertOrUpdate(QStringLiteral("insert into order_checks (ORDER_DESC_ID, VARIANT, FIELD_NAME, REQUIRED, LENGTH, "
                                                 "CAPTION) values (%1, '1', %2, %3, 0, %4)")
                                      .arg(id)
                                      .arg(TextToSQL(QString::fromLatin1(c.field)), required,
                                           TextToSQL(QString::fromUtf8(c.caption))),
                                  QString());

    ExecuteStatement(QStringLiteral("update doc_list_columns set column_name = 'По поданному поручению' "
                                    "where field_name = 'to_order' and doc_category_id in (23, 30, 31, 32)"));
    SetDocCategorySqlIfWritten(32, LoadScriptResource(QStringLiteral("steps/v7/category32.sql")).trimmed());
}
