// Version 56: the additional identification codes of owner-list persons
// (ol_codes) and the mark of a registration document in the DBF import table.
#include "updatelib/VersionStep.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

ZELT_VERSION_STEP(56)
{
    SetSchemaVersion(QStringLiteral("56"), true);
    ExecuteIfNotExists(QStringLiteral(
        "create table ol_codes (ol_codes_id integer not null, person_id integer, person_type varchar(4), id varchar(20), "
        "scheme_name varchar(4), issuer varchar(35), constraint ol_codes$PrimaryKey primary key (ol_codes_id))"));
    ExecuteIfNotExists(QStringLiteral("create index xak_ol_codes on ol_codes (person_id, person_type)"));
    AllowZeroLengthForTable(QStringLiteral("ol_codes"));
    InitCounter(QStringLiteral("ol_codes_id"), QStringLiteral("ol_codes"));

    // The issuer is held to 12 characters, but never by cutting a stored code:
    // a table that holds a longer one keeps its width.
    QSqlQuery& q = OpenQuery(QStringLiteral("select coalesce(max(length(issuer)), 0) from ol_codes"));
    const int longest = q.next() ? q.value(0).toInt() : 0;
    CloseQuery();
    if (longest <= 12)
        ChangeNVarCharColumnLength(QStringLiteral("ol_codes"), QStringLiteral("issuer"), 12, false);
    else
        LogLine(QStringLiteral("[предупреждение] ol_codes.issuer хранит коды длиннее 12 символов (%1): ширина поля оставлена.")
                    .arg(longest));

    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("OGRNDOC varchar(1)"));
}
