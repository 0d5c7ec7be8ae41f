#include "updatelib/LockSessionKeys.h"

#include "core/text/VersionUtils.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

// The lock tables as the version steps leave them by this version.
const char kLockSessionKeysVersion[] = "181.1";

} // namespace

void AddLockSessionKeys()
{
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kLockSessionKeysVersion)) < 0)
        return;
    // A schema without the lock table (a library of fewer steps) has nothing to key.
    if (!TableExists(QStringLiteral("locks")))
        return;
    ExecuteStatement(QStringLiteral("alter table locks add column if not exists session_key integer"));
    ExecuteStatement(QStringLiteral("create sequence if not exists locks_session_key_seq as integer minvalue 1 cycle"));
}
