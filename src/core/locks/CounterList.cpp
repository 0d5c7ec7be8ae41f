/*
 * Hands out document numbers and row ids from the rows of s_counters. Public calls go through Run,
 * which under one mutex passes the work to the worker's thread and waits for its result or error.
 * There ReserveCounter repeats AdvanceCounter until the changed row is written, or gives up with
 * an exception. GetNextID serves cached counters from blocks held in memory and touches the row
 * only when a block is used up. The dataset and its connection are opened, used and released on
 * the worker's thread, so Shutdown has to release them before it stops that thread. GetCounterList
 * and FreeCounterList manage one shared instance.
 */
#include "core/locks/CounterList.h"

#include "core/Clock.h"
#include "core/data/ConnectionCheck.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/RecordUtils.h"
#include "core/data/SqlDialect.h"

#include <QRandomGenerator>
#include <QSqlDatabase>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr int MaxAttempts = 6;
const QString CounterIdField = QStringLiteral("counter_id");

void sleepRandomly(int)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1000)));
}

// The first day of the period that the date lies in; a null date stays null (it
// lies before every period).
QDate periodStart(int period, const QDate& date)
{
    // For 17 May the start is 1 May by month, 1 April by quarter and 1 January by year; cpDay and
    // unknown values keep the date itself.
    if (!date.isValid())
        return QDate();
    switch (period) {
    case cpMonth: return FirstDayOfMonth(date);
    case cpQuarter: return FirstDayOfQuarter(date);
    case cpYear: return FirstDayOfYear(date);
    default: return date;
    }
}

// Moments where no moment (NULL) comes before every other.
bool sameMoment(const QDateTime& a, const QDateTime& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

bool laterMoment(const QDateTime& a, const QDateTime& b)
{
    return a.isValid() && (!b.isValid() || a > b);
}

} // namespace

// The list's own thread: it owns the connection and runs one piece of work at a time.
struct TCounterList::TWorker
{
    TWorker() : thread([this] { Loop(); }) {}

    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // One condition variable serves both directions: the worker waits for a job or stop,
            // Execute waits for done. A pending job is run before a stop is obeyed.
            wake.wait(lock, [this] { return job || stop; });
            if (!job)
                return;
            const std::function<void()>* work = job;
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*work)();
            } catch (...) {
                // An exception leaving the thread's function would end the program, so it is kept
                // here and raised again by Execute on the caller's thread.
                failure = std::current_exception();
            }
            lock.lock();
            error = failure;
            // Must be cleared before the next wait, or the same work would run again through a
            // pointer whose function may be gone.
            job = nullptr;
            done = true;
            wake.notify_all();
        }
    }

    void Execute(const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Only the address is kept; it stays valid because Execute does not return before the
        // worker sets done. There is one slot, so callers must be serialised, which Run does with
        // FCS.
        job = &work;
        done = false;
        wake.notify_all();
        wake.wait(lock, [this] { return done; });
        if (error) {
            const std::exception_ptr failure = error;
            // Cleared before raising, or the next successful work would report this old error.
            error = nullptr;
            std::rethrow_exception(failure);
        }
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex, so the worker cannot miss it between testing its condition and
            // going to sleep.
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* job = nullptr;
    bool done = false;
    bool stop = false;
    std::exception_ptr error;
    // Used on the worker's thread only.
    TConnectionCollection* connections = nullptr;
    QSqlDatabase connection;
    std::thread thread; // last: started when everything above exists
};

TCounterList::TCounterList(TConnectionCollection& connections)
    : m_worker(std::make_unique<TWorker>())
    , m_pause(sleepRandomly)
{
    try {
        // On the caller's connection, before the rows are read, so that they are read repaired.
        RepairCounter(QStringLiteral("ol_register_id"), QStringLiteral("ol_register_list"));
        RepairCounter(QStringLiteral("ol_shareholder_id"), QStringLiteral("ol_shareholders"));
        RepairCounter(QStringLiteral("ol_sec_balance_id"), QStringLiteral("ol_sec_balances"));
        RepairCounter(QStringLiteral("phone_id"), QStringLiteral("phones"));
        RepairCounter(QStringLiteral("person_reg_doc_id"), QStringLiteral("person_reg_docs"));
        Run([this, &connections] {
            // Stored before anything that can fail, so that Shutdown can give the connection back
            // even when opening the rows raises an error.
            m_worker->connections = &connections;
            m_worker->connection = connections.GetConnection(true);
            FInternalSetCounterTbl = std::make_unique<TKVBADOClientDataSet>();
            // A row changed elsewhere since it was read makes the write fail, never overwritten.
            FInternalSetCounterTbl->Source()->Provider().SetUpdateMode(upWhereChanged);
            FInternalSetCounterTbl->OpenSQL(QStringLiteral("select * from s_counters"), m_worker->connection,
                                            {CounterIdField});
        });
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the thread must
        // be ended here; destroying a joinable std::thread ends the program.
        Shutdown();
        throw;
    }
    // These start with an empty block, so the first GetNextID reserves one. A counter not listed
    // here, such as ol_register_id, takes each id straight from its row.
    for (const char* id : {"ol_shareholder_id", "ol_sec_balance_id", "ol_blocked_id", "ol_tax_exempt_id",
                           "ol_order62_rest_id", "person_reg_doc_id", "phone_id"})
        AddCachedCounter(QString::fromLatin1(id), 50);
}

TCounterList::~TCounterList()
{
    Shutdown();
}

void TCounterList::Shutdown()
{
    if (!m_worker)
        return;
    // Errors are dropped because this also runs from the destructor, and Stop must be reached
    // whatever happens to the connection.
    try {
        Run([this] {
            FInternalSetCounterTbl.reset();
            if (m_worker->connections && m_worker->connection.isValid())
                m_worker->connections->FreeConnection(m_worker->connection);
        });
    } catch (...) {
    }
    m_worker->Stop();
    m_worker.reset();
}

void TCounterList::Run(const std::function<void()>& work)
{
    // The mutex is not recursive and the worker runs one job at a time, so work passed in here
    // must not call Run again, directly or through a public method; it would wait forever.
    QMutexLocker lock(&FCS);
    try {
        m_worker->Execute(work);
    } catch (const std::exception&) {
        // The worker's connection outlives runs: after the server restarted it
        // is lost for good unless opened anew. A lost session committed nothing
        // of the work, which is therefore done once more on the new one.
        bool reopened = false;
        m_worker->Execute([this, &reopened] {
            reopened = m_worker->connection.isValid() && ReopenIfLost(m_worker->connection);
        });
        // Raises the first error again when the connection was not reopened. Otherwise the work
        // runs a second time from its beginning, so it must bear being repeated.
        if (!reopened)
            throw;
        m_worker->Execute(work);
    }
}

void TCounterList::SetRetryPause(TRetryPause pause)
{
    QMutexLocker lock(&FCS);
    // An empty function falls back to the default, since calling an empty std::function throws.
    m_pause = pause ? std::move(pause) : TRetryPause(sleepRandomly);
}

const TKVBADOClientDataSet& TCounterList::DataSet() const
{
    return *FInternalSetCounterTbl;
}

void TCounterList::RepairCounter(const QString& column, const QString& table)
{
    const int maxId = GetValueFmt(QStringLiteral("select max(%s) from %s"), {column, table}).toInt();
    const QString current =
        GetValueFmt(QStringLiteral("select counter_value from s_counters where  counter_id = '%s'"),
                    {SQLEscape(column)})
            .toString();
    // "-1": no such counter, which is not created here.
    if (current.isEmpty() || current == QLatin1String("-1"))
        return;
    const int old = current.toInt();
    if (old >= maxId)
        return;
    // With a largest id of 120 and a counter at 100 the row is set to 121; AdvanceCounter adds its
    // step to that, so the next id is 122.
    ExecuteSQLFmt(QStringLiteral("update s_counters set counter_value = %d where counter_id = '%s'"),
                  {maxId + 1, SQLEscape(column)});
    // Leaves the correction in the SQL trace.
    ExecuteSQLFmt(QStringLiteral("select 'Были поправлен счетчик :%s %d -> %d ' from dual"),
                  {SQLEscape(column), old, maxId + 1});
}

void TCounterList::AddCachedCounter(const QString& counterId, int step)
{
    TCachedCounterInfo info;
    info.CounterId = counterId.toUpper();
    info.Step = step;
    CachedCounters.push_back(info);
}

bool TCounterList::AdvanceCounter(QString& result, const QString& counterId, const QDate& date, int step,
                                  bool advance, const QString& number)
{
    TKVBADOClientDataSet& ds = *FInternalSetCounterTbl;
    // Advancing may start from rows read earlier: if another workstation changed the row, the
    // write fails and ReserveCounter refreshes before the next attempt. A rollback always compares
    // against fresh rows.
    if (!advance || !ds.Active())
        ds.RefreshDataWithCancelEdit();
    if (!ds.Locate(CounterIdField, counterId, loCaseInsensitive)) {
        ds.Append();
        ds.FieldByName(CounterIdField).SetAsString(counterId);
        ds.FieldByName(QStringLiteral("system")).SetAsString(QStringLiteral("Y"));
        ds.FieldByName(QStringLiteral("period")).SetAsString(QString::number(cpDay));
        // Starting from 0 makes the first number 1, and a first block of 50 the ids 1 to 50.
        ds.FieldByName(QStringLiteral("counter_value")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("counter_date")).SetAsDateTime(QDateTime(Clock::now().date(), QTime(0, 0)));
        ds.Post();
    }
    const int value = ds.FBNI(QStringLiteral("counter_value"));
    if (advance) {
        const QDate start = periodStart(ds.FBNI(QStringLiteral("period")), date);
        const QDateTime startAt = start.isValid() ? QDateTime(start, QTime(0, 0)) : QDateTime();
        // For a monthly counter stored as 1 May with value 7, 20 May gives 8 and 3 June gives 1. A
        // stored date later than the start also counts on, so a clock that runs behind does not
        // restart the numbers. Row ids come with a null start, which no stored date precedes, so
        // they always add the step.
        const QDateTime stored = ds.FBND(QStringLiteral("counter_date"));
        // The same period goes on; a period begun since the last number starts at 1.
        const int next = sameMoment(stored, startAt) || laterMoment(stored, startAt) ? value + step : 1;
        ds.Edit();
        if (startAt.isValid())
            ds.FieldByName(QStringLiteral("counter_date")).SetAsDateTime(startAt);
        else
            ds.FieldByName(QStringLiteral("counter_date")).Clear();
        ds.FieldByName(QStringLiteral("counter_value")).SetAsInteger(next);
        ds.Post();
        // Value 8 with prefix "A-" and suffix "/x" gives "A-8/x". GetNextID and GetNextIDs convert
        // this text with toInt, which yields 0 for text that is not a number, so id counters need
        // an empty prefix and suffix.
        result = ds.FBNS(QStringLiteral("prefix")) + QString::number(next) + ds.FBNS(QStringLiteral("suffix"));
    } else {
        QString bare = number;
        const QString prefix = ds.FBNS(QStringLiteral("prefix"));
        const QString suffix = ds.FBNS(QStringLiteral("suffix"));
        if (!prefix.isEmpty())
            bare.remove(prefix);
        if (!suffix.isEmpty())
            bare.remove(suffix);
        // With the counter at 8, giving back "A-8/x" sets it to 7. If 9 has been taken since,
        // nothing changes and 8 remains a gap.
        if (QString::number(value) == bare) {
            ds.Edit();
            ds.FieldByName(QStringLiteral("counter_value")).SetAsInteger(value - step);
            ds.Post();
        }
    }
    try {
        // A rejected row and a raised error both count as a failed attempt, which ReserveCounter
        // may repeat.
        return ds.ApplyUpdates(0) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

QString TCounterList::ReserveCounter(const QString& counterId, int step, const QDate& date, bool advance,
                                     const QString& number)
{
    QString result = QStringLiteral("-1");
    for (int attempt = 1;; ++attempt) {
        if (AdvanceCounter(result, counterId, date, step, advance, number))
            return result;
        // Six attempts have five pauses between them. The pause runs on the worker's thread while
        // Run holds FCS, so other callers of the list wait as well.
        if (attempt < MaxAttempts)
            m_pause(attempt);
        // What was not written must never be written by a later apply.
        FInternalSetCounterTbl->RefreshDataWithCancelEdit();
        result.clear();
        if (attempt == MaxAttempts)
            throw Exception(QStringLiteral("Заблокирована база данных. Попробуйте еще раз."));
    }
}

QString TCounterList::GetCounter(const QString& CounterId)
{
    // Read before Run, so waiting for the mutex or repeating attempts past midnight does not move
    // the number into another period.
    const QDate today = Clock::now().date();
    QString result;
    Run([&] { result = ReserveCounter(CounterId, 1, today, true, QString()); });
    return result;
}

void TCounterList::RollbackCounter(const QString& CounterId, const QString& Number)
{
    const QDate today = Clock::now().date();
    Run([&] { ReserveCounter(CounterId, 1, today, false, Number); });
}

int TCounterList::GetNextID(const QString& CounterId)
{
    const QString id = CounterId.toUpper();
    int result = 0;
    Run([&] {
        for (TCachedCounterInfo& cached : CachedCounters) {
            if (cached.CounterId != id)
                continue;
            // If the reservation below throws, CurrValue stays above MaxValue, so the next call
            // tries to reserve again and does not hand out an id outside a block.
            ++cached.CurrValue;
            if (cached.CurrValue > cached.MaxValue) {
                cached.MaxValue = ReserveCounter(id, cached.Step, QDate(), true, QString()).toInt();
                // With the row at 100 and a step of 50, MaxValue becomes 150 and CurrValue 101;
                // the block covers 101 to 150.
                cached.CurrValue = cached.MaxValue - cached.Step + 1;
            }
            result = cached.CurrValue;
            return;
        }
        result = ReserveCounter(id, 1, QDate(), true, QString()).toInt();
    });
    return result;
}

int TCounterList::GetNextIDs(const QString& CounterId, int Count)
{
    if (Count <= 0)
        return 0;
    int last = 0;
    // Straight from the counter row: ids of a cached block stay below it.
    Run([&] { last = ReserveCounter(CounterId.toUpper(), Count, QDate(), true, QString()).toInt(); });
    // With the row at 150 and a Count of 5, last is 155 and the answer 151, for the ids 151 to
    // 155.
    return last - Count + 1;
}

void TCounterList::SetCounter(const QString& Id, int Value, TCounterPeriod Period, const QString& Prefix,
                              const QString& Suffix)
{
    const QDate today = Clock::now().date();
    Run([&] {
        TKVBADOClientDataSet& ds = *FInternalSetCounterTbl;
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            throw Exception(QStringLiteral("Таблица счётчиков находится в режиме редактирования"));
        if (!ds.Locate(CounterIdField, Id, loCaseInsensitive))
            throw Exception(QStringLiteral("Неизвестное имя счётчика: \"") + Id + QLatin1Char('"'));
        ds.Edit();
        try {
            ds.FieldByName(QStringLiteral("counter_value")).SetAsInteger(Value);
            ds.FieldByName(QStringLiteral("period")).SetAsString(QString::number(int(Period)));
            // Today's date, not the period's start: set on 20 May, a monthly counter counts on
            // from Value during May, as the stored date is later than 1 May, and starts again in
            // June.
            ds.FieldByName(QStringLiteral("counter_date")).SetAsDateTime(QDateTime(today, QTime(0, 0)));
            ds.FieldByName(QStringLiteral("prefix")).SetAsString(Prefix);
            ds.FieldByName(QStringLiteral("suffix")).SetAsString(Suffix);
            ds.Post();
        } catch (...) {
            // Leaves edit mode; otherwise the state check above would refuse the next SetCounter.
            ds.Cancel();
            throw;
        }
        int failed = 0;
        try {
            failed = ds.ApplyUpdates(0);
        } catch (const std::exception&) {
            failed = 1;
        }
        if (failed != 0) {
            // A value reported as not set must not reach the table with the next number.
            ds.CancelUpdates();
            throw Exception(QStringLiteral("Ошибка установки значения \"") + QString::number(Value)
                            + QStringLiteral("\" счётчика \"") + Id + QLatin1Char('"'));
        }
    });
}

void TCounterList::ClearCachedCounters()
{
    Run([this] {
        for (TCachedCounterInfo& cached : CachedCounters) {
            // With both at 0 the next GetNextID steps to 1, finds it above MaxValue and reserves a
            // block.
            cached.CurrValue = 0;
            cached.MaxValue = 0;
        }
    });
}

namespace {
std::mutex g_listMutex;
std::unique_ptr<TCounterList> g_list;
} // namespace

TCounterList* GetCounterList(TConnectionCollection* connections)
{
    // Held while the list is built, so simultaneous first calls create only one. If the
    // constructor throws, g_list stays empty and a later call can try again.
    std::lock_guard<std::mutex> guard(g_listMutex);
    if (!g_list) {
        if (!connections)
            throw EAssertionFailed(QStringLiteral("The counter list is not created yet"));
        g_list = std::make_unique<TCounterList>(*connections);
    }
    return g_list.get();
}

void FreeCounterList()
{
    // Declared outside the locked block, so the list is destroyed after g_listMutex is released
    // and its database work and thread join do not block GetCounterList. Pointers handed out
    // earlier are invalid afterwards.
    std::unique_ptr<TCounterList> list;
    {
        std::lock_guard<std::mutex> guard(g_listMutex);
        list = std::move(g_list);
    }
}
