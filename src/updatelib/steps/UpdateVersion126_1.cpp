// Version 126.1: encumbrances of securities in orders 10, 16, 35, 36 and 37
// (their tables, the pledge reference tables and the GF034 templates that put
// them into the orders' XML), and new format versions of those orders and of
// order 19.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"

namespace {

// Takes a bare file name: the SQL script and the template XML of this step all lie under
// steps/v126/.
QString res_v126_1(const char* name)
{
    return LoadScriptResource(QStringLiteral("steps/v126/") + QLatin1String(name));
}

struct Template_v126_1 {
    const char* name;
    int version;
    const char* text;
};

// The templates nest by name: GF034 calls GF034_ENCUM_TYPES, which calls GF034_ENCUM_TYPE for the
// rows of encumbrances, which in turn calls GF034_ENCUM_BASES and GF034_ENCUM_REG_DOCS. A renamed
// entry must therefore also be renamed inside the text that calls it. The rows do not stand in the
// order of the calls.
const Template_v126_1 kGf034Templates[] = {
    {"GF034_ENCUM_TYPE", 1,
     "<encum_type><#encum_code><#encum_narr><#TEMPLATE name=GF034_ENCUM_BASES table=encumbrances_bases "
     "key=encum_base_id countername=encum_base_id allkeys=TRUE><#encum_restr><#encum_pled_code tag=pled_code>"
     "<#encum_pled_name tag=pled_name><#encum_pled_ind_ent tag=pled_ind_ent><#TEMPLATE name=GF034_ENCUM_REG_DOCS "
     "table=encumbrances_reg_docs key=encum_reg_doc_id countername=encum_reg_doc_id allkeys=TRUE></encum_type>"},
    {"GF034_ENCUM_BASES", 1,
     "<#eb_kvb_code tag=kvb_code><#eb_partad_code tag=partad_code><#eb_doc_name tag=doc_name>"
     "<#eb_ddoc_num tag=doc_num><#eb_ddoc_date tag=doc_date type=DATE>"},
    {"GF034_ENCUM_REG_DOCS", 1,
     "<#erd_doc_type tag=kvb_code_cert><#erd_doc_type_name tag=doc_name_cert><#erd_doc_num tag=doc_num_cert>"
     "<#erd_doc_ser tag=doc_ser><#erd_doc_date tag=doc_date_cert type=DATE><#erd_org tag=register_organ>"
     "<#erd_doc_place tag=doc_place>"},
    {"GF034_ENCUM_TYPES", 1,
     "<encum_types><#TEMPLATE name=GF034_ENCUM_TYPE table=encumbrances group=encum_id key=encum_id "
     "countername=encum_id node=encum_type relationship=CHILD></encum_types>"},
    {"GF034", 1, "<GF034><#TEMPLATE name=GF034_ENCUM_TYPES node=encum_types relationship=CHILD></GF034>"},
};

// Writes the one number twice, as the integer version and as its text. The text form is what the
// templateVersion fields below must repeat, since descriptors are bound by it.
void storeTemplate(const char* name, int version, const QString& text)
{
    StoreXmlTemplate(QLatin1String(name), text, version, QString::number(version));
}

// One new format of orders 10, 16, 35, 36 and 37.
struct EncumbranceFormat {
    // Id of the order descriptor. The views, print form, SQL links and template of a format all
    // hang on it, and registerEncumbranceFormat also picks by it which shared texts to write.
    int desc;
    const char* orderType;
    const char* body;
    const char* page;
    // True adds the matching view on top of the standard ones; of the rows below, only the order
    // 16 formats have it.
    bool matching;
    const char* xml;
    const char* rpt0;
    const char* cpy;
    int printForm;
    const char* templateName;
    // Must name a version that registerEncumbranceFormat stores: "9" for MF035 and MF036, "5" for
    // MF010.
    const char* templateVersion;
};

// Row order matters. 525 writes the texts and the template that 527 uses as well, and 528 does the
// same for 529 and 530, so the writing row has to stay ahead of those that share with it.
const EncumbranceFormat kEncumbranceFormats[] = {
    {525, "35", "order35", "35_9", false, "xml35_v9", "report35_v9", "copy35_v9", 131, "MF035", "9"},
    {526, "36", "order36", "36_10", false, "xml36_v10", "report36_v10", "copy36_v10", 130, "MF036", "9"},
    {527, "37", "order35", "37_8", false, "xml35_v9", "report35_v9", "copy35_v9", 131, "MF035", "9"},
    {528, "10", "order10", "10_4", false, "xml10_v4_1", "report10_v4a", "copy10_v4_1", 132, "MF010", "5"},
    {529, "16", "order10", "16_5", true, "xml10_v4_1", "report10_v4a", "copy10_v4_1", 132, "MF010", "5"},
    {530, "16/1", "order10", "161_4", true, "xml10_v4_1", "report10_v4a", "copy10_v4_1", 132, "MF010", "5"},
};

const char kEncumbranceReport[] = "rpt_enc_1";

// Order 19, format versions 1 and 4.
struct Order19Format {
    // Descriptors 845 and 846 share one set of texts and print form 88, while 847 and 848 share
    // another set and form 123. Only the order type and the page differ within a pair.
    int desc;
    const char* orderType;
    const char* page;
    const char* xml;
    const char* rpt0;
    const char* cpy;
    int printForm;
    const char* templateVersion;
};

const Order19Format kOrder19Formats[] = {
    {845, "19/0", "190_1", "XML190_v1", "report190_1", "copy190_1", 88, "3"},
    {846, "19/1", "191_1", "XML190_v1", "report190_1", "copy190_1", 88, "3"},
    {847, "19/4", "194_1", "XML194_v1", "report194_1", "copy194_1", 123, "4"},
    {848, "19/5", "195_1", "XML194_v1", "report194_1", "copy194_1", 123, "4"},
};

// Registers one format from its descriptor row to its template binding. It relies on the loop in
// the version step to hand over the rows in table order, because the shared texts are written just
// for 525, 526 and 528.
void registerEncumbranceFormat(const EncumbranceFormat& f)
{
    const QString xml = QLatin1String(f.xml);
    const QString rpt0 = QLatin1String(f.rpt0);
    const QString cpy = QLatin1String(f.cpy);
    AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QLatin1String(f.body), 1, false);
    // Has to precede the views: deleting the settings afterwards would take the new pages away
    // again.
    DeleteOrderDescriptorSettings(f.desc);
    AddStandardOrderViews(f.desc, QLatin1String(f.page));
    if (f.matching)
        AddMatchingOrderView(f.desc, 5);

    // The first format of each body table brings its texts up to date; the
    // formats that share them reuse them.
    const bool first = f.desc == 525 || f.desc == 526 || f.desc == 528;
    if (first)
        UpdateDocSqlFromCatalogOrMarker(rpt0);
    InsertSqlLink(f.desc, rpt0, QStringLiteral("RPT"), 0);
    // All six formats link this report in second place, after their own report at 0. Its text is
    // written once, with 525, the first row of the table.
    if (f.desc == 525)
        UpdateDocSqlFromCatalogOrMarker(QLatin1String(kEncumbranceReport));
    InsertSqlLink(f.desc, QLatin1String(kEncumbranceReport), QStringLiteral("RPT"), 1);
    UpsertPrintFormVersion(f.printForm, QStringLiteral("11"));
    LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    if (first)
        UpdateDocSqlFromCatalogOrMarker(cpy);
    InsertSqlLink(f.desc, cpy, QStringLiteral("CPY"), 0);
    if (first)
        UpdateDocSqlFromCatalogOrMarker(xml);
    InsertSqlLink(f.desc, xml, QStringLiteral("XML"), 0);

    // Keyed by descriptor like the texts above. 527, 529 and 530 store nothing here and are bound
    // below to what 525 or 528 stored earlier in the loop. A new version number must be changed
    // both here and in the table.
    if (f.desc == 525)
        storeTemplate("MF035", 9, res_v126_1("MF035_9.xml"));
    else if (f.desc == 526)
        storeTemplate("MF036", 9, res_v126_1("MF036_9.xml"));
    else if (f.desc == 528) {
        storeTemplate("MF010", 5, res_v126_1("MF010_5.xml"));
        storeTemplate("SECURITIES10", 1,
                      QStringLiteral("<securities><#TEMPLATE name=SECURITY group=order_sec_id table=order_sec "
                                     "node=security relationship=CHILD></securities>"));
    }
    // Comes last, when the template of this name and version has been stored.
    SetDescriptorXmlTemplateByXmlVersion(QLatin1String(f.templateName), QLatin1String(f.templateVersion), f.desc);
}

// Works in passes over the four formats rather than format by format, so the descriptor rows of
// all four are there before anything is linked to them.
void registerOrder19Formats()
{
    for (const Order19Format& f : kOrder19Formats)
        AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order19"), 1, false);
    // Print forms 88 and 123 are only linked: their rows are the earlier formats'.
    for (const Order19Format& f : kOrder19Formats)
        LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // The deletion and the new views stay together for each descriptor, in that order, so that no
    // page added here is removed again.
    for (const Order19Format& f : kOrder19Formats) {
        DeleteOrderDescriptorSettings(f.desc);
        AddStandardOrderViews(f.desc, QLatin1String(f.page));
        AddMatchingOrderView(f.desc, 5);
    }
    // Texts are written by id and not by format, since two descriptors share each XML and report
    // text: XML190_v1, for example, serves 845 and 846.
    for (const char* sqlId : {"report10_4", "report190_1", "report194_1", "XML190_v1", "XML194_v1"})
        UpdateDocSqlFromCatalogOrMarker(QLatin1String(sqlId));
    for (const Order19Format& f : kOrder19Formats)
        InsertSqlLink(f.desc, QLatin1String(f.xml), QStringLiteral("XML"), 0);
    for (const Order19Format& f : kOrder19Formats)
        InsertSqlLink(f.desc, QLatin1String(f.rpt0), QStringLiteral("RPT"), 0);
    for (const Order19Format& f : kOrder19Formats)
        InsertSqlLink(f.desc, QLatin1String(f.cpy), QStringLiteral("CPY"), 0);

    storeTemplate("ORD_STAT", 1, QStringLiteral("<#ord_stat>"));
    // Both versions of MF190 are needed: the loop below binds 845 and 846 to "3", and 847 and 848
    // to "4".
    storeTemplate("MF190", 3, res_v126_1("MF190_3.xml"));
    storeTemplate("MF190", 4, res_v126_1("MF190_4.xml"));
    for (const Order19Format& f : kOrder19Formats)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QLatin1String(f.templateVersion), f.desc);
}

} // namespace

ZELT_VERSION_STEP(126, 1)
{
    SetSchemaVersion(QStringLiteral("126.1"), true);
    ExecuteScript(res_v126_1("UPDATE_2257.sql"));
    // The texts are plain char literals decoded as UTF-8, whereas the order templates of this step
    // are read from resources.
    for (const Template_v126_1& t : kGf034Templates)
        storeTemplate(t.name, t.version, QString::fromUtf8(t.text));
    for (const EncumbranceFormat& f : kEncumbranceFormats)
        registerEncumbranceFormat(f);
    registerOrder19Formats();
}
