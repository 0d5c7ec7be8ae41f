#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

class TfrmMainView;
class TConnectionCollection;

// One category to count: its id and the list statement as the list runs it
// (its keep-status and period condition included).
struct TUnreadCountJob
{
    int categoryId = 0;
    QString statement;
};

// The statement counting the unread documents of a list statement.
QString UnreadCountSql(const QString& categorySql, const QString& keepPeriodCondition);

// Counts the unread documents of every category on a connection of its own
// (carrying the session's user) and hands each count to the main thread
// through a queued signal; a statement that fails counts 0.
class TThreadUpdateDocRead : public QThread
{
    Q_OBJECT

public:
    TThreadUpdateDocRead(TConnectionCollection& connections, std::vector<TUnreadCountJob> jobs, int userId,
                         QString userCode, int timeoutSeconds);
    bool FlagRun() const { return FFlagRun; }

signals:
    void Counted(int categoryId, int count);

protected:
    void run() override;

private:
    TConnectionCollection& FConnections;
    std::vector<TUnreadCountJob> FJobs;
    int FUserId;
    QString FUserCode;
    int FTimeout;
    std::atomic<bool> FFlagRun{true};
};

// Starts counting for the list window's tree (CalcUnreadMessage set to
// "yes" when absent; nothing when it is "no" or while a count runs).
void StartUnreadCountThread(TfrmMainView* view);
// Stops the count and waits for its thread.
void StopUnreadCountThread();
// Waits until the running count has ended (nothing when none runs).
void WaitForUnreadCount();
// True while a count runs.
bool UnreadCountRunning();
