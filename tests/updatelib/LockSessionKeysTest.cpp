// The session key of the lock rows: what the closing step makes, that a later
// run makes it again where it is missing and changes nothing where it is
// there, and that a run below the version it is written for leaves it alone.
#include "steps/ChainStepTest.h"

#include "updatelib/LockSessionKeys.h"
#include "updatelib/UpdateContext.h"

namespace {

class LockSessionKeysTest : public ChainStepTest<181>
{
protected:
    QString keyColumn() const
    {
        return text(QStringLiteral("select data_type || '|' || is_nullable from information_schema.columns "
                                   "where table_schema = current_schema() and table_name = 'locks' "
                                   "and column_name = 'session_key'"));
    }
    QString keySequence() const
    {
        return text(QStringLiteral("select data_type || '|' || min_value || '|' || cycle from pg_sequences "
                                   "where sequencename = 'locks_session_key_seq'"));
    }
};

TEST_F(LockSessionKeysTest, TheUpdateGivesLockRowsASessionKey)
{
    EXPECT_EQ(keyColumn(), QStringLiteral("integer|YES"));
    EXPECT_EQ(keySequence(), QStringLiteral("integer|1|true"));

    // A database at the version that lost them (or never had them) gets them again.
    Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date) "
                        "select 'OLD', 'CONNECT', min(user_id), 'PC', localtimestamp from s_users; "
                        "alter table locks drop column session_key; drop sequence locks_session_key_seq"));
    SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
    AddLockSessionKeys();
    EXPECT_EQ(keyColumn(), QStringLiteral("integer|YES"));
    EXPECT_EQ(keySequence(), QStringLiteral("integer|1|true"));
    EXPECT_EQ(Column(QStringLiteral("select lock_id || ':' || coalesce(session_key::text, 'none') from locks")),
              QStringLiteral("OLD:none"));

    // A second run finds them and changes nothing.
    Exec(QStringLiteral("select nextval('locks_session_key_seq')"));
    AddLockSessionKeys();
    EXPECT_EQ(Scalar(QStringLiteral("select last_value from locks_session_key_seq")).toInt(), 1);
}

class LockSessionKeysBelowTheirVersionTest : public ChainStepTest<180>
{
};

TEST_F(LockSessionKeysBelowTheirVersionTest, AreLeftToTheRunThatReachesIt)
{
    SetRunRange(QStringLiteral("179"), QStringLiteral("180"));
    AddLockSessionKeys();
    EXPECT_FALSE(hasColumn(QStringLiteral("locks"), QStringLiteral("session_key")));
}

} // namespace
