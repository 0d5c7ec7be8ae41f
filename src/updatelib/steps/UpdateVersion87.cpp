// Version 87: the schema probes that the update scripts call, and the owner
// list a registrar sends as a transit document (order type 4RESTR08,
// descriptor 335) with its body table, template, print forms and pages.
#include "updatelib/VersionStep.h"

#include "CheckProcedures.h"
#include "StepSupport.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The rows this step inserts itself all go through here, so how an insert is executed is decided
// in one place.
void insertOrKeep_v87(const QString& sql)
{
    ExecuteInsertOrUpdate(sql, QString());
}

} // namespace

// Rows are written from the top down: descriptor 335 first, then document versions 56 and 57 that
// name it, then the print forms and pages that carry both numbers. A row that refers to another
// one belongs after it.
ZELT_VERSION_STEP(87)
{
    SetSchemaVersion(QStringLiteral("87"), true);
    RunCheckProcedureScript();
    RunUpdateScript(QStringLiteral("UPDATE_1232"));
    SetOrderDescriptorActive(149, false);

    insertOrKeep_v87(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (335, "
                                "'4RESTR08', -1, null, 1, 'Y', -1, 'pg_register_of_shareholders', null)"));
    insertOrKeep_v87(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (56, 335, 6)"));
    insertOrKeep_v87(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (57, 335, 7)"));
    insertOrKeep_v87(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                                "values ('REGISTER_OF_SHAREHOLDERS', 'doc_unloader', 3, '3')"));
    // Descriptor 335 was inserted with xml_template_id -1, and the template insert names no id, so
    // the two are joined by the template's name and its xml_version '3'. Both inserts have to come
    // first.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("3"), 335);

    insertOrKeep_v87(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                "values (335, 57, 'Y', 56)"));
    insertOrKeep_v87(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                "values (335, 66, 'Y', 57)"));
    const char* pages[][2] = {{"trz_stnd", "0"}, {"pg_RegisterOfShareholders", "3"}, {"history", "6"}, {"trzfiles", "9"}};
    // Two versions by four pages give eight rows. For version 56 and the history page the values
    // become (335, 'history', 6, 56): the first arg call fills %1 and %2 together, the second
    // fills %3.
    for (int docVersion : {56, 57})
        for (const auto& p : pages)
            insertOrKeep_v87(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                        "values (335, %1, %2, %3)")
                             .arg(StepLiteral(p[0]), QLatin1String(p[1]))
                             .arg(docVersion));
}
