// Version 120.2: format 8 of the order 36 template, the summary of marking
// orders with the codes of each marking row in one column, the report ids
// widened to bigint and the report views made again.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/BigintRetypes.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/Order18ServiceTexts.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ViewRebuild.h"

namespace {

// Shared by the two views that reportViews builds. The columns carry the alias r, so a query that
// takes this list must join reports under that alias. The list ends without a comma: v_reports
// adds its own before f.file_name, while v_ui_reports goes straight on to its from clause.
const char kReportColumns[] = "r.doc_id, r.maker_code, r.order_doc_id, r.order_reg_date_sgd, r.order_reg_no, "
                              "r.order_reg_no_sgd, r.order_t_id, r.order_t_n, r.out_form, r.person_code, r.reciv_code, "
                              "r.reference, r.report_id, r.sec_code";

// Runs before reportViews, so that the views made there take report_id in its new type.
void reportIds()
{
    // The report id keeps its default of 0 across the change.
    if (ColumnExists(QStringLiteral("reports"), QStringLiteral("report_id")) &&
        GetColumnDataType(QStringLiteral("reports"), QStringLiteral("report_id")) == cdtInteger) {
        // The drop, the retype and the new default stand under one check. Where the column is
        // missing or no longer integer, none of them runs and the default stays as it is.
        ExecuteStatement(QStringLiteral("alter table reports alter column report_id drop default"));
        RetypeIntegerColumnToBigint(QStringLiteral("reports"), QStringLiteral("report_id"));
        // Set again after the change of type, so that an insert that leaves report_id out still
        // gets 0 and not null.
        ExecuteStatement(QStringLiteral("alter table reports alter column report_id set default 0"));
    }
    RetypeIntegerColumnToBigint(QStringLiteral("ol_advice"), QStringLiteral("report_id"));
    RetypeIntegerColumnToBigint(QStringLiteral("ol_corp_action_cklst"), QStringLiteral("report_id"));
    RetypeIntegerColumnToBigint(QStringLiteral("tranzit_docs"), QStringLiteral("RECIPIENT_LETTER_ID"));
}

void reportViews()
{
    const QString columns = QString::fromLatin1(kReportColumns);
    // The inner joins through doc_file and files leave out a report that has no file and repeat a
    // report once for each of its files: two files give two rows. The archive is joined with a
    // left join, so a file without a row in files_arh still appears, with move_hdd and
    // file_body_arh null.
    RebuildView(QStringLiteral("v_reports"),
                QStringLiteral("create view v_reports as select %1, f.file_name, f.archived, fa.move_hdd, f.file_body, "
                               "fa.file_body as file_body_arh from documents d inner join reports r on r.doc_id = d.doc_id "
                               "inner join doc_file df on df.doc_id = d.doc_id inner join files f on f.file_id = df.file_id "
                               "left join files_arh fa on fa.file_id = f.file_id")
                    .arg(columns),
                true);
    // The same report columns without the file joins, so a report that has no file appears here
    // though v_reports leaves it out.
    RebuildView(QStringLiteral("v_ui_reports"),
                QStringLiteral("create view v_ui_reports as select %1 from documents d inner join reports r on "
                               "r.doc_id = d.doc_id")
                    .arg(columns),
                true);
}

} // namespace

ZELT_VERSION_STEP(120, 2)
{
    SetSchemaVersion(QStringLiteral("120.2"), true);
    StoreXmlTemplate(
        QStringLiteral("MF036"),
        QStringLiteral("<MF036><#code_base_transactions><#dep_acc_c><#deponent_c><#sec_c><#client_cod><#client_name>"
                       "<#client_bic><#client_acc><#reestr_cod><#reestr_bic><#acc_type><#pr_jur_or_ind><#receiver_code>"
                       "<#recv_acc_c><#full_name><#person_bic><#pr_client_code><#pr_client_name><#pr_client_bic>"
                       "<#pr_client_acc><#TEMPLATE name=PERSON_DOCS filter=\"person_type==O\" node=person_documents "
                       "relationship=CHILD><#promise_ch><#oper_date type=DATE><#date_deal tag=trad_dt type=DATE>"
                       "<#deal_reference tag=trad_id><#need_cvit><#add_info><#base_on tag=based_on><#security_c>"
                       "<#security_q type=NUMBER><#sec_price type=NUMBER><#curr_code><#deponent_bic><#security_isin>"
                       "<#notif_reg><#TEMPLATE name=DOCUMENTS filter=\"order_doc_base_id!=\" node=documents "
                       "relationship=CHILD></MF036>"),
        8, QStringLiteral("8"));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v120/UPDATE_2740_1.sql")));
    StoreSqlText(QStringLiteral("report18m_1"), Order18MarkReportSql(true));
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbOrders"));
    RunCheckProcedureScript();
    reportIds();
    reportViews();
}
