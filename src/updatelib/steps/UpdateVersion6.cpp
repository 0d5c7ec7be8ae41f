/*
 * Carries a new trade date through order 142: the column itself, the stored statements that copy
 * and read it, and the check row that makes it required. It then gives six document categories a
 * new list query and a status column to show from it. The table has to be altered before any
 * stored statement that names the column is run.
 */
#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

// The trade date of order 142, and the document status in the report lists.
ZELT_VERSION_STEP(6)
{
    SetSchemaVersion(QStringLiteral("6"), true);

    ExecuteTolerant(QStringLiteral("alter table order142 add trade_date timestamp(3)"));
    // The insert names no columns, so the select must follow the table's own order; trade_date
    // stands last because the alter appends it.
    SetStoredSql(QStringLiteral("order142_cpy"),
                 QStringLiteral("insert into %s select %d as DOC_ID, SECTION_CODE, BASED_ON, trade_date from %s where DOC_ID=%d"));
    SetStoredSqlIfWritten(QStringLiteral("order142"), LoadScriptResource(QStringLiteral("steps/v6/order142.sql")).trimmed());
    SetStoredSql(QStringLiteral("sec142"), QStringLiteral("select SECTION_CODE, BASED_ON, trade_date from order142 where DOC_ID = %d"));

    ExecuteInsertOrUpdate(QStringLiteral("insert into order_checks (ORDER_DESC_ID, VARIANT, FIELD_NAME, REQUIRED, LENGTH, CAPTION) "
                                         "values (23, '1', 'trade_date', %1, 0, 'Дата торгов')")
                              .arg(FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true)),
                          QString());
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id = 23")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));

    // One number drives both halves: category 23 takes steps/v6/category23.sql and gets its own
    // column row. The sort expression ds.description requires each script to use the alias ds.
    for (int category : {23, 28, 29, 30, 31, 32}) {
        SetDocCategorySqlIfWritten(category,
                                   LoadScriptResource(QStringLiteral("steps/v6/category%1.sql").arg(category)).trimmed());
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column) "
                                             "values (%1, 'status_name', 'Состояние документа', 'ds.description')")
                                  .arg(category),
                              QString());
    }
}
