// The tables that make each received package and channel message count once:
// made with one row per distinct hash the journal holds, the packages
// received more than once before named once in the protocol, left alone by a
// later run, and not made below the version the journal is written for.
#include "steps/ChainStepTest.h"

#include "updatelib/ReceivedPackageKeys.h"
#include "updatelib/UpdateContext.h"

namespace {

class ReceivedPackageKeysTest : public ChainStepTest<181>
{
protected:
    // The journal as a database of the last version holds it: package A twice,
    // B once, a package of an old run without hashes and a stored document
    // file that is not a package.
    void journal()
    {
        Exec(QStringLiteral("drop table if exists imp_package_hashes; drop table if exists imp_channel_messages; "
                            "insert into files (file_name, file_type, hash, decr_hash) values "
                            "('a.cry', 'IMP_PKG', 'A', 'AZ'), ('a.cry', 'imp_pkg', 'A', 'AZ'), "
                            "('b.zip', 'IMP_PKG', 'B', 'B'), ('old.cry', 'IMP_PKG', null, ''), "
                            "('doc.xml', 'IMP_DOC', 'D', null)"));
    }
    QString hashes() const
    {
        return Column(QStringLiteral("select hash || ' ' || hash_kind from imp_package_hashes order by 1"));
    }
};

TEST_F(ReceivedPackageKeysTest, KeepEveryStoredHashOnceAndNameTheRepeatedPackagesOnce)
{
    journal();
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));

    CreateReceivedPackageKeys();

    EXPECT_EQ(hashes(), QStringLiteral("A R,AZ D,B D,B R"));
    EXPECT_EQ(protocol.filter(QStringLiteral("принятых более одного раза: 1")).size(), 1) << protocol.join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("imp_channel_messages")), 0);
    // A second claim of a hash of the same kind is refused, of the other kind taken.
    EXPECT_ANY_THROW(ExecuteStatement(QStringLiteral("insert into imp_package_hashes values ('A', 'R')")));
    ExecuteStatement(QStringLiteral("insert into imp_package_hashes values ('A', 'D')"));
    ExecuteStatement(QStringLiteral("insert into imp_channel_messages (channel, message_key) values ('web', 'P1')"));
    EXPECT_ANY_THROW(
        ExecuteStatement(QStringLiteral("insert into imp_channel_messages (channel, message_key) values ('web', 'P1')")));

    // A later run changes nothing and says nothing again.
    protocol.clear();
    CreateReceivedPackageKeys();
    EXPECT_EQ(hashes(), QStringLiteral("A D,A R,AZ D,B D,B R"));
    EXPECT_EQ(count(QStringLiteral("imp_channel_messages")), 1);
    EXPECT_EQ(protocol, QStringList());
}

class ReceivedPackageKeysBelowTheirVersionTest : public ChainStepTest<180>
{
};

TEST_F(ReceivedPackageKeysBelowTheirVersionTest, AreLeftToTheRunThatReachesIt)
{
    SetRunRange(QStringLiteral("179"), QStringLiteral("180"));
    CreateReceivedPackageKeys();
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name in ('imp_package_hashes', "
                                   "'imp_channel_messages')")),
              0);
}

} // namespace
