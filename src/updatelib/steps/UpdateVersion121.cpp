// Version 121: the order 18/Y (substitution of collateral without selection),
// the owner lists that registrars send in two parts, the traders' rights, and
// the document-type codes, rights and category links of the orders and reports
// of version 120.
#include "updatelib/VersionStep.h"

#include "updatelib/steps/Order18ServiceTexts.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitDocumentRegistration.h"

#include <QStringList>

#include <utility>

namespace {

// Registers the order under descriptor 512. The rows that describe it come first, then its pages
// and category, then the XML templates, and last the queries that are linked to the descriptor.
void substitutionWithoutSelection()
{
    // The obligation reference of a securities line, unless the line has it
    // under its later name.
    if (!ColumnExists(QStringLiteral("order_sec"), QStringLiteral("exposure_num")) &&
        !ColumnExists(QStringLiteral("order_sec"), QStringLiteral("sec_exposure_num")))
        AddNVarCharColumn(QStringLiteral("order_sec"), QStringLiteral("exposure_num"), 16);
    // Nullable, so that rows already in the table stay valid without a name.
    AddColumn(QStringLiteral("doc_type_code_reference"), QStringLiteral("name varchar(200) null"));

    // The order goes in switched off: in_use is 'N' here, and the descriptor below gets the false
    // value for isactive.
    InsertOrKeep(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                "hde_max_period, in_use) values ('18/Y', %1, 1, 'ORDER', 1, 90, 'N')")
                     .arg(StepLiteral("Замена обеспечения без подбора")));
    // The descriptor starts with xml_template_id -1. The binding to format 2 of MF018 follows
    // further down, once that template is stored. The isactive value is asked for by table and
    // column and not written as a fixed literal.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values "
                                "(512, '18/Y', -1, null, 1, %1, -1, 'order18', null)")
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    // The insert serves a database without print form 94 and the update one that has it. Either
    // way version_cr ends up as '11'.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (94, '11')"),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = 94"));
    LinkPrintForm(512, 94, QStringLiteral("Y"));
    // Clearing comes before the pages and the query links are written. Moved below them, it could
    // take the new settings away with the old.
    DeleteOrderDescriptorSettings(512);
    AddStandardPages(512, QStringLiteral("18Y_1"));

    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("18/Y"), QStringLiteral("kvbOrders"));

    StoreXmlTemplate(QStringLiteral("MF018"),
                     QStringLiteral("<MF018><#deponent_c><#con_code><#obligation_type><#TEMPLATE name=SECURITIES18 "
                                    "node=securities relationship=child><#add_info></MF018>"),
                     2, QStringLiteral("2"));
    // Finds the template by its format text, so MF018 has to be stored with the text "2" before
    // this call.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("2"), 512);
    StoreXmlTemplate(QStringLiteral("SECURITY18"),
                     QStringLiteral("<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity "
                                    "tag=security_q type=NUMBER_BCD><#depo_acc_c tag=dep_acc_c><#section_code tag=sec_c>"
                                    "<#sec_exposure_num tag=exposure_num></security>"),
                     2, QStringLiteral("2"));
    // Both conditions are needed: without the one on the version, other formats of SECURITY18
    // would lose their sql_id too.
    ExecuteStatement(QStringLiteral("update xml_templates set sql_id = null where xml_template_name = 'SECURITY18' and "
                                    "xml_template_version = 2"));

    StoreSqlTextAndInsertLink(512, QStringLiteral("XML18Y_v1"), QStringLiteral("XML"), Order18YXmlSql());
    StoreSqlTextAndInsertLink(512, QStringLiteral("report18y_1"), QStringLiteral("RPT"), Order18YReportSql());
    // The %s and %d marks stay in the stored text and are filled when the query is used, in this
    // order: target table, new document id, source table, source document id. With order18, 7,
    // order18 and 5, the row of document 5 is copied as document 7. A column of the body table
    // that is not named in both lists is not carried over to the copy.
    StoreSqlTextAndInsertLink(
        512, QStringLiteral("copy18y_1"), QStringLiteral("CPY"),
        QStringLiteral("INSERT into %s (DOC_ID, deponent_c, dep_acc_c, con_code, obligation_type, sctr_ref, "
                       "add_info )(select %d as DOC_ID, deponent_c, dep_acc_c, con_code, obligation_type, "
                       "sctr_ref, add_info from %s where DOC_ID=%d)"));
}

// Each kind is registered and given its pages first. The document-type codes of both kinds are
// then gathered into one batch and run together.
void ownerListsInTwoParts()
{
    const TransitDocumentKind kinds[] = {
        {"4RESTR47", "Список владельцев – заголовок", 609, "REGISTER_OF_SHAREHOLDERS_HEADER", 236},
        {"4RESTR48", "Список владельцев – содержание", 610, "REGISTER_OF_SHAREHOLDERS_LIST", 237},
    };
    for (const TransitDocumentKind& kind : kinds) {
        RegisterTransitDocumentKind(kind);
        // The page rows below are plain inserts with no handling of an existing row, so the
        // descriptor's earlier settings are cleared first.
        DeleteOrderDescriptorSettings(kind.orderDescId);
        // Every page row also carries the document version of its kind. For 4RESTR47 the rows are
        // (609, 'trz_stnd', 0, 236), (609, 'history', 1, 236) and (609, 'trzfiles', 2, 236).
        const std::pair<const char*, int> pages[] = {{"trz_stnd", 0}, {"history", 1}, {"trzfiles", 2}};
        for (const auto& [uid, number] : pages)
            ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, "
                                            "doc_version_id) values (%1, %2, %3, %4)")
                                 .arg(kind.orderDescId)
                                 .arg(StepLiteral(uid))
                                 .arg(number)
                                 .arg(kind.docVersionId));
    }
    // The registrar categories carry the product's name in their codes.
    const QStringList categories = {QStringLiteral("EDODocFlow"), QStringLiteral("edoMarvetRegDocFlow"),
                                    QStringLiteral("edoMarvetRegInstructions")};
    // The categories are refreshed before the batch runs, because the batch links the new codes to
    // them.
    RefreshDocCategoriesFromCatalog(categories);
    // The two kinds and three categories give two codes, six links and two grants. A category
    // added to the list above is refreshed and linked without any change here.
    TDocTypeCodeBatch codes;
    for (const TransitDocumentKind& kind : kinds) {
        const QString type = QString::fromLatin1(kind.orderTypeId);
        codes.AddCode(QStringLiteral("TRANZIT"), type);
        for (const QString& category : categories)
            codes.Link(category, QStringLiteral("TRANZIT"), type);
        codes.Grant(QStringLiteral("TRANZIT"), type, StandardRightsGroups());
    }
    codes.Run();
    // The document-type categories are a table of their own.
    for (const TransitDocumentKind& kind : kinds)
        AddPogDocTypeCategory(QString::fromLatin1(kind.orderTypeId));
}

// Covers two orders and two reports. Codes and grants are gathered in the first loop and the
// category links in the second, and one run at the end handles them together.
void codesOfVersion120()
{
    const std::pair<const char*, const char*> codes[] = {
        {"ORDER", "18/MARK"}, {"ORDER", "18/PAR"}, {"REPORT", "MS18M"}, {"REPORT", "MS18P"}};
    TDocTypeCodeBatch batch;
    for (const auto& [docType, type] : codes) {
        batch.AddCode(QString::fromLatin1(docType), QString::fromLatin1(type));
        batch.Grant(QString::fromLatin1(docType), QString::fromLatin1(type), StandardRightsGroups());
    }
    // The category follows from the document type: 18/MARK goes to kvbOrders and MS18M to
    // kvbReports. Any type other than ORDER falls to kvbReports, so a pair with a third document
    // type would need a case of its own.
    for (const auto& [docType, type] : codes)
        batch.Link(QString::fromLatin1(docType) == QLatin1String("ORDER") ? QStringLiteral("kvbOrders")
                                                                          : QStringLiteral("kvbReports"),
                   QString::fromLatin1(docType), QString::fromLatin1(type));
    batch.Run();
}

} // namespace

ZELT_VERSION_STEP(121)
{
    SetSchemaVersion(QStringLiteral("121"), true);
    substitutionWithoutSelection();
    ownerListsInTwoParts();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v121/UPDATE_2868.sql")));
    codesOfVersion120();
}
