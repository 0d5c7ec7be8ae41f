// Version 143: the ICSD pool fields of orders 19 and 16, and new formats of
// orders 19/0, 19/1, 19/4, 19/5, 16, 16/1, 16/2 and 16/3.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"

namespace {

// Called for order19 and order10, so both tables get the same five columns with the same lengths.
// A column added to this list reaches both.
void addPoolColumns(const QString& table)
{
    const struct
    {
        const char* column;
        int length;
    } columns[] = {{"pool_reference", 16}, {"pool_type", 3}, {"pool_order_num", 3}, {"pool_order_count", 3}, {"priority", 1}};
    for (const auto& c : columns)
        AddNVarCharColumn(table, QLatin1String(c.column), c.length);
}

// Both callers fill this by position, so a field inserted in the middle shifts the values after
// it. The pointers refer to string literals and need no freeing.
struct SingleFormat
{
    int desc;
    const char* orderType;
    int printForm;
    const char* editor;
    const char* xmlSql;
    const char* reportSql;
    const char* copySql;
    int templateVersion;
};

// Orders 19/0 and 19/1: a print form of their own (version 11), the matching
// page, and the XML template of the format.
void order19Single(const SingleFormat& f)
{
    AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order19"), 0, false);
    UpsertPrintFormVersion(f.printForm, QStringLiteral("11"));
    LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // The delete must stay ahead of the views and statements, since it clears the links that the
    // descriptor had before.
    DeleteOrderDescriptorSettings(f.desc);
    AddStandardOrderViews(f.desc, QLatin1String(f.editor));
    AddMatchingOrderView(f.desc, 5);
    LinkCatalogSql(f.desc, QLatin1String(f.xmlSql), QStringLiteral("XML"), 0);
    LinkCatalogSql(f.desc, QLatin1String(f.reportSql), QStringLiteral("RPT"), 0);
    LinkCatalogSql(f.desc, QLatin1String(f.copySql), QStringLiteral("CPY"), 0);
    // The version number also supplies the text form: 10 for descriptor 273 is passed as the
    // number 10 and the text 10, so the two cannot drift apart.
    SetCatalogXmlTemplate(f.desc, QStringLiteral("MF190"), f.templateVersion, QString::number(f.templateVersion));
}

// Registers 275 and 276 alike. The template name MF190 is shared with the single formats, and only
// the version separates them: 10 for descriptor 273, 11 for 274 and 12 for this pair.
void orders19Pair()
{
    AddOrderDescriptorRow(275, QStringLiteral("19/4"), QStringLiteral("order19"), 0, false);
    AddOrderDescriptorRow(276, QStringLiteral("19/5"), QStringLiteral("order19"), 0, false);
    AnnouncePrintForm(261);
    for (int form : {261, 195})
        for (int desc : {275, 276})
            LinkPrintForm(desc, form, QStringLiteral("Y"));
    for (int desc : {275, 276}) {
        DeleteOrderDescriptorSettings(desc);
        AddStandardOrderViews(desc, QStringLiteral("194_7"));
        AddMatchingOrderView(desc, 5);
    }
    for (int desc : {275, 276}) {
        LinkCatalogSql(desc, QStringLiteral("xml190_9"), QStringLiteral("XML"), 0);
        LinkCatalogSql(desc, QStringLiteral("report190_9"), QStringLiteral("X_P"), 0);
        LinkCatalogSql(desc, QStringLiteral("copy190_8"), QStringLiteral("CPY"), 0);
    }
    // Catalogued once for both descriptors and before the loop that binds them. The texts 12 and 9
    // there repeat the numbers used here.
    CatalogXmlTemplate(QStringLiteral("MF190"), 12);
    CatalogXmlTemplate(QStringLiteral("MF190_PRINT"), 9);
    for (int desc : {275, 276}) {
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("12"), desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF190_PRINT"), QStringLiteral("9"), desc);
    }
}

// The two descriptors share the table order10, the forms, the statements and the templates; only
// the order type and the view set, 16_7 or 161_6, differ.
void orders16()
{
    AddOrderDescriptorRow(277, QStringLiteral("16"), QStringLiteral("order10"), 0, false);
    AddOrderDescriptorRow(278, QStringLiteral("16/1"), QStringLiteral("order10"), 0, false);
    AnnouncePrintForm(262);
    for (int form : {262, 195})
        for (int desc : {277, 278})
            LinkPrintForm(desc, form, QStringLiteral("Y"));
    // The plain insert of rpt_enc_1 further down relies on this delete. Without it, a link left
    // from an earlier run would meet the insert.
    DeleteOrderDescriptorSettings(277);
    DeleteOrderDescriptorSettings(278);
    AddStandardOrderViews(277, QStringLiteral("16_7"));
    AddStandardOrderViews(278, QStringLiteral("161_6"));
    AddMatchingOrderView(277, 5);
    AddMatchingOrderView(278, 5);
    for (int desc : {277, 278})
        LinkCatalogSql(desc, QStringLiteral("xml10_6"), QStringLiteral("XML"), 0);
    // Each descriptor gets two report links: report10_6 with kind X_P and number 0, and rpt_enc_1
    // with kind RPT and number 1.
    for (int desc : {277, 278}) {
        LinkCatalogSql(desc, QStringLiteral("report10_6"), QStringLiteral("X_P"), 0);
        // A plain insert: the descriptor's links were deleted just before.
        InsertSqlLink(desc, QStringLiteral("rpt_enc_1"), QStringLiteral("RPT"), 1);
    }
    for (int desc : {277, 278})
        LinkCatalogSql(desc, QStringLiteral("copy10_6"), QStringLiteral("CPY"), 0);
    CatalogXmlTemplate(QStringLiteral("MF010"), 7);
    CatalogXmlTemplate(QStringLiteral("MF010_print_1"), 7);
    for (int desc : {277, 278}) {
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF010"), QStringLiteral("7"), desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF010_print_1"), QStringLiteral("7"), desc);
    }
}

// These orders keep their data in order170, which gets no pool columns in this step. Unlike 16 and
// 16/1 they have no matching page, and their report is linked as RPT instead of X_P.
void orders162()
{
    AddOrderDescriptorRow(279, QStringLiteral("16/2"), QStringLiteral("order170"), 0, false);
    AddOrderDescriptorRow(280, QStringLiteral("16/3"), QStringLiteral("order170"), 0, false);
    UpsertPrintFormVersion(263, QStringLiteral("11"));
    LinkPrintForm(279, 263, QStringLiteral("Y"));
    LinkPrintForm(280, 263, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(279);
    DeleteOrderDescriptorSettings(280);
    AddStandardOrderViews(279, QStringLiteral("162_9"));
    AddStandardOrderViews(280, QStringLiteral("163_8"));
    for (int desc : {279, 280}) {
        LinkCatalogSql(desc, QStringLiteral("xml170_9"), QStringLiteral("XML"), 0);
        LinkCatalogSql(desc, QStringLiteral("report170_9"), QStringLiteral("RPT"), 0);
        LinkCatalogSql(desc, QStringLiteral("copy170_9"), QStringLiteral("CPY"), 0);
    }
    // Each descriptor names the template with the number 7 and the text 7, which have to stay
    // equal.
    for (int desc : {279, 280})
        SetCatalogXmlTemplate(desc, QStringLiteral("MF170"), 7, QStringLiteral("7"));
}

} // namespace

// Four descriptors first have their links to forms 195 and 150 activated, eight calls in all. Then
// each table gets its pool columns before the formats built on it: order19 before descriptors 273
// to 276, and order10 before 277 and 278.
ZELT_VERSION_STEP(143)
{
    SetSchemaVersion(QStringLiteral("143"), true);
    for (int desc : {193, 194, 531, 517}) {
        ActivatePrintFormLink(desc, 195);
        ActivatePrintFormLink(desc, 150);
    }
    addPoolColumns(QStringLiteral("order19"));
    order19Single({273, "19/0", 259, "190_4", "xml190_7", "report190_7", "copy190_6", 10});
    order19Single({274, "19/1", 260, "191_3", "xml190_8", "report190_8", "copy190_7", 11});
    orders19Pair();
    addPoolColumns(QStringLiteral("order10"));
    orders16();
    orders162();
}
