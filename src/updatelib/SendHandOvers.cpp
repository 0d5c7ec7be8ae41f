#include "updatelib/SendHandOvers.h"

#include "core/text/VersionUtils.h"
#include "updatelib/UpdateContext.h"

namespace {

const char kHandOversVersion[] = "181.1";

} // namespace

void CreateSendHandOvers()
{
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kHandOversVersion)) < 0)
        return;
    const TExactStatements exact;
    ExecuteStatement(QStringLiteral(
        "create table if not exists send_handovers ("
        " handover_id serial primary key,"
        // CommFolders, pop3smtp, MAPI or web (the channel's name)
        " channel varchar(16) not null,"
        // the exchange folder's final file name; the packages' file names (";"-joined) a mail carries or the web takes
        " message_id varchar(255) not null,"
        // the exchange folder and the file's temporary name in it; empty for the other channels
        " folder text not null default '',"
        " temp_name varchar(255) not null default '',"
        // the run's key: the rows of one run share it
        " run_key varchar(40) not null,"
        // the run's documents, their ids joined by ","
        " doc_ids text not null default '',"
        // 'Y' once the channel took the package
        " accepted char(1) not null default 'N',"
        // the database session of the run (its thread's own connection), alive while the run is
        " session_pid integer not null default pg_backend_pid(),"
        " created timestamp not null default now())"));
    ExecuteStatement(QStringLiteral(
        "create index if not exists send_handovers_channel on send_handovers (channel, temp_name)"));
    // The answers (receipts) a receive run committed with their message and
    // sends as a step of its own afterwards; a row goes in the transaction
    // that gives the answer its sent state, so what a failure or a stop left
    // unsent is sent by the next run.
    ExecuteStatement(QStringLiteral(
        "create table if not exists send_owed_answers ("
        " doc_id integer primary key,"
        " created timestamp not null default now())"));
    // The packages of a run whose export (documents an exporter added among
    // them) was committed before its hand-over: kept with the run's rows, so
    // that a transmission that failed is made again from them and the orders
    // are never exported a second time.
    ExecuteStatement(QStringLiteral(
        "create table if not exists send_handover_files ("
        " run_key varchar(40) not null,"
        " file_name varchar(255) not null,"
        " content bytea not null,"
        " primary key (run_key, file_name))"));
}
