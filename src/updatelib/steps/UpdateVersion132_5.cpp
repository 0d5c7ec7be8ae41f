// Version 132.5: tax disclosure. Received disclosure reports get their further
// fields; notifications, the orders 65/2 (registration or change of the tax
// disclosure for depositary receipts) with their rows and related messages
// get their tables, document type, schema and categories.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/StepSupport.h"

// Registers order 65/2 from its parts upward: the document type TAX_DISC and schema 21 first, then
// the order code, then descriptor 214, and last the template, pages, print form and rights that
// hang on that descriptor. Descriptor 214 is created with 21, the number of the schema row written
// before it. Most rows are given as an insert together with a matching update, so a database that
// already holds the row ends up with the new texts too.
ZELT_VERSION_STEP(132, 5)
{
    SetSchemaVersion(QStringLiteral("132.5"), true);
    RunStepScript(QStringLiteral("v132/UPDATE_3700.sql"));

    const QString description = StepLiteral("Уведомление по налоговому раскрытию");
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into doc_types(Doc_Type, Description, Filtered) values('TAX_DISC', %1, 1) ").arg(description),
        QStringLiteral("update doc_types set Description = %1, Filtered = 1 where Doc_Type = 'TAX_DISC' ").arg(description));
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (21, 'KVB', '1.0')"),
                          QStringLiteral("update XML_Schemas set schema_type = 'KVB', version = '1.0' where xml_schema_id = 21"));
    AnnouncePrintForm(152);

    RefreshDocCategoriesFromCatalog({"kvbCorpTaxDisclosure", "kvbCorpTaxDisclosureNotifications", "kvbCorpTaxOrders",
                                     "kvbCorpTaxDisclosureReports"});

    const QString name = StepLiteral("Регистрация/изменение налогового раскрытия по ДР");
    // The update sets only order_name, so a 65/2 row that already exists keeps its own period, its
    // limits (1 and 90 in a new row) and its in_use value.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values ('65/2', %1, 1, 'ORDER', 1, 90, 'Y')")
                              .arg(name),
                          QStringLiteral("update order_codes set order_name = %1 where order_type_id = '65/2'").arg(name));
    AddOrderDescriptorRow(214, QStringLiteral("65/2"), QStringLiteral("tax_orders"), 0, true, 21);
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('GF652', 'doc_unloader', 1, '1')"),
                          QStringLiteral("update xml_templates set xml_template = 'doc_unloader' where xml_template_name = "
                                         "'GF652' and xml_version = '1'"));
    // Finds the template by name and xml_version, the same pair the statement above uses as its
    // key, so the two must be changed together.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("GF652"), QStringLiteral("1"), 214);
    DeleteOrderDescriptorSettings(214);
    const std::pair<const char*, int> pages[] = {
        {"GF652RegForm", 0}, {"GF652_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};
    // The quotes around %1 stand in the SQL because page is a bare name, while the StepLiteral
    // texts above go in without them. The entry {"reports", 2} gives values(214, 'reports', 2).
    for (const auto& [page, number] : pages)
        InsertOrKeep(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values(214, '%1', %2)")
                         .arg(QString::fromLatin1(page))
                         .arg(number));
    LinkPrintForm(214, 152, QStringLiteral("Y"));
    AddDocTypeCode(QStringLiteral("ORDER"), QStringLiteral("65/2"));
    AddDocCategoryByCode(QStringLiteral("kvbCorpTaxOrders"));
    // Joins the code and the category, so both are added first.
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbCorpTaxOrders"), QStringLiteral("ORDER"), QStringLiteral("65/2"));
    GrantDocTypeCodeToGroups(QStringLiteral("ORDER"), QStringLiteral("65/2"), StandardRightsGroups());
}
