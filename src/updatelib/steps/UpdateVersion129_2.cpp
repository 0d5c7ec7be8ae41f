// Version 129.2: information requests get print templates of their own (a
// second template per descriptor) and the print form 135 in place of their
// former ones.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RequestPrintTemplates.h"

namespace {

// Replaces the print side of six descriptors: their former print forms are switched off, and print
// form 135 and an X_P text with its own template come in. The step prepares column and print form
// first, then deactivates old links, then stores a shared template just before linking the
// descriptors that name it. The helper writes the SQL link, template binding and print form link
// for one descriptor.
void linkPrintTemplate(int desc, const char* sqlId, const char* templateName, const char* version)
{
    InsertOrKeep(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, '%2', "
                                "'X_P', 0)")
                     .arg(desc)
                     .arg(QLatin1String(sqlId)));
    SetDescriptorXmlPrintTemplate(QLatin1String(templateName), QLatin1String(version), desc);
    LinkPrintForm(desc, 135, QStringLiteral("Y"));
}

} // namespace

ZELT_VERSION_STEP(129, 2)
{
    SetSchemaVersion(QStringLiteral("129.2"), true);
    RenameRequest42Format5Template();

    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("copy4C_3"));
    AddColumn(QStringLiteral("order_descriptors"), QStringLiteral("xml_print_template_id integer null"));
    AnnouncePrintForm(135);

    // The first six arguments fill the descriptor list, the last four (103, 117, 133, 118) the
    // print forms. Rows stay in the table with isactive 'N'; form 135 is not listed.
    ExecuteStatementFmt(QStringLiteral("update\r\n  rpt_rel_od\r\nset\r\n  isactive = 'N'\r\nwhere\r\n  order_desc_id in (%d, "
                                       "%d, %d, %d, %d, %d)\r\n  and print_form_id in (%d, %d, %d, %d)\r\n  and isactive = 'Y'"),
                        {514, 515, 531, 344, 345, 517, 103, 117, 133, 118});

    StoreRequest40PrintTemplate();
    for (int desc : {514, 515, 531, 344, 345})
        linkPrintTemplate(desc, "xml_prn_40_5", "IF444_print_5", "5");
    StoreRequest4CPrintTemplate();
    linkPrintTemplate(517, "xml_prn_4C_3", "IF04C_print_3", "3");
}
