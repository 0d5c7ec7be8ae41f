// Version 149: additional parameters of orders 35, 36 and 37 (their tables) and
// format 12 of the three orders, each a new descriptor stored inactive while the
// order type itself is put in use.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"

#include "core/data/SqlDialect.h"

namespace {

struct Format12
{
    int desc;
    const char* orderType;
    const char* bodyTable;
    const char* editor;
    const char* xmlSql;
    const char* copySql;
    const char* printSql;
    const char* xmlTemplate;
    const char* printTemplate;
    int printForm;
    int oldDesc;
    int oldPrintForm;
};

const Format12 kFormats[] = {
    {422, "35", "order35", "35_11", "xml35_v12", "copy35_v12", "report35_v12", "MF035", "MF035_print_3", 267, 187, 140},
    {423, "36", "order36", "36_13", "xml36_v13", "copy36_v13", "report36_v13", "MF036", "MF036_print_3", 267, 260, 115},
    {424, "37", "order35", "37_11", "xml35_v12", "copy35_v12", "report35_v12", "MF035", "MF035_print_3", 267, 259, 0},
};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

void registerFormat12(const Format12& f)
{
    InsertInactiveDescriptor(f.desc, latin(f.orderType), latin(f.bodyTable));
    DeleteOrderDescriptorSettings(f.desc);
    AddStandardOrderViews(f.desc, latin(f.editor));
    for (const char* sql : {f.xmlSql, f.copySql, f.printSql})
        UpdateDocSqlFromCatalogOrMarker(latin(sql));
    AnnouncePrintForm(f.printForm);
    UpdateCatalogTemplateOrMarker(latin(f.xmlTemplate), 12);
    UpdateCatalogTemplateOrMarker(latin(f.printTemplate), 12);
    LinkSqlUnlessPresent(f.desc, latin(f.xmlSql), QStringLiteral("XML"), 0);
    LinkSqlUnlessPresent(f.desc, latin(f.copySql), QStringLiteral("CPY"), 0);
    LinkSqlUnlessPresent(f.desc, latin(f.printSql), QStringLiteral("X_P"), 0);
    SetDescriptorXmlTemplateByXmlVersion(latin(f.xmlTemplate), QStringLiteral("12"), f.desc);
    SetDescriptorXmlPrintTemplate(latin(f.printTemplate), QStringLiteral("12"), f.desc);
    LinkPrintForm(f.desc, 195, QStringLiteral("Y"));
    LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // The previous format's link is switched off; a link that names no print
    // form (0) matches no row and changes nothing.
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %1 and print_form_id = %2 "
                                    "and isactive = 'Y'")
                         .arg(f.oldDesc)
                         .arg(f.oldPrintForm));
    ExecuteStatementFmt(QStringLiteral("update order_codes set in_use = '%s' where order_type_id = '%s'"),
                        {QStringLiteral("Y"), SQLEscape(latin(f.orderType))});
}

} // namespace

ZELT_VERSION_STEP(149)
{
    SetSchemaVersion(QStringLiteral("149"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v149/UPDATE_Z5631.sql")));
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFORMS"), 1);
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFO"), 1);
    for (const Format12& f : kFormats)
        registerFormat12(f);
}
