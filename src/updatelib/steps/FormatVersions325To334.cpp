/*
 * Registers the order formats 325 to 334, each derived from an older descriptor. Tables give the
 * ids, and both registrations take the same path: descriptors, print-form links, old settings
 * deleted, checks and pages copied, then templates and statements stored and tied to the
 * descriptors. The second registration uses 331 and 332 as its sources and a template stored by
 * the first, so it has to run after it.
 */
#include "FormatVersions325To334.h"

#include "CheckProcedures.h"
#include "NewFormatRegistration.h"
#include "StepSupport.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <initializer_list>

namespace {

// One format to register: desc is the new descriptor, source the one whose checks, pages and
// statement links it takes over. On the way the page oldEditor becomes newEditor.
struct Format_FormatVersions325To334 {
    int desc;
    const char* orderType;
    const char* bodyTable;
    int printForm;
    int source;
    const char* oldEditor;
    const char* newEditor;
};

// The order of the rows matters: the code below picks them by index, 0 to 2 for the order35
// formats, 3 and 4 for order10, 5 and 6 for order170. A row put in the middle would shift these
// groups.
const Format_FormatVersions325To334 kFormats_FormatVersions325To334[] = {
    {325, "35", "order35", 72, 150, "35_5", "35_6"},     {326, "35/1", "order35", 72, 151, "351_5", "351_6"},
    {327, "37", "order35", 72, 152, "37_5", "37_6"},     {328, "16", "order10", 73, 6, "16_1", "16_2"},
    {329, "16/1", "order10", 73, 7, "161_1", "161_2"},   {331, "16/2", "order170", 75, 110, "162_4", "162_5"},
    {332, "16/3", "order170", 75, 111, "163_4", "163_5"},
};
const Format_FormatVersions325To334 kOrder36 = {330, "36", "order36", 74, 153, "36_5", "36_6"};
// The source 331 is itself a format of the table above, as is 332 in the next row.
const Format_FormatVersions325To334 kOrder162 = {334, "16/2", "order170", 75, 331, "162_5", "162_6"};
const Format_FormatVersions325To334 kOrder163 = {333, "16/3", "order170", 76, 332, "163_5", "163_6"};

QString stepText(const char* file)
{
    return LoadScriptResource(QStringLiteral("steps/v88/") + QLatin1String(file));
}

// A stored text: a new row, or the text of the existing one.
void storeSql_FormatVersions325To334(const char* id)
{
    // The id also names the resource file, so its spelling, letter case included, has to match the
    // file.
    const QString text = QuoteSqlText(stepText((QByteArray(id) + ".sql").constData()), false, true).trimmed();
    // Id and text are filled in by one arg call. With chained calls a percent sign and digit
    // inside the stored statement could be taken for a placeholder.
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, '%2', '', '')")
                              .arg(StepLiteral(id), text),
                          QStringLiteral("update SQLs set SQL_STR='%1' where SQL_ID=%2").arg(text, StepLiteral(id)));
}

void bindTemplate_FormatVersions325To334(const char* name, const char* xmlVersion, std::initializer_list<int> descs)
{
    // The template of this name and XML version is expected to be stored already; the callers
    // store it just before or in the earlier registration.
    for (int desc : descs)
        SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(name), QString::fromLatin1(xmlVersion), desc);
}

// A statement that replaces an older one: links of that type to oldId are copied as links to
// newId.
struct TextLinks {
    const char* type;
    const char* oldId;
    const char* newId;
    const char* textId = nullptr; // the SQLs row, when it is spelt otherwise than the link
};

void storeAndLink(const TextLinks& t, std::initializer_list<const Format_FormatVersions325To334*> formats)
{
    // The text is stored once, however many formats share it, and before a link names it.
    storeSql_FormatVersions325To334(t.textId ? t.textId : t.newId);
    for (const Format_FormatVersions325To334* f : formats)
        CopySqlLinksReplacing(f->desc, QLatin1String(t.oldId), QLatin1String(t.newId), f->source,
                              QLatin1String(t.type));
}

} // namespace

void RegisterFormatVersions325To332()
{
    RunCheckProcedureScript();
    RunUpdateScript(QStringLiteral("UPDATE_1235"));
    // These are the print forms used in the table; 74 is announced further down with order 36.
    for (int form : {72, 73, 75})
        AnnouncePrintForm(form);
    // Each step runs for all formats before the next begins. All descriptors must exist before the
    // links, because LinkPrintForm adds nothing for a missing one.
    for (const Format_FormatVersions325To334& f : kFormats_FormatVersions325To334)
        InsertInactiveDescriptor(f.desc, QLatin1String(f.orderType), QLatin1String(f.bodyTable));
    for (const Format_FormatVersions325To334& f : kFormats_FormatVersions325To334)
        LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // Deleting comes before the checks and pages are copied, so the copies are not removed again.
    for (const Format_FormatVersions325To334& f : kFormats_FormatVersions325To334)
        DeleteOrderDescriptorSettings(f.desc);
    // The first five rows, 325 to 329, take their checks from the source in the table.
    for (int i = 0; i < 5; ++i)
        CopyOrderAndSecChecks(kFormats_FormatVersions325To334[i].source, kFormats_FormatVersions325To334[i].desc);
    // This has to follow the copying, which can bring these three checks in from descriptors 6 and
    // 7.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (328, 329) and Field_Name in "
                                    "('BASE_ON', 'BASED_DATE', 'BASED_NUMB')"));
    CopyOrderAndSecChecks(110, 331);
    CopyOrderAndSecChecks(111, 332);
    for (const Format_FormatVersions325To334& f : kFormats_FormatVersions325To334)
        CopyOrderViewsReplacing(f.desc, QLatin1String(f.oldEditor), QLatin1String(f.newEditor), f.source);

    // The template version and the XML version are the same number here, once as a number and once
    // as text.
    StoreXmlTemplate(QStringLiteral("MF035"), stepText("MF035_6.xml"), 6, QStringLiteral("6"));
    bindTemplate_FormatVersions325To334("MF035", "6", {325, 326, 327});
    StoreXmlTemplate(QStringLiteral("MF010"), stepText("MF010_2.xml"), 2, QStringLiteral("2"));
    bindTemplate_FormatVersions325To334("MF010", "2", {328, 329});
    StoreXmlTemplate(QStringLiteral("MF170"), stepText("MF170_3.xml"), 3, QStringLiteral("3"));
    bindTemplate_FormatVersions325To334("MF170", "3", {331, 332});

    // The groups hold pointers into the table, one group for each set of formats that shares its
    // statements and template.
    const Format_FormatVersions325To334* f35[] = {&kFormats_FormatVersions325To334[0], &kFormats_FormatVersions325To334[1], &kFormats_FormatVersions325To334[2]};
    const Format_FormatVersions325To334* f10[] = {&kFormats_FormatVersions325To334[3], &kFormats_FormatVersions325To334[4]};
    const Format_FormatVersions325To334* f170[] = {&kFormats_FormatVersions325To334[5], &kFormats_FormatVersions325To334[6]};
    storeAndLink({"XML", "XML35_v5", "XML35_v6"}, {f35[0], f35[1], f35[2]});
    storeAndLink({"XML", "XML10", "XML10_v2"}, {f10[0], f10[1]});
    storeAndLink({"XML", "xml170_2", "xml170_3"}, {f170[0], f170[1]});
    storeAndLink({"RPT", "report35_5", "report35_6"}, {f35[0], f35[1], f35[2]});
    storeAndLink({"RPT", "report10", "report10_2"}, {f10[0], f10[1]});
    storeAndLink({"RPT", "report170_4", "report170_5"}, {f170[0], f170[1]});
    storeAndLink({"CPY", "copy35_5", "copy35_6"}, {f35[0], f35[1], f35[2]});
    storeAndLink({"CPY", "order10_copy", "copy10_2"}, {f10[0], f10[1]});
    storeAndLink({"CPY", "o170_4_cpy", "o170_5_cpy"}, {f170[0], f170[1]});

    // Order 36 goes through the same steps by itself, with its own print form, template and
    // statements.
    AnnouncePrintForm(kOrder36.printForm);
    InsertInactiveDescriptor(kOrder36.desc, QLatin1String(kOrder36.orderType), QLatin1String(kOrder36.bodyTable));
    LinkPrintForm(kOrder36.desc, kOrder36.printForm, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(kOrder36.desc);
    CopyOrderAndSecChecks(kOrder36.source, kOrder36.desc);
    CopyOrderViewsReplacing(kOrder36.desc, QLatin1String(kOrder36.oldEditor), QLatin1String(kOrder36.newEditor),
                            kOrder36.source);
    StoreXmlTemplate(QStringLiteral("MF036"), stepText("MF036_6.xml"), 6, QStringLiteral("6"));
    bindTemplate_FormatVersions325To334("MF036", "6", {kOrder36.desc});
    // The link is written as XML36_v6, while the stored row and the resource file are spelt
    // xml36_v6.
    storeAndLink({"XML", "XML36_v5", "XML36_v6", "xml36_v6"}, {&kOrder36});
    storeAndLink({"RPT", "report36_5", "report36_6"}, {&kOrder36});
    storeAndLink({"CPY", "copy36_5", "copy36_6"}, {&kOrder36});
}

void RegisterFormatVersions333And334()
{
    RunUpdateScript(QStringLiteral("UPDATE_1250"));
    // Only 333 brings a new print form, 76; 334 stays with 75, which the first registration
    // announced.
    AnnouncePrintForm(kOrder163.printForm);
    InsertInactiveDescriptor(kOrder162.desc, QLatin1String(kOrder162.orderType), QLatin1String(kOrder162.bodyTable));
    InsertInactiveDescriptor(kOrder163.desc, QLatin1String(kOrder163.orderType), QLatin1String(kOrder163.bodyTable));
    LinkPrintForm(kOrder162.desc, kOrder162.printForm, QStringLiteral("Y"));
    LinkPrintForm(kOrder163.desc, kOrder163.printForm, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(kOrder162.desc);
    DeleteOrderDescriptorSettings(kOrder163.desc);
    // The sources 331 and 332 must have their checks by now, otherwise there is nothing to copy.
    CopyOrderAndSecChecks(kOrder162.source, kOrder162.desc);
    CopyOrderAndSecChecks(kOrder163.source, kOrder163.desc);
    CopyOrderViewsReplacing(kOrder162.desc, QLatin1String(kOrder162.oldEditor), QLatin1String(kOrder162.newEditor),
                            kOrder162.source);
    CopyOrderViewsReplacing(kOrder163.desc, QLatin1String(kOrder163.oldEditor), QLatin1String(kOrder163.newEditor),
                            kOrder163.source);

    StoreXmlTemplate(QStringLiteral("MF170"), stepText("MF170_4.xml"), 4, QStringLiteral("4"));
    // 333 moves to version 4 of MF170, while 334 stays on version 3, which is not stored again
    // here.
    bindTemplate_FormatVersions325To334("MF170", "4", {kOrder163.desc});
    bindTemplate_FormatVersions325To334("MF170", "3", {kOrder162.desc});

    storeAndLink({"XML", "xml170_3", "xml170_4"}, {&kOrder163});
    storeAndLink({"RPT", "report170_5", "report170_6"}, {&kOrder163});
    storeAndLink({"CPY", "o170_5_cpy", "o170_6_cpy"}, {&kOrder163});
    // 334 gets no new statement texts: its links of the three types are taken from 331, so both
    // formats use the same statements.
    for (const char* type : {"XML", "RPT", "CPY"})
        CopySqlLinksReplacing(kOrder162.desc, QString(), QString(), kOrder162.source, QLatin1String(type));

    // A help row that is there already is left as it is.
    ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values ('ORD163_NZP')"), QString());
}
