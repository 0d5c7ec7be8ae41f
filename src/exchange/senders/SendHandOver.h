#pragma once

#include <QList>
#include <QString>

#include <functional>

// The rows of send_handovers: what a send run handed to its channel, kept so
// that the next run can tell a package that went from one that did not when
// the run was stopped between the hand-over and its commit. The exchange
// folder's row is written in the run's own transaction (it becomes true with
// the commit, as the statuses do); a mail message's or a web upload's is
// committed apart before the transmission and marked accepted apart after it,
// since the transmission cannot be undone by a rollback.

struct THandOver
{
    int id = 0;
    QString channel;
    QString messageId;
    QString folder;
    QString tempName;
    QString runKey;
    QList<int> docIds;
    bool accepted = false;
    int sessionPid = 0;
};

// The database session of the calling thread's own connection (0 without one).
int ThreadSessionPid();
// True when the session is the thread's own and the thread is inside a
// transaction, or another session that is still connected: its run may still
// be going on and its rows are not to be reconciled.
bool HandOverInProgress(int sessionPid);

// Written on the thread's connection, in whatever transaction it has open.
int RecordHandOverInRun(const THandOver& handOver);
// Written and committed apart from the thread's open transaction.
int RecordHandOverApart(const THandOver& handOver);
void MarkHandOverAccepted(int id);
void ForgetHandOver(int id);
void ForgetHandOverRun(const QString& runKey);

// The channel's committed rows; for the exchange folder, those of the folder.
QList<THandOver> HandOversOf(const QString& channel, const QString& folder = QString());
// Whether the channel has committed rows, whatever their folder.
bool HasHandOversOf(const QString& channel);

// The packages of a run whose export was committed before its hand-over
// (send_handover_files), written and read on the thread's connection, in
// whatever transaction it has open; they go with the run's rows.
void StoreHandOverFiles(const QString& runKey, const QStringList& files);
bool HasHandOverFiles(const QString& runKey);
// Writes the run's packages into the folder under their own names; answers their paths.
QStringList RestoreHandOverFiles(const QString& runKey, const QString& folder);
// The documents of the runs whose packages are kept: they wait for their
// hand-over to be settled and are not exported again.
QList<int> DocsOfKeptHandOvers();
// The run's rows and packages, in whatever transaction the thread has open.
void DropHandOverRun(const QString& runKey);

// A key for the rows of one run.
QString NewRunKey();

// The answers (receipts) committed with a received message and not sent yet
// (send_owed_answers), written and read on the thread's connection, in
// whatever transaction it has open: recorded with the message, settled with
// the statuses of the send that carried them.
void RecordOwedAnswers(const QList<int>& docIds);
void SettleOwedAnswer(int docId);
QList<int> OwedAnswers();
