// Version 117: the trade repository's format 3.1 (schema 32 with its document
// versions, the dictionary table made again), the client view of the
// repository, the electronic document flow's categories refreshed and format
// version 2 of order 19/9.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RepozitSchemaDocVersions.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/ViewRebuild.h"

namespace {

// Moves the database to version 117 by rebuilding a view, registering repository schema 32 and
// adding descriptor 157 for order 19/9. The step runs the helpers in a fixed order: the
// questionnaire's versions are removed after the schema's document versions are registered, so
// rows of descriptor 817 present by then go too. The order 19/9 part draws its three SQL texts
// from one column list and takes its SQL links from descriptor 353. Version 120 registers the next
// repository schema through the same two calls.
void clientView()
{
    // The view offers rpztr_code under the name code and leaves out clients whose in_use is
    // anything but 'Y', null included.
    RebuildView(QStringLiteral("v_repozit_client"),
                QStringLiteral("create view v_repozit_client as select rpztr_code as code, kvb_code, short_name, "
                               "rpztr_code_action from rpz_clients where in_use = 'Y'"),
                true);
}

// The questionnaire descriptor keeps no document version of its own: its pages
// serve every version. Where it has pages of all versions (-1), the pages tied
// to a version go; otherwise its pages become pages of all versions, one per
// editor (a page that several versions had stays once, so the move never meets
// the key of the pages twice).
void questionnaireWithoutVersions()
{
    // The pages of version 1059 go before the lowest version is picked. Otherwise, for an editor
    // with 1059 as its lowest version, that page would be the one turned into a page of all
    // versions.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 817 and doc_version_id = 1059"));
    // Without a -1 page, an editor with pages in versions 1050 and 1055 loses the 1055 page and
    // keeps the 1050 one. A single -1 page of any editor is enough to remove the versioned pages
    // of all editors of 817.
    ExecuteStatement(QStringLiteral(
        "delete from order_views v where v.order_desc_id = 817 and v.doc_version_id <> -1 and ("
        "exists (select 1 from order_views a where a.order_desc_id = 817 and a.doc_version_id = -1) or "
        "exists (select 1 from order_views w where w.order_desc_id = 817 and w.editor_uid = v.editor_uid and "
        "w.doc_version_id < v.doc_version_id))"));
    ExecuteStatement(QStringLiteral("update order_views set doc_version_id = -1 where order_desc_id = 817"));
    // The subselect reads doc_versions, so this has to run before those rows are deleted;
    // afterwards it would find no version and leave the report links behind.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 817 and doc_version_id in "
                                    "(select doc_version_id from doc_versions where order_desc_id = 817)"));
    ExecuteStatement(QStringLiteral("delete from doc_versions where order_desc_id = 817"));
}

// This list feeds the export, copy and report texts below. The names must be separated by exactly
// a comma and one space, also where one literal joins the next, because qualified() puts the alias
// in at that separator.
const char kBody199[] =
    "SEN_BIC, SEN_ACC, ON_FINISH, PERIOD, PAY_SUM, PAY_CURR, OW_ACC_N1, OW_ACC_N2, OW_ADDR1, OW_ADDR2, OW_ACC, OW_SWIFT, "
    "OW_INN, OW_BN_N1, OW_BN_N2, OW_BN_A1, OW_BN_A2, OW_B_SWIFT, BANK_ACC_C, MD_BN_N1, MD_BN_N2, MD_BN_A1, MD_BN_A2, "
    "MD_B_SWIFT, PURP_OF_PAY, VO_CODE, ADD_INFO";

// With alias "o", "A, B" first becomes "A, o.B" and then "o.A, o.B". It suits plain column names
// only: a function call with a comma inside would get the alias in its arguments, and an empty
// list would give "o.".
QString qualified(const QString& alias, const QString& columns)
{
    QString out = columns;
    out.replace(QStringLiteral(", "), QStringLiteral(", ") + alias + QLatin1Char('.'));
    return alias + QLatin1Char('.') + out;
}

// Builds descriptor 157 in order of dependence: the new columns come before the texts that read
// them, the descriptor row before its links and pages, and each text before the links that name
// it.
void order199Version2()
{
    AddColumn(QStringLiteral("order199"), QStringLiteral("OW_INN varchar(12) null"));
    AddColumn(QStringLiteral("order199"), QStringLiteral("PURP_OF_PAY varchar(200) null"));
    AddColumn(QStringLiteral("order199"), QStringLiteral("VO_CODE varchar(9) null"));

    // The row starts inactive, with no print form and with -1 for the template; the calls below
    // tie on print form 84 and the MF199 template.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "isactive, xml_template_id, body_table) values (157, '19/9', -1, NULL, %1, -1, 'order199')")
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (84, '11')"),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = 84"));
    LinkPrintForm(157, 84, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(157);
    AddStandardPages(157, QStringLiteral("199_2"));

    // The tags are the columns of kBody199 in another order, so a new column has to be added in
    // both places. The version "2" given here is the one the descriptor's lookup asks for.
    StoreXmlTemplate(QStringLiteral("MF199"),
                     QStringLiteral("<MF199><#on_finish><#period><#sen_bic><#sen_acc><#pay_sum type=NUMBER><#pay_curr>"
                                    "<#ow_acc_n1><#ow_acc_n2><#ow_addr1><#ow_addr2><#ow_acc><#ow_swift><#ow_inn><#ow_bn_n1>"
                                    "<#ow_bn_n2><#ow_bn_a1><#ow_bn_a2><#ow_b_swift><#bank_acc_c><#md_bn_n1><#md_bn_n2>"
                                    "<#md_bn_a1><#md_bn_a2><#md_b_swift><#purp_of_pay><#VO_code><#add_info></MF199>"),
                     2, QStringLiteral("2"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF199"), QStringLiteral("2"), 157);

    const QString body = QString::fromLatin1(kBody199);
    const QString header = QStringLiteral(
        "o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, "
        "os.EXECUTE_DT, os.EXPIRAT_DT");
    // Both pieces are filled in by one arg() call, so markers inside them would not be filled
    // again. The %d is no marker for arg() and stays in the stored text for the document's id.
    StoreSqlText(QStringLiteral("XML199_v2"),
                 QStringLiteral("select %1, %2 from orders os inner join order199 o on o.DOC_ID = os.DOC_ID inner join "
                                "order_descriptors od on od.order_desc_id = os.order_desc_id where o.DOC_id = %d")
                     .arg(header, qualified(QStringLiteral("o"), body)));
    CopySqlLinksReplacing(157, QStringLiteral("XML199_v1"), QStringLiteral("XML199_v2"), 353, QStringLiteral("XML"));
    // Both %2 markers receive the same list, which keeps the insert columns and the selected
    // columns in step. No alias is needed since the select reads a single table.
    StoreSqlText(QStringLiteral("copy199_2"),
                 QStringLiteral("insert into %s (DOC_ID, %2) select %d as DOC_ID, %2 from %s where DOC_ID = %d")
                     .replace(QStringLiteral("%2"), body));
    CopySqlLinksReplacing(157, QStringLiteral("copy199_1"), QStringLiteral("copy199_2"), 353, QStringLiteral("CPY"));
    // The left joins keep an order whose depositor or counterparty has no persons row, with an
    // empty name. The inner join on order_codes means an order type without a code row prints
    // nothing.
    StoreSqlText(QStringLiteral("report199_2"),
                 QStringLiteral("select %1, os.REG_N, os.REG_DT, os.REJECTED, oc.order_name as OPERAT_N, "
                                "p1.SHORT_NAME as DEPOSIT_N, p2.SHORT_NAME as CONTRAG_N, '%s' as SIGN_FIO, "
                                "'%s' as SIGN_POS, %2 from orders os inner join order199 o on o.DOC_ID = os.DOC_ID "
                                "inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
                                "inner join order_codes oc on oc.order_type_id = od.order_type_id "
                                "left join persons p1 on p1.person_code = os.DEPOSIT_C "
                                "left join persons p2 on p2.person_code = os.CONTRAG_C where o.DOC_ID = %d")
                     .arg(header, qualified(QStringLiteral("o"), body)));
    CopySqlLinksReplacing(157, QStringLiteral("report199_1"), QStringLiteral("report199_2"), 353, QStringLiteral("RPT"));
}

} // namespace

ZELT_VERSION_STEP(117)
{
    SetSchemaVersion(QStringLiteral("117"), true);
    clientView();
    RegisterXmlSchemaVersion(32, 30, QStringLiteral("REPOZIT2"), QStringLiteral("3.1"), 201);
    RegisterRepozitSchemaDocVersions(32, 201);
    questionnaireWithoutVersions();
    // The script lies in the directory of version 111 and is run here as well, so an edit to it
    // changes this step too.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
    // The registrar and REPO categories carry the product's name in their codes.
    RefreshDocCategoriesFromCatalog(
        {QStringLiteral("EDODocFlow"), QStringLiteral("edoMarking"), QStringLiteral("edoMarvetRegDocFlow"),
         QStringLiteral("edoMarvetRegInstructions"), QStringLiteral("edoMarvetRegReports"),
         QStringLiteral("edoMarvetRegMessages"), QStringLiteral("edoMarvetREPOEstimated"),
         QStringLiteral("edoMarvetREPODocs"), QStringLiteral("edoMarvetREPOQuestionary"), QStringLiteral("edoUntypedDocs"),
         QStringLiteral("edoUntypedOutbox"), QStringLiteral("edoUntypedInbox"), QStringLiteral("edoDepositoryDocFlow"),
         QStringLiteral("edoDepositoryOrders"), QStringLiteral("edoDepositoryReports"), QStringLiteral("edoCalcDirectREPO"),
         QStringLiteral("edoCalcDealLiabilities"), QStringLiteral("edoCalcCartSelection"),
         QStringLiteral("edoExtractsForFK")});
    order199Version2();
}
