/*
 * Gives the centre "KVB" its rows in distr_center_tables, one for each listed table that the
 * schema has. The step does nothing until the run has reached the version in which the tables are
 * complete, and its inserts skip rows already there, so it can run again at no cost.
 */
#include "updatelib/DepositoryUpdateTables.h"

#include "core/text/VersionUtils.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QStringList>

namespace {

// The directory tables as the version steps leave them by this version.
const char kDepositoryUpdateTablesVersion[] = "181.1";

} // namespace

const QStringList& DepositoryUpdateTables()
{
    static const QStringList tables = {
        QStringLiteral("securities"),      QStringLiteral("persons"),         QStringLiteral("contragents"),
        QStringLiteral("tranzit_contragents"), QStringLiteral("sig_keys"),    QStringLiteral("certificates"),
        QStringLiteral("crl"),             QStringLiteral("doc_type_code_reference"), QStringLiteral("partad_dicts"),
        QStringLiteral("countries"),       QStringLiteral("currencies"),      QStringLiteral("regions"),
        QStringLiteral("suo_agreem"),      QStringLiteral("income_refunds"),  QStringLiteral("economic_activity_type"),
    };
    return tables;
}

void GrantDepositoryUpdateTables()
{
    // The comparison is with the version reached so far, so a run that stops earlier adds nothing
    // and a later run does it.
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kDepositoryUpdateTablesVersion)) < 0)
        return;
    // A schema without the centres' tables (a library of fewer steps) has no rule to fill.
    if (!TableExists(QStringLiteral("distr_center_tables")) || !TableExists(QStringLiteral("distribution_centers")))
        return;
    for (const QString& table : DepositoryUpdateTables()) {
        if (!TableExists(table))
            continue;
        const QString name = SqlLiteral(table);
        // The literal is used twice, as the value and in the check. That check ignores letter
        // case, so a row for "Persons" already counts as the one for "persons"; without the centre
        // itself the select gives no row.
        ExecuteStatement(QStringLiteral("insert into distr_center_tables (dc, table_name, self_record) select 'KVB', %1, 'Y' "
                                        "where exists (select from distribution_centers where distribution_center = 'KVB') "
                                        "and not exists (select from distr_center_tables where dc = 'KVB' "
                                        "and lower(table_name) = %1)")
                             .arg(name));
    }
}
