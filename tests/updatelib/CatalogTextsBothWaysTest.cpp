// The catalogs' statements and templates as a database holds them at the
// program's version, whichever way it came there: in one run of the library
// (a new workstation's first start) or one version at a time, where the closing
// refresh of every run writes the catalog's texts into the rows the steps made
// so far, before later steps give the same rows their own.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The rows the two ways must hold alike, one line each.
const char* const kCatalogRows[] = {
    "select sql_id || ' | ' || coalesce(sql_str, '<null>') || ' | ' || coalesce(description, '<null>') || ' | ' || "
    "coalesce(sec_id, '<null>') from sqls",
    "select xml_template_name || ' ' || xml_template_version || ' | ' || coalesce(xml_template, '<null>') || ' | ' || "
    "coalesce(sql_id, '<null>') || ' | ' || coalesce(xml_version, '<null>') from xml_templates",
    // The digests of rows that exist: a version at a time keeps that of a row a
    // later step deletes (copy97_v1).
    "select kind || ' ' || record_key || ' ' || digest from zelt_stored_texts z where (kind = 'sqls.sql_str' and "
    "exists (select 1 from sqls s where lower(s.sql_id) = z.record_key)) or (kind = 'xml_templates.xml_template' and "
    "exists (select 1 from xml_templates t where lower(t.xml_template_name || ':' || t.xml_template_version) = "
    "z.record_key))",
};

// What one side holds and the other does not, each line cut short.
QStringList OneSided(const QStringList& ours, const QStringList& theirs, const char* side)
{
    const QSet<QString> other(theirs.cbegin(), theirs.cend());
    QStringList lines;
    for (const QString& line : ours)
        if (!other.contains(line))
            lines << QStringLiteral("%1: %2").arg(QLatin1String(side), line.left(160));
    return lines;
}

class CatalogTextsBothWaysTest : public ChainDatabaseTest
{
};

TEST_F(CatalogTextsBothWaysTest, OneRunAndAVersionAtATimeHoldTheSameStatementsAndTemplates)
{
    const int highest = HighestChainVersion();
    TestDatabase stepwise(server(), ChainTemplate(server(), highest - 1));
    RunChain(stepwise.connection().connectionName(), highest - 1, highest);
    for (const char* select : kCatalogRows) {
        SCOPED_TRACE(select);
        const QStringList oneRun = columnDirect(db(), QLatin1String(select));
        const QStringList stepByStep = columnDirect(stepwise.connection(), QLatin1String(select));
        ASSERT_FALSE(oneRun.isEmpty());
        const QStringList differing =
            OneSided(oneRun, stepByStep, "one run") + OneSided(stepByStep, oneRun, "a version at a time");
        EXPECT_EQ(differing, QStringList());
    }
}

} // namespace
