/*
 * Keeps the database record of what send runs handed to their channels, the package files of runs
 * not yet settled, and the answers still owed. Rows are written either on the thread's current
 * connection, sharing the fate of its transaction, or through Apart_SendHandOver, which puts them
 * beyond the reach of that transaction's rollback. The run key ties a run's rows in send_handovers
 * to its files in send_handover_files, and both are dropped together. The owed answers are a
 * separate list keyed by document.
 */
#include "exchange/senders/SendHandOver.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PgConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <libpq-fe.h>

namespace {

// Runs the work where the thread's open transaction cannot undo it: on the
// thread's connection when nothing is open there, else on its second one.
void Apart_SendHandOver(const std::function<void()>& work)
{
    TDU& own = ThreadDU();
    // With no transaction open, the work needs no second connection: there is nothing whose
    // rollback could take it back.
    if (!PgInTransaction(own.prior())) {
        work();
        return;
    }
    // Puts DU back in its destructor, so the thread returns to its own connection even when the
    // work throws. Without it, later statements of the run would go to the second connection and
    // miss its transaction.
    struct Restore
    {
        TDU* module;
        ~Restore() { DU = module; }
    } restore{DU};
    DU = &own.AutonomousDU();
    work();
}

// The list is kept in one text column: ids 3 and 7 become "3,7", and an empty list becomes an
// empty text. idsOf is the inverse.
QString idsText(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QList<int> idsOf(const QString& text)
{
    QList<int> ids;
    // Skipping empty parts makes an empty text give an empty list; otherwise it would yield one
    // document with id 0.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.toInt();
    return ids;
}

int insert(const THandOver& h)
{
    // The id comes from the database through "returning", so the id field of the given record is
    // not used. The session pid is stored as the caller filled it in.
    return GetParamValue(QStringLiteral("insert into send_handovers (channel, message_id, folder, temp_name, run_key, "
                                        "doc_ids, accepted, session_pid) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7) "
                                        "returning handover_id"),
                         {h.channel, h.messageId, h.folder, h.tempName, h.runKey, idsText(h.docIds),
                          h.accepted ? QStringLiteral("Y") : QStringLiteral("N"), h.sessionPid})
        .toInt();
}

} // namespace

int ThreadSessionPid()
{
    // PQbackendPID gives the server process of the connection, the same number pg_stat_activity
    // shows as pid, which HandOverInProgress relies on.
    pg_conn* conn = DU ? PgConnectionOf(DU->prior()) : nullptr;
    return conn ? PQbackendPID(conn) : 0;
}

bool HandOverInProgress(int sessionPid)
{
    // The thread's own session is of course listed in pg_stat_activity while it asks, so for it
    // the open transaction decides instead.
    if (sessionPid == ThreadSessionPid())
        return PgInTransaction(ThreadDU().prior());
    return GetParamValue(QStringLiteral("select count(*) from pg_stat_activity where pid = :P0"), {sessionPid}).toInt() > 0;
}

int RecordHandOverInRun(const THandOver& handOver)
{
    return insert(handOver);
}

int RecordHandOverApart(const THandOver& handOver)
{
    int id = 0;
    // The work returns nothing, so the new id comes out through the captured variable.
    Apart_SendHandOver([&] { id = insert(handOver); });
    return id;
}

void MarkHandOverAccepted(int id)
{
    Apart_SendHandOver([&] { ExecParamSQL(QStringLiteral("update send_handovers set accepted = 'Y' where handover_id = :P0"), {id}); });
}

void ForgetHandOver(int id)
{
    Apart_SendHandOver([&] { ExecParamSQL(QStringLiteral("delete from send_handovers where handover_id = :P0"), {id}); });
}

void ForgetHandOverRun(const QString& runKey)
{
    // Same deletion as DropHandOverRun, but lasting even if the thread's open transaction is
    // rolled back.
    Apart_SendHandOver([&] { DropHandOverRun(runKey); });
}

void DropHandOverRun(const QString& runKey)
{
    // Both tables are cleared by run key, since HasHandOverFiles and DocsOfKeptHandOvers judge by
    // the file rows that a run is still waiting.
    ExecParamSQL(QStringLiteral("delete from send_handover_files where run_key = :P0"), {runKey});
    ExecParamSQL(QStringLiteral("delete from send_handovers where run_key = :P0"), {runKey});
}

void StoreHandOverFiles(const QString& runKey, const QStringList& files)
{
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
        // Only the bare file name is stored, so the package can be restored into a different
        // folder. The explicit ftBlob binds the content as bytes rather than as text.
        ExecParamSQL(QStringLiteral("insert into send_handover_files (run_key, file_name, content) values (:P0, :P1, :P2)"),
                     {runKey, QFileInfo(path).fileName(), file.readAll()}, {ftString, ftString, ftBlob});
    }
}

bool HasHandOverFiles(const QString& runKey)
{
    return GetParamValue(QStringLiteral("select count(*) from send_handover_files where run_key = :P0"), {runKey})
               .toInt()
           > 0;
}

QStringList RestoreHandOverFiles(const QString& runKey, const QString& folder)
{
    // Creates the folder with its missing parents; one that exists already is left as it is.
    QDir().mkpath(folder);
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select file_name, content from send_handover_files where run_key = :P0 order by file_name"),
        {runKey});
    QStringList paths;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString path = QDir(folder).filePath(rows->FBNS(QStringLiteral("file_name")));
        QFile file(path);
        // A file of the same name is overwritten. The flush is part of the test because a buffered
        // write can fail only when it reaches the disk, and the path must not be reported as
        // restored then.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(rows->FieldByName(QStringLiteral("content")).AsBytes()) < 0 || !file.flush())
            throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
        paths << path;
    }
    return paths;
}

QList<int> DocsOfKeptHandOvers()
{
    // Rows whose run has no stored files are left out. Ids are joined row by row without removing
    // repeats, so a document named in two rows appears twice.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select doc_ids from send_handovers h where exists "
                       "(select 1 from send_handover_files f where f.run_key = h.run_key)"),
        {});
    QList<int> ids;
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << idsOf(rows->FBNS(QStringLiteral("doc_ids")));
    return ids;
}

bool HasHandOversOf(const QString& channel)
{
    return GetParamValue(QStringLiteral("select count(*) from send_handovers where channel = :P0"), {channel}).toInt() > 0;
}

QList<THandOver> HandOversOf(const QString& channel, const QString& folder)
{
    // Both channel and folder must match exactly; HasHandOversOf looks at the channel alone. The
    // order by handover_id returns the rows by ascending id.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select handover_id, channel, message_id, folder, temp_name, run_key, doc_ids, accepted, "
                       "session_pid from send_handovers where channel = :P0 and folder = :P1 "
                       "order by handover_id"),
        {channel, folder});
    QList<THandOver> found;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        THandOver h;
        h.id = rows->FBNI(QStringLiteral("handover_id"));
        h.channel = rows->FBNS(QStringLiteral("channel"));
        h.messageId = rows->FBNS(QStringLiteral("message_id"));
        h.folder = rows->FBNS(QStringLiteral("folder"));
        h.tempName = rows->FBNS(QStringLiteral("temp_name"));
        h.runKey = rows->FBNS(QStringLiteral("run_key"));
        h.docIds = idsOf(rows->FBNS(QStringLiteral("doc_ids")));
        // Anything but "Y" reads as not accepted, matching the "Y" or "N" that insert writes.
        h.accepted = rows->FBNS(QStringLiteral("accepted")) == QLatin1String("Y");
        h.sessionPid = rows->FBNI(QStringLiteral("session_pid"));
        found << h;
    }
    return found;
}

QString NewRunKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void RecordOwedAnswers(const QList<int>& docIds)
{
    // A document that is already owed is passed over by "on conflict do nothing" instead of
    // failing the caller's transaction.
    for (int docId : docIds)
        ExecParamSQL(QStringLiteral("insert into send_owed_answers (doc_id) values (:P0) on conflict do nothing"), {docId});
}

void SettleOwedAnswer(int docId)
{
    // Settling a document that is not owed deletes no row and raises no error.
    ExecParamSQL(QStringLiteral("delete from send_owed_answers where doc_id = :P0"), {docId});
}

QList<int> OwedAnswers()
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select doc_id from send_owed_answers order by doc_id"), {});
    QList<int> ids;
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FBNI(QStringLiteral("doc_id"));
    return ids;
}
