// The order formats a new workstation works with: after the first start's
// format switch (the whole calendar taken), every active descriptor of an
// order in the table reaches only what is written: its pages are built, and
// its statements, its templates (with the templates they insert and the
// statements they name), its active print forms and its schema hold a text,
// never the marker of a text not written or a placeholder.
//
// An order joins the table when the format its descriptors take at the start is
// built: its number and the order types of those descriptors, one active
// descriptor each.
#include "../schemacheck/SchemaCheckTestSupport.h"
#include "ChainTemplates.h"
#include "DescriptorReach.h"
#include "TempDir.h"

#include "core/data/StoredTextMarkers.h"
#include "core/settings/ParamStores.h"
#include "core/startup/FormatSwitchOver.h"
#include "documents/lookups/StoredTexts.h"
#include "editing/window/OrderEditorFactory.h"
#include "program/InstallProgram.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {

struct TOrderInUse
{
    const char* order;
    std::vector<const char*> types; // order_type_id of its descriptors
};

const TOrderInUse kOrdersInUse[] = {
    {"10", {"10"}},
    {"26", {"26", "26/1"}},
    {"93", {"93"}},
    {"94", {"94"}},
    {"530", {"530"}},
    {"35", {"35", "37"}},
    {"35/1", {"35/1"}},
    {"35/2", {"35/2"}},
    {"36", {"36"}},
    {"38", {"38", "38/1"}},
    {"36/2", {"36/2"}},
    {"36/35", {"36/35"}},
    {"19/4", {"19/4", "19/5"}},
    {"19/0", {"19/0"}},
    {"19/1", {"19/1"}},
    {"19/9", {"19/9"}},
    {"07", {"07"}},
    {"18/4", {"18/4", "18/5"}},
    {"18/54", {"18/54"}},
    {"18/Z", {"18/Z"}},
    {"18/Y", {"18/Y"}},
    {"18/PAR", {"18/PAR"}},
    {"18/BASK", {"18/BASK"}},
    {"18/CAR", {"18/CAR"}},
    {"18/GET", {"18/GET"}},
    {"18/MARK", {"18/MARK"}},
    {"16/2", {"16/2"}},
    {"16/3", {"16/3"}},
    {"16/4", {"16/4"}},
    {"17", {"17/0", "17/1", "17/2", "17/3", "17/6", "17/7", "17/20", "17/30"}},
    {"16", {"16", "16/1"}},
    {"20", {"20", "20/2"}},
    {"30", {"30", "31"}},
    {"13/0", {"13/0"}},
    {"90/ECS", {"90/ECS"}},
    {"01", {"01"}},
    {"03", {"03"}},
    {"05", {"05"}},
    {"06", {"06"}},
    {"90", {"90"}},
    {"40", {"40"}},
};

class OrderFormatsInUse : public SchemaCheckSession<ChainDatabaseTest>
{
protected:
    QStringList Values(const QString& sql, const QVariantList& values = {})
    {
        return TDescriptorReach(db()).Values(sql, values);
    }

    static QString Lack(const QStringList& texts) { return TDescriptorReach::Lack(texts); }

    // What the descriptor reaches that is not there or not written.
    QStringList Lacks(int descriptor)
    {
        QStringList lacks;
        const TOrderEditorFactory& pages = OrderEditorFactoryRegistry();
        for (const QString& uid : Values(QStringLiteral("select editor_uid from order_views where order_desc_id = ?"), {descriptor}))
            if (!pages.FindEditor(uid))
                lacks << QStringLiteral("page %1 not built").arg(uid);
        lacks << TDescriptorReach(db()).TextLacks(descriptor);
        return lacks;
    }
};

TEST_F(OrderFormatsInUse, EveryActiveDescriptorOfABuiltOrderReachesOnlyWrittenTexts)
{
    InstallProgram();
    // The program's message boxes answer as the test says.
    SetMessageService(&m_messages);
    m_messages.Answer(IDYES); // every group to its newest formats
    // The settlement orders are sent from this workstation: their newest formats become active too.
    TempDir settings;
    SetParamStore(std::make_unique<TZELTParamStore>(settings.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    ParamStore()->SetPBNS(QStringLiteral("ENABLE_SUO"), QStringLiteral("yes"));
    TFormatSwitchOver().OfferFormatSwitchesAtOnce();
    TFormatSwitchOver().ApplyDescriptorFixes();

    for (const TOrderInUse& o : kOrdersInUse) {
        SCOPED_TRACE(std::string("order ") + o.order);
        QStringList types;
        for (const char* type : o.types)
            types << QString::fromLatin1(type);
        const QStringList descriptors = Values(QStringLiteral("select order_desc_id from order_descriptors where "
                                                              "isactive = 'Y' and order_type_id = any(string_to_array(?, ',')) "
                                                              "order by 1"),
                                               {types.join(QLatin1Char(','))});
        EXPECT_EQ(descriptors.size(), o.types.size()) << "active: " << descriptors.join(QLatin1Char(',')).toStdString();
        for (const QString& descriptor : descriptors) {
            const QStringList lacks = Lacks(descriptor.toInt());
            EXPECT_TRUE(lacks.isEmpty()) << "descriptor " << descriptor.toStdString() << ": "
                                         << lacks.join(QStringLiteral("; ")).toStdString();
        }
    }

    // A statement back to the marker and a print form that is a placeholder are named.
    Exec(QStringLiteral("update sqls set sql_str = '@NOT_WRITTEN_YET@' where sql_id = 'xml26_1'"));
    Exec(QStringLiteral("update rpt_templates set rpt_template = convert_to('@PLACEHOLDER@ MF026', 'UTF8') where "
                        "print_form_id = 153"));
    EXPECT_EQ(Lacks(217), (QStringList{QStringLiteral("statement xml26_1 not written"),
                                       QStringLiteral("print form 153 a placeholder")}));
    SetParamStore(nullptr);
}

// The information requests 41 to 44 and 48 and the request for copies 4C,
// none of which the calendar makes active: the newest descriptor of each at
// the current version reaches only written texts. Of their pages only 41_6
// is named there (the others are named by installation data).
TEST_F(OrderFormatsInUse, TheNewestFormatsOfTheInformationRequestsReachOnlyWrittenTexts)
{
    InstallProgram();
    const struct
    {
        const char* order;
        int descriptor;
    } newest[] = {{"41", 194}, {"42", 531}, {"43", 344}, {"44", 345}, {"48", 65}, {"4C", 517}};
    for (const auto& n : newest) {
        SCOPED_TRACE(std::string("order ") + n.order);
        EXPECT_EQ(Values(QStringLiteral("select count(*) from order_descriptors where order_type_id = ? and "
                                        "isactive = 'Y'"),
                         {QString::fromLatin1(n.order)}),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(Lacks(n.descriptor), QStringList{});
    }
    EXPECT_EQ(Values(QStringLiteral("select string_agg(distinct editor_uid, ',' order by editor_uid) from order_views "
                                    "where order_desc_id in (194, 531, 344, 345, 65, 517) and editor_uid ~ '^4'")),
              QStringList{QStringLiteral("41_6")});
}

// The newest format of each obligation, deal and withdrawal order at the
// current version, whether or not the start's switch makes it active: its
// pages, statements, templates, print forms and schema, each written. The
// withdrawal's first format (page 199_1) is listed with them.
TEST_F(OrderFormatsInUse, TheNewestObligationDealAndWithdrawalFormatsReachOnlyWrittenTexts)
{
    InstallProgram();
    const struct
    {
        int descriptor;
        const char* reached; // its type, pages, templates and active print forms
    } newest[] = {
        {270, "18/4 18_6 MF018 8 MF018_print_4 8 forms 195,255"},
        {271, "18/5 18_6 MF018 8 MF018_print_4 8 forms 195,255"},
        {264, "18/54 1854_3 MF018 7 MF018_print_3 7 forms 195,258"},
        {269, "18/BASK 18bask_3 MF18B 2 MF18B_PRINT 2 forms 195,254"},
        {266, "18/Y 18y_2 MF018 7 MF018_print_3 7 forms 195,258"},
        {265, "18/Z 18z_3 MF018 7 MF018_print_3 7 forms 195,258"},
        {273, "19/0 190_4 MF190 10 MF190_PRINT 7 forms 195,259"},
        {274, "19/1 191_3 MF190 11 MF190_PRINT 8 forms 195,260"},
        {275, "19/4 194_7 MF190 12 MF190_PRINT 9 forms 195,261"},
        {276, "19/5 194_7 MF190 12 MF190_PRINT 9 forms 195,261"},
        {211, "19/9 199_3 MF199_3 3 MF199_3 3 forms 210"},
        {353, "19/9 199_1 MF199 1 MF199 1 forms 89"},
    };
    for (const auto& n : newest) {
        SCOPED_TRACE(n.descriptor);
        const QStringList reached = Values(
            QStringLiteral(
                "select concat_ws(' ', od.order_type_id, (select string_agg(editor_uid, ',' order by editor_uid) from "
                "order_views v where v.order_desc_id = od.order_desc_id and editor_uid not in ('regform', 'reports', "
                "'history', 'files', 'matching')), t.xml_template_name, t.xml_version, p.xml_template_name, "
                "p.xml_version, 'forms', (select string_agg(print_form_id::text, ',' order by print_form_id) from "
                "rpt_rel_od r where r.order_desc_id = od.order_desc_id and r.isactive = 'Y')) from order_descriptors od "
                "left join xml_templates t on t.xml_template_id = od.xml_template_id left join xml_templates p on "
                "p.xml_template_id = od.xml_print_template_id where od.order_desc_id = ?"),
            {n.descriptor});
        EXPECT_EQ(reached.join(QString()), QString::fromLatin1(n.reached));
        const QStringList lacks = Lacks(n.descriptor);
        EXPECT_TRUE(lacks.isEmpty()) << lacks.join(QStringLiteral("; ")).toStdString();
    }
    // A statement of theirs back to the marker is named.
    Exec(QStringLiteral("update sqls set sql_str = '@NOT_WRITTEN_YET@' where sql_id = 'report199_1'"));
    EXPECT_EQ(Lacks(353), QStringList{QStringLiteral("statement report199_1 not written")});
}

// The registrar's owner list (4RESTR08, descriptor 335) at the current version:
// the print forms of its document versions, its templates and statements,
// each written; its page is another matter (it is not built yet).
TEST_F(OrderFormatsInUse, TheRegistrarsOwnerListReachesOnlyWrittenFormsTemplatesAndStatements)
{
    InstallProgram();
    QStringList reached = Values(QStringLiteral(
        "select concat_ws(' ', 'form', r.print_form_id, 'of', coalesce(xs.version, '(every version)')) from rpt_rel_od r "
        "left join doc_versions dv on dv.doc_version_id = r.doc_version_id left join xml_schemas xs on "
        "xs.xml_schema_id = dv.xml_schema_id where r.order_desc_id = 335 and r.isactive = 'Y' "
        "order by r.doc_version_id, r.print_form_id"));
    reached << Values(QStringLiteral("select concat_ws(' ', 'template', t.xml_template_name, t.xml_version) from "
                                     "order_descriptors od join xml_templates t on t.xml_template_id in "
                                     "(od.xml_template_id, od.xml_print_template_id) where od.order_desc_id = 335 "
                                     "order by 1"));
    reached << Values(QStringLiteral("select distinct 'statement ' || sql_id from sql_descriptors where order_desc_id = "
                                     "335 order by 1"));
    // Every version prints through the registrars' one layout; the file is
    // written by the unloader the template names.
    EXPECT_EQ(reached.join(QStringLiteral("; ")),
              QStringLiteral("form 57 of 2.0; form 66 of FRD_07_01; form 81 of FRD_11_01; form 98 of FCDR_2012_01; "
                             "form 100 of FCDR_12_02; form 106 of FCDR_13_01; template REGISTER_OF_SHAREHOLDERS 3"));
    QStringList lacks;
    for (const QString& lack : Lacks(335))
        if (!lack.startsWith(QLatin1String("page ")))
            lacks << lack;
    EXPECT_EQ(lacks, QStringList{});
}

// The owner-list notification (OLADVICE, descriptor 200) and the corporate
// action (CORPACT, 201) at the current version: the pages, statements,
// templates and print forms each descriptor reaches, and the list statements
// of the categories their documents are listed in, each written. Neither
// prints through a form of its own: the notification prints the report the
// depository sent with it, and a corporate action is not printed; the
// descriptors' form number 999 is the one every descriptor without a form of
// its own carries, and no print reads it.
TEST_F(OrderFormatsInUse, TheNotificationAndTheCorporateActionReachOnlyWrittenTexts)
{
    InstallProgram();
    for (const int descriptor : {200, 201}) {
        SCOPED_TRACE(descriptor);
        EXPECT_EQ(Lacks(descriptor).join(QStringLiteral("; ")).toStdString(), "");
    }
    QStringList reached = Values(QStringLiteral(
        "select concat_ws(' ', od.order_desc_id, 'page', v.editor_uid) from order_descriptors od join order_views v "
        "on v.order_desc_id = od.order_desc_id where od.order_desc_id in (200, 201) order by od.order_desc_id, "
        "v.page_number"));
    reached << Values(QStringLiteral("select concat_ws(' ', order_desc_id, 'statement', sql_id, sql_type) from "
                                     "sql_descriptors where order_desc_id in (200, 201) order by 1"));
    reached << Values(QStringLiteral("select concat_ws(' ', od.order_desc_id, 'template', t.xml_template_name) from "
                                     "order_descriptors od join xml_templates t on t.xml_template_id in "
                                     "(od.xml_template_id, od.xml_print_template_id) where od.order_desc_id in (200, 201) "
                                     "order by 1"));
    reached << Values(QStringLiteral("select concat_ws(' ', order_desc_id, 'form', print_form_id) from rpt_rel_od "
                                     "where order_desc_id in (200, 201) order by 1"));
    reached << Values(QStringLiteral("select concat_ws(' ', order_desc_id, 'descriptor form', print_form_id, "
                                     "case when exists (select from rpt_templates r where r.print_form_id = "
                                     "od.print_form_id) then 'stored' else 'none stored' end) from order_descriptors od "
                                     "where order_desc_id in (200, 201) order by 1"));
    reached << Values(QStringLiteral("select concat_ws(' ', doc_type, 'list', caption) from doc_categories where "
                                     "doc_type in ('OLADVICE', 'CORPACT') order by doc_type, caption"));
    // Their pages; no statement, template or print form of their own; the
    // form number no form is stored under; the two categories listing them.
    EXPECT_EQ(reached.join(QLatin1Char('\n')).toStdString(),
              QStringList({QStringLiteral("200 page ol_advice_title"), QStringLiteral("200 page ol_advice_rest"),
                           QStringLiteral("200 page ol_advice_reqv"), QStringLiteral("200 page ol_advice_format"),
                           QStringLiteral("201 page ol_corpact_title"), QStringLiteral("201 page ol_corpact_rest"),
                           QStringLiteral("201 page ol_corpact_reqv"), QStringLiteral("201 page ol_corpact_format"),
                           QStringLiteral("201 page ol_corpact_list"), QStringLiteral("201 page ol_corpact_unreg"),
                           QStringLiteral("201 page ol_corpact_docs"),
                           QStringLiteral("200 descriptor form 999 none stored"),
                           QStringLiteral("201 descriptor form 999 none stored"),
                           QStringLiteral("CORPACT list Сбор списка владельцев ценных бумаг"),
                           QStringLiteral("OLADVICE list Уведомления (запросы по корпоративным действиям)")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // The categories' list statements are written and run on this database.
    QStringList lacks;
    for (const QString& id : Values(QStringLiteral("select doc_category_id from doc_categories where doc_type in "
                                                   "('OLADVICE', 'CORPACT') order by 1"))) {
        const QStringList text = Values(QStringLiteral("select sql_str from doc_categories where doc_category_id = ?"), {id});
        const QString lack = Lack(text);
        if (!lack.isEmpty()) {
            lacks << QStringLiteral("category %1 %2").arg(id, lack);
            continue;
        }
        QSqlQuery run(db());
        if (!run.exec(text.first()))
            lacks << QStringLiteral("category %1 fails: %2").arg(id, run.lastError().text());
    }
    EXPECT_EQ(lacks.join(QStringLiteral("; ")).toStdString(), "");
}

} // namespace
