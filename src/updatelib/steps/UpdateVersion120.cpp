// Version 120: the collateral-management orders 18/MARK (marking of resources
// for the selection of securities) and 18/PAR (deal service parameters), the
// repository's format 3.2, the Federal Treasury extract's own tables, pages and
// template, the linked corporate action of owner-list advices and the transit
// documents' outside identifiers widened to bigint.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/BigintRetypes.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/Order18ServiceTexts.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RepozitSchemaDocVersions.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace {


// Moves the database to version 120, mostly by registering two orders that share the body table
// order18, as descriptors 509 and 510. The constants are fragments of SQL that serviceOrders joins
// into stored texts; their table aliases have to agree, so a select list goes with its matching
// from clause. Descriptors come first, then templates, then the texts with their links. The later
// helpers add a repository schema, give descriptor 605 its own table and pages, and widen columns;
// they depend on the database and not on shared variables.
const char kHeader[] = "os.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, "
                       "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT";
// Goes with kHeader, which reads os and od; o is free for the order's own columns. With inner
// joins, an order without an order18 row or a descriptor gives no row.
const char kFrom18[] = "from orders os inner join order18 o on o.DOC_ID = os.DOC_ID "
                       "inner join order_descriptors od on od.order_desc_id = os.order_desc_id";
// Reads oc, p1 and p2, which kFrom18 does not have, so it can be used only with kPrintFrom18.
const char kPrintHeader[] = "os.DOC_ID as ID, os.REG_N, os.REG_DT, os.REJECTED, oc.order_name as OPERAT_N, "
                            "p1.SHORT_NAME as DEPOSIT_N, p2.SHORT_NAME as CONTRAG_N";
// A missing person leaves an empty name, but a missing order code drops the whole row. The printed
// form therefore depends on the row that addServiceOrderCode adds.
const char kPrintFrom18[] = "from orders os inner join order18 o on o.DOC_ID = os.DOC_ID "
                            "inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
                            "inner join order_codes oc on oc.order_type_id = od.order_type_id "
                            "left join persons p1 on p1.person_code = os.DEPOSIT_C "
                            "left join persons p2 on p2.person_code = os.CONTRAG_C";
// The two %s stay in the stored text for the signer's name and position. The cast gives both
// columns a fixed type and length whatever is filled in. In the texts below they stand before the
// %d of the document, and that order must be kept.
const char kSigner[] = "cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS";

// A new code starts with in_use 'N' and period 1. For a code that exists already, updatePeriod
// decides: 18/MARK has its period set back to 1, while 18/PAR passes an empty QString in place of
// the update. The update touches the period alone, so a changed name or in_use stays.
void addServiceOrderCode(const QString& orderTypeId, const char* name, bool updatePeriod)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, "
                                         "hde_def_period, hde_max_period, in_use) values (%1, %2, 1, 'ORDER', 1, 90, 'N')")
                              .arg(StepLiteral(orderTypeId), StepLiteral(name)),
                          updatePeriod ? QStringLiteral("update order_codes set period = 1 where order_type_id = %1")
                                             .arg(StepLiteral(orderTypeId))
                                       : QString());
}

// Sets up one order on the common table order18: the descriptor row, its print form, then its
// pages. The row has to exist before anything is tied to it.
void addServiceDescriptor(int orderDescId, const QString& orderTypeId, int printFormId, const QString& editorUid)
{
    // The first arg() fills %1 with the number, and the second call fills %2 and %3 together. For
    // 509 the values begin with 509, '18/MARK', -1.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values "
                                "(%1, %2, -1, null, 1, %3, -1, 'order18', null)")
                     .arg(orderDescId)
                     .arg(StepLiteral(orderTypeId),
                          FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, '11')")
                              .arg(printFormId),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = %1")
                              .arg(printFormId));
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
    // Old settings are cleared before the standard pages are added, so a repeated run does not put
    // new pages beside old ones.
    DeleteOrderDescriptorSettings(orderDescId);
    AddStandardPages(orderDescId, editorUid);
}

// A sub-template: stored like the others, its SQL id emptied.
void storeSubTemplate(const char* name, const char* text)
{
    // The version 1 in the update has to equal the one given to StoreXmlTemplate, or the stored
    // row would keep its sql_id. The update comes second because it needs that row.
    const QString templateName = QString::fromLatin1(name);
    StoreXmlTemplate(templateName, QString::fromLatin1(text), 1, QStringLiteral("1"));
    ExecuteStatement(QStringLiteral("update xml_templates set sql_id = null where xml_template_name = %1 and "
                                    "xml_template_version = 1")
                         .arg(StepLiteral(templateName)));
}

// The order of the parts matters: codes and descriptors first, then rights, then templates and
// their binding, and last the texts, whose links name the descriptors.
void serviceOrders()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v120/UPDATE_2740.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v120/UPDATE_2977.sql")));
    addServiceOrderCode(QStringLiteral("18/MARK"), "Маркирование ресурсов для подбора ценных бумаг", true);
    addServiceOrderCode(QStringLiteral("18/PAR"), "Параметры обслуживания сделок", false);
    addServiceDescriptor(509, QStringLiteral("18/MARK"), 113, QStringLiteral("18mark_1"));
    addServiceDescriptor(510, QStringLiteral("18/PAR"), 114, QStringLiteral("18par_1"));
    // The type code is added before it is granted, since the grant refers to it by the same pair
    // of values.
    for (const char* type : {"18/MARK", "18/PAR"}) {
        AddDocTypeCode(QStringLiteral("ORDER"), QString::fromLatin1(type));
        GrantDocTypeCodeToGroups(QStringLiteral("ORDER"), QString::fromLatin1(type), StandardRightsGroups());
    }

    // The templates form a chain by name: MF18M, MARK18M, MARKUPS18M, MARKUP18M, AGRS18M, AGR18M.
    // Only the first is bound to descriptor 509; the others are reached through the names in the
    // texts, so a renamed template must be changed in the one above it too.
    StoreXmlTemplate(QStringLiteral("MF18M"),
                     QStringLiteral("<MF18M><#deponent_c><#TEMPLATE name=MARK18M node=mark relationship=child></MF18M>"), 1,
                     QStringLiteral("1"));
    storeSubTemplate("MARK18M", "<mark><#TEMPLATE name=MARKUPS18M node=markups relationship=CHILD></mark>");
    // Grouping by order_markup_id turns the joined rows of one markup into a single markup node;
    // its agreements come below it through AGRS18M.
    storeSubTemplate("MARKUPS18M",
                     "<markups><#TEMPLATE name=MARKUP18M allrecord=FALSE group=order_markup_id table=order18m_markup "
                     "key=order_markup_id countername=order_markup_id node=markup relationship=CHILD></markups>");
    storeSubTemplate("MARKUP18M",
                     "<markup><#TEMPLATE name=AGRS18M node=agrs relationship=CHILD><#acc_code><#section_code>"
                     "<#security_code><#quantity1 type=NUMBER><#priority type=NUMBER></markup>");
    storeSubTemplate("AGRS18M", "<agrs><#TEMPLATE name=AGR18M allrecord=TRUE table=order18m_agr key=order_agr_id "
                                "countername=order_agr_id allkeys=TRUE node=agr relationship=CHILD></agrs>");
    storeSubTemplate("AGR18M", "<agr><#code></agr>");
    // This order has no child tables: the tags of MARK18P are columns of order18 itself, so two
    // levels are enough.
    StoreXmlTemplate(QStringLiteral("MF18P"),
                     QStringLiteral("<MF18P><#deponent_c><#TEMPLATE name=MARK18P node=mark relationship=child></MF18P>"), 1,
                     QStringLiteral("1"));
    storeSubTemplate("MARK18P", "<mark><#acc_out><#section_out><#cfee type=NUMBER><#chn_collat></mark>");
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18M"), QStringLiteral("1"), 509);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18P"), QStringLiteral("1"), 510);

    const QString header = QString::fromLatin1(kHeader);
    const QString from18 = QString::fromLatin1(kFrom18);
    const QString printHeader = QString::fromLatin1(kPrintHeader);
    const QString printFrom18 = QString::fromLatin1(kPrintFrom18);
    const QString signer = QString::fromLatin1(kSigner);
    // A markup with two agreements gives two rows, one without agreements gives one row with an
    // empty code, and an order without markups still gives one row. Sorting by order_markup_id
    // keeps the rows of a markup together for the template's grouping, so the sort must stay.
    StoreSqlTextAndInsertLink(
        509, QStringLiteral("XML18M_v1"), QStringLiteral("XML"),
        QStringLiteral("select %1, o.deponent_c, m.acc_code, m.section_code, m.security_code, m.quantity1, "
                       "m.priority, m.order_markup_id, a.code %2 left join order18m_markup m on m.doc_id = "
                       "o.DOC_ID left join order18m_agr a on a.order_markup_id = m.order_markup_id "
                       "where o.DOC_ID = %d order by m.order_markup_id, a.order_agr_id")
            .arg(header, from18));
    StoreSqlTextAndInsertLink(509, QStringLiteral("report18m_1"), QStringLiteral("RPT"), Order18MarkReportSql(false));
    // The copy covers the order18 row alone; markups and agreements are in tables that this text
    // does not touch. The first %d is the new document and the second the one read.
    StoreSqlTextAndInsertLink(
        509, QStringLiteral("copy18m_1"), QStringLiteral("CPY"),
        QStringLiteral("INSERT into %s (DOC_ID, deponent_c )(select %d as DOC_ID, deponent_c from %s where "
                       "DOC_ID=%d)"));
    StoreSqlTextAndInsertLink(
        510, QStringLiteral("XML18P_v1"), QStringLiteral("XML"),
        QStringLiteral("select %1, o.deponent_c, o.acc_out, o.section_out, o.cfee, o.chn_collat %2 "
                       "where o.DOC_ID = %d")
            .arg(header, from18));
    // The join for p3 is added after the fragment, which uses p1 and p2 already; another person
    // needs another alias.
    StoreSqlTextAndInsertLink(
        510, QStringLiteral("report18p_1"), QStringLiteral("RPT"),
        QStringLiteral("select %1, o.deponent_c, p3.SHORT_NAME as dep_name, o.acc_out, o.section_out, o.cfee, "
                       "o.chn_collat, %2 %3 left join persons p3 on p3.person_code = o.deponent_c "
                       "where o.DOC_ID = %d")
            .arg(printHeader, signer, printFrom18));
    // Insert and select list the same five order columns in the same order. Values go by position,
    // so a column added to one list belongs at the same place in the other.
    StoreSqlTextAndInsertLink(
        510, QStringLiteral("copy18p_1"), QStringLiteral("CPY"),
        QStringLiteral("INSERT into %s (DOC_ID, deponent_c, acc_out, section_out, cfee, chn_collat )(select %d "
                       "as DOC_ID, deponent_c, acc_out, section_out, cfee, chn_collat from %s where "
                       "DOC_ID=%d)"));

    for (const char* form : {"MS18M", "MS18P"}) {
        // The same condition and insert serve two routes: a block that tests inside the database,
        // and a function that tests from here. Sharing the strings keeps both doing the same.
        const QString lookup = QStringLiteral("from terminal_reports where report_form = %1").arg(StepLiteral(form));
        const QString insert =
            QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (NULL, %1)").arg(StepLiteral(form));
        // Kept, the count travels with the insert.
        ExecuteOrKeepBlock(QStringLiteral("if not exists (select 1 %1) then\n%2;\nend if;").arg(lookup, insert),
                           [lookup, insert] {
                               // The query is a shared one handed out by reference, so the count
                               // is read and the query closed before the insert runs. The function
                               // holds its own copies of both strings and does not depend on the
                               // loop's variables.
                               QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) ") + lookup);
                               const int count = q.next() ? q.value(0).toInt() : 0;
                               CloseQuery();
                               if (count == 0)
                                   ExecuteStatement(insert);
                           });
    }

    // An order with three securities gives three rows, sorted by order_sec_id, and one without
    // securities gives a single row. The union joins agreement and rule names into one list and
    // drops equal pairs; a code with two different names would double the rows. The text is stored
    // without adding a link.
    StoreSqlText(QStringLiteral("report18_1"),
                 QStringLiteral("select %1, o.deponent_c, o.dep_acc_c, o.sec_c, o.con_code, o.con_acc_c, o.con_sec_c, "
                                "o.exposure_num, o.obligation_type, ag.name as obligat_name, o.termntn_dt, o.termntn_flag, "
                                "o.add_info, p3.SHORT_NAME as deponent_name, p4.SHORT_NAME as con_name, s.SEC_CODE, "
                                "s.quantity as Security_q, s.field_value as in_out, %2 %3 "
                                "left join persons p3 on p3.person_code = o.deponent_c "
                                "left join persons p4 on p4.person_code = o.con_code "
                                "left join (select code, name from suo_agreem union select agreem_rule_code, "
                                "agreem_rule_name from suo_agreem_rule) ag on ag.code = o.obligation_type "
                                "left join order_sec s on s.DOC_ID = o.DOC_ID where o.DOC_ID = %d "
                                "order by s.order_sec_id")
                     .arg(printHeader, signer, printFrom18));
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbOrders"));
}

// The schema number 33 and the number 202 appear in both calls and have to agree, since the second
// call builds on the schema registered by the first.
void repositoryFormat32()
{
    RegisterXmlSchemaVersion(33, 32, QStringLiteral("REPOZIT2"), QStringLiteral("3.2"), 202);
    RegisterRepozitSchemaDocVersions(33, 202);
}

void treasuryExtract()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v120/UPDATE_2885.sql")));
    ExecuteStatement(QStringLiteral("update order_descriptors set body_table = 'tranzit_4fkotch' where order_desc_id = 605"));
    // The template row is found by name and template version, so a second run
    // never adds a twin; its format version becomes "2.0".
    QSqlQuery& q = OpenQuery(
        QStringLiteral("select 1 from xml_templates where xml_template_name = 'SPCEX_DOC' and xml_template_version = 1"));
    // The answer is kept in a variable because the shared query is closed before the next
    // statement is run.
    const bool exists = q.next();
    CloseQuery();
    if (exists)
        ExecuteStatement(QStringLiteral("update XML_Templates set xml_version = '2.0', xml_template = 'doc_unloader' where "
                                        "xml_template_name = 'SPCEX_DOC' and xml_version = '2.0'"));
    else
        ExecuteStatement(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                        "xml_version) values ('SPCEX_DOC', 'doc_unloader', 1, '2.0')"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("SPCEX_DOC"), QStringLiteral("2.0"), 605);
    // The document version 235 is added before the pages below, which are tied to it.
    AddDocVersion(235, 605, 31);
    // The pages for all versions go, so they are not left beside the pages of version 235. Pages
    // tied to other versions are not touched.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 605 and doc_version_id = -1"));
    const std::pair<const char*, int> pages[] = {
        {"trz_FKextract", 0}, {"trz_treeNavigated_FKextract", 1}, {"history", 2}, {"trzfiles", 3}};
    for (const auto& [uid, number] : pages)
        AddOrderViewRow(605, QString::fromLatin1(uid), number, 235);
}

void linkedCorporateActions()
{
    // Both tables get the same three columns with the same lengths, so a value that fits one also
    // fits the other.
    for (const char* table : {"ol_advice", "ol_corp_actions"}) {
        const QString t = QString::fromLatin1(table);
        AddNVarCharColumn(t, QStringLiteral("Ca_ref_ln"), 16);
        AddNVarCharColumn(t, QStringLiteral("Ca_typ_ln"), 12);
        AddNVarCharColumn(t, QStringLiteral("Ca_nam_ln"), 255);
    }
    AddNVarCharColumn(QStringLiteral("ol_advice_secur"), QStringLiteral("ref_sec"), 16);
    AddNVarCharColumn(QStringLiteral("ol_advice_secur"), QStringLiteral("ref_ln_sec"), 16);
    // The corporate action's name is widened in all three tables together; a table left out could
    // not take a name the others hold.
    for (const char* table : {"ol_advice", "ol_corp_actions", "ol_advice_detl"})
        SetNVarCharColumnLength(QString::fromLatin1(table), QStringLiteral("C_t_name"), 255, true);
    RefreshDocCategoriesFromCatalog({QStringLiteral("kvbCorpListOfSecurityHolders"),
                                     QStringLiteral("kvbCorpListNotifications"), QStringLiteral("kvbCorpListReports")});
}

} // namespace

ZELT_VERSION_STEP(120)
{
    SetSchemaVersion(QStringLiteral("120"), true);
    serviceOrders();
    repositoryFormat32();
    treasuryExtract();
    linkedCorporateActions();
    // An integer column ends at 2147483647, so an identifier such as 3000000000 fits only after
    // the change to bigint. The three columns are in two tables, and each is changed by a call of
    // its own.
    RetypeIntegerColumnToBigint(QStringLiteral("tranzit_docs"), QStringLiteral("kvb_letter_id"));
    RetypeIntegerColumnToBigint(QStringLiteral("tranzit_files_dtl"), QStringLiteral("kvb_storage_doc_id"));
    RetypeIntegerColumnToBigint(QStringLiteral("tranzit_files_dtl"), QStringLiteral("contr_doc_id"));
}
