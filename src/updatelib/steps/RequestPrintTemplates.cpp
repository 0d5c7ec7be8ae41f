/*
 * Renames one generation template and stores two print templates again together with their print
 * texts. The three functions share no state and don't depend on each other's order.
 */
#include "updatelib/steps/RequestPrintTemplates.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/RegistrationPatterns.h"

void RenameRequest42Format5Template()
{
    // The placeholders count from zero: %0 is the new name, %1 the old one and %2 the descriptor
    // id. Because the old name is part of the condition, a second run finds no row to change.
    ExecuteStatementFmt(QStringLiteral("update\r\n  xml_templates\r\nset\r\n  xml_template_name = '%0:s'\r\nfrom\r\n"
                                       "  order_descriptors\r\nwhere\r\n  xml_templates.xml_template_name = '%1:s'\r\n"
                                       "  and order_descriptors.order_desc_id = %2:d\r\n"
                                       "  and order_descriptors.xml_template_id = xml_templates.xml_template_id"),
                        {QStringLiteral("IF444_42_5"), QStringLiteral("XML_IF444"), 531});
}

// Refreshes the print text and the template in turn. The version is passed twice, as the number 5
// and as the string "5", and both must be changed together.
void StoreRequest40PrintTemplate()
{
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml_prn_40_5"));
    StoreXmlTemplate(QStringLiteral("IF444_print_5"), LoadScriptResource(QStringLiteral("steps/v129/IF444_print_5.xml")),
                     5, QStringLiteral("5"));
}

// Follows the same two steps as StoreRequest40PrintTemplate, with version 3 in both forms.
void StoreRequest4CPrintTemplate()
{
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml_prn_4C_3"));
    StoreXmlTemplate(QStringLiteral("IF04C_print_3"), LoadScriptResource(QStringLiteral("steps/v129/IF04C_print_3.xml")),
                     3, QStringLiteral("3"));
}
