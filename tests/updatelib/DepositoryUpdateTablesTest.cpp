// The depository's rows of distr_center_tables: what the closing step gives,
// that a later run gives a missing row again and keeps what is there, and
// that a run below the version it is written for leaves the table alone.
#include "steps/ChainStepTest.h"

#include "updatelib/DepositoryUpdateTables.h"
#include "updatelib/UpdateContext.h"

namespace {

class DepositoryUpdateTablesTest : public ChainStepTest<181>
{
protected:
    QString depositoryRows() const
    {
        return Column(QStringLiteral("select lower(table_name) || ':' || self_record from distr_center_tables "
                                     "where dc = 'KVB' order by 1"));
    }
};

TEST_F(DepositoryUpdateTablesTest, TheDepositoryMayUpdateTheTablesItSendsAndNoOther)
{
    QStringList expected;
    for (const QString& table : DepositoryUpdateTables())
        expected << table + QStringLiteral(":Y");
    expected.sort();
    EXPECT_EQ(depositoryRows(), expected.join(QLatin1Char(',')));
    // Every one of them is a table of the schema whose columns hold no document, file or SQL text.
    EXPECT_EQ(Column(QStringLiteral("select distinct c.table_name from information_schema.columns c join "
                                    "distr_center_tables d on lower(d.table_name) = c.table_name and d.dc = 'KVB' "
                                    "where c.table_schema = current_schema() and (c.column_name in ('doc_id', "
                                    "'tranzit_doc_id', 'file_id', 'file_body') or c.column_name like '%sql%')")),
              QString());

    // A row taken away comes back; one changed by hand is kept; nothing else is added.
    Exec(QStringLiteral("delete from distr_center_tables where dc = 'KVB' and table_name = 'countries'; "
                        "update distr_center_tables set self_record = 'N' where dc = 'KVB' and table_name = 'crl'"));
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    GrantDepositoryUpdateTables();
    GrantDepositoryUpdateTables();
    expected.replace(expected.indexOf(QStringLiteral("crl:Y")), QStringLiteral("crl:N"));
    EXPECT_EQ(depositoryRows(), expected.join(QLatin1Char(',')));
}

class DepositoryUpdateTablesBelowTheirVersionTest : public ChainStepTest<180>
{
};

TEST_F(DepositoryUpdateTablesBelowTheirVersionTest, AreLeftToTheRunThatReachesIt)
{
    const QString before = Column(QStringLiteral("select dc || ':' || table_name from distr_center_tables order by 1"));
    SetRunRange(QStringLiteral("179"), QStringLiteral("180"));
    GrantDepositoryUpdateTables();
    EXPECT_EQ(Column(QStringLiteral("select dc || ':' || table_name from distr_center_tables order by 1")), before);
}

} // namespace
