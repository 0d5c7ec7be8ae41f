// Version 92: format 7 of order 36 (descriptor 347, the field notif_reg) and
// the status ACCEPTANCED of transit documents.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

// Derives descriptor 347 from descriptor 330: the column and print form come first, then the
// descriptor row, then copies of the checks, views and SQL links in which the format 6 ids give
// way to format 7 ids. The dictionary, status and category statements at the end do not depend on
// that chain.
ZELT_VERSION_STEP(92)
{
    SetSchemaVersion(QStringLiteral("92"), true);
    RunCheckProcedureScript();

    AddColumn(QStringLiteral("order36"), QStringLiteral("notif_reg varchar(10)"));
    AnnouncePrintForm(85);
    InsertInactiveDescriptor(347, QStringLiteral("36"), QStringLiteral("order36"));
    LinkPrintForm(347, 85, QStringLiteral("Y"));
    // Settings of 347 are removed before those of 330 are copied in, so a repeated run starts from
    // the same state.
    DeleteOrderDescriptorSettings(347);
    CopyOrderAndSecChecks(330, 347);
    CopyOrderViewsWithEditor(330, 347, QStringLiteral("36_6"), QStringLiteral("36_7"));

    StoreXmlTemplateIfWritten(QStringLiteral("MF036"), 7, QStringLiteral("7"), NotWrittenText());
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF036"), QStringLiteral("7"), 347);
    // The three ids are stored before the link copies below refer to them: where 330 uses
    // xml36_v6, 347 is to use xml36_v7.
    for (const char* id : {"xml36_v7", "report36_7", "copy36_7"})
        StoreSqlText(QString::fromLatin1(id), NotWrittenText());
    CopySqlLinksWithId(330, 347, QStringLiteral("XML"), QStringLiteral("xml36_v6"), QStringLiteral("xml36_v7"));
    CopySqlLinksWithId(330, 347, QStringLiteral("RPT"), QStringLiteral("report36_6"), QStringLiteral("report36_7"));
    CopySqlLinksWithId(330, 347, QStringLiteral("CPY"), QStringLiteral("copy36_6"), QStringLiteral("copy36_7"));

    // Deleting first leaves one row after a repeated run instead of two. It takes out every value
    // of this field, not just '1', while other fields of the group order36 stay.
    ExecuteStatement(QStringLiteral("delete from display_values where group_id = 'order36' and field_name = 'notif_reg'"));
    ExecuteStatement(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value, in_use) "
                                    "values ('order36', 'notif_reg', '1', %1, 'Y')")
                         .arg(StepLiteral("Из реестра")));

    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('ACCEPTANCED', %1, 1)")
                     .arg(StepLiteral("Акцептовано")));
    // Ties the status inserted just above to the type TRANZIT, so both statements must spell the
    // code the same way.
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('TRANZIT', 'ACCEPTANCED')"));
    InsertOrKeep(QStringLiteral("insert into dd_rel_types (relation_type, description) values ('ACPT_TRZ', %1)")
                     .arg(StepLiteral("Аферта - акцепт аферты для нетипизированного транзита")));

    SetCategorySqlFromCatalog(QStringLiteral("Исходящие документы"), QStringLiteral("Нетипизированные документы"));
    SetCategorySqlFromCatalog(QStringLiteral("Входящие документы"), QStringLiteral("Нетипизированные документы"));
}
