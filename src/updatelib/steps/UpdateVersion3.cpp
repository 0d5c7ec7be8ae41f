/*
 * Moves the database to schema version 3, mostly by storing query texts that are run later and by
 * adding rows to order_checks. A table of descriptor and variant pairs drives the depositor
 * checks, which addDepositorCheck writes one at a time. Three longer queries come from script
 * resources instead of being spelled out here, and the step ends by narrowing one existing check
 * to a single variant.
 */
#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The depositor fields of the order-17 formats: both for most (descriptor,
// variant) pairs, the receiving one alone for 32/2 and 33/2.
struct DepositorCheck
{
    int orderDescId;
    int variant;
    bool sending;
};

const DepositorCheck kDepositorChecks[] = {
    {26, 1, true}, {26, 2, true}, {29, 1, true}, {29, 2, true}, {30, 1, true}, {31, 1, true},
    {34, 1, true}, {35, 1, true}, {36, 1, true}, {37, 1, true}, {32, 2, false}, {33, 2, false},
};

// The required argument must already be an SQL literal, as FlagLiteral returns it, and goes in
// unquoted, while the other texts are quoted here. The variant is a number in the table but is
// written as text. The length is fixed at 12.
void addDepositorCheck(int orderDescId, int variant, const QString& field, const QString& caption, const QString& required)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_checks (ORDER_DESC_ID, VARIANT, FIELD_NAME, REQUIRED, LENGTH, "
                                         "CAPTION) values (%1, %2, %3, %4, 12, %5)")
                              .arg(orderDescId)
                              .arg(TextToSQL(QString::number(variant)), TextToSQL(field), required, TextToSQL(caption)),
                          QString());
}

} // namespace

// Copies of the order-17 bodies with the depositor fields, their checks, the
// payment-request securities select and the report form that ends an order.
ZELT_VERSION_STEP(3)
{
    SetSchemaVersion(QStringLiteral("3"), true);

    // The %s and %d marks stay in the stored text and are filled in when it is used: target table,
    // new document id, source table, old document id. The insert names no columns, so the select
    // list must keep the column order of the target table.
    SetStoredSql(QStringLiteral("order170_cpy"),
                 QStringLiteral("INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, REC_ACC, PAY_SUM, "
                                "PAY_CURR, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, CR_DATE_IN, CR_DATE_OU, ADD_PERCEN, "
                                "CURR_CREDI, SUM_CREDIT, RATE_CREDI, STATE_DEAL, DEPONENT1, DEPONENT2, REP_FORM from %s "
                                "where DOC_ID=%d"));

    const QString notRequired = FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), false);
    // The receiving field DEPONENT2 is added for each pair, DEPONENT1 only where sending is set.
    // Pair 26/1 gives two checks and 32/2 gives one, 22 in all.
    for (const DepositorCheck& c : kDepositorChecks) {
        if (c.sending)
            addDepositorCheck(c.orderDescId, c.variant, QStringLiteral("DEPONENT1"),
                              QStringLiteral("Со счета депо/Депонента"), notRequired);
        addDepositorCheck(c.orderDescId, c.variant, QStringLiteral("DEPONENT2"), QStringLiteral("На счет депо/Депонента"),
                          notRequired);
    }

    SetStoredSql(QStringLiteral("order174_cpy"),
                 QStringLiteral("INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, BASE_ACC, BASE_SEC, "
                                "DEP_ACC_C, COR_ACC_C, SEC_C,COR_SEC_C,BASE_ON, DEPONENT1, DEPONENT2, DEPONENT3 from %s "
                                "where DOC_ID=%d"));
    SetStoredSql(QStringLiteral("chfacbnk"),
                 QStringLiteral("select prs.security_c, prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs "
                                "where prs.doc_id = %d"));
    AddTerminalReportForm(QStringLiteral("MS012"));

    // Each id is both the name of the stored query and the name of its resource: order90 is loaded
    // from steps/v3/order90.sql. Trimming drops the line break at the end of the file.
    for (const char* id : {"order90", "order03", "report03"})
        SetStoredSqlIfWritten(QLatin1String(id), LoadScriptResource(QStringLiteral("steps/v3/%1.sql").arg(QLatin1String(id))).trimmed());

    // The variant is compared as text, in the same form addDepositorCheck writes it. Rows with a
    // null variant do not satisfy the comparison and stay.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id=21 and FIELD_NAME='OPEN_CLOSE' and VARIANT<>'7'"));
}
