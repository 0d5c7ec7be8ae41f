// Version 78: indexes of the owner-list tables and the foreign keys of a
// document's status and keep status. The stamp is committed first; the index and
// key changes then run on their own, each one allowed to fail, and a new
// transaction is left open for the step loop to commit.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Adds the key for the rows to come without checking the rows already there,
// as the key was always meant to work. The key points at the primary key of
// the status table (its code), the only column a key can reference.
void addUncheckedForeignKey(const char* name, const char* column, const char* table, const char* key)
{
    ExecuteTolerant(QStringLiteral("alter table documents add constraint %1 foreign key (%2) references %3 (%4) not valid")
                        .arg(QLatin1String(name), QLatin1String(column), QLatin1String(table), QLatin1String(key)));
    // A key added "not valid" already holds for new rows: nothing is left to
    // switch on afterwards.
}

} // namespace

ZELT_VERSION_STEP(78)
{
    SetSchemaVersion(QStringLiteral("78"), true);
    CommitUpdateTransaction();
    ExecuteTolerant(QStringLiteral("create index idx_ol_sec_balances on ol_sec_balances (ol_shareholder_id)"));
    ExecuteTolerant(QStringLiteral("create index idx_ol_tax_exempts on ol_tax_exempts (ol_shareholder_id)"));
    addUncheckedForeignKey("documents$doc_statusDocuments", "doc_status", "doc_status", "doc_status");
    addUncheckedForeignKey("documents$keep_statusDocuments", "keep_status", "doc_keep_status", "keep_status");
    BeginUpdateTransaction();
}
