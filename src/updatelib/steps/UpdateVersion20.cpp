// Version 20: quantity types, the identity-document checks of orders 36, 38
// and 38/1 rewritten, output extension and DOS flag of the transformations and
// the two system transformations.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Order36IdentityChecks.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"

#include <QVariant>

namespace {

// The empty update text leaves a value that is stored already with its caption, so a changed
// caption gets in only once the old row is deleted.
void addQuantityType(const QString& value, const QString& caption)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) "
                                         "values('qty_type', 'qty_type', %1, %2)")
                              .arg(TextToSQL(value), TextToSQL(caption)),
                          QString());
}

} // namespace

ZELT_VERSION_STEP(20)
{
    SetSchemaVersion(QStringLiteral("20"), true);
    // The sale agreements' print-form selects (with the deponent codes
    // added) are not written for this database yet: the stored texts stay.
    LogLine(QStringLiteral("[предупреждение] Тексты запросов report_SELR и report_SELC ещё не написаны (заглушка): "
                           "сохранённые тексты оставлены как были."));

    // This foreign key tied out_docs.transform_id to transforms since version 18. Without it the
    // database accepts a transform_id that transforms does not have, and lets a transformation be
    // deleted while out_docs rows still name it.
    ExecuteTolerant(QStringLiteral("alter table out_docs drop constraint if exists ctr_od_tr"));

    // Has to run before the two addQuantityType calls, which would otherwise keep the old
    // captions. Other values of the group stay.
    ExecuteStatement(QStringLiteral("delete from display_values where group_id = 'qty_type' and group_id = field_name  "
                                    "and (field_value = 'UNIT' or field_value = 'FAMT')"));
    addQuantityType(QStringLiteral("UNIT"), QStringLiteral("в штуках"));
    addQuantityType(QStringLiteral("FAMT"), QStringLiteral("в сумме номинала"));

    ExecuteStatement(QStringLiteral("update doc_list_columns set column_name = %1 where doc_category_id in "
                                    "(1, 50, 51, 52, 53, 54, 55, 56, 57, 58)   and field_name = 'doc_date'")
                         .arg(TextToSQL(QStringLiteral("Дата формирования"))));
    ExecuteStatement(QStringLiteral("delete from client_types where client_type = '09' or client_type = '10'"));

    // The old checks of the five RECV fields go before the new ones are added for the same
    // descriptors, 80 to 82; checks on their other fields are not touched by this delete.
    ExecuteStatement(QStringLiteral("delete from order_checks where (order_desc_id = 80 or order_desc_id = 81 or "
                                    "order_desc_id = 82) and (field_name = 'RECV_NAME' or field_name = 'RECV_NUM' or  "
                                    "field_name = 'RECV_DATE' or field_name = 'RECV_PART' or field_name = 'RECV_ORGAN') "));
    DeleteOrder36IdentityChecks();
    // Required when the registry holder (from the second check on: or the
    // settlement BIC) is given.
    AddOrder36IdentityChecks(QStringLiteral("(not reestr_cod is null or reestr_cod <> '')"),
                             QStringLiteral("((not reestr_cod is null or reestr_cod <> '') or "
                                            "(not reestr_bic is null or reestr_bic <> ''))"),
                             {80, 81, 82});

    // Both columns come before the system transformations, which bring an extension and a flag of
    // their own. Rows already in the table take the defaults 'xml' and 'N'; a column that exists
    // keeps its values. An extension has room for three characters.
    ExecuteTolerant(QStringLiteral("alter table transforms add column if not exists EXT varchar(3) default 'xml'"));
    ExecuteTolerant(QStringLiteral("alter table transforms add column if not exists DOS varchar(1) default 'N'"));

    // This one departs from both column defaults, with 'dat' and 'Y'; number 98 below passes the
    // same values as the defaults.
    AddSystemTransform(99, QStringLiteral("Платежное поручение РП Браск"), QStringLiteral("rp_brask.xsl"),
                       QStringLiteral("dat"), QStringLiteral("Y"), QStringLiteral("transforms/RP_BRASK"));
    AddSystemTransform(98, QStringLiteral("Поручение ДКК"), QStringLiteral("dcc.xsl"), QStringLiteral("xml"),
                       QStringLiteral("N"), QStringLiteral("transforms/dcc"));
}
