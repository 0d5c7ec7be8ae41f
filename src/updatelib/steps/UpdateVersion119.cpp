// Version 119: three help pages, format version 5 of order 07 (payment
// requisites, now also the requisites to delete), format version 5 of order 06
// (questionnaire) and the transit documents of the registrars' reconciliation
// of a global operation.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitDocumentRegistration.h"

#include <utility>

namespace {

// Moves the database to version 119 by adding help page rows, two new order formats and three
// kinds of transit documents. The new formats are made from older descriptors: 607 from 606, which
// version 116 creates, and 511 from 391. In both, the old settings of the target are cleared, the
// source's are copied, and the ids that differ are then replaced. The transit part runs from one
// table of kinds through registration, a category refresh and a joint grant of rights. The helpers
// pass nothing to one another except through the database.
void helpPages()
{
    // The pages' bodies are loaded by the closing step, by help_id.
    for (const char* id : {"HELP_UNRG", "BANK_CLR", "REG_CLR"})
        InsertOrKeep(QStringLiteral("insert into help_files (help_id) select %1 where not exists "
                                    "(select 1 from help_files where help_id = %1)")
                         .arg(StepLiteral(id)));
}

// Builds descriptor 607 on top of 606, so version 116 has to have run. The columns come first
// because the copy text and the templates below name them.
void order07Version5()
{
    // The order's own row gets destin_del, while the five other columns belong to its payment
    // requisite rows. Those five are the tags of DELETE_DETAIL below, so a renamed column must be
    // renamed there too.
    AddNVarCharColumn(QStringLiteral("order07"), QStringLiteral("destin_del"), 4);
    AddNVarCharColumn(QStringLiteral("o07_payment_req"), QStringLiteral("depo_acc_del"), 12);
    AddNVarCharColumn(QStringLiteral("o07_payment_req"), QStringLiteral("sec_del"), 17);
    AddNVarCharColumn(QStringLiteral("o07_payment_req"), QStringLiteral("currency_del"), 3);
    AddNVarCharColumn(QStringLiteral("o07_payment_req"), QStringLiteral("bic_bik_del"), 11);
    AddNVarCharColumn(QStringLiteral("o07_payment_req"), QStringLiteral("bank_acc_del"), 34);

    UpsertPrintFormVersion(112, QStringLiteral("11"));
    InsertInactiveDescriptor(607, QStringLiteral("07"), QStringLiteral("ORDER07"));
    LinkPrintForm(607, 112, QStringLiteral("Y"));
    // Clearing comes before the copies, since it would otherwise remove the checks and pages just
    // taken over from 606.
    DeleteOrderDescriptorSettings(607);
    CopyOrderChecks(606, 607);
    // The pages of 606 are repeated for 607 with editor 07_5 in place of 07_4; those of 606 stay
    // as they are.
    CopyOrderViewsReplacing(607, QStringLiteral("07_4"), QStringLiteral("07_5"), 606);

    // The text refers to GF088 by name and gives no version, so that name has to match the one
    // stored next.
    StoreXmlTemplate(QStringLiteral("AF005_5"),
                     QStringLiteral("<AF005><#person_cod tag=person_c><#change joker=TRUE></AF005>"
                                    "<#TEMPLATE name=GF088 node=GF088 relationship=SIBLING>"),
                     5, QStringLiteral("5"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005_5"), QStringLiteral("5"), 607);
    // The value of prop_curr chooses the branch: R for ROUBLES, C for CURRENCIES, CL for
    // CLEARING_DETAILS and D for DELETE_DETAILS. A requisite to delete, marked D, therefore goes
    // under delete_details; the other three values lead to the other nodes.
    StoreXmlTemplate(QStringLiteral("GF088"),
                     QStringLiteral("<GF088><#destinatio tag=destination><#person_cod tag=person_c><#fixing_date type=DATE>"
                                    "<#corporate_code><#destin_del><#TEMPLATE name=ROUBLES criteria=\"prop_curr==R\" "
                                    "node=roubles relationship=CHILD><#TEMPLATE name=CURRENCIES criteria=\"prop_curr==C\" "
                                    "node=currencies relationship=CHILD><#TEMPLATE name=CLEARING_DETAILS "
                                    "criteria=\"prop_curr==CL\" node=clearing_details relationship=CHILD>"
                                    "<#TEMPLATE name=DELETE_DETAILS criteria=\"prop_curr==D\" node=delete_details "
                                    "relationship=CHILD></GF088>"),
                     5, QStringLiteral("5"));
    // This wrapper repeats the test for D as a filter on the records, so requisites of other kinds
    // in the same order stay out of it. The records are grouped by pay_req_id. Both delete
    // templates are stored as version 1, apart from the version 5 of the format.
    StoreXmlTemplate(QStringLiteral("DELETE_DETAILS"),
                     QStringLiteral("<delete_details><#TEMPLATE name=DELETE_DETAIL filter=\"prop_curr==D\" "
                                    "group=pay_req_id table=o07_payment_req node=delete_detail relationship=CHILD "
                                    "key=pay_req_id allkeys=TRUE></delete_details>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("DELETE_DETAIL"),
                     QStringLiteral("<delete_detail><#depo_acc_del><#sec_del><#currency_del><#bic_bik_del><#bank_acc_del>"
                                    "</delete_detail>"),
                     1, QStringLiteral("1"));

    const struct
    {
        const char* newId;
        const char* oldId;
        const char* kind;
    } texts[] = {{"xml07_5", "xml07_4", "XML"}, {"report07_v5", "report07_v4", "RPT"}, {"o07_cpy5", "o07_cpy4", "CPY"}};
    for (const auto& t : texts) {
        // In the first pass %1 is 'xml07_5' and %2 is 'xml07_4'. A row already stored under the
        // new id is kept, and a missing old row inserts nothing. DESCRIPTION and SEC_ID travel
        // along with the text.
        ExecuteStatement(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) select %1, SQL_STR, "
                                        "DESCRIPTION, SEC_ID from SQLs where SQL_ID = %2 and not exists "
                                        "(select 1 from SQLs where SQL_ID = %1)")
                             .arg(StepLiteral(t.newId), StepLiteral(t.oldId)));
        // The links of 606 to the old text are repeated for 607 with the new id. The kind must be
        // the one under which 606 holds that link.
        CopySqlLinksReplacing(607, QString::fromLatin1(t.oldId), QString::fromLatin1(t.newId), 606,
                              QString::fromLatin1(t.kind));
    }
    // The export and print selects of the format are not written yet: until
    // they are, the copies of format 4 stay (the marker never replaces them).
    SetStoredSqlIfWritten(QStringLiteral("xml07_5"), NotWrittenText());
    SetStoredSqlIfWritten(QStringLiteral("report07_v5"), NotWrittenText());
    // The loop has just stored a copy of o07_cpy4 under this id; this text takes its place so that
    // destin_del is carried over. The first %d is the doc_id of the new row and the second that of
    // the row read, so their order matters.
    SetStoredSql(QStringLiteral("o07_cpy5"),
                 QStringLiteral("insert into %s (doc_id, change, person_cod, destinatio, fixing_date, corporate_code, "
                                "destin_del) select %d as doc_id, change, person_cod, destinatio, fixing_date, "
                                "corporate_code, destin_del from %s where doc_id = %d"));
}

// Descriptor 511 takes all its settings from 391 and then changes two of them, the editor and the
// export text. Both updates name 511, which leaves 391 as it was.
void order06Version5()
{
    InsertInactiveDescriptor(511, QStringLiteral("06"), QStringLiteral("order06"));
    LinkPrintForm(511, 92, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(511);
    CopyOrderDescriptorSettings(391, 511);
    // Pages with an editor other than '06_4' keep the editor copied from 391.
    ExecuteStatement(QStringLiteral("update order_views set editor_uid = '06_5' where order_desc_id = 511 and "
                                    "editor_uid = '06_4'"));
    // The order's format is version 5, but its templates are numbered 6. The lookup below asks for
    // "6", so the two have to change together.
    StoreXmlTemplate(QStringLiteral("AF005"), QStringLiteral("<AF005><#person_c><#change></AF005><#TEMPLATE name=ANKETS>"),
                     6, QStringLiteral("6"));
    StoreXmlTemplate(QStringLiteral("AA006"),
                     QStringLiteral("<AA006><#person_c><#short_name type=STRING30><#name type=STRING120><#country_c>"
                                    "<#region_c><#regist_dat type=DATE><#num_reg type=STRING10><#docum_type><#docum_ser>"
                                    "<#inn><#rat_o_date type=DATE><#who_r_out><#jury_addr><#post_addr><#telephone><#fax>"
                                    "<#e_mail><#client_law type=STRING100></AA006>"),
                     6, QStringLiteral("6"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005"), QStringLiteral("6"), 511);
    // The left join keeps an order that has no Ankets row, with empty questionnaire fields. The %d
    // stays in the stored text for the document's id.
    StoreSqlText(QStringLiteral("xml06_v4"),
                 QStringLiteral("select os.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, "
                                "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, "
                                "os.REJECTED, os.SIGNATUR, a.F_OR_P, o.PERSON_C, a.SHORT_NAME, a.NAME, a.COUNTRY_C, "
                                "a.REGION_C, a.REGIST_DAT, a.NUM_REG, a.DOCUM_TYPE, a.DOCUM_SER, a.INN, a.RAT_O_DATE, "
                                "a.WHO_R_OUT, a.JURY_ADDR, a.POST_ADDR, a.TELEPHONE, a.FAX, a.E_MAIL, o.CHANGE, "
                                "a.Client_Law from orders os inner join order06 o on o.DOC_ID = os.DOC_ID "
                                "inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
                                "left join Ankets a on a.DOC_ID = o.DOC_ID where o.DOC_ID = %d"));
    // The copied link still names the export text of 391. It is turned to the new text only after
    // that text has been stored.
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = 'xml06_v4' where order_desc_id = 511 and "
                                    "SQL_TYPE = 'XML'"));
}

void globalOperationTransitDocuments()
{
    // The table drives both the registration and the category loop, but the rights are listed
    // separately below. A new kind needs its entries there as well.
    const TransitDocumentKind kinds[] = {
        {"5RESTR40", "Запрос сверки при глобальной операции", 601, "REPORT_OF_UNCONFIRMED_GLOBAL_OPERATION", 201},
        {"4RESTR41", "Подтверждение сверки при глобальной операции", 602, "GLOBAL_OPERATION_STATUS_ADVICE", 202},
        {"5RESTR49", "Уведомление о глобальной операции/ Требование на составление списка", 608,
         "CORPORATE_ACTION_NOTIFICATION", 234},
    };
    for (const TransitDocumentKind& kind : kinds)
        RegisterTransitDocumentKind(kind);
    RefreshDocCategoryFromCatalog(QStringLiteral("EDODocFlow"));
    for (const TransitDocumentKind& kind : kinds)
        AddPogDocTypeCategory(QString::fromLatin1(kind.orderTypeId));
    // Each type appears twice: once under EDODocFlow and once under a registrar category, which is
    // reports for 5RESTR40 and 5RESTR49 and instructions for 4RESTR41.
    const std::pair<const char*, const char*> rights[] = {
        {"5RESTR40", "EDODocFlow"},          {"4RESTR41", "EDODocFlow"},
        {"5RESTR49", "EDODocFlow"},          {"5RESTR40", "edoMarvetRegReports"},
        {"4RESTR41", "edoMarvetRegInstructions"}, {"5RESTR49", "edoMarvetRegReports"},
    };
    std::vector<TDocTypeRight> transitRights;
    for (const auto& [orderType, category] : rights)
        transitRights.push_back(TransitRight(QString::fromLatin1(orderType), QString::fromLatin1(category)));
    // The six rights are collected first and handed over in one call instead of one by one. The
    // types they name were registered above.
    AddDocTypeRightsTogether(transitRights);
}

} // namespace

ZELT_VERSION_STEP(119)
{
    SetSchemaVersion(QStringLiteral("119"), true);
    helpPages();
    order07Version5();
    order06Version5();
    globalOperationTransitDocuments();
}
