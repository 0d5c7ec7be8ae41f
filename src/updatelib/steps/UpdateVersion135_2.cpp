// Version 135.2: ISO 20022 corporate actions (the transit tables, schemas 19,
// 20 and 22, report codes), the registrar-exchange reconciliation messages
// 5RESTR45 and 4RESTR46, and the meeting-instruction descriptors folded into
// their base descriptors.
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "documents/iso/ISONotificationManager.h"
#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/IsoCorporateActionTables.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitDocumentRegistration.h"
#include "updatelib/steps/VersionStepRows.h"

#include <QSqlQuery>

namespace {

// Adds the ISO 20022 corporate-action schemas and two reconciliation messages, and tidies
// descriptors and columns that stand in their way. The step first removes old print links and
// folds duplicate descriptors into their bases, then empties the transit templates and registers
// the schemas, and last adds codes, messages and the order 19 template. Much of the work is driven
// by small tables whose ids are repeated across several database tables. The transit types come
// from the notification manager's list, so a type added there is covered here as well.
void ClearTransitTemplates()
{
    // The transit notifications are read by the notification model, never
    // generated from a template.
    for (const IISONotificationType* type : TISONotificationManager::GetInstance().GetTypes())
        if (type->GetDocumentType() == idtTranzit)
            ExecuteStatement(QStringLiteral("update xml_templates xt set xml_template = null from order_descriptors od "
                                            "where od.xml_template_id = xt.xml_template_id and od.order_desc_id = %1")
                                 .arg(type->GetDescriptor()));
}

// Gathers three report codes with their links to kvbCorpActionNotifications in one batch and hands
// them over together at the end.
void CorpActionReportCodes()
{
    struct Code
    {
        const char* code;
        const char* name;
    };
    static const Code codes[] = {
        {"CA321", "Сообщение о статусе обработки корпоративного действия"},
        {"CA361", "Подтверждение корпоративного действия"},
        {"CA411", "Уведомление о статусе Запроса на отмену инструкции по корпоративному действию"},
    };
    TDocTypeCodeBatch batch;
    for (const Code& c : codes) {
        // The names are Cyrillic and must be read as UTF-8; fromLatin1 would turn each of their
        // bytes into a separate character. The codes are plain ASCII, so Latin-1 does for them.
        batch.AddCode(QStringLiteral("REPORT"), QString::fromLatin1(c.code), QString::fromUtf8(c.name));
        batch.Link(QStringLiteral("kvbCorpActionNotifications"), QStringLiteral("REPORT"), QString::fromLatin1(c.code));
    }
    // Without this call the gathered codes and links would stay in the local batch and be lost
    // with it.
    batch.Run();
}

// One message with the ids under which it is spread over the tables. ReconciliationMessages takes
// all of a message's rows from here, so a new message needs a new entry and no new statements.
struct ReconciliationMessage
{
    const char* code;
    const char* name;
    int descriptor;
    const char* templateName;
    // This id is written to doc_versions and again to rpt_rel_od, which ties the print form to
    // that very version of the format.
    int docVersion;
};

const ReconciliationMessage kReconciliation[] = {
    {"5RESTR45", "Запрос сверки операции, не связанной с движением ценных бумаг", 171,
     "REPORT_OF_UNCONFIRMED_STATUS_CHANGE", 82},
    {"4RESTR46", "Подтверждение операции, не связанной с движением ценных бумаг", 213, "OPERATION_STATUS_CONFIRMATION",
     96},
};

// Writes one kind of row for both messages before going on to the next: codes, descriptors,
// templates, versions, print links, categories, rights. Rows that are referred to come before
// those that name them. For example, 5RESTR45 gets descriptor 171, then version 82 on schema 18,
// then a link from 171 and 82 to form 104.
void ReconciliationMessages()
{
    for (const ReconciliationMessage& m : kReconciliation)
        AddOrderCodeRow(QString::fromLatin1(m.code), QString::fromUtf8(m.name), QStringLiteral("TRANZIT"), 0, 0, 0,
                        false, QStringLiteral("Y"));
    for (const ReconciliationMessage& m : kReconciliation)
        AddOrderDescriptorRow(m.descriptor, QString::fromLatin1(m.code), QStringLiteral(""), 0, true);
    for (const ReconciliationMessage& m : kReconciliation) {
        AddXmlTemplateRow(QString::fromLatin1(m.templateName), QStringLiteral(""), 1, QStringLiteral("1"));
        // The descriptor is bound through the template's name and XML version, so the template row
        // has to be written first.
        SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(m.templateName), QStringLiteral("1"), m.descriptor);
    }
    for (const ReconciliationMessage& m : kReconciliation)
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) "
                                             "values (%1, %2, 18)")
                                  .arg(m.docVersion)
                                  .arg(m.descriptor),
                              QString());
    for (const ReconciliationMessage& m : kReconciliation)
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, "
                                             "doc_version_id) values (%1, 104, 'Y', '', %2)")
                                  .arg(m.descriptor)
                                  .arg(m.docVersion),
                              QString());
    for (const ReconciliationMessage& m : kReconciliation) {
        const QString code = StepLiteral(m.code);
        // The row is selected from order_codes, so a code that is not there adds nothing, and "not
        // exists" keeps a repeated run from adding a second one. One arg call fills all three
        // places of %1.
        ExecuteStatement(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select 'POG', "
                                        "order_type_id from order_codes where order_type_id = %1 and not exists "
                                        "(select 1 from doc_type_categories where doc_tc_id = 'POG' and "
                                        "order_type_id = %1)")
                             .arg(code));
    }
    // Two messages and two categories give four rights, which are passed on in a single call.
    std::vector<TDocTypeRight> rights;
    for (const ReconciliationMessage& m : kReconciliation)
        for (const char* category : {"EDODocFlow", "edoMarvetRegDocFlow"})
            rights.push_back(TransitRight(QString::fromLatin1(m.code), QString::fromLatin1(category)));
    AddDocTypeRightsTogether(rights);
}

// A duplicate descriptor, the base that takes over its orders, and the format version those orders
// are given. The order type serves as a second key beside the descriptor id.
struct FoldedDescriptor
{
    const char* orderType;
    int descriptor;
    int base;
    int docVersion;
};

// Moves the orders of each duplicate to its base and then removes the duplicate. With the first
// entry, orders on descriptor 219 go to 163 with version 190, 219 is deleted, and 163 is made
// active.
void FoldMeetingInstructionDescriptors()
{
    static const FoldedDescriptor folds[] = {
        {"CA041", 219, 163, 190},
        {"CA042", 220, 164, 191},
        {"CA043", 221, 165, 192},
    };
    for (const FoldedDescriptor& f : folds) {
        const QString type = StepLiteral(f.orderType);
        // The id alone is not enough: 219 and 220 are given to other types by the schema
        // registration. If 219 already stands for CA044, the test for CA041 finds nothing and its
        // orders are left alone.
        QSqlQuery& q = OpenQuery(QStringLiteral("select 1 from order_descriptors where order_desc_id = %1 and "
                                                "order_type_id = %2")
                                     .arg(f.descriptor)
                                     .arg(type));
        const bool found = q.next();
        // The answer is copied into found beforehand, because the query is held by reference and
        // is closed here on both paths, also before the continue.
        CloseQuery();
        if (!found)
            continue;
        // Orders move while the old descriptor still exists; once it was deleted they would name
        // an id that is gone. The statement does not test the type itself but relies on the check
        // above.
        ExecuteStatement(QStringLiteral("update orders set order_desc_id = %1, doc_version_id = %2 where order_desc_id = %3")
                             .arg(f.base)
                             .arg(f.docVersion)
                             .arg(f.descriptor));
        // The delete joins order_descriptors to test the type, so it must run before the
        // descriptor row is removed; afterwards it would match nothing and leave the links behind.
        ExecuteStatement(QStringLiteral("delete from rpt_rel_od r using order_descriptors od where od.order_desc_id = "
                                        "r.order_desc_id and od.order_desc_id = %1 and od.order_type_id = %2")
                             .arg(f.descriptor)
                             .arg(type));
        DeleteOrderDescriptorSettings(f.descriptor);
        ExecuteStatement(QStringLiteral("delete from order_descriptors where order_desc_id = %1 and order_type_id = %2")
                             .arg(f.descriptor)
                             .arg(type));
        ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id = %2 and "
                                        "order_type_id = %3")
                             .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true))
                             .arg(f.base)
                             .arg(type));
    }
    // Fills in the version for orders of descriptor 212 that have none; those with a version keep
    // it. It stands outside the loop and so runs whether or not a duplicate was found.
    ExecuteStatement(
        QStringLiteral("update orders set doc_version_id = 176 where order_desc_id = 212 and doc_version_id is null"));
}

// Stores version 5 of MF190, beside the version 6 of step 134.2. This one has cash_curr and
// cash_amount, and lacks base_rate, spread_rate and int_meth. No descriptor is bound to it here.
void Order19Template()
{
    StoreXmlTemplate(
        QStringLiteral("MF190"),
        QStringLiteral("<MF190><#section_id><#dep_acc_c><#sec_c><#corr_sec_id><#corr_acc_c><#corr_sec_c><#deal_num>"
                       "<#deal_date type=DATE><#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code>"
                       "<#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info>"
                       "<#obligation_type><#exposure_num><#termntn_dt type=DATE><#cash_curr><#cash_amount type=NUMBER>"
                       "<#annu_rate type=NUMBER><#threshold type=NUMBER><#without_suo><#shift_term_dt><#keep_bad_sec>"
                       "<#income_refund_code tag=return_var><#reuse><#economic_activity_code tag=ved><#pack_reference>"
                       "<#pack_order_num><#pack_order_count><#TEMPLATE name=ORD_STAT table=orders><#TEMPLATE "
                       "name=DOCUMENTS19 node=documents relationship=CHILD><#TEMPLATE name=SECURITIES19 "
                       "node=securities relationship=child></MF190>"),
        5, QStringLiteral("5"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("DOCUM_19"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("SECUR_19"));
}

// The type of each rate column is tested first, so a column that has already become text is not
// converted again.
void ColumnFixes()
{
    // FIX_109098: the rates of order 19 are texts now; a value that does not
    // fit twelve characters fails the step rather than being cut.
    for (const char* column : {"annu_rate", "threshold"})
        if (GetColumnDataType(QStringLiteral("order19"), QString::fromLatin1(column)) == cdtBCD)
            RetypeColumn(QStringLiteral("order19"), QString::fromLatin1(column), QStringLiteral("varchar(12)"));
    // FIX_109724
    WidenColumnNullable(QStringLiteral("order90"), QStringLiteral("base_on"), 254);
}

} // namespace

ZELT_VERSION_STEP(135, 2)
{
    SetSchemaVersion(QStringLiteral("135.2"), true);
    RunIsoCorporateActionScript();
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od using rpt_templates rt where rt.print_form = "
                                    "'FORMS_ISO_20022_v1_0' and rpt_rel_od.print_form_id = rt.print_form_id"));
    // The set's form is row 54, which a database made in one run has not
    // named yet (the name comes with the written form): its links go by the
    // id too, so that both ways of making the database end alike.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where print_form_id = 54"));
    // The duplicate meeting-instruction descriptors go first: the registry
    // gives their ids 219 and 220 to CA044 and 2SEEV044, so registering the
    // schemas (or clearing the transit templates) while they still stand
    // would retype the orders' descriptors and empty the templates they use.
    FoldMeetingInstructionDescriptors();
    // This runs over the transit types known to the program, not over those found in the database.
    // For a descriptor the database lacks, the update matches no row and does nothing.
    ClearTransitTemplates();
    for (int schemaId : {19, 20, 22})
        RegisterIsoNotificationSchema(schemaId);
    CorpActionReportCodes();
    ReconciliationMessages();
    Order19Template();
    ColumnFixes();
}
