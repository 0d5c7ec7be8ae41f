/*
 * Runs the script of the format, announces its print form and fetches its catalog texts and
 * templates, then sets up five descriptors in one loop. The loop clears each descriptor's settings
 * before it writes them, so a repeated run rebuilds them instead of adding to them.
 */
#include "updatelib/steps/ObligationOrderFormat5.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"

void RegisterObligationOrdersFormat5()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v141/UPDATE_Z4184_4895.sql")));
    AnnouncePrintForm(258);
    for (const char* sqlId : {"xml18_5", "copy18_5", "report18_5"})
        CatalogSqlText(QLatin1String(sqlId));
    // Version 7 here must match the "7" used in the two template bindings of the loop.
    for (const char* name : {"SECURITY18", "MF018_print_3", "MF018"})
        CatalogXmlTemplate(QLatin1String(name), 7);
    // 18/4 and 18/5 share the editor 18_5; the other three types have their own.
    const struct
    {
        int desc;
        const char* orderType;
        const char* editor;
    } formats[] = {{262, "18/4", "18_5"}, {263, "18/5", "18_5"}, {264, "18/54", "1854_3"}, {265, "18/Z", "18z_3"},
                   {266, "18/Y", "18y_2"}};
    for (const auto& f : formats) {
        AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order18"), 0, false);
        ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = %1 and print_form_id = 253").arg(f.desc));
        ActivatePrintFormLink(f.desc, 195);
        ActivatePrintFormLink(f.desc, 258);
        // Must stay ahead of the views and statement links below, which it would otherwise wipe
        // out.
        DeleteOrderDescriptorSettings(f.desc);
        AddStandardOrderViews(f.desc, QLatin1String(f.editor));
        InsertSqlLink(f.desc, QStringLiteral("xml18_5"), QStringLiteral("XML"), 0);
        InsertSqlLink(f.desc, QStringLiteral("copy18_5"), QStringLiteral("CPY"), 0);
        InsertSqlLink(f.desc, QStringLiteral("report18_5"), QStringLiteral("X_P"), 0);
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("7"), f.desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF018_print_3"), QStringLiteral("7"), f.desc);
    }
}
