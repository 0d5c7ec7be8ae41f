// Version 26: received letters, owner-list requests and registry notices as
// document kinds with their own categories, the dealer's redemption report,
// the second format of the account orders 01, 03, 05 and 90.
#include "updatelib/VersionStep.h"

#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitListQuery.h"

#include <QSqlQuery>

namespace {

// Each row yields a document type, its counter and its two permitted statuses. The type codes are
// repeated in addReceivedKindCategories and in the query of listReceivedKindsInExchangeCategory,
// so a further kind has to be added in all three places.
const struct
{
    const char* docType;
    const char* description;
    const char* counter;
    const char* counterCaption;
} kReceivedKinds[] = {
    {"INFOLET", "Информационное письмо", "INFO_LT_NUM", "Нумератор информационных писем"},
    {"OWNREQ", "Запрос на предост. списка владельцев", "OWNER_REQ_NUM", "Нумератор запросов списков владельцев"},
    {"UVED", "Уведомление из реестра", "UVED_NUM", "Нумератор уведомлений из реестра"},
};

// Without an update text, a type that is already listed keeps its description.
void addDocType(const char* docType, const char* description)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values (%1, %2, '1')")
                              .arg(StepLiteral(docType), StepLiteral(description)),
                          QString());
}

void addReceivedKinds()
{
    for (const auto& k : kReceivedKinds) {
        addDocType(k.docType, k.description);
        // The counter starts at 0 and has no update text, so running the step again does not set a
        // counter in use back and hand out its numbers twice.
        ExecuteInsertOrUpdate(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, "
                                             "period) values (%1, current_date, 0, 'N', %2, '3')")
                                  .arg(StepLiteral(k.counter), StepLiteral(k.counterCaption)),
                              QString());
        // Deleting first leaves exactly RCVD and PRCSD for the type, however often the step runs.
        ExecuteStatement(QStringLiteral("delete from doc_type2status where doc_type = %1").arg(StepLiteral(k.docType)));
        for (const char* status : {"RCVD", "PRCSD"})
            ExecuteStatement(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values (%1, %2)")
                                 .arg(StepLiteral(k.docType), StepLiteral(status)));
    }
    // The insert names no columns, so it depends on df_rel_types having the code first and the
    // description second.
    ExecuteInsertOrUpdate(QStringLiteral("insert into df_rel_types values ('DOC_BINARY', %1)")
                              .arg(StepLiteral("Двоичное представление документа")),
                          QString());
}

// Adds a category under an id chosen by the database and returns that id, which the caller needs
// for the columns, the filters and the archive below it. The arguments are filled in by several
// arg calls in turn, so caption and sql must not contain markers such as %1: a later call would
// replace them.
int insertCategory(int parentId, const QString& caption, const QString& sql, int sortOrder, const QString& docType)
{
    // Opened as a query although it inserts, because "returning" delivers the new id as a result
    // row. The id is read before CloseQuery ends the result.
    QSqlQuery& q = OpenQuery(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str, image_index, "
                                            "sort_order, doc_type) values (%1, %2, %3, 0, %4, %5) returning doc_category_id")
                                 .arg(parentId)
                                 .arg(StepLiteral(caption), StepLiteral(sql))
                                 .arg(sortOrder)
                                 .arg(StepLiteral(docType)));
    q.next();
    const int id = q.value(0).toInt();
    CloseQuery();
    return id;
}

// Builds one select for both the working list and the archive, differing only in the keep status.
// docType is quoted by StepLiteral, while keepStatus is set between quotes as it stands and so
// must be a plain code like WORK.
QString keptDocumentsSql(const QString& docType, const char* keepStatus)
{
    // Both status tables have a column named description, hence the two aliases that the list
    // columns refer to. The joins are inner ones: a document whose status or keep status is
    // missing from its table is not listed.
    return QStringLiteral("select d.*, ds.description as doc_status_desc, dcs.description as keep_status_desc from "
                          "documents d, doc_status ds, doc_keep_status dcs where d.doc_type = %1 and d.keep_status = '%2' "
                          "and d.doc_status = ds.doc_status and d.keep_status = dcs.keep_status")
        .arg(StepLiteral(docType), QLatin1String(keepStatus));
}

// A category of one received document kind under a root category, with its
// archive below it; an earlier one of that caption goes first, with its
// children, so the tree holds it once.
void CreateDocTypeCategoryWithArchive(const QString& caption, const QString& parentCaption, const QString& docType)
{
    // Only a root category matches, so a nested category with the same caption is not taken for
    // the parent.
    QSqlQuery& q = OpenQuery(QStringLiteral("select doc_category_id from doc_categories where parent_category_id is null and "
                                            "caption = %1")
                                 .arg(StepLiteral(parentCaption)));
    // A missing root stops the step with an exception instead of creating a category that hangs
    // nowhere. The query is closed on this path as well, before the exception leaves the function.
    if (!q.next()) {
        CloseQuery();
        throw Exception(QStringLiteral("Категория \"%1\" не найдена.").arg(parentCaption));
    }
    const int parentId = q.value(0).toInt();
    CloseQuery();
    DeleteCaptionCategory(caption, parentCaption);

    // The id returned here is the key for everything that follows: its columns, its filters and
    // the archive, which hangs below this category and not directly below the root.
    const int id = insertCategory(parentId, caption, keptDocumentsSql(docType, "WORK"), 3, docType);
    AddListColumn(id, QStringLiteral("doc_num"), QStringLiteral("Вх. рег. №"), QStringLiteral("d.doc_num"));
    AddListColumn(id, QStringLiteral("doc_date"), QStringLiteral("Дата рег."), QStringLiteral("d.doc_date"));
    // The field name is the alias from the select, while the sort column names the source
    // ds.description; the keep status column follows the same pattern.
    AddListColumn(id, QStringLiteral("doc_status_desc"), QStringLiteral("Состояние"), QStringLiteral("ds.description"));
    AddListColumn(id, QStringLiteral("keep_status_desc"), QStringLiteral("Статус хранения"), QStringLiteral("dcs.description"));
    ReplaceFilters(id, {QStringLiteral("Date"), QStringLiteral("Status")});

    const int archiveId = insertCategory(id, QStringLiteral("Архив"), keptDocumentsSql(docType, "ARCHIVE"), 0, docType);
    // The archive takes over the column rows of the working list, which fits because both selects
    // return the same fields. It must run after the AddListColumn calls, or there would be nothing
    // to copy.
    ExecuteStatement(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column) "
                                    "select %1, field_name, column_name, sort_column from doc_list_columns  where "
                                    "doc_category_id = %2")
                         .arg(archiveId)
                         .arg(id));
    // The copy above covers doc_list_columns only, so the archive's filters are set separately.
    ReplaceFilters(archiveId, {QStringLiteral("Date"), QStringLiteral("Status")});
}

void addReceivedKindCategories()
{
    // Must equal the caption that version 25 gives category 34, otherwise the lookup throws.
    const QString parent = QStringLiteral("Документооборот с КВБ");
    CreateDocTypeCategoryWithArchive(QStringLiteral("Информационные письма"), parent, QStringLiteral("INFOLET"));
    CreateDocTypeCategoryWithArchive(QStringLiteral("Запросы на списки владельцев"), parent, QStringLiteral("OWNREQ"));
    CreateDocTypeCategoryWithArchive(QStringLiteral("Уведомления из реестров"), parent, QStringLiteral("UVED"));
}

// Registers the report type 5CBROTCH from the bottom up: print form 30, the order code, descriptor
// 100, then the XML template. Finally its documents are taken out of the general transit list, as
// addCentralBankTree gives them a tree of their own.
void registerRedemptionSheet()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (30)"), QString());
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) values ('5CBROTCH', %1, 0, 'TRANZIT')")
            .arg(StepLiteral("Отчет дилеру о денежных средствах от погашения/частичного погашения/купонных выплатах")),
        QStringLiteral("update order_codes set order_name=%1 where order_type_id='5CBROTCH'")
            .arg(StepLiteral("Отчет дилеру о денежных средствах от погашения/частичного погашения/купонных выплатах")));
    // For a descriptor 100 that already exists, the update text moves it to type 5CBROTCH. This
    // has to happen before the order code REDEMPT is deleted below, so that the descriptor does
    // not keep a deleted type.
    ExecuteInsertOrUpdate(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                         "print_form_id, editor_version, isactive) VALUES (100, '5CBROTCH', '', 18, 30, 1, %1)")
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)),
                          QStringLiteral("update order_descriptors set order_type_id='5CBROTCH' where order_desc_id=100"));
    ExecuteStatement(QStringLiteral("delete from order_codes where order_type_id='REDEMPT'"));
    // Activation is a statement of its own because the insert writes the descriptor as inactive
    // and the update branch does not touch the flag; this way a new and an existing row both end
    // up active.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive=%1 where order_desc_id=100")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)));
    UpsertXmlTemplate(QStringLiteral("redemption_sheet"), QString(), 1);
    SetOrderTypeXmlTemplate(QStringLiteral("redemption_sheet"), QStringLiteral("5CBROTCH"), 1);
    // Replaces the query version 25 stored for category 50 and adds the exclusion of 5CBROTCH. The
    // "<>" also leaves out a row whose order type is null.
    ExecuteStatement(QStringLiteral("update doc_categories set sql_str=%1 where doc_category_id=50")
                         .arg(StepLiteral(TransitListQuery() +
                                  QStringLiteral("where d.doc_type='TRANZIT' and t.is_current = 'Y' and d.keep_status = "
                                                 "'WORK' and od.order_type_id<>'5CBROTCH'"))));
}

// Removes earlier categories by caption, children before their root, and writes the tree again
// under the fixed ids 80, 81 and 82. Root and report category show the same working documents; the
// archive differs only in the keep status.
void addCentralBankTree()
{
    const QString root = QStringLiteral("Документооборот с ЦБ РФ");
    DeleteDocCategoryByCaptionInAnyModel(QStringLiteral("Отчет о погашении / выплате купона"), root);
    DeleteDocCategoryByCaptionInAnyModel(QStringLiteral("Архив"), root);
    DeleteDocCategoryByCaptionInAnyModel(root, QString());
    // Ends at the equals sign on purpose: each category appends its own quoted keep status.
    const QString ofType = QStringLiteral("od.order_type_id = '5CBROTCH' and t.is_current = 'Y' and d.keep_status = ");
    UpsertTransitCategory(80, 0, root, 40, ofType + QStringLiteral("'WORK'"));
    UpsertTransitCategory(81, 80, QStringLiteral("Отчет о погашении / выплате купона"), 0, ofType + QStringLiteral("'WORK'"));
    UpsertTransitCategory(82, 80, QStringLiteral("Архив"), 100, ofType + QStringLiteral("'ARCHIVE'"));
}

void tidyChecks()
{
    // Caps the period at the maximum: a period of 45 with a maximum of 30 becomes 30. Where the
    // maximum is null the comparison is not true and the period stays.
    ExecuteStatement(QStringLiteral("update order_codes set period=hde_max_period where period > hde_max_period"));
    // Descriptors up to and including 60 keep this check; only links of higher ones are removed.
    ExecuteStatement(QStringLiteral("delete from SQL_descriptors where sql_id='o17_01_chk3' and order_desc_id>60"));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (81, 82) and field_name='ACC_TYPE'"));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (80, 81) and field_name in ('RECV_NAME', "
                                    "'RECV_ORGAN', 'RECV_NUM', 'RECV_PART', 'RECV_DATE')"));
    // The report list of category 29, limited to the reports INV, ALK, ACN,
    // ALR, HLD, DCR and CCK, is written with the document list; the category
    // keeps its query until then.
}

const QString kNotWritten_v26 = QString::fromLatin1(kCatalogTextNotWritten);

// Stores the version 1 templates of the agreements under their names, through which they also
// include each other.
void addAgreementTemplates()
{
    // 2LISTRU_PA writes the outer pay_account element and includes 2LISTRU_PA_AID for the AcctID
    // inside it; 2LISTRU_BC and 2LISTRU_BC_AID work the same way for bank_corr. The inner name is
    // written out in the outer text, so renaming one means editing the other.
    const struct
    {
        const char* name;
        QString text;
    } templates[] = {
        {"HEADER", QStringLiteral("<header><#DOC_NUM tag=doc_num skip=TRUE><doc_date><#DOC_DATE tag=Dt type=DATE "
                                  "skip=TRUE></doc_date></header>")},
        {"BANK_PROP", kNotWritten_v26},
        {"2LISTRU_PA", QStringLiteral("<pay_account><#TEMPLATE name=2LISTRU_PA_AID node=AcctID relationship=CHILD "
                                      "prevfilter=TRUE></pay_account>")},
        {"2LISTRU_PA_AID", QStringLiteral("<AcctID><#pay_accoun tag=Id></AcctID>")},
        {"2LISTRU_BC", QStringLiteral("<bank_corr><#TEMPLATE name=2LISTRU_BC_AID node=AcctID relationship=CHILD "
                                      "prevfilter=TRUE></bank_corr>")},
        {"2LISTRU_BC_AID", QStringLiteral("<AcctID><#bank_corr tag=Id></AcctID>")},
    };
    for (const auto& t : templates)
        UpsertTemplateIfWritten(QString::fromLatin1(t.name), t.text, 1);
}

void addRegistryNoticeTypes()
{
    const struct
    {
        const char* type;
        const char* description;
        const char* nameTemplate;
    } fileTypes[] = {
        {"EXRPRST", "Уведомление об исполнении/неисполнении реестра поручений по денежным требованиям", "g:dd::m::n4:.dbf"},
        {"EXRPRSTP", "Пакет уведомлений об исполнении/неисполнении реестра", "g:dd::m::n4:.zip"},
    };
    // No update text is given, so a type already listed keeps its description and name template.
    for (const auto& f : fileTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (FILE_TYPE, DESCRIPTION, FILE_NAME_TEMPLATE) values (%1, %2, %3)")
                                  .arg(StepLiteral(f.type), StepLiteral(f.description), StepLiteral(f.nameTemplate)),
                              QString());
    // Adds only the document type; unlike the kinds in addReceivedKinds, it gets no counter and no
    // status rows in this step.
    addDocType("PRRSTR", "Реестр поручений по денежным требованиям");
}

// Gives ankets and persons the same additional fields, so that both tables can hold the same
// questionnaire data.
void widenQuestionnaires()
{
    // Each entry is a column name with its type and is put into the alter statement unchanged.
    const char* const columns[] = {"full_latin_name varchar(254)", "ogrn_code varchar(13)", "ogrn_date timestamp(3)",
                                   "cor_name varchar(254)",        "cor_inn varchar(12)",   "bank_city varchar(35)",
                                   "add_info varchar(150)"};
    for (const char* table : {"ankets", "persons"}) {
        // One statement per column, so that a failure on a column that already exists does not
        // hold up the remaining ones.
        for (const char* column : columns)
            ExecuteTolerant(QStringLiteral("alter table %1 add column %2").arg(QLatin1String(table), QLatin1String(column)));
        // The length change is not run tolerantly, so the column is looked up first and a table
        // without sector_c is passed over.
        if (ColumnExists(QString::fromLatin1(table), QStringLiteral("sector_c")))
            ChangeNVarCharColumnLength(QString::fromLatin1(table), QStringLiteral("sector_c"), 8, true);
    }
}

// Stores the XML templates of the account orders. The order templates carry version 2, the number
// registerAccountOrdersVersion2 asks for when it ties AF001, AF003, AF005 and AF090 to the new
// descriptors; BATCH has version 1.
void addAccountOrderTemplates()
{
    const struct
    {
        const char* name;
        int version;
        QString text;
    } templates[] = {
        {"BATCH", 1,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><Batch><Documents_amount>1</Documents_amount>"
                        "<Document DOC_ID=\"1\" version=\"%d\"><#TEMPLATE name=ORDER_HEADER>%s</Document></Batch>")},
        {"AA001", 2, kNotWritten_v26},
        {"AF001", 2, kNotWritten_v26},
        {"AF003", 2,
         QStringLiteral("<AF003><#depo_acc_c><#section_c tag=sec_c><#person_c tag=operator_c></AF003>"
                        "<#TEMPLATE name=ANKETS>")},
        {"AF005", 2, QStringLiteral("<AF005><#person_c><#change></AF005><#TEMPLATE name=ANKETS>")},
        {"AF090", 2, kNotWritten_v26},
    };
    for (const auto& t : templates)
        UpsertTemplateIfWritten(QString::fromLatin1(t.name), t.text, t.version);
}

// One new format of an account order: the descriptor to create, the one it is copied from, and
// what replaces the copied page, selects and print form.
const struct AccountOrderFormat_v26
{
    int desc;
    const char* orderType;
    const char* bodyTable;
    // The settings come from this descriptor. For order 05 it is 83, the second format registered
    // by version 23, which is why its page goes from 05_2 to 05_3 while the others go from _1 to
    // _2.
    int source;
    const char* oldPage;
    const char* newPage;
    // The select links that arrive with the copied settings and are deleted from the new
    // descriptor; xmlText and reportText take their place.
    const char* xmlLink;
    const char* reportLink;
    const char* xmlTemplate;
    int printForm;
    const char* xmlText;
    const char* reportText;
} kAccountOrders_v26[] = {
    {96, "01", "order01", 39, "01_1", "01_2", "xml01", "report01", "AF001", 31, "xml01_v2", "report01_v2"},
    {97, "03", "order03", 42, "03_1", "03_2", "xml03", "report03", "AF003", 32, "xml03_v2", "report03_v2"},
    {98, "05", "order05", 83, "05_2", "05_3", "xml05", "report05", "AF005", 33, "xml05_v2", "report05_v2"},
    {99, "90", "order90", 45, "90_1", "90_2", "xml90", "order90_rpt", "AF090", 34, "xml90_v2", "report90_v2"},
};

// Creates each descriptor as a copy of its source and then exchanges the parts that differ.
// Descriptor 98, for example, is copied from 83, its page 05_2 becomes 05_3, the links xml05 and
// report05 go, print form 33 is set, and xml05_v2 and report05_v2 are linked.
void registerAccountOrdersVersion2()
{
    // The literal is worked out from the column isactive, since its type can differ between
    // databases, as registerSecondFormat in version 23 shows with FALSE and 'N'.
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    for (const AccountOrderFormat_v26& f : kAccountOrders_v26) {
        // Print form 999 is provisional; the form from the table is set further down in the same
        // pass. The row is written as inactive, and no statement in this function sets the flag to
        // active.
        ExecuteInsertOrUpdate(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, "
                                             "template_id, print_form_id, editor_version, isactive) VALUES (%1, %2, %3, 1, "
                                             "999, 1, %4)")
                                  .arg(f.desc)
                                  .arg(StepLiteral(f.orderType), StepLiteral(f.bodyTable), inactive),
                              QString());
        // Must precede the rename and the delete below, because it is the copy that brings in the
        // old page and the old select links.
        CopyOrderDescriptorSettings(f.source, f.desc);
        RenameOrderPage(f.desc, QString::fromLatin1(f.oldPage), QString::fromLatin1(f.newPage));
        ExecuteStatement(QStringLiteral("delete from sql_descriptors where order_desc_id=%1 and sql_id in (%2, %3)")
                             .arg(f.desc)
                             .arg(StepLiteral(f.xmlLink), StepLiteral(f.reportLink)));
        SetDescriptorXmlTemplate(QString::fromLatin1(f.xmlTemplate), 2, f.desc);
        // The print form is listed in rpt_templates before the descriptor is pointed at it.
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(f.printForm), QString());
        ExecuteStatement(
            QStringLiteral("update order_descriptors set print_form_id=%1 where order_desc_id=%2").arg(f.printForm).arg(f.desc));
    }
    // The selects of the second format (the order's fields with its
    // questionnaire and section rows; the report adds the participant,
    // country, region and service-place names) are written with the forms.
    for (const AccountOrderFormat_v26& f : kAccountOrders_v26) {
        UpsertSqlText(QString::fromLatin1(f.xmlText), kNotWritten_v26);
        UpsertSqlText(QString::fromLatin1(f.reportText), kNotWritten_v26);
        // The new selects are linked in the XML and RPT roles, in place of the links deleted in
        // the first loop.
        AddSqlLink(f.desc, QString::fromLatin1(f.xmlText), QStringLiteral("XML"), 0);
        AddSqlLink(f.desc, QString::fromLatin1(f.reportText), QStringLiteral("RPT"), 0);
    }
    // order01_cpy2 gains the new questionnaire columns with its format's copy
    // text; the copies of orders 03 and 05 share it from now on.
    ExecuteStatement(QStringLiteral("update sql_descriptors set sql_id='order01_cpy2' where sql_id in ('order03_cpy2', 'order05_cpy2')"));
}

// Widens the exchange list of category 34 from orders and reports to the three received kinds, and
// shows the type of each document now that the list is mixed.
void listReceivedKindsInExchangeCategory()
{
    // Apart from the longer type list, the query differs from that of version 25 by the join to
    // doc_types. As a left join it keeps a document whose type is not listed there, with an empty
    // type name.
    ExecuteStatement(QStringLiteral("update doc_categories set sql_str=%1 where doc_category_id=34")
                         .arg(StepLiteral(QStringLiteral(
                             "select d.*, ds.description, dt.description as doc_type_str from (((documents as d left join "
                             "reports as r on r.doc_id = d.doc_id) left join orders as o on o.doc_id = d.doc_id) left join "
                             "doc_status as ds on ds.doc_status = d.doc_status) left join doc_types as dt on dt.doc_type = "
                             "d.doc_type where d.keep_status = 'WORK' and d.doc_type in ('ORDER', 'REPORT', 'INFOLET', "
                             "'OWNREQ', 'UVED')"))));
    // Shows the alias doc_type_str, which only the query just stored returns, and sorts by its
    // source column dt.description.
    AddListColumn(34, QStringLiteral("doc_type_str"), QStringLiteral("Тип документа"), QStringLiteral("dt.description"));
}

} // namespace

// The order of the calls matters in places: received kinds are registered before their categories,
// the redemption report before its tree, and the version 2 templates before the descriptors that
// use them.
ZELT_VERSION_STEP(26)
{
    SetSchemaVersion(QStringLiteral("26"), true);
    ExecuteTolerant(QStringLiteral("alter table xml_templates add column sql_id varchar(12)"));
    ExecuteTolerant(QStringLiteral("alter table order_sec add column certificate varchar(30)"));
    AddSystemTransform(99, QStringLiteral("Платежное поручение РП Браск"), QStringLiteral("rp_brask.xsl"), QStringLiteral("dat"),
                       QStringLiteral("Y"), QStringLiteral("transforms/RP_BRASK"));
    AddSystemTransform(98, QStringLiteral("Поручение ДКК"), QStringLiteral("dcc.xsl"), QStringLiteral("xml"), QStringLiteral("N"),
                       QStringLiteral("transforms/dcc"));
    addReceivedKinds();
    // Needs the root category version 25 creates; without it the exception ends the step here and
    // the calls below are not reached.
    addReceivedKindCategories();
    registerRedemptionSheet();
    addCentralBankTree();
    tidyChecks();
    addAgreementTemplates();
    addRegistryNoticeTypes();
    widenQuestionnaires();
    addAccountOrderTemplates();
    registerAccountOrdersVersion2();
    listReceivedKindsInExchangeCategory();
}
