#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

class TConnectionCollection;
struct pg_cancel;

// The statement counting the rows of a list statement: the statement without its
// order (the list's order stands at its first "order by", where the list puts it),
// so that the server need not sort what it only counts.
QString ListCountSql(const QString& statement);

// What a count runs: its statement, the session user of the list's connection
// (empty id: none set there), the list's time limit and the generation of the list
// it was started for.
struct TListCountJob
{
    QString sql;
    QString userId;
    QString userCode;
    int timeoutSeconds = 0;
    quint64 generation = 0;
};

// Counts a list's rows on an additional connection of its own and hands the
// count, with the job's generation, to the thread that started it (queued): the
// receiver drops a count whose list has moved on. A count that fails hands its
// error instead. Stop cancels the statement on the server and joins the thread.
class TListCountThread : public QThread
{
    Q_OBJECT

public:
    TListCountThread(TConnectionCollection& connections, TListCountJob job);
    // Stops the count first.
    ~TListCountThread() override;

    // Asks the count to end and cancels its statement until the thread has ended:
    // a cancel that reaches the server before the statement has started is lost
    // there, so it is sent again after a short wait. Returns within milliseconds
    // of the server taking the cancel.
    void Stop();

signals:
    void Counted(quint64 generation, int count);
    void Failed(quint64 generation, const QString& message);

protected:
    void run() override;

private:
    // Sends the cancel request for the statement running on the count's connection (none before it is open).
    void CancelStatement();

    TConnectionCollection& FConnections;
    TListCountJob FJob;
    // Guards FCancel, which the count's thread makes and frees and Stop's thread uses.
    QMutex FCancelLock;
    pg_cancel* FCancel = nullptr;
};
