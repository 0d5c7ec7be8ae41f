/*
 * Adds to the import journal the three tables that key received packages, channel messages and
 * work in progress. CreateReceivedPackageKeys first checks that the run has reached the journal's
 * version and that the files table has both hash columns. It then makes each table that is
 * missing, independently of the other two. The package hashes are also filled from the stored
 * files rows at that moment, so the filling and its protocol line belong to the run that makes the
 * table.
 */
#include "updatelib/ReceivedPackageKeys.h"

#include "core/text/VersionUtils.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

namespace {

const char kJournalVersion[] = "181.1";

// The stored packages' hashes of one kind, as the journal's files rows keep them.
QString storedHashes(const char* column)
{
    // Ends in its where clause, so a caller can append "group by" directly or wrap the text as a
    // subquery.
    return QStringLiteral("select %1 from files where file_type = 'IMP_PKG' and %1 is not null and %1 <> ''")
        .arg(QLatin1String(column));
}

// Expects imp_package_hashes to be absent, because the create has no "if not exists"; the caller
// checks that.
void createPackageHashes()
{
    // Counted before the table is filled: what it is filled from does not change.
    const int repeated = QueryInt(QStringLiteral("select count(*) from (%1 group by hash having count(*) > 1) r")
                                      .arg(storedHashes("hash")));
    // The "distinct" keeps repeated packages from breaking the primary key. The kind is part of
    // that key, so the same hash may stand once as "R" and once as "D".
    ExecuteStatement(QStringLiteral("create table imp_package_hashes (\n"
                                    "  hash      varchar(64) not null,\n"
                                    "  hash_kind varchar(1) not null,\n"
                                    "  constraint pk_imp_package_hashes primary key (hash, hash_kind)\n"
                                    ");\n"
                                    "insert into imp_package_hashes (hash, hash_kind) select distinct hash, 'R' from (%1) r;\n"
                                    "insert into imp_package_hashes (hash, hash_kind) "
                                    "select distinct decr_hash, 'D' from (%2) d")
                         .arg(storedHashes("hash"), storedHashes("decr_hash")));
    // Counts hashes, not surplus rows: one hash stored three times adds 1. Repeats of decr_hash
    // alone are not reported.
    if (repeated > 0)
        LogLine(QStringLiteral("[Предупреждение] В журнале приема найдено пакетов, принятых более одного раза: %1. "
                               "Записи о них сохранены.")
                    .arg(repeated));
}

} // namespace

void CreateReceivedPackageKeys()
{
    // Version 181.1 itself passes; a lower one returns.
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kJournalVersion)) < 0)
        return;
    // A schema without the receive journal's hashes (a library of fewer steps) has no journal to key.
    if (!ColumnExists(QStringLiteral("files"), QStringLiteral("hash"))
        || !ColumnExists(QStringLiteral("files"), QStringLiteral("decr_hash")))
        return;
    if (!TableExists(QStringLiteral("imp_package_hashes")))
        createPackageHashes();
    // The channel is part of the key, so two channels may use the same message_key.
    if (!TableExists(QStringLiteral("imp_channel_messages")))
        ExecuteStatement(QStringLiteral("create table imp_channel_messages (\n"
                                        "  channel     varchar(16) not null,\n"
                                        "  message_key varchar(1000) not null,\n"
                                        "  import_id   integer,\n"
                                        "  received    timestamp(3) default now(),\n"
                                        "  constraint pk_imp_channel_messages primary key (channel, message_key)\n"
                                        ")"));
    if (!TableExists(QStringLiteral("imp_package_work")))
        ExecuteStatement(QStringLiteral("create table imp_package_work (\n"
                                        "  hash         varchar(64) not null,\n"
                                        "  package_name varchar(255),\n"
                                        "  host         varchar(255),\n"
                                        "  process      varchar(64),\n"
                                        "  started      timestamp(3) default now(),\n"
                                        "  constraint pk_imp_package_work primary key (hash)\n"
                                        ")"));
}
