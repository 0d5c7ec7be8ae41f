// Version 116: rights on the directories, the registrar's free-format message
// with its pages, version 4 of order 07, payment flags of account and section
// types, and longer names of the repository's clients.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepRowPatterns.h"

namespace {

// Moves the database to version 116 with SQL scripts from the resources and with statements built
// here. The step at the end sets the version, then alternates scripts and helpers; the helpers
// share no variables and meet only in the database. The largest one builds descriptor 606 from
// descriptor 354 by copying checks, pages, texts and links under new ids. Version 119 takes 606 as
// its own source, so the ids set here must stay.
void freeFormatMessagePages()
{
    ExecuteStatement(QStringLiteral("update order_descriptors set body_table = 'pg_free_format_message' where order_desc_id = 409"));
    ExecuteStatement(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                                    "where xml_template_name = 'FREE_FORMAT_MESSAGE_V02' and xml_template_version = 1"));
    // Document versions 114, 141 and 214 get the same four pages, twelve rows in all, numbered 0,
    // 3, 6 and 9.
    for (int version : {114, 141, 214}) {
        AddOrderViewRow(409, QStringLiteral("trz_stnd"), 0, version);
        AddOrderViewRow(409, QStringLiteral("Pg_FreeFormatMessage"), 3, version);
        AddOrderViewRow(409, QStringLiteral("history"), 6, version);
        AddOrderViewRow(409, QStringLiteral("trzfiles"), 9, version);
    }
}

// The registrar's messages 5RESTR10 and 5RESTR20 are shown among the messages
// only.
void registrarMessagesCategory()
{
    RefreshDocCategoriesFromCatalog({"edoMarvetRegReports", "EDODocFlow", "edoMarvetRegMessages"});
    // The delete follows the refresh, so it also reaches links the refresh has left. With "is
    // distinct from", a category whose code is null counts as different and loses its link; a
    // plain "<>" would keep it.
    ExecuteStatement(QStringLiteral("delete from doc_category_doc_type_codes l using doc_type_code_reference r, doc_categories c "
                                    "where r.rec_id = l.doc_type_code_rec_id and c.doc_category_id = l.doc_category_id "
                                    "and r.doc_type = 'TRANZIT' and r.order_type_id in ('5RESTR10', '5RESTR20') "
                                    "and c.code is distinct from 'edoMarvetRegMessages'"));
    for (const char* code : {"5RESTR10", "5RESTR20"})
        LinkDocCategoryToDocTypeCode(QStringLiteral("edoMarvetRegMessages"), QStringLiteral("TRANZIT"), QString::fromLatin1(code));
}

void order07Version4()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (111, '11')"),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = 111"));
    InsertInactiveDescriptor(606, QStringLiteral("07"), QStringLiteral("ORDER07"));
    LinkPrintForm(606, 111, QStringLiteral("Y"));
    // Settings from an earlier run are dropped before the copies from 354 come in; after the
    // copies, this call would take them away again.
    DeleteOrderDescriptorSettings(606);
    CopyOrderChecks(354, 606);
    CopyOrderViewsWithEditor(354, 606, QStringLiteral("07_3"), QStringLiteral("07_4"));
    StoreXmlTemplate(QStringLiteral("AF005_4"), LoadScriptResource(QStringLiteral("steps/v116/AF005_4.xml")), 4, QStringLiteral("4"));
    StoreXmlTemplate(QStringLiteral("GF088"), LoadScriptResource(QStringLiteral("steps/v116/GF088_4.xml")), 4, QStringLiteral("4"));
    // The template is looked up by name and XML version "4", so it has to be stored first, with
    // the same two values.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005_4"), QStringLiteral("4"), 606);
    const struct
    {
        const char* newId;
        const char* oldId;
        const char* type;
    } texts[] = {{"xml07_4", "xml07_3", "XML"}, {"report07_v4", "report07_v3", "RPT"}, {"o07_cpy4", "o07_cpy3", "CPY"}};
    // The first pass copies 'xml07_3' to 'xml07_4'. If the old id has no row, the select is empty
    // and nothing is inserted.
    for (const auto& t : texts) {
        // The new text starts as a copy of the old one; a text stored under the
        // new id already is left as it is.
        ExecuteStatementFmt(QStringLiteral("insert into sqls (sql_id, sql_str) select '%0:s' as sql_id, sql_str from sqls "
                                           "where sql_id = '%1:s' and not exists (select 1 from sqls where sql_id = '%0:s')"),
                            {QString::fromLatin1(t.newId), QString::fromLatin1(t.oldId)});
        // The links of 354 to the old text are repeated for 606 with the new id, so 354 keeps its
        // own text.
        CopySqlLinksWithId(354, 606, QString::fromLatin1(t.type), QString::fromLatin1(t.oldId), QString::fromLatin1(t.newId));
    }
}

} // namespace

ZELT_VERSION_STEP(116)
{
    SetSchemaVersion(QStringLiteral("116"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v116/UPDATE_2126_1.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v116/UPDATE_2512.sql")));
    freeFormatMessagePages();
    registrarMessagesCategory();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v116/UPDATE_2295.sql")));
    order07Version4();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v116/UPDATE_2684.sql")));
}
