// Version 115: the transit document of the Federal Treasury's deposit-account
// extracts (code 4FKOTCH, descriptor 605) with its form, pages, rights and
// category.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

// Builds one document type from the bottom up: schema, print form and order code, then the
// descriptor that refers to them, then its template, views, rights and category. Most statements
// keep or update a row that is already there, or test for it first. The later part works through
// the code reference row, whose rec_id ties the document to its category.
ZELT_VERSION_STEP(115)
{
    SetSchemaVersion(QStringLiteral("115"), true);
    InsertOrKeep(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type) values (31, 'KVB')"));
    AnnouncePrintForm(110);
    InsertOrKeep(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                "hde_max_period, in_use) values ('4FKOTCH', %1, 0, 'TRANZIT', 0, 0, 'Y')")
                     .arg(StepLiteral("Выписка по депозитным счетам Федерального казначейства")));
    // Both template columns start at -1, and the update sets them back to -1 on an existing row.
    // The XML template is therefore bound further down, after this statement; binding it earlier
    // would be undone here.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, editor_version, "
                       "isactive, xml_template_id, body_table, xml_schema_id) values (605, '4FKOTCH', -1, 110, 1, 'Y', -1, '', 31)"),
        QStringLiteral("update order_descriptors set order_type_id = '4FKOTCH', template_id = -1, print_form_id = 110, "
                       "editor_version = 1, isactive = 'Y', xml_template_id = -1, body_table = '', xml_schema_id = 31 "
                       "where order_desc_id = 605"));
    LinkPrintForm(605, 110, QStringLiteral("Y"));
    // The template text is the four-letter string 'null', not an SQL null.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                                "values ('SPCEX_DOC', 'null', 1, '2.0')"));
    // Moves a row stored earlier under XML version '1' to '2.0'. The binding below searches by
    // '2.0' and would not match such a row otherwise.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = '2.0' where xml_template_name = 'SPCEX_DOC' "
                                    "and xml_template_version = 1 and xml_version = '1'"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("SPCEX_DOC"), QStringLiteral("2.0"), 605);
    // The third argument numbers the three views from 0 to 2.
    AddOrderViewRow(605, QStringLiteral("trz_FKextract"), 0, -1);
    AddOrderViewRow(605, QStringLiteral("history"), 1, -1);
    AddOrderViewRow(605, QStringLiteral("trzfiles"), 2, -1);
    // The reference has no name column before version 121.
    ExecuteStatement(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) select 'TRANZIT', '4FKOTCH' "
                                    "where not exists (select 1 from doc_type_code_reference where doc_type = 'TRANZIT' "
                                    "and order_type_id = '4FKOTCH')"));
    // Comes after the reference row for this document type and code has been ensured.
    GrantDocTypeCodeToGroups(QStringLiteral("TRANZIT"), QStringLiteral("4FKOTCH"), StandardRightsGroups());
    RefreshDocCategoryFromCatalog(QStringLiteral("edoExtractsForFK"));
    // The join has no condition between the two tables; the filters narrow each side to the wanted
    // row, giving one pair. If the reference row or the category is missing, nothing is inserted,
    // which is why both are prepared above. The not exists test keeps an existing link from being
    // doubled.
    InsertOrKeep(QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) "
                                "select c.doc_category_id, r.rec_id from doc_type_code_reference r, doc_categories c "
                                "where r.doc_type = 'TRANZIT' and r.order_type_id = '4FKOTCH' and c.code = 'edoExtractsForFK' "
                                "and not exists (select 1 from doc_category_doc_type_codes l where "
                                "l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)"));
    RefreshDocCategoryFromCatalog(QStringLiteral("EDODocFlow"));
}
