/*
 * Registers two order formats, descriptor 501 for order 62 and descriptor 502 for order 41. Both
 * follow one pattern: print form and descriptor first, then settings copied from an older
 * descriptor, then the XML template, then the SQL texts with their links. SQL and template texts
 * are loaded from script resources. The order 41 part also moves four existing descriptors to the
 * new print form and print query.
 */
#include "updatelib/steps/OwnerListFormat2.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationSetSupport.h"

namespace {

// One print query: the id it is stored under, its description, and the resource that holds its
// text.
struct PrintSql
{
    const char* sqlId;
    const char* description;
    const char* resource; // under steps/
};

// The print queries of format 2, in their link numbers 1 to 9; each names the
// table the print form reads. The legal entities' documents, the codes, the
// e-mail addresses, the tax exemptions and the phones are read as format 1
// read them, so those texts are the ones of version 49.
constexpr PrintSql kOwnerListPrintSqls[] = {
    {"rep62_1_v2", "shhhdin.dbf", "v108/rep62_1_v2.sql"},  {"rep62_2_v2", "shhlsin.dbf", "v108/rep62_2_v2.sql"},
    {"rep62_3_v2", "shhlegin.dbf", "v49/rep62_3_v1.sql"},  {"rep62_4_v2", "shhcodin.dbf", "v49/rep62_4_v1.sql"},
    {"rep62_5_v2", "shhemlin.DBF", "v49/rep62_5_v1.sql"},  {"rep62_6_v2", "shhsecin.DBF", "v108/rep62_6_v2.sql"},
    {"rep62_7_v2", "shhsecit.DBF", "v108/rep62_7_v2.sql"}, {"rep62_8_v2", "shhtaxin.DBF", "v49/rep62_8_v1.sql"},
    {"rep62_9_v2", "shhtelin.DBF", "v49/rep62_9_v1.sql"},
};

// Fixed to the v108 folder; texts from another version's folder need LoadScriptResource with their
// own path.
QString StepResource(const QString& name)
{
    return LoadScriptResource(QStringLiteral("steps/v108/") + name);
}

// The texts of descriptor 502 are stored on one line.
QString OneLine(QString text)
{
    // Each character is replaced singly, so a Windows line end becomes two spaces. A "--" comment
    // in such a text would swallow everything after it once the lines are joined.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

void StoreOwnerListPrintSql(const QString& sqlId, const QString& description, const QString& text)
{
    // A row already there keeps its description: only its text is new.
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, %3, '')")
                              .arg(TextToSQL(sqlId), TextToSQL(text), TextToSQL(description)),
                          QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = %2").arg(TextToSQL(text), TextToSQL(sqlId)));
}

void RegisterOrder62Format2()
{
    // Brings an existing row from '2.0' to '2', the value by which the template is looked up
    // further down when it is bound to 501.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = '2' where xml_template_name = "
                                    "'REGISTER_OF_SHAREHOLDERS' and xml_template_version = 4 and xml_version = '2.0'"));
    ExecuteScript(StepResource(QStringLiteral("UPDATE_Z2125C.sql")));

    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (102, '11')"),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = 102"));
    // The descriptor and print form 102 must both be there before the link between them.
    InsertInactiveDescriptor(501, QStringLiteral("62"), QStringLiteral("ol_order62"));
    LinkPrintForm(501, 102, QStringLiteral("Y"));

    // Old settings are cleared before the copies from 146 are made; the plain insert into
    // order_views below has no test of its own for rows already there.
    DeleteOrderDescriptorSettings(501);
    CopyOrderAndSecChecks(146, 501);
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select 501, editor_uid, page_number, doc_version_id from order_views "
                                    "where order_desc_id = 146"));

    // Adds the template only where it is missing. It has to be there before the next call looks it
    // up by name and XML version.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version, xml_template, "
                                "xml_version) values ('REGISTER_OF_SHAREHOLDERS', 4, 'doc_unloader', '2')"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("2"), 501);

    // The link number follows the position in kOwnerListPrintSqls: rep62_1_v2 gets 1 and
    // rep62_9_v2 gets 9. Reordering that table would therefore renumber the queries.
    int num = 1;
    for (const PrintSql& sql : kOwnerListPrintSqls) {
        const QString id = QString::fromLatin1(sql.sqlId);
        // The table names the version folder itself, so "v49/rep62_3_v1.sql" loads
        // steps/v49/rep62_3_v1.sql although it is stored as rep62_3_v2.
        StoreOwnerListPrintSql(id, QString::fromLatin1(sql.description),
                               LoadScriptResource(QStringLiteral("steps/") + QLatin1String(sql.resource)));
        ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                             "values (501, %1, 'RPT', %2)")
                                  .arg(TextToSQL(id))
                                  .arg(num),
                              QString());
        ++num;
    }
}

// Descriptor 502 is modelled on 342. Descriptors 500, 343, 344 and 345 keep their settings and
// change only their print form and print query.
void RegisterOrder41ScheduleForm()
{
    // The letter B is the report variant that the checks added below are tied to.
    InsertOrKeep(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) values ('B', '41', "
                                "'По счету с разбивкой по разделам по расписанию', 1)"));
    ExecuteStatement(QStringLiteral("alter table order40 add column if not exists incl_bal varchar(1) null"));
    InsertOrKeep(QStringLiteral("insert into rpt_templates (print_form_id) values (103)"));
    InsertInactiveDescriptor(502, QStringLiteral("41"), QStringLiteral("order40"));
    // The four older descriptors are linked to form 103 here and lose their active link to form
    // 101 at the end, so they have an active form throughout.
    for (int desc : {502, 500, 343, 344, 345})
        LinkPrintForm(desc, 103, QStringLiteral("Y"));

    DeleteOrderDescriptorSettings(502);
    // The checks of variant B are added after this copy, on top of those taken from 342.
    CopyOrderAndSecChecks(342, 502);
    const QString required = QStringLiteral("Y");
    const QString variant = QStringLiteral("B");
    AddOrderCheck(502, variant, QStringLiteral("REP_FORM"), required, 0, QStringLiteral("Вид запроса"), QStringLiteral("X"));
    AddOrderCheck(502, variant, QStringLiteral("SEC_LIST"), required, 0, QStringLiteral("По ценным бумагам"), QString());
    AddOrderCheck(502, variant, QStringLiteral("START_DATE"), required, 0, QStringLiteral("Отчетный период с"), QString());
    AddOrderCheck(502, variant, QStringLiteral("END_DATE"), required, 0, QStringLiteral("Отчетный период по"), QString());
    AddOrderCheck(502, variant, QStringLiteral("DEPO_ACC_C"), required, 12, QStringLiteral("Номер счета депо"),
                  QStringLiteral("R"));
    // Only page 41_3 is exchanged for 41_4; the other pages of 342 are taken over under their own
    // names.
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select 502, case when editor_uid = '41_3' then '41_4' else editor_uid end, "
                                    "page_number, doc_version_id from order_views where order_desc_id = 342"));

    // An existing row gets the new template text but keeps its xml_version, by which the template
    // is then looked up for 502.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version, "
                                         "xml_template, xml_version) values ('IF444_5', 5, %1, '5')")
                              .arg(TextToSQL(StepResource(QStringLiteral("IF444_5.txt")))),
                          QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = 'IF444_5' "
                                         "and xml_template_version = 5")
                              .arg(TextToSQL(StepResource(QStringLiteral("IF444_5.txt")))));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_5"), QStringLiteral("5"), 502);

    // A link type, the query id that 342 uses for it, and the id that takes its place in 502.
    struct Copy
    {
        const char* sqlType;
        const char* oldId;
        const char* newId;
    };
    // For RPT, the text of report41_5 is loaded from steps/v108/report41_5.sql and stored. Then
    // the RPT links of 342 are copied to 502 with report40_5 exchanged for report41_5. Other
    // queries of the same type keep their id, and NUM is copied unchanged.
    for (const Copy& copy : {Copy{"XML", "xml41_3", "xml41_4"}, Copy{"CPY", "order41_cpy5", "order41_cpy6"},
                             Copy{"RPT", "report40_5", "report41_5"}}) {
        const QString newId = QString::fromLatin1(copy.newId);
        UpsertSqlText(newId, OneLine(StepResource(newId + QStringLiteral(".sql"))));
        ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                        "select 502, case when SQL_ID = %1 then %2 else SQL_ID end, SQL_TYPE, NUM "
                                        "from SQL_descriptors where order_desc_id = 342 and SQL_TYPE = %3")
                             .arg(TextToSQL(QString::fromLatin1(copy.oldId)), TextToSQL(newId),
                                  TextToSQL(QString::fromLatin1(copy.sqlType))));
    }

    // Relies on the loop above having stored report41_5. It replaces whatever print query these
    // descriptors had, without testing the old id.
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = 'report41_5' "
                                    "where order_desc_id in (500, 343, 344, 345) and SQL_TYPE = 'RPT'"));
    // Done last, when form 103 is already linked. The old links are switched off, not deleted.
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id in (500, 343, 344, 345) "
                                    "and print_form_id = 101 and isactive = 'Y'"));
}
