// Version 33: the depository's latest answer on an accepted order shown in the
// list of orders at work; the terminal report IS41V; the rouble is no longer a
// currency of the list, and order 36's person check goes.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

namespace {

void createOrderRequestView()
{
    ExecuteTolerant(QStringLiteral("drop view v_order_request"));
    ExecuteIfNotExists(QStringLiteral(
        "create view v_order_request as select di.doc_id, di.info_text, di.info_date from docs_info AS di inner join "
        "documents d on di.doc_id=d.doc_id where d.doc_status='ACCEPT' and doc_info_id=(select max(di2.doc_info_id) from "
        "docs_info di2 where di2.info_type in ('COE', 'REP') and di2.doc_id = di.doc_id)"));
}

void showRequestStateInOrdersAtWork()
{
    // The order list of category 1 with the request state is written with the
    // document list; until then the category keeps its query.
    SetDocCategorySqlIfWritten(1, NotWrittenText());
    const QString caption = QStringLiteral("Состояние документа в КВБ");
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column) "
                                         "values (1, 'info_text', %1, 'info_text')")
                              .arg(TextToSQL(caption)),
                          QStringLiteral("update doc_list_columns set column_name = %1 where doc_category_id = 1 and "
                                         "field_name = 'info_text'")
                              .arg(TextToSQL(caption)));
}

void addTerminalReportIs41v()
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select * from terminal_reports where report_form='IS41V'"));
    const bool found = q.next();
    CloseQuery();
    if (!found)
        ExecuteInsertOrUpdate(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'IS41V')"),
                              QString());
}

} // namespace

ZELT_VERSION_STEP(33)
{
    SetSchemaVersion(QStringLiteral("33"), true);
    createOrderRequestView();
    showRequestStateInOrdersAtWork();
    addTerminalReportIs41v();
    ExecuteStatement(QStringLiteral("delete from currencies where currency_code='RUR'"));
    ExecuteStatement(QStringLiteral("delete from sec_checks where order_desc_id=99 and field_name='person_c'"));
}
