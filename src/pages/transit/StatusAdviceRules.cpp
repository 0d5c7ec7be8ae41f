/*
 * Weighs the two alternative forms of a status or a reason, a code and an extended text, and
 * builds the queries for the reasons and their names. The pair functions look only at whether the
 * trimmed texts are empty. Both queries embed one subquery for the name, which fixes where version
 * and schema type stand among the bound values.
 */
#include "pages/transit/StatusAdviceRules.h"

TStatusPairChecks StatusPairChecks(const QString& code, const QString& extended)
{
    const bool hasCode = !code.trimmed().isEmpty();
    const bool hasExtended = !extended.trimmed().isEmpty();
    TStatusPairChecks checks;
    // A form is required when it is filled or when the other is empty: a code alone gives code
    // required, extended closed.
    checks.codeRequired = hasCode || !hasExtended;
    checks.extendedRequired = hasExtended || !hasCode;
    checks.codeDisabled = hasExtended && !hasCode;
    checks.extendedDisabled = hasCode && !hasExtended;
    return checks;
}

TReasonPairChecks ReasonPairChecks(const QString& code, const QString& extended)
{
    const bool hasCode = !code.trimmed().isEmpty();
    const bool hasExtended = !extended.trimmed().isEmpty();
    return {hasExtended && !hasCode, hasCode && !hasExtended};
}

namespace {

// The reason's text: one row of the dictionary even where it lists a code twice.
const char kReasonNameSql[] = "(select d.swift_name from v_partad_dicts_version d where d.partad_dict_id = 'RECO' "
                           "and d.version = :P1 and d.schema_type = :P2 and d.kvb_code = %1 "
                           "order by d.swift_name limit 1)";

} // namespace

TBoundSql StatusReasonsSql(int tranzitDocId, const QString& version, const QString& schemaType)
{
    // The subquery takes r.reason_code in place of its %1 and so runs against each reason's own
    // row.
    return {QStringLiteral("select r.*, cast(%1 as varchar(254)) as \"ReasonName\" from pg_spa_reason r "
                           "where r.tranzit_doc_id = :P0 order by r.spa_reason_id")
                .arg(QString::fromLatin1(kReasonNameSql).arg(QStringLiteral("r.reason_code"))),
            {tranzitDocId, version, schemaType}};
}

TBoundSql ReasonNameSql(const QString& code, const QString& version, const QString& schemaType)
{
    // The code takes :P0, the document id's place in the list query, which leaves :P1 and :P2 to
    // the subquery.
    return {QStringLiteral("select %1 as name").arg(QString::fromLatin1(kReasonNameSql).arg(QStringLiteral(":P0"))),
            {code, version, schemaType}};
}
