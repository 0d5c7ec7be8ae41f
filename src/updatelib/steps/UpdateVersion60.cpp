// Version 60: the covering letter's print form (form 4000); the PARTAD
// dictionaries' own names; the owner list's register calculation mark and its
// size limit; wider base document numbers of registrar orders. Every action
// tolerates a second run (version 61 repeats them).
#include "updatelib/VersionStep.h"

#include "core/Exceptions.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepResourceBlobs.h"

#include <QSqlQuery>

namespace {

void coverLetterForm()
{
    const QString resource = QStringLiteral("WINFXSL");
    QSqlQuery& q = OpenQuery(QStringLiteral("select 1 from rpt_templates where print_form_id = 4000"));
    const bool found = q.next();
    CloseQuery();
    if (!found)
        throw Exception(QStringLiteral("Не найдена запись для вставки ресурса <%1>").arg(resource));
    const QString path = QStringLiteral("printforms/") + resource;
    // A form this build carries only as a placeholder is never shown as the
    // real one: the row keeps its body and its name.
    if (IsStepResourcePlaceholder(path)) {
        LoadStepResourceToBlob(path, QStringLiteral("rpt_templates"), QStringLiteral("rpt_template"),
                               QStringLiteral("print_form_id"), 4000);
        return;
    }
    LoadResourceToBlobByKey(path, QStringLiteral("rpt_templates"), QStringLiteral("rpt_template"), QStringLiteral("print_form_id"),
                            4000);
    ExecuteStatement(QStringLiteral("update rpt_templates set print_form = 'WINFXSL' where print_form_id = 4000"));
}

} // namespace

ZELT_VERSION_STEP(60)
{
    SetSchemaVersion(QStringLiteral("60"), true);
    coverLetterForm();
    AddColumn(QStringLiteral("partad_dicts"), QStringLiteral("partad_name varchar(255)"));
    ExecuteStatement(QStringLiteral("update partad_dicts set partad_name = display_value where partad_name is null"));
    AddNVarCharColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("CalcRegList"), 1);
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'MAX_OL_SIZE', '10')"),
                          QString());
    ChangeNVarCharColumnLength(QStringLiteral("pg_based_info"), QStringLiteral("doc_num"), 25, true);
}
