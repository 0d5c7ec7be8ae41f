#include "updatelib/InitialDatabase.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QDir>

namespace {

// Closes the update context however the creation ends, so that the caller's
// connection is left as it was lent.
struct ContextScope
{
    explicit ContextScope(const QSqlDatabase& connection) { InitUpdateContext(connection); }
    ~ContextScope()
    {
        if (InUpdateTransaction())
            RollbackUpdateTransaction();
        DoneUpdateContext();
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

bool controlExists()
{
    const bool exists = TableExists(QStringLiteral("control"));
    CloseQuery();
    return exists;
}

} // namespace

QStringList InitialDatabaseScripts()
{
    LoadScriptResource(QStringLiteral("initial/010_control.sql")); // makes sure the resources are there
    QStringList names = QDir(QStringLiteral(":/kestrin/initial")).entryList(QDir::Files, QDir::Name);
    for (QString& name : names)
        name.prepend(QStringLiteral("initial/"));
    return names;
}

bool CreateInitialDatabase(const QSqlDatabase& connection)
{
    ContextScope scope(connection);
    if (controlExists())
        return false;
    BeginUpdateTransaction();
    // One creator at a time; whoever waited finds the table made.
    ExecuteStatement(QStringLiteral("select pg_advisory_xact_lock(hashtext('zelt initial database'))"));
    if (controlExists()) {
        RollbackUpdateTransaction();
        return false;
    }
    for (const QString& script : InitialDatabaseScripts())
        ExecuteScript(LoadScriptResource(script));
    CommitUpdateTransaction();
    return true;
}
