// Version 50: the depository fields of settlement places, the issue codes of
// securities at persons, and the persons left without a distribution centre:
// a code that another row also holds loses its row without a centre, a code
// held once is given the system's own centre.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(50)
{
    SetSchemaVersion(QStringLiteral("50"), true);
    AddColumn(QStringLiteral("settl_places"), QStringLiteral("dep_code varchar(12)"));
    AddColumn(QStringLiteral("settl_places"), QStringLiteral("dep_name varchar(120)"));
    ExecuteIfNotExists(QStringLiteral("create table issue_codes (issue_code varchar(35), security_code varchar(12) not null, "
                                      "person_code varchar(12) not null, "
                                      "constraint issue_codes$PrimaryKey primary key (security_code, person_code))"));
    AddColumn(QStringLiteral("issue_codes"), QStringLiteral("in_use varchar(1)"));
    ExecuteStatement(QStringLiteral(
        "delete from persons where person_id in (select p.person_id from (select person_code from (select person_code, "
        "count(person_code) as count_person from persons group by person_code) as pers where pers.count_person > 1) as t "
        "inner join persons p on p.person_code = t.person_code where p.dc is null)"));
    ExecuteStatement(QStringLiteral("update persons set dc = 'KVB' where dc is null"));
}
