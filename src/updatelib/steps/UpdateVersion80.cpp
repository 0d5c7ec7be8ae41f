// Version 80: the registrar format FRD_07_01 (XML schema 7) for the transit
// orders 139 to 145 and 149 with its print forms 66 and 67, wider instrument
// type fields, and the message types of system messages where the table was
// there before version 79 made it with its rows.
#include "updatelib/VersionStep.h"

#include "StepSupport.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The second format and its argument list are passed empty, so only an insert is supplied here.
// The format has no quotes around %s, so text arguments must already be SQL literals made by
// StepLiteral.
void insertOrKeep_v80(const QString& format, const QVariantList& args)
{
    ExecuteInsertOrUpdateFmt(format, args, QString(), {});
}

// The doc_versions row named by docVersion has to be inserted first, and the print form as well,
// which is why the step calls this after both.
void addRelation_v80(int desc, int form, const char* active, int docVersion)
{
    insertOrKeep_v80(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                "values(%d, %d, %s, %d)"),
                 {desc, form, StepLiteral(active), docVersion});
}

// This is a plain update, so it changes nothing unless addRelation_v80 has made the row before.
// The match is on descriptor and form without the document version, so links of the same pair
// under other versions take the caption too.
void setCaption_v80(int desc, int form, const char* caption)
{
    ExecuteStatement(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id=%2 and print_form_id=%3")
                         .arg(StepLiteral(caption))
                         .arg(desc)
                         .arg(form));
}

} // namespace

ZELT_VERSION_STEP(80)
{
    SetSchemaVersion(QStringLiteral("80"), true);
    SetNVarCharColumnLength(QStringLiteral("securities"), QStringLiteral("security_type"), 120, true);
    SetNVarCharColumnLength(QStringLiteral("pg_InstToDeliver"), QStringLiteral("sec_type_name"), 120, true);
    SetNVarCharColumnLength(QStringLiteral("pg_ReqForStatement"), QStringLiteral("sec_type_name"), 120, true);

    // The version string inserted below, FRD_07_01, has nine characters, so the column is set to
    // 12 before that row is written.
    SetNVarCharColumnLength(QStringLiteral("XML_Schemas"), QStringLiteral("version"), 12, true);
    SetNVarCharColumnLength(QStringLiteral("persons"), QStringLiteral("version"), 12, true);
    // Id 7 is the schema that the eight document versions below refer to, so this row goes in
    // before them.
    insertOrKeep_v80(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values(%d, %s, %s)"),
                 {7, StepLiteral("PARTAD"), StepLiteral("FRD_07_01")});
    const QString docVersion =
        QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values(%d, %d, %d)");
    insertOrKeep_v80(docVersion, {26, 139, 7});
    insertOrKeep_v80(docVersion, {27, 140, 7});
    for (int form : {66, 67})
        insertOrKeep_v80(QStringLiteral("insert into rpt_templates (print_form_id) values(%d)"), {form});
    // Position decides the version id: 141 gets 28, 145 gets 32 and 149 gets 33, following on from
    // 26 and 27 above. Reordering the array would tie the versions to other descriptors.
    const int descs[] = {141, 142, 143, 144, 145, 149};
    for (int i = 0; i < 6; ++i)
        insertOrKeep_v80(docVersion, {28 + i, descs[i], 7});

    const char* transfer = "ПФ 'Передаточное распоряжение' редакция КВБ";
    const char* information = "ПФ 'Распоряжение на предоставление информации' редакция КВБ";
    // Form 66 is linked as active and form 67 as inactive for the same descriptor and version.
    addRelation_v80(139, 66, "Y", 26);
    addRelation_v80(140, 66, "Y", 27);
    setCaption_v80(139, 66, transfer);
    setCaption_v80(140, 66, information);
    addRelation_v80(139, 67, "N", 26);
    addRelation_v80(140, 67, "N", 27);
    setCaption_v80(139, 67, "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ");
    setCaption_v80(140, 67, "ПФ 'Распоряжение на предоставление информации' сокращенная");
    // Descriptors and versions run in step, from 141 with 28 to 145 with 32, which matches the
    // first five entries of descs.
    for (int i = 0; i < 5; ++i)
        addRelation_v80(141 + i, 66, "Y", 28 + i);

    const char* types[][2] = {{"E", "Ошибка"}, {"W", "Предупреждение"}, {"M", "Уведомление"}};
    for (const auto& t : types)
        insertOrKeep_v80(QStringLiteral("insert into system_message_types (sm_type, description) values(%s, %s)"),
                     {StepLiteral(t[0]), StepLiteral(t[1])});
}
