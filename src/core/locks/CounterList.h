#pragma once

#include <QDate>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TConnectionCollection;
class TKVBADOClientDataSet;

// How often a counter starts again from 1; stored as its ordinal in s_counters.period.
enum TCounterPeriod { cpDay = 0, cpMonth = 1, cpQuarter = 2, cpYear = 3 };

// A block of row ids reserved in one go.
struct TCachedCounterInfo
{
    QString CounterId; // upper case
    int CurrValue = 0; // the last id handed out of the block
    int MaxValue = 0;  // the last id of the block
    int Step = 0;      // the block's size
};

// A counter as the counter editor holds it until it is written with SetCounter.
struct TCounterProps
{
    QString Caption;
    QString Suffix;
    QString Prefix;
    TCounterPeriod Period = cpDay;
    int Value = 0;
    bool Modified = false;
    QString counterID;
};

// The numbers of the program, one row of table s_counters per counter (shared by
// all workstations): document numbers with prefix and suffix that start again every
// day, month, calendar quarter or year, and row ids of tables without an identity.
//
// The list works on a database connection of its own, taken from the collection of
// additional connections and used on a thread of its own (a connection never crosses
// threads), so that a number once taken is committed at once, outside any transaction
// of the caller. One mutex serialises the callers of every thread. A counter row is
// written only when it still holds the values read: when another workstation got
// there first the attempt is repeated, after a random pause of under a second, on
// fresh data, up to six times.
class TCounterList
{
public:
    // Repairs the counters of the id columns that lag behind their tables (on the
    // calling thread's DU), registers the id counters handed out in blocks of 50, and
    // reads s_counters on its own connection. Errors (a missing table, no connection)
    // are raised.
    explicit TCounterList(TConnectionCollection& connections);
    // Gives its connection back.
    ~TCounterList();
    TCounterList(const TCounterList&) = delete;
    TCounterList& operator=(const TCounterList&) = delete;

    // The next document number of the counter: prefix + number + suffix, the number
    // starting again from 1 when a new period has begun (by Clock::now()). A counter
    // that does not exist is created (system "Y", period day) and gives "1".
    QString GetCounter(const QString& CounterId);
    // Gives the number back when it is still the counter's last one (the number text
    // without every occurrence of the counter's prefix and suffix equals its value).
    void RollbackCounter(const QString& CounterId, const QString& Number);
    // The next row id of the counter (name compared in upper case); an id counter
    // never starts again. A cached counter hands its ids out of a reserved block and
    // reserves the next block when the block is used up.
    int GetNextID(const QString& CounterId);
    // Count consecutive row ids of the counter reserved in one go; answers the
    // first (0 for no ids).
    int GetNextIDs(const QString& CounterId, int Count);
    // Writes a counter (the settings dialog): raises "Таблица счётчиков находится в
    // режиме редактирования" while the rows are being edited, "Неизвестное имя
    // счётчика: "<id>"" for a counter that does not exist and "Ошибка установки
    // значения "<value>" счётчика "<id>"" when the row cannot be written (nothing is
    // then written later either).
    void SetCounter(const QString& Id, int Value, TCounterPeriod Period, const QString& Prefix,
                    const QString& Suffix);
    // Forgets the reserved blocks: the next GetNextID of a cached counter reserves a
    // new one; the ids left in the old blocks are never used.
    void ClearCachedCounters();

    // The rows of s_counters as last read or written; they belong to the list's own
    // thread, so read them only while no number is being taken.
    const TKVBADOClientDataSet& DataSet() const;

    // The pause between two attempts; by default a sleep of a random 0 to 999 ms.
    using TRetryPause = std::function<void(int attempt)>;
    void SetRetryPause(TRetryPause pause);

private:
    struct TWorker;

    // Runs the work on the list's own thread, under FCS, and raises its error here.
    void Run(const std::function<void()>& work);
    // Frees the rows and gives the connection back on the list's thread, then ends it.
    void Shutdown();
    void RepairCounter(const QString& column, const QString& table);
    void AddCachedCounter(const QString& counterId, int step);
    // Runs on the list's thread. date: the day the number is for; a null date for
    // row ids (earlier than any period start, so that the count never starts again).
    bool AdvanceCounter(QString& result, const QString& counterId, const QDate& date, int step, bool advance,
                        const QString& number);
    QString ReserveCounter(const QString& counterId, int step, const QDate& date, bool advance,
                           const QString& number);

    QMutex FCS;
    std::unique_ptr<TWorker> m_worker;
    std::unique_ptr<TKVBADOClientDataSet> FInternalSetCounterTbl;
    std::vector<TCachedCounterInfo> CachedCounters;
    TRetryPause m_pause;
};

// The process-wide list, created over the collection by the first call (the program
// makes it after login); later calls return it and ignore their argument. Raises
// EAssertionFailed when it does not exist and no collection is given.
TCounterList* GetCounterList(TConnectionCollection* connections = nullptr);
// Frees the process-wide list (at program end).
void FreeCounterList();
