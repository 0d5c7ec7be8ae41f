// Version 104.2: the registrar categories' list queries, the pages of the
// processing-status message under the second registrar format, and the first
// registrar format made inactive.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Records version 104.2, then rewrites catalog category queries and adjusts page and schema rows.
// The category calls run from the top down: the root caption has no parent, the registrar caption
// names the root, and the two folders name the registrar. The remaining statements work on fixed
// ids, apart from the schema update, which goes by version name.
QString u_v104_2(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

ZELT_VERSION_STEP(104, 2)
{
    SetSchemaVersion(QStringLiteral("104.2"), true);
    const QString root = u_v104_2("Документооборот с участниками ЭДО КВБ");
    const QString registrar = u_v104_2("Марвет. Документооборот регистратора");
    WriteCatalogCategorySqlWhereFound(root, QString());
    WriteCatalogCategorySqlWhereFound(registrar, root);
    WriteCatalogCategorySqlWhereFound(u_v104_2("Распоряжения"), registrar);
    WriteCatalogCategorySqlWhereFound(u_v104_2("Отчеты"), registrar);
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 335 and doc_version_id = 157 "));
    // Pages of descriptor 411 are copied from its document versions with schema 16 to version 157.
    // Distinct merges equal pages coming from several such versions, and an editor already present
    // under 157 is skipped, so a repeated run adds nothing.
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select distinct ov.order_desc_id, ov.editor_uid, ov.page_number, 157 from order_views ov "
                                    "join doc_versions dv on dv.order_desc_id = ov.order_desc_id and dv.doc_version_id = "
                                    "ov.doc_version_id where ov.order_desc_id = 411 and dv.xml_schema_id = 16 and not exists "
                                    "(select 1 from order_views t where t.order_desc_id = 411 and t.doc_version_id = 157 and "
                                    "t.editor_uid = ov.editor_uid)"));
    ExecuteStatement(QStringLiteral("update xml_schemas set isactive = %1 where version = 'FCDR_2012_01' ")
                         .arg(FlagLiteral(QStringLiteral("xml_schemas"), QStringLiteral("isactive"), false)));
}
