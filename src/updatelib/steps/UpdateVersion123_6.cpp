// Version 123.6: the earlier forms of the owner list's securities query, under
// the ids that older formats of the list still name, now reading the
// encumbrance details from ol_block_type.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/OwnerListFormat2.h"

#include <QRegularExpression>

namespace {

// The second form is the query of version 123 whose balance rows give their
// empty encumbrance columns as plain empty strings instead of typed ones.
QString securitiesQueryWithPlainEmptyColumns()
{
    static const QRegularExpression typedEmpty(QStringLiteral(R"(cast\(''\s+as\s+varchar\(\d+\)\))"),
                                               QRegularExpression::CaseInsensitiveOption);
    return LoadScriptResource(QStringLiteral("steps/v123/rep62_6_v3.sql")).replace(typedEmpty, QStringLiteral("''"));
}

} // namespace

ZELT_VERSION_STEP(123, 6)
{
    SetSchemaVersion(QStringLiteral("123.6"), true);
    StoreOwnerListPrintSql(QStringLiteral("rep62_6_v1"), QStringLiteral("shhsecin.DBF"),
                           LoadScriptResource(QStringLiteral("steps/v123_6/rep62_6_v1.sql")));
    StoreOwnerListPrintSql(QStringLiteral("rep62_6_v2"), QStringLiteral("shhsecin.DBF"), securitiesQueryWithPlainEmptyColumns());
}
